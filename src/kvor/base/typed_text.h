// Typed text: the serialised form of a value that most small configuration files and registry values
// of the suite hold.  Items follow one another with nothing between them:
//
//   number   "N" + length + " " + the number's text (whole numbers without a point, others with the
//            decimals the value carries), length = characters of that text
//   text     "C" + length + " " + the bytes as they are
//   date     "D" + "yyyy.mm.dd" (the empty date: "    .  .  ")
//   logical  "LT" or "LF"
//   array    "A" + element count + " " + the elements' items
//   other    its type letter alone ("U" nothing, "B" block, "O" object, "H" hash); reads as nothing
//
// Example: {12, "ab", .T., nothing} is "A4 N2 12C2 abLTU".
//
// Typed text read from a file or a registry value is outside input.  A length or count is trusted only
// as far as the data present bears it out, so a damaged item never reads past its end, never loops and
// never claims memory it cannot fill; arrays nest at most kTypedTextMaxDepth deep.
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

// Deepest nesting of arrays written or read; a deeper array (or one that contains itself) is written
// as "U" and read as damage.
inline constexpr int kTypedTextMaxDepth = 64;

// The DOS code ("invalid data") that a damaged or cut item of a file reads with.
inline constexpr int kDamagedData = 13;

// The typed text of the value.  `progress`, when a block, is evaluated before every item (the value
// itself and each nested element), for progress displays.
std::string A2S(const rt::Value& value, const rt::Value& progress = {});

// The value read from the start of the text.  An empty text and an unknown type letter give nothing
// (the letter alone consumed); a cut or damaged item gives nothing and consumes the whole text.
// `consumed`, when given, receives how many bytes the item took.
rt::Value S2A(std::string_view text, const rt::Value& progress = {}, size_t* consumed = nullptr);
// The by-reference form: what was read is removed from the front of `text`.
rt::Value S2AConsume(std::string& text, const rt::Value& progress = {});

// Writes the typed text of the value to an open file handle item by item; 0 or the DOS code of the
// first failed write (nothing after it is written).
int A2F(int handle, const rt::Value& value, const rt::Value& progress = {});
// Reads one item (recursively) from the handle's position into `value`; 0 or a DOS code, and
// kDamagedData for an item that is damaged or cut short by the end of the file.  `value` is nothing
// when the item is not readable; an array that breaks off keeps the elements read before the break.
int F2A(int handle, rt::Value& value, const rt::Value& progress = {});

// Replaces the file's content with the value's typed text.  The text goes to a temporary file beside
// it that is renamed over the old one only when complete: on any failure the old file stays as it was.
bool WRITEARRAY(std::string_view fileName, const rt::Value& value);
// Reads one value from the file.  True when it read cleanly, with the value in `value`; a damaged file
// gives false and nothing in `value`; a file that cannot be opened gives false and leaves `value`.
bool READARRAY(std::string_view fileName, rt::Value& value, const rt::Value& progress = {});

}  // namespace kvor
