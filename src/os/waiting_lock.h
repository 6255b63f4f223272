// Byte-range locks waited for in the kernel.  A waiter that tries again after pauses leaves the lock
// standing free while it sleeps, and a wide lock (a whole table) tried at once only wins at a moment
// when no short lock inside it is held, which with several busy writers hardly ever comes.  Here the
// waiter sleeps in the kernel until the holder lets go, and a wide range is claimed piece by piece.
#pragma once

#include <cstdint>

#include "os/file.h"

namespace os {

// Takes a byte-range lock like File::lock, waiting at most `seconds` (0 or less: one try) for other
// holders to let go; dos::kLock when they still hold it then.  A range longer than one byte is taken
// from its low end: every free piece at once, every held one when its holder lets it go, so that the
// part already had keeps newcomers out and the rest cannot stay taken for ever by locks that come and
// go.  The caller must hold no lock of its own inside the range on this open: on failure every piece
// taken is given back, and nothing else is held afterwards.
[[nodiscard]] int lockWaiting(File& file, uint64_t offset, uint64_t length, bool exclusive, double seconds);

}  // namespace os
