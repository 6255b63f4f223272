// A browse over a real indexed table with a key-prefix scope: the bottom of the scope is found by a
// soft seek of the prefix followed by byte 255 and one step back, across deleted records.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "db/index_create.h"
#include "db/order_list.h"
#include "db/table.h"
#include "db/work_areas.h"
#include "os/path_mapper.h"
#include "os/temp_root.h"
#include "rt/cp852_literal.h"
#include "rt/fields.h"
#include "ui/browse.h"
#include "ui/work_area_table.h"
#include "ui_fixture.h"

using namespace rt::cp852_literals;

namespace {

class WorkAreaBrowse : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    dir_ = os::testing::makeTempDir("kvor-ui");
    ASSERT_FALSE(dir_.empty());
    os::setRoot(dir_);
    rt::installFieldAccess(&areas_);
    db::Table::create("\\CE.DBF", {{"SWW", 'C', 6, 0}, {"NAZWA", 'C', 12, 0}});
    ASSERT_TRUE(areas_.use(1, "\\CE.DBF", "CE", db::OpenOptions{false, false}));
    // "ą"_cp852 is the code page 852 small a-ogonek: it sorts right after "a", before "b".
    const char* rows[][2] = {{"AB2", "drugi"}, {"AA1", "przed"},          {"AB1", "pierwszy"},
                             {"AC1", "po"},    {"AB3", "usunięty"_cp852}, {"ABą"_cp852, "ogonek"},
                             {"B01", "koniec"}};
    db::Table& t = areas_.current();
    for (auto& r : rows) {
      ASSERT_TRUE(t.appendBlank());
      t.put(0, rt::Value(r[0]));
      t.put(1, rt::Value(r[1]));
    }
    t.goTo(5);
    t.markDeleted();
    db::IndexSpec request;
    request.path = "\\CE.NTX";
    request.keyText = "SWW";
    db::createIndex(areas_.orders(1), request);
  }
  void TearDown() override {
    areas_.closeAllExcept({});
    rt::installFieldAccess(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    UiTest::TearDown();
  }
  std::string row(int r) { return screen().rowText(r).substr(0, 20); }

  std::string dir_;  // the temporary home drive of the table files
  db::WorkAreas areas_;
};

TEST_F(WorkAreaBrowse, PrefixScopeOverTheIndexSkipsDeletedRecords) {
  ui::WorkAreaTable table(areas_, 1);
  ui::TableCursor scope(table, "AB");
  ui::Browse b(0, 0, 5, 19);
  b.attach(scope);
  b.addColumn({"Indeks", [&] { return rt::Value(table.key()); }, "", 6, ""});
  b.addColumn({"Nazwa", [&] { return areas_.current().get(1); }, "", 12, ""});
  scope.goTop();
  b.forceStable();
  EXPECT_EQ(row(0), "Indeks Nazwa        ");
  EXPECT_EQ(row(1), "AB1    pierwszy     ");
  EXPECT_EQ(row(2), "AB2    drugi        ");
  EXPECT_EQ(row(3), "ABą    ogonek       "_cp852);  // the deleted AB3 is hidden (SET DELETED on)
  EXPECT_EQ(row(4), std::string(20, ' '));

  b.goBottom();
  b.forceStable();
  EXPECT_EQ(table.key(), "ABą   "_cp852);
  EXPECT_EQ(table.recNo(), 6);
  b.down();
  b.forceStable();
  EXPECT_TRUE(b.hitBottom());
  b.goTop();
  b.up();
  b.forceStable();
  EXPECT_TRUE(b.hitTop());
  EXPECT_EQ(table.recNo(), 3);
}

TEST_F(WorkAreaBrowse, SkipCountsStopAtTheEndsOfTheTable) {
  ui::WorkAreaTable table(areas_, 1);
  table.goTop();
  EXPECT_EQ(table.skip(-3), 0);
  EXPECT_EQ(table.skip(10), 6);  // five visible records after the first, then the end
  EXPECT_TRUE(table.eof());
  EXPECT_EQ(table.skip(-1), -1);  // from the end back onto the last record
  EXPECT_EQ(table.key(), "B01   ");
  EXPECT_FALSE(table.seek("AZ", false));
  EXPECT_TRUE(table.eof());
  EXPECT_TRUE(table.seek("AC", false));
  EXPECT_EQ(table.recNo(), 4);
}

}  // namespace
