/*
 * Joins translated back end events and stuffed keys in one queue and hands them out oldest first.
 * pull reads at most one event into the queue, popAllowed takes from it, and take alternates the
 * two until an event passes the mask or the time is up. The mask is applied on reading, so a new
 * mask also governs events already queued. Waits ask answerEndRequest first, and a true result
 * cuts them short.
 */
#include "term/keyboard.h"

#include "os/clock.h"
#include "term/end_request.h"
#include "term/keys.h"

namespace term {

Keyboard::Keyboard(Backend& backend, std::function<std::optional<Event>(Event)> translate)
    : backend_(backend), translate_(std::move(translate)) {}

bool Keyboard::allowed(const Event& e) const {
  int bit;
  switch (e.key) {
    case K_MOUSEMOVE:
    case K_MMLEFTDOWN:
    case K_MMRIGHTDOWN:
    case K_MMMIDDLEDOWN:
    case K_NCMOUSEMOVE:
      bit = kMaskMove;
      break;
    case K_LBUTTONDOWN:
    case K_LDBLCLK:
      bit = kMaskLeftDown;
      break;
    case K_LBUTTONUP:
      bit = kMaskLeftUp;
      break;
    case K_RBUTTONDOWN:
    case K_RDBLCLK:
      bit = kMaskRightDown;
      break;
    case K_RBUTTONUP:
      bit = kMaskRightUp;
      break;
    case K_MBUTTONDOWN:
    case K_MBUTTONUP:
    case K_MDBLCLK:
      bit = kMaskMiddle;
      break;
    case K_MWFORWARD:
    case K_MWBACKWARD:
      bit = kMaskWheel;
      break;
    case K_RESIZE:
      return true;
    default:
      bit = kMaskKeyboard;
  }
  // With the default mask of 128 a character passes, while a left press has bit 2 and 128 & 2 is
  // 0, so it is rejected.
  return (mask_ & bit) != 0;
}

bool Keyboard::pull(double timeoutSeconds) {
  if (answerEndRequest()) return false;
  std::optional<Event> e = backend_.readEvent(timeoutSeconds);
  // A back end woken by the request returns at once; the end is answered here, before its event.
  if (answerEndRequest()) return false;
  if (!e) return false;
  if (!e->paste.empty()) {
    // A paste fills the clipboard and arrives as Ctrl+V, which forms answer by pasting it.
    clipboard_ = e->paste;
    queue_.push_back(keyEvent(K_CTRL_V, kCtrl));
    return true;
  }
  // True means that the back end delivered something, even if nothing was queued; a timed take
  // then goes on waiting instead of reporting a time-out.
  if (e->key == 0) return true;
  if (auto t = translate_ ? translate_(*e) : e) queue_.push_back(*t);
  return true;
}

std::optional<Event> Keyboard::popAllowed() {
  while (!queue_.empty()) {
    Event e = queue_.front();
    queue_.pop_front();
    // Rejected events are gone for good, not kept for a later mask.
    if (allowed(e)) return e;
  }
  return std::nullopt;
}

Event Keyboard::take(double seconds) {
  // While the end nobody confirms runs, a dialog it shows is answered with Esc at once.
  if (answerEndRequest()) return keyEvent(K_ESC);
  if (auto e = popAllowed()) return *e;
  os::Clock& clock = os::clock();
  bool forever = seconds <= 0;
  double deadline = clock.monotonic() + seconds;
  for (;;) {
    if (answerEndRequest()) return keyEvent(K_ESC);
    // Measured anew on each round: with 5 seconds given and a masked mouse move after 2, the next
    // pull waits at most 3.
    double remaining = forever ? -1 : deadline - clock.monotonic();
    if (!forever && remaining <= 0) return Event{};
    if (!pull(remaining) && !forever) return Event{};
    if (auto e = popAllowed()) return *e;
  }
}

Event Keyboard::waitEvent(double seconds) {
  Event e = take(seconds);
  // A time-out leaves the last key as it was.
  if (e.key != 0) last_ = e;
  return e;
}

int Keyboard::inkey(double seconds) { return waitEvent(seconds).key; }

int Keyboard::inkey() {
  if (answerEndRequest()) return 0;
  auto e = popAllowed();
  // Pulls once only, so the result is 0 if that one event is masked or dropped.
  if (!e && pull(0)) e = popAllowed();
  if (!e) return 0;
  last_ = *e;
  return e->key;
}

int Keyboard::inkeyHot(double seconds, const std::vector<rt::Value>& handlerArgs) {
  os::Clock& clock = os::clock();
  double deadline = clock.monotonic() + seconds;
  for (;;) {
    double left = seconds <= 0 ? 0 : deadline - clock.monotonic();
    // A remainder of 0 must not reach waitEvent, which would take it as no limit. Time spent in
    // handlers counts against the deadline.
    if (seconds > 0 && left <= 0) return 0;
    Event e = waitEvent(left);
    if (e.key == 0) return 0;
    if (!runHotKey(e.key, handlerArgs)) return e.key;
  }
}

bool Keyboard::runHotKey(int key, const std::vector<rt::Value>& handlerArgs) {
  rt::BlockRef handler = hotKeys_.get(key);
  if (!handler) return false;
  // Each run gets its own copy, as inkeyHot passes the same arguments to every handler.
  rt::Args args{std::vector<rt::Value>(handlerArgs)};
  handler->eval(args);
  return true;
}

int Keyboard::nextKey() {
  if (answerEndRequest()) return 0;
  while (!queue_.empty() && !allowed(queue_.front())) queue_.pop_front();
  if (queue_.empty()) pull(0);
  while (!queue_.empty() && !allowed(queue_.front())) queue_.pop_front();
  // The key stays queued, but masked events in front of it have been removed.
  return queue_.empty() ? 0 : queue_.front().key;
}

void Keyboard::stuff(int key, uint8_t modifiers) { queue_.push_back(keyEvent(key, modifiers)); }

void Keyboard::stuff(const Event& e) { queue_.push_back(e); }

void Keyboard::stuffText(std::string_view cp852) {
  for (unsigned char c : cp852) queue_.push_back(keyEvent(c));
}

void Keyboard::clear() {
  queue_.clear();
  backend_.discardPending();
}

int Keyboard::setEventMask(int mask) {
  int previous = mask_;
  mask_ = mask & kMaskAll;
  return previous;
}

}  // namespace term
