#include "term/tty/ansi_writer.h"

namespace term::ansi {

std::string moveTo(int row, int col) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

std::string colours(Attr a, bool blink) {
  // DOS order blue-green-red against ANSI red-green-blue.
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int fg = foreground(a);
  int bg = background(a);
  std::string s = "\x1b[0;";
  // Blinking text is never sent: with the blink attribute on, a "*" background is the plain one.
  s += std::to_string((fg & 8 ? 90 : 30) + kAnsi[fg & 7]);
  s += ';';
  s += std::to_string((bg & 8 && !blink ? 100 : 40) + kAnsi[bg & 7]);
  s += 'm';
  return s;
}

std::string cursorShape(int shape) {
  if (shape <= 0) return "\x1b[?25l";
  // 1 the normal underline cursor, larger shapes a block.
  return std::string(shape == 1 ? "\x1b[4 q" : "\x1b[2 q") + "\x1b[?25h";
}

std::string clearScreen() { return "\x1b[0m\x1b[2J"; }

std::string enterProgramMode(const std::string& keypadOn) {
  // Alternate screen, any-motion mouse in SGR form, bracketed paste, then the keypad mode the
  // terminal's description asks for.
  return "\x1b[?1049h\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h\x1b[?2004h" + keypadOn + "\x1b[?25l";
}

const char* leaveProgramMode() {
  return "\x1b[?2004l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?1l\x1b>\x1b[0m\x1b[0 "
         "q\x1b[?25h\x1b[?1049l";
}

}  // namespace term::ansi
