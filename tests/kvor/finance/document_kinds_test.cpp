// Document kinds and sides: the fixed lists, the user-defined kinds of table 245 joining them, and the
// rules built on the sides.
#include "kvor/finance/document_kinds.h"

#include <gtest/gtest.h>

#include <optional>

#include "rt/routines.h"
#include "settlement_fixture.h"

namespace kvor {
namespace {

using testing::Row;

// Checks the side rules against both the fixed kinds and rows added to table 245. The tests that
// need user kinds first fill the table through the fixture, then call INITDRDLIST, which turns its
// rows into dot-separated lists. The rule functions take no list argument, so they answer from
// that shared state, and a kind added to the table counts only once the lists are built.
class DocumentKinds : public testing::SettlementTest {
 protected:
  // Table 245 with a Ma kind, a Wn kind and a deleted kind.
  void userKinds() {
    open(245);
    add(245, Row{{"RODZAJ", rt::Value("XA")}, {"STRONA", rt::Value("W")}});
    add(245, Row{{"RODZAJ", rt::Value("XB")}, {"STRONA", rt::Value("M")}});
    // The row number is kept so that this row alone can be locked and marked deleted; XC must then
    // behave like a kind that was never there.
    uint32_t gone = add(245, Row{{"RODZAJ", rt::Value("XC")}, {"STRONA", rt::Value("W")}});
    db::Table& t = *workAreas().tableIn(245);
    t.goTo(gone);
    ASSERT_TRUE(t.lockRecord(gone));
    t.markDeleted();
    t.commit();
    t.unlockAll();
    // Closed here so that INITDRDLIST has to open the table itself.
    workAreas().close(245);
  }
};

TEST_F(DocumentKinds, Sides) {
  userKinds();
  INITDRDLIST();
  // No value means the kind has no side under that rule, which differs from false, the other side.
  constexpr std::optional<bool> none;
  struct Case {
    const char* rule;
    const char* kind;
    double amount;
    std::optional<bool> expected;
  } cases[] = {
      {"strona", "FU", 100, true}, {"strona", "FU", -100, false}, {"strona", "KW", -5, true},
      {"strona", "KW", 5, false},  {"strona", "XX", 1, none},     {"strona", "FU", -0.004, true},
      {"strona", "XA", 5, false},  {"strona", "XB", 5, true},     {"strona", "XC", 5, none},
      {"strona", "PW", 1, true},   {"strona", "PM", 1, false},    {"rstrona", "FA", -1, true},
      {"rstrona", "AW", 1, true},  {"rstrona", "FU", 1, false},   {"rstrona", "XA", 1, true},
      {"rstrona", "XB", 1, false}, {"rstrona", "XX", 1, none},    {"akt", "FA", 1, true},
      {"akt", "NO", 1, false},     {"akt", "AW", 1, none},        {"akt", "BW", 1, none},
      {"akt", "XA", 1, true},      {"akt", "XB", 1, false},       {"aktbank", "BW", 1, true},
      {"aktbank", "BM", 1, true},  {"aktbank", "FU", 1, false},
  };
  for (const Case& c : cases) {
    const std::string rule = c.rule;
    const rt::Value amount(c.amount, 3);
    // Any rule name other than the first two reaches DO_AKTSTRONA, and only "aktbank" sets its
    // flag: BW gives no side without it and true with it.
    std::optional<bool> got = rule == "strona"    ? DO_STRONA(c.kind, amount)
                              : rule == "rstrona" ? DO_RSTRONA(c.kind, amount)
                                                  : DO_AKTSTRONA(c.kind, amount, rule == "aktbank");
    EXPECT_EQ(got, c.expected) << c.rule << " " << c.kind << " " << c.amount;
  }
}

TEST_F(DocumentKinds, SignsAndSettlementKinds) {
  userKinds();
  INITDRDLIST();
  struct Sign {
    const char *kind1, *kind2;
    double amount1, amount2;
    // The result is 1 when exactly one of side and sign differs, and -1 when both agree or both
    // differ, as with FU 100 against FA -100.
    int expected;
  } signs[] = {
      {"FU", "FA", 100, 100, 1},   // sides differ, same sign
      {"FU", "FU", 100, -100, 1},  // sides agree, signs differ
      {"FU", "FU", 100, 100, -1}, {"FU", "FA", 100, -100, -1}, {"KP", "FU", 50, -50, 1},
  };
  for (const Sign& s : signs)
    EXPECT_EQ(DZ_SIGN(s.kind1, rt::Value(s.amount1, 2), s.kind2, rt::Value(s.amount2, 2)), s.expected)
        << s.kind1 << s.amount1 << " " << s.kind2 << s.amount2;
  struct Pair {
    const char *kind1, *kind2, *expected;
  } pairs[] = {
      {"KP", "FU", "N"}, {"FA", "KW", "N"}, {"KP", "NW", "N"}, {"KW", "XB", "N"},
      {"KP", "KW", "K"}, {"FU", "FA", "K"}, {"FU", "XA", "K"}, {"KP", "XX", "K"},
  };
  for (const Pair& p : pairs) EXPECT_EQ(UST_RODZ(p.kind1, p.kind2), p.expected) << p.kind1 << " " << p.kind2;
}

TEST_F(DocumentKinds, UserListsAreBuiltFromTheKindsTableAndEmptied) {
  EXPECT_EQ(GETDRDLIST(), "");
  userKinds();
  INITDRDLIST();
  // Each kind carries its own closing dot, and the deleted XC is left out.
  EXPECT_EQ(GETDRDLIST(), "XA.XB.");
  // A row whose STRONA is "W" lands in the Ma list, and "M" in the Wn list.
  EXPECT_EQ(GETDRDMALIST(), "XA.");
  EXPECT_EQ(GETDRDWNLIST(), "XB.");
  EXPECT_FALSE(workAreas().used(245)) << "opened for the lists, closed again";
  // The routines table 65's index conditions call by name give the same lists.
  EXPECT_EQ(rt::callRoutine("GETDRDMALIST").text(), "XA.");
  EXPECT_EQ(rt::callRoutine("GETDRDWNLIST").text(), "XB.");
  EMPTYDRDLIST();
  // The joined text is empty only if all three lists are.
  EXPECT_EQ(GETDRDLIST() + GETDRDMALIST() + GETDRDWNLIST(), "");
  // The XA row is still in table 245, so the missing side shows that the rule reads the lists, not
  // the table.
  EXPECT_EQ(DO_STRONA("XA", rt::Value(1)), std::nullopt);
}

}  // namespace
}  // namespace kvor
