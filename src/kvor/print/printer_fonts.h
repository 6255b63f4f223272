// The fonts a page printer is offered in its configuration dialog: the monospaced families the font
// configuration has that hold the letters of a character set.
#pragma once

#include <string>
#include <vector>

namespace kvor {

class PrinterObject;

// The monospaced families that cover the letters of the character set (238: every Polish letter;
// 255 also the box-drawing characters of code page 852), each once, in the configuration's order.
// Without a printer (it could not be opened) the list holds one empty name.
std::vector<std::string> WINFONTSLIST(const PrinterObject* printer, int charSet = 238);
std::vector<std::string> WINOEMFONTSLIST(const PrinterObject* printer);
// Whether the family the configuration matches for the name is that very family.
bool OKFONT(const std::string& name);

}  // namespace kvor
