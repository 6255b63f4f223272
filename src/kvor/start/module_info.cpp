/*
 * Gathers texts about the data set, the user and the versions and shows them, either in a box
 * drawn straight on the screen or in an alert that waits for an answer.
 */
#include "kvor/start/module_info.h"

#include <string>
#include <vector>

#include "kvor/base/current_user.h"
#include "kvor/base/module_identity.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/draw.h"
#include "kvor/start/data_set.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"

using namespace rt::cp852_literals;

namespace kvor {

void INFOPROGRAMU() {
  std::vector<std::string> lines;
  for (int member = 7; member <= 9; ++member) lines.push_back(std::string(SETDRVRPAR(member).textOr()));
  lines.push_back(USER_NAME() + " (" + rt::LTRIM(USER_STR()) + ")");
  lines.push_back("Poziom uprawnień: "_cp852 + std::to_string(USER_LEVEL()));
  drawInformationBox(lines);
}

void drawInformationBox(const std::vector<std::string>& lines) {
  const int n = static_cast<int>(lines.size());
  term::Attr colour = variablePair("C_I");
  // The box grows upwards from row 22: the five lines of INFOPROGRAMU put its top on row 16 and
  // the texts on rows 17 to 21.
  scr().box(21 - n, 36, 22, 75, std::string(term::kFrameSingle) + " ", colour);
  for (int i = 1; i <= n; ++i)
    scr().put(21 - n + i, 38, rt::PADC(rt::ALLTRIM(lines[size_t(i - 1)]), 35), colour);
}

void GCFGINFO() {
  std::string text = rt::PADR("Moduł: "_cp852 + std::string(GCFGNSSS().textOr()), 50) + ";" +
                     rt::PADR("   Wersja modułu:    "_cp852 + std::string(GCFGINTERNAL().textOr()) + " " +
                                  std::string(GCFGDATETIME().textOr()),
                              50) +
                     ";" + rt::PADR("Wersja bibliotek: " + GCFGLIBINTERNAL() + " " + GCFGLIBDATETIME(), 50);
  // Trimming is off so that the lines keep their padding to 50 columns and the second one its
  // indent.
  AlertOptions options;
  options.trim = false;
  MYALERT(rt::Value(text), {}, options);
}

}  // namespace kvor
