/*
 * Runs the field checks NKONTRD, NKONTRR and NKONTRW on a screen field whose value is a plain
 * string, with a four-record table open in work area 30 to search. A refusal shows a message and
 * waits for a key, so a test queues the expected text and the answering Enter before it calls the
 * check. Besides the result, the tests look at the record and the order a check leaves behind.
 */
#include "kvor/data/field_checks.h"

#include <gtest/gtest.h>

#include "data_fixture.h"
#include "kvor/screen/bget.h"
#include "rt/codepage852.h"
#include "rt/strings.h"
#include "term/keys.h"

namespace kvor {
namespace {

class FieldChecks : public testing::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    // Record 1 and record 3 hold the same code.
    makeTable("DEMO.DBF", {{"CODE", 'C', 5, 0}, {"PRICE", 'N', 10, 2}, {"NOTE", 'M', 10, 0}},
              {{rt::Value("A1"), rt::Value(1.0, 2)},
               {rt::Value("B2"), rt::Value(2.0, 2)},
               {rt::Value("A1"), rt::Value(3.0, 2)},
               {rt::Value("C3"), rt::Value(4.0, 2)}});
    ASSERT_TRUE(DBFOPEN(demo(), "E"));
    workAreas().select(30);
    screen_ = &headless();
  }
  db::Table& table() { return *workAreas().tableIn(30); }
  // A field over the text variable code_.
  BGetRef field() {
    // One block both reads and writes: an argument is stored first, and the text is returned in
    // either case. It refers to the fixture, so tests can change code_ after the field is made.
    return GETNEW(0, 0, rt::makeBlock([this](rt::Args& a) {
                    if (a.count() > 0) code_ = a[0].text();
                    return rt::Value(code_);
                  }),
                  "CODE");
  }
  // Gives the first field, CODE, of whatever record is current, so its value changes as a check
  // moves through the table.
  rt::Value keyBlock() {
    return rt::Value(rt::makeBlock([this](rt::Args&) { return table().get(0); }));
  }
  // The message a refusing check shows is answered with Enter.
  void expectMessage(const char* text) { screen_->untilScreenShows(text).key(term::K_ENTER); }

  std::string code_;
  term::HeadlessBackend* screen_ = nullptr;
};

TEST_F(FieldChecks, DuplicateThroughTheIndexIsAnyOtherRecordHoldingTheValue) {
  struct Case {
    const char* name;
    uint32_t record;  // the record being edited
    const char* value;
    bool newRecord;
    bool unique;
  };
  const Case cases[] = {
      {"an edited record keeps its own unique key", 2, "B2  ", false, true},
      {"a key held by a later record is a duplicate", 1, "A1", false, false},
      {"a key held by an earlier record is a duplicate", 3, "A1", false, false},
      {"a new record may not take an existing key", 2, "B2", true, false},
      {"an unknown key is unique", 2, "Z9", true, true},
      {"a prefix of a key is not the key", 4, "C", false, true},
  };
  for (const Case& c : cases) {
    // Each case starts with no order chosen, so an order the check leaves switched on shows below.
    workAreas().orders(30).setOrder(0);
    table().goTo(c.record);
    code_ = c.value;
    if (!c.unique) expectMessage("Powtórzenie wartości pola!");
    // The 1 names the index to search. For record 1 with "A1" finding the record itself is not
    // enough: the check must go on to record 3.
    EXPECT_EQ(NKONTRD(*field(), c.newRecord, rt::Value(1)), c.unique) << c.name;
    EXPECT_EQ(table().recNo(), c.record) << c.name;
    EXPECT_EQ(workAreas().orders(30).order(), 0u) << c.name;
    // Nothing left waiting means that the expected message really appeared.
    EXPECT_EQ(screen_->pendingSteps(), 0u) << c.name;
  }
}

TEST_F(FieldChecks, DuplicateByScanningWithAKeyBlock) {
  table().goTo(1);
  code_ = "A1   ";
  expectMessage("Powtórzenie wartości pola!");
  EXPECT_FALSE(NKONTRD(*field(), false, keyBlock()));
  // Only record 4 holds "C3", and it is the one being edited, so it does not count against itself.
  table().goTo(4);
  code_ = "C3   ";
  EXPECT_TRUE(NKONTRD(*field(), false, keyBlock()));
  EXPECT_EQ(table().recNo(), 4u);
}

TEST_F(FieldChecks, MustExistLeavesTheTableOnTheRecordFound) {
  workAreas().orders(30).setOrder(0);
  table().goTo(1);
  code_ = "C3";
  EXPECT_TRUE(NKONTRR(*field(), rt::Value(1)));
  // Unlike the duplicate check, a successful search keeps the new position; only the order is put
  // back.
  EXPECT_EQ(table().recNo(), 4u);
  EXPECT_EQ(workAreas().orders(30).order(), 0u);

  // The message shows the value trimmed.
  code_ = "  X7 ";
  expectMessage("Brak X7");
  EXPECT_FALSE(NKONTRR(*field(), rt::Value(1)));
  expectMessage("Nie ma takiego");
  EXPECT_FALSE(NKONTRR(*field(), keyBlock(), {}, rt::Value("Nie ma takiego")));
  // A message block is given the value sought.
  expectMessage("Szukano: X7");
  EXPECT_FALSE(NKONTRR(*field(), rt::Value(1), {}, rt::Value(rt::makeBlock([](rt::Args& a) {
    return rt::Value("Szukano: " + rt::ALLTRIM(a[0].text()));
  }))));
  // The transform block changes the value before it is sought.
  code_ = "b2";
  EXPECT_TRUE(NKONTRR(*field(), rt::Value(1), rt::Value(rt::makeBlock([](rt::Args& a) {
    return rt::Value(rt::UPPER(a[0].text()));
  }))));
  EXPECT_EQ(table().recNo(), 2u);
}

TEST_F(FieldChecks, MustBeFilledIn) {
  code_ = "   ";
  expectMessage("Pole musi być wypełnione!");
  EXPECT_FALSE(NKONTRW(*field()));
  // The condition gets the field's value: "ab" has 2 characters and fails, "abc" has 3 and passes.
  rt::Value longEnough =
      rt::Value(rt::makeBlock([](rt::Args& a) { return rt::Value(rt::ALLTRIM(a[0].text()).size() > 2); }));
  code_ = "ab";
  expectMessage("Wprowadzono błędne/niepełne dane!");
  EXPECT_FALSE(NKONTRW(*field(), longEnough));
  expectMessage("Za krótkie");
  EXPECT_FALSE(NKONTRW(*field(), longEnough, rt::Value(rt::utf8ToCp852("Za krótkie"))));
  code_ = "abc";
  EXPECT_TRUE(NKONTRW(*field(), longEnough));
  EXPECT_EQ(clock_->tones().size(), 3u);  // one short tone before each message
}

}  // namespace
}  // namespace kvor
