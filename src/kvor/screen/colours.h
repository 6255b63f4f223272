// The eight colour roles of the program, their file COLOR.CFG, the colour variables composed from
// them (C_S ... C_H) and the setters that make one of those variables the current colour.
//
// COLOR.CFG (current directory), one text line:
//   role1, role2, role3, role4, role5, role6, role7, role8,   then CR LF and the byte 0x1A
// Roles in this order: normal, highlighted, active input field, other input fields, messages, hints,
// active menu, inactive menu.  Each role is a pair such as "N+/W*".  On reading, every line is trimmed
// and split at commas into trimmed fields (";" lines are comments); a line of exactly eight fields
// replaces the roles (an empty field keeps its role), the last such line winning; other lines are
// ignored.  The file is the user's: a role that is no colour pair (foreground N, B, G, BG, R, RB, GR or
// W with an optional "+", "/", the same letters for the background with an optional "*") makes the
// whole file count as damaged, and the built-in roles are used with a message.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kvor {

inline constexpr int kColourRoles = 8;
using ColourRoles = std::array<std::string, kColourRoles>;

// The built-in roles.
const ColourRoles& defaultColourRoles();
// The roles in force for the run.
ColourRoles& colourRoles();

enum class ColourFile { Read, Unreadable, Damaged };
// Lays the lines of a COLOR.CFG over the roles, then applies the reading rule (roles 3 and 4 both
// "N/W" make role 3 "W+/W").  The roles change only when the answer is Read.
ColourFile readColourFile(std::string_view fileName, ColourRoles& roles);
// Whether the text is one colour pair as COLOR.CFG may hold it.
bool isColourPair(std::string_view text);
// Writes the roles as COLOR.CFG; false when the write failed (the old file then stays as it was).
bool writeColourFile(std::string_view fileName, const ColourRoles& roles);

// Sets the colour variables C_S, C_1, C_I, C_I1, C_R, C_R1, C_K and C_H from the roles.
void composeColourVariables(const ColourRoles& roles);

// Reads COLOR.CFG over the current roles, composes the variables and makes C_S current.  A damaged
// file puts the built-in roles in force and says so on the message line.
void UST_KOLORC();

// Role 4 + ", " + role 3: other fields as standard, the active field as enhanced.
std::string COLORGET();

// Each makes one colour variable current and returns the previous colour setting.
std::string KOLORS();
std::string KOLOR1();
std::string KOLORI();
std::string COLGETACTIVE();
std::string KOLORR();
std::string KOLORR1();
std::string KOLORUW();
std::string KOLORPODP();
inline std::string COLSTANDARD() { return KOLORS(); }
inline std::string COLENHANCED() { return KOLOR1(); }
inline std::string COLGETINACTIVE() { return KOLORI(); }
inline std::string COLMENUINACTIVE() { return KOLORR(); }
inline std::string COLMENUACTIVE() { return KOLORR1(); }
inline std::string COLCOMMENT() { return KOLORUW(); }
inline std::string COLHELP() { return KOLORPODP(); }

// The text of a colour variable, or `fallback` when it does not exist or is not text.
std::string colourVariable(std::string_view name, std::string_view fallback = "W/N");

}  // namespace kvor
