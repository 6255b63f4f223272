// The four registers of the price list run in the real program on the demo installation: append,
// update and delete with the fields they write and the change register's rows, a duplicate index
// refused (also one another process appended while the form was open), the recalculation question
// after the code tables, the checks of typed numbers against their fields and the rates of the two
// zloty units.
#include "tary/registers.h"

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db/table.h"
#include "kvor/base/error_output.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/locks.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/list_variables.h"
#include "os/files.h"
#include "os/mem_file.h"
#include "rt/codepage852.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "start_fixture.h"
#include "support/child_holder.h"
#include "tary/demo/demo_installation.h"
#include "tary/program.h"
#include "tary/register_kit.h"
#include "tary/start.h"
#include "term/keys.h"

namespace tary::testing {
namespace {

constexpr int kCtrlY = 25;  // empties a field
constexpr int kHookKey = 901;
constexpr const char* kPrices = "\\QZ\\TARVIK\\CE.DBF";
constexpr const char* kGroups = "\\QZ\\TARVIK\\GRUPYCEN.DBF";
constexpr const char* kCodes = "\\QZ\\GM\\KODYPR.DBF";
constexpr const char* kCurrencies = "\\QZ\\GM\\WALUTY.DBF";

std::string cp(const char* utf8) { return rt::utf8ToCp852(utf8); }

struct ChangeRow {
  std::string table, field, before, after;
  long long record;
};

// The fields of one record as the file holds them, trimmed; the record's deleted flag.
struct Record {
  std::vector<std::pair<std::string, std::string>> fields;
  bool deleted = false;
  uint32_t number = 0;
  std::string operator[](const std::string& name) const {
    for (const auto& [n, v] : fields)
      if (n == name) return v;
    return "<no field " + name + ">";
  }
};

// Types each field's text over what it held (nothing: the field kept), then Enter.
void type(term::HeadlessBackend& s, std::initializer_list<const char*> fields) {
  for (const char* f : fields) {
    if (f) s.key(kCtrlY).text(f);
    s.key(term::K_ENTER);
  }
}

// The demo lays out the change register with its other tables, so every change below is recorded.
class Registers : public StartTest {
 public:
  // Every record of a table whose field `key` holds the value (deleted ones too, which are blank).
  static std::vector<Record> recordsWhere(const char* path, const char* key, const std::string& value) {
    std::vector<Record> out;
    auto t = db::Table::open(path);
    const int k = key ? t->fieldIndex(key) : -1;
    for (uint32_t n = 1; n <= t->recCount(); ++n) {
      t->goTo(n);
      if (k >= 0 && rt::TRIM(t->get(k).textOr()) != value) continue;
      Record r;
      r.deleted = t->deleted();
      r.number = n;
      for (size_t i = 0; i < t->layout().fields().size(); ++i) {
        rt::Value v = t->get(static_cast<int>(i));
        std::string text = v.isText() ? rt::TRIM(v.text()) : v.isNumber() ? rt::ALLTRIM(rt::STR(v)) : "";
        r.fields.emplace_back(t->layout().fields()[i].name, text);
      }
      out.push_back(r);
    }
    return out;
  }
  static uint32_t recordCount(const char* path) { return db::Table::open(path)->recCount(); }

  static std::vector<ChangeRow> changeRows() {
    std::vector<ChangeRow> out;
    auto r = db::Table::open("\\QZ\\INSTAL\\REJZMIA.dbf");
    for (uint32_t n = 1; n <= r->recCount(); ++n) {
      r->goTo(n);
      auto s = [&](const char* f) { return rt::RTRIM(r->get(r->fieldIndex(f)).text()); };
      out.push_back({s("NAZWAZB"), s("POLE"), s("PRZED"), s("PO"),
                     static_cast<long long>(r->get(r->fieldIndex("NRREK")).num())});
    }
    return out;
  }

  // A hot key that runs `fn` wherever the program waits for a key.
  void onHookKey(std::function<void()> fn) {
    term::terminal().keyboard().hotKeys().set(kHookKey, rt::makeBlock([fn](rt::Args&) {
                                                fn();
                                                return rt::Value();
                                              }));
  }

  // Logs in, opens the main menu's item and leaves the program after the register's "Zakończ".
  term::HeadlessBackend& openFromMainMenu(char item) {
    return startAsAdmin()
        .untilScreenShows("0 Zakończenie pracy modułu")
        .key(item)
        .untilScreenShows("Zakończ");
  }
  void endProgram() {
    script()
        .key('Z')
        .untilScreenShows("0 Zakończenie pracy modułu")
        .key(term::K_ESC)
        .untilScreenShows("Koniec pracy modułu TARVIK ?")
        .key('T');
    EXPECT_EQ(runProgram(rt::Value()), 0);
  }
  std::string screenText() {
    std::string all;
    for (int row = 0; row < term::kScreenRows; ++row) all += script().rowText(row) + "\n";
    return all;
  }
};

TEST_F(Registers, PriceListAppendsUpdatesAndDeletesAProduct) {
  std::vector<Record> afterAppend, afterUpdate;
  onHookKey(
      [&] { (afterAppend.empty() ? afterAppend : afterUpdate) = recordsWhere(kPrices, "SWW", "X001"); });
  term::HeadlessBackend& s = openFromMainMenu('1');
  s.key('D');
  type(s, {"Nowy produkt", "opis dodatkowy", "X001", "kg", "towar", "2.5"});
  // The calculation sheet's fields follow; the form is confirmed as it stands.
  s.key(term::K_PGDN);
  s.untilScreenShows("rezygnacja z dopisywania")
      .key(term::K_ESC)
      .untilScreenShows("Zakończ")
      .key(kHookKey)
      .key('A')
      .key(kCtrlY)
      .text("Nazwa zmieniona")
      .key(term::K_PGDN)
      .untilScreenShows("Zakończ")
      .key(kHookKey)
      .key('K')
      .untilScreenShows("Kasowanie")
      .key('K');
  endProgram();

  ASSERT_EQ(afterAppend.size(), 1u);
  const Record& added = afterAppend[0];
  EXPECT_EQ(added["NAZWA"], "Nowy produkt");
  EXPECT_EQ(added["NAZWA1"], "opis dodatkowy");
  EXPECT_EQ(added["RODZT"], "towar");
  EXPECT_EQ(added["WAGA"], "2.500");
  ASSERT_EQ(afterUpdate.size(), 1u);
  EXPECT_EQ(afterUpdate[0]["NAZWA"], "Nazwa zmieniona");
  EXPECT_EQ(afterUpdate[0]["NAZWA1"], "opis dodatkowy");
  // Deleted records are blanked before they are marked.
  auto gone = recordsWhere(kPrices, nullptr, "");
  ASSERT_GE(gone.size(), added.number);
  EXPECT_TRUE(gone[added.number - 1].deleted);
  EXPECT_EQ(gone[added.number - 1]["SWW"], "");

  const auto rows = changeRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].table, "ce");
  EXPECT_EQ(rows[0].field, "DOPISANO");
  EXPECT_EQ(rows[0].record, added.number);
  EXPECT_EQ(rows[1].field, "NAZWA");
  EXPECT_EQ(rows[1].before, "Nowy produkt");
  EXPECT_EQ(rows[1].after, "Nazwa zmieniona");
  EXPECT_EQ(rows[2].field, "SKASOWANO");
  EXPECT_EQ(rows[2].record, added.number);
}

// Each register's append, update and delete on the demo tables.  The codes and the currencies are
// opened from the price list's F5.
struct RegisterCase {
  const char* name;
  char mainMenuItem;
  std::function<void(term::HeadlessBackend&)> open, close;
  std::function<void(term::HeadlessBackend&)> append, update;
  const char* path;
  const char* key;
  const char* keyValue;
  std::vector<std::pair<const char*, const char*>> appended;
  const char* changedField;
  const char* before;
  const char* after;
  const char* tableName;
};

const RegisterCase& registerCase(std::string_view name) {
  auto fromCodeMenu = [](int downs) {
    return [downs](term::HeadlessBackend& s) {
      s.key(term::K_F5).untilScreenShows("Kursy walut");
      for (int i = 0; i < downs; ++i) s.key(term::K_DOWN);
      s.key(term::K_ENTER).untilScreenShows("Zakończ");
    };
  };
  auto backFromCodeMenu = [](term::HeadlessBackend& s) {
    s.key('Z').untilScreenShows("Kursy walut").key(term::K_ESC).untilScreenShows("Obsługa cennika");
  };
  auto nothing = [](term::HeadlessBackend&) {};
  static const RegisterCase cases[] = {
      {"groups",
       '4',
       nothing,
       nothing,
       [](term::HeadlessBackend& s) {
         type(s, {"Z9", "Grupa testowa"});
       },
       [](term::HeadlessBackend& s) {
         type(s, {nullptr});
         s.key(kCtrlY).text("Grupa zmieniona").key(term::K_PGDN);
       },
       kGroups,
       "GRUPA",
       "Z9",
       {{"NAZWA", "Grupa testowa"}},
       "NAZWA",
       "Grupa testowa",
       "Grupa zmieniona",
       "grupycen"},
      {"codes",
       '1',
       fromCodeMenu(0),
       backFromCodeMenu,
       [](term::HeadlessBackend& s) {
         type(s, {"07", "prowizja testowa", "12.5"});
       },
       [](term::HeadlessBackend& s) {
         type(s, {nullptr});
         s.key(kCtrlY).text("opis zmieniony").key(term::K_PGDN);
       },
       kCodes,
       "KOD",
       "D07",
       {{"OPIS", "PROWIZJA TESTOWA"}, {"PROCENT", "12.50"}},
       "OPIS",
       "PROWIZJA TESTOWA",
       "OPIS ZMIENIONY",
       "kodypr"},
      {"currencies",
       '1',
       fromCodeMenu(1),
       backFromCodeMenu,
       [](term::HeadlessBackend& s) {
         type(s, {"CHF", "frank", "Szwajcaria", "Frank szwajcarski", "4.5", nullptr});
       },
       [](term::HeadlessBackend& s) {
         type(s, {nullptr, nullptr, nullptr});
         s.key(kCtrlY).text("Frank").key(term::K_PGDN);
       },
       kCurrencies,
       "WALUTA",
       "CHF",
       {{"SKROT", "frank"},
        {"KRAJ", "Szwajcaria"},
        {"NAZWA", "Frank szwajcarski"},
        {"KURS", "4.5000"},
        {"TYP_WAL", "P"}},
       "NAZWA",
       "Frank szwajcarski",
       "Frank",
       "waluty"},
  };
  for (const RegisterCase& c : cases)
    if (c.name == name) return c;
  throw std::logic_error("no register case " + std::string(name));
}

void roundTrip(Registers& t, const RegisterCase& c) {
  std::vector<Record> afterAppend, afterUpdate;
  t.onHookKey([&] {
    (afterAppend.empty() ? afterAppend : afterUpdate) = Registers::recordsWhere(c.path, c.key, c.keyValue);
  });
  term::HeadlessBackend& s = t.openFromMainMenu(c.mainMenuItem);
  c.open(s);
  s.key('D');
  c.append(s);
  s.untilScreenShows("rezygnacja z dopisywania")
      .key(term::K_ESC)
      .untilScreenShows("Zakończ")
      .key(kHookKey)
      .key('A');
  c.update(s);
  s.untilScreenShows("Zakończ")
      .key(kHookKey)
      .key('K')
      .untilScreenShows("Kasowanie")
      .key('K')
      .untilScreenShows("Zakończ");
  c.close(s);
  t.endProgram();

  ASSERT_EQ(afterAppend.size(), 1u);
  for (const auto& [field, value] : c.appended) EXPECT_EQ(afterAppend[0][field], value) << field;
  ASSERT_EQ(afterUpdate.size(), 1u);
  EXPECT_EQ(afterUpdate[0][c.changedField], c.after);
  EXPECT_TRUE(Registers::recordsWhere(c.path, c.key, c.keyValue).empty());
  const auto rows = Registers::changeRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].table, c.tableName);
  EXPECT_EQ(rows[0].field, "DOPISANO");
  EXPECT_EQ(rows[0].record, afterAppend[0].number);
  EXPECT_EQ(rows[1].field, c.changedField);
  EXPECT_EQ(rows[1].before, c.before);
  EXPECT_EQ(rows[1].after, c.after);
  EXPECT_EQ(rows[2].field, "SKASOWANO");
  EXPECT_EQ(rows[2].record, afterAppend[0].number);
}

TEST_F(Registers, GroupsRegisterAppendsUpdatesAndDeletesAGroup) { roundTrip(*this, registerCase("groups")); }
TEST_F(Registers, CodesRegisterAppendsUpdatesAndDeletesACode) { roundTrip(*this, registerCase("codes")); }
TEST_F(Registers, CurrenciesRegisterAppendsUpdatesAndDeletesACurrency) {
  roundTrip(*this, registerCase("currencies"));
}

// After an append the form opens again for the next record, which starts as a copy of the one just
// written: both are kept, each in its own record with its own change-register row.
TEST_F(Registers, TwoAppendsInARowKeepBothRecords) {
  const uint32_t before = recordCount(kGroups);
  term::HeadlessBackend& s = openFromMainMenu('4');
  s.key('D');
  type(s, {"Z8", "Grupa pierwsza"});
  s.untilScreenShows("rezygnacja z dopisywania");
  type(s, {"Z9", "Grupa druga"});
  s.untilScreenShows("rezygnacja z dopisywania").key(term::K_ESC).untilScreenShows("Zakończ");
  endProgram();
  EXPECT_EQ(recordCount(kGroups), before + 2);
  const auto first = recordsWhere(kGroups, "GRUPA", "Z8"), second = recordsWhere(kGroups, "GRUPA", "Z9");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0]["NAZWA"], "Grupa pierwsza");
  EXPECT_EQ(second[0]["NAZWA"], "Grupa druga");
  const auto rows = changeRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].field, "DOPISANO");
  EXPECT_EQ(rows[0].record, first[0].number);
  EXPECT_EQ(rows[1].field, "DOPISANO");
  EXPECT_EQ(rows[1].record, second[0].number);
}

// Another workstation changes the second name after the record was highlighted; the update form
// starts from the record as the lock read it, so the change survives an update of the name.
// The form's fields carry their buffers' names as help names: F1 on the name shows the help table's
// entry R_NAZWA.
TEST_F(Registers, F1InTheFormShowsTheHelpEntryOfTheFieldsName) {
  ASSERT_TRUE(kvor::KVOROPEN(1, {}, "AP"));
  db::Table& help = *kvor::workAreas().tableIn(1);
  ASSERT_TRUE(help.appendBlank());
  help.put(help.fieldIndex("POLE"), rt::Value("R_NAZWA"));
  help.put(help.fieldIndex("SYSTEM"), rt::Value(0));
  help.put(help.fieldIndex("LINIA"), rt::Value("Nazwa produktu"));
  help.put(help.fieldIndex("TEKST"), rt::Value(cp("   Nazwa, pod którą produkt stoi w cenniku.")));
  help.commit();
  kvor::workAreas().closeAllExcept({});
  openFromMainMenu('1')
      .key('A')
      .key(term::K_F1)
      .untilScreenShows("Nazwa, pod którą produkt stoi w cenniku.")
      .key(term::K_ESC)
      .key(term::K_ESC)
      .untilScreenShows("Zakończ");
  endProgram();
}

TEST_F(Registers, AnUpdateKeepsWhatAnotherWorkstationWroteAfterTheRecordWasShown) {
  bool otherWrote = false;
  onHookKey([&] {
    kvor_test::Holder other([] {
      auto t = db::Table::open(kPrices);
      t->goTo(1);
      if (!t->lockRecord(1)) return false;
      t->put(t->fieldIndex("NAZWA1"), rt::Value("zmiana z innego stanowiska"));
      t->commit();
      t->unlock(1);
      return true;
    });
    otherWrote = other.taken();
  });
  openFromMainMenu('1')
      .key(kHookKey)
      .key('A')
      .key(kCtrlY)
      .text("Wiertarka 650W")
      .key(term::K_PGDN)
      .untilScreenShows("Zakończ");
  endProgram();
  EXPECT_TRUE(otherWrote);
  auto records = recordsWhere(kPrices, "SWW", "A001");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["NAZWA"], "Wiertarka 650W");
  EXPECT_EQ(records[0]["NAZWA1"], "zmiana z innego stanowiska");
}

// Another workstation deletes the code on show and appends another one, which reuses the deleted
// record's number, before "Kasuj" locks it.  The question is asked about the record as it is now;
// a record that left the register (a code of another kind) is not deleted.
struct DeleteCase {
  const char* name;
  const char* appended;
  bool deleted;
};

class DeleteUnderTheLock : public Registers, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteUnderTheLock, AsksAboutTheRecordAsTheLockFindsItAndKeepsOneOutsideTheRegister) {
  const DeleteCase& c = GetParam();
  uint32_t shownRecord = 0;
  for (const Record& r : recordsWhere(kCodes, "KOD", "D01")) shownRecord = r.number;
  ASSERT_GT(shownRecord, 0u);
  bool otherWrote = false;
  std::vector<std::string> screens;
  onHookKey([&] {
    if (otherWrote) {
      screens.push_back(screenText());
      return;
    }
    kvor_test::Holder other([&] {
      kvor::workAreas().closeAllExcept({});
      if (!kvor::KVOROPEN(75)) return false;
      db::Table& t = kvor::workAreas().current();
      t.goTo(shownRecord);
      if (!kvor::REMOVEREC(false, true)) return false;
      t.commit();
      t.unlockAll();
      if (!kvor::ADDRECALL(false) || t.recNo() != shownRecord) return false;
      t.put(t.fieldIndex("KOD"), rt::Value(c.appended));
      t.put(t.fieldIndex("OPIS"), rt::Value("Z INNEGO STANOWISKA"));
      t.commit();
      t.unlockAll();
      return true;
    });
    otherWrote = other.taken();
  });
  term::HeadlessBackend& s = openFromMainMenu('1');
  s.key(term::K_F5).untilScreenShows("Kursy walut").key(term::K_ENTER).untilScreenShows("Zakończ");
  s.key(kHookKey).key('K');
  if (c.deleted)
    s.untilScreenShows("Kasowanie").key(kHookKey).key('K');
  else
    s.untilScreenShows("jest już poza ewidencją - nie skasowano.").key(kHookKey).key(term::K_ENTER);
  s.untilScreenShows("Zakończ").key('Z').untilScreenShows("Kursy walut").key(term::K_ESC);
  s.untilScreenShows("Obsługa cennika");
  endProgram();
  EXPECT_TRUE(otherWrote);
  ASSERT_EQ(screens.size(), 1u);
  // The page under the question shows the record the lock found, never the one deleted elsewhere.
  for (const char* deletedElsewhere : {"Prowizja detaliczna", "PROWIZJA DETALICZNA"})
    EXPECT_EQ(screens[0].find(deletedElsewhere), std::string::npos) << screens[0];
  if (c.deleted) {
    EXPECT_NE(screens[0].find("Z INNEGO STANOWISKA"), std::string::npos) << screens[0];
  }
  EXPECT_EQ(recordsWhere(kCodes, "KOD", c.appended).size(), c.deleted ? 0u : 1u);
  const auto rows = changeRows();
  ASSERT_EQ(rows.size(), c.deleted ? 1u : 0u);
  if (c.deleted) {
    EXPECT_EQ(rows[0].record, shownRecord);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteUnderTheLock,
                         ::testing::Values(DeleteCase{"AnotherCodeOfTheSameKind", "D77", true},
                                           DeleteCase{"ACodeOfAnotherKind", "C77", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Registers, AnIndexHeldByAnotherRecordIsRefusedAndNothingIsAppended) {
  const uint32_t before = recordCount(kPrices);
  term::HeadlessBackend& s = openFromMainMenu('1');
  s.key('D');
  type(s, {"Duplikat", nullptr, "A001"});
  s.untilScreenShows("Powtórzenie wartości pola!")
      .key(term::K_ENTER)
      .key(term::K_ESC)
      .untilScreenShows("Zakończ");
  endProgram();
  EXPECT_EQ(recordCount(kPrices), before);
  EXPECT_EQ(recordsWhere(kPrices, "SWW", "A001").size(), 1u);
  EXPECT_TRUE(changeRows().empty());
}

TEST_F(Registers, AnIndexAnotherProcessAppendedWhileTheFormWasOpenIsRefused) {
  // The other workstation appends X002 after the index was typed and before it is confirmed.
  bool otherAppended = false;
  onHookKey([&] {
    kvor_test::Holder other([] {
      kvor::workAreas().closeAllExcept({});
      if (!kvor::KVOROPEN(170)) return false;
      db::Table& t = kvor::workAreas().current();
      if (!t.appendBlank()) return false;
      t.put(t.fieldIndex("SWW"), rt::Value("X002"));
      t.put(t.fieldIndex("NAZWA"), rt::Value("Z innego stanowiska"));
      t.commit();
      t.unlockAll();
      return true;
    });
    otherAppended = other.taken();
  });
  term::HeadlessBackend& s = openFromMainMenu('1');
  s.key('D');
  type(s, {"Moja pozycja", nullptr});
  s.key(kCtrlY)
      .text("X002")
      .key(kHookKey)
      .key(term::K_ENTER)
      .untilScreenShows("Powtórzenie wartości pola!")
      .key(term::K_ENTER)
      .key(term::K_ESC)
      .untilScreenShows("Zakończ");
  endProgram();
  EXPECT_TRUE(otherAppended);
  auto held = recordsWhere(kPrices, "SWW", "X002");
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0]["NAZWA"], "Z innego stanowiska");
  EXPECT_TRUE(changeRows().empty());
}

// Two workstations confirm the same new index at the same moment: the other one appends it either
// after this one's form was checked on confirmation (it is checked again, under the append lock,
// before the append) or while this one holds the append lock (the other cannot append then).
struct SameIndex {
  const char* routine;  // the engine's callback the other workstation's append goes with
  bool before;          // before the callback runs, or after
  bool otherAppends;
};

void confirmSameIndexAsAnother(Registers& test, const SameIndex& c) {
  {
    const std::string index = std::string("X00") + (c.before ? "4" : "3");
    bool otherAppended = false;
    bool done = false;
    auto otherAppend = [&] {
      if (done) return;
      done = true;
      kvor_test::Holder other([index] {
        kvor::workAreas().closeAllExcept({});
        if (!kvor::KVOROPEN(170)) return false;
        db::Table& t = kvor::workAreas().current();
        if (!t.appendBlank()) return false;
        t.put(t.fieldIndex("SWW"), rt::Value(index));
        t.put(t.fieldIndex("NAZWA"), rt::Value("Z innego stanowiska"));
        t.commit();
        t.unlockAll();
        return true;
      });
      otherAppended = other.taken();
    };
    // Put in place once the program has registered its routines.
    test.onHookKey([&] {
      rt::RoutineFn original = rt::findRoutine(c.routine)->fn;
      rt::defineRoutine(c.routine, [original, otherAppend, c](rt::Args& a) {
        if (c.before) otherAppend();
        rt::Value result = original(a);
        if (!c.before) otherAppend();
        return result;
      });
    });
    term::HeadlessBackend& s = test.openFromMainMenu('1');
    s.key(kHookKey).key('D');
    type(s, {"Moja pozycja", nullptr, index.c_str()});
    s.key(term::K_PGDN);
    if (c.otherAppends) s.untilScreenShows("Powtórzenie wartości pola!").key(term::K_ENTER);
    s.untilScreenShows("rezygnacja z dopisywania").key(term::K_ESC).untilScreenShows("Zakończ");
    test.endProgram();
    EXPECT_EQ(otherAppended, c.otherAppends);
    auto held = Registers::recordsWhere(kPrices, "SWW", index);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0]["NAZWA"], c.otherAppends ? "Z innego stanowiska" : "Moja pozycja");
  }
}

TEST_F(Registers, AnIndexAnotherWorkstationAppendedAfterTheConfirmationIsRefusedBeforeTheAppend) {
  confirmSameIndexAsAnother(*this, {"WCZYT", false, true});
}

TEST_F(Registers, NoOtherWorkstationAppendsBetweenTheCheckOfANewIndexAndItsAppend) {
  confirmSameIndexAsAnother(*this, {"SPFUN", true, false});
}

// Changing a percentage or a rate in the registers opened from F5 asks for the recalculation of the
// suggested prices when the code tables close; changing a description does not.
TEST_F(Registers, ChangedPercentagesAndRatesAskForTheRecalculation) {
  struct Case {
    const char* name;
    int downs;  // from the retail commission codes
    std::vector<const char*> fields;
    bool asks;
    const char* suggested;  // A001's suggested gross price afterwards
  };
  // The cases run one after another on the same tables.  A001: 45 EUR at 4.30, duty 10 %, import
  // tax 5 %, transport 2.50 a kilogram of 2.1 kg, other costs 1 %: a total cost of 230.68; retail
  // commission 30 % of the sale price, VAT 23 %: 405.33.  A commission of 31 % gives 230.68 / 0.69
  // = 334.32 net, 411.21 gross; then a rate of 4.40 gives a total cost of 235.92, 341.91 net,
  // 420.55 gross.
  const Case cases[] = {
      {"percentage", 0, {nullptr, nullptr, "31"}, true, "411.21"},
      {"description only", 0, {nullptr, "inny opis"}, false, "411.21"},
      {"rate", 1, {nullptr, nullptr, nullptr, nullptr, "4.4"}, true, "420.55"},
      {"currency name only", 1, {nullptr, nullptr, nullptr, "Euro wspólne"}, false, "420.55"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> screens;
    onHookKey([&] { screens.push_back(screenText()); });
    term::HeadlessBackend& s = openFromMainMenu('1');
    s.key(term::K_F5).untilScreenShows("Kursy walut");
    for (int i = 0; i < c.downs; ++i) s.key(term::K_DOWN);
    s.key(term::K_ENTER).untilScreenShows("Zakończ").key('A');
    for (const char* f : c.fields) {
      if (f) s.key(kCtrlY).text(f);
      s.key(f ? term::K_PGDN : term::K_ENTER);
      if (f) break;
    }
    s.untilScreenShows("Zakończ").key('Z').untilScreenShows("Kursy walut").key(term::K_ESC);
    if (c.asks) {
      s.untilScreenShows("Czy wykonać?").key(kHookKey).key(term::K_ENTER);
      s.untilScreenShows("Przeliczanie skończone").key(term::K_ENTER);
    }
    s.untilScreenShows("Obsługa cennika").key(kHookKey);
    endProgram();
    ASSERT_EQ(screens.size(), c.asks ? 2u : 1u);
    if (c.asks) {
      EXPECT_NE(screens[0].find("funkcji obliczenia cen sugerowanych."), std::string::npos);
    }
    EXPECT_EQ(screens.back().find("Czy wykonać?"), std::string::npos);
    const auto a001 = recordsWhere(kPrices, "SWW", "A001");
    ASSERT_EQ(a001.size(), 1u);
    EXPECT_EQ(a001[0]["CENA_SUG"], c.suggested);
    resetState();
  }
}

// The card file's parameter file belongs to another module and lies in a shared folder: only the
// card parameters this module declared are taken from it, each only as a text.
TEST_F(Registers, TheCardFileParametersTakeOnlyTheirOwnNamesAsTexts) {
  {
    rt::Scope scope;
    scope.declare("MKCWAL1", rt::Value("EUR"));
    scope.declare("MKCCENA1", rt::Value(5));
    scope.declare("DIRINST", rt::Value("\\OBCY\\"));
    scope.declare("MEMWAL", rt::Value(5));
    scope.declare("C_E", rt::Value("W+/B"));
    ASSERT_EQ(os::saveMemFile("\\QZ\\GM\\KCMEM.MEM", "*"), 0);
  }
  std::vector<std::pair<std::string, rt::Value>> seen;
  onHookKey([&] {
    for (const char* name : {"MKCWAL1", "MKCCENA1", "DIRINST", "MEMWAL", "C_E"})
      seen.emplace_back(name, rt::Variables::get(name));
  });
  openFromMainMenu('1').key(kHookKey);
  endProgram();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].second.textOr(), "EUR");
  EXPECT_EQ(seen[1].second.textOr(), "pierwsza");
  EXPECT_NE(seen[2].second.textOr(), "\\OBCY\\");
  EXPECT_EQ(seen[3].second.textOr(), "ZLN");
  EXPECT_NE(seen[4].second.textOr(), "W+/B");
  const auto log = os::readFile(kvor::kErrorOutputFile, 1u << 30);
  ASSERT_TRUE(log.ok());
  EXPECT_NE(log.value.find("MKCCENA1(typ N zamiast C)"), std::string::npos) << log.value;
}

// Tab on the retail commission code of the calculation sheet lists the retail commission codes.
TEST_F(Registers, TabOnTheRetailCommissionCodeListsItsOwnKind) {
  std::string chosen;
  onHookKey([&] { chosen = rt::Variables::get("R_K_MAD").textOr(); });
  term::HeadlessBackend& s = openFromMainMenu('1');
  s.key('F').untilScreenShows("1 Aktualizacja nagłówka");
  s.key(term::K_DOWN).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
  s.key(kCtrlY).text("99").key(term::K_TAB).untilScreenShows("Prowizja detaliczna").key(term::K_ENTER);
  s.key(kHookKey).key(term::K_ESC).untilScreenShows("1 Aktualizacja nagłówka").key(term::K_ESC);
  s.untilScreenShows("Obliczenia nie zostały zapisane").key(term::K_RIGHT).key(term::K_ENTER);
  s.untilScreenShows("Zakończ");
  endProgram();
  EXPECT_EQ(chosen, "01");
}

// The rates of the two zloty units are fixed: their update form ends after the name.
TEST_F(Registers, TheZlotyRatesCannotBeEdited) {
  std::string bar;
  onHookKey([&] { bar = script().rowText(2); });
  term::HeadlessBackend& s = openFromMainMenu('1');
  s.key(term::K_F5)
      .untilScreenShows("Kursy walut")
      .key(term::K_DOWN)
      .key(term::K_ENTER)
      .untilScreenShows("Zakończ");
  s.key('S').key(kCtrlY).text("ZLN").key(term::K_ENTER).untilScreenShows("Zakończ");
  s.key('A').key(term::K_ENTER).key(term::K_ENTER).key(term::K_ENTER).key(kHookKey);
  s.untilScreenShows("Zakończ").key('Z').untilScreenShows("Kursy walut").key(term::K_ESC);
  s.untilScreenShows("Obsługa cennika");
  endProgram();
  EXPECT_NE(bar.find("Zakończ"), std::string::npos) << bar;
  EXPECT_EQ(bar.find("rezygnacja"), std::string::npos) << bar;
}

// A register with nothing to show offers only appending and the end.
TEST_F(Registers, AnEmptyRegisterOffersOnlyAppendAndEnd) {
  ASSERT_TRUE(kvor::KVOROPEN(75, {}, {}, nullptr, "\\QZ\\GM\\"));
  db::Table& codes = kvor::workAreas().current();
  for (codes.goTop(); !codes.eof(); codes.skip(1))
    if (rt::TRIM(codes.get(codes.fieldIndex("KOD")).text()) == "D01") break;
  ASSERT_FALSE(codes.eof());
  ASSERT_TRUE(codes.lockRecord(codes.recNo()));
  codes.put(codes.fieldIndex("KOD"), rt::Value("X01"));
  codes.commit();
  kvor::workAreas().closeAllExcept({});
  std::string bar;
  onHookKey([&] { bar = script().rowText(2); });
  term::HeadlessBackend& s = openFromMainMenu('1');
  s.key(term::K_F5).untilScreenShows("Kursy walut").key(term::K_ENTER).untilScreenShows("Zakończ");
  s.key(kHookKey).key('Z').untilScreenShows("Kursy walut").key(term::K_ESC);
  s.untilScreenShows("Obsługa cennika");
  endProgram();
  EXPECT_NE(bar.find("Dopisz"), std::string::npos) << bar;
  for (const char* absent : {"Szukaj", "Aktualizuj", "Kasuj", "Wydrukuj"})
    EXPECT_EQ(bar.find(absent), std::string::npos) << absent << ": " << bar;
}

// A typed number that its field cannot hold, whatever the picture let through.
TEST_F(Registers, TypedNumbersAreCheckedAgainstTheirFieldsWidthAndDecimals) {
  db::Table::create("\\NARROW.DBF", {{"KOD", 'C', 3, 0},
                                     {"OPIS", 'C', 30, 0},
                                     {"PROCENT", 'N', 5, 2},
                                     {"KURS", 'N', 11, 4},
                                     {"ILE", 'N', 3, 0}});
  ASSERT_TRUE(kvor::workAreas().use(200, "\\NARROW.DBF"));
  struct Case {
    const char* field;
    double value;
    const char* message;  // nothing: fits
  };
  const Case cases[] = {
      {"PROCENT", 99.99, nullptr},
      {"PROCENT", 100, "Za duża wartość"},
      {"PROCENT", -9.99, nullptr},
      {"PROCENT", -10, "Za duża wartość"},
      {"PROCENT", 1.255, "Za dużo miejsc"},
      {"KURS", 999999.9999, nullptr},
      {"KURS", 1000000, "Za duża wartość"},
      {"KURS", 4.12345, "Za dużo miejsc"},
      {"ILE", 999, nullptr},
      {"ILE", -99, nullptr},
      {"ILE", -100, "Za duża wartość"},
      {"ILE", 0.5, "Za dużo miejsc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value));
    const std::string message = numberFitsField(c.field, rt::Value(c.value, 4));
    if (!c.message) {
      EXPECT_EQ(message, "");
    } else {
      EXPECT_EQ(message.rfind(cp(c.message), 0), 0u) << message;
    }
  }
}

// The write of a code keeps a value its field cannot hold (negative ones too) out of the record,
// and an update that changes the value sets the recalculation flag.
TEST_F(Registers, TheCodeWriteLeavesAValueTooLargeForItsFieldUnchanged) {
  db::Table::create("\\NARROW.DBF", {{"KOD", 'C', 3, 0}, {"OPIS", 'C', 30, 0}, {"PROCENT", 'N', 5, 2}});
  ASSERT_TRUE(kvor::workAreas().use(200, "\\NARROW.DBF", {}, db::OpenOptions{false, false}));
  db::Table& t = kvor::workAreas().current();
  ASSERT_TRUE(t.appendBlank());
  t.put(t.fieldIndex("PROCENT"), rt::Value(1.0, 2));
  registerTaryRoutines();
  struct Case {
    double value;
    double stored;
    bool flag;
  };
  const Case cases[] = {
      {-10, 1, false}, {100, 1, false}, {-9.99, -9.99, true}, {99.99, 99.99, true}, {99.99, 99.99, false}};
  rt::Scope scope;
  scope.declare("WYB1", rt::Value("V"));
  scope.declare("F", rt::Value("A"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    SETOSTRZEZENIE(false);
    rt::Variables::assign("R_KOD", rt::Value("99"));
    rt::Variables::assign("R_OPIS", rt::Value("opis"));
    rt::Variables::assign("R_PROCENT", rt::Value(c.value, 2));
    rt::callRoutine("KPZAPI");
    EXPECT_EQ(rt::TRIM(t.get(t.fieldIndex("KOD")).text()), "V99");
    EXPECT_DOUBLE_EQ(t.get(t.fieldIndex("PROCENT")).num(), c.stored);
    EXPECT_EQ(SETOSTRZEZENIE(), c.flag);
  }
}

// The price list's accept step fixes the rate of the two zloty units against the base currency.
TEST_F(Registers, ZlotyUnitsGetTheirFixedRatesAgainstTheBaseCurrency) {
  registerTaryRoutines();
  struct Case {
    const char* base;
    const char* currency;
    double rate;
  };
  const Case cases[] = {{"ZLN", "ZLS", 0.0001}, {"ZLN", "ZLN", 1},    {"ZLS", "ZLN", 10000},
                        {"ZLS", "ZLS", 1},      {"ZLN", "EUR", 4.25}, {"ZLS", "EUR", 4.25}};
  rt::Scope scope;
  scope.declare("NT", rt::Value("CE"));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " " + c.currency);
    rt::Variables::assign("MEMWAL", rt::Value(c.base));
    rt::Variables::assign("R_WALUTA", rt::Value(c.currency));
    rt::Variables::assign("R_KURS", rt::Value(4.25, 4));
    EXPECT_TRUE(rt::callRoutine("SPFUN").logicalOr(false));
    EXPECT_DOUBLE_EQ(rt::Variables::get("R_KURS").num(), c.rate);
  }
}

// The price-list search: by the beginning of the name, Shift+Tab switches to the index (and stays
// there), Esc seeks the value shown, and a value nothing matches keeps the record.
TEST_F(Registers, PriceListSearchFindsByNameOrIndexAndKeepsTheRecordWhenNothingMatches) {
  std::vector<std::string> names;
  onHookKey([&] { names.push_back(rt::TRIM(script().rowText(5))); });
  openFromMainMenu('1')
      .key('S')
      .untilScreenShows("Podaj początek nazwy szukanego produktu")
      .key(kCtrlY)
      .text("szlif")
      .key(term::K_ENTER)
      .untilScreenShows("Zakończ")
      .key(kHookKey)
      .key('S')
      .untilScreenShows("Podaj początek nazwy szukanego produktu")
      .key(term::K_SH_TAB)
      .untilScreenShows("Podaj indeks szukanego produktu")
      .key(kCtrlY)
      .text("C0")
      .key(term::K_ESC)
      .untilScreenShows("Zakończ")
      .key(kHookKey)
      .key('S')
      .untilScreenShows("Podaj indeks szukanego produktu")
      .key(kCtrlY)
      .text("ZZZ")
      .key(term::K_ENTER)
      .untilScreenShows("Brak rekordu")
      .key(term::K_ENTER)  // the short wait after the message
      .untilScreenShows("Zakończ")
      .key(kHookKey);
  endProgram();
  ASSERT_EQ(names.size(), 3u);
  EXPECT_NE(names[0].find("Szlifierka kątowa 125mm"), std::string::npos) << names[0];
  EXPECT_NE(names[1].find("Latarka LED akumulatorowa"), std::string::npos) << names[1];
  EXPECT_NE(names[2].find("Latarka LED akumulatorowa"), std::string::npos) << names[2];
}

// The search of a printout's screen view asks for the first field of the current order's key (the
// index by its own words) and seeks what was typed; a key that starts with no field asks nothing.
TEST_F(Registers, TheScreenReportSearchAsksForTheKeysFirstField) {
  registerTaryRoutines();
  rt::Variables::assign("MKCPICIND", rt::Value(std::string(13, '!')));
  ASSERT_TRUE(kvor::KVOROPEN(170, {}, {}, nullptr, std::string(kDemoPriceDir)));
  struct Case {
    int order;
    const char* question;  // nothing: no question
    const char* typed;
    const char* found;
  };
  const Case cases[] = {{1, "Podaj wartość indeksu", "c0", "C001"},
                        {3, "Podaj wartość klucza CENNIK", "B0", "B001"},
                        {2, nullptr, nullptr, "A002"}};
  db::Table& t = kvor::workAreas().current();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    kvor::workAreas().orders().setOrder(size_t(c.order));
    t.goTo(2);
    if (c.question) script().untilScreenShows(c.question).text(c.typed).key(term::K_ENTER);
    rt::callRoutine("WYDSZUK");
    EXPECT_EQ(rt::TRIM(t.get(t.fieldIndex("SWW")).text()), c.found);
  }
}

TEST_F(Registers, AClerkOfLevelFiveMayOnlyBrowseThePriceList) {
  std::vector<std::string> screens;
  onHookKey([&] { screens.push_back(screenText()); });
  loginAsClerk().key('1').untilScreenShows("Zakończ").key(kHookKey);
  endProgram();
  ASSERT_EQ(screens.size(), 1u);
  const std::string bar =
      screens[0].substr(0, screens[0].find('\n', screens[0].find('\n', screens[0].find('\n') + 1) + 1));
  for (const char* shown : {"Szukaj", "Następny", "Poprzedni", "Wydrukuj", "Zakończ"})
    EXPECT_NE(bar.find(shown), std::string::npos) << shown;
  for (const char* hidden : {"Dopisz", "Aktualizuj", "Kasuj", "F-spec"})
    EXPECT_EQ(bar.find(hidden), std::string::npos) << hidden;
}

}  // namespace
}  // namespace tary::testing
