// One input event: a key or mouse event with the program's numeric code, the modifiers held and,
// for the mouse, the cell.  Keyboard and mouse arrive through the same queue.
#pragma once

#include <cstdint>
#include <string>

namespace term {

enum Modifier : uint8_t { kShift = 1, kCtrl = 2, kAlt = 4 };

struct Event {
  int key = 0;           // program key code (term/keys.h); 0 = none
  uint8_t modifiers = 0;  // Modifier bits
  int row = -1;          // mouse: cell row (of the terminal from a back end, of the window after)
  int col = -1;
  std::string paste;     // bracketed paste: the pasted text in code page 852 (key is 0)

  bool operator==(const Event&) const = default;
};

inline Event keyEvent(int key, uint8_t modifiers = 0) { return Event{key, modifiers, -1, -1, {}}; }
inline Event mouseEvent(int key, int row, int col, uint8_t modifiers = 0) {
  return Event{key, modifiers, row, col, {}};
}

}  // namespace term
