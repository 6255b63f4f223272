/*
 * Splits a picture into function letters, scroll width and template, and classifies template
 * characters. Without a leading "@" the whole string is the template. "@S10! XXX" gives functions
 * "S!", scroll 10 and template "XXX".
 */
#include "rt/picture.h"

#include <algorithm>
#include <cctype>

namespace rt {

namespace {
// Low enough that one more digit still fits an int: a scroll below 16777216 times 10 plus 9 stays
// under 2^31.
constexpr int kMaxScroll = 1 << 24;
}  // namespace

Picture parsePicture(std::string_view picture) {
  Picture p;
  if (picture.empty() || picture[0] != '@') {
    p.tmpl = picture;
    return p;
  }
  size_t blank = picture.find(' ');
  std::string_view fn =
      picture.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1);
  if (blank != std::string_view::npos) p.tmpl = picture.substr(blank + 1);
  for (size_t i = 0; i < fn.size(); ++i) {
    char f = static_cast<char>(std::toupper(static_cast<unsigned char>(fn[i])));
    if (f == '@') continue;
    p.functions += f;
    if (f == 'S') {
      // A width past any screen stops growing instead of overflowing.
      while (i + 1 < fn.size() && std::isdigit(static_cast<unsigned char>(fn[i + 1]))) {
        // Digits after S are consumed here, so they don't end up among the function letters.
        int digit = fn[++i] - '0';
        if (p.scroll < kMaxScroll) p.scroll = std::min(p.scroll * 10 + digit, kMaxScroll);
      }
    }
  }
  return p;
}

bool isPictureCharPosition(char c) {
  switch (c) {
    case '9':
    case '#':
    case 'A':
    case 'N':
    case 'X':
    case '!':
    case 'L':
    case 'Y':
    case 'a':
    case 'n':
    case 'x':
    case 'l':
    case 'y':
      return true;
    default:
      return false;
  }
}

bool isPictureDigitPosition(char c) {
  return c == '*' || c == '$' || (isPictureCharPosition(c) && c != 'L' && c != 'l');
}

}  // namespace rt
