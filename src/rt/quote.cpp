#include "rt/quote.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rt {

namespace {
// Delimiter pairs of text literals; none of them has an escape, so a text holding all three closing
// characters is written as a sum of pieces.
constexpr char kOpen[] = {'"', '\'', '['};
constexpr char kClose[] = {'"', '\'', ']'};
}  // namespace

std::string quoteText(std::string_view text) {
  for (int k = 0; k < 3; ++k)
    if (text.find(kClose[k]) == std::string_view::npos)
      return std::string(1, kOpen[k]) + std::string(text) + kClose[k];
  // Split before every double quote: each piece starts with '"' and holds no other, so it fits in
  // single quotes, unless it also holds a single quote; then brackets, which fit anything but ']'.
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start + 1;
    while (end < text.size() && text[end] != '"' && text[end] != '\'' && text[end] != ']') ++end;
    if (!out.empty()) out += '+';
    out += quoteText(text.substr(start, end - start));
    start = end;
  }
  return out;
}

std::string quoteNumber(double value) {
  char buffer[400];
  for (int decimals = 0; decimals <= 20; ++decimals) {
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::abs(value));
    if (std::strtod(buffer, nullptr) == std::abs(value)) break;
  }
  return value < 0 ? std::string("(-") + buffer + ")" : std::string(buffer);
}

}  // namespace rt
