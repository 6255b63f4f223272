// Memory variables saved to and restored from a memory-variable (.MEM) file named by a DOS path.
// The byte layout is the run time's (rt/memfile.h); this unit adds the file: a save replaces the file
// whole through the atomic rewrite, a restore reads and checks the whole file before any variable
// changes.
#pragma once

#include <cstdint>
#include <string_view>

#include "rt/error.h"

namespace os {

// Saves the visible variables whose names match the mask; the file then holds those variables only.
// Returns 0 or the DOS code of the failed step (the old file is then untouched).  A variable that
// cannot be saved (name or text too long) raises its Limit error and writes nothing.
int saveMemFile(std::string_view dosPath, std::string_view mask = "*");

// The most bytes a memory-variable file is read with: far above what any program saves.
inline constexpr uint64_t kMemFileLimit = uint64_t{16} << 20;

// The DOS code a damaged memory-variable file reports: "invalid data".
inline constexpr int kMemFileDamaged = 13;

// Restores the variables of the file whose names match the mask (rt::restoreMem's rules).  Returns 0,
// the DOS code of a failed read (2 for a missing file), or kMemFileDamaged for a damaged file, whose
// error object goes to *damage when asked for; on any failure no variable has changed.
int restoreMemFile(std::string_view dosPath, bool additive = true, std::string_view mask = "*",
                   rt::ErrorRef* damage = nullptr);

}  // namespace os
