// Code page 852 (the program's text encoding) against Unicode.  Every byte maps to one character:
// 0x20-0x7E are ASCII, 0x80-0xFF the Central European letters and box-drawing characters, and
// the control bytes 0x00-0x1F and 0x7F are shown as the glyphs a DOS text screen shows for them
// (smileys, arrows, the house), with 0x00 shown as a blank.
#pragma once

#include <string>
#include <string_view>

namespace rt {

// The character a code page 852 byte shows on screen.
char32_t unicodeFromCp852(unsigned char byte);

// The code page 852 byte of a character; '?' when the code page has none.  Characters below
// U+0020 map to themselves; the DOS glyphs of control bytes map back to those bytes.
unsigned char cp852FromUnicode(char32_t ch);

// Code page 852 text as UTF-8, byte by byte through the table above.
std::string cp852ToUtf8(std::string_view cp852);

// UTF-8 text as code page 852; unmappable characters and malformed sequences become '?'.
std::string utf8ToCp852(std::string_view utf8);

// Appends one character as UTF-8.
void appendUtf8(std::string& out, char32_t ch);

}  // namespace rt
