// Drawing on the current window: text at a position, boxes, clearing, scrolling, saving and
// restoring regions, reading rows back, the cursor and the colour setting.  Co-ordinates are cells
// of the current window; anything outside it is cut off.  Every change is presented at once unless
// a batch is open; batches nest and the outermost one presents.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "term/colour.h"
#include "term/window_stack.h"

namespace term {

// Frame characters in code page 852, in the order top-left, top, top-right, right, bottom-right,
// bottom, bottom-left, left; a ninth character, when given, fills the box.
inline constexpr const char* kFrameSingle = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3";
inline constexpr const char* kFrameDouble = "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA";

class Screen {
 public:
  // present is called with the composed frame whenever the screen changed outside a batch.
  Screen(WindowStack& windows, std::function<void(const Frame&)> present);

  int maxRow() const { return windows_.current().rows() - 1; }
  int maxCol() const { return windows_.current().cols() - 1; }

  // The colour setting of the current window; set returns the previous one as text.
  std::string setColour(std::string_view colours);
  std::string colourText() const;
  const ColourSpec& colour() const { return windows_.current().colour; }
  Attr standard() const { return colour().pairs[kStandard]; }
  Attr enhanced() const { return colour().pairs[kEnhanced]; }

  // Text at a position without moving the cursor (colour: the standard one when not given).
  void put(int row, int col, std::string_view text, std::optional<Attr> attr = {});
  // Text at a position; the cursor ends right after it.
  void print(int row, int col, std::string_view text, std::optional<Attr> attr = {});
  // A box: frame of 8 characters (9 with a fill), or an empty frame for a filled rectangle.
  void box(int top, int left, int bottom, int right, std::string_view frame, std::optional<Attr> attr = {});
  void clear(int top, int left, int bottom, int right, std::optional<Attr> attr = {});
  void clearAll();
  // Scrolls the region up by rows (down when negative) and left by cols; 0 and 0 clears it.
  void scroll(int top, int left, int bottom, int right, int rows, int cols = 0);
  // The region's cells as opaque bytes, and back.  Restore writes what the data holds.
  std::string save(int top, int left, int bottom, int right) const;
  void restore(int top, int left, int bottom, int right, std::string_view saved);
  // The text of a row of the current window (code page 852), and one cell.
  std::string rowText(int row) const;
  Cell cellAt(int row, int col) const;

  void setCursor(int row, int col);
  int cursorRow() const { return windows_.current().cursorRow; }
  int cursorCol() const { return windows_.current().cursorCol; }
  // 0 hides the cursor, 1 normal, 2 and above larger shapes; returns the previous shape.
  int setCursorShape(int shape);
  int cursorShape() const { return windows_.current().cursorShape; }

  // Off (as the screen starts), a "*" background is a bright one; on, the plain one (the terminal is
  // never asked to blink).  Returns the previous setting.
  bool setBlink(bool on);
  bool blink() const { return blink_; }

  void beginBatch() { ++batchDepth_; }
  void endBatch();
  // Presents now when no batch is open (after changes made to windows directly).
  void changed();

 private:
  Attr resolve(std::optional<Attr> attr) const { return attr ? *attr : standard(); }

  WindowStack& windows_;
  std::function<void(const Frame&)> present_;
  int batchDepth_ = 0;  // open batches
  bool dirty_ = false;  // changed while a batch was open
  // The suite's screens are drawn for bright backgrounds.
  bool blink_ = false;
};

// Opens a batch for its lifetime.
class ScreenBatch {
 public:
  explicit ScreenBatch(Screen& s) : s_(s) { s_.beginBatch(); }
  ~ScreenBatch() { s_.endBatch(); }
  ScreenBatch(const ScreenBatch&) = delete;
  ScreenBatch& operator=(const ScreenBatch&) = delete;

 private:
  Screen& s_;
};

}  // namespace term
