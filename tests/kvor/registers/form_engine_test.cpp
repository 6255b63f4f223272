// The form engine over a small pair of tables: headers "NA" (NR) in area 41 and their items "PO" (NR,
// POZ, NAZWA) in area 42, indexed by NR+POZ.  The action line is a test double registered under its
// routine name that hands back scripted codes, so the choice table runs head-less; each choice also
// notes where the form stands when the line is shown.
#include "kvor/registers/form_engine.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>

#include "db/table.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/change_register.h"
#include "kvor/data/module_definitions.h"
#include "kvor/data/opener.h"
#include "kvor/registers/form_state.h"
#include "kvor/registers/register_groups.h"
#include "kvor/registers/register_list.h"
#include "kvor/start/function_keys.h"
#include "kvor/start/trace_slots.h"
#include "register_fixture.h"
#include "support/child_holder.h"
#include "term/keys.h"

namespace kvor {
namespace {

constexpr int kCtrlY = 25;

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
constexpr int kHeaders = 41, kItems = 42;

// Where the form stood when the action line was shown.
struct Seen {
  std::string header;  // NR of the header's record
  std::string item;    // NR+POZ of the items' record ("" at the end of the table)
  int position = 0;    // GETPOSITION
  bool itemsActive = true;
};

struct Options {
  bool header = true;
  int itemLines = 1;  // 0: a single-record items part
  rt::Value rule;     // the rectangle the header leaves free
  int startMode = 0;
  bool menuBar = false;  // MTNFORM, with this 25th argument
  rt::Value withActions;
};

// Items alone, several rows or one record at a time.
Options itemsAlone(int lines = 1) {
  Options o;
  o.header = false;
  o.itemLines = lines;
  return o;
}

class FormEngine : public testing::RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    makeChangeRegister();
    ZMIAINI();
    userOfLevel(0);
    rt::Variables::assign("PRNTR", rt::Value(1));
    workAreas().closeAllExcept({});
    makeTables({"001", "002", "003"}, {{"001", "01", "Pierwsza"},
                                       {"001", "02", "Druga"},
                                       {"001", "03", "Trzecia"},
                                       {"002", "01", "Jedyna"},
                                       {"003", "01", "Ostatnia"}});
    ASSERT_TRUE(setDefinitionBuilder("KV_CENNIK", [](int number) -> std::optional<TableDefinition> {
      TableDefinition d;
      d.number = number;
      d.defaultDirectory = "\\DATA\\";
      if (number == kHeaders) {
        d.alias = "NA";
        d.dbf = "NA.DBF";
        d.indexes = {{"NA.NTX", "NR"}};
        d.fields = {{"NR", 'C', 3, 0}};
        return d;
      }
      if (number == kItems) {
        d.alias = "PO";
        d.dbf = "PO.DBF";
        d.indexes = {{"PO.NTX", "NR+POZ"}, {"PON.NTX", "NAZWA"}};
        d.fields = {{"NR", 'C', 3, 0}, {"POZ", 'C', 2, 0}, {"NAZWA", 'C', 10, 0}};
        return d;
      }
      return std::nullopt;
    }));
    form::forgetExit();
    TR35INIT();
    // The action line double: the next scripted code, "Zakończ" when the script ran out.
    defineRoutine("EWCHOICE", [this](rt::Args&) {
      seen_.push_back(where());
      if (onChoice_) onChoice_(seen_.size());
      if (choices_.empty()) return rt::Value(10);
      int code = choices_.front();
      choices_.pop_front();
      return rt::Value(code);
    });
  }
  void TearDown() override {
    // The program's own price-list family back, for the tests that look its tables up after this one.
    installModuleDefinitions();
    CLEARBLOCK();
    RegisterTest::TearDown();
  }

  void makeTables(const std::vector<std::string>& headers, const std::vector<std::vector<std::string>>& items,
                  const std::vector<size_t>& deletedItems = {}) {
    workAreas().closeAllExcept({});
    for (const char* f : {"NA.DBF", "NA.NTX", "PO.DBF", "PO.NTX", "PON.NTX"})
      std::filesystem::remove(dir_ + "/DATA/" + f);
    std::vector<std::vector<rt::Value>> h, i;
    for (const std::string& nr : headers) h.push_back({rt::Value(nr)});
    for (const auto& row : items) i.push_back({rt::Value(row[0]), rt::Value(row[1]), rt::Value(row[2])});
    makeTable("NA.DBF", {{"NR", 'C', 3, 0}}, h);
    makeTable("PO.DBF", {{"NR", 'C', 3, 0}, {"POZ", 'C', 2, 0}, {"NAZWA", 'C', 10, 0}}, i, deletedItems);
  }

  // The index files made once, before another process holds the table open.
  static void indexTables() {
    ASSERT_TRUE(KVOROPEN(kItems));
    ASSERT_TRUE(KVOROPEN(kHeaders));
    workAreas().closeAllExcept({});
  }

  static rt::Value field(const char* name, int row, int column, const char* label = "") {
    return rt::Value(
        rt::Array::of({rt::Value(), rt::Value(), rt::Value(), rt::Value(label), rt::Value(), rt::Value(row),
                       rt::Value(column), rt::Value(name), rt::Value(), rt::Value()}));
  }

  static std::string trimmed(int area, const char* name) {
    db::Table* t = workAreas().tableIn(area);
    if (!t || t->eof()) return "";
    return rt::TRIM(t->get(t->fieldIndex(name)).text());
  }

  static Seen where() {
    Seen s;
    s.header = trimmed(kHeaders, "NR");
    s.item = trimmed(kItems, "NR").empty() ? "" : trimmed(kItems, "NR") + trimmed(kItems, "POZ");
    s.position = GETPOSITION();
    s.itemsActive = workAreas().selected() == kItems;
    return s;
  }

  // The items in rows 10..14 (five records), the header (one record) in rows 2..3.
  void run(const Options& o = {}) {
    SETPCARGO(rt::Value(rt::Array::of({field("NR", 0, 0), field("POZ", 0, 2), field("NAZWA", 0, 6)})));
    SETNCARGO(rt::Value(rt::Array::of({field("NR", o.rule.isArray() ? 0 : 2, 2, "Nr: ")})));
    std::vector<rt::Value> a(24);
    a[0] = rt::Value(10);
    a[1] = rt::Value(1);
    a[2] = rt::Value(o.itemLines > 0 ? 14 : 10);
    a[3] = rt::Value(40);
    a[4] = rt::Value(kItems);
    a[5] = rt::Value(1);
    if (o.header) a[6] = rt::Value("NA->NR");
    a[8] = rt::Value(o.itemLines);
    if (o.header) {
      a[11] = rt::Value(2);
      a[12] = rt::Value(1);
      a[13] = rt::Value(o.rule.isArray() ? 8 : 3);
      a[14] = rt::Value(40);
      a[15] = rt::Value(kHeaders);
      a[19] = rt::Value(o.rule.isArray() ? 1 : 0);
    }
    if (o.startMode) a[21] = rt::Value(o.startMode);
    a[22] = o.rule;
    if (o.menuBar) {
      a.push_back(o.withActions);
      MTNFORM(rt::Args(a));
    } else {
      NFORM(rt::Args(a));
    }
  }

  std::deque<int> choices_;
  std::vector<Seen> seen_;
  std::function<void(size_t)> onChoice_;
};

TEST_F(FormEngine, StartPositionsFollowTheExitCodeOfTheLastRun) {
  struct Case {
    const char* name;
    int exitCode;  // -1: no run ended before
    bool traced;   // the trace slots hold header 002 and its item 01
    std::string header, item;
  };
  const Case cases[] = {
      {"no run before", -1, true, "001", "00101"},
      {"exit 0 with trace", 0, true, "002", "00201"},
      {"exit 2 with trace", 2, true, "002", "00201"},
      {"exit 0 without trace", 0, false, "001", "00101"},
      {"exit 1: the image, no group: first records", 1, true, "001", "00101"},
      {"exit 3: first records", 3, true, "001", "00101"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form::forgetExit();
    if (c.exitCode >= 0) {
      // A run that ends by Esc leaves an exit code; SETEXIT then puts the case's one.
      choices_ = {0};
      run();
      ASSERT_TRUE(SETEXIT(rt::Value(c.exitCode)));
    }
    TR35INIT();
    if (c.traced) {
      TR35SET("NA", rt::Value("002"));
      TR35SET("PO", rt::Value("00201"));
    }
    seen_.clear();
    choices_ = {0};
    run();
    ASSERT_FALSE(seen_.empty());
    EXPECT_EQ(seen_[0].header, c.header);
    EXPECT_EQ(seen_[0].item, c.item);
  }
}

TEST_F(FormEngine, TheEndOfARunSavesBothPositionsInTheTraceSlotsAndClosesTheTables) {
  choices_ = {2, 12};  // the next header, the second of its items... it has one: "Koniec zbioru."
  script_->untilScreenShows("Koniec zbioru.").key(' ');
  run();
  EXPECT_EQ(TR35GET("NA").textOr(), "002");
  EXPECT_EQ(TR35GET("PO").textOr(), "00201");
  EXPECT_FALSE(workAreas().used(kHeaders));
  EXPECT_FALSE(workAreas().used(kItems));
  EXPECT_EQ(GETEXIT(), 0);
  EXPECT_FALSE(form::formRuns());
}

TEST_F(FormEngine, TheChoiceTable) {
  struct Case {
    const char* name;
    Options options;
    std::vector<int> choices;
    const char* message;  // shown on the message line on the way ("" none)
    Seen last;            // where the form stood at the last action line
  };
  const Case cases[] = {
      {"down twice", {}, {12, 12}, "", {"001", "00103", 2, true}},
      {"down past the scope's end", {}, {12, 12, 12}, "Koniec zbioru.", {"001", "00103", 2, true}},
      {"up at the scope's start", {}, {11}, "Początek zbioru.", {"001", "00101", 0, true}},
      {"End, then Home", {}, {14}, "", {"001", "00103", 2, true}},
      {"Home after End", {}, {14, 13}, "", {"001", "00101", 0, true}},
      {"PgDn moves to the last row shown", {}, {17}, "", {"001", "00103", 2, true}},
      {"PgDn of 15 in a single-record part",
       itemsAlone(0),
       {17},
       "Koniec zbioru.",
       {"003", "00301", 0, true}},
      {"the next header shows its items", {}, {12, 2}, "", {"002", "00201", 0, true}},
      {"the previous header", {}, {2, 3}, "", {"001", "00101", 0, true}},
      {"Następny on the last header keeps its items",
       {},
       {2, 2, 2},
       "Koniec zbioru.",
       {"003", "00301", 0, true}},
      {"F2 makes the header active", {}, {19}, "", {"001", "00101", 0, false}},
      {"the items follow the header moved", {}, {19, 12}, "", {"002", "00201", 0, false}},
      {"F2 twice comes back to the items", {}, {19, 12, 19}, "", {"002", "00201", 0, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen_.clear();
    form::forgetExit();
    choices_.assign(c.choices.begin(), c.choices.end());
    if (*c.message) script_->untilScreenShows(c.message).key(' ');
    run(c.options);
    EXPECT_EQ(script_->pendingSteps(), 0u);
    ASSERT_EQ(seen_.size(), c.choices.size() + 1);
    const Seen& s = seen_.back();
    if (c.options.header) {
      EXPECT_EQ(s.header, c.last.header);
    }
    EXPECT_EQ(s.item, c.last.item);
    EXPECT_EQ(s.position, c.last.position);
    EXPECT_EQ(s.itemsActive, c.last.itemsActive);
  }
}

TEST_F(FormEngine, F2NarrowsTheHeaderWindowToLeaveTheRectangleFree) {
  // The header window rows 2..8 (one row per record); the rectangle from row 4 down stays free.  The
  // header goes to its third record (row 4) and is left: it is shown again in rows 2..3.
  Options o;
  o.rule = rt::Value(rt::Array::of({4, 1, 14, 40}));
  std::vector<rt::Value> windows;
  std::vector<std::string> rows;
  onChoice_ = [&](size_t) {
    windows.push_back(GETXY());
    rows.push_back(screenRow(2, 1, 40) + "|" + screenRow(3, 1, 40));
  };
  choices_ = {19, 12, 12, 19};
  run(o);
  ASSERT_EQ(windows.size(), 5u);
  auto span = [](const rt::Value& w) {
    return std::to_string(int(w.array()->get(1).num())) + ".." + std::to_string(int(w.array()->get(3).num()));
  };
  EXPECT_EQ(span(windows[1]), "2..8");  // the header in its full window
  EXPECT_EQ(span(windows[4]), "10..14");
  EXPECT_EQ(rows[4], "     002|>    003");
  EXPECT_EQ(seen_.back().header, "003");
  EXPECT_EQ(seen_.back().item, "00301");
}

TEST_F(FormEngine, FunctionKeyTextsGiveWayWhileTheActionLineWaits) {
  createFunctionKeyArrays();
  CZYT_DEF_KLAW();
  const rt::Value texts = rt::Variables::get("TKLAWEVAL");
  const int f3 = functionKeyCode(3), f10 = functionKeyCode(10);
  bool f3FreeAtTheLine = false;
  onChoice_ = [&](size_t) {
    f3FreeAtTheLine = keys().hotKeys().get(f3) == nullptr;
    // A register of the group binds F10 for itself while the line waits.
    keys().hotKeys().set(f10, rt::makeBlock([](rt::Args&) { return rt::Value(); }));
  };
  choices_ = {12};
  run();
  EXPECT_TRUE(f3FreeAtTheLine);
  EXPECT_EQ(keys().hotKeys().get(f3), texts.array()->get(3).block());
  EXPECT_EQ(keys().hotKeys().get(f10), texts.array()->get(10).block());
  ZER_DEF_KLAW();
}

TEST_F(FormEngine, AppendRepeatsUntilEscAndWritesTheChangeRegister) {
  choices_ = {4};
  script_->key(kCtrlY).text("04").key(term::K_ENTER).key(kCtrlY).text("Nowa").key(term::K_ENTER);
  script_->key(kCtrlY).text("05").key(term::K_ENTER).key(kCtrlY).text("Piata").key(term::K_ENTER);
  script_->key(term::K_ESC);
  run();
  EXPECT_EQ(script_->pendingSteps(), 0u);
  auto t = db::Table::open("\\DATA\\PO.DBF");
  ASSERT_EQ(t->recCount(), 7u);
  t->goTo(6);
  EXPECT_EQ(rt::TRIM(t->get(0).text()) + rt::TRIM(t->get(1).text()) + rt::TRIM(t->get(2).text()),
            "00104Nowa");
  t->goTo(7);
  EXPECT_EQ(rt::TRIM(t->get(0).text()) + rt::TRIM(t->get(1).text()) + rt::TRIM(t->get(2).text()),
            "00105Piata");
  EXPECT_EQ(rt::Variables::get("NUREK").numOr(0), 7);
  auto r = db::Table::open(kChangeRegisterDbf);
  EXPECT_EQ(r->recCount(), 2u);
}

TEST_F(FormEngine, AppendReusesADeletedRecord) {
  makeTables({"001"}, {{"000", "00", "Usunieta"}, {"001", "01", "Pierwsza"}}, {0});
  choices_ = {4};
  script_->key(kCtrlY).text("02").key(term::K_ENTER).key(kCtrlY).text("Nowa").key(term::K_ENTER);
  script_->key(term::K_ESC);
  run();
  auto t = db::Table::open("\\DATA\\PO.DBF");
  ASSERT_EQ(t->recCount(), 2u);
  t->goTo(1);
  EXPECT_FALSE(t->deleted());
  EXPECT_EQ(rt::TRIM(t->get(1).text()) + rt::TRIM(t->get(2).text()), "02Nowa");
}

TEST_F(FormEngine, AFailedAddLeavesTheOldRecordByteForByte) {
  rt::Variables::assign("RECAL", rt::Value(false));
  const std::string before = fileBytes(dir_ + "/DATA/PO.DBF");
  ASSERT_FALSE(before.empty());
  indexTables();
  kvor_test::Holder other([&] {
    auto t = db::Table::open("\\DATA\\PO.DBF", db::OpenOptions{true, false});
    return t->lockAppend() && (t.release(), true);
  });
  ASSERT_TRUE(other.taken());
  choices_ = {4};
  script_->key(kCtrlY).text("09").key(term::K_ENTER).key(kCtrlY).text("Obca").key(term::K_ENTER);
  // Esc to the retry question ends the appending too.
  script_->untilScreenShows("Ponowić dostęp").key(term::K_ESC);
  run();
  EXPECT_EQ(script_->pendingSteps(), 0u);
  EXPECT_EQ(fileBytes(dir_ + "/DATA/PO.DBF"), before);
}

TEST_F(FormEngine, UpdateOfARecordAnotherProcessHoldsWritesNothing) {
  indexTables();
  kvor_test::Holder other([&] {
    auto t = db::Table::open("\\DATA\\PO.DBF", db::OpenOptions{true, false});
    return t->lockRecord(1) && (t.release(), true);
  });
  ASSERT_TRUE(other.taken());
  choices_ = {5};
  script_->untilScreenShows("Ponowić dostęp").key(term::K_ESC);
  run();
  EXPECT_EQ(script_->pendingSteps(), 0u);
  auto r = db::Table::open(kChangeRegisterDbf);
  EXPECT_EQ(r->recCount(), 0u);
}

TEST_F(FormEngine, UpdateWritesTheRecordAndTheChangeRegister) {
  choices_ = {12, 5};
  script_->key(term::K_ENTER).key(kCtrlY).text("Zmieniona").key(term::K_ENTER);
  run();
  auto t = db::Table::open("\\DATA\\PO.DBF");
  t->goTo(2);
  EXPECT_EQ(rt::TRIM(t->get(2).text()), "Zmieniona");
  auto r = db::Table::open(kChangeRegisterDbf);
  EXPECT_EQ(r->recCount(), 1u);
}

TEST_F(FormEngine, DeleteOfTheLastAndOfTheOnlyRecord) {
  // The last item of header 001: the previous one becomes current, one row up.
  choices_ = {14, 6};
  script_->key(term::K_ENTER);
  run();
  ASSERT_EQ(seen_.size(), 3u);
  EXPECT_EQ(seen_.back().item, "00102");
  EXPECT_EQ(seen_.back().position, 1);
  // The only item of header 002: the part is empty, and update and delete do nothing.
  seen_.clear();
  form::forgetExit();
  choices_ = {2, 6, 5, 6};
  script_->key(term::K_ENTER);
  run();
  EXPECT_EQ(script_->pendingSteps(), 0u);
  auto t = db::Table::open("\\DATA\\PO.DBF");
  size_t deleted = 0;
  for (uint32_t n = 1; n <= t->recCount(); ++n) {
    t->goTo(n);
    deleted += t->deleted();
  }
  EXPECT_EQ(deleted, 2u);
  auto r = db::Table::open(kChangeRegisterDbf);
  EXPECT_EQ(r->recCount(), 2u);
}

TEST_F(FormEngine, GroupTakesANewKeyPrefix) {
  // Without a header the items' scope is a key prefix: "Grupa" with "002".
  Options o;
  o.header = false;
  choices_ = {7};
  script_->key(term::K_ENTER).key(kCtrlY).text("002").key(term::K_ENTER);
  run(o);
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_.back().item, "00201");
}

TEST_F(FormEngine, AFilterConditionMustBeALogicalOfTheRestrictedSet) {
  // The scope is a condition: "Filtr".  A routine of the program is refused, a number too; the
  // third condition is taken.
  Options o;
  o.header = false;
  rt::Value condition;
  onChoice_ = [&](size_t n) {
    if (n == 1) SETS_F(rt::S2B(rt::Value(".T.")));
  };
  choices_ = {7};
  script_->key(term::K_ENTER);
  script_->key(kCtrlY).text("GETNFORM()").key(term::K_ENTER);
  script_->untilScreenShows("Warunek musi").key(' ');
  script_->key(kCtrlY).text("1+1").key(term::K_ENTER);
  script_->untilScreenShows("Warunek musi").key(' ');
  script_->key(kCtrlY).text("POZ = '02'").key(term::K_ENTER);
  choices_ = {7, 12};
  script_->untilScreenShows("Koniec zbioru.").key(' ');
  run(o);
  EXPECT_EQ(script_->pendingSteps(), 0u);
  ASSERT_EQ(seen_.size(), 3u);
  EXPECT_EQ(seen_[1].item, "00102");
  EXPECT_EQ(seen_[2].item, "00102");  // the only record of the filter
}

// A filter of the header stands it on another record; the items of that record are shown.
TEST_F(FormEngine, AHeaderFilterBringsTheItemsOfTheHeaderFound) {
  onChoice_ = [&](size_t n) {
    if (n == 2) SETS_F(rt::S2B(rt::Value(".T.")));
  };
  choices_ = {19, 7};
  script_->key(term::K_ENTER).key(kCtrlY).text("NR = '002'").key(term::K_ENTER);
  run();
  EXPECT_EQ(script_->pendingSteps(), 0u);
  ASSERT_EQ(seen_.size(), 3u);
  EXPECT_EQ(seen_[2].header, "002");
  EXPECT_EQ(seen_[2].item, "00201");
}

TEST_F(FormEngine, OrderChangesTheIndexAndClearsTheScope) {
  Options o;
  o.header = false;
  choices_ = {7, 12};
  // "Porządek" is the second entry (the scope gives a text: "Grupa" first); the key NAZWA second.
  script_->key(term::K_DOWN).key(term::K_ENTER).key(term::K_DOWN).key(term::K_ENTER);
  run(o);
  ASSERT_EQ(seen_.size(), 3u);
  EXPECT_EQ(seen_[1].item, "00102");  // "Druga" first by name
  EXPECT_EQ(seen_[2].item, "00201");  // "Jedyna"
}

TEST_F(FormEngine, BlchangeInstallsBlocksForOneRun) {
  auto block = [](std::function<void(rt::Args&)> fn) {
    return rt::Value(std::make_shared<rt::NativeBlock>([fn](rt::Args& a) {
      fn(a);
      return rt::Value();
    }));
  };
  std::vector<std::string> calls;
  // A single block replaces the before hook only.
  rt::Value previous = BLCHANGE(rt::Value(27), block([&](rt::Args& a) {
                                  calls.push_back("find before");
                                  a.set(2, rt::Value(true));
                                }));
  ASSERT_TRUE(previous.isArray());
  EXPECT_EQ(previous.array()->size(), 3u);
  EXPECT_TRUE(previous.array()->get(2).isBlock());  // the default main
  // Three blocks: before, main and after of the redisplay.
  BLCHANGE(rt::Value(25),
           rt::Value(rt::Array::of({block([&](rt::Args&) { calls.push_back("redisp before"); }),
                                    block([&](rt::Args&) { calls.push_back("redisp main"); }),
                                    block([&](rt::Args&) { calls.push_back("redisp after"); })})));
  // Code 8 has no main: the middle member is ignored and nothing comes back for it.
  rt::Value eight =
      BLCHANGE(rt::Value(8),
               rt::Value(rt::Array::of({block([&](rt::Args&) { calls.push_back("8"); }),
                                        block([&](rt::Args&) { calls.push_back("8 main"); }), rt::Value()})));
  EXPECT_TRUE(eight.array()->get(2).isNil());
  // Nor was one installed: changing code 8 again gives back no main either.
  rt::Value again = BLCHANGE(rt::Value(8), rt::Value(eight));
  EXPECT_TRUE(again.array()->get(1).isBlock());
  EXPECT_TRUE(again.array()->get(2).isNil());
  EXPECT_TRUE(BLCHANGE(rt::Value(20), block([](rt::Args&) {})).isNil());
  EXPECT_TRUE(BLCHANGE(rt::Value(99), block([](rt::Args&) {})).isNil());
  Options o;
  o.header = false;
  choices_ = {1};
  run(o);
  std::vector<std::string> redisp, find, eightCalls;
  for (const std::string& c : calls) {
    if (c.rfind("redisp", 0) == 0) redisp.push_back(c);
    if (c.rfind("find", 0) == 0) find.push_back(c);
    if (c.rfind("8", 0) == 0) eightCalls.push_back(c);
  }
  // Start and the search's redisplay went through the replaced blocks.
  EXPECT_EQ(redisp, (std::vector<std::string>{"redisp before", "redisp main", "redisp after", "redisp before",
                                              "redisp main", "redisp after"}));
  EXPECT_EQ(find, (std::vector<std::string>{"find before"}));
  EXPECT_FALSE(eightCalls.empty());
  EXPECT_EQ(std::count(eightCalls.begin(), eightCalls.end(), "8 main"), 0);
  // The run reset the table: a second run uses the defaults.
  calls.clear();
  choices_ = {1};
  run(o);
  EXPECT_TRUE(calls.empty());
  // CLEARBLOCK puts back a block installed for the next run.
  BLCHANGE(rt::Value(25), block([&](rt::Args&) { calls.push_back("x"); }));
  CLEARBLOCK();
  run(o);
  EXPECT_TRUE(calls.empty());
}

TEST_F(FormEngine, ANestedRunKeepsTheOuterRunsState) {
  // From the outer run's second action line a hook starts a form over the header table alone.
  Seen inner;
  rt::Value outerWindow, afterWindow;
  int outerArea = 0, afterArea = 0, outerPosition = 0, afterPosition = -1;
  onChoice_ = [&](size_t n) {
    if (n != 2 || inner.header == "x") return;
    outerWindow = GETXY();
    outerArea = GETPAREA();
    outerPosition = GETPOSITION();
    inner.header = "x";
    std::deque<int> saved = choices_;
    choices_ = {10};
    SETPCARGO(rt::Value(rt::Array::of({field("NR", 0, 2)})));
    std::vector<rt::Value> a(24);
    a[0] = rt::Value(18);
    a[1] = rt::Value(1);
    a[2] = rt::Value(20);
    a[3] = rt::Value(30);
    a[4] = rt::Value(kHeaders);
    a[8] = rt::Value(1);
    workAreas().close(kHeaders);
    NFORM(rt::Args(a));
    choices_ = saved;
    afterWindow = GETXY();
    afterArea = GETPAREA();
    afterPosition = GETPOSITION();
  };
  Options o;
  o.header = false;
  choices_ = {12, 12};
  run(o);
  ASSERT_TRUE(outerWindow.isArray());
  EXPECT_TRUE(afterWindow.identical(outerWindow) ||
              afterWindow.array()->get(1).num() == outerWindow.array()->get(1).num());
  EXPECT_EQ(afterWindow.array()->get(3).num(), 14);
  EXPECT_EQ(afterArea, outerArea);
  EXPECT_EQ(afterArea, kItems);
  EXPECT_EQ(afterPosition, outerPosition);
  EXPECT_EQ(seen_.back().item, "00103");
}

// The form with a menu bar: letters, a click on a caption, the moves and F2 run the choices; Esc
// ends it with exit code 1, and both parts are left where the trace slots say.
TEST_F(FormEngine, TheMenuBarRunsTheChoicesByLettersClicksAndKeys) {
  constexpr int kBar = 20;
  struct Case {
    const char* name;
    std::function<void(term::HeadlessBackend&)> keys;
    std::string header, item;
  };
  const Case cases[] = {
      {"n: the next header and its items", [](term::HeadlessBackend& s) { s.key('n'); }, "002", "00201"},
      {"N works too", [](term::HeadlessBackend& s) { s.key('N'); }, "002", "00201"},
      {"a click on Następny", [](term::HeadlessBackend& s) { s.mouse(term::K_LBUTTONDOWN, kBar, 9); }, "002",
       "00201"},
      {"Down moves the item", [](term::HeadlessBackend& s) { s.key(term::K_DOWN); }, "001", "00102"},
      {"End: the last item", [](term::HeadlessBackend& s) { s.key(term::K_END); }, "001", "00103"},
      {"F2, then Down moves the header and the items follow",
       [](term::HeadlessBackend& s) { s.key(term::K_F2).key(term::K_DOWN); }, "002", "00201"},
      {"n, then p: back to the first header", [](term::HeadlessBackend& s) { s.key('n').key('p'); }, "001",
       "00101"},
  };
  MW_LINIA(kBar);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TR35INIT();
    c.keys(*script_);
    script_->key(term::K_ESC);
    Options o;
    o.menuBar = true;
    run(o);
    EXPECT_EQ(script_->pendingSteps(), 0u);
    EXPECT_EQ(GETEXIT(), 1);
    EXPECT_EQ(TR35GET("NA").textOr(), c.header);
    EXPECT_EQ(rt::TRIM(TR35GET("PO").textOr()), c.item);
    EXPECT_NE(script_->rowText(kBar).find(
                  "Szukaj Następny Poprzedni Dopisz Aktualizuj Kasuj Grupa Wydrukuj F-Spec"),
              std::string::npos)
        << script_->dump();
  }
  EXPECT_TRUE(seen_.empty());  // the action line was never shown
}

// Whatever the exit code, a run of the form with a menu bar starts where the last run ended.
TEST_F(FormEngine, TheMenuBarFormStartsWhereTheTraceSlotsSay) {
  MW_LINIA(20);
  Options o;
  o.menuBar = true;
  script_->key('n').key(term::K_ESC);
  run(o);
  EXPECT_EQ(GETEXIT(), 1);
  script_->key('n').key(term::K_ESC);
  run(o);
  EXPECT_EQ(TR35GET("NA").textOr(), "003");
}

// "F-Spec" drops down the group's hot keys when there are any and the 25th argument is not false;
// otherwise it is the choice "F-spec" of the action line, the group's actions menu.  Without the
// right to change records there is no "Dopisz", "Aktualizuj" and "Kasuj" on the bar.
TEST_F(FormEngine, TheMenuBarsFSpecAndTheUsersRights) {
  constexpr int kBar = 20;
  MW_LINIA(kBar);
  int hotKeyRuns = 0;
  HKEYADD(rt::Value(-7), rt::Value(rt::makeBlock([&](rt::Args&) {
            ++hotKeyRuns;
            return rt::Value();
          })),
          rt::Value("Informacja"));
  Options o;
  o.menuBar = true;
  script_->key('f').untilScreenShows("Informacja").untilScreenShows("[F8]").key(term::K_ENTER);
  script_->key(term::K_ESC);
  run(o);
  EXPECT_EQ(hotKeyRuns, 1);
  o.withActions = rt::Value(false);
  script_->key('f').untilScreenShows("Informacja (F8)").key(term::K_ENTER).key(term::K_ESC);
  run(o);
  EXPECT_EQ(hotKeyRuns, 2);

  userOfLevel(5);
  script_->key('d').key(term::K_ESC);
  run(o);
  EXPECT_EQ(script_->pendingSteps(), 0u);
  const std::string bar = script_->rowText(kBar);
  EXPECT_NE(bar.find("Szukaj"), std::string::npos) << bar;
  EXPECT_EQ(bar.find("Dopisz"), std::string::npos) << bar;
  auto t = db::Table::open("\\DATA\\PO.DBF");
  EXPECT_EQ(t->recCount(), 5u);  // "d" appended nothing
}

// MTANFORM is the menu-bar form only when the program-wide switch says so.
TEST_F(FormEngine, MtanformFollowsTheSwitch) {
  MW_LINIA(20);
  for (bool flag : {false, true}) {
    SCOPED_TRACE(flag);
    seen_.clear();
    rt::Variables::assign("FLAGMTEWID", rt::Value(flag));
    SETPCARGO(rt::Value(rt::Array::of({field("NR", 0, 0), field("POZ", 0, 2), field("NAZWA", 0, 6)})));
    std::vector<rt::Value> a(25);
    a[0] = rt::Value(10);
    a[1] = rt::Value(1);
    a[2] = rt::Value(14);
    a[3] = rt::Value(40);
    a[4] = rt::Value(kItems);
    a[8] = rt::Value(1);
    if (flag) script_->key(term::K_ESC);
    rt::Args args(a);
    rt::callRoutine("MTANFORM", args);
    EXPECT_EQ(script_->pendingSteps(), 0u);
    EXPECT_EQ(seen_.size(), flag ? 0u : 1u);  // the action line only without the switch
  }
}

TEST_F(FormEngine, AccessorsSetOnlyValuesOfTheirType) {
  EXPECT_TRUE(SETEXIT(rt::Value(3)));
  script_->untilScreenShows("Błędny parametr").key(term::K_ENTER);
  EXPECT_FALSE(SETEXIT(rt::Value(4)));
  EXPECT_EQ(GETEXIT(), 3);
  EXPECT_TRUE(ISGZNUM(rt::Value(0.0001, 4)));
  EXPECT_FALSE(ISGZNUM(rt::Value(0.00004, 5)));
  EXPECT_FALSE(ISGZNUM(rt::Value("1")));
  rt::Value list(rt::Array::of({field("NR", 0, 2)}));
  SETPCARGO(list);
  list.array()->at(1).array()->at(8) = rt::Value("INNE");
  EXPECT_EQ(GETCARGOP().array()->get(1).array()->get(8).textOr(), "NR");  // a copy was taken
  SETXY(rt::Value(rt::Array::of({1, 2, 3, 4})));
  SETXY(rt::Value("nie okno"));
  EXPECT_EQ(GETXWK(), 3);
  EXPECT_EQ(SETPAREA(rt::Value("x")), 0);
}

}  // namespace
}  // namespace kvor
