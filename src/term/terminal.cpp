/*
 * Joins the window stack, the screen, the keyboard and the back end into one Terminal, and holds
 * the program's single instance of it. Window changes are reported to the screen, whose callback
 * presents frames through the back end. The keyboard is given translate(), which redraws on a
 * resize and makes mouse cells relative to the current window.
 */
#include "term/terminal.h"

#include "os/clock.h"
#include "term/keys.h"

namespace term {

// Both callbacks hold this, so the object must stay at one address. Members are built in
// declaration order: backend_ and windows_ exist before screen_ and keyboard_ are handed them.
Terminal::Terminal(std::unique_ptr<Backend> backend)
    : backend_(std::move(backend)),
      screen_(windows_, [this](const Frame& f) { backend_->present(f); }),
      keyboard_(*backend_, [this](Event e) { return translate(std::move(e)); }) {
  screen_.changed();
}

Window& Terminal::openWindow(const WindowSpec& shape) {
  Window& w = windows_.open(shape);
  screen_.changed();
  return w;
}

bool Terminal::closeWindow() {
  bool closed = windows_.close();
  if (closed) screen_.changed();
  return closed;
}

void Terminal::tone(double frequency, double ticks) { os::clock().tone(frequency, ticks); }

void Terminal::redraw() { backend_->present(windows_.compose(screen_.blink())); }

void Terminal::handOver(std::string_view notice, bool clear) {
  keyboard_.clear();
  backend_->release(notice, clear);
}

void Terminal::pause(std::string_view notice) { backend_->pauseReleased(notice); }

void Terminal::takeBack() {
  backend_->resume();
  keyboard_.clear();
  redraw();
}

std::optional<Event> Terminal::translate(Event e) {
  if (e.key == K_RESIZE) {
    redraw();
    return e;
  }
  if (!isMouseKey(e.key)) return e;
  // Mouse cells are counted from the current window; the disabled windows below a modal one see
  // no clicks, and a pointer moving over them is a move outside the window.
  const Window& w = windows_.current();
  // With the window's top at 5 and left at 10, screen cell (7, 12) becomes (2, 2).
  e.row -= w.top;
  e.col -= w.left;
  if (!w.cells().contains(e.row, e.col)) {
    // At depth 1 even a move outside the window yields no event.
    if (windows_.depth() == 1) return std::nullopt;
    bool move =
        e.key == K_MOUSEMOVE || e.key == K_MMLEFTDOWN || e.key == K_MMRIGHTDOWN || e.key == K_MMMIDDLEDOWN;
    if (!move) return std::nullopt;
    e.key = K_NCMOUSEMOVE;
  }
  return e;
}

namespace {
std::unique_ptr<Terminal>& instance() {
  static std::unique_ptr<Terminal> t;
  return t;
}
}  // namespace

Terminal& terminal() {
  if (!instance()) throw std::logic_error("no terminal installed");
  return *instance();
}

Terminal& installTerminal(std::unique_ptr<Backend> backend) {
  instance().reset();
  instance() = std::make_unique<Terminal>(std::move(backend));
  return *instance();
}

bool hasTerminal() { return instance() != nullptr; }

void removeTerminal() { instance().reset(); }

}  // namespace term
