// The input field: a value reached through a get/set block, edited in a buffer under a picture.
// The field knows its place, colours and cursor, and offers the moves and edits a form reader
// applies for the keys it reads; reading keys is the form reader's job, not the field's.  The
// buffer exists while the field has the focus; positions are 1-based as the form layer counts them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "rt/value.h"
#include "ui/edit_picture.h"

namespace ui {

// How the field was left (the form reader reads and sets it).
enum ExitState : int {
  kExitNone = 0,
  kExitUp = 1,
  kExitDown = 2,
  kExitTop = 3,
  kExitBottom = 4,
  kExitEnter = 5,
  kExitWrite = 6,
  kExitEscape = 7,
  kExitWhen = 8,  // refused by the entry condition
};

class Get : public rt::Object {
 public:
  // block: called with no argument gives the value, with one argument stores it.
  Get(int row, int col, rt::BlockRef block, std::string name, std::string picture = {},
      std::string colour = {});

  std::string className() const override { return "GET"; }

  int row = 0;
  int col = 0;
  std::string name;
  rt::Value cargo;
  rt::BlockRef preBlock;   // entry condition, called with (field, flag)
  rt::BlockRef postBlock;  // check on leaving, called with (field, flag)
  int exitState = kExitNone;

  rt::BlockRef block() const { return block_; }
  void setBlock(rt::BlockRef b) { block_ = std::move(b); }
  const std::string& picture() const { return picture_; }
  void setPicture(std::string picture);
  // Colour setting: the first pair unfocused, the second focused; empty takes the screen's
  // unselected and enhanced colours.
  const std::string& colour() const { return colour_; }
  void setColour(std::string colour) { colour_ = std::move(colour); }

  rt::Value varGet() const;
  void varPut(const rt::Value& v);

  // --- state while focused ---
  bool hasFocus() const { return hasFocus_; }
  const std::string& buffer() const { return buffer_; }
  const rt::Value& original() const { return original_; }  // the undo value
  int pos() const { return pos_; }
  int decPos() const;  // 1-based position of the decimal point, 0 when none
  bool changed() const { return changed_; }
  void setChanged(bool c) { changed_ = c; }
  bool typeOut() const { return typeOut_; }
  // Returns the previous flag.
  bool setTypeOut(bool flag);
  bool rejected() const { return rejected_; }
  bool badDate() const;
  char type() const;

  void setFocus();
  // Virtual so that a form layer's field can add to what the field shows and drops on leaving.
  virtual void killFocus();
  virtual void display();
  // Reads the variable into the buffer again.
  void updateBuffer();
  // Stores the buffer's value through the block (a buffer that is not a date stores nothing).
  void assign();
  // Puts the value back that the field had when it took the focus.
  void undo();
  // Buffer from the variable, cursor home.
  void reset();
  // Replaces the buffer while focused, read under the picture as a text, so that a caller can edit
  // a part of what the field shows; the cursor stays where it was as far as the new buffer reaches.
  void setBuffer(std::string_view text);

  // --- moves (virtual so that a form layer's field can extend a selection with them) ---
  virtual void home();
  virtual void end();
  virtual void left();
  virtual void right();
  void wordLeft();
  void wordRight();
  // Right-aligns a number's whole part and moves to its first decimal.
  void toDecPos();
  void setPos(int pos);

  // --- edits; each marks the field changed when the buffer changes ---
  void insert(unsigned char ch);
  void overStrike(unsigned char ch);
  // Insert or overstrike by the global insert mode.
  void type(unsigned char ch);
  void backspace();
  virtual void deleteChar();
  void delWordLeft();
  void delWordRight();
  void delEnd();

  // --- display ---
  // Cells the field takes on screen: the S width when the picture has one, else the buffer (or,
  // unfocused, the formatted value) width.
  int displayWidth() const;
  // Screen column of a 1-based buffer position, following the S scroll.
  int columnOf(int pos) const;

 private:
  std::string shownText() const;
  int firstEditable() const;
  int lastEditable() const;
  int nextEditable(int pos) const;  // 0 when none
  int prevEditable(int pos) const;  // 0 when none
  // The end of the run of editable positions that pos belongs to (1-based, inclusive).
  int runEnd(int pos) const;
  void clearIfFirstKey();
  void store(int pos, char c);
  void followScroll();

  rt::BlockRef block_;
  std::string picture_;
  std::string colour_;
  std::unique_ptr<EditPicture> edit_;  // the picture read against the value's type, while focused
  bool hasFocus_ = false;
  std::string buffer_;
  rt::Value original_;
  int pos_ = 0;            // cursor, 1-based
  int offset_ = 0;         // first buffer index shown with the S function
  bool changed_ = false;   // buffer edited since the focus came
  bool typeOut_ = false;   // the cursor tried to leave the buffer
  bool rejected_ = false;  // the last typed character was refused
  bool clear_ = false;     // the next typed character empties the buffer first
};

using GetRef = std::shared_ptr<Get>;

}  // namespace ui
