// Font look-ups through the print module's font configuration, beside the page printer's own use of it.
#include "kvor/print/printer_fonts.h"

#include <algorithm>
#include <string_view>

#include "kvor/print/print_backend.h"
#include "rt/codepage852.h"

namespace kvor {

namespace {

constexpr std::u32string_view kPolishLetters = U"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ";
constexpr std::u32string_view kLatinLetters = U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The characters a family must hold for a character set: the letters a report prints in it, and for
// the forms' set the frames they draw.
std::u32string requiredCharacters(int charSet) {
  std::u32string chars(kLatinLetters);
  if (charSet == 238 || charSet == 255) chars += kPolishLetters;
  if (charSet == 255) {
    // The box-drawing block of the code page's upper half: the forms draw their frames with it.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      const char32_t ch = rt::unicodeFromCp852(static_cast<unsigned char>(byte));
      if (ch >= 0x2500 && ch <= 0x259F) chars += ch;
    }
  }
  return chars;
}

// Names reach the record and the screen in code page 852; without the module there are none.
std::vector<std::string> monospacedFamilies(int charSet) {
  std::string error;
  PrintBackend* backend = printBackend(error);
  std::vector<std::string> families;
  if (backend == nullptr) return families;
  for (const std::string& family : backend->monospacedFamilies(requiredCharacters(charSet))) {
    const std::string name = rt::utf8ToCp852(family);
    if (std::find(families.begin(), families.end(), name) == families.end()) families.push_back(name);
  }
  return families;
}

}  // namespace

bool OKFONT(const std::string& name) {
  std::string error;
  PrintBackend* backend = printBackend(error);
  return backend != nullptr && backend->fontMatches(rt::cp852ToUtf8(name));
}

std::vector<std::string> WINFONTSLIST(const PrinterObject* printer, int charSet) {
  if (printer == nullptr) return {""};
  std::vector<std::string> families = monospacedFamilies(charSet);
  if (families.empty()) families.emplace_back();
  return families;
}

std::vector<std::string> WINOEMFONTSLIST(const PrinterObject* printer) { return WINFONTSLIST(printer, 255); }

}  // namespace kvor
