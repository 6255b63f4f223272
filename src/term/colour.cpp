/*
 * Translates colour settings between text and attributes. Reading splits the setting at commas
 * into pairs and each pair at its slash into sides, laying what is named over the current
 * attribute; writing names both sides of all five pairs, so its text reads back to the same
 * colours whatever was current.
 */
#include "term/colour.h"

#include <cctype>

namespace term {
namespace {

// One side of a pair: colour letters add up (B 1, G 2, R 4, W 7, N 0), or a number 0..15 is the
// colour itself.  Returns -1 when the side names no colour, so that it keeps its value.
int parseSide(std::string_view side, bool& bright) {
  int colour = -1;
  int number = -1;
  for (char c : side) {
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case 'N':
        colour = colour < 0 ? 0 : colour;
        break;
      case 'B':
        colour = (colour < 0 ? 0 : colour) | 1;
        break;
      case 'G':
        colour = (colour < 0 ? 0 : colour) | 2;
        break;
      case 'R':
        colour = (colour < 0 ? 0 : colour) | 4;
        break;
      case 'W':
        colour = 7;
        break;
      case '+':
      case '*':
        bright = true;
        break;
      default:
        if (std::isdigit(static_cast<unsigned char>(c)) && (number < 0 || number < 2)) {
          // A second digit counts only after 0 or 1: "15" gives 15, while "27" stays 2.
          number = (number < 0 ? 0 : number * 10) + (c - '0');
        }
    }
  }
  // Letters win over digits, and the mask keeps the number in 0..15, so "19" becomes 3.
  if (colour < 0 && number >= 0) colour = number & 15;
  return colour;
}

}  // namespace

Attr parseColourPair(std::string_view text, Attr current) {
  size_t slash = text.find('/');
  std::string_view fgText = text.substr(0, slash);
  std::string_view bgText = slash == std::string_view::npos ? std::string_view{} : text.substr(slash + 1);
  // "+" and "*" belong to the pair, wherever they stand: "+" brightens the foreground, "*" the
  // background.
  bool fgBright = text.find('+') != std::string_view::npos;
  bool bgBright = text.find('*') != std::string_view::npos;
  bool ignored = false;
  int fg = parseSide(fgText, ignored);
  int bg = parseSide(bgText, ignored);
  int newFg = fg < 0 ? foreground(current) : fg;
  int newBg = bg < 0 ? background(current) : bg;
  // A named colour without "+" also drops the old brightness: "W" over 0x1F gives 0x17. A lone "+"
  // keeps the colour and brightens it: 0x17 becomes 0x1F.
  if (fg >= 0 || fgBright) newFg = (fg < 0 ? newFg & 7 : fg & 7) | (fgBright || fg > 7 ? 8 : 0);
  if (bg >= 0 || bgBright) newBg = (bg < 0 ? newBg & 7 : bg & 7) | (bgBright || bg > 7 ? 8 : 0);
  return makeAttr(newFg, newBg);
}

ColourSpec parseColourSpec(std::string_view text, const ColourSpec& current) {
  ColourSpec colours = current;
  size_t slot = 0;
  size_t start = 0;
  // Pairs past the fifth are ignored; start may equal the length after a closing comma, which
  // yields a blank part.
  while (slot < colours.pairs.size() && start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string_view part =
        text.substr(start, comma == std::string_view::npos ? text.size() - start : comma - start);
    bool blank = part.find_first_not_of(" \t") == std::string_view::npos;
    if (!blank) colours.pairs[slot] = parseColourPair(part, colours.pairs[slot]);
    // A blank part still uses up its slot, so ",N/W" changes only the second pair.
    ++slot;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return colours;
}

std::string colourPairText(Attr a) {
  // Indexed by the sum of the letter bits, as parseSide adds them: R 4 and B 1 make 5, "RB".
  static constexpr const char* kNames[8] = {"N", "B", "G", "BG", "R", "RB", "GR", "W"};
  std::string s = kNames[foreground(a) & 7];
  if (foreground(a) & 8) s += '+';
  s += '/';
  s += kNames[background(a) & 7];
  if (background(a) & 8) s += '*';
  return s;
}

std::string colourSpecText(const ColourSpec& colours) {
  std::string s;
  for (size_t i = 0; i < colours.pairs.size(); ++i) {
    if (i) s += ',';
    s += colourPairText(colours.pairs[i]);
  }
  return s;
}

}  // namespace term
