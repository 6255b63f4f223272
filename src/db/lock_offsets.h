// Byte offsets of the table locks, shared with the suite's other programs: every program that locks
// the same bytes of the same .DBF excludes the others.
//
//   append lock   the byte at 1,000,000,000
//   record lock   the byte at 1,000,000,000 + record number
//   file lock     the 1,000,000,000 bytes from 1,000,000,001 (covers every record lock)
//   memo space    the byte at 1,000,000,000 of the .DBT, held while the next free block moves on
//   shared / exclusive open: the sharing bytes of the OS layer (os::kShareLockBase), far above these
#pragma once

#include <cstdint>

#include "os/file.h"

namespace db {

inline constexpr uint64_t kLockBase = 1'000'000'000ULL;
inline constexpr uint64_t kAppendLockOffset = kLockBase;
inline constexpr uint64_t kFileLockOffset = kLockBase + 1;
inline constexpr uint64_t kFileLockLength = 1'000'000'000ULL;
inline constexpr uint64_t kMemoLockOffset = kLockBase;

inline constexpr uint64_t recordLockOffset(uint32_t record) { return kLockBase + record; }

// Gives up a lock this open holds.  Every unlock here covers exactly a range that was locked, so it
// cannot fail by splitting a held range; what is left is a descriptor no longer open, whose locks went
// with it.  Nothing is held afterwards either way, so there is nothing to report.
inline void releaseLock(os::File& file, uint64_t offset, uint64_t length) {
  (void)file.unlock(offset, length);
}

}  // namespace db
