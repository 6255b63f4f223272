// Look-ups over the indexed price table: the records of a key prefix listed in a dialog and taken
// with the incremental search, a single match taken without a list, nothing found; and the scope
// skip of prefix-limited lists.
#include <gtest/gtest.h>

#include "kvor/registers/table_lookups.h"
#include "kvor/screen/bget.h"
#include "register_fixture.h"
#include "term/keys.h"

namespace kvor {
namespace {

class LookupTest : public testing::RegisterTest {
 protected:
  void goToCode(const std::string& c) { ASSERT_TRUE(workAreas().orders().seek(rt::Value(c), false)); }
  static LookupSetup setup(bool alwaysList) {
    LookupSetup s;
    s.rowBlock = rt::Value(rt::makeBlock([](rt::Args&) {
      return rt::Value(rt::TRIM(workAreas().current().get(0).text()) + " " +
                       rt::TRIM(workAreas().current().get(1).text()));
    }));
    s.heading = rt::Value("Kod Nazwa");
    s.message = rt::Value("Ceny");
    s.searchLength = rt::Value(5);
    s.searchColumn = rt::Value(1);
    s.alwaysList = alwaysList;
    return s;
  }
  // A focused field over `variable` with the prompt "Kod", as a form has it while it is read.
  BGetRef field(std::string& variable) {
    BGetRef f = GETNEW(20, 10, rt::makeBlock([&variable](rt::Args& a) {
                         if (a.count() > 0) variable = a[0].text();
                         return rt::Value(variable);
                       }),
                       "KOD");
    GETCARGOPREPARE(*f, {}, rt::Value("Kod"));
    f->setFocus();
    return f;
  }
};

TEST_F(LookupTest, ListsThePrefixAndTakesTheRecordFoundByTyping) {
  struct Case {
    const char* prefix;
    const char* typed;  // keys typed into the list, then Enter ("" with nothing: no key at all)
    bool esc;           // the list is left by Esc instead
    bool alwaysList;
    int result;
    const char* code;  // where the table is left
  };
  const Case cases[] = {
      {"C0", "3", false, false, kLookupChosen, "C03"},  // typed "3" after the prefix finds C03
      {"B1", "2", false, false, kLookupChosen, "B12"},  // a prefix of several records
      {"A1", "", false, false, kLookupSingle, "A10"},   // only A10: taken without a list
      {"A1", "", false, true, kLookupChosen, "A10"},    // always list: shown and chosen by Enter
      {"C", "", true, false, kLookupCancelled, "A05"},  // Esc: back on the record it was on
      {"X", "", false, false, kLookupNone, "A05"},      // nothing matches
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prefix) + "/" + c.typed);
    goToCode("A05");
    const bool listShown = c.result == kLookupChosen || c.result == kLookupCancelled;
    if (listShown) {
      script_->text(c.typed);
      script_->key(c.esc ? term::K_ESC : term::K_ENTER);
    }
    EXPECT_EQ(MYDBLIST(setup(c.alwaysList), rt::Value(c.prefix)), c.result);
    EXPECT_EQ(code(), c.code);
    EXPECT_EQ(script_->pendingSteps(), 0u) << "keys were left unread";
  }
}

TEST_F(LookupTest, ChooseGivesTheRecordNumberAndZeroForNothing) {
  goToCode("A05");
  long record =
      MYDBCHOOSE(setup(false), rt::Value(rt::makeBlock([](rt::Args&) { return rt::Value("B07"); })));
  EXPECT_EQ(code(), "B07");
  EXPECT_EQ(record, static_cast<long>(workAreas().current().recNo()));
  EXPECT_EQ(MYDBCHOOSE(setup(false), rt::Value("Z")), 0);
}

TEST_F(LookupTest, SearchCheckListsWhatWasTypedOnlyWhenTheFieldIsLeftByEnter) {
  struct Case {
    const char* value;  // the field's variable
    int exit;           // how the field is being left
    const char* keys;   // typed into the list, then Enter; "" and no Esc: no list expected
    bool esc;
    int exitAfter;
    const char* code;
    const char* shown;  // a text the screen must show on the way ("": none)
  };
  const Case cases[] = {
      {"C0", ui::kExitEnter, "3", false, ui::kExitEscape, "C03", "Rezultat wyszukiwania dla Kod C0"},
      {"A1", ui::kExitEnter, "", false, ui::kExitEscape, "A10", ""},  // one record: taken at once
      {"C", ui::kExitEnter, "", true, ui::kExitNone, "A05", "Rezultat wyszukiwania dla Kod C"},
      {"X", ui::kExitEnter, "", false, ui::kExitNone, "A05", "Brak danych dla podanego zakresu Kod X"},
      {"C0", ui::kExitDown, "", false, ui::kExitDown, "A05", ""},  // not Enter: no look-up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + std::to_string(c.exit));
    goToCode("A05");
    std::string variable = c.value;
    BGetRef f = field(variable);
    f->exitState = c.exit;
    if (*c.shown) script_->untilScreenShows(c.shown);
    if (*c.keys || c.esc || c.exitAfter == ui::kExitNone) {
      script_->text(c.keys);
      script_->key(c.esc ? term::K_ESC : term::K_ENTER);  // Enter also closes the message
    }
    LookupSetup s = setup(false);
    s.message = {};  // the check's own message, from the prompt and the buffer
    EXPECT_TRUE(MYDBSEARCH(*f, s, {}));
    EXPECT_EQ(f->exitState, c.exitAfter);
    EXPECT_EQ(code(), c.code);
    EXPECT_EQ(script_->pendingSteps(), 0u);
    f->killFocus();
  }
}

TEST_F(LookupTest, SearchCheckTakesThePrefixBlockInPlaceOfTheValue) {
  goToCode("A05");
  std::string variable = "zzz";
  BGetRef f = field(variable);
  f->exitState = ui::kExitEnter;
  EXPECT_TRUE(
      MYDBSEARCH(*f, setup(false), rt::Value(rt::makeBlock([](rt::Args&) { return rt::Value("B07"); }))));
  EXPECT_EQ(code(), "B07");
  EXPECT_EQ(f->exitState, ui::kExitEscape);
  f->killFocus();
}

TEST_F(LookupTest, DefaultPutsTheTakenRecordsValueIntoTheField) {
  struct Case {
    const char* value;
    const char* keys;  // typed into the list before Enter
    bool esc;
    bool listShown;
    bool taken;
    const char* after;  // the variable afterwards
    const char* code;
    size_t tones;
  };
  const Case cases[] = {
      {"B1", "2", false, true, true, "B12", "B12", 0},
      {"A1", "", false, false, true, "A10", "A10", 0},  // one record: no list
      {"C", "", true, true, false, "C", "A05", 0},
      {"X", "", false, false, false, "X", "A05", 1},  // nothing matches: a tone
  };
  rt::Value code(
      rt::makeBlock([](rt::Args&) { return rt::Value(rt::TRIM(workAreas().current().get(0).text())); }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    goToCode("A05");
    const size_t tonesBefore = clock_->tones().size();
    std::string variable = c.value;
    BGetRef f = field(variable);
    if (c.listShown) script_->untilScreenShows(std::string("Podpowiedź dla Kod ") + c.value).text(c.keys);
    if (c.listShown) script_->key(c.esc ? term::K_ESC : term::K_ENTER);
    LookupSetup s = setup(false);
    s.message = {};
    EXPECT_EQ(MYDBDEFAULT(*f, code, s, {}), c.taken);
    EXPECT_EQ(variable, c.after);
    EXPECT_EQ(this->code(), c.code);
    EXPECT_EQ(clock_->tones().size() - tonesBefore, c.tones);
    EXPECT_EQ(script_->pendingSteps(), 0u);
    f->killFocus();
  }
}

TEST_F(LookupTest, ListOptionReachesTheListButFrameHeadingAndSearchStayTheLookups) {
  goToCode("A05");
  int tabs = 0;
  LookupSetup s = setup(false);
  s.list.tabBlock = rt::Value(rt::makeBlock([&tabs](rt::Args&) {
    ++tabs;
    return rt::Value();
  }));
  s.list.frame = rt::Value(true);
  s.list.heading = rt::Value("obca");
  // Tab runs the option's block; typing still searches (the look-up's own search), Enter takes.
  script_->untilScreenShows("Kod Nazwa").key(term::K_TAB).text("12").key(term::K_ENTER);
  EXPECT_EQ(MYDBLIST(s, rt::Value("B")), kLookupChosen);
  EXPECT_EQ(tabs, 1);
  EXPECT_EQ(code(), "B12");
  EXPECT_FALSE(script_->shows("obca"));
  EXPECT_EQ(script_->pendingSteps(), 0u);
}

TEST_F(LookupTest, ScopeSkipStopsAtTheEndsOfThePrefix) {
  struct Case {
    const char* start;
    long n;
    const char* prefix;
    long moved;
    const char* code;
  };
  const Case cases[] = {
      {"B14", 5, "B", 1, "B15"},    // stops before C01
      {"B02", -5, "B", -1, "B01"},  // stops after A10
      {"A03", 2, "", 2, "A05"},     // no prefix: every record
      {"C05", 1, "C", 0, "C05"},    // the table's last record
      {"A01", -1, "A", 0, "A01"},   // the table's first record
  };
  rt::Value key(rt::makeBlock([](rt::Args&) { return workAreas().current().get(0); }));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " " + std::to_string(c.n));
    goToCode(c.start);
    EXPECT_EQ(DDSKIP(c.n, key, rt::Value(c.prefix)), c.moved);
    EXPECT_EQ(code(), c.code);
  }
}

}  // namespace
}  // namespace kvor
