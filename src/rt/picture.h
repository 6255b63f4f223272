// The parts of a picture as TRANSFORM and the input fields read it: the function letters after
// "@" up to the first blank, the width of the S function, and the template that follows.
#pragma once

#include <string>
#include <string_view>

namespace rt {

struct Picture {
  std::string functions;  // upper-cased function letters, without "@"
  int scroll = 0;         // width of the S function, 0 when absent
  std::string tmpl;

  bool has(char f) const { return functions.find(f) != std::string::npos; }
};

Picture parsePicture(std::string_view picture);

// A template character that takes one character of the value (9 # A N X ! L Y and their lower-case
// forms).
bool isPictureCharPosition(char c);
// A template character that takes a digit of a number (the character positions but L, and * $).
bool isPictureDigitPosition(char c);

}  // namespace rt
