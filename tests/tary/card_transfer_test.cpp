// The transfers between the price list and the product card file in the real program on the demo
// installation: a group each way with the chosen fields, the pair that writes the card's second
// price twice, the comparison that takes a text for equal to any value it begins with, an
// expression reading the card the item goes to, fields too narrow (given up, widened, or a card
// text too long and skipped), the repair refused while another workstation has the price list, an
// expression that calls a routine outside the restricted set, a card record held by another
// workstation, and the selection table made on the first run.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/table.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "os/files.h"
#include "os/mem_file.h"
#include "os/path_mapper.h"
#include "rt/codepage852.h"
#include "rt/dates.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "start_fixture.h"
#include "support/child_holder.h"
#include "tary/card_checks.h"
#include "tary/card_mapping.h"
#include "tary/program.h"
#include "term/keys.h"

namespace tary::testing {
namespace {

constexpr int kHookKey = 901;
constexpr int kCtrlY = 25;  // empties a field
constexpr const char* kPrices = "\\QZ\\TARVIK\\CE.DBF";
constexpr const char* kCards = "\\QZ\\GM\\KC.DBF";
constexpr const char* kToCardSelection = "\\QZ\\TARVIK\\WYBPOLCE.DBF";
constexpr const char* kToPricesSelection = "\\QZ\\TARVIK\\WYBPOLKC.DBF";
constexpr char kToCard = '2';
constexpr char kToPrices = '3';

using Values = std::map<std::string, rt::Value>;

// A chosen pair of the selection table: source field, target field, expression.
struct Pair {
  const char* source;
  const char* target;
  const char* expression = "";
};

// The trimmed text of a value as a test compares it: numbers with their decimals.
std::string shown(const rt::Value& v) {
  if (v.isText()) return rt::TRIM(v.text());
  if (v.isNumber()) return rt::ALLTRIM(rt::STR(v.num(), 25, v.decimals()));
  if (v.isDate()) return rt::DTOS(v.date());
  return "";
}

// The record of the index in a table read from its file; empty when it has none.
Values recordOf(const char* path, const std::string& index) {
  auto t = db::Table::open(path);
  Values out;
  for (t->goTop(); !t->eof(); t->skip(1)) {
    if (rt::TRIM(t->get(t->fieldIndex("SWW")).textOr()) != index) continue;
    for (size_t i = 0; i < t->layout().fields().size(); ++i)
      out[t->layout().fields()[i].name] = t->get(static_cast<int>(i));
    break;
  }
  return out;
}

std::string fileBytes(const char* dosPath) { return os::readFile(dosPath, 1u << 30).value; }

std::string hostPath(const char* dosPath) { return os::mapPath(dosPath).value.host; }

const db::FieldDesc* fieldDesc(const char* path, const char* name, db::FieldDesc& out) {
  auto t = db::Table::open(path);
  const int i = t->fieldIndex(name);
  if (i < 0) return nullptr;
  out = t->layout().fields()[size_t(i)];
  return &out;
}

class CardTransfer : public StartTest {
 public:
  // Writes the values into the record of the index (a new record when there is none), through the
  // catalogue so that the indexes follow.
  static void put(int number, const char* directory, const std::string& index, const Values& values) {
    ASSERT_TRUE(kvor::KVOROPEN(number, {}, "XE", nullptr, std::string(directory)));
    db::Table& t = kvor::workAreas().current();
    if (!kvor::workAreas().orders().seek(rt::Value(index))) {
      ASSERT_TRUE(t.appendBlank());
      t.put(t.fieldIndex("SWW"), rt::Value(index));
    }
    for (const auto& [name, value] : values) {
      ASSERT_GE(t.fieldIndex(name), 0) << name;
      t.put(t.fieldIndex(name), value);
    }
    t.commit();
    kvor::workAreas().closeAllExcept({});
  }
  static void putPrice(const std::string& index, const Values& values) {
    put(170, "\\QZ\\TARVIK\\", index, values);
  }
  static void putCard(const std::string& index, const Values& values) {
    put(71, "\\QZ\\GM\\", index, values);
  }

  // The selection table holding only the chosen pairs; the transfer puts the other rows back.
  static void choose(const char* path, const std::vector<Pair>& pairs) {
    auto t = db::Table::open(path, db::OpenOptions{false, false});
    t->zap();
    for (const Pair& p : pairs) {
      ASSERT_TRUE(t->appendBlank());
      t->put(t->fieldIndex("FIELD_NAME"), rt::Value(p.source));
      t->put(t->fieldIndex("POLE_WYJ"), rt::Value(p.target));
      t->put(t->fieldIndex("WYR"), rt::Value(p.expression));
      t->commit();
    }
  }

  // The card file made again with one field of another width; the indexes are rebuilt when the
  // program opens it.
  static void reshapeCardField(const char* name, int len, int dec) {
    std::vector<std::vector<rt::Value>> rows;
    std::vector<db::FieldDesc> fields;
    {
      auto t = db::Table::open(kCards);
      fields = t->layout().fields();
      for (t->goTop(); !t->eof(); t->skip(1)) {
        rows.emplace_back();
        for (size_t i = 0; i < fields.size(); ++i) rows.back().push_back(t->get(static_cast<int>(i)));
      }
    }
    for (db::FieldDesc& f : fields)
      if (f.name == name) f.len = len, f.dec = dec;
    ASSERT_EQ(os::eraseFile(kCards), 0);
    for (const char* index : {"KC.NTX", "KCN.NTX", "KCS.NTX", "KCO.NTX", "KC5.NTX", "KC6.NTX"})
      (void)os::eraseFile(std::string("\\QZ\\GM\\") + index);
    db::Table::create(kCards, fields);
    auto t = db::Table::open(kCards, db::OpenOptions{false, false});
    for (const auto& row : rows) {
      ASSERT_TRUE(t->appendBlank());
      for (size_t i = 0; i < row.size(); ++i) t->put(static_cast<int>(i), row[i]);
      t->commit();
    }
  }

  void onHookKey(std::function<void()> fn) {
    term::terminal().keyboard().hotKeys().set(kHookKey, rt::makeBlock([fn](rt::Args&) {
                                                fn();
                                                return rt::Value();
                                              }));
  }
  std::string screenText() {
    std::string all;
    for (int row = 0; row < term::kScreenRows; ++row) all += script().rowText(row) + "\n";
    return all;
  }

  // Into the transfer's menu with the index group set, the keys of the case, out of the program.
  void run(char item, const std::string& group, const std::function<void(term::HeadlessBackend&)>& inside) {
    std::function<void()> previous;
    term::HeadlessBackend& s = startAsAdmin().untilScreenShows("0 Zakończenie pracy modułu");
    term::terminal().keyboard().hotKeys().set(kGroupKey, rt::makeBlock([group](rt::Args&) {
                                                rt::Variables::assign("FGRUPA", rt::Value(group));
                                                return rt::Value();
                                              }));
    s.key(kGroupKey).key(item);
    inside(s);
    s.untilScreenShows("0 Zakończenie pracy modułu")
        .key(term::K_ESC)
        .untilScreenShows("Koniec pracy modułu TARVIK ?")
        .key('T');
    EXPECT_EQ(runProgram(rt::Value()), 0);
  }
  // The group transfer to its end, with the box kept; back in the main menu.
  void groupTransfer(term::HeadlessBackend& s, bool askedForPrices) {
    transferMenu(s).key('1');
    // The index group set by the case's key is offered: Enter takes it.
    s.untilScreenShows("Podaj grupę indeksów").key(term::K_ENTER);
    if (askedForPrices) s.untilScreenShows("Kontynuacja").key('K');
    s.untilScreenShows("Naciśnij dowolny klawisz...").key(kHookKey).key(term::K_ENTER);
    leaveMenu(s);
  }
  static term::HeadlessBackend& transferMenu(term::HeadlessBackend& s) {
    return s.untilScreenShows("3 Wybór pól do przeniesienia");
  }
  static void leaveMenu(term::HeadlessBackend& s) {
    s.untilScreenShows("3 Wybór pól do przeniesienia").key(term::K_ESC);
  }
  // The screen at the hook key.
  void keepScreenAtHook() {
    onHookKey([this] { screens_.push_back(screenText()); });
  }

  static constexpr int kGroupKey = 902;
  std::vector<std::string> screens_;
};

// --- a group each way ---

struct GroupCase {
  const char* name;
  char item;
  const char* group;
  std::vector<Pair> pairs;
  std::function<void()> prepare;
  const char* checkedTable;
  // index -> field -> expected trimmed value ("" for an absent record)
  std::vector<std::tuple<const char*, const char*, const char*>> expected;
  const char* boxCounts;  // the written / added line of the box
};

class GroupTransfers : public CardTransfer, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupTransfers, WriteTheChosenFieldsOfTheGroup) {
  const GroupCase& c = GetParam();
  c.prepare();
  choose(c.item == kToCard ? kToCardSelection : kToPricesSelection, c.pairs);
  keepScreenAtHook();
  // Only a transfer that changes the card's prices asks first.
  bool changesPrices = false;
  for (const Pair& p : c.pairs)
    changesPrices |= c.item == kToCard && std::string(p.target).starts_with("CENA");
  run(c.item, c.group, [&](term::HeadlessBackend& s) { groupTransfer(s, changesPrices); });
  for (const auto& [index, field, value] : c.expected) {
    const Values record = recordOf(c.checkedTable, index);
    const auto at = record.find(field);
    // "TODAY" stands for the date of the run.
    const std::string wanted = std::string(value) == "TODAY" ? rt::DTOS(rt::DATE()) : value;
    EXPECT_EQ(at == record.end() ? std::string("<none>") : shown(at->second), wanted)
        << index << " " << field;
  }
  ASSERT_EQ(screens_.size(), 1u);
  EXPECT_NE(screens_[0].find(c.boxCounts), std::string::npos) << screens_[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GroupTransfers,
    ::testing::Values(GroupCase{"PricesOfGroupAIntoTheCardFileAndANewCard",
                                kToCard,
                                "A",
                                {{"CENAH", "CENAH"}, {"CENAD", "CENAD"}, {"NAZWA", "NAZWA"}},
                                [] {
                                  CardTransfer::putPrice("A001", {{"CENAH", rt::Value(350.5, 2)},
                                                                  {"CENAD", rt::Value(401.0, 2)}});
                                  CardTransfer::putPrice("A003", {{"NAZWA", rt::Value("Nowa wiertarka")},
                                                                  {"CENAD", rt::Value(77.7, 2)}});
                                },
                                kCards,
                                {{"A001", "CENAH", "350.50"},
                                 {"A001", "CENAD", "401.00"},
                                 {"A002", "CENAD", "219.00"},
                                 {"A003", "NAZWA", "Nowa wiertarka"},
                                 {"A003", "CENAD", "77.70"},
                                 {"A003", "KONTOMAT", "330"},
                                 {"A003", "DATAPOCZ", "TODAY"},
                                 {"B001", "CENAD", "29.90"}},
                                "w tym dopisano         1"},
                      GroupCase{"RowNineWritesTheCardsSecondPriceLast",
                                kToCard,
                                "B001",
                                {{"CENAHB", "CENAHB"}, {"CENADB", "CENAHB"}},
                                [] {
                                  CardTransfer::putPrice("B001", {{"CENAHB", rt::Value(20.0, 2)},
                                                                  {"CENADB", rt::Value(24.3, 2)}});
                                },
                                kCards,
                                {{"B001", "CENAHB", "24.30"}},
                                "w tym dopisano         0"},
                      GroupCase{"AnEqualPrefixCountsAsTheSameText",
                                kToCard,
                                "A00",
                                {{"NAZWA", "NAZWA", "LEFT(CE->NAZWA, 9)"}},
                                [] {
                                  CardTransfer::putCard("A002", {{"NAZWA", rt::Value("Inna nazwa")}});
                                },
                                kCards,
                                {{"A001", "NAZWA", "Wiertarka udarowa 600W"}, {"A002", "NAZWA", "Szlifierk"}},
                                "Przeniesiono pozycji     1/"},
                      GroupCase{"ANewCardItemIntoThePriceList",
                                kToPrices,
                                "D",
                                {{"NAZWA", "NAZWA"}, {"CENAD", "CENAD"}, {"CENAHB", "CENADB"}},
                                [] {
                                  CardTransfer::putCard("D001", {{"CENAHB", rt::Value(32.44, 2)}});
                                },
                                kPrices,
                                {{"D001", "NAZWA", "Poziomica aluminiowa 60cm"},
                                 {"D001", "CENAD", "39.90"},
                                 {"D001", "CENADB", "32.44"},
                                 {"A001", "CENAD", "299.00"}},
                                "w tym dopisano     1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The card an expression reads is the one the item goes to: the card of its own index, or a blank one
// for a new card.
INSTANTIATE_TEST_SUITE_P(
    Expressions, GroupTransfers,
    ::testing::Values(
        GroupCase{"AnExpressionReadsTheCardTheItemGoesTo",
                  kToCard,
                  "A",
                  {{"CENAD", "CENAD", "KC->CENAH"}},
                  [] {
                    CardTransfer::putCard("A001", {{"CENAH", rt::Value(111.0, 2)}});
                    CardTransfer::putCard("A002", {{"CENAH", rt::Value(222.0, 2)}});
                    CardTransfer::putPrice("A003", {{"NAZWA", rt::Value("Nowa")}});
                  },
                  kCards,
                  {{"A001", "CENAD", "111.00"}, {"A002", "CENAD", "222.00"}, {"A003", "CENAD", "0.00"}},
                  "w tym dopisano         1"},
        // Only the new card's own index makes the name too long: the appended card goes.
        GroupCase{"ANewCardThatItsOwnIndexMakesTooLongIsNotKept",
                  kToCard,
                  "A",
                  {{"NAZWA", "NAZWA", "CE->NAZWA + KC->SWW"}},
                  [] {
                    CardTransfer::putPrice("A003", {{"NAZWA", rt::Value("Nowa")}});
                  },
                  kCards,
                  {{"A001", "NAZWA", "Wiertarka udarowa 600W"}, {"A003", "NAZWA", "<none>"}},
                  "w tym dopisano         0"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- structure and expression checks ---

TEST_F(CardTransfer, GivingUpANarrowFieldWritesNothing) {
  reshapeCardField("CENAD", 19, 4);
  // A value the price list could hold: only giving up keeps it out.
  putCard("A001", {{"CENAD", rt::Value(5.5, 4)}});
  choose(kToPricesSelection, {{"CENAD", "CENAD"}});
  const std::string prices = fileBytes(kPrices), cards = fileBytes(kCards);
  run(kToPrices, "A", [](term::HeadlessBackend& s) {
    transferMenu(s).key('1').untilScreenShows("Poprawianie struktury").key(term::K_DOWN).key(term::K_ENTER);
  });
  EXPECT_EQ(fileBytes(kPrices), prices);
  EXPECT_EQ(fileBytes(kCards).size(), cards.size());
  EXPECT_EQ(shown(recordOf(kPrices, "A001")["CENAD"]), "299.00");
}

TEST_F(CardTransfer, TheRepairWidensThePriceListAndTruncatesNothing) {
  reshapeCardField("CENAD", 19, 4);
  putCard("A001", {{"CENAD", rt::Value(987654321.1234, 4)}});
  putPrice("A002", {{"CENAD", rt::Value(12345678901234.0, 2)}});
  choose(kToPricesSelection, {{"CENAD", "CENAD"}});
  run(kToPrices, "A001", [this](term::HeadlessBackend& s) {
    transferMenu(s).key('1').untilScreenShows("Poprawianie struktury").key(term::K_ENTER);
    s.untilScreenShows("Podaj grupę indeksów").key(term::K_ENTER);
    s.untilScreenShows("Naciśnij dowolny klawisz...").key(term::K_ENTER);
    leaveMenu(s);
  });
  db::FieldDesc f;
  ASSERT_TRUE(fieldDesc(kPrices, "CENAD", f));
  // Four decimals from the card and the fourteen places before the point the price list had.
  EXPECT_EQ(f.dec, 4);
  EXPECT_EQ(f.len, 19);
  EXPECT_EQ(shown(recordOf(kPrices, "A001")["CENAD"]), "987654321.1234");
  EXPECT_EQ(shown(recordOf(kPrices, "A002")["CENAD"]), "12345678901234.0000");
}

TEST_F(CardTransfer, ATextTooLongForTheCardIsSkippedAndTheWarningNamesTheCardsField) {
  reshapeCardField("NAZWA", 12, 0);
  putPrice("A002", {{"NAZWA", rt::Value("Szlifierka")}});
  choose(kToCardSelection, {{"NAZWA", "NAZWA"}});
  keepScreenAtHook();
  run(kToCard, "A", [this](term::HeadlessBackend& s) {
    transferMenu(s).key('1').untilScreenShows("Niewłaściwa długość pola NAZWA w kartotece produktów");
    // The repair widens only the price list: the card's field stays too narrow.
    s.untilScreenShows("Poprawianie struktury").key(term::K_ENTER);
    s.untilScreenShows("Podaj grupę indeksów").key(term::K_ENTER);
    s.untilScreenShows("Naciśnij dowolny klawisz...").key(kHookKey).key(term::K_ENTER);
    leaveMenu(s);
  });
  EXPECT_EQ(shown(recordOf(kCards, "A001")["NAZWA"]), "Wiertarka ud");  // as the narrow field had it
  EXPECT_EQ(shown(recordOf(kCards, "A002")["NAZWA"]), "Szlifierka");
  ASSERT_EQ(screens_.size(), 1u);
  EXPECT_NE(screens_[0].find("Przeniesiono pozycji     1/"), std::string::npos) << screens_[0];
  EXPECT_NE(screens_[0].find("Pominięto                1"), std::string::npos) << screens_[0];
}

TEST_F(CardTransfer, TheRepairWaitsForThePriceListAndSaysWhyItCannotHaveIt) {
  reshapeCardField("CENAD", 19, 4);
  choose(kToPricesSelection, {{"CENAD", "CENAD"}});
  kvor_test::Holder other([] {
    static std::unique_ptr<db::Table> held;
    held = db::Table::open(kPrices);
    return held != nullptr;
  });
  ASSERT_TRUE(other.taken());
  const std::string prices = fileBytes(kPrices);
  run(kToPrices, "A", [](term::HeadlessBackend& s) {
    transferMenu(s).key('1').untilScreenShows("Poprawianie struktury").key(term::K_ENTER);
    s.untilScreenShows("Proszę czekać na dostęp do zbioru")
        .untilScreenShows("Zbiór w użyciu z innego stanowiska")
        .key(term::K_ENTER);
    // The warning waits for a key before the transfer ends.
    s.untilScreenShows("Ktoś inny używa w tej chwili TARVIK - zmiana struktury nie jest możliwa").key(' ');
  });
  other.release();
  EXPECT_EQ(fileBytes(kPrices), prices);
}

TEST(WidenedField, KeepsThePlacesOfBothSidesThePriceListsOwnFirst) {
  struct Case {
    const char* name;
    db::FieldDesc price, card, expected;
  } cases[] = {
      {"wider card text", {"NAZWA", 'C', 40, 0}, {"NAZWA", 'C', 50, 0}, {"NAZWA", 'C', 50, 0}},
      {"narrower card text", {"NAZWA", 'C', 40, 0}, {"NAZWA", 'C', 30, 0}, {"NAZWA", 'C', 40, 0}},
      {"more decimals", {"CENAD", 'N', 17, 2}, {"CENAD", 'N', 17, 4}, {"CENAD", 'N', 19, 4}},
      {"more whole places, fewer decimals",
       {"CENAD", 'N', 10, 4},
       {"CENAD", 'N', 12, 2},
       {"CENAD", 'N', 14, 4}},
      {"whole number", {"ILOSC", 'N', 5, 0}, {"ILOSC", 'N', 8, 3}, {"ILOSC", 'N', 9, 3}},
      {"whole card number", {"ILOSC", 'N', 8, 3}, {"ILOSC", 'N', 10, 0}, {"ILOSC", 'N', 14, 3}},
      // Past 19 places the card's extra ones give way, decimals first, the price list's never.
      {"card's whole places past the widest",
       {"CENAD", 'N', 17, 4},
       {"CENAD", 'N', 19, 2},
       {"CENAD", 'N', 19, 4}},
      {"card's decimals past the widest",
       {"CENAD", 'N', 17, 2},
       {"CENAD", 'N', 19, 6},
       {"CENAD", 'N', 19, 4}},
  };
  for (const Case& c : cases) EXPECT_EQ(widenedField(c.price, c.card), c.expected) << c.name;
}

TEST_F(CardTransfer, AnExpressionCallingARoutineOutsideTheRestrictedSetIsRefused) {
  // A routine of the program, not one of the pure functions: it must never run.
  auto ran = std::make_shared<bool>(false);
  rt::defineRoutine("SLAD", [ran](rt::Args& a) {
    *ran = true;
    return a[0];
  });
  choose(kToCardSelection, {{"NAZWA", "NAZWA", "SLAD(CE->NAZWA)"}});
  const std::string cards = fileBytes(kCards);
  run(kToCard, "A", [](term::HeadlessBackend& s) {
    // The warning waits for a key before the transfer ends.
    transferMenu(s).key('1').untilScreenShows("Przenoszenie nie jest możliwe").key(' ');
  });
  EXPECT_FALSE(*ran);
  EXPECT_EQ(fileBytes(kCards), cards);
}

TEST_F(CardTransfer, TheEditorRefusesAnExpressionOfAnotherTypeAndKeepsTheDefaultAsEmpty) {
  choose(kToCardSelection, {{"SWW", "SWW", "CE->SWW+''"}});
  run(kToCard, "", [](term::HeadlessBackend& s) {
    transferMenu(s).key('3').untilScreenShows("Pole z Cennika");
    // Row 3 (NAZWA) gets a numeric expression, then Enter tries to choose it.
    s.key(term::K_DOWN).key(term::K_DOWN).key(term::K_TAB).key(term::K_F2);
    s.untilScreenShows("CE->NAZWA").key(kCtrlY).text("CE->CENAD*2").key(term::K_ENTER);
    // The warning's wait takes the key after it.
    s.untilScreenShows("CE->CENAD*2")
        .key(term::K_ENTER)
        .untilScreenShows("Przeniesienie niemożliwe")
        .key(' ');
    // Row 1's expression typed as the field itself.
    s.key(term::K_UP).key(term::K_UP).key(term::K_F2);
    s.untilScreenShows("CE->SWW+''").key(kCtrlY).text("CE->SWW").key(term::K_ENTER);
    s.key(term::K_ESC);
    leaveMenu(s);
  });
  auto t = db::Table::open(kToCardSelection);
  DeletedShown shown;
  struct Row {
    uint32_t record;
    const char* field;
    const char* expression;
    bool chosen;
  } rows[] = {{1, "SWW", "", true}, {3, "NAZWA", "CE->CENAD*2", false}};
  for (const Row& r : rows) {
    t->goTo(r.record);
    EXPECT_EQ(rt::TRIM(t->get(t->fieldIndex("FIELD_NAME")).text()), r.field);
    EXPECT_EQ(rt::TRIM(t->get(t->fieldIndex("WYR")).text()), r.expression) << r.field;
    EXPECT_EQ(!t->deleted(), r.chosen) << r.field;
  }
}

// --- items picked from the list, and the currencies ---

TEST_F(CardTransfer, APickedItemIsWrittenAndAnItemAlreadyEqualIsSaidToBe) {
  choose(kToCardSelection, {{"CENAD", "CENAD"}});
  putPrice("A002", {{"CENAD", rt::Value(250.0, 2)}});
  keepScreenAtHook();
  run(kToCard, "", [this](term::HeadlessBackend& s) {
    transferMenu(s).key('2').untilScreenShows("Cena sprz.");
    // The list is in index order: A001 (equal), then A002.
    s.key(term::K_ENTER).untilScreenShows("Dane w Cenniku zgodne z Kartoteką Produktów").key(kHookKey);
    s.key(term::K_DOWN).key(term::K_ENTER).untilScreenShows("A002 - przepisano do Kartoteki Produktów");
    s.key(term::K_ESC);
    leaveMenu(s);
  });
  EXPECT_EQ(shown(recordOf(kCards, "A001")["CENAD"]), "299.00");
  EXPECT_EQ(shown(recordOf(kCards, "A002")["CENAD"]), "250.00");
}

struct CurrencyCase {
  const char* name;
  std::vector<Pair> pairs;
  bool listed;
};

class CurrencyCheck : public CardTransfer, public ::testing::WithParamInterface<CurrencyCase> {};

TEST_P(CurrencyCheck, ListsTheChosenCardPricesInAnotherCurrency) {
  const CurrencyCase& c = GetParam();
  {
    rt::Scope scope;
    for (int k = 1; k <= 4; ++k) {
      const std::string n = std::to_string(k);
      scope.declare("MKCCENA" + n, rt::Value("cena" + n));
      scope.declare("MKCPOBC" + n, rt::Value("N"));
      scope.declare("MKCWAL" + n, rt::Value(k == 4 ? "EUR" : "ZLN"));
    }
    ASSERT_EQ(os::saveMemFile("\\QZ\\GM\\KCMEM.MEM", "MKC*"), 0);
  }
  choose(kToCardSelection, c.pairs);
  const std::string cards = fileBytes(kCards);
  keepScreenAtHook();
  run(kToCard, "A", [&](term::HeadlessBackend& s) {
    if (c.listed)
      // Esc at the list goes back to the menu without a transfer.
      transferMenu(s).key('1').untilScreenShows("Niezgodność waluty Cennika").key(kHookKey).key(term::K_ESC);
    else
      transferMenu(s)
          .key('1')
          .untilScreenShows("Podaj grupę indeksów")
          .key(term::K_ENTER)
          .untilScreenShows("Kontynuacja")
          .key(kHookKey)
          .key('R');
    leaveMenu(s);
  });
  ASSERT_EQ(screens_.size(), 1u);
  EXPECT_EQ(screens_[0].find("Cena detal.sprzedaży(brutto ZLN)") != std::string::npos, c.listed)
      << screens_[0];
  EXPECT_EQ(screens_[0].find("Cena cena4      (netto  EUR)") != std::string::npos, c.listed) << screens_[0];
  EXPECT_EQ(fileBytes(kCards), cards);
}

INSTANTIATE_TEST_SUITE_P(Cases, CurrencyCheck,
                         ::testing::Values(CurrencyCase{"RetailPriceChosen", {{"CENAD", "CENAD"}}, true},
                                           CurrencyCase{
                                               "OnlyThePurchasePriceChosen", {{"CENAZA", "CENAZA"}}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- another workstation ---

TEST_F(CardTransfer, ACardHeldByAnotherWorkstationIsCountedAsSkipped) {
  choose(kToCardSelection, {{"CENAD", "CENAD"}});
  putPrice("A001", {{"CENAD", rt::Value(1.0, 2)}});
  putPrice("A002", {{"CENAD", rt::Value(2.0, 2)}});
  uint32_t heldRecord = 0;
  {
    auto t = db::Table::open(kCards);
    for (t->goTop(); !t->eof(); t->skip(1))
      if (rt::TRIM(t->get(t->fieldIndex("SWW")).text()) == "A001") heldRecord = t->recNo();
  }
  ASSERT_GT(heldRecord, 0u);
  kvor_test::Holder other([heldRecord] {
    auto t = db::Table::open(kCards);
    return t->lockRecord(heldRecord) && (t.release(), true);
  });
  ASSERT_TRUE(other.taken());
  keepScreenAtHook();
  run(kToCard, "A", [this](term::HeadlessBackend& s) { groupTransfer(s, true); });
  other.release();
  EXPECT_EQ(shown(recordOf(kCards, "A001")["CENAD"]), "299.00");
  EXPECT_EQ(shown(recordOf(kCards, "A002")["CENAD"]), "2.00");
  ASSERT_EQ(screens_.size(), 1u);
  EXPECT_NE(screens_[0].find("Przeniesiono pozycji     1/"), std::string::npos) << screens_[0];
  EXPECT_NE(screens_[0].find("Pominięto                1"), std::string::npos) << screens_[0];
}

// --- the selection table ---

TEST_F(CardTransfer, TheFirstRunMakesTheSelectionAndOpensTheEditor) {
  ASSERT_EQ(os::eraseFile(kToCardSelection), 0);
  // What a run killed while it made the table leaves behind, under another letter case: the
  // structure listing and the unfinished table.
  { std::ofstream(hostPath(".") + "/wybpol1.dbf") << "garbage"; }
  { std::ofstream(hostPath("\\QZ\\TARVIK") + "/wybpolce.tmp") << "garbage"; }
  // The editor comes before the transfer's menu.
  run(kToCard, "", [](term::HeadlessBackend& s) {
    s.untilScreenShows("Pole z Cennika").key(term::K_ESC);
    leaveMenu(s);
  });
  auto t = db::Table::open(kToCardSelection);
  ASSERT_EQ(t->recCount(), 16u);
  std::vector<std::string> chosen;
  DeletedShown shown;
  for (t->goTop(); !t->eof(); t->skip(1))
    if (!t->deleted())
      chosen.push_back(rt::TRIM(t->get(0).text()) + ">" + rt::TRIM(t->get(t->fieldIndex("POLE_WYJ")).text()));
  // Every row both tables have with the same type; row 9 pairs fields of different names.
  EXPECT_EQ(chosen, (std::vector<std::string>{
                        "SWW>SWW", "RODZT>RODZT", "NAZWA>NAZWA", "NAZWA1>NAZWA1", "JEDNMIARY>JEDNMIARY",
                        "CENAZA>CENAZA", "CENAHB>CENAHB", "CENAH>CENAH", "CENAD>CENAD", "CENA_WAL>CENA_WAL",
                        "WALUTA>WALUTA", "K_MAD>K_MAD", "K_MAH>K_MAH", "K_POB>K_POB", "K_VAT>K_VAT"}));
  for (const char* dir : {".", "\\QZ\\TARVIK"})
    for (const auto& entry : std::filesystem::directory_iterator(hostPath(dir))) {
      EXPECT_NE(rt::UPPER(entry.path().filename().string()), "WYBPOL1.DBF");
      EXPECT_NE(rt::UPPER(entry.path().filename().string()), "WYBPOLCE.TMP");
    }
}

}  // namespace
}  // namespace tary::testing
