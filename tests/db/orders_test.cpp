// Index orders on a work area: key order under the Polish collation, seeks, skips with the filter and
// deleted records, FOR conditions kept on update, descending keys, scopes and reopened files.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "orders_support.h"
#include "os/file.h"
#include "os/files.h"
#include "rt/cp852_literal.h"

using namespace rt::cp852_literals;

namespace db {
namespace {

using testing::OrdersTest;
using testing::Row;

TEST_F(OrdersTest, PolishWordsSortEachAccentedLetterAfterItsBase) {
  // ZEBRA, ZABA with dot, ZLE with acute, LODKA with stroke, LAMPA, MAMA, CMA with acute, CENA, DOM
  makeTable({{"ZEBRA"},
             {"ŻABA"_cp852},
             {"ŹLE"_cp852},
             {"ŁODKA"_cp852},
             {"LAMPA"},
             {"MAMA"},
             {"ĆMA"_cp852},
             {"CENA"},
             {"DOM"}});
  index("NAME");
  const std::vector<uint32_t> polish = {8, 7, 9, 5, 4, 6, 1, 3, 2};
  EXPECT_EQ(walk(), polish);
  EXPECT_EQ(walkBack(), polish);
  expectSound();
}

TEST_F(OrdersTest, KeysOfEachTypeInBothDirections) {
  makeTable({{"b", 5, 3}, {"a", -2.5, 1}, {"c", 0, 9}, {"a", -10, 2}, {"d", 12.5, 4}});
  struct Case {
    const char* name;
    const char* key;
    bool descending;
    std::vector<uint32_t> order;
  } cases[] = {
      {"character", "NAME", false, {2, 4, 1, 3, 5}},
      {"numbers with negatives", "QTY", false, {4, 2, 3, 1, 5}},
      {"dates", "DAY", false, {2, 4, 1, 5, 3}},
      {"descending text, equal keys by record", "NAME", true, {5, 3, 1, 2, 4}},
      {"descending numbers", "QTY", true, {5, 1, 3, 2, 4}},
      {"expression of two fields", "NAME + STR(QTY, 6, 1)", false, {2, 4, 1, 3, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    index(c.key, {}, c.descending);
    EXPECT_EQ(walk(), c.order);
    EXPECT_EQ(walkBack(), c.order);
    expectSound();
  }
}

TEST_F(OrdersTest, SeekOfAPrefixAndTheStepBackFromCode255) {
  makeTable({{"AB2"}, {"AC1"}, {"AB1"}, {"AB3"}, {"B"}});
  index("NAME");
  struct Case {
    const char* name;
    std::string key;
    bool soft;
    bool found;
    std::string landsOn;  // empty: at the end
  } cases[] = {
      {"prefix finds the first of its block", "AB", false, true, "AB1"},
      {"whole key", "AB3", false, true, "AB3"},
      {"missing key, hard", "AA", false, false, ""},
      {"missing key, soft", "AA", true, false, "AB1"},
      {"code 255 lands after the block", "AB\xFF", true, false, "AC1"},
      {"code 255 after the last block", "B\xFF", true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(orders().seek(rt::Value(c.key), c.soft), c.found);
    EXPECT_EQ(orders().found(), c.found);
    if (c.landsOn.empty())
      EXPECT_TRUE(table().eof());
    else
      EXPECT_EQ(rt::Value(name()).text().substr(0, c.landsOn.size()), c.landsOn);
  }
  // The last entry of a block: seek key + chr(255) softly, then one step back.
  orders().seek(rt::Value(std::string("AB\xFF")), true);
  table().skip(-1);
  EXPECT_EQ(name().substr(0, 3), "AB3");
  orders().seek(rt::Value(std::string("B") + static_cast<char>(0xFF)), true);
  table().skip(-1);
  EXPECT_EQ(name().substr(0, 1), "B");
}

// A seek reads the index first and the record it lands on after: another workstation's write in
// between leaves that record's key elsewhere than the entry the seek stood on.  The steps after
// the seek go on from that entry, so "key" + chr(255) and one step back still give the last record
// of the key's block.  The other workstation here writes without the index, which leaves the entry
// as the seek read it.
TEST_F(OrdersTest, StepsAfterASeekGoOnFromTheEntryItLandedOn) {
  struct Case {
    long step;
    const char* landsOn;
  } cases[] = {{-1, "A2"}, {1, "C2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    makeTable({{"A1"}, {"A2"}, {"C1"}, {"C2"}, {"C3"}}, true);
    index("NAME");
    ASSERT_TRUE(areas_.use(2, "T.DBF", "OTHER", {.shared = true}));
    Table& other = areas_.current();
    other.goTo(3);
    ASSERT_TRUE(other.lockRecord(3));
    other.put(0, rt::Value("C9"));
    other.unlockAll();
    areas_.select(1);
    orders().seek(rt::Value(std::string("B") + static_cast<char>(0xFF)), true);
    ASSERT_EQ(table().recNo(), 3u);
    ASSERT_EQ(name().substr(0, 2), "C9");
    table().skip(c.step);
    ASSERT_FALSE(table().eof());
    EXPECT_EQ(name().substr(0, 2), c.landsOn);
    areas_.closeAllExcept();
  }
}

// A seek that finds nothing at or above its key ends at the end position; another workstation may
// add entries above the key before the step back.  That step goes to the last entry below the key
// as the index holds it then, not to the index's new bottom, so "key" + chr(255) and one step back
// still give the last record of the key's block.  The end reached some other way steps back to the
// bottom as before.
TEST_F(OrdersTest, AStepBackFromASeekPastTheEndStaysBelowTheKey) {
  enum class End { BySeek, ByStep, ByRecordNumber, InAnotherOrder };
  struct Case {
    const char* name;
    End end;
    const char* landsOn;
  } cases[] = {
      {"straight after the seek", End::BySeek, "A2"},
      {"the end reached again by a step", End::ByStep, "C1"},
      {"the end reached again by a record number", End::ByRecordNumber, "C1"},
      {"another order chosen after the seek", End::InAnotherOrder, "C1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeTable({{"A1"}, {"A2"}}, true);
    index("NAME");
    // A second order in which the first one's sought key lies below every entry.
    IndexSpec second;
    second.path = "J.NTX";
    second.keyText = "'Z' + NAME";
    createIndex(orders(), second);
    orders().setOrder(1);
    ASSERT_TRUE(areas_.use(2, "T.DBF", "OTHER", {.shared = true}));
    areas_.orders(2).add("I.NTX");
    areas_.orders(2).add("J.NTX");
    areas_.select(1);
    orders().seek(rt::Value(std::string("A") + static_cast<char>(0xFF)), true);
    ASSERT_TRUE(table().eof());
    if (c.end == End::ByStep) {
      table().goBottom();
      table().skip(1);
    } else if (c.end == End::ByRecordNumber) {
      table().goTo(0);
    } else if (c.end == End::InAnotherOrder) {
      orders().setOrder(2);
    }
    ASSERT_TRUE(table().eof());
    areas_.select(2);
    append({"C1"});
    table().unlockAll();
    areas_.select(1);
    table().skip(-1);
    ASSERT_FALSE(table().eof());
    EXPECT_FALSE(table().bof());
    EXPECT_EQ(name().substr(0, 2), c.landsOn);
    areas_.closeAllExcept();
  }
}

// A soft seek of "key" + chr(255) lands on the first entry above the key's block; another
// workstation may put an entry between the block and that landing before the step back (its new
// record's key passing through there on the way to its own place).  That step goes to the last
// entry below the key as the index holds it then, so it still gives the block's last record.  Once
// the table moved, or the record landed on was written here, the step goes from the record.
TEST_F(OrdersTest, AStepBackFromWhereASeekLandedStaysBelowTheKey) {
  enum class After { Nothing, MovedAgain, LandingWritten, HardSeekMissed };
  struct Case {
    const char* name;
    After after;
    long step;
    const char* landsOn;
  } cases[] = {
      {"straight after the seek", After::Nothing, -1, "A2"},
      {"two steps back, the second from the first", After::Nothing, -2, "A1"},
      {"the landing reached again by a record number", After::MovedAgain, -1, "B1"},
      {"the record landed on rewritten above the rest", After::LandingWritten, -1, "C2"},
      {"a hard seek that missed, at the end", After::HardSeekMissed, -1, "C2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeTable({{"A1"}, {"A2"}, {"C1"}, {"C2"}}, true);
    index("NAME");
    ASSERT_TRUE(areas_.use(2, "T.DBF", "OTHER", {.shared = true}));
    areas_.orders(2).add("I.NTX");
    areas_.select(1);
    const bool hard = c.after == After::HardSeekMissed;
    orders().seek(rt::Value(std::string("A") + static_cast<char>(0xFF)), !hard);
    ASSERT_EQ(table().eof(), hard);
    if (c.after == After::MovedAgain) table().goTo(3);
    if (c.after == After::LandingWritten) {
      ASSERT_TRUE(table().lockRecord(3));
      table().put(0, rt::Value("Z1"));
    }
    areas_.select(2);
    append({"B1"});
    table().unlockAll();
    areas_.select(1);
    table().skip(c.step);
    ASSERT_FALSE(table().eof());
    EXPECT_FALSE(table().bof());
    EXPECT_EQ(name().substr(0, 2), c.landsOn);
    areas_.closeAllExcept();
  }
}

// Another workstation writes a record before it moves the record's index entry: between the two, a
// step from the top or bottom entry goes from that entry, not from where the record's new key
// would sort, even when this workstation wrote a record of its own before.
TEST_F(OrdersTest, AStepFromTheEndsGoesFromTheEntryNotTheRecordsNewKey) {
  struct Case {
    const char* name;
    uint32_t written;  // the record written ahead of its entry
    const char* key;
    bool fromTop;
  } cases[] = {
      {"from the bottom", 3, "A0", false},
      {"from the top", 1, "Z0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeTable({{"A1"}, {"B1"}, {"C1"}}, true);
    index("NAME");
    ASSERT_TRUE(table().lockRecord(2));
    table().goTo(2);
    table().put(0, rt::Value("B2"));
    table().flush();
    table().unlockAll();
    {
      auto file = os::File::open("T.DBF", os::Access::ReadWrite);
      ASSERT_TRUE(file.ok());
      unsigned char header[4] = {};
      ASSERT_TRUE(file.value.readAt(8, header, 4).ok());
      const uint64_t at = header[0] + 256u * header[1] + (c.written - 1) * (header[2] + 256u * header[3]) + 1;
      ASSERT_TRUE(file.value.writeAt(at, c.key, 2).ok());
    }
    if (c.fromTop)
      table().goTop();
    else
      table().goBottom();
    ASSERT_EQ(table().recNo(), c.written);
    table().skip(c.fromTop ? 1 : -1);
    ASSERT_FALSE(table().eof());
    EXPECT_FALSE(table().bof());
    EXPECT_EQ(name().substr(0, 2), "B2");
    areas_.closeAllExcept();
  }
}

TEST_F(OrdersTest, NavigationHonoursFilterDeletedAndTheEnds) {
  makeTable({{"E"}, {"A"}, {"D"}, {"B"}, {"C"}});
  index("NAME");
  table().goTo(2);  // A
  table().markDeleted();
  table().flush();
  areas_.setFilter("NAME <> 'D'");
  EXPECT_EQ(walk(), (std::vector<uint32_t>{4, 5, 1}));
  EXPECT_EQ(walkBack(), (std::vector<uint32_t>{4, 5, 1}));
  table().goBottom();
  table().skip(1);
  EXPECT_TRUE(table().eof());
  table().skip(-1);
  EXPECT_EQ(table().recNo(), 1u);
  table().goTop();
  table().skip(-1);
  EXPECT_TRUE(table().bof());
  EXPECT_EQ(table().recNo(), 4u);
  EXPECT_FALSE(orders().seek(rt::Value("A")));  // deleted and hidden
  EXPECT_TRUE(table().eof());
  rt::sets().deleted = false;
  EXPECT_TRUE(orders().seek(rt::Value("A")));
  EXPECT_EQ(table().recNo(), 2u);
  expectSound();  // the deleted record keeps its key
}

// A walk over many leaf pages of keys that repeat, with deleted records: the order is the index's
// (key, then record number), whichever way the table is opened and whatever hides records.
TEST_F(OrdersTest, WalkFollowsTheIndexAcrossLeavesWithDuplicatesAndDeletedRecords) {
  constexpr uint32_t kRecords = 700;
  auto nameOf = [](uint32_t r) { return std::string(1, char('A' + (r * 5) % 7)); };
  auto deletedOne = [](uint32_t r) { return r % 6 == 0; };
  struct Case {
    const char* name;
    bool shared, hideDeleted, filter;
  } cases[] = {
      {"exclusive", false, false, false},
      {"exclusive, deleted hidden", false, true, false},
      {"exclusive, deleted hidden and a filter", false, true, true},
      {"shared, deleted hidden", true, true, false},
      {"shared, a filter", true, false, true},
  };
  for (const Case& c : cases) {
    std::vector<Row> rows;
    for (uint32_t r = 1; r <= kRecords; ++r) rows.push_back({nameOf(r), double(r % 5)});
    makeTable(rows, c.shared);
    if (c.shared) {
      ASSERT_TRUE(table().lockFile());
    }
    for (uint32_t r = 6; r <= kRecords; r += 6) {
      table().goTo(r);
      table().markDeleted();
    }
    table().flush();
    index("NAME");
    rt::sets().deleted = c.hideDeleted;
    if (c.filter) areas_.setFilter("QTY > 1");
    std::vector<std::pair<std::string, uint32_t>> keyed;
    for (uint32_t r = 1; r <= kRecords; ++r) {
      if (c.hideDeleted && deletedOne(r)) continue;
      if (c.filter && r % 5 <= 1) continue;
      keyed.emplace_back(nameOf(r), r);
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<uint32_t> expected;
    for (const auto& k : keyed) expected.push_back(k.second);
    EXPECT_EQ(walk(), expected) << c.name;
    EXPECT_EQ(walkBack(), expected) << c.name;
    areas_.closeAllExcept();
    rt::sets().deleted = true;
  }
}

// A step goes on from the current record's place in the index, wherever the last move left the
// index's position: after a jump by record number, to a record the index leaves out, or after the
// record's key changed.
TEST_F(OrdersTest, AStepMovesOnFromTheCurrentRecordsPlaceInTheIndex) {
  auto rename = [&](const char* to, bool write) {
    table().skip(1);  // B
    table().put(0, rt::Value(to));
    if (write) table().flush();
  };
  struct Case {
    const char* name;
    std::function<void()> before;  // from A, the top
    uint32_t expected;             // 0: the end
  } cases[] = {
      {"a jump by record number", [&] { table().goTo(3); }, 1},                // D, then E
      {"a record the FOR condition leaves out", [&] { table().goTo(6); }, 2},  // "0" sorts first
      {"a key changed and written", [&] { rename("F", true); }, 0},
      {"a key changed, not yet written", [&] { rename("F", false); }, 0},
  };
  for (const Case& c : cases) {
    makeTable({{"E"}, {"A"}, {"D"}, {"B"}, {"C"}, {"0"}});
    index("NAME", "NAME <> '0'");
    // One step first: the appends left the index's position to be found again, and only the
    // steps after it go on from where the index stands.
    table().goTop();
    table().skip(1);
    table().goTop();
    c.before();
    table().skip(1);
    EXPECT_EQ(table().eof() ? 0u : table().recNo(), c.expected) << c.name;
    areas_.closeAllExcept();
  }
}

TEST_F(OrdersTest, ForConditionAddsAndRemovesOnUpdate) {
  makeTable({{"A", 1}, {"B", 0}, {"C", 3}});
  index("NAME", "QTY > 0");
  EXPECT_EQ(orders().forText(), "QTY > 0");
  EXPECT_EQ(walk(), (std::vector<uint32_t>{1, 3}));
  table().goTo(2);
  put({"B", 7});
  EXPECT_EQ(walk(), (std::vector<uint32_t>{1, 2, 3}));
  expectSound();
  table().goTo(1);
  put({"Z", 0});
  EXPECT_EQ(walk(), (std::vector<uint32_t>{2, 3}));
  expectSound();
  table().goTo(3);
  put({"0", 3});  // a changed key moves
  EXPECT_EQ(walk(), (std::vector<uint32_t>{3, 2}));
  append({"AA", 1});  // appended records enter
  EXPECT_EQ(walk(), (std::vector<uint32_t>{3, 4, 2}));
  expectSound();
}

TEST_F(OrdersTest, ScopesUniqueAndProgress) {
  makeTable({{"C"}, {"A"}, {"C"}, {"B"}, {"A"}, {"D"}});
  IndexSpec s;
  s.path = "U.NTX";
  s.keyText = "NAME";
  s.unique = true;
  std::vector<uint64_t> calls;
  s.progressEvery = 2;
  s.progress = [&](uint64_t n) { calls.push_back(n); };
  createIndex(orders(), s);
  EXPECT_EQ(walk(), (std::vector<uint32_t>{2, 4, 1, 6}));
  EXPECT_EQ(calls, (std::vector<uint64_t>{2, 4, 6}));
  expectSound();

  struct Case {
    const char* name;
    uint32_t from;
    uint32_t next;
    bool rest;
    bool withWhile;
    std::vector<uint32_t> order;
  } cases[] = {
      {"next 2", 3, 2, false, false, {4, 3}},
      {"rest", 4, 0, true, false, {5, 4, 6}},
      {"while the name is not D", 2, 0, false, true, {2, 5, 4, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orders().setOrder(0);
    table().goTo(c.from);
    IndexSpec p;
    p.path = "P.NTX";
    p.keyText = "NAME";
    p.next = c.next;
    p.rest = c.rest;
    if (c.withWhile) p.whileCondition = [this] { return name() != "D         "; };
    createIndex(orders(), p);
    EXPECT_EQ(walk(), c.order);
    EXPECT_EQ(orders().at().header().signature & kNtxSignaturePartial, kNtxSignaturePartial);
  }
}

TEST_F(OrdersTest, ReopenedIndexesReadTheirTextsAndKeepUpToDate) {
  makeTable({{"B", 2}, {"A", 1}});
  index("NAME", "QTY > 0");
  IndexSpec s;
  s.path = "Q.NTX";
  s.keyText = "QTY";
  createIndex(orders(), s);
  areas_.close();
  ASSERT_TRUE(areas_.use(1, "T.DBF", {}, {.shared = true}));
  orders().add("I.NTX");
  orders().add("q");  // .NTX added, the letter case found
  EXPECT_EQ(orders().count(), 2u);
  EXPECT_EQ(orders().order(), 1u);
  EXPECT_EQ(orders().keyText(1), "NAME");
  EXPECT_EQ(orders().forText(1), "QTY > 0");
  EXPECT_EQ(orders().keyText(2), "QTY");
  EXPECT_EQ(orders().fullPath(1), "C:\\I.NTX");
  table().goTop();
  ASSERT_TRUE(table().lockRecord(table().recNo()));
  table().put(1, rt::Value(9.0, 1));
  table().unlockAll();
  orders().setOrder(2);
  EXPECT_EQ(walk(), (std::vector<uint32_t>{1, 2}));
  expectSound(1);
  expectSound(2);
  EXPECT_EQ(failureCode([&] { orders().setOrder(3); }), int(rt::ErrorCode::NoOrder));
}

TEST_F(OrdersTest, TextsFromFilesCompileRestrictedAndTheCallersTextsWin) {
  makeTable({{"B"}, {"A"}});
  index("NAME");
  areas_.close();
  ASSERT_TRUE(areas_.use(1, "T.DBF"));
  // A file whose key calls a routine outside the whitelist is refused.
  {
    NtxBuildOptions o;
    o.keyText = "ERASEALL(NAME)";
    o.keySize = 10;
    auto f = os::File::create("BAD.NTX");
    ASSERT_TRUE(f.ok());
    NtxFile file(std::move(f.value));
    NtxIndex::build(file, o, [](NtxScanItem&) { return false; });
  }
  EXPECT_EQ(failureCode([&] { orders().add("BAD.NTX"); }), int(rt::ErrorCode::Syntax));
  const OrderTexts mine{"NAME", "", rt::ExprMode::Program};
  orders().add("I.NTX", &mine);
  EXPECT_EQ(walk(), (std::vector<uint32_t>{2, 1}));
}

TEST_F(OrdersTest, RelationSeeksTheChildsControllingOrder) {
  makeTable({{"X2"}, {"X1"}});
  index("NAME");
  Table::create("P.DBF", {{"REF", 'C', 2, 0}});
  ASSERT_TRUE(areas_.use(2, "P.DBF"));
  EXPECT_TRUE(table().appendBlank());
  table().put(0, rt::Value("X1"));
  table().flush();
  areas_.setRelation(1, "REF");
  table().goTop();
  EXPECT_EQ(areas_.tableIn(1)->recNo(), 2u);
  areas_.orders(1).setOrder(0);
  EXPECT_EQ(failureCode([&] { table().goTop(); }), int(rt::ErrorCode::NoOrder));
}

TEST_F(OrdersTest, ZapEmptiesTheIndexes) {
  makeTable({{"B"}, {"A"}});
  index("NAME");
  table().zap();
  EXPECT_TRUE(walk().empty());
  append({"C"});
  EXPECT_EQ(walk(), (std::vector<uint32_t>{1}));
  expectSound();
}

}  // namespace
}  // namespace db
