// The browse object: rows of a data source in columns inside a window, one cell highlighted.  The
// data source is reached only through the skip, top and bottom blocks (attach() takes them from a
// RowCursor); the column value blocks read the source's current row.  Moves are requests that
// stabilize() carries out, drawing one row per call until the window is stable.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rt/value.h"
#include "term/colour.h"
#include "ui/row_cursor.h"

namespace ui {

struct BrowseColumn {
  std::string heading;
  std::function<rt::Value()> value;
  std::string picture;  // empty: the value's own text form
  int width = 0;        // 0: the wider of the heading and the first value shown
  std::string colour;   // colour setting: standard, then highlighted; empty: the browse's
};

class Browse {
 public:
  Browse(int top, int left, int bottom, int right);

  void addColumn(BrowseColumn column);
  size_t columnCount() const { return columns_.size(); }
  // 1-based; the column may be changed through it, so its colours are read again.
  BrowseColumn& column(size_t i) {
    coloursReady_ = false;
    return columns_[i - 1];
  }
  // The leading columns that stay in place when the browse pans.
  void setFrozen(int n);
  void setColour(std::string colours);
  void setColumnSeparator(std::string sep) { colSep_ = std::move(sep); }
  void setHeadingSeparator(std::string sep);

  void setSkipBlock(std::function<long(long)> fn) { skip_ = std::move(fn); }
  void setGoTopBlock(std::function<void()> fn) { goTop_ = std::move(fn); }
  void setGoBottomBlock(std::function<void()> fn) { goBottom_ = std::move(fn); }
  void attach(RowCursor& cursor);

  // Row moves.
  void down() { request(1, false); }
  void up() { request(-1, false); }
  void pageDown() { request(rowCount(), true); }
  void pageUp() { request(-rowCount(), true); }
  void goTop();
  void goBottom();
  // Column moves and panning.
  void right();
  void left();
  void home();
  void end();
  void panLeft();
  void panRight();
  void panHome();
  void panEnd();

  void refreshAll();
  void refreshCurrent();

  // One step of stabilisation; true once the window is stable.
  bool stabilize();
  void forceStable();
  bool stable() const { return stable_; }
  bool hitTop() const { return hitTop_; }
  bool hitBottom() const { return hitBottom_; }

  int rowCount() const { return bottom_ - dataTop() + 1; }
  int rowPos() const { return rowPos_; }
  // Puts the current row on window row n (1-based) at the next stabilisation.
  void setRowPos(int n);
  int colPos() const { return colPos_; }
  void setColPos(int n);
  // Columns shown now, 1-based, frozen ones first.
  std::vector<int> visibleColumns() const;

 private:
  int dataTop() const;
  void request(long n, bool page);
  void invalidateAll(bool relayout);
  void layout();
  void measure();
  void ensureVisible();
  void drawHeadings();
  void drawRow(int row);
  std::string cellText(const BrowseColumn& c, const rt::Value& v) const;
  void prepareColours();
  int width() const { return right_ - left_ + 1; }

  int top_, left_, bottom_, right_;
  std::vector<BrowseColumn> columns_;
  std::vector<int> widths_;  // measured width per column
  std::string colourSpec_;   // the browse's colour setting
  // The settings parsed over the screen's colour, made again when a setting or that colour changes.
  bool coloursReady_ = false;
  term::ColourSpec coloursOver_;                 // the screen's colour they were parsed over
  term::ColourSpec baseColours_;                 // the browse's
  std::vector<term::ColourSpec> columnColours_;  // each column's, the browse's where it has none
  std::string colSep_ = " ";
  std::string headSep_;  // one character repeated under the headings; empty: no separator row
  std::function<long(long)> skip_;
  std::function<void()> goTop_, goBottom_;

  int frozen_ = 0;
  int leftCol_ = 1;  // first column shown after the frozen ones
  int colPos_ = 1;
  int rowPos_ = 1;
  int dataRows_ = 0;  // window rows that have a data row
  long pendingSkip_ = 0;
  bool pendingPage_ = false;
  bool pendingTop_ = false, pendingBottom_ = false;
  bool needLayout_ = true;
  bool headingsDirty_ = true;
  std::vector<bool> rowDirty_;  // per window row
  bool stable_ = false;
  bool hitTop_ = false, hitBottom_ = false;
};

}  // namespace ui
