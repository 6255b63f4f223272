/*
 * ASCII-only case folding and wildcard matching for names; both functions fold through upperChar,
 * so bytes outside a to z compare as they stand.
 */
#include "rt/text.h"

namespace rt {

namespace {
char upperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upperChar(c);
  return out;
}

bool maskMatch(std::string_view mask, std::string_view name) {
  // Iterative wildcard match with one backtrack point for the last "*".
  size_t m = 0, n = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || upperChar(mask[m]) == upperChar(name[n]))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string_view::npos) {
      // Lets the last star take one more character and retries behind it: "*AB" on "AAB" fails at
      // the second A, then matches from there.
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace rt
