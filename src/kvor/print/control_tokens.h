// Control tokens: eight-character words beginning "~~" that a report writes where it wants a printer
// function (bold, a new line, a density), and the tables of codes a report asks for by slot.  On a
// page printer the slots hold the tokens themselves, in a print file plain line and page ends, on a
// raw printer its driver's escape sequences; so one report prints right on each of them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kvor {

inline constexpr int kControlSlots = 26;
using ControlTable = std::array<std::string, kControlSlots>;  // slot n is element n - 1

// The slots as the page printer knows them (tokens), and as a print file gets them.
const ControlTable& tokenTable();
const ControlTable& fileCodeTable();
// The names under which a user picks a code of slots 5 to 26, in slot order (code page 852).
const std::vector<std::string>& codeLabels();

// The density token for `cpi` characters per inch: "~~W" + the number, padded to eight.  The number
// is held to the two digits the token has room for (1 to 99).
std::string densityToken(int cpi);

// A run of text with the tokens that follow it.
struct TextPiece {
  std::string text;
  std::vector<std::string> tokens;
  bool operator==(const TextPiece&) const = default;
};

// The text split at its tokens; an empty text gives no piece.
std::vector<TextPiece> WINCONVERT(std::string_view text);
// As WINCONVERT, and the caller's count is reset.
std::vector<TextPiece> PLCONVERT(std::string_view text, int& count);

}  // namespace kvor
