/*
 * Shows rows of a data source as a table and moves a highlighted cell over it. Row moves are
 * recorded as requests, while column moves change the position at once and mark the rows dirty.
 * stabilize() then applies the requests, lays the rows out when needed, paints one dirty row per
 * call and places the cursor when none is left. The source is stepped relative to its own current
 * row, so layout and drawing must return it to where they found it, or it no longer matches
 * rowPos_.
 */
#include "ui/browse.h"

#include <algorithm>

#include "rt/dates.h"
#include "rt/numbers.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "term/colour.h"
#include "term/terminal.h"

namespace ui {

Browse::Browse(int top, int left, int bottom, int right)
    : top_(top), left_(left), bottom_(std::max(top, bottom)), right_(std::max(left, right)) {
  colourSpec_ = term::terminal().screen().colourText();
}

void Browse::addColumn(BrowseColumn column) {
  columns_.push_back(std::move(column));
  coloursReady_ = false;
  // The size mismatch with columns_ makes the next stabilize() measure every column again.
  widths_.clear();
  invalidateAll(true);
}

void Browse::setFrozen(int n) {
  frozen_ = std::clamp(n, 0, static_cast<int>(columns_.size()));
  // The panning part must start after the frozen columns, or visibleColumns() would list a column
  // twice.
  leftCol_ = std::max(leftCol_, frozen_ + 1);
  invalidateAll(false);
}

void Browse::setColour(std::string colours) {
  colourSpec_ = std::move(colours);
  coloursReady_ = false;
  invalidateAll(false);
}

void Browse::setHeadingSeparator(std::string sep) {
  headSep_ = std::move(sep);
  invalidateAll(true);
}

void Browse::attach(RowCursor& cursor) {
  // The blocks hold a reference, so the cursor must live for as long as they are in use.
  skip_ = [&cursor](long n) { return cursor.skip(n); };
  goTop_ = [&cursor] { cursor.goTop(); };
  goBottom_ = [&cursor] { cursor.goBottom(); };
}

int Browse::dataTop() const {
  // One heading anywhere reserves the row for all columns, so a change of headings can move the
  // data area and alter rowCount().
  bool headings =
      std::any_of(columns_.begin(), columns_.end(), [](const auto& c) { return !c.heading.empty(); });
  return top_ + (headings ? 1 : 0) + (headSep_.empty() ? 0 : 1);
}

// --- requests ---

void Browse::request(long n, bool page) {
  // Moves add up until the next stabilize(): two calls of down() become one skip of 2.
  pendingSkip_ += n;
  pendingPage_ = pendingPage_ || page;
  stable_ = false;
}

void Browse::goTop() {
  // Drops the moves requested earlier; those requested afterwards are carried out from the top
  // row.
  pendingTop_ = true;
  pendingBottom_ = false;
  pendingSkip_ = 0;
  stable_ = false;
}

void Browse::goBottom() {
  pendingBottom_ = true;
  pendingTop_ = false;
  pendingSkip_ = 0;
  stable_ = false;
}

void Browse::setRowPos(int n) {
  rowPos_ = std::clamp(n, 1, rowCount());
  invalidateAll(true);
}

void Browse::invalidateAll(bool relayout) {
  rowDirty_.assign(size_t(std::max(0, rowCount())), true);
  headingsDirty_ = true;
  // An earlier layout request stands even when this call does not ask for one.
  needLayout_ = needLayout_ || relayout;
  stable_ = false;
}

void Browse::refreshAll() { invalidateAll(true); }

void Browse::refreshCurrent() {
  if (rowPos_ >= 1 && rowPos_ <= static_cast<int>(rowDirty_.size())) rowDirty_[size_t(rowPos_ - 1)] = true;
  stable_ = false;
}

// --- columns ---

std::vector<int> Browse::visibleColumns() const {
  std::vector<int> out;
  int used = 0;
  // The first column is taken whatever its width; later ones must fit together with their
  // separator. In a width of 20 with a one-character separator, columns of 10, 8 and 5 show two:
  // 10 + 1 + 8 = 19, and 6 more do not fit.
  auto fits = [&](int c) {
    int w = widths_.empty() ? columns_[size_t(c - 1)].width : widths_[size_t(c - 1)];
    int need = (out.empty() ? 0 : static_cast<int>(colSep_.size())) + w;
    if (!out.empty() && used + need > width()) return false;
    used += need;
    out.push_back(c);
    return true;
  };
  for (int c = 1; c <= frozen_; ++c)
    if (!fits(c)) return out;
  for (int c = leftCol_; c <= static_cast<int>(columns_.size()); ++c)
    if (!fits(c)) break;
  return out;
}

void Browse::ensureVisible() {
  if (colPos_ <= frozen_) return;
  if (colPos_ < leftCol_) leftCol_ = colPos_;
  // Pans one column at a time until the cursor column fits. The second condition ends the loop for
  // a column that does not fit even as the first one after the frozen ones.
  for (;;) {
    std::vector<int> v = visibleColumns();
    if (std::find(v.begin(), v.end(), colPos_) != v.end() || leftCol_ >= colPos_) break;
    ++leftCol_;
  }
}

void Browse::setColPos(int n) {
  colPos_ = std::clamp(n, 1, std::max(1, static_cast<int>(columns_.size())));
  ensureVisible();
  invalidateAll(false);
}

void Browse::right() {
  if (colPos_ < static_cast<int>(columns_.size())) setColPos(colPos_ + 1);
}
void Browse::left() {
  if (colPos_ > 1) setColPos(colPos_ - 1);
}
void Browse::home() {
  std::vector<int> v = visibleColumns();
  if (!v.empty()) setColPos(v.front());
}
void Browse::end() {
  std::vector<int> v = visibleColumns();
  if (!v.empty()) setColPos(v.back());
}

void Browse::panLeft() {
  if (leftCol_ <= frozen_ + 1) return;
  --leftCol_;
  std::vector<int> v = visibleColumns();
  // The cursor column was pushed out on the right, so the last column still shown takes over.
  if (std::find(v.begin(), v.end(), colPos_) == v.end()) colPos_ = v.back();
  invalidateAll(false);
}

void Browse::panRight() {
  std::vector<int> v = visibleColumns();
  if (v.empty() || v.back() >= static_cast<int>(columns_.size())) return;
  ++leftCol_;
  v = visibleColumns();
  // The frozen columns come first in v, so index frozen_ is the first panning column, where the
  // cursor goes when its own column has left the window.
  if (std::find(v.begin(), v.end(), colPos_) == v.end())
    colPos_ = v.size() > size_t(frozen_) ? v[size_t(frozen_)] : v.back();
  invalidateAll(false);
}

void Browse::panHome() {
  leftCol_ = frozen_ + 1;
  setColPos(1);
}

void Browse::panEnd() { setColPos(static_cast<int>(columns_.size())); }

// --- stabilisation ---

void Browse::measure() {
  widths_.clear();
  for (const BrowseColumn& c : columns_) {
    int w = c.width;
    // An unset width is taken from the row the source stands on now. Longer values met later do
    // not widen the column, and refreshAll() does not measure again.
    if (w <= 0)
      w = std::max<int>(static_cast<int>(c.heading.size()),
                        static_cast<int>(cellText(c, c.value ? c.value() : rt::Value()).size()));
    widths_.push_back(std::max(1, w));
  }
  leftCol_ = std::max(leftCol_, frozen_ + 1);
  ensureVisible();
}

// Counts the rows above and below the current one to place it and to know which window rows have
// data; the source ends where it was.
void Browse::layout() {
  // The skip block has to return the signed distance really moved. With 15 window rows, rowPos_ 5
  // and two rows above, skip(-4) returns -2 and rowPos_ becomes 3. If skip(14) then returns 6,
  // dataRows_ is 7, and skip(3 - 1 - 6) = skip(-4) brings the source back to window row 3.
  long back = skip_ ? skip_(-(rowPos_ - 1)) : 0;
  rowPos_ = static_cast<int>(-back) + 1;
  long forward = skip_ ? skip_(rowCount() - 1) : 0;
  dataRows_ = static_cast<int>(forward) + 1;
  if (skip_) skip_(rowPos_ - 1 - forward);
  needLayout_ = false;
}

bool Browse::stabilize() {
  if (stable_) return true;
  if (widths_.size() != columns_.size()) measure();
  // Headings can change through column() and alter the row count, so the flags are sized anew
  // before anything indexes them.
  if (rowDirty_.size() != size_t(std::max(0, rowCount()))) invalidateAll(true);
  if (pendingTop_ || pendingBottom_) {
    bool bottom = pendingBottom_;
    if (bottom && goBottom_) goBottom_();
    if (!bottom && goTop_) goTop_();
    // The bottom jump aims at the last window row; layout() moves it up when too few rows lie
    // above, from 10 to 3 for a source of three rows.
    rowPos_ = bottom ? rowCount() : 1;
    hitTop_ = hitBottom_ = false;
    pendingTop_ = pendingBottom_ = false;
    invalidateAll(true);
  }
  if (pendingSkip_ != 0) {
    long n = pendingSkip_;
    pendingSkip_ = 0;
    long moved = skip_ ? skip_(n) : 0;
    // A move shorter than requested means the source met its edge: 10 down that moves only 4 sets
    // hitBottom_, with the source left where it stopped.
    hitTop_ = n < 0 && moved > n;
    hitBottom_ = n > 0 && moved < n;
    int wanted = rowPos_ + static_cast<int>(moved);
    bool page = pendingPage_;
    pendingPage_ = false;
    if (page && moved == n) {
      invalidateAll(true);  // a whole page: the row stays where it is on the window
    } else if (wanted >= 1 && wanted <= rowCount()) {
      // Within the window nothing scrolls, so only the row losing the highlight and the one
      // gaining it are repainted.
      rowDirty_[size_t(rowPos_ - 1)] = true;
      rowPos_ = wanted;
      rowDirty_[size_t(rowPos_ - 1)] = true;
    } else {
      // Past the edge the window scrolls: down() on row 10 of 10 wants 11, is held at 10, and
      // every row is drawn again from the new source position.
      rowPos_ = std::clamp(wanted, 1, rowCount());
      invalidateAll(true);
    }
  }
  // Must come before drawing: drawRow() reaches each row by its distance from rowPos_ and leaves
  // rows past dataRows_ blank.
  if (needLayout_) layout();
  if (headingsDirty_) drawHeadings();
  for (int r = 1; r <= rowCount(); ++r) {
    if (!rowDirty_[size_t(r - 1)]) continue;
    drawRow(r);
    rowDirty_[size_t(r - 1)] = false;
    // The remaining work stays in the flags, so a request made between calls is applied before the
    // next row is drawn. After the last row one more call is needed to place the cursor and report
    // stable.
    return false;
  }
  term::terminal().screen().setCursor(dataTop() + rowPos_ - 1, left_);
  stable_ = true;
  return true;
}

void Browse::forceStable() {
  while (!stabilize()) {
  }
}

// --- drawing ---

std::string Browse::cellText(const BrowseColumn& c, const rt::Value& v) const {
  // Values of other kinds show as empty text, even when the column has a picture.
  if (!(v.isText() || v.isNumber() || v.isDate() || v.isLogical())) return {};
  if (!c.picture.empty()) return rt::TRANSFORM(v, c.picture);
  if (v.isText()) return v.text();
  if (v.isNumber()) return rt::STR(v);
  if (v.isDate()) return rt::DTOC(v.date());
  return v.logical() ? "T" : "F";
}

void Browse::prepareColours() {
  const term::ColourSpec& screenColour = term::terminal().screen().colour();
  if (coloursReady_ && screenColour == coloursOver_) return;
  coloursOver_ = screenColour;
  baseColours_ = term::parseColourSpec(colourSpec_, screenColour);
  // Column settings are parsed over the browse's own colours, so baseColours_ has to be made
  // first.
  columnColours_.clear();
  for (const BrowseColumn& c : columns_)
    columnColours_.push_back(c.colour.empty() ? baseColours_ : term::parseColourSpec(c.colour, baseColours_));
  coloursReady_ = true;
}

void Browse::drawHeadings() {
  term::Screen& screen = term::terminal().screen();
  prepareColours();
  const term::ColourSpec& colours = baseColours_;
  int row = top_;
  // dataTop() counts the heading and separator rows; without the separator, 1 is left when some
  // column has a heading.
  if (dataTop() - top_ - (headSep_.empty() ? 0 : 1) > 0) {
    std::string line;
    for (int c : visibleColumns()) {
      if (!line.empty()) line += std::string(colSep_.size(), ' ');
      line += rt::PADR(columns_[size_t(c - 1)].heading, widths_[size_t(c - 1)]);
    }
    screen.put(row++, left_, rt::PADR(line, width()), colours.pairs[term::kStandard]);
  }
  if (!headSep_.empty())
    screen.put(row, left_, rt::REPLICATE(headSep_.substr(0, 1), width()), colours.pairs[term::kStandard]);
  headingsDirty_ = false;
}

void Browse::drawRow(int row) {
  term::Screen& screen = term::terminal().screen();
  term::ScreenBatch batch(screen);
  prepareColours();
  const term::ColourSpec& base = baseColours_;
  int screenRow = dataTop() + row - 1;
  // Clears what an earlier row or column set left behind; rows without data end here.
  screen.put(screenRow, left_, std::string(size_t(width()), ' '), base.pairs[term::kStandard]);
  if (row > dataRows_) return;
  // The value blocks read the source's current row, so the source visits the row being drawn. The
  // way back uses the distance really moved, not the one requested, so even a short move ends
  // where it began.
  long moved = skip_ ? skip_(row - rowPos_) : 0;
  int x = left_;
  bool first = true;
  for (int c : visibleColumns()) {
    const BrowseColumn& col = columns_[size_t(c - 1)];
    if (!first) {
      screen.put(screenRow, x, colSep_, base.pairs[term::kStandard]);
      x += static_cast<int>(colSep_.size());
    }
    first = false;
    int w = widths_[size_t(c - 1)];
    rt::Value v = col.value ? col.value() : rt::Value();
    std::string text = cellText(col, v);
    // Alignment follows the value's kind, so numbers stay at the right even when a picture has
    // formatted them.
    text = v.isNumber() ? rt::PADL(text, w) : rt::PADR(text, w);
    const term::ColourSpec& colours = columnColours_[size_t(c - 1)];
    bool lit = row == rowPos_ && c == colPos_;
    screen.put(screenRow, x, text, colours.pairs[lit ? term::kEnhanced : term::kStandard]);
    x += w;
  }
  if (skip_) skip_(-moved);
}

}  // namespace ui
