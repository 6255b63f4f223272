// The short timed retry every wait for a shared resource goes through (record, file and append
// locks): the operation is tried, and between tries the message line counts the seconds down while
// a short tone sounds and the clock waits.  Esc gives up; with `ask` the user may start the count
// again when it runs out.
#pragma once

#include <functional>
#include <string>

namespace kvor {

// The pause between two tries: 5.1 clock ticks of 1/18.2 s.
inline constexpr double kRetryPauseSeconds = 5.1 / 18.2;

// Tries `operation` until it succeeds, the budget of seconds is spent (counted down by 0.5 a
// round), or an Esc waits in the key queue; any other waiting key is dropped.  With `ask`, a spent
// budget asks "UWAGA!;" + failText with "Ponowić dostęp" (the full budget again) and "Rezygnacja"
// (one more try).  Returns the last result.  (LOOPTIMEOUTED)
bool LOOPTIMEOUTED(const std::function<bool()>& operation, double budgetSeconds, const std::string& waitText,
                   const std::string& failText, bool ask);

// The budget held in a variable (PRNTR for records and appends, PRNTF for files): 5 when it is not
// a number.
double lockBudget(const char* variable);

}  // namespace kvor
