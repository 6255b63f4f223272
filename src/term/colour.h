// Colours of the character screen.  A cell attribute holds a foreground and a background colour
// number 0..15 in the DOS order (0 black N, 1 blue B, 2 green G, 3 cyan BG, 4 red R, 5 magenta RB,
// 6 brown GR, 7 white W, +8 bright).  A colour setting is up to five such pairs, written as text:
// "W+/B, N/W*, ..." where "+" brightens the foreground and "*" the background (the plain background
// while the screen's blink attribute is on).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace term {

using Attr = uint8_t;  // background << 4 | foreground

constexpr Attr makeAttr(int fg, int bg) { return static_cast<Attr>(((bg & 15) << 4) | (fg & 15)); }
constexpr int foreground(Attr a) { return a & 15; }
constexpr int background(Attr a) { return a >> 4; }

// The five pairs of a colour setting, in the order the setting lists them.
enum ColourSlot { kStandard = 0, kEnhanced = 1, kBorder = 2, kBackground = 3, kUnselected = 4 };

struct ColourSpec {
  std::array<Attr, 5> pairs{makeAttr(7, 0), makeAttr(0, 7), makeAttr(0, 0), makeAttr(0, 0), makeAttr(7, 0)};
  bool operator==(const ColourSpec&) const = default;
};

// Reads a colour setting over the current one: a pair, or a part of a pair, that is missing or
// empty keeps its value; letters and signs it does not know are ignored, so any text is accepted.
ColourSpec parseColourSpec(std::string_view text, const ColourSpec& current);
// One pair over the given attribute.
Attr parseColourPair(std::string_view text, Attr current);

// The setting as text: the five pairs joined by ",".
std::string colourSpecText(const ColourSpec& colours);
// One pair as text, e.g. "W+/B*".
std::string colourPairText(Attr a);

}  // namespace term
