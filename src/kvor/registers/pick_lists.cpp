/*
 * Runs pop-up pick lists over the records of the current work area or the rows of an array, and
 * can also collect several marked records. Column definitions are compiled and measured on the
 * current record, the window is sized from them and opened, and a loop then feeds key and mouse
 * events to a browse that moves through a cursor limited by a key prefix or a condition. Typed
 * characters build a search text, looked up among the visible rows first and then in the index.
 * Two lists outlive a call: the stack of colours, one per open window, and the marked records,
 * which can be filled before a marking list runs and are emptied when it ends. A window must be
 * closed before the saved screen is put back, since the coordinates in between are those of the
 * window.
 */
#include "kvor/registers/pick_lists.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_list.h"
#include "kvor/registers/table_lookups.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/dialog_window.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/messages.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/expression.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "term/keys.h"
#include "term/terminal.h"
#include "ui/array_cursor.h"
#include "ui/browse.h"
#include "ui/get.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

db::Table& table() { return workAreas().current(); }

// Members count from 1. Something that is not an array gives a shared nil, so nested calls such as
// member(member(columns, i), 2) need no checks between them. The reference points into the array
// and lasts no longer than it.
const rt::Value& member(const rt::Value& array, size_t i) {
  static const rt::Value nothing;
  return array.isArray() ? array.array()->get(i) : nothing;
}

// A value of another type counts as a missing one: callers test the result for emptiness and
// cannot tell the two apart.
std::string textOf(const rt::Value& v) { return v.isText() ? v.text() : ""; }

// Display width of a value as a column shows it.
int displayLength(const rt::Value& v, const std::string& picture) {
  // One byte is one screen column in code page 852, so the byte count is the width. The picture is
  // used for numbers alone.
  if (v.isText()) return static_cast<int>(v.text().size());
  if (v.isNumber()) return static_cast<int>(rt::TRANSFORM(v, picture).size());
  if (v.isDate()) return static_cast<int>(rt::DTOC(v.date()).size());
  if (v.isLogical()) return 1;
  // Nil takes no room, so on an empty table the heading alone decides a column's width.
  return 0;
}

// Used for the typed search text, so that it appears in the search column's own picture.
std::string cellText(const rt::Value& v, const std::string& picture) {
  if (v.isNil()) return "";
  return rt::TRANSFORM(v, picture.empty() ? "" : picture);
}

// Header and footer texts split into lines.
struct Titles {
  std::string title;
  std::vector<std::string> header, footer;
};

// Empty text gives no lines at all, but an empty piece between or after semicolons is kept: "a;;b"
// gives "a", "" and "b", and "a;" gives "a" and "". A blank header line can be asked for that way.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(';', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Plain text is the title alone; an array holds title, header and footer, the last two with ";"
// between lines. Another type leaves everything empty.
Titles titlesOf(const rt::Value& titles) {
  Titles t;
  if (titles.isText()) {
    t.title = titles.text();
  } else if (titles.isArray()) {
    t.title = textOf(member(titles, 1));
    t.header = splitLines(textOf(member(titles, 2)));
    t.footer = splitLines(textOf(member(titles, 3)));
  }
  return t;
}

int longest(const std::vector<std::string>& lines) {
  int w = 0;
  for (const std::string& l : lines) w = std::max(w, static_cast<int>(l.size()));
  return w;
}

// Pushed by BROWSEPROLOG and popped by BROWSEEPILOG, so its size is also the nesting depth that
// browseDepth reports.
std::vector<std::string>& browseStack() {
  static std::vector<std::string> stack;  // the colour before each open browse window
  return stack;
}

// The window of a pick list laid out and open: where the list and the typed text go.
struct Layout {
  int rows = 0, cols = 0;  // the window's size
  int listTop = 1, listBottom = 1;
  bool tooWide = false;
};

// Alignment 1 pads on the left and so sets the line to the right, 2 sets it to the left, and other
// values centre it. The line is cut first, so the result is exactly `width` characters and stays
// inside the frame.
std::string aligned(const std::string& line, int width, int alignment) {
  std::string cut = rt::LEFT(line, width);
  if (alignment == 1) return rt::PADL(cut, width);
  if (alignment == 2) return rt::PADR(cut, width);
  return rt::PADC(cut, width);
}

using Sampler = std::function<rt::Value(size_t column)>;

// Gives {top, left, bottom, right}. `width` goes in as the least width wanted and comes out as the
// one used. On a screen of 25 by 80, two columns 10 and 20 wide need 11 + 21 = 32, so left is (80
// - 32 - 2) / 2 = 23 and right 23 + 32 + 1 = 56; with 6 rows wanted, top is (18 - 6) / 2 + 3 = 9
// and bottom 9 + 6 + 4 = 19.
rt::ArrayRef centredWindow(const rt::Value& columns, int rowsWanted, int& width, bool& tooWide, int extra,
                           const Sampler& sample) {
  const int screenRows = scr().maxRow() + 1, screenCols = scr().maxCol() + 1;
  int needed = extra;
  if (columns.isArray())
    for (size_t i = 1; i <= columns.array()->size(); ++i) {
      const rt::Value& c = columns.array()->get(i);
      int w = static_cast<int>(textOf(member(c, 1)).size());
      // A width given in member 6 replaces the measuring of a sample value, but the heading can
      // still widen the column.
      if (member(c, 6).isNumber())
        w = std::max(w, static_cast<int>(member(c, 6).num()));
      else
        w = std::max(w, displayLength(sample(i), textOf(member(c, 3))));
      // The extra one is the gap to the next column.
      needed += w + 1;
    }
  // Judged on the columns' own sum, before the least width is applied, so a long header line does
  // not count as columns that fail to fit.
  tooWide = needed > screenCols - 2;
  width = std::max(std::min(needed, screenCols - 2), width);
  int left = static_cast<int>(std::lround((screenCols - width - 2) / 2.0));
  int height = std::min(screenRows - 7, rowsWanted);
  int top = static_cast<int>(std::lround((screenRows - 7 - height) / 2.0)) + 3;
  // With no rows wanted the window is made one row taller, so that it keeps some inside.
  int bottom = top + height + (height == 0 ? 5 : 4);
  return rt::Array::of({top, left, bottom, left + width + 1});
}

// PREPRED: lays out and opens the window; the list's rows and columns come back inside it.
Layout openPickWindow(const rt::Value& columns, const Titles& titles, rt::Value top, rt::Value left,
                      rt::Value bottom, rt::Value right, long dataRows, int wantedWidth, int alignment,
                      const Sampler& sample, int extraWidth = 0) {
  // The four edges arrive by value because missing ones are filled in below.
  int lineWidth = std::max(longest(titles.header), longest(titles.footer));
  bool tooWide = false;
  if (!top.isNumber() || !left.isNumber() || !bottom.isNumber() || !right.isNumber()) {
    // A header or footer line stands two columns in from the window's left edge and ends before the
    // right frame: the width asked for is two more than the line.
    int width = std::max(wantedWidth, lineWidth + 2);
    // The limit of 1000 keeps a large record count within an int before the other lines are added;
    // centredWindow then cuts the height to the screen.
    int rowsWanted = static_cast<int>(std::min<long>(dataRows, 1000)) +
                     static_cast<int>(titles.header.size()) + 3 + static_cast<int>(titles.footer.size());
    rt::ArrayRef w = centredWindow(columns, rowsWanted, width, tooWide, extraWidth, sample);
    if (!top.isNumber()) top = w->get(1);
    if (!left.isNumber()) left = w->get(2);
    // A missing bottom or right edge keeps the size of the centred window, not its place: with top
    // given as 2 and a centred window from 9 to 19, bottom becomes 2 + 10 = 12.
    if (!bottom.isNumber()) bottom = rt::Value::number(top.num() + (w->get(3).num() - w->get(1).num()));
    if (!right.isNumber()) right = rt::Value::number(left.num() + (w->get(4).num() - w->get(2).num()));
  }
  const int t = static_cast<int>(top.num()), l = static_cast<int>(left.num());
  const int b = static_cast<int>(bottom.num()), r = static_cast<int>(right.num());
  // The sizes below must be read after this call, because the screen then answers with the
  // window's rows and columns, and everything drawn from here on counts from the window's corner.
  BROWSEPROLOG(t, l, b, r);
  Layout layout;
  layout.rows = scr().maxRow() + 1;
  layout.cols = scr().maxCol() + 1;
  layout.tooWide = tooWide;
  const int inner = layout.cols - 3;
  term::ScreenBatch batch(scr());
  scr().box(0, 0, layout.rows - 1, layout.cols - 1, term::kFrameSingle);
  if (!titles.title.empty()) {
    // The cut to four less than the window leaves room for the two blanks and both corners of the
    // frame.
    std::string title = " " + rt::LEFT(titles.title, layout.cols - 4) + " ";
    scr().put(0, (layout.cols - static_cast<int>(title.size())) / 2, title);
  }
  int row = 1;
  for (const std::string& line : titles.header) scr().put(row++, 2, aligned(line, inner, alignment));
  // The list gets the rows between header and footer. In a window of 12 rows with 2 header lines
  // and 1 footer line, the header takes rows 1 and 2, the list rows 3 to 9, the footer row 10 and
  // the frame row 11.
  layout.listTop = row;
  int footerRow = layout.rows - 1 - static_cast<int>(titles.footer.size());
  for (const std::string& line : titles.footer) scr().put(footerRow++, 2, aligned(line, inner, alignment));
  layout.listBottom = layout.rows - 2 - static_cast<int>(titles.footer.size());
  // Tells the user that there are columns beyond the right edge. When all four edges are given
  // nothing is measured and the mark is not shown.
  if (tooWide) scr().put(layout.rows - 1, layout.cols - 5, ">>");
  return layout;
}

// The records of the current table in index order, within a key-prefix scope or a condition.
class PickCursor : public ui::RowCursor {
 public:
  PickCursor(std::string prefix, rt::Value condition)
      : prefix_(std::move(prefix)), condition_(std::move(condition)) {}
  // Tells whether the current record belongs to the list. The end of the table never does, which
  // is why an empty list is shown by standing there. A prefix needs an active order, as the index
  // key is evaluated here; a condition that is not a block is ignored, and a block's answer other
  // than logical true refuses the record.
  bool holds() {
    db::Table& t = table();
    if (t.eof()) return false;
    if (!prefix_.empty()) {
      std::string key = workAreas().orders().at().key().evaluate();
      if (key.compare(0, prefix_.size(), prefix_) != 0) return false;
    }
    if (condition_.isBlock()) {
      rt::Value v = condition_.block()->call();
      return v.isLogical() && v.logical();
    }
    return true;
  }
  // The soft seek stops at the first key not below the prefix. The record there may still fail the
  // condition, hence the walk forward.
  void goTop() override {
    db::Table& t = table();
    if (prefix_.empty())
      t.goTop();
    else
      workAreas().orders().seek(rt::Value(prefix_), true);
    settleForward();
  }
  void goBottom() override {
    db::Table& t = table();
    if (prefix_.empty()) {
      t.goBottom();
    } else {
      // Code 255 sorts after every character of a key: a soft seek lands past the prefix's last key.
      workAreas().orders().seek(rt::Value(prefix_ + char(255)), true);
      // The seek landed on the first record after the scope, so one step back gives its last one.
      t.skip(-1);
    }
    while (!t.eof() && !holds()) {
      t.skip(-1);
      if (t.bof()) {
        // Nothing holds: the list is empty and stands at the end.
        t.goBottom();
        // One step past the last record reaches the end of the table, the position that holds()
        // refuses and the columns show as blank.
        t.skip(1);
        return;
      }
    }
  }
  // Gives the signed number of steps really made, which the browse and lookFor compare with what
  // they asked for. With two fitting records ahead, skip(3) returns 2 and stands on the second;
  // skip(0) does not move.
  long skip(long n) override {
    db::Table& t = table();
    long moved = 0;
    const long step = n > 0 ? 1 : -1;
    while (moved != n) {
      // Remembered for each step, so that a search running off the list returns to the last record
      // that fitted and not to where the whole move began.
      uint32_t here = t.recNo();
      bool found = false;
      for (;;) {
        t.skip(step);
        if (t.eof() || (step < 0 && t.bof())) break;
        if (holds()) {
          found = true;
          break;
        }
        // Keys come in index order, so the first one outside the prefix ends the scope. With a
        // condition block a fitting record may lie further on, and the walk continues to the edge
        // of the table.
        if (!prefix_.empty() && !condition_.isBlock()) break;
      }
      if (!found) {
        t.goTo(here);
        break;
      }
      moved += step;
    }
    return moved;
  }
  // The first record at or after the current one that holds; the end of the table when none.
  void settleForward() {
    db::Table& t = table();
    while (!t.eof() && !holds()) t.skip(1);
  }
  const std::string& prefix() const { return prefix_; }

 private:
  std::string prefix_;   // key prefix of the scope; empty: none
  rt::Value condition_;  // block, or nothing
};

// The columns' expressions compiled once: their values on the current record size the window, and
// they make the browse's columns.
class ColumnValues {
 public:
  // The order of the expressions follows the column definitions, so value i - 1 belongs to column
  // i. A list builds this before it opens its window, so an expression that cannot be compiled
  // raises with no window open.
  explicit ColumnValues(const rt::Value& columns) {
    if (columns.isArray())
      for (const rt::Value& c : columns.array()->items())
        values_.push_back(rt::compileOrRaise(textOf(member(c, 2))));
  }
  size_t size() const { return values_.size(); }
  // Columns count from 1. Outside that range or at the end of the table the answer is nil, which
  // centredWindow measures as width 0.
  rt::Value sample(size_t i) const {
    if (i == 0 || i > values_.size() || table().eof()) return rt::Value();
    return values_[i - 1]->eval();
  }
  // One browse column per definition: heading, value, picture ("@X" when empty), width.
  void addTo(ui::Browse& b, const rt::Value& columns) const {
    for (size_t i = 1; i <= values_.size(); ++i) {
      const rt::Value& c = columns.array()->get(i);
      std::string picture = textOf(member(c, 3));
      if (picture.empty()) picture = "@X";
      int width = member(c, 6).isNumber() ? static_cast<int>(member(c, 6).num()) : 0;
      // The reference is copied into the column's block, so the browse does not depend on this
      // object for it. The test for the end of the table keeps expressions from being evaluated on
      // an empty list.
      rt::ExpressionRef e = values_[i - 1];
      b.addColumn({textOf(member(c, 1)), [e] { return table().eof() ? rt::Value() : e->eval(); }, picture,
                   width, ""});
    }
  }

 private:
  std::vector<rt::ExpressionRef> values_;
};

// Counts the columns marked in member 4 from the left and stops at the first one that is not:
// marks of true, true, false, true freeze 2 columns, since frozen columns have to stand together
// at the left edge.
int frozenRun(const rt::Value& columns) {
  int n = 0;
  if (!columns.isArray()) return 0;
  for (const rt::Value& c : columns.array()->items()) {
    const rt::Value& f = member(c, 4);
    if (!f.isLogical() || !f.logical()) break;
    ++n;
  }
  return n;
}

// The search text on the window's last row, or the frame line again when nothing is typed.
void showTyped(const Layout& layout, int column, int width, const std::string& text,
               const std::string& fill) {
  // The fill is the frame's own line, so an empty search looks like an untouched border. The text
  // is cut before the right corner: in a window 40 wide, starting at column 1, at most 38
  // characters go to columns 1 to 38.
  std::string shown = text.empty() ? rt::REPLICATE(fill, width) : rt::PADR(text, width);
  scr().put(layout.rows - 1, column, rt::LEFT(shown, layout.cols - 1 - column),
            text.empty() ? std::optional<term::Attr>() : standardPair(colourVariable("C_I")));
}

// Draws on the right frame in the first and last rows of the list, the same two cells that
// clickInBrowse takes as one row up and one row down. The plain frame line stands there while the
// browse reports its top or bottom as hit.
void showEdgeMarks(const Layout& layout, const ui::Browse& b, const std::string& up = "«"_cp852,
                   const std::string& down = "»"_cp852) {
  scr().put(layout.listTop, layout.cols - 1, b.hitTop() ? std::string("│"_cp852) : up);
  scr().put(layout.listBottom, layout.cols - 1, b.hitBottom() ? std::string("│"_cp852) : down);
}

// A click on the column right of the list: its first row moves up, its last row down; elsewhere
// the highlight goes to the clicked row and column.
void clickInBrowse(ui::Browse& b, const Layout& layout, const term::Event& e) {
  if (e.col == layout.cols - 1 && e.row == layout.listTop) return b.up();
  if (e.col == layout.cols - 1 && e.row == layout.listBottom) return b.down();
  // Counted from the bottom, because column headings take rows at the top of the list's area: with
  // the last row 9 and 6 data rows, the first is 9 - 6 + 1 = 4.
  int firstData = layout.listBottom - b.rowCount() + 1;
  int offset = HITTEST(firstData, 1, layout.listBottom, layout.cols - 2, e.row, e.col, b.rowPos() - 1, 1);
  if (MOUSEINLIST(firstData, 1, layout.listBottom, layout.cols - 2, e.row, e.col) == 0) return;
  // The offset is signed and counted from the highlighted row. The moves go through the browse one
  // at a time, so the table's position follows the highlight.
  for (; offset > 0; --offset) b.down();
  for (; offset < 0; ++offset) b.up();
}

// A click of the mouse button in a list moves the highlight to the clicked row, a double click also
// chooses; true when the event was one of them.
bool clickedInList(ui::Browse& b, const Layout& layout, const term::Event& e) {
  const bool twice = e.key == mouseCode("DODMOUSEDBL", term::K_LDBLCLK);
  if (!twice && e.key != mouseCode("DODMOUSEBTN", term::K_LBUTTONDOWN)) return false;
  clickInBrowse(b, layout, e);
  // The Enter is queued instead of choosing here: the caller's loop first settles the browse on
  // the clicked row and then takes the key through its usual Enter branch.
  if (twice) keys().stuff(term::K_ENTER);
  return true;
}

// True means the key is used up and the caller goes straight to its next round. A wheel step moves
// one row, like an arrow key.
bool commonMove(ui::Browse& b, int key) {
  switch (key) {
    case term::K_DOWN:
    case term::K_MWBACKWARD:
      b.down();
      return true;
    case term::K_UP:
    case term::K_MWFORWARD:
      b.up();
      return true;
    case term::K_PGDN:
      b.pageDown();
      return true;
    case term::K_PGUP:
      b.pageUp();
      return true;
    case term::K_CTRL_PGUP:
      b.goTop();
      return true;
    case term::K_CTRL_PGDN:
      b.goBottom();
      return true;
    case term::K_RIGHT:
      b.right();
      return true;
    case term::K_LEFT:
      b.left();
      return true;
    case term::K_HOME:
      b.home();
      return true;
    case term::K_END:
      b.end();
      return true;
    case term::K_CTRL_LEFT:
      b.panLeft();
      return true;
    case term::K_CTRL_RIGHT:
      b.panRight();
      return true;
    case term::K_CTRL_HOME:
      b.panHome();
      return true;
    case term::K_CTRL_END:
      b.panEnd();
      return true;
    default:
      return false;
  }
}

// LOOKFOR: the current record, then the rows shown above and below it, then the index.
bool lookFor(ui::Browse& b, PickCursor& cursor, const std::string& wanted) {
  // A text outside the cursor's scope cannot be in the list, so it is refused at once and without
  // a message.
  if (!cursor.prefix().empty() && wanted.compare(0, cursor.prefix().size(), cursor.prefix()) != 0)
    return false;
  auto matches = [&] {
    std::string key = workAreas().orders().at().key().evaluate();
    return !table().eof() && key.compare(0, wanted.size(), wanted) == 0;
  };
  // While the current record still fits, the highlight stays, so adding a letter does not jump to
  // an earlier record with the same beginning.
  if (matches()) return true;
  db::Table& t = table();
  const uint32_t start = t.recNo();
  // With the highlight on row 4 of 10 there are 3 rows above and 6 below to try.
  const int above = b.rowPos() - 1, below = b.rowCount() - b.rowPos();
  for (int k = 1; k <= above; ++k) {
    if (cursor.skip(-1) != -1) break;
    if (matches()) {
      // The trial steps moved the table behind the browse's back. It has to return to the
      // highlighted record before the browse makes its own k moves, or the rows and the records
      // would no longer agree.
      t.goTo(start);
      for (int i = 0; i < k; ++i) b.up();
      return true;
    }
  }
  // The walk upwards may have left the table elsewhere; the rows below are counted from the
  // highlighted record.
  t.goTo(start);
  for (int k = 1; k <= below; ++k) {
    if (cursor.skip(1) != 1) break;
    if (matches()) {
      t.goTo(start);
      for (int i = 0; i < k; ++i) b.down();
      return true;
    }
  }
  t.goTo(start);
  // An exact seek on the beginning of the key. The record found must also belong to the list, so
  // one that the condition refuses counts as not found. The list is then shown with the found
  // record on its first row.
  if (workAreas().orders().seek(rt::Value(wanted), false) && cursor.holds()) {
    b.setRowPos(1);
    return true;
  }
  // A failed seek moves the table, so the highlighted record is put back before the message.
  t.goTo(start);
  KOMENT(std::string("Brak szukanej wartości."_cp852), warningSeconds(), true);
  return false;
}

// Space counts as typed text here. CHOSEBROWSE has its own narrower range, because space marks a
// record there.
bool isTypedCharacter(int key) { return key >= 32 && key <= 228; }

}  // namespace

// Gives one {length, text} pair per line, and sets `count` and `width` whatever they held before:
// "ab;cdef" gives {2, "ab"} and {4, "cdef"} with count 2 and width 4.
rt::ArrayRef FRMHEAD(const std::string& text, int& count, int& width) {
  rt::ArrayRef out = rt::Array::make();
  width = 0;
  for (const std::string& line : splitLines(text)) {
    out->add(rt::Value(rt::Array::of({static_cast<int>(line.size()), line})));
    width = std::max(width, static_cast<int>(line.size()));
  }
  count = static_cast<int>(out->size());
  return out;
}

// The same layout for callers that have no compiled columns: each expression text is evaluated on
// the current record, so the table must already stand where the sizes are to be measured. `width`
// is read as the least width and must be set beforehand.
rt::ArrayRef UST_WSP(const rt::Value& columns, int rowsWanted, int& width, bool& tooWide, int extraWidth) {
  return centredWindow(columns, rowsWanted, width, tooWide, extraWidth, [&](size_t i) {
    const rt::Value& text = member(member(columns, i), 2);
    if (!text.isText() || table().eof()) return rt::Value();
    return rt::evalText(text.text());
  });
}

// The colour is kept before the dialog sets its own. The edges include the frame, so the inside is
// one less on each side: rows 9 to 19 and columns 23 to 56 leave 9 by 32. The inside is at least 2
// by 8 even when the edges lie closer. Each call needs one BROWSEEPILOG.
void BROWSEPROLOG(int top, int left, int bottom, int right) {
  browseStack().push_back(scr().colourText());
  DLGALERTPROLOG(top, left, std::max(bottom - top - 1, 2), std::max(right - left - 1, 8),
                 rt::Value(colourVariable("C_K", scr().colourText())), false);
}

// Without an open window nothing happens. The kept colour is dropped here, not set; the lists set
// back the colour they saved themselves.
void BROWSEEPILOG() {
  if (browseStack().empty()) return;
  DLGALERTEPILOG();
  browseStack().pop_back();
}

int browseDepth() { return static_cast<int>(browseStack().size()); }

// Moves n records that meet the condition, backwards when n is negative, and returns the signed
// number passed. Without a block every record but the end of the table fits. With n = 0 a fitting
// record stays current, and an unfitting one is left for the next fitting one with 0 returned.
long CONDSKIP(long n, const rt::Value& condition) {
  db::Table& t = table();
  auto holds = [&] {
    if (t.eof()) return false;
    rt::Value v = condition.isBlock() ? condition.block()->call() : rt::Value(true);
    return v.isLogical() && v.logical();
  };
  const long step = n < 0 ? -1 : 1;
  long passed = 0;
  // Record numbers start at 1, so 0 can stand for "none has fitted yet".
  uint32_t lastHeld = holds() ? t.recNo() : 0;
  while (passed != n || !holds()) {
    t.skip(step);
    if (t.eof() || (step < 0 && t.bof())) {
      // At the edge of the table the last fitting record becomes current again. When none was met,
      // the table is left at its end, as for an empty list; an empty table is there already after
      // goBottom.
      if (lastHeld != 0) {
        t.goTo(lastHeld);
      } else {
        t.goBottom();
        if (!t.eof()) t.skip(1);
      }
      break;
    }
    if (holds()) {
      lastHeld = t.recNo();
      if (passed != n) passed += step;
    }
    if (passed == n && holds()) break;
  }
  return passed;
}

// Returns the number of the chosen record, or 0 after Esc or when the list is empty. The seek
// request holds the prefix put before typed text, the start key, the search column and the scope
// as text or a block. Screen and colour are put back, but not the table's position.
int KVORBROWSE(const rt::Value& top, const rt::Value& left, const rt::Value& bottom, const rt::Value& right,
               const rt::Value& columns, const rt::Value& seekRequest, const rt::Value& titlesValue,
               const rt::Value& alignment, const rt::Value&, const rt::Value& condition) {
  const std::string saved = scr().save(0, 0, scr().maxRow(), scr().maxCol());
  const std::string colour = scr().colourText();
  std::string prefix = textOf(member(seekRequest, 1));
  const std::string startKey = textOf(member(seekRequest, 2));
  int searchColumn = member(seekRequest, 3).isNumber() ? static_cast<int>(member(seekRequest, 3).num()) : 1;
  const rt::Value& scope = member(seekRequest, 4);
  const bool ordered = workAreas().orders().count() > 0;
  if (ordered && !startKey.empty()) {
    if (!workAreas().orders().seek(rt::Value(startKey), false)) table().goTop();
  } else {
    table().goTop();
  }
  std::string scopeKey;
  // A scope means something only in index order. An empty text, or a block giving no text, leaves
  // the list without limits.
  if (ordered && (scope.isText() || scope.isBlock())) {
    rt::Value v = scope.isBlock() ? scope.block()->call() : scope;
    if (v.isText() && !v.text().empty()) {
      scopeKey = v.text();
      // A scope given as text takes the place of the typed prefix, and the value of a block only
      // fills in a missing one. Searches compare whole keys, so what is looked up must begin with
      // the scope.
      if (scope.isText() || prefix.empty()) prefix = scopeKey;
      // Replaces the position that the start key gave.
      workAreas().orders().seek(rt::Value(scopeKey), true);
    }
  }
  PickCursor cursor(scopeKey, condition);
  if (!cursor.holds()) {
    // Keys in index order: when the first key at or after a scope's value does not begin with it, none
    // does, and the list is empty without a walk to the end.
    if (!scopeKey.empty() && !condition.isBlock()) {
      table().goBottom();
      if (!table().eof()) table().skip(1);
    } else {
      cursor.settleForward();
    }
  }

  // Comes after the positioning above, because the record now current is the one whose values size
  // the columns.
  const ColumnValues values(columns);
  auto sample = [&](size_t i) { return values.sample(i); };
  // The height is asked for from the whole table's record count, so a list limited by a scope may
  // have rows to spare.
  Layout layout = openPickWindow(columns, titlesValue.isNil() ? Titles{} : titlesOf(titlesValue), top, left,
                                 bottom, right, static_cast<long>(table().recCount()), 0,
                                 alignment.isNumber() ? static_cast<int>(alignment.num()) : 0, sample);
  std::string typed;
  int result = 0;
  bool rebuild = true;
  std::unique_ptr<ui::Browse> b;
  const int cols = columns.isArray() ? static_cast<int>(columns.array()->size()) : 0;
  // The upper bound is at least 1 even without columns, since std::clamp needs a range that is not
  // reversed.
  searchColumn = std::clamp(searchColumn, 1, std::max(cols, 1));
  const std::string searchPicture = cols ? textOf(member(columns.array()->get(size_t(searchColumn)), 3)) : "";
  const AllEvents mouse;
  for (;;) {
    if (rebuild) {
      int colPos = b ? b->colPos() : searchColumn;
      b = std::make_unique<ui::Browse>(layout.listTop, 1, layout.listBottom, layout.cols - 2);
      b->setColour(scr().colourText());
      values.addTo(*b, columns);
      b->setFrozen(frozenRun(columns));
      b->attach(cursor);
      b->setColPos(colPos);
      rebuild = false;
    }
    // Drawing moves the table from row to row. Once the browse is settled the table stands on the
    // highlighted record again, and the result and the search below read that record.
    b->forceStable();
    {
      std::string shown = typed.empty() ? "" : cellText(rt::Value(prefix + typed), searchPicture);
      showTyped(layout, 1, layout.cols - 2, shown, std::string("─"_cp852));
      showEdgeMarks(layout, *b);
    }
    term::Event e = keys().waitEvent(0);
    const int key = e.key;
    // A key that is neither text nor backspace ends the current search, so typing after a move
    // starts afresh.
    if (key != term::K_BS && !isTypedCharacter(key)) typed.clear();
    if (key == term::K_ESC) break;
    if (key == term::K_ENTER) {
      result = table().eof() ? 0 : static_cast<int>(table().recNo());
      break;
    }
    if (commonMove(*b, key)) continue;
    if (clickedInList(*b, layout, e)) continue;
    // The search compares index keys, so without an order, or on an empty list, typed characters
    // are passed over.
    if (!ordered || table().eof()) continue;
    if (key == term::K_BS) {
      if (!typed.empty()) typed.pop_back();
    } else if (isTypedCharacter(key)) {
      std::string c(1, static_cast<char>(key));
      // A "!" in the picture means capitals, so the letter is raised to match what the column
      // shows.
      typed += searchPicture.find('!') != std::string::npos ? rt::UPPER(c) : c;
    } else {
      continue;
    }
    // After backspace has removed the last character there is nothing to look for and the
    // highlight stays.
    if (!typed.empty()) {
      const uint32_t before = table().recNo();
      if (lookFor(*b, cursor, prefix + typed) && table().recNo() != before && b->stable()) rebuild = false;
      // A failed search puts the record back and needs no redraw. A move within the window leaves
      // the browse unsettled and a seek changes the record, and either one redraws the rows.
      if (!b->stable() || table().recNo() != before) b->refreshAll();
    }
  }
  // The window is closed first, because the saved picture covers the full screen and its
  // coordinates hold only once the window is gone.
  BROWSEEPILOG();
  scr().setColour(colour);
  scr().restore(0, 0, scr().maxRow(), scr().maxCol(), saved);
  return result;
}

// Returns the chosen row, 0 after Esc or -1 after Ctrl+Enter. The request holds the typed prefix,
// the start text, the search column, the start row and the screen row; it is turned into an array
// of at least 5 members so that the last can be written back. The work is done on a deep copy that
// replaces the caller's array at the end, after Esc too.
int KVORABROWSE(const rt::Value& top, const rt::Value& left, const rt::Value& bottom, const rt::Value& right,
                const rt::Value& columns, rt::Value& seekRequest, const rt::Value& titlesValue,
                rt::Value& array, const rt::Value& alignment, const rt::Value&, const rt::Value& userKeys) {
  const std::string saved = scr().save(0, 0, scr().maxRow(), scr().maxCol());
  const std::string colour = scr().colourText();
  if (!seekRequest.isArray()) seekRequest = rt::Value(rt::Array::make());
  rt::Array& setup = *seekRequest.array();
  if (setup.size() < 5) setup.resize(5);
  rt::Scope scope;
  // Both are declared by name so that column expressions and the caller's key blocks can read
  // them. `rows` is the array inside aDok, so rows that a block adds to it or removes from it show
  // in the list.
  rt::Value& copy = scope.declare("aDok", array.isArray() ? array.deepCopy() : rt::Value(rt::Array::make()));
  rt::Value& current = scope.declare("CurrentPos", 1);
  rt::Array& rows = *copy.array();
  const std::string prefix = textOf(setup.get(1));
  const int cols = columns.isArray() ? static_cast<int>(columns.array()->size()) : 0;
  const int searchColumn = setup.get(3).isNumber() ? static_cast<int>(setup.get(3).num()) : 0;
  // The array column shown by a browse column: its number in member 2, unless member 5 asks for an
  // expression.
  std::vector<std::function<rt::Value()>> cells;
  std::vector<int> arrayColumn;
  for (int i = 1; i <= cols; ++i) {
    const rt::Value& c = columns.array()->get(size_t(i));
    const std::string text = textOf(member(c, 2));
    if (member(c, 5).isLogical() && member(c, 5).logical()) {
      rt::ExpressionRef e = rt::compileOrRaise(text);
      cells.push_back([e, &rows] { return rows.empty() ? rt::Value() : e->eval(); });
      // The 0 switches typed search off for a column made by an expression, as it has no array
      // column to compare.
      arrayColumn.push_back(0);
    } else {
      int k = std::atoi(text.c_str());
      arrayColumn.push_back(k);
      cells.push_back([k, &rows, &current] {
        if (rows.empty()) return rt::Value();
        const rt::Value& row = rows.get(size_t(current.numOr(1)));
        // A row that is no array is taken as a row of one value, shown in array column 1 and blank
        // elsewhere.
        return row.isArray() ? row.array()->get(size_t(k)) : (k == 1 ? row : rt::Value());
      });
    }
  }
  ui::ArrayCursor cursor(rows.size());
  // Cells read the row number from CurrentPos and not from the cursor, so this has to run after
  // each cursor move and before a cell is read.
  auto syncCurrent = [&] { current = rt::Value(static_cast<int>(cursor.current())); };
  // A start row below 1 becomes 1. The start text, when some row begins with it, overrides this
  // position.
  if (setup.get(4).isNumber()) cursor.setCurrent(size_t(std::max(1.0, setup.get(4).num())));
  const int searchArrayColumn =
      searchColumn >= 1 && searchColumn <= cols ? arrayColumn[size_t(searchColumn - 1)] : 0;
  auto cellOf = [&](size_t row) -> rt::Value {
    const rt::Value& r = rows.get(row);
    return r.isArray() ? r.array()->get(size_t(searchArrayColumn)) : rt::Value();
  };
  if (searchArrayColumn > 0 && setup.get(2).isText() && !setup.get(2).text().empty()) {
    for (size_t r = 1; r <= rows.size(); ++r) {
      rt::Value v = cellOf(r);
      if (v.isText() && v.text().compare(0, setup.get(2).text().size(), setup.get(2).text()) == 0) {
        cursor.setCurrent(r);
        break;
      }
    }
  }
  syncCurrent();
  // The wanted width: the longest row's text cells.
  int wanted = 0;
  // Each text cell counts its length and a gap of one: cells of 5 and 3 characters make 6 + 4 =
  // 10, and with the 4 added below the window asks for 14. Cells of other types add nothing.
  for (const rt::Value& r : rows.items()) {
    int total = 0;
    if (r.isArray())
      for (const rt::Value& v : r.array()->items())
        if (v.isText()) total += static_cast<int>(v.text().size()) + 1;
    wanted = std::max(wanted, total);
  }
  // On a screen 80 wide the sum is cut to 74, so the width asked for is at most 78.
  wanted = std::min(wanted, scr().maxCol() + 1 - 6) + 4;
  Layout layout = openPickWindow(
      columns, titlesValue.isNil() ? Titles{} : titlesOf(titlesValue), top, left, bottom, right,
      static_cast<long>(rows.size()), wanted, alignment.isNumber() ? static_cast<int>(alignment.num()) : 0,
      [&](size_t i) { return i >= 1 && i <= cells.size() ? cells[i - 1]() : rt::Value(); });
  ui::Browse b(layout.listTop, 1, layout.listBottom, layout.cols - 2);
  b.setColour(scr().colourText());
  for (int i = 1; i <= cols; ++i) {
    const rt::Value& c = columns.array()->get(size_t(i));
    int width = member(c, 6).isNumber() ? static_cast<int>(member(c, 6).num()) : 0;
    auto cell = cells[size_t(i - 1)];
    b.addColumn({textOf(member(c, 1)),
                 [cell, &syncCurrent] {
                   // The browse moves the cursor to draw its other rows, so CurrentPos has to
                   // follow before each cell.
                   syncCurrent();
                   return cell();
                 },
                 textOf(member(c, 3)), width, ""});
  }
  b.setFrozen(frozenRun(columns));
  b.attach(cursor);
  if (searchColumn >= 1) b.setColPos(searchColumn);
  // A screen row kept from an earlier run comes first. Otherwise a row that fits on the first
  // screen gets the same height on it: row 3 stands third, with rows 1 and 2 above it.
  if (setup.get(5).isNumber())
    b.setRowPos(static_cast<int>(setup.get(5).num()));
  else if (static_cast<int>(cursor.current()) <= b.rowCount())
    b.setRowPos(static_cast<int>(cursor.current()));
  std::string typed;
  int result = 0;
  const AllEvents mouse;
  for (;;) {
    b.forceStable();
    // Drawing left CurrentPos on the row whose cell was read last; the caller's blocks need the
    // highlighted one.
    syncCurrent();
    {
      // The search text gets the width of the highlighted cell, at least 1, or 10 when there is no
      // search column or no row.
      int width = 10;
      if (searchArrayColumn > 0 && !rows.empty()) {
        rt::Value v = cellOf(cursor.current());
        width = std::max(v.isText() ? static_cast<int>(v.text().size()) : 0, 1);
      }
      showTyped(layout, 1, width, typed.empty() ? "" : prefix + typed, std::string("═"_cp852));
      showEdgeMarks(layout, b);
    }
    term::Event e = keys().waitEvent(0);
    const int key = e.key;
    if (key != term::K_BS && !isTypedCharacter(key)) typed.clear();
    if (key == term::K_ESC) break;
    if (key == term::K_ENTER) {
      result = static_cast<int>(cursor.current());
      break;
    }
    if (key == term::K_CTRL_ENTER) {
      result = -1;
      break;
    }
    if (commonMove(b, key)) continue;
    if (clickedInList(b, layout, e)) continue;
    // With a search column, characters and backspace are used up here and do not reach the
    // caller's key blocks. Without one they go on to them.
    if (searchArrayColumn > 0 && (key == term::K_BS || isTypedCharacter(key))) {
      if (key == term::K_BS) {
        if (!typed.empty()) typed.pop_back();
      } else {
        typed += static_cast<char>(key);
      }
      if (typed.empty()) continue;
      const std::string wantedText = prefix + typed;
      auto matches = [&](size_t r) {
        rt::Value v = cellOf(r);  // a cell that is not text never matches
        return v.isText() && v.text().compare(0, wantedText.size(), wantedText) == 0;
      };
      size_t found = 0;
      const size_t here = cursor.current();
      if (here > 0 && matches(here)) continue;
      // Rows below the highlight are tried to the end before those above, so a match further down
      // wins over a nearer one above. Upwards the nearest match is taken.
      for (size_t r = here + 1; r <= rows.size() && !found; ++r)
        if (matches(r)) found = r;
      for (size_t r = here; r >= 1 && !found; --r)
        if (matches(r)) found = r;
      if (!found) {
        KOMENT("Brak szukanej wartosci.", warningSeconds(), true);
        continue;
      }
      // The difference is walked through the browse, so the cursor and the highlight move
      // together: from row 5 to row 2 the offset is -3, three moves up.
      long offset = static_cast<long>(found) - static_cast<long>(here);
      for (; offset > 0; --offset) b.down();
      for (; offset < 0; ++offset) b.up();
      continue;
    }
    // A key of the caller's: its block gets the row, the redraw flag and the continue flag.
    if (userKeys.isArray()) {
      bool handled = false, goOn = true;
      for (const rt::Value& pair : userKeys.array()->items()) {
        if (!member(pair, 1).isNumber() || static_cast<int>(member(pair, 1).num()) != key ||
            !member(pair, 2).isBlock())
          continue;
        rt::Value row(static_cast<int>(cursor.current())), redraw(false), more(true);
        // The three values are passed by reference, and what the block leaves in them is read back
        // below.
        rt::Args args(std::vector<rt::Value>{});
        args.pushRef(row);
        args.pushRef(redraw);
        args.pushRef(more);
        member(pair, 2).block()->eval(args);
        // The block may have added or removed rows, so the count is renewed before a row is set.
        cursor.setCount(rows.size());
        // The row that the block sets is taken over only together with the redraw flag.
        if (redraw.isLogical() && redraw.logical() && row.isNumber()) {
          cursor.setCurrent(size_t(std::max(1.0, row.num())));
        }
        // Anything but a logical false lets the list go on.
        goOn = !more.isLogical() || more.logical();
        handled = true;
        // The first pair with this key and a block is run; later pairs with the same key are
        // passed over.
        break;
      }
      // A block bound to mouse movement runs without a redraw, which would otherwise follow each
      // movement.
      if (handled && key != term::K_MOUSEMOVE) b.refreshAll();
      if (!goOn) {
        result = static_cast<int>(cursor.current());
        break;
      }
    }
  }
  // Kept for the next call with the same request, which then opens with the highlight at the same
  // height.
  setup.at(5) = rt::Value(b.rowPos());
  array = copy;
  BROWSEEPILOG();
  scr().setColour(colour);
  scr().restore(0, 0, scr().maxRow(), scr().maxCol(), saved);
  return result;
}

namespace {

// The same limit holds for marking by hand, for marking the whole list and for marks set
// beforehand by SETCHECK.
constexpr size_t kMarkLimit = 4096;

// The records marked in the running pick list, in marking order.
std::vector<long>& marked() {
  // Static, so that SETCHECK can fill it before the list runs. CHOSEBROWSE empties it on each of
  // its ways out of the loop, so marks do not reach the next list.
  static std::vector<long> list;
  return list;
}

bool isMarked(long record) { return std::find(marked().begin(), marked().end(), record) != marked().end(); }

void tellMarkLimit() {
  MYALERT(rt::Value("Została przekroczona maksymalna liczba rekordów do zaznaczenia."_cp852));
}

// Space: the record marked, or unmarked when it was; a mark beyond the limit is refused.
void toggleMark(long record) {
  // The search comes before the limit, so a marked record can still be unmarked when the list of
  // marks is full.
  auto it = std::find(marked().begin(), marked().end(), record);
  if (it != marked().end()) {
    marked().erase(it);
  } else if (marked().size() >= kMarkLimit) {
    tellMarkLimit();
  } else {
    marked().push_back(record);
  }
}

// The list within a key prefix moves through DDSKIP, as the forms' drop-downs do.
class PrefixCursor : public PickCursor {
 public:
  explicit PrefixCursor(std::string prefix)
      : PickCursor(prefix, {}),
        key_(rt::makeBlock([](rt::Args&) { return rt::Value(workAreas().orders().at().key().evaluate()); })) {
  }
  long skip(long n) override {
    // Without a prefix there is no key to compare, so the plain walk through the table is used.
    if (prefix().empty()) return PickCursor::skip(n);
    // An empty list stands at the end of the table; reporting no movement keeps it there.
    if (table().eof()) return 0;
    return DDSKIP(n, rt::Value(key_), rt::Value(prefix()));
  }

 private:
  rt::BlockRef key_;
};

// "+": the list emptied, then every record of the list marked up to the limit; the table stays on
// the record it was on.
void markAll(PrefixCursor& cursor) {
  const uint32_t here = table().recNo();
  // Starting from none avoids marking a record twice and puts the marks in list order.
  marked().clear();
  cursor.goTop();
  while (cursor.holds()) {
    // Tested before each mark, so in a list of 5000 records the first 4096 are marked and the
    // message appears once.
    if (marked().size() >= kMarkLimit) {
      tellMarkLimit();
      break;
    }
    marked().push_back(static_cast<long>(table().recNo()));
    if (cursor.skip(1) != 1) break;
  }
  table().goTo(here);
}

// Hands over the marks in marking order and forgets them, so a second call gives an empty array.
rt::ArrayRef takeMarked() {
  rt::ArrayRef out = rt::Array::make();
  for (long r : marked()) out->add(rt::Value(static_cast<double>(r), 0));
  marked().clear();
  return out;
}

}  // namespace

// Returns the marked record numbers; the array is empty after Esc, and also after Enter when
// nothing was marked. The request holds the typed prefix, the start key, the search column, the
// index order and the scope's prefix, so members 4 and 5 differ in meaning from KVORBROWSE's
// request. A single-pass list has no typed search.
rt::ArrayRef CHOSEBROWSE(const rt::Value& top, const rt::Value& left, const rt::Value& bottom,
                         const rt::Value& right, const rt::Value& columns, const rt::Value& seekSpec,
                         const rt::Value& titlesValue, const rt::Value& alignment, const rt::Value&,
                         const rt::Value& singlePass) {
  const std::string saved = scr().save(0, 0, scr().maxRow(), scr().maxCol());
  const std::string colour = scr().colourText();
  const bool oneGo = singlePass.isLogical() && singlePass.logical();
  const std::string fixed = textOf(member(seekSpec, 1));
  const std::string startKey = textOf(member(seekSpec, 2));
  int searchColumn = member(seekSpec, 3).isNumber() ? static_cast<int>(member(seekSpec, 3).num()) : 1;
  const bool ordered = workAreas().orders().count() > 0;
  // Has to come before the seeks, which use the active order's keys. The order is not put back
  // here; MYLISTCHOOSE does that for its callers.
  if (ordered && member(seekSpec, 4).isNumber())
    workAreas().orders().setOrder(size_t(std::max(0.0, member(seekSpec, 4).num())));
  const rt::Value& prefixSpec = member(seekSpec, 5);
  const std::string prefix =
      ordered ? textOf(prefixSpec.isBlock() ? prefixSpec.block()->call() : prefixSpec) : std::string();
  if (ordered && !startKey.empty()) {
    if (!workAreas().orders().seek(rt::Value(startKey), false)) table().goTop();
  } else {
    table().goTop();
  }
  if (!prefix.empty()) workAreas().orders().seek(rt::Value(prefix), true);
  PrefixCursor cursor(prefix);
  if (!cursor.holds()) {
    if (prefix.empty()) {
      cursor.settleForward();
    } else {  // nothing begins with the prefix: an empty list, standing at the end
      table().goBottom();
      if (!table().eof()) table().skip(1);
    }
  }

  const ColumnValues values(columns);
  auto sample = [&](size_t i) { return values.sample(i); };
  Titles titles = titlesValue.isNil() ? Titles{} : titlesOf(titlesValue);
  // When the caller gives no footer, the window explains its marking keys.
  if (titles.footer.empty())
    titles.footer = splitLines(
        "Spacja zaznacz/ odwołaj;+      zaznacz wszystko;-      odwołaj wszystko;Enter  zatwierdź  wybór;"
        "Esc    przerwij   wybór"_cp852);
  // Two more columns for the marker column and its separator.
  Layout layout =
      openPickWindow(columns, titles, top, left, bottom, right, static_cast<long>(table().recCount()), 0,
                     alignment.isNumber() ? static_cast<int>(alignment.num()) : 0, sample, 2);
  const int cols = static_cast<int>(values.size());
  searchColumn = std::clamp(searchColumn, 1, std::max(cols, 1));
  const std::string searchPicture = cols ? textOf(member(columns.array()->get(size_t(searchColumn)), 3)) : "";
  ui::Browse b(layout.listTop, 1, layout.listBottom, layout.cols - 2);
  b.setColour(scr().colourText());
  // Read anew whenever a row is drawn, from the record the browse stands on for that row. A
  // changed mark therefore shows once its row is refreshed.
  b.addColumn(
      {"",
       [] { return rt::Value(!table().eof() && isMarked(static_cast<long>(table().recNo())) ? ">" : " "); },
       "", 1, ""});
  values.addTo(b, columns);
  b.setFrozen(frozenRun(columns));
  b.attach(cursor);
  // The marker is column 1, so the caller's columns are shifted by one.
  b.setColPos(searchColumn + 1);
  std::string typed;
  const AllEvents mouse;
  for (;;) {
    b.forceStable();
    {
      std::string shown = typed.empty() ? "" : cellText(rt::Value(fixed + typed), searchPicture);
      showTyped(layout, 1, layout.cols - 2, shown, std::string("─"_cp852));
      showEdgeMarks(layout, b, std::string(1, char(24)), std::string(1, char(25)));
    }
    term::Event e = keys().waitEvent(0);
    const int key = e.key;
    // Space, "+" and "-" lie within this range, so marking does not clear the search text, though
    // the branches below keep them from being typed.
    if (key != term::K_BS && !(key >= 32 && key <= 175)) typed.clear();
    if (key == term::K_ESC) {
      // Drops the marks set beforehand by SETCHECK as well, so the caller gets an empty array.
      marked().clear();
      break;
    }
    if (key == term::K_ENTER) break;
    if (commonMove(b, key)) continue;
    if (key == term::K_SPACE) {
      if (!table().eof()) toggleMark(static_cast<long>(table().recNo()));
      b.refreshCurrent();
      continue;
    }
    if (key == '+') {
      markAll(cursor);
      b.refreshAll();
      continue;
    }
    if (key == '-') {
      marked().clear();
      b.refreshAll();
      continue;
    }
    if (key == term::K_BS) {
      // In a single-pass list backspace closes the window with the marks kept, as Enter does.
      if (oneGo) break;
      if (typed.empty()) continue;
      typed.pop_back();
    } else if (key >= 33 && key <= 175 && !oneGo) {
      std::string c(1, static_cast<char>(key));
      typed += searchPicture.find('!') != std::string::npos ? rt::UPPER(c) : c;
    } else {
      continue;
    }
    if (!typed.empty() && ordered && !table().eof()) {
      lookFor(b, cursor, fixed + typed);
      b.refreshAll();
    }
  }
  BROWSEEPILOG();
  scr().setColour(colour);
  scr().restore(0, 0, scr().maxRow(), scr().maxCol(), saved);
  return takeMarked();
}

rt::ArrayRef MYLISTCHOOSE(const rt::Value& top, const rt::Value& left, const rt::Value& bottom,
                          const rt::Value& right, const rt::Value& columns, const rt::Value& seekSpec,
                          const rt::Value& titles, const rt::Value& alignment, const rt::Value& flag,
                          const rt::Value& singlePass) {
  // CHOSEBROWSE may switch to the order named in the request, so the caller's order is noted first
  // and set again afterwards.
  const size_t order = workAreas().orders().count() > 0 ? workAreas().orders().order() : 0;
  const std::string colour = scr().colourText();
  rt::ArrayRef chosen = CHOSEBROWSE(top, left, bottom, right, columns, seekSpec, titles,
                                    alignment.isNil() ? rt::Value(0) : alignment,
                                    flag.isNil() ? rt::Value(true) : flag, singlePass);
  if (workAreas().orders().count() > 0) workAreas().orders().setOrder(order);
  scr().setColour(colour);
  return chosen;
}

// Sets the marks with which the next CHOSEBROWSE opens, replacing earlier ones; something that is
// no array just clears them. The returned copy holds every element, while members that are not
// numbers or come after the limit is reached are left unmarked.
rt::ArrayRef SETCHECK(const rt::Value& records) {
  rt::ArrayRef copy = rt::Array::make();
  marked().clear();
  if (records.isArray())
    for (const rt::Value& r : records.array()->items()) {
      copy->add(r);
      if (r.isNumber() && marked().size() < kMarkLimit) marked().push_back(static_cast<long>(r.num()));
    }
  return copy;
}

// Lets a field be filled from a list. Member 5 of the list box is either an index order or the
// block giving the field's value, and without a number order 1 is used.
void MYLISTBOX(ui::Get& field, const rt::Value& top, const rt::Value& left, const rt::Value& bottom,
               const rt::Value& right, const rt::Value& columns, const rt::Value& listBox, int rows) {
  const rt::Value& orderOrBlock = member(listBox, 5);
  const rt::Value& valueBlock = member(listBox, 6);
  if (workAreas().orders().count() > 0)
    workAreas().orders().setOrder(orderOrBlock.isNumber() ? size_t(std::max(0.0, orderOrBlock.num())) : 1);
  rt::Value t = top, l = left, bt = bottom, r = right;
  // One missing edge has all four computed, so the edges that were given are not used then.
  if (!top.isNumber() || !left.isNumber() || !bottom.isNumber() || !right.isNumber()) {
    int width = 0;
    bool tooWide = false;
    rt::ArrayRef w = UST_WSP(columns, rows, width, tooWide);
    t = w->get(1);
    l = w->get(2);
    bt = w->get(3);
    r = w->get(4);
  }
  // The trimmed text of the field is the start key, so the list opens on the record already
  // entered, or at the top when the field is blank or the key is not found. Member 7 becomes the
  // scope.
  const rt::Value seek(
      rt::Array::of({member(listBox, 1), rt::Value(rt::TRIM(field.buffer())),
                     member(listBox, 3).isNil() ? rt::Value(1) : member(listBox, 3), member(listBox, 7)}));
  const int record = KVORBROWSE(t, l, bt, r, columns, seek);
  // After Esc, or from an empty list, the field keeps its value.
  if (record == 0) return;
  // The block below reads its value from the current record, so the chosen one must be current
  // first.
  table().goTo(static_cast<uint32_t>(record));
  // A block in member 5 goes before the one in member 6. When neither is a block, the choice only
  // moves the table.
  const rt::Value& chosenValue = orderOrBlock.isBlock() ? orderOrBlock : valueBlock;
  if (chosenValue.isBlock()) {
    field.varPut(chosenValue.block()->call());
    // The variable was changed behind the field's edit buffer, so the buffer is loaded again
    // before it is shown.
    field.reset();
    field.display();
  }
}

}  // namespace kvor
