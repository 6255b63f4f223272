// The terminal layer in one place: the window stack, the screen drawn through it, the keyboard
// queue and the back end that shows frames and delivers events.  The program has one terminal;
// tests install a head-less back end in it.
#pragma once

#include <memory>

#include "term/backend.h"
#include "term/keyboard.h"
#include "term/screen.h"
#include "term/window_stack.h"

namespace term {

class Terminal {
 public:
  explicit Terminal(std::unique_ptr<Backend> backend);
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  Screen& screen() { return screen_; }
  Keyboard& keyboard() { return keyboard_; }
  Backend& backend() { return *backend_; }
  const WindowStack& windows() const { return windows_; }

  // Opens a modal child window over the current one and makes it current.
  Window& openWindow(const WindowSpec& shape);
  // Closes the current child window; what was under it shows again.  False for the main window.
  bool closeWindow();
  const std::string& currentTag() const { return windows_.current().tag; }

  // Sounds a tone through the clock (frequency in Hz, duration in ticks of 1/18.2 s).
  void tone(double frequency, double ticks);

  // Presents the whole screen again (after the back end lost it, e.g. a resize).
  void redraw();
  // Hands the terminal (cooked mode, normal screen) to a program run in the foreground, after
  // clearing that screen when asked and writing the notice (code page 852); pause writes a notice
  // there and waits for a key; takeBack takes it again, drops the keys typed meanwhile and shows the
  // program's screen as it was.
  void handOver(std::string_view notice = "", bool clear = false);
  void pause(std::string_view notice);
  void takeBack();

 private:
  std::optional<Event> translate(Event e);

  std::unique_ptr<Backend> backend_;
  WindowStack windows_;
  Screen screen_;
  Keyboard keyboard_;
};

// The program's terminal; installing replaces it (tests install a head-less one).
Terminal& terminal();
Terminal& installTerminal(std::unique_ptr<Backend> backend);
bool hasTerminal();
// Closes the program's terminal (the real one puts the tty back as it was).
void removeTerminal();

}  // namespace term
