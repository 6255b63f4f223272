// The multi-line text editor: a window over the lines of a text word-wrapped at a line length,
// in read-only or editing mode.  Keys: arrows, Home, End, PgUp, PgDn, Ctrl+PgUp (start of the
// text), Ctrl+PgDn (end), Ctrl+Left and Ctrl+Right (words), Enter, Backspace, Del, Ctrl+Y (delete
// the line), Ctrl+T (delete the word right), Ins (insert mode), Tab (blanks to the next stop of
// four), Ctrl+W (leave keeping the edits), Esc (leave dropping them).  A user function, when given,
// is called at the start, when idle and with every key the editor does not move or edit by itself
// (Esc, Ctrl+W, Ins, Ctrl+Y, Ctrl+T and unknown keys); its answer is the default action, "ignore"
// or a key code the editor then acts on.  Hot keys run inside the editor's wait.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/memo_text.h"

namespace ui {

enum class MemoMode { Start, Idle, KeyException };

struct MemoState {
  MemoMode mode = MemoMode::Idle;
  int key = 0;           // the key of a KeyException
  bool changed = false;  // the text was edited
  int line = 1;          // cursor, 1-based line and column
  int col = 1;
  int lineCount = 0;
};

struct MemoAnswer {
  enum class Kind { Default, Ignore, Key };
  Kind kind = Kind::Default;
  int key = 0;

  static MemoAnswer byDefault() { return {}; }
  static MemoAnswer ignore() { return {Kind::Ignore, 0}; }
  static MemoAnswer act(int key) { return {Kind::Key, key}; }
};

class MemoEditor {
 public:
  using UserFunction = std::function<MemoAnswer(MemoState&)>;

  // lineLength 0 wraps at the window's width.
  MemoEditor(int top, int left, int bottom, int right, std::string text, bool editing, int lineLength = 0);

  void setUserFunction(UserFunction fn) { user_ = std::move(fn); }

  // Runs the editor; true when it was left by Ctrl+W (the edits kept).
  bool run();
  // The stored text: after Esc the text as it came in.
  const std::string& text() const { return result_; }
  bool changed() const { return changed_; }
  int line() const { return line_ + 1; }
  int col() const { return col_ + 1; }
  int lineCount() const { return static_cast<int>(lines_.size()); }

 private:
  enum class Exit { None, Save, Abandon };

  // The paragraph around the cursor: its first and last line and the cursor's offset in it.
  struct Para {
    size_t first, last;
    std::string text;
    size_t offset;
  };
  Para paragraph() const;
  // Replaces the paragraph's lines by text wrapped anew; the cursor goes to offset in it.
  void rewrap(const Para& p, const std::string& text, size_t offset, bool keepHardEnd = true);

  bool isOwnKey(int key) const;
  MemoAnswer ask(MemoMode mode, int key);
  Exit perform(int key);
  void move(int key);
  void edit(int key);
  void typeChar(unsigned char c);
  void newLine();
  void backspace();
  void deleteChar();
  void deleteLine();
  void deleteWordRight();
  void joinWithNext(const Para& p);
  void settleCursor();
  void draw();

  int top_, left_, bottom_, right_;
  int width_;  // word-wrap line length
  bool editing_;
  UserFunction user_;
  std::string original_;         // the text as it came in
  std::string result_;           // what text() gives
  std::vector<MemoLine> lines_;  // never empty
  size_t line_ = 0;              // cursor line, from 0
  size_t col_ = 0;               // cursor column in the line, from 0
  size_t wantCol_ = 0;           // column Up and Down aim for
  size_t firstLine_ = 0;         // line on the window's first row
  size_t firstCol_ = 0;          // column on the window's first column
  bool changed_ = false;
};

}  // namespace ui
