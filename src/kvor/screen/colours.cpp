/*
 * Keeps the eight colour roles in one shared array, fills it from a file and builds the colour
 * variables from it. Reading works on a copy, so the caller's roles change only after the whole
 * file has passed the check. composeColourVariables must run after a change of the roles, because
 * the setters take their text from the variables and not from the roles.
 */
#include "kvor/screen/colours.h"

#include <regex>

#include "kvor/base/text_files.h"
#include "kvor/screen/messages.h"
#include "os/files.h"
#include "rt/variables.h"
#include "term/terminal.h"

namespace kvor {

namespace {
// Which roles make the standard, enhanced and unselected pairs of each colour variable.
struct Composition {
  const char* variable;
  int standard, enhanced, unselected;  // role numbers from 1
};
constexpr Composition kCompositions[] = {
    {"C_S", 1, 3, 4}, {"C_1", 2, 3, 4},  {"C_I", 4, 1, 1}, {"C_I1", 3, 1, 1},
    {"C_R", 8, 3, 4}, {"C_R1", 7, 3, 4}, {"C_K", 5, 3, 4}, {"C_H", 6, 3, 4},
};

std::string makeCurrent(std::string_view variable) {
  return term::terminal().screen().setColour(colourVariable(variable));
}
}  // namespace

const ColourRoles& defaultColourRoles() {
  static const ColourRoles roles = {"N+/W*", "B+/W*", "W+/N", "N/BG*", "B+/W", "B/GR*", "N/W", "B+/W"};
  return roles;
}

ColourRoles& colourRoles() {
  static ColourRoles roles = defaultColourRoles();
  return roles;
}

bool isColourPair(std::string_view text) {
  // The whole text must match, in either letter case: "n+/w*" passes, while "N/W+" fails because a
  // background can take only "*".
  static const std::regex pair("(N|B|G|BG|R|RB|GR|W)\\+?/(N|B|G|BG|R|RB|GR|W)\\*?", std::regex::icase);
  return std::regex_match(text.begin(), text.end(), pair);
}

ColourFile readColourFile(std::string_view fileName, ColourRoles& roles) {
  ColourRoles read = roles;
  auto apply = rt::makeBlock([&read](rt::Args& args) {
    const rt::Value& fields = args[0];
    if (!fields.isArray() || fields.array()->size() != kColourRoles) return rt::Value();
    for (int i = 0; i < kColourRoles; ++i) {
      const rt::Value& field = fields.array()->at(i + 1);
      if (field.isText() && !field.text().empty()) read[i] = field.text();
    }
    return rt::Value();
  });
  if (!READTEXTFILE(fileName, rt::Value(apply))) return ColourFile::Unreadable;
  // The check comes after the last line, so a bad role in an earlier line does no harm when a
  // later line replaces it.
  for (const std::string& role : read)
    if (!isColourPair(role)) return ColourFile::Damaged;
  if (read[2] == "N/W" && read[3] == "N/W") read[2] = "W+/W";
  roles = read;
  return ColourFile::Read;
}

bool writeColourFile(std::string_view fileName, const ColourRoles& roles) {
  std::string line;
  for (const std::string& role : roles) line += role + ", ";
  return os::writeFile(fileName, line + "\r\n") == 0;
}

void composeColourVariables(const ColourRoles& roles) {
  for (const Composition& c : kCompositions) {
    // Five pairs, the third and fourth fixed at N/N. With the built-in roles, C_S takes roles 1, 3
    // and 4 and becomes "N+/W*, W+/N, N/N, N/N, N/BG*".
    std::string setting =
        roles[c.standard - 1] + ", " + roles[c.enhanced - 1] + ", N/N, N/N, " + roles[c.unselected - 1];
    rt::Variables::assign(c.variable, rt::Value(setting));
  }
}

void UST_KOLORC() {
  bool damaged = readColourFile("COLOR.CFG", colourRoles()) == ColourFile::Damaged;
  // A damaged file leaves the roles as they were, so the built-in ones must be put in before the
  // variables are composed.
  if (damaged) colourRoles() = defaultColourRoles();
  composeColourVariables(colourRoles());
  // Without a terminal the variables are still set, but no colour is made current and no message
  // is shown.
  if (!term::hasTerminal()) return;
  makeCurrent("C_S");
  if (damaged)
    KOMENT(
        "B\x88\xA5"
        "d w zbiorze COLOR.CFG - przyj\xA9"
        "to kolory standardowe",
        warningSeconds(), true);
}

std::string COLORGET() { return colourRoles()[3] + ", " + colourRoles()[2]; }

std::string KOLORS() { return makeCurrent("C_S"); }
std::string KOLOR1() { return makeCurrent("C_1"); }
std::string KOLORI() { return makeCurrent("C_I"); }
std::string COLGETACTIVE() { return makeCurrent("C_I1"); }
std::string KOLORR() { return makeCurrent("C_R"); }
std::string KOLORR1() { return makeCurrent("C_R1"); }
std::string KOLORUW() { return makeCurrent("C_K"); }
std::string KOLORPODP() { return makeCurrent("C_H"); }

std::string colourVariable(std::string_view name, std::string_view fallback) {
  rt::Value v = rt::Variables::get(name);
  return v.isText() ? v.text() : std::string(fallback);
}

}  // namespace kvor
