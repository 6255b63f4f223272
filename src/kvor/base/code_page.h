// Conversion of the Polish letters and two box-drawing characters between the code pages the suite
// meets: 1 Windows-1250, 2 code page 852 (the program's own), 3 overstrike (letter, backspace, mark;
// output only), 4 plain letters, 5 ISO-8859-2, 6 Mazovia.
#pragma once

#include <string>
#include <string_view>

namespace kvor {

// The text converted from one code to another.  An empty text or target 0 (and a code outside 1 to 6)
// leaves it unchanged.  `added`, when given, receives how many bytes the text grew by (two per letter
// converted to overstrike, else 0).
std::string CPXCHANGE(std::string_view text, int from, int to, int* added = nullptr);

}  // namespace kvor
