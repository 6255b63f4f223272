// An end of work asked for from outside: the terminal went away (hung up, its window closed) or the
// program got SIGHUP or SIGTERM.  Nobody can confirm such an end, and it must not cut a write short,
// so the signal handler only notes the request and wakes the key wait; the end itself runs from the
// program's own flow, at the next key wait (every lock wait and every long run that can be
// interrupted by Esc looks at the keys too).
#pragma once

#include <functional>

namespace term {

// Thrown by a key wait when the end was requested and nobody installed a handler.
struct EndRequested {};

// Installs the handlers of SIGHUP and SIGTERM (once per process).
void installEndSignals();
// Notes the request: the signal's number, 0 for a terminal that went away.  Safe in a signal handler.
void requestEnd(int reason);
bool endRequested();
int endReason();
// Becomes readable once the end is requested, so that a wait on the terminal wakes up; -1 before
// installEndSignals.
int endWakeFd();

// What the key waits run once the end is requested; it ends the program by throwing.
void setEndHandler(std::function<void()> handler);
// Called by every key wait: when the end is requested, runs the handler (once) and so does not
// return; while the handler runs (or once it has run) it answers true, and the wait must not block:
// nobody is there to answer it.
bool answerEndRequest();
// Forgets the request and the handler's run (tests).
void resetEndRequest();

}  // namespace term
