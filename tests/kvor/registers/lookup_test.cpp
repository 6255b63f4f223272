// Look-ups over the indexed price table: the records of a key prefix listed in a dialog and taken
// with the incremental search, a single match taken without a list, nothing found; and the scope
// skip of prefix-limited lists.
#include <gtest/gtest.h>

#include "kvor/registers/table_lookups.h"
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
