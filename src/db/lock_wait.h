// Waiting for the locks that holders keep only for the length of one change: the memo space, an
// index's update byte, the append byte.  Such a lock is free again within microseconds, so a waiter
// tries again after pauses that start short and double up to a cap: it takes the lock soon after its
// release without spinning on the processor the holder needs.  A fixed pause of milliseconds made
// several writers spend most of their time asleep while the lock stood free.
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
