// Tables written here read by Debian's python3-dbfread, and a table written by python3-dbf read here.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "db_fixture.h"
#include "rt/cp852_literal.h"
#include "support/python.h"

using namespace rt::cp852_literals;

namespace db {
namespace {

using testing::DbTest;
using testing::everyTypeFields;

class InteropTest : public DbTest {
 protected:
  // Runs a Python script with an interpreter that has the module; its standard output, or nullopt
  // when there is none.
  std::optional<std::string> python(const std::string& module, const std::string& script) {
    auto interpreter = kvor_test::pythonWith(module);
    if (!interpreter) return std::nullopt;
    std::string file = host("script.py");
    // The stream is a temporary, destroyed at the end of the statement, so the script is flushed
    // and closed before the interpreter starts.
    std::ofstream(file) << script;
    // Runs in the test directory so that scripts can name tables without a path. Error output is
    // merged into the result, so a Python traceback shows up in the failed comparison; warnings
    // are silenced because they would break the exact match.
    FILE* p =
        popen(("cd '" + dir_ + "' && '" + *interpreter + "' -W ignore '" + file + "' 2>&1").c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
  }
};

TEST_F(InteropTest, TableWrittenHereReadsInDbfread) {
  Table::create("OUT.DBF", everyTypeFields());
  auto t = Table::open("OUT.DBF");
  struct Row {
    const char* name;
    double price;
    int y, m, d;
    bool ok;
    std::string note;
    bool deleted;
  } rows[] = {
      {"Ąąz"_cp852, 12.5, 2024, 2, 29, true, "pierwszy Ą"_cp852, false},
      {"gone", 1, 2000, 1, 1, false, "", true},
      {"", -0.5, 0, 0, 0, false, std::string(1500, 'x'), false},
  };
  for (const Row& r : rows) {
    ASSERT_TRUE(t->appendBlank());
    t->put(0, rt::Value(r.name));
    t->put(1, rt::Value(r.price, 2));
    // A year of 0 in a row means no date: day number 0 is written as an empty date, which Python
    // reads as None.
    t->put(2, rt::Value(rt::Date{r.y ? rt::dayNumber(r.y, r.m, r.d) : 0}));
    t->put(3, rt::Value(r.ok));
    t->put(4, rt::Value(r.note));
    if (r.deleted) t->markDeleted();
  }
  // Everything has to be in the files before another process reads them.
  t->commit();
  t->close();
  auto out = python("dbfread", R"(
import dbfread
t = dbfread.DBF('OUT.DBF', encoding='cp852', char_decode_errors='strict')
print(len(t), t.field_names)
for r in t:
    print(repr(r['NAME']), r['PRICE'], r['DAY'], r['OK'], len(r['NOTE'] or ''), repr((r['NOTE'] or '')[:10]))
print('deleted', len(t.deleted))
)");
  if (!out) GTEST_SKIP() << "python3-dbfread is not installed (scripts/install-deps.sh installs it)";
  // The deleted row is left out of the length and the loop, so two of the three rows appear. The
  // memo's 10 counts characters: eight letters, a blank and one more letter that takes two bytes
  // in UTF-8.
  EXPECT_EQ(*out,
            "2 ['NAME', 'PRICE', 'DAY', 'OK', 'NOTE']\n"
            "'\xC4\x84\xC4\x85z' 12.5 2024-02-29 True 10 'pierwszy \xC4\x84'\n"  // UTF-8 from Python
            "'' -0.5 None False 1500 'xxxxxxxxxx'\n"
            "deleted 1\n");
}

TEST_F(InteropTest, TableWrittenByAnotherToolReadsHere) {
  auto out = python("dbf", R"(
import dbf, datetime
t = dbf.Table('OTHER.DBF', 'NAME C(6); QTY N(8,3); DAY D; OK L; NOTE M', dbf_type='db3', codepage='cp852')
t.open(dbf.READ_WRITE)
t.append(('\u0141\u00f3d\u017a', 3.25, datetime.date(1999, 12, 31), True, 'notatka \u017c'))
t.append(('abc', -17, None, False, ''))
t.close()
print('written')
)");
  if (!out) GTEST_SKIP() << "python3-dbf is not installed (scripts/install-deps.sh installs it)";
  ASSERT_EQ(*out, "written\n");
  auto t = Table::open("OTHER.DBF", {.readOnly = true});
  ASSERT_EQ(t->recCount(), 2u);
  // Text comes back padded to the field width: four letters of one byte each and two blanks.
  EXPECT_EQ(t->get(0).text(),
            "Łódź  "_cp852);  // the Polish city name in code page 852
  EXPECT_DOUBLE_EQ(t->get(1).num(), 3.25);
  // The decimals come from the field, N(8,3), not from the value, which needs only two.
  EXPECT_EQ(t->get(1).decimals(), 3);
  EXPECT_EQ(t->get(2).date().day, rt::dayNumber(1999, 12, 31));
  EXPECT_TRUE(t->get(3).logical());
  EXPECT_EQ(t->get(4).text(), "notatka ż"_cp852);
  t->skip(1);
  EXPECT_EQ(t->get(0).text(), "abc   ");
  EXPECT_DOUBLE_EQ(t->get(1).num(), -17);
  EXPECT_TRUE(t->get(2).date().empty());
  EXPECT_FALSE(t->get(3).logical());
  EXPECT_EQ(t->get(4).text(), "");
}

}  // namespace
}  // namespace db
