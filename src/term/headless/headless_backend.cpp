/*
 * Plays a queue of scripted steps to the program and keeps a copy of the last frame presented, so
 * that a test can drive it and look at the result. The builder calls append to script_ and return
 * the object for chaining; readEvent takes steps off the front, at most one event or end request
 * per read. Wait steps are compared with the frame that present stored last, so the program has to
 * present a screen before a wait for it can pass.
 */
#include "term/headless/headless_backend.h"

#include "os/clock.h"
#include "rt/codepage852.h"
#include "term/colour.h"
#include "term/end_request.h"

namespace term {

HeadlessBackend& HeadlessBackend::key(int code, uint8_t modifiers) {
  script_.push_back({keyEvent(code, modifiers), {}, -1});
  return *this;
}

HeadlessBackend& HeadlessBackend::text(std::string_view utf8) {
  // The unsigned type keeps bytes of 128 and above positive; negative codes belong to function
  // keys.
  for (unsigned char c : rt::utf8ToCp852(utf8)) key(c);
  return *this;
}

HeadlessBackend& HeadlessBackend::mouse(int code, int row, int col, uint8_t modifiers) {
  script_.push_back({mouseEvent(code, row, col, modifiers), {}, -1});
  return *this;
}

HeadlessBackend& HeadlessBackend::paste(std::string_view utf8) {
  Event e;
  e.paste = rt::utf8ToCp852(utf8);
  script_.push_back({e, {}, -1});
  return *this;
}

HeadlessBackend& HeadlessBackend::endRequest(int reason) {
  Step step;
  step.endReason = reason;
  script_.push_back(step);
  return *this;
}

HeadlessBackend& HeadlessBackend::untilScreenShows(std::string_view utf8) {
  script_.push_back({Event{}, std::string(utf8), -1});
  return *this;
}

std::string HeadlessBackend::rowBytes(int row) const {
  std::string s;
  if (row < 0 || row >= frame_.cells.rows()) return s;
  for (int c = 0; c < frame_.cells.cols(); ++c) s += static_cast<char>(frame_.cells.at(row, c).ch);
  return s;
}

std::string HeadlessBackend::rowText(int row) const { return rt::cp852ToUtf8(rowBytes(row)); }

std::string HeadlessBackend::colourAt(int row, int col) const {
  if (!frame_.cells.contains(row, col)) return {};
  return colourPairText(frame_.cells.at(row, col).attr);
}

bool HeadlessBackend::shows(std::string_view utf8) const {
  for (int r = 0; r < frame_.cells.rows(); ++r) {
    if (rowText(r).find(utf8) != std::string::npos) return true;
  }
  return false;
}

std::string HeadlessBackend::dump() const {
  std::string out = "screen:\n";
  for (int r = 0; r < frame_.cells.rows(); ++r) {
    out += (r < 10 ? " " : "") + std::to_string(r) + "|" + rowText(r) + "|\n";
  }
  out += "cursor " + std::to_string(frame_.cursorRow) + "," + std::to_string(frame_.cursorCol) +
         (frame_.cursorShape ? "" : " hidden") + "\nwindows:\n";
  for (const auto& w : frame_.windows) out += "  " + w + "\n";
  return out;
}

void HeadlessBackend::present(const Frame& frame) {
  frame_ = frame;
  ++presents_;
}

std::optional<Event> HeadlessBackend::readEvent(double timeoutSeconds) {
  ++reads_;
  // Several satisfied waits can pass in one read. An unsatisfied one stays in front and holds back
  // all steps behind it.
  while (!script_.empty() && !script_.front().waitFor.empty() && shows(script_.front().waitFor)) {
    script_.pop_front();
  }
  // Tested before the event case, because an end step has an empty waitFor too and would be
  // delivered as an empty event. Reason 0 is valid, so -1 marks steps without one.
  if (!script_.empty() && script_.front().endReason >= 0) {
    // As the signal handler does: the request is noted and the wait wakes without an event.
    requestEnd(script_.front().endReason);
    script_.pop_front();
    return std::nullopt;
  }
  if (!script_.empty() && script_.front().waitFor.empty()) {
    Event e = script_.front().event;
    script_.pop_front();
    return e;
  }
  if (timeoutSeconds > 0) {
    os::clock().sleep(timeoutSeconds);
    return std::nullopt;
  }
  // Zero only polls; a negative time-out, such as the -1 from Keyboard::take, is the endless wait
  // that fails below.
  if (timeoutSeconds == 0) return std::nullopt;
  std::string why = script_.empty() ? "the program waits for a key but the script has ended"
                                    : "the program waits for a key but the screen never showed \"" +
                                          script_.front().waitFor + "\"";
  throw ScriptExhausted(why + "\n" + dump());
}

void HeadlessBackend::release(std::string_view notice, bool) {
  released_ = true;
  notices_.push_back(noticeText(notice, "\n"));
}

void HeadlessBackend::pauseReleased(std::string_view notice) {
  ++pauses_;
  notices_.push_back(noticeText(notice, "\n"));
  // The event is dropped. With no time-out, a pause the script has no step for throws
  // ScriptExhausted.
  readEvent(-1);
}

}  // namespace term
