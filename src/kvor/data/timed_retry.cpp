#include "kvor/data/timed_retry.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "kvor/screen/alert.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/message_line.h"
#include "kvor/screen/messages.h"
#include "os/clock.h"
#include "rt/cp852_literal.h"
#include "rt/variables.h"
#include "term/terminal.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {

constexpr int kEsc = 27;
constexpr double kToneHz = 200;
constexpr double kToneTicks = 5.1;

// True when an Esc waits in the key queue; any other waiting key is taken out
// and dropped.
bool escWaiting() {
  if (!term::hasTerminal()) return false;
  int key = keys().nextKey();
  if (key == kEsc) return true;
  if (key != 0) keys().inkey();
  return false;
}

// "5.0", "4.5" ... from tenths of a second.
std::string secondsText(int tenths) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d.%d", tenths / 10, tenths % 10);
  return buf;
}

// The tone of one round, then the rest of the pause on the clock: the pause
// does not rest on how long a tone takes to sound (a silent or non-blocking
// tone still leaves the pause).
void pauseBetweenTries() {
  os::Clock &clock = os::clock();
  double start = clock.monotonic();
  clock.tone(kToneHz, kToneTicks);
  double left = kRetryPauseSeconds - (clock.monotonic() - start);
  if (left > 0) clock.sleep(left);
}

bool askAgain(const std::string &failText) {
  if (term::hasTerminal()) scr().clear(scr().maxRow(), 0, scr().maxRow(), scr().maxCol());
  rt::Value buttons = rt::arrayOf({"Ponowić dostęp"_cp852, "Rezygnacja"});
  return MYALERT(rt::Value("UWAGA!;" + failText), buttons) == 1;
}

}  // namespace

double lockBudget(const char *variable) {
  rt::Value v = rt::Variables::get(variable);
  return v.isNumber() ? v.num() : 5;
}

bool LOOPTIMEOUTED(const std::function<bool()> &operation, double budgetSeconds, const std::string &waitText,
                   const std::string &failText, bool ask) {
  // The message line is saved only once there is a wait to show on it: a lock granted at once (nearly
  // every one of a long run) leaves the screen untouched, where saving and restoring the line would
  // write the whole screen out again.
  std::optional<MessageLineKeeper> line;
  // Held in tenths, so that the count goes down by exact halves whatever the
  // budget's decimals.
  const int budget = static_cast<int>(std::lround(budgetSeconds * 10));
  int left = budget;
  for (;;) {
    if (operation()) return true;
    if (left <= 0 || escWaiting()) return false;
    if (!line) line.emplace();
    if (term::hasTerminal()) KOMENT(waitText + " (" + secondsText(left) + " s., ESC-rezygnacja)");
    pauseBetweenTries();
    left = std::max(0, left - 5);
    if (left == 0 && ask && askAgain(failText)) left = budget;
  }
}

}  // namespace kvor
