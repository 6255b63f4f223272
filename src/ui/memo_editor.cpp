/*
 * Edits a text held as wrapped lines, where a soft flag marks a line whose paragraph goes on
 * below. The run loop draws, waits for a key and passes it to perform, directly or after the user
 * function has answered. Most edits work on a whole paragraph: its lines are glued into one string
 * with the cursor as an offset, the string is changed, and rewrap replaces the lines and places
 * the cursor again. lines_ must keep at least one entry, since the cursor code indexes it
 * unchecked.
 */
#include "ui/memo_editor.h"

#include <algorithm>

#include "rt/sets.h"
#include "rt/strings.h"
#include "term/keys.h"
#include "term/terminal.h"

namespace ui {

namespace {

inline constexpr int kCtrlY = 25;  // delete the line
inline constexpr int kCtrlT = 20;  // delete the word right
inline constexpr int kCtrlW = 23;  // leave keeping the edits
inline constexpr int kTabStop = 4;

}  // namespace

// The far edges are clamped so that the window has at least one row and one column. With
// lineLength 0, columns 10 to 49 wrap at 40. result_ copies original_, not text, which has been
// moved from by then; this relies on original_ being declared first.
MemoEditor::MemoEditor(int top, int left, int bottom, int right, std::string text, bool editing,
                       int lineLength)
    : top_(top),
      left_(left),
      bottom_(std::max(top, bottom)),
      right_(std::max(left, right)),
      width_(lineLength > 0 ? lineLength : std::max(left, right) - left + 1),
      editing_(editing),
      original_(std::move(text)),
      result_(original_) {
  lines_ = splitMemo(original_, width_);
}

// --- paragraphs ---

MemoEditor::Para MemoEditor::paragraph() const {
  Para p{line_, line_, {}, 0};
  while (p.first > 0 && lines_[p.first - 1].soft) --p.first;
  while (p.last + 1 < lines_.size() && lines_[p.last].soft) ++p.last;
  // The offset is taken before the line is appended, when p.text holds just the lines above. With
  // "one " soft, "two" below it and the cursor at column 1 of "two", it is 4 + 1 = 5 in "one two".
  for (size_t i = p.first; i <= p.last; ++i) {
    if (i == line_) p.offset = p.text.size() + col_;
    p.text += lines_[i].text;
  }
  return p;
}

// p must describe lines_ as it stands now, because its line numbers choose what is erased. Any
// insert or erase in between makes an older Para useless.
void MemoEditor::rewrap(const Para& p, const std::string& text, size_t offset, bool keepHardEnd) {
  // Read before the erase removes that line. The last new line takes over its flag, unless the
  // caller asks for a hard end with keepHardEnd false.
  bool endsSoft = keepHardEnd ? lines_[p.last].soft : false;
  std::vector<std::string> wrapped = wrapParagraph(text, width_);
  std::vector<MemoLine> fresh;
  for (size_t i = 0; i < wrapped.size(); ++i)
    fresh.push_back({wrapped[i], i + 1 < wrapped.size() || endsSoft});
  lines_.erase(lines_.begin() + long(p.first), lines_.begin() + long(p.last) + 1);
  lines_.insert(lines_.begin() + long(p.first), fresh.begin(), fresh.end());
  // The cursor goes to the line holding the offset; the end of a wrapped line is the next one's start.
  size_t at = 0;
  // With new lines of 4 and 3 characters, offset 4 is not below 0 + 4 and so becomes column 0 of
  // the second line; offset 7 stays on the last line as column 3.
  for (size_t k = 0; k < fresh.size(); ++k) {
    size_t len = fresh[k].text.size();
    if (offset < at + len || k + 1 == fresh.size()) {
      line_ = p.first + k;
      col_ = std::min(offset - at, len);
      break;
    }
    at += len;
  }
  wantCol_ = col_;
  changed_ = true;
}

// --- edits ---

void MemoEditor::typeChar(unsigned char c) {
  Para p = paragraph();
  std::string text = p.text;
  // Overstrike needs a character under the cursor. At the end of a line the new one is inserted
  // even with insert mode off, so it replaces nothing on the next line.
  bool overwrite = !rt::sets().insert && col_ < lines_[line_].text.size();
  if (overwrite)
    text[p.offset] = static_cast<char>(c);
  else
    text.insert(p.offset, 1, static_cast<char>(c));
  rewrap(p, text, p.offset + 1);
}

void MemoEditor::newLine() {
  if (!rt::sets().insert) {
    // Overstrike: Enter only goes to the next line, making one at the end of the text.
    if (line_ + 1 == lines_.size()) {
      // The old last line must end hard, or the empty line added after it would count as part of
      // its paragraph.
      lines_.back().soft = false;
      lines_.push_back({});
      changed_ = true;
    }
    ++line_;
    col_ = wantCol_ = 0;
    return;
  }
  Para p = paragraph();
  std::string head = p.text.substr(0, p.offset), tail = p.text.substr(p.offset);
  // Kept now, because the rewrap of the head erases the line that holds this flag.
  bool endsSoft = lines_[p.last].soft;
  // The offset is the whole length of the head, so the cursor lands on its last line and line_
  // tells where the tail has to start. "abcd" split at 2 becomes "ab" with a hard end and "cd"
  // below it, with the cursor at column 0 of "cd".
  rewrap(p, head, head.size(), false);
  size_t headEnd = line_;
  Para rest{headEnd + 1, headEnd + 1, tail, 0};
  // An empty line for the second rewrap to replace; it also hands on the flag of the old
  // paragraph's end.
  lines_.insert(lines_.begin() + long(rest.first), MemoLine{"", endsSoft});
  rewrap(rest, tail, 0);
}

// Merges p with the paragraph below it and leaves the cursor at the seam; at the end of the text
// it does nothing. The cursor is moved down only because paragraph() measures from it, and rewrap
// then sets it to the length of p's text.
void MemoEditor::joinWithNext(const Para& p) {
  if (p.last + 1 >= lines_.size()) return;
  Para both = p;
  line_ = p.last + 1;
  col_ = 0;
  Para next = paragraph();
  both.last = next.last;
  rewrap(both, p.text + next.text, p.text.size());
}

void MemoEditor::backspace() {
  Para p = paragraph();
  // The offset counts across soft breaks, so at column 0 of a wrapped line this removes the last
  // character of the line above. Only at the start of a paragraph is there a hard break to remove.
  if (p.offset > 0) {
    std::string text = p.text;
    text.erase(p.offset - 1, 1);
    rewrap(p, text, p.offset - 1);
  } else if (p.first > 0) {
    line_ = p.first - 1;
    col_ = lines_[line_].text.size();
    joinWithNext(paragraph());
  }
}

void MemoEditor::deleteChar() {
  Para p = paragraph();
  // At the end of a soft line the offset is still inside the paragraph, so the first character of
  // the next line goes. Only at the paragraph's end is the next one pulled up.
  if (p.offset < p.text.size()) {
    std::string text = p.text;
    text.erase(p.offset, 1);
    rewrap(p, text, p.offset);
  } else {
    joinWithNext(p);
  }
}

void MemoEditor::deleteWordRight() {
  Para p = paragraph();
  if (p.offset >= p.text.size()) return joinWithNext(p);
  // Takes the rest of the word and then the blanks after it: "one two" at offset 1 becomes "otwo".
  // On a blank the first loop stops at once and only blanks go.
  size_t end = p.offset;
  while (end < p.text.size() && p.text[end] != ' ') ++end;
  while (end < p.text.size() && p.text[end] == ' ') ++end;
  std::string text = p.text;
  text.erase(p.offset, end - p.offset);
  rewrap(p, text, p.offset);
}

void MemoEditor::deleteLine() {
  changed_ = true;
  if (lines_.size() == 1) {
    // Emptied rather than erased, so that lines_ keeps its one entry.
    lines_[0] = {};
    col_ = wantCol_ = 0;
    return;
  }
  // The last line of a paragraph takes its break with it; the line before then ends the paragraph.
  bool wasLast = !lines_[line_].soft;
  lines_.erase(lines_.begin() + long(line_));
  if (wasLast && line_ > 0 && lines_[line_ - 1].soft) lines_[line_ - 1].soft = false;
  if (line_ >= lines_.size()) line_ = lines_.size() - 1;
  col_ = 0;
  Para p = paragraph();
  // The lines around the gap may now fit together differently, so the paragraph is wrapped again.
  // That can leave the cursor in the middle of a line, hence the column is reset once more
  // afterwards.
  rewrap(p, p.text, p.offset);
  col_ = wantCol_ = 0;
}

void MemoEditor::edit(int key) {
  switch (key) {
    case term::K_ENTER:
      newLine();
      break;
    case term::K_BS:
      backspace();
      break;
    case term::K_DEL:
      deleteChar();
      break;
    case kCtrlY:
      deleteLine();
      break;
    case kCtrlT:
      deleteWordRight();
      break;
    case term::K_TAB: {
      // At column 5 this is 4 - 5 % 4 = 3 blanks, up to column 8; on a stop it is a full 4.
      int blanks = kTabStop - static_cast<int>(col_) % kTabStop;
      bool insert = rt::sets().insert;
      // The insert setting is shared by the whole program. It is switched on so that the blanks
      // push the text along instead of overwriting it, and is put back after the loop.
      rt::sets().insert = true;
      for (int i = 0; i < blanks; ++i) typeChar(' ');
      rt::sets().insert = insert;
      break;
    }
    default:
      if (key >= 32 && key <= 255) typeChar(static_cast<unsigned char>(key));
      break;
  }
}

// --- moves ---

void MemoEditor::move(int key) {
  size_t page = size_t(bottom_ - top_ + 1);
  size_t last = lines_.size() - 1;
  auto len = [&](size_t l) { return lines_[l].text.size(); };
  switch (key) {
    case term::K_UP:
      line_ = line_ > 0 ? line_ - 1 : 0;
      break;
    case term::K_DOWN:
      line_ = std::min(last, line_ + 1);
      break;
    case term::K_PGUP:
      line_ = line_ > page ? line_ - page : 0;
      break;
    case term::K_PGDN:
      line_ = std::min(last, line_ + page);
      break;
    case term::K_CTRL_PGUP:
      line_ = 0, col_ = wantCol_ = 0;
      return;
    case term::K_CTRL_PGDN:
      line_ = last, col_ = wantCol_ = len(last);
      return;
    case term::K_HOME:
      col_ = wantCol_ = 0;
      return;
    case term::K_END:
      col_ = wantCol_ = len(line_);
      return;
    case term::K_LEFT:
      if (col_ > 0) {
        --col_;
      } else if (line_ > 0) {
        --line_;
        col_ = len(line_);
      }
      wantCol_ = col_;
      return;
    case term::K_RIGHT:
      if (col_ < len(line_)) {
        ++col_;
      } else if (line_ < last) {
        ++line_;
        col_ = 0;
      }
      wantCol_ = col_;
      return;
    case term::K_CTRL_LEFT:
    case term::K_CTRL_RIGHT: {
      // Words run across lines: walk the whole text as one run of characters.
      auto at = [&](size_t l, size_t c) { return c < len(l) ? lines_[l].text[c] : ' '; };
      // The end of a line is a position of its own, which at() reads as a blank, so a line break
      // separates words like a space does.
      auto forward = [&]() {
        if (col_ < len(line_)) return ++col_, true;
        if (line_ < last) return ++line_, col_ = 0, true;
        return false;
      };
      auto back = [&]() {
        if (col_ > 0) return --col_, true;
        if (line_ > 0) return --line_, col_ = len(line_), true;
        return false;
      };
      // Right leaves the current word and then skips the blanks: in "one two" column 1 goes to 3
      // and on to 4.
      if (key == term::K_CTRL_RIGHT) {
        while (at(line_, col_) != ' ' && forward()) {
        }
        while (at(line_, col_) == ' ' && forward()) {
        }
      } else {
        // One step back first, so that a cursor already at the start of a word goes to the word
        // before it.
        back();
        while (at(line_, col_) == ' ' && back()) {
        }
        while (true) {
          // Remembers the place before each step, since the start of a word is only known once the
          // step beyond it meets a blank. From column 6 of "one two" the walk reaches 3 and
          // returns to 4.
          size_t l = line_, c = col_;
          if (!back()) break;
          if (at(line_, col_) == ' ') {
            line_ = l, col_ = c;
            break;
          }
        }
      }
      wantCol_ = col_;
      return;
    }
    default:
      return;
  }
  // Reached by the vertical moves only, which leave wantCol_ alone. From column 10 a line of 3
  // characters gives column 3, and a longer line after it gives 10 again.
  col_ = std::min(wantCol_, len(line_));
}

// --- the loop ---

bool MemoEditor::isOwnKey(int key) const {
  // Keys listed here go to perform without asking the user function. Ctrl+Y and Ctrl+T edit too
  // but are left out, so that the function can refuse or replace them.
  switch (key) {
    case term::K_UP:
    case term::K_DOWN:
    case term::K_LEFT:
    case term::K_RIGHT:
    case term::K_HOME:
    case term::K_END:
    case term::K_PGUP:
    case term::K_PGDN:
    case term::K_CTRL_PGUP:
    case term::K_CTRL_PGDN:
    case term::K_CTRL_LEFT:
    case term::K_CTRL_RIGHT:
    case term::K_ENTER:
    case term::K_BS:
    case term::K_DEL:
    case term::K_TAB:
      return true;
    default:
      return key >= 32 && key <= 255;
  }
}

MemoEditor::Exit MemoEditor::perform(int key) {
  switch (key) {
    case term::K_ESC:
      return Exit::Abandon;
    case kCtrlW:
      return Exit::Save;
    case term::K_INS:
      rt::sets().insert = !rt::sets().insert;
      return Exit::None;
    default:
      break;
  }
  bool moveKey = key == term::K_UP || key == term::K_DOWN || key == term::K_LEFT || key == term::K_RIGHT ||
                 key == term::K_HOME || key == term::K_END || key == term::K_PGUP || key == term::K_PGDN ||
                 key == term::K_CTRL_PGUP || key == term::K_CTRL_PGDN || key == term::K_CTRL_LEFT ||
                 key == term::K_CTRL_RIGHT;
  // In read-only mode editing keys end here without effect, while moving, Ins and leaving still
  // work.
  if (moveKey)
    move(key);
  else if (editing_)
    edit(key);
  return Exit::None;
}

// user_ must be set, as calling an empty std::function throws; run() tests it before each call.
MemoAnswer MemoEditor::ask(MemoMode mode, int key) {
  MemoState s;
  s.mode = mode;
  s.key = key;
  s.changed = changed_;
  s.line = line();
  s.col = col();
  s.lineCount = lineCount();
  return user_(s);
}

void MemoEditor::settleCursor() {
  size_t rows = size_t(bottom_ - top_ + 1), cols = size_t(right_ - left_ + 1);
  if (line_ < firstLine_) firstLine_ = line_;
  if (line_ >= firstLine_ + rows) firstLine_ = line_ - rows + 1;
  if (col_ < firstCol_) firstCol_ = col_;
  if (col_ >= firstCol_ + cols) firstCol_ = col_ - cols + 1;
}

void MemoEditor::draw() {
  settleCursor();
  term::Screen& screen = term::terminal().screen();
  term::ScreenBatch batch(screen);
  int cols = right_ - left_ + 1;
  for (int r = 0; r <= bottom_ - top_; ++r) {
    size_t l = firstLine_ + size_t(r);
    std::string text = l < lines_.size() ? lines_[l].text : std::string();
    // substr throws when its start lies past the end, so a line shorter than the sideways scroll
    // is drawn as blanks instead.
    text = firstCol_ < text.size() ? text.substr(firstCol_) : std::string();
    screen.put(top_ + r, left_, rt::PADR(text, cols));
  }
  screen.setCursor(top_ + int(line_ - firstLine_), left_ + int(col_ - firstCol_));
}

bool MemoEditor::run() {
  term::Keyboard& keyboard = term::terminal().keyboard();
  Exit exit = Exit::None;
  // Key 0 stands for no key, at the start and when idle, so a default answer then does nothing.
  // Ignore matches neither test and the loop goes on.
  auto obey = [&](const MemoAnswer& a, int key) {
    if (a.kind == MemoAnswer::Kind::Key) exit = perform(a.key);
    if (a.kind == MemoAnswer::Kind::Default && key != 0) exit = perform(key);
  };
  if (user_) obey(ask(MemoMode::Start, 0), 0);
  while (exit == Exit::None) {
    draw();
    if (user_ && keyboard.nextKey() == 0) {
      obey(ask(MemoMode::Idle, 0), 0);
      if (exit != Exit::None) break;
      // The answer may have moved the cursor or changed the text, so the window is drawn again
      // before the wait.
      draw();
    }
    int key = keyboard.inkeyHot(0);
    if (isOwnKey(key) || !user_)
      exit = perform(key);
    else
      obey(ask(MemoMode::KeyException, key), key);
  }
  // An unedited text goes back as it came, whatever width it was wrapped at before.
  result_ = exit == Exit::Save && changed_ ? joinMemo(lines_) : original_;
  return exit == Exit::Save;
}

}  // namespace ui
