#include "db/table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "db/work_areas.h"
#include "db_fixture.h"
#include "os/fault.h"
#include "rt/cp852_literal.h"
#include "rt/error.h"

using namespace rt::cp852_literals;

namespace db {
namespace {

using testing::DbTest;
using testing::everyTypeFields;

rt::Value day(int y, int m, int d) { return rt::Value(rt::Date{rt::dayNumber(y, m, d)}); }

class TableTest : public DbTest {
 protected:
  // A table of numbered records: ID N 5, TEXT C 8.
  std::unique_ptr<Table> numbered(int count, OpenOptions options = {.shared = false}) {
    Table::create("NUM.DBF", {{"ID", 'N', 5, 0}, {"TEXT", 'C', 8, 0}});
    auto t = Table::open("NUM.DBF", options);
    for (int i = 1; i <= count; ++i) {
      EXPECT_TRUE(t->appendBlank());
      t->put(0, rt::Value(i));
      t->put(1, rt::Value("r" + std::to_string(i)));
    }
    t->commit();
    return t;
  }
  static int id(Table& t) { return int(t.get(0).num()); }
};

TEST_F(TableTest, GoldenBytesOfEveryFieldTypeAndMemo) {
  Table::create("GOLD.DBF", everyTypeFields());
  auto t = Table::open("GOLD.DBF", {.shared = false});
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->appendBlank());
  t->put(0, rt::Value("Ab"));
  t->put(1, rt::Value(12.5, 1));
  t->put(2, day(2024, 3, 9));
  t->put(3, rt::Value(true));
  t->put(4, rt::Value("memo one"));
  EXPECT_TRUE(t->appendBlank());
  t->put(0, rt::Value("Zząxyz"_cp852));
  t->put(1, rt::Value(-3));
  t->put(3, rt::Value(false));
  t->markDeleted();
  t->close();

  std::string expected("\x83\x7C\x03\x09\x02\x00\x00\x00\xC1\x00\x20\x00", 12);
  expected += std::string(20, '\0');
  auto descriptor = [](const char* name, char type, int len, int dec) {
    std::string d(32, '\0');
    d.replace(0, std::strlen(name), name);
    d[11] = type;
    d[16] = char(len);
    d[17] = char(dec);
    return d;
  };
  expected += descriptor("NAME", 'C', 5, 0) + descriptor("PRICE", 'N', 7, 2) + descriptor("DAY", 'D', 8, 0) +
              descriptor("OK", 'L', 1, 0) + descriptor("NOTE", 'M', 10, 0) + "\x0D";
  expected += " Ab     12.5020240309T         1";
  expected += "*Zząxy  -3.00        F          "_cp852;
  expected += "\x1A";
  EXPECT_EQ(slurp("GOLD.DBF"), expected);

  std::string memo = slurp("GOLD.DBT");
  std::string memoExpected("\x02\0\0\0", 4);
  memoExpected.resize(512, '\0');
  memoExpected += "memo one\x1A\x1A";
  memoExpected.resize(1024, '\0');
  EXPECT_EQ(memo, memoExpected);
}

TEST_F(TableTest, FieldsReadBackAfterReopen) {
  Table::create("RT.DBF", everyTypeFields());
  {
    auto t = Table::open("RT.DBF", {.shared = false});
    EXPECT_TRUE(t->appendBlank());
    t->put(t->fieldIndex("name"), rt::Value("ąę"_cp852));
    t->put(t->fieldIndex("price"), rt::Value(-234.5, 1));
    t->put(t->fieldIndex("day"), day(1999, 12, 31));
    t->put(t->fieldIndex("ok"), rt::Value(true));
    t->put(t->fieldIndex("note"), rt::Value(std::string(700, 'm')));
    t->close();
  }
  auto t = Table::open("RT.DBF", {.readOnly = true});
  ASSERT_EQ(t->recCount(), 1u);
  EXPECT_EQ(t->get(0).text(), "ąę   "_cp852);
  EXPECT_DOUBLE_EQ(t->get(1).num(), -234.5);
  EXPECT_EQ(t->get(1).decimals(), 2);
  EXPECT_EQ(t->get(2).date().day, rt::dayNumber(1999, 12, 31));
  EXPECT_TRUE(t->get(3).logical());
  rt::Value memo = t->get(4);
  EXPECT_TRUE(memo.isMemo());
  EXPECT_EQ(memo.text(), std::string(700, 'm'));
  EXPECT_EQ(failureCode([&] { t->put(0, rt::Value("x")); }), int(rt::ErrorCode::ReadOnly));
}

// A changed memo goes to new blocks: the record on the file points at its old text until the record
// that points at the new one is written.  Blocks taken by a change not yet written are this change's
// own, and a second text for the same record goes over them when it fits.
TEST_F(TableTest, MemoChangedGoesToNewBlocksUntilItsRecordIsWritten) {
  Table::create("M.DBF", {{"NOTE", 'M', 10, 0}});
  auto t = Table::open("M.DBF", {.shared = false});
  EXPECT_TRUE(t->appendBlank());
  t->put(0, rt::Value(std::string(600, 'a')));  // blocks 1-2
  t->flush();
  EXPECT_EQ(slurp("M.DBF").substr(slurp("M.DBF").size() - 11, 10), "         1");
  struct Step {
    const char* name;
    std::vector<size_t> lengths;  // texts put one after another before the record is written
    const char* pointer;          // block the field holds afterwards
    size_t memoSize;              // bytes of the .DBT afterwards
  } steps[] = {
      {"a shorter text goes to a new block", {100}, "         3", 4 * 512},
      {"a second text over the change's own block when it fits", {200, 300}, "         4", 5 * 512},
      {"one that does not fit the change's block goes further", {100, 600}, "         6", 8 * 512},
  };
  for (const Step& s : steps) {
    for (size_t length : s.lengths) t->put(0, rt::Value(std::string(length, 'b')));
    t->flush();
    std::string dbf = slurp("M.DBF");
    EXPECT_EQ(dbf.substr(dbf.size() - 11, 10), s.pointer) << s.name;
    EXPECT_EQ(slurp("M.DBT").size(), s.memoSize) << s.name;
    EXPECT_EQ(t->get(0).text(), std::string(s.lengths.back(), 'b')) << s.name;
  }
  EXPECT_EQ(failureCode([&] { t->put(0, rt::Value("bad\x1A")); }), int(rt::ErrorCode::DataType));
}

TEST_F(TableTest, NumberTooWideIsRefusedAndRecordKept) {
  auto t = numbered(1);
  EXPECT_EQ(failureCode([&] { t->put(0, rt::Value(123456)); }), int(rt::ErrorCode::DataWidth));
  EXPECT_EQ(failureCode([&] { t->put(0, rt::Value("12")); }), int(rt::ErrorCode::DataType));
  t->commit();
  t->goTo(1);
  EXPECT_EQ(id(*t), 1);
}

// Forward steps through records read ahead: each one still meets the filter, SET DELETED and the
// after-move hook, whichever is in force, from the first step to the last.
TEST_F(TableTest, StepsThroughRecordsReadAheadHearEveryCondition) {
  struct Case {
    const char* name;
    bool filter, hideDeleted, hook;
    std::vector<int> seen;
  } cases[] = {
      {"nothing in force", false, false, false, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"filter", true, false, false, {2, 4, 6, 8}},
      {"deleted hidden", false, true, false, {1, 2, 4, 5, 7, 8}},
      {"both", true, true, false, {2, 4, 8}},
      {"after-move hook", false, false, true, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    auto t = numbered(8);
    for (uint32_t r : {3u, 6u}) {
      t->goTo(r);
      t->markDeleted();
    }
    t->commit();
    rt::sets().deleted = c.hideDeleted;
    Table* table = t.get();
    if (c.filter) t->setFilter([table] { return int(table->get(0).num()) % 2 == 0; });
    int moves = 0;
    if (c.hook) t->setAfterMove([&moves] { ++moves; });
    std::vector<int> seen;
    for (t->goTop(); !t->eof(); t->skip(1)) seen.push_back(id(*t));
    EXPECT_EQ(seen, c.seen) << c.name;
    if (c.hook) {
      EXPECT_EQ(moves, 9) << c.name;  // the top, then every step including the one off the end
    }
    t.reset();
    rt::sets().deleted = false;
  }
}

// Numbers as other programs may have left them in the file, read through each way a record is
// reached: the typed read gives what get() gives, and the record's own bytes, not a stale copy.
TEST_F(TableTest, NumberReadsGiveTheFieldsNumberOnEveryReadPath) {
  const std::vector<FieldDesc> fields = {{"A", 'N', 1, 0},  {"B", 'N', 5, 0},  {"C", 'N', 12, 2},
                                         {"D", 'N', 19, 4}, {"E", 'N', 10, 3}, {"F", 'C', 4, 0}};
  struct Row {
    const char* name;
    std::vector<std::string> texts;
    std::vector<double> numbers;
  };
  const std::vector<Row> rows = {
      {"as written",
       {"7", "  -42", "    24999.75", "  123456789012.3456", "    -0.125", "abcd"},
       {7, -42, 24999.75, 123456789012.3456, -0.125}},
      {"blank",
       {" ", "     ", std::string(12, ' '), std::string(19, ' '), std::string(10, ' '), "    "},
       {0, 0, 0, 0, 0}},
      {"overflow marks",
       {"*", "*****", std::string(12, '*'), std::string(19, '*'), std::string(10, '*'), "    "},
       {0, 0, 0, 0, 0}},
      {"widest",
       {"9", "99999", "999999999.99", "99999999999999.9999", "999999.999", "z   "},
       {9, 99999, 999999999.99, 99999999999999.9999, 999999.999}},
      {"nul padded and odd",
       {std::string(1, '\0'), std::string("\0\0 12", 5), "  +3.5      ", "1.5e3", "  12x     ", "    "},
       {0, 12, 3.5, 1500, 12}},
  };
  Table::create("N.DBF", fields);
  {
    auto t = Table::open("N.DBF", {.shared = false});
    for (size_t r = 0; r < rows.size(); ++r) ASSERT_TRUE(t->appendBlank());
    t->close();
  }
  // The rows' bytes straight into the file, past the engine's own formatting.
  std::string file = slurp("N.DBF");
  const size_t length = 1 + 1 + 5 + 12 + 19 + 10 + 4;
  const size_t first = file.size() - 1 - rows.size() * length;
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string record = " ";
    for (size_t i = 0; i < fields.size(); ++i) {
      std::string text = rows[r].texts[i];
      text.resize(size_t(fields[i].len), ' ');
      record += text;
    }
    file.replace(first + r * length, length, record);
  }
  put("N.DBF", file);

  struct Path {
    const char* name;
    OpenOptions options;
    bool stepped;  // reached by steps from the top, else gone to
  } paths[] = {
      {"read ahead", {.shared = false}, true},
      {"view of the file", {.shared = false}, false},
      {"shared", {}, false},
  };
  for (const Path& path : paths) {
    auto t = Table::open("N.DBF", path.options);
    for (size_t r = 0; r < rows.size(); ++r) {
      if (path.stepped)
        r == 0 ? t->goTop() : t->skip(1);
      else
        t->goTo(uint32_t(r + 1));
      for (size_t i = 0; i < rows[r].numbers.size(); ++i) {
        EXPECT_EQ(t->getNumber(int(i)), rows[r].numbers[i])
            << path.name << ", " << rows[r].name << ", field " << i;
        EXPECT_EQ(t->getNumber(int(i)), t->get(int(i)).num())
            << path.name << ", " << rows[r].name << ", field " << i;
      }
    }
    EXPECT_EQ(failureCode([&] { t->getNumber(5); }), int(rt::ErrorCode::DataType)) << path.name;
    EXPECT_EQ(failureCode([&] { t->getNumber(6); }), int(rt::ErrorCode::Arg)) << path.name;
    EXPECT_EQ(failureCode([&] { t->getNumber(-1); }), int(rt::ErrorCode::Arg)) << path.name;
    t->goTo(99);
    EXPECT_EQ(t->getNumber(2), 0) << path.name << ": the end position";
  }
}

// A record reached without a copy (read ahead, the view of the file, a shared read) changed in place:
// the change shows at once, stays after moving away and back, and its neighbours are untouched.
TEST_F(TableTest, ChangesShowOnEveryReadPath) {
  struct Path {
    const char* name;
    OpenOptions options;
    void (*reach)(Table&);
  } paths[] = {
      {"read ahead", {.shared = false}, [](Table& t) { t.goTop(), t.skip(1), t.skip(1); }},
      {"view of the file", {.shared = false}, [](Table& t) { t.goTo(3); }},
      {"shared", {}, [](Table& t) { t.goTo(3), (void)t.lockRecord(3); }},
  };
  rt::sets().deleted = false;  // the steps reach the record while it is deleted too
  for (const Path& path : paths) {
    numbered(5).reset();
    auto t = Table::open("NUM.DBF", path.options);
    path.reach(*t);
    ASSERT_EQ(id(*t), 3) << path.name;
    t->put(0, rt::Value(777));
    EXPECT_EQ(id(*t), 777) << path.name;
    EXPECT_EQ(t->getNumber(0), 777) << path.name;
    t->markDeleted();
    EXPECT_TRUE(t->deleted()) << path.name;
    t->goTo(99);  // the end position: nothing read, the change may still be held back
    ASSERT_TRUE(t->eof()) << path.name;
    path.reach(*t);
    EXPECT_TRUE(t->deleted()) << path.name;
    EXPECT_EQ(id(*t), 777) << path.name;
    t->recall();
    t->goTo(2);
    EXPECT_EQ(id(*t), 2) << path.name;
    path.reach(*t);
    EXPECT_FALSE(t->deleted()) << path.name;
    std::vector<int> ids;
    for (t->goTop(); !t->eof(); t->skip(1)) ids.push_back(id(*t));
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 777, 4, 5})) << path.name;
  }
}

// Another program cuts a shared table inside a record: the read of that record fails, and the
// record we stood on, read ahead with its neighbours, is still there whole.
TEST_F(TableTest, AFailedReadLeavesTheCurrentRecordWhole) {
  numbered(10).reset();
  auto t = Table::open("NUM.DBF");
  t->goTop();
  ASSERT_EQ(id(*t), 1);
  const size_t length = t->layout().recordLength();
  std::string file = slurp("NUM.DBF");
  put("NUM.DBF", file.substr(0, file.size() - 1 - 3 * length + length / 2));  // half of record 8
  EXPECT_EQ(failureCode([&] { t->goTo(8); }), int(rt::ErrorCode::Corruption));
  EXPECT_EQ(t->recNo(), 1u);
  EXPECT_EQ(id(*t), 1);
  EXPECT_EQ(t->get(1).text(), "r1      ");
}

TEST_F(TableTest, NavigationHidesDeletedRecordsWhileTheSettingIsOn) {
  auto t = numbered(6);
  for (uint32_t r : {1u, 3u, 4u, 6u}) {
    t->goTo(r);
    t->markDeleted();
  }
  t->commit();
  t->goTop();
  EXPECT_EQ(id(*t), 2);
  t->skip(1);
  EXPECT_EQ(id(*t), 5);
  t->skip(1);
  EXPECT_TRUE(t->eof());
  EXPECT_EQ(t->recNo(), 7u);
  t->skip(-1);
  EXPECT_EQ(id(*t), 5);
  t->skip(-5);
  EXPECT_TRUE(t->bof());
  EXPECT_EQ(id(*t), 2);
  t->goBottom();
  EXPECT_EQ(id(*t), 5);
  t->goTo(4);  // a direct go-to shows a deleted record
  EXPECT_TRUE(t->deleted());
  rt::sets().deleted = false;
  t->goTop();
  EXPECT_EQ(id(*t), 1);
  t->skip(5);
  EXPECT_EQ(id(*t), 6);
  EXPECT_EQ(t->recCount(), 6u);
}

TEST_F(TableTest, FilterAndEmptyResults) {
  auto t = numbered(10);
  t->setFilter([&] { return id(*t) % 4 == 0; });
  t->goTop();
  EXPECT_EQ(id(*t), 4);
  t->skip(1);
  EXPECT_EQ(id(*t), 8);
  t->skip(1);
  EXPECT_TRUE(t->eof());
  t->goBottom();
  EXPECT_EQ(id(*t), 8);
  t->setFilter([] { return false; });
  t->goTop();
  EXPECT_TRUE(t->eof());
  EXPECT_TRUE(t->bof());
  t->goBottom();
  EXPECT_TRUE(t->eof());
  t->setFilter({});
  t->goTo(11);
  EXPECT_TRUE(t->eof());
  EXPECT_EQ(t->get(1).text(), "        ");
  t->skip(-1);
  EXPECT_EQ(id(*t), 10);
}

TEST_F(TableTest, LongScanCrossesReadAheadWindows) {
  // Three and a half windows of records, so that scans both ways read several windows and the
  // backward windows start inside the table rather than at its first record.
  const int span = int(kReadAheadBytes / 14);
  const int count = 3 * span + span / 2;
  auto t = numbered(count);
  ASSERT_EQ(t->layout().recordLength(), 14u);
  int expected = 1;
  for (t->goTop(); !t->eof(); t->skip(1)) ASSERT_EQ(id(*t), expected++);
  EXPECT_EQ(expected, count + 1);
  for (t->goBottom(); !t->bof(); t->skip(-1)) ASSERT_EQ(id(*t), --expected);
  EXPECT_EQ(expected, 1);

  // Turning round on either side of a window's edge: each step lands on its neighbour.
  struct Walk {
    const char* name;
    int from;
    std::vector<int> steps;
  } walks[] = {
      {"forward over the first edge and back", 1, {span + 1, -3, 5}},
      {"backward over an edge and forward again", count, {-(span + 2), 4, -6}},
      {"back and forth across the last edge", count - span - 2, {3, -2, 2, -4}},
  };
  for (const Walk& w : walks) {
    t->goTo(uint32_t(w.from));
    int at = w.from;
    for (int step : w.steps) {
      for (int i = 0; i < std::abs(step); ++i) {
        t->skip(step > 0 ? 1 : -1);
        at += step > 0 ? 1 : -1;
        ASSERT_EQ(id(*t), at) << w.name;
      }
    }
  }
}

// Records gone to directly on an exclusive table come from a view of the file: it must show our own
// writes, reach records appended after it was made, and survive the file being cut by zap.
TEST_F(TableTest, ExclusiveDirectReadsFollowWritesGrowthAndZap) {
  auto t = numbered(300);
  t->goTo(120);
  EXPECT_EQ(id(*t), 120);
  t->put(0, rt::Value(9999));
  t->goTo(7);
  t->goTo(120);
  EXPECT_EQ(id(*t), 9999);
  for (int i = 301; i <= 400; ++i) {
    ASSERT_TRUE(t->appendBlank());
    t->put(0, rt::Value(i));
  }
  t->goTo(1);
  t->goTo(400);
  EXPECT_EQ(id(*t), 400);
  t->goTo(350);
  EXPECT_EQ(id(*t), 350);
  t->zap();
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(t->appendBlank());
    t->put(0, rt::Value(i * 11));
  }
  t->goTo(2);
  EXPECT_EQ(id(*t), 22);
  t->goTo(120);
  EXPECT_TRUE(t->eof());
}

// A shared open writes the header date once a day: an append writes it with the count, a later
// change that day leaves it, a change on the next day writes the new date and never the count.
TEST_F(TableTest, SharedHeaderDateWrittenWhenTheDayChanges) {
  Table::create("NUM.DBF", {{"ID", 'N', 5, 0}});
  auto t = Table::open("NUM.DBF");
  auto header = [&] { return slurp("NUM.DBF").substr(1, 7); };
  ASSERT_TRUE(t->appendBlank());
  t->put(0, rt::Value(1));
  t->unlockAll();
  EXPECT_EQ(header(), std::string("\x7C\x03\x09\x01\0\0\0", 7));
  rt::setTimeSource([] { return rt::LocalDateTime{rt::Date{rt::dayNumber(2024, 3, 10)}, 3600}; });
  ASSERT_TRUE(t->lockRecord(1));
  t->put(0, rt::Value(2));
  t->unlockAll();
  EXPECT_EQ(header(), std::string("\x7C\x03\x0A\x01\0\0\0", 7));
}

TEST_F(TableTest, SharedWritesNeedALock) {
  numbered(2)->close();
  auto t = Table::open("NUM.DBF");
  EXPECT_EQ(failureCode([&] { t->put(0, rt::Value(5)); }), int(rt::ErrorCode::Unlocked));
  ASSERT_TRUE(t->lockRecord(1));
  t->put(0, rt::Value(5));
  t->unlockAll();
  t->goTo(1);
  EXPECT_EQ(id(*t), 5);
  EXPECT_EQ(failureCode([&] { t->zap(); }), int(rt::ErrorCode::Shared));
}

TEST_F(TableTest, ZapEmptiesTableAndMemo) {
  Table::create("Z.DBF", everyTypeFields());
  auto t = Table::open("Z.DBF", {.shared = false});
  EXPECT_TRUE(t->appendBlank());
  t->put(4, rt::Value("text"));
  t->zap();
  EXPECT_EQ(t->recCount(), 0u);
  EXPECT_TRUE(t->eof() && t->bof());
  t->close();
  std::string dbf = slurp("Z.DBF");
  EXPECT_EQ(dbf.size(), 32u + 5 * 32 + 2);
  EXPECT_EQ(dbf.back(), '\x1A');
  EXPECT_EQ(slurp("Z.DBT").size(), 512u);
}

TEST_F(TableTest, OpenErrorsCarryTheirCodes) {
  struct Case {
    const char* name;
    const char* file;
    std::string content;
    int genCode;
    int osCode;
  } cases[] = {
      {"missing", "NONE.DBF", "", 21, 2},
      {"garbage", "BAD.DBF", std::string(40, 'x'), 32, 0},
      {"short", "SHORT.DBF", "\x03", 32, 0},
  };
  for (const Case& c : cases) {
    if (!c.content.empty()) put(c.file, c.content);
    try {
      (void)Table::open(c.file);
      ADD_FAILURE() << c.name;
    } catch (const rt::ErrorException& e) {
      EXPECT_EQ(e.error()->genCode, c.genCode) << c.name;
      EXPECT_EQ(e.error()->osCode, c.osCode) << c.name;
      EXPECT_EQ(e.error()->filename, c.file) << c.name;
    }
  }
}

TEST_F(TableTest, FailedCloseReachesTheErrorHandler) {
  struct Case {
    const char* name;
    const char* failing;  // the file whose close fails
    bool throughArea;     // closed by closing its work area instead of the table itself
  } cases[] = {
      {"table file", "C.DBF", false},
      {"memo file", "C.DBT", false},
      {"table file of a work area", "C.DBF", true},
  };
  Table::create("C.DBF", everyTypeFields());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::ErrorRef seen;
    rt::ErrorBlockGuard handler(rt::Value(rt::makeBlock([&](rt::Args& a) {
      seen = std::dynamic_pointer_cast<rt::ErrorObject>(a[0].object());
      return rt::Value(false);
    })));
    WorkAreas areas;
    std::unique_ptr<Table> t;
    if (c.throughArea) {
      ASSERT_TRUE(areas.use(1, "C.DBF"));
    } else {
      t = Table::open("C.DBF");
      ASSERT_TRUE(t);
    }
    const std::string failing = c.failing;
    os::setFaultHook([&](os::FaultPoint point, const std::string& host) {
      return point == os::FaultPoint::Close && host.ends_with("/" + failing) ? os::dos::kWriteFault : 0;
    });
    bool raised = false;
    try {
      if (c.throughArea)
        areas.close(1);
      else
        t->close();
    } catch (const rt::ErrorException&) {
      raised = true;
    }
    os::setFaultHook({});
    EXPECT_TRUE(raised);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->genCode, int(rt::ErrorCode::Close));
    EXPECT_EQ(seen->osCode, os::dos::kWriteFault);
    EXPECT_EQ(seen->filename, c.failing);
    EXPECT_EQ(seen->subsystem, "DBF");
    // Both files were let go all the same: an exclusive open is granted.
    EXPECT_FALSE(areas.used(1));
    auto again = Table::open("C.DBF", {.shared = false});
    EXPECT_TRUE(again);
  }
}

}  // namespace
}  // namespace db
