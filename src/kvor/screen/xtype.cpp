#include "kvor/screen/xtype.h"

#include "kvor/screen/alert.h"
#include "rt/cp852_literal.h"
#include "rt/error.h"
#include "rt/expression.h"

using namespace rt::cp852_literals;

namespace kvor {

std::string XTYPE(const rt::Value &expression, bool report) {
  if (!expression.isText()) {
    if (report) MYALERT(rt::Value("Błąd typu wyrażenia !"_cp852));
    return "U";
  }
  if (expression.text().empty()) {
    if (report) MYALERT(rt::Value("Wyrażenie puste !"_cp852));
    return "U";
  }
  rt::Value result;
  rt::ErrorRef error = rt::guarded([&] { result = rt::evalText(expression.text()); });
  if (error) {
    if (report) MYALERT(rt::Value(error->description));
    return "U";
  }
  return std::string(1, result.typeLetter());
}

int GETKEYSTATE(int) { return 0; }

}  // namespace kvor
