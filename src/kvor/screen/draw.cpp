/*
 * Picks the standard pair out of colour settings and breaks text into lines.
 */
#include "kvor/screen/draw.h"

#include <vector>

#include "kvor/screen/colours.h"

namespace kvor {

term::Attr standardPair(std::string_view setting) {
  return term::parseColourSpec(setting, term::ColourSpec{}).pairs[term::kStandard];
}

term::Attr variablePair(std::string_view name, std::string_view fallback) {
  return standardPair(colourVariable(name, fallback));
}

std::vector<std::string> wrapText(std::string_view text, int width) {
  std::vector<std::string> lines;
  if (width < 1) return lines;
  size_t w = static_cast<size_t>(width);
  while (!text.empty()) {
    if (text.size() <= w) {
      lines.emplace_back(text);
      break;
    }
    // Looking at width + 1 characters keeps a word that ends exactly at the width: "abc def" at
    // width 3 gives "abc" and "def". Without a usable blank, "abcdef" is cut into "abc" and "def".
    size_t cut = text.substr(0, w + 1).rfind(' ');
    if (cut == std::string_view::npos || cut == 0) cut = w;
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return lines;
}

}  // namespace kvor
