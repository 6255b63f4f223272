// Font look-ups through fontconfig, kept beside the page printer's own use of it.
#include "kvor/print/printer_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <string_view>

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

std::vector<std::string> monospacedFamilies(int charSet) {
  std::vector<std::string> families;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
  FcObjectSet* wanted = FcObjectSetBuild(FC_FAMILY, FC_CHARSET, FC_SPACING, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, wanted);
  const std::u32string required = requiredCharacters(charSet);
  for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
    FcChar8* family = nullptr;
    FcCharSet* chars = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch ||
        FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch)
      continue;
    const bool covers = std::all_of(required.begin(), required.end(),
                                    [chars](char32_t ch) { return FcCharSetHasChar(chars, ch) != 0; });
    // Names reach the record and the screen in code page 852.
    const std::string name = rt::utf8ToCp852(reinterpret_cast<const char*>(family));
    if (covers && OKFONT(name) && std::find(families.begin(), families.end(), name) == families.end())
      families.push_back(name);
  }
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(wanted);
  FcPatternDestroy(pattern);
  return families;
}

}  // namespace

bool OKFONT(const std::string& name) {
  const std::string utf8 = rt::cp852ToUtf8(name);
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(utf8.c_str()));
  if (pattern == nullptr) return false;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  bool same = false;
  if (match != nullptr) {
    FcChar8* family = nullptr;
    same = FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
           FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(utf8.c_str())) == 0;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return same;
}

std::vector<std::string> WINFONTSLIST(const PrinterObject* printer, int charSet) {
  if (printer == nullptr) return {""};
  std::vector<std::string> families = monospacedFamilies(charSet);
  if (families.empty()) families.emplace_back();
  return families;
}

std::vector<std::string> WINOEMFONTSLIST(const PrinterObject* printer) { return WINFONTSLIST(printer, 255); }

}  // namespace kvor
