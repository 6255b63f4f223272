/*
 * Two cursors, one over a key-ordered table limited to a key prefix and one over an array, are
 * checked alone and then as the data source of a Browse. The browse moves its cursor, and the
 * column blocks read whatever record or row the cursor then stands on. Before the screen is read,
 * forceStable finishes the drawing that movement and refresh calls leave pending.
 */
#include "ui/browse.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ui/array_cursor.h"
#include "ui/table_cursor.h"
#include "ui_fixture.h"

namespace {

// A table in key order held in memory: the end position is the phantom record after the last,
// skipping back from it reaches the last record, skipping back from the first stays (bof).
class FakeTable : public ui::OrderedTable {
 public:
  explicit FakeTable(std::vector<std::string> keys) : keys_(std::move(keys)) {
    std::sort(keys_.begin(), keys_.end());
  }

  void goTop() override { pos_ = 0; }
  void goBottom() override { pos_ = keys_.empty() ? 0 : keys_.size() - 1; }
  // The target is clamped to the range 0 to keys_.size(), whose upper end is the phantom record,
  // and the result is the distance really moved. From B01 at index 5, skip(3) stops at 6 and
  // returns 1.
  long skip(long n) override {
    long target = std::clamp(static_cast<long>(pos_) + n, 0L, static_cast<long>(keys_.size()));
    long moved = target - static_cast<long>(pos_);
    pos_ = static_cast<size_t>(target);
    return moved;
  }
  // Matches by prefix: lower_bound finds the first key not below the wanted one, and that key must
  // begin with it to count as found. On a miss a soft seek stays there and a hard one goes to the
  // end. In sample(), "AZ" is not found: soft stops on B01, hard on the phantom record.
  bool seek(std::string_view key, bool soft) override {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key,
                               [](const std::string& a, std::string_view b) { return a < b; });
    bool found = it != keys_.end() && it->compare(0, key.size(), key) == 0;
    pos_ = found || soft ? static_cast<size_t>(it - keys_.begin()) : keys_.size();
    return found;
  }
  // The check keeps keys_[pos_] in range on the phantom record, whose key is empty.
  std::string key() const override { return eof() ? std::string() : keys_[pos_]; }
  long recNo() const override { return static_cast<long>(pos_) + 1; }
  bool eof() const override { return pos_ >= keys_.size(); }
  bool bof() const override { return false; }

 private:
  std::vector<std::string> keys_;  // sorted; byte 255 sorts last
  // Ranges from 0 to keys_.size(); recNo() is one more.
  size_t pos_ = 0;
};

FakeTable sample() { return FakeTable({"AA1", "AB1", "AB2", "AB3", "AC1", "B01"}); }

TEST(TableCursor, PrefixScopeTopBottomAndSkip) {
  FakeTable t = sample();
  ui::TableCursor scope(t, "AB");
  scope.goBottom();
  EXPECT_EQ(t.key(), "AB3");
  scope.goTop();
  EXPECT_EQ(t.key(), "AB1");
  // From AB1 only AB2 and AB3 remain in scope, so two of the five steps are taken and AC1 is not
  // reached.
  EXPECT_EQ(scope.skip(5), 2);  // stops on the scope's last record
  EXPECT_EQ(t.key(), "AB3");
  EXPECT_EQ(scope.skip(-5), -2);
  EXPECT_EQ(t.key(), "AB1");
  EXPECT_EQ(scope.skip(0), 0);
}

TEST(TableCursor, ScopeAtTheEndOfTheTableAndAnEmptyScope) {
  FakeTable t = sample();
  ui::TableCursor last(t, "B");
  last.goBottom();  // the soft seek runs off the end; one step back is the last record
  EXPECT_EQ(t.key(), "B01");
  EXPECT_EQ(last.skip(1), 0);
  EXPECT_EQ(t.key(), "B01");

  // No key begins with AZ; it would sort between AC1 and B01, and both of these are outside the
  // scope.
  ui::TableCursor none(t, "AZ");
  none.goTop();
  EXPECT_FALSE(none.inScope());
  none.goBottom();
  EXPECT_FALSE(none.inScope());
  EXPECT_EQ(none.skip(1), 0);
  EXPECT_EQ(none.skip(-1), 0);
}

TEST(TableCursor, NoPrefixIsTheWholeTable) {
  FakeTable t = sample();
  ui::TableCursor all(t);
  all.goBottom();
  EXPECT_EQ(t.key(), "B01");
  all.goTop();
  EXPECT_EQ(all.skip(10), 5);
}

TEST(ArrayCursor, SkipsWithinTheRows) {
  ui::ArrayCursor a(3);
  // Rows count from 1 and the cursor starts on row 1, so two steps reach row 3. With no rows,
  // current() is 0.
  EXPECT_EQ(a.skip(5), 2);
  EXPECT_EQ(a.current(), 3u);
  EXPECT_EQ(a.skip(-1), -1);
  a.goTop();
  EXPECT_EQ(a.skip(-1), 0);
  ui::ArrayCursor empty(0);
  EXPECT_EQ(empty.skip(1), 0);
  EXPECT_EQ(empty.current(), 0u);
}

class BrowseTest : public UiTest {
 protected:
  std::string row(int r, int from = 0, int n = 20) {
    return screen().rowText(r).substr(size_t(from), size_t(n));
  }
};

TEST_F(BrowseTest, ColoursFollowTheirSettingsAndTheScreen) {
  FakeTable t = sample();
  ui::TableCursor scope(t, "AB");
  ui::Browse b(0, 0, 5, 19);
  b.attach(scope);
  b.addColumn({"Klucz", [&] { return rt::Value(t.key()); }, "", 6, ""});
  b.addColumn({"Nr", [&] { return rt::Value(static_cast<int>(t.recNo())); }, "999", 0, "GR+/B,W+/R"});
  scope.goTop();
  b.forceStable();
  EXPECT_EQ(script_->colourAt(2, 0), "W/N");
  EXPECT_EQ(script_->colourAt(2, 7), "GR+/B");  // the column's own setting

  b.column(2).colour = "G/N,N/G";
  b.refreshAll();
  b.forceStable();
  EXPECT_EQ(script_->colourAt(2, 7), "G/N");

  // Pairs the browse's setting leaves out come from the screen's colour at the time of drawing.
  b.setColour(",W/B");
  b.forceStable();
  // The current cell takes the second pair, given as W/B. The first pair is empty, so row 2 turns
  // R/N once the screen's colour changes.
  EXPECT_EQ(script_->colourAt(1, 0), "W/B");
  term::terminal().screen().setColour("R/N,N/R");
  b.refreshAll();
  b.forceStable();
  EXPECT_EQ(script_->colourAt(2, 0), "R/N");
  EXPECT_EQ(script_->colourAt(1, 0), "W/B");
}

TEST_F(BrowseTest, TableWithAPrefixScope) {
  FakeTable t = sample();
  ui::TableCursor scope(t, "AB");
  ui::Browse b(0, 0, 5, 19);  // a heading row and five data rows
  b.attach(scope);
  b.addColumn({"Klucz", [&] { return rt::Value(t.key()); }, "", 6, ""});
  b.addColumn({"Nr", [&] { return rt::Value(static_cast<int>(t.recNo())); }, "999", 0, ""});
  scope.goTop();
  b.forceStable();
  EXPECT_EQ(row(0), "Klucz  Nr           ");
  EXPECT_EQ(row(1), "AB1      2          ");
  EXPECT_EQ(row(3), "AB3      4          ");
  EXPECT_EQ(row(4), std::string(20, ' '));    // the scope has three records
  EXPECT_EQ(script_->colourAt(1, 0), "N/W");  // the current cell
  EXPECT_EQ(script_->colourAt(1, 7), "W/N");

  b.pageDown();
  b.forceStable();
  EXPECT_TRUE(b.hitBottom());
  EXPECT_EQ(t.key(), "AB3");
  EXPECT_EQ(b.rowPos(), 3);
  b.down();
  b.forceStable();
  EXPECT_TRUE(b.hitBottom());
  EXPECT_EQ(t.key(), "AB3");

  b.goTop();
  b.forceStable();
  EXPECT_EQ(t.key(), "AB1");
  EXPECT_EQ(b.rowPos(), 1);
  b.up();
  b.forceStable();
  EXPECT_TRUE(b.hitTop());
  b.goBottom();
  b.forceStable();
  EXPECT_EQ(t.key(), "AB3");
  EXPECT_EQ(b.rowPos(), 3);  // fewer rows than the window: the last stands on its own row
}

TEST_F(BrowseTest, ArrayScrollsAndRefreshes) {
  std::vector<std::pair<std::string, int>> rows;
  for (int i = 1; i <= 10; ++i) rows.push_back({"Pozycja " + std::to_string(i), i * 10});
  ui::ArrayCursor cur(rows.size());
  ui::Browse b(2, 0, 6, 19);
  b.setHeadingSeparator("-");
  b.attach(cur);
  b.addColumn({"Nazwa", [&] { return rt::Value(rows[cur.current() - 1].first); }, "", 11, ""});
  b.addColumn({"Ile", [&] { return rt::Value(rows[cur.current() - 1].second); }, "9999", 0, ""});
  b.forceStable();
  // Of rows 2 to 6 the heading and the separator take one each, which leaves three for data.
  EXPECT_EQ(b.rowCount(), 3);
  EXPECT_EQ(row(3), std::string(20, '-'));
  EXPECT_EQ(row(4), "Pozycja 1     10    ");
  // Moves add up before the browse is stabilised: four from item 1 reach item 5, and the window
  // scrolls by two so that this item stands on its last row.
  for (int i = 0; i < 4; ++i) b.down();
  b.forceStable();
  EXPECT_EQ(cur.current(), 5u);
  EXPECT_EQ(b.rowPos(), 3);
  EXPECT_EQ(row(4, 0, 9), "Pozycja 3");
  EXPECT_EQ(row(6, 0, 9), "Pozycja 5");

  rows[4].second = 7;
  b.refreshCurrent();
  b.forceStable();
  EXPECT_EQ(row(6, 12, 4), "   7");

  // A page is three rows: 5 goes to 8, then only two are left, so the next page ends at 10 and
  // reports the bottom.
  b.pageDown();
  b.forceStable();
  EXPECT_EQ(cur.current(), 8u);
  EXPECT_FALSE(b.hitBottom());
  b.pageDown();
  b.forceStable();
  EXPECT_EQ(cur.current(), 10u);
  EXPECT_TRUE(b.hitBottom());
}

TEST_F(BrowseTest, StabilisationIsStepWise) {
  ui::ArrayCursor cur(5);
  ui::Browse b(0, 0, 4, 9);
  b.attach(cur);
  b.addColumn({"", [&] { return rt::Value(static_cast<int>(cur.current())); }, "9", 0, ""});
  // The heading is empty and takes no row, so rows 0 to 4 are all data. stabilize() returns false
  // five times and true on the sixth call.
  int steps = 0;
  while (!b.stabilize()) ++steps;
  EXPECT_EQ(steps, 5);  // one row per step
  EXPECT_TRUE(b.stable());
}

TEST_F(BrowseTest, FrozenColumnsStayWhilePanning) {
  ui::ArrayCursor cur(1);
  ui::Browse b(0, 0, 2, 21);  // 22 columns: room for two columns of 10 and a separator
  b.attach(cur);
  // The block copies h, since the loop variable changes with each heading.
  for (const char* h : {"Kod", "Nazwa", "Cena", "Vat"})
    b.addColumn({h, [h] { return rt::Value(h); }, "", 10, ""});
  b.setFrozen(1);
  b.forceStable();
  EXPECT_EQ(b.visibleColumns(), (std::vector<int>{1, 2}));
  b.panEnd();
  b.forceStable();
  EXPECT_EQ(b.visibleColumns(), (std::vector<int>{1, 4}));
  EXPECT_EQ(b.colPos(), 4);
  EXPECT_EQ(row(0, 0, 14), "Kod        Vat");
  b.panLeft();
  b.forceStable();
  EXPECT_EQ(b.visibleColumns(), (std::vector<int>{1, 3}));
  EXPECT_EQ(b.colPos(), 3);  // the cursor column went off: it follows
  b.panHome();
  b.forceStable();
  EXPECT_EQ(b.colPos(), 1);
  b.right();
  b.right();
  b.forceStable();
  EXPECT_EQ(b.visibleColumns(), (std::vector<int>{1, 3}));
  b.home();
  EXPECT_EQ(b.colPos(), 1);
  // home() and end() move within the columns on view, so the end is 3 although column 4 exists.
  b.end();
  EXPECT_EQ(b.colPos(), 3);
}

}  // namespace
