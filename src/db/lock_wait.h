// Waiting for the memo space, which its holders keep only for the length of one allocation: the
// lock is free again within microseconds, so a waiter tries again after pauses that start short and
// double up to a cap, through the program's clock.  A fixed pause of milliseconds made several
// writers spend most of their time asleep while the lock stood free.  (The index and append bytes,
// taken by every record write, are waited for in the kernel instead: os/waiting_lock.h.)
#pragma once

#include "os/clock.h"
#include "os/dos_error.h"

namespace db {

inline constexpr double kFirstLockPause = 0.00002;
inline constexpr double kLastLockPause = 0.0002;

// Calls tryLock() (0 when taken, else a DOS code) until it succeeds, fails with a code other than
// a lock conflict, or the pauses add up to budget seconds; answers the last code.
template <class Try>
int waitForLock(Try&& tryLock, double budget) {
  double pause = kFirstLockPause;
  double waited = 0;
  for (;;) {
    const int code = tryLock();
    if (code != os::dos::kLock || waited >= budget) return code;
    os::clock().sleep(pause);
    waited += pause;
    pause = pause * 2 < kLastLockPause ? pause * 2 : kLastLockPause;
  }
}

}  // namespace db
