// A small screen on the real terminal, driven by the tmux test: it draws a frame and Polish text,
// shows the code of every key, opens a dialog window on F2 and closes it on F3, ends on Esc, and
// ends through std::terminate on "t" so that the test can see the terminal restored after it.
#include <stdexcept>
#include <string>

#include "rt/cp852_literal.h"
#include "term/keys.h"
#include "term/terminal.h"
#include "term/tty/tty_backend.h"

using namespace rt::cp852_literals;

int main() {
  term::Terminal& t = term::installTerminal(std::make_unique<term::TtyBackend>());
  term::Screen& s = t.screen();
  s.setColour("W+/B,N/W");
  s.clearAll();
  s.print(0, 0, "Demo ekranu");
  s.box(2, 2, 6, 40, term::kFrameDouble);
  s.put(4, 4, "Zażółć gęślą jaźń"_cp852);  // the Polish sample line
  s.setCursorShape(0);
  for (;;) {
    int key = t.keyboard().inkey(0);
    if (key == term::K_ESC) break;
    if (key == 't') throw std::runtime_error("the demo ends through terminate");
    if (key == term::K_F2) {
      t.openWindow({-1, -1, 3, 20, "Okno", true, term::kDialogTag});
      s.put(1, 2, "W oknie");
    } else if (key == term::K_F3) {
      t.closeWindow();
    }
    s.print(s.maxRow(), 0, "Klawisz: " + std::to_string(key) + "    ");
  }
  return 0;
}
