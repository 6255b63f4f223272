// The SET state of the run time.  The defaults are the settings the program fixes at start.
#pragma once

#include <string>

namespace rt {

struct Settings {
  bool exact = false;                   // text "=" compares the whole right operand only when on
  bool insert = false;                  // input fields start in overstrike mode
  bool scoreboard = false;              // no status line
  bool console = true;                  // console output on
  bool confirm = true;                  // a full field waits for Enter
  bool bell = false;                    // a field filled to its end sounds a tone
  bool deleted = true;                  // deleted records are hidden from navigation
  bool wrap = true;                     // menus wrap from the last item to the first
  bool exclusive = false;               // tables open shared
  bool century = false;                 // dates show two-digit years
  bool fixed = false;                   // computed numbers keep their natural decimals
  int epoch = 1930;                     // two-digit years fall in epoch .. epoch + 99
  int decimals = 2;                     // decimals of computed numbers that are not whole
  std::string dateFormat = "yy.mm.dd";  // "yyyy.mm.dd" once the century is shown
  std::string device = "SCREEN";
  bool printer = false;   // printed output also goes to the printer (or print file)
  std::string printFile;  // where printed output goes; "" the printer itself
  std::string codePage = "PL852";
};

// The one SET state of the program.
Settings& sets();

// SET CENTURY also switches the date format between the long and short forms the program uses.
void setCentury(bool on);

// Puts every setting back to the start-up defaults (tests use it between cases).
void resetSettings();

}  // namespace rt
