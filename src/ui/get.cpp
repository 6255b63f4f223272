/*
 * Carries one input field from taking the focus to leaving it. Taking the focus reads the variable
 * through the block into a buffer laid out by an EditPicture; moves and edits then touch only that
 * buffer and the cursor, and assign writes the result back. Losing the focus drops the buffer
 * without storing it, so assign has to come first. The picture object exists only while focused,
 * which is why the edits test hasFocus_ before using it. Positions count from 1 here but from 0 in
 * EditPicture, hence the many p - 1.
 */
#include "ui/get.h"

#include <algorithm>

#include "rt/picture.h"
#include "rt/sets.h"
#include "rt/transform.h"
#include "term/colour.h"
#include "term/terminal.h"

namespace ui {

Get::Get(int row_, int col_, rt::BlockRef block, std::string name_, std::string picture, std::string colour)
    : row(row_),
      col(col_),
      name(std::move(name_)),
      block_(std::move(block)),
      picture_(std::move(picture)),
      colour_(std::move(colour)) {}

void Get::setPicture(std::string picture) {
  picture_ = std::move(picture);
  if (hasFocus_) {
    // The buffer is filled from the variable again, so edits not yet assigned are lost. The mask
    // must be rebuilt first, as both the buffer and the cursor position depend on it.
    edit_ = std::make_unique<EditPicture>(original_, picture_);
    buffer_ = edit_->bufferOf(varGet());
    pos_ = firstEditable();
    offset_ = 0;
  }
}

rt::Value Get::varGet() const { return block_ ? block_->call() : rt::Value(); }

void Get::varPut(const rt::Value& v) {
  if (block_) block_->call(v);
}

int Get::decPos() const {
  if (!edit_ || edit_->decimalPos() == std::string::npos) return 0;
  return static_cast<int>(edit_->decimalPos()) + 1;
}

bool Get::setTypeOut(bool flag) {
  bool was = typeOut_;
  typeOut_ = flag;
  return was;
}

bool Get::badDate() const { return edit_ && edit_->badDate(buffer_); }

// Without the focus there is no picture object, so a temporary one is built from the current value
// just to learn the type.
char Get::type() const { return edit_ ? edit_->type() : EditPicture(varGet(), picture_).type(); }

// --- focus and the variable ---

void Get::setFocus() {
  original_ = varGet();
  edit_ = std::make_unique<EditPicture>(original_, picture_);
  // The buffer must be filled before firstEditable runs, because the search for positions stops at
  // the buffer's length.
  buffer_ = edit_->bufferOf(original_);
  hasFocus_ = true;
  changed_ = typeOut_ = rejected_ = false;
  clear_ = edit_->clearsOnFirstKey();
  offset_ = 0;
  pos_ = firstEditable();
  display();
}

void Get::killFocus() {
  // Cleared before display so that the variable's formatted value is drawn instead of the buffer.
  hasFocus_ = false;
  edit_.reset();
  buffer_.clear();
  pos_ = 0;
  offset_ = 0;
  display();
}

void Get::updateBuffer() {
  if (!hasFocus_) return;
  // The cursor stays where it is, unlike in reset.
  buffer_ = edit_->bufferOf(varGet());
  display();
}

void Get::assign() {
  if (!hasFocus_ || edit_->badDate(buffer_)) return;
  varPut(edit_->valueOf(buffer_, original_));
}

void Get::undo() {
  if (!hasFocus_) return;
  // The variable itself is restored too, since assign may already have overwritten it.
  varPut(original_);
  buffer_ = edit_->bufferOf(original_);
  changed_ = false;
  display();
}

void Get::reset() {
  if (!hasFocus_) return;
  buffer_ = edit_->bufferOf(varGet());
  pos_ = firstEditable();
  offset_ = 0;
  typeOut_ = false;
  display();
}

void Get::setBuffer(std::string_view text) {
  if (!hasFocus_) return;
  rt::Value value{std::string(text)};
  // Built from a text, so the field's type is C from here until the picture is next read against
  // another value.
  edit_ = std::make_unique<EditPicture>(value, picture_);
  buffer_ = edit_->bufferOf(value);
  pos_ = std::clamp(pos_, 1, std::max(1, static_cast<int>(buffer_.size())));
  offset_ = std::min(offset_, std::max(0, pos_ - 1));
  display();
}

// --- positions ---

int Get::firstEditable() const { return nextEditable(0) ? nextEditable(0) : 1; }

int Get::lastEditable() const {
  for (int p = static_cast<int>(buffer_.size()); p > 0; --p)
    if (edit_->editable(size_t(p - 1))) return p;
  return 1;
}

int Get::nextEditable(int pos) const {
  if (!edit_) return 0;
  for (int p = pos + 1; p <= static_cast<int>(buffer_.size()); ++p)
    if (edit_->editable(size_t(p - 1))) return p;
  return 0;
}

int Get::prevEditable(int pos) const {
  if (!edit_) return 0;
  for (int p = pos - 1; p > 0; --p)
    if (edit_->editable(size_t(p - 1))) return p;
  return 0;
}

// Looks one position ahead until a fixed character or the buffer's end: under "99-99" the run of
// position 1 ends at 2 and that of position 4 at 5. Inserting and deleting shift characters only
// within such a run.
int Get::runEnd(int pos) const {
  int p = pos;
  while (p < static_cast<int>(buffer_.size()) && edit_->editable(size_t(p))) ++p;
  return p;
}

// --- moves ---

void Get::setPos(int pos) {
  if (!hasFocus_) return;
  pos_ = std::clamp(pos, 1, std::max(1, static_cast<int>(buffer_.size())));
  clear_ = false;
  display();
}

void Get::home() {
  if (!hasFocus_) return;
  typeOut_ = clear_ = false;
  pos_ = firstEditable();
  display();
}

void Get::end() {
  if (!hasFocus_) return;
  typeOut_ = clear_ = false;
  int last = 0;
  for (int p = firstEditable(); p > 0; p = nextEditable(p))
    if (buffer_[size_t(p - 1)] != ' ') last = p;
  if (last == 0) {
    pos_ = firstEditable();
  } else {
    // The cursor goes just behind the last non-blank, ready to append: "AB   " gives position 3. A
    // full field keeps it on the last character.
    int after = nextEditable(last);
    pos_ = after ? after : last;
  }
  display();
}

void Get::left() {
  if (!hasFocus_) return;
  // Moving the cursor means the present content is to be edited, so the next key must no longer
  // empty the field.
  clear_ = false;
  int p = prevEditable(pos_);
  typeOut_ = p == 0;
  if (p) pos_ = p;
  display();
}

void Get::right() {
  if (!hasFocus_) return;
  clear_ = false;
  int p = nextEditable(pos_);
  typeOut_ = p == 0;
  if (p) pos_ = p;
  display();
}

void Get::wordLeft() {
  if (!hasFocus_) return;
  typeOut_ = clear_ = false;
  auto charAt = [&](int p) { return buffer_[size_t(p - 1)]; };
  // Blanks are skipped first, then the word is followed to its start: in "ab cd" position 5 leads
  // to 4, and 4 leads to 1.
  int p = prevEditable(pos_);
  while (p && charAt(p) == ' ') p = prevEditable(p);
  while (p && prevEditable(p) && charAt(prevEditable(p)) != ' ') p = prevEditable(p);
  if (p) pos_ = p;
  display();
}

void Get::wordRight() {
  if (!hasFocus_) return;
  typeOut_ = clear_ = false;
  auto charAt = [&](int p) { return buffer_[size_t(p - 1)]; };
  // Passes the rest of this word and the blanks after it, so "ab cd" goes from 1 to 4; with no
  // further word the cursor stays.
  int p = pos_;
  while (p && charAt(p) != ' ') p = nextEditable(p);
  while (p && charAt(p) == ' ') p = nextEditable(p);
  if (p) pos_ = p;
  display();
}

void Get::toDecPos() {
  if (!hasFocus_ || edit_->type() != 'N') return;
  clear_ = typeOut_ = false;
  int point = decPos();
  int wholeEnd = point ? point - 1 : static_cast<int>(buffer_.size());
  // The whole part's characters move right against the point.
  std::string kept;
  for (int p = 1; p <= wholeEnd; ++p)
    if (edit_->editable(size_t(p - 1)) && buffer_[size_t(p - 1)] != ' ') kept += buffer_[size_t(p - 1)];
  // Filling from the right takes the kept characters from their end and leaves the blanks on the
  // left: "12   .00" becomes "   12.00", with the cursor on position 7.
  for (int p = wholeEnd; p >= 1; --p) {
    if (!edit_->editable(size_t(p - 1))) continue;
    buffer_[size_t(p - 1)] = kept.empty() ? ' ' : kept.back();
    if (!kept.empty()) kept.pop_back();
  }
  int next = point ? nextEditable(point) : 0;
  pos_ = next ? next : lastEditable();
  display();
}

// --- edits ---

void Get::clearIfFirstKey() {
  if (!clear_) return;
  clear_ = false;
  for (size_t i = 0; i < buffer_.size(); ++i)
    if (edit_->editable(i)) buffer_[i] = EditPicture::kBlank;
  pos_ = firstEditable();
}

// Expects a character that accept has already passed. After the last editable position the cursor
// stays and typeOut_ is set.
void Get::store(int pos, char c) {
  buffer_[size_t(pos - 1)] = c;
  changed_ = true;
  int next = nextEditable(pos);
  typeOut_ = next == 0;
  if (next) pos_ = next;
}

void Get::insert(unsigned char ch) {
  if (!hasFocus_ || buffer_.empty()) return;
  // Checked before clearing, so that a refused key does not empty the field.
  auto c = edit_->accept(size_t(pos_ - 1), ch);
  rejected_ = !c;
  if (!c) return;
  clearIfFirstKey();
  // Clearing may have moved the cursor to a position with another template character, so the key
  // is judged again there.
  c = edit_->accept(size_t(pos_ - 1), ch);
  if (!c) return;
  // Copies from the run's end backwards so that nothing is overwritten before it has moved. The
  // run's last character drops out: x typed at position 2 of "abcd" gives "axbc".
  for (int p = runEnd(pos_); p > pos_; --p) buffer_[size_t(p - 1)] = buffer_[size_t(p - 2)];
  store(pos_, *c);
  display();
}

void Get::overStrike(unsigned char ch) {
  if (!hasFocus_ || buffer_.empty()) return;
  auto c = edit_->accept(size_t(pos_ - 1), ch);
  rejected_ = !c;
  if (!c) return;
  clearIfFirstKey();
  c = edit_->accept(size_t(pos_ - 1), ch);
  if (!c) return;
  store(pos_, *c);
  display();
}

void Get::type(unsigned char ch) {
  if (rt::sets().insert)
    insert(ch);
  else
    overStrike(ch);
}

void Get::deleteChar() {
  if (!hasFocus_ || buffer_.empty() || !edit_->editable(size_t(pos_ - 1))) return;
  clear_ = typeOut_ = false;
  int end = runEnd(pos_);
  // Only this run closes up: deleting at position 1 of "ab-cd", with the dash fixed, gives "b
  // -cd".
  for (int p = pos_; p < end; ++p) buffer_[size_t(p - 1)] = buffer_[size_t(p)];
  buffer_[size_t(end - 1)] = EditPicture::kBlank;
  changed_ = true;
  display();
}

void Get::backspace() {
  if (!hasFocus_) return;
  int p = prevEditable(pos_);
  if (!p) return;
  pos_ = p;
  // The qualified call bypasses a derived field's override, so just one character is deleted.
  Get::deleteChar();
}

void Get::delWordLeft() {
  if (!hasFocus_) return;
  auto before = [&]() {
    int p = prevEditable(pos_);
    // The zero byte stands for no position to the left and ends both loops below.
    return p ? buffer_[size_t(p - 1)] : '\0';
  };
  while (before() == ' ') backspace();
  while (before() != '\0' && before() != ' ') backspace();
}

void Get::delWordRight() {
  if (!hasFocus_ || buffer_.empty()) return;
  // Each delete pulls the run left, so the count bounds the loops.
  int room = runEnd(pos_) - pos_ + 1;
  auto here = [&]() { return buffer_[size_t(pos_ - 1)]; };
  int n = room;
  while (n-- > 0 && here() != ' ') Get::deleteChar();
  n = room;
  while (n-- > 0 && here() == ' ' && runEnd(pos_) > pos_) {
    // A blank tail would look the same after each delete, so the loop stops there. From position
    // 1, "ab cd" ends as "cd" followed by three blanks.
    bool restBlank = true;
    for (int p = pos_; p <= runEnd(pos_); ++p) restBlank = restBlank && buffer_[size_t(p - 1)] == ' ';
    if (restBlank) break;
    Get::deleteChar();
  }
}

void Get::delEnd() {
  if (!hasFocus_ || buffer_.empty()) return;
  clear_ = typeOut_ = false;
  // Runs to the buffer's end across fixed characters, not just to the end of the current run.
  for (size_t i = size_t(pos_ - 1); i < buffer_.size(); ++i)
    if (edit_->editable(i)) buffer_[i] = EditPicture::kBlank;
  changed_ = true;
  display();
}

// --- display ---

std::string Get::shownText() const {
  if (hasFocus_) {
    int width = displayWidth();
    return buffer_.substr(size_t(offset_), size_t(width));
  }
  rt::Value v = varGet();
  if (!(v.isText() || v.isNumber() || v.isDate() || v.isLogical())) return {};
  return rt::TRANSFORM(v, picture_);
}

int Get::displayWidth() const {
  // shownText asks for this width only while focused, so the two methods do not call each other
  // endlessly.
  if (!hasFocus_) return static_cast<int>(shownText().size());
  int width = static_cast<int>(buffer_.size());
  int scroll = edit_->scroll();
  return scroll > 0 ? std::min(scroll, width) : width;
}

// With col 10 and offset_ 5, position 8 falls on column 12.
int Get::columnOf(int pos) const { return col + (pos - 1 - offset_); }

void Get::followScroll() {
  int width = displayWidth();
  if (width <= 0) return;
  if (pos_ - 1 < offset_) offset_ = pos_ - 1;
  // Scrolls just far enough to put the cursor in the last cell: width 5 and position 8 give
  // offset_ 3.
  if (pos_ - 1 >= offset_ + width) offset_ = pos_ - width;
}

void Get::display() {
  if (!term::hasTerminal()) return;
  term::Screen& screen = term::terminal().screen();
  term::ColourSpec colours = screen.colour();
  term::Attr unfocused = colours.pairs[term::kUnselected];
  term::Attr focused = colours.pairs[term::kEnhanced];
  if (!colour_.empty()) {
    term::ColourSpec own = term::parseColourSpec(colour_, term::ColourSpec{});
    unfocused = own.pairs[0];
    // A colour setting with a single pair changes only the unfocused look; the focused one stays
    // the screen's enhanced colour.
    if (colour_.find(',') != std::string::npos) focused = own.pairs[1];
  }
  // Must come before drawing, since both the visible text and the cursor column depend on offset_.
  if (hasFocus_) followScroll();
  screen.put(row, col, shownText(), hasFocus_ ? focused : unfocused);
  if (hasFocus_) screen.setCursor(row, columnOf(pos_));
}

}  // namespace ui
