// The memory-variable (.MEM) file: memory variables saved to bytes and restored from them by name mask.
// Only the byte layout and the variables are handled here; reading and writing the file itself is
// the OS layer's (a save is written whole through its atomic rewrite).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rt/value.h"

namespace rt {

// One variable read from a file: its upper-case name and its value (text, number, date or logical).
using MemVariable = std::pair<std::string, Value>;

// Names of up to this many characters are kept whole; the first ten are where every reader of the
// layout looks, the rest go to the header's reserved bytes (see memfile.cpp).
inline constexpr size_t kMemNameMax = 24;

// The file's bytes for the visible variables whose names match the mask ("*" and "?", letter case
// ignored), in name order.  Only text, number, date and logical values are saved; others are
// skipped.  A name longer than kMemNameMax or a text longer than 65534 bytes raises a Limit error
// (through throwError) and nothing is returned.
std::string encodeMem(std::string_view mask = "*");

// Reads every variable of the file.  A damaged file (cut short, unknown type byte, a length beyond
// the data present, a date that is no day number, no end mark) raises a Corruption error through
// throwError, naming `fileName` when given; nothing outside `bytes` is ever read.
std::vector<MemVariable> decodeMem(std::string_view bytes, std::string_view fileName = {});

// Restores decoded variables whose names match the mask.  Each is assigned to the visible variable
// of its name (a scoped one when one is visible), else created program-wide.  With `additive`
// false the program-wide variables that match the mask but are not among the restored ones are
// released first, so that under the mask the program-wide variables are exactly the file's
// (scoped variables are never released: their scope owns them).
void restoreMem(const std::vector<MemVariable>& decoded, bool additive = true, std::string_view mask = "*");

}  // namespace rt
