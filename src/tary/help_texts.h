// The key-help texts of the module's screens: one text per help context, kept in the help
// dictionary under "KLAWISZEFUNKCYJNE", which the context help splices into its texts.
#pragma once

#include <string>
#include <string_view>

namespace tary {

// Stores the text of the context (chosen by its prefix: "0", "OBL", "CE", "GC", "DEF"; any other
// stores an empty text) and returns the context remembered before.
std::string USTHLP(std::string_view context);
// The text a context stores, lines joined by CR LF.
std::string helpText(std::string_view context);
// The general help text and the help line of the help item "_TARVIK".
void HELP();
void POKAZHELP();

}  // namespace tary
