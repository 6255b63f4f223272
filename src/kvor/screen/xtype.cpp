/*
 * Evaluates an expression text and reduces its value to one type letter, ending in "U" on each
 * failure, and answers key state queries with a constant.
 */
#include "kvor/screen/xtype.h"

#include "kvor/screen/alert.h"
#include "rt/error.h"
#include "rt/expression.h"

namespace kvor {

std::string XTYPE(const rt::Value& expression, bool report) {
  if (!expression.isText()) {
    if (report)
      MYALERT(
          rt::Value("B\x88\xA5"
                    "d typu wyra\xBE"
                    "enia !"));
    return "U";
  }
  if (expression.text().empty()) {
    if (report)
      MYALERT(
          rt::Value("Wyra\xBE"
                    "enie puste !"));
    return "U";
  }
  rt::Value result;
  // A raised error comes back as a value, so its description can still be shown below.
  rt::ErrorRef error = rt::guarded([&] { result = rt::evalText(expression.text()); });
  if (error) {
    if (report) MYALERT(rt::Value(error->description));
    return "U";
  }
  return std::string(1, result.typeLetter());
}

int GETKEYSTATE(int) { return 0; }

}  // namespace kvor
