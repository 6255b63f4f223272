/*
 * Chooses the display pictures and the money decimals by comparing the trimmed MEMWAL with "ZLS".
 * USTPIC stores its choice, so it must run again when MEMWAL changes; POZZAOK looks at MEMWAL on
 * each call.
 */
#include "tary/pictures.h"

#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"

namespace tary {

namespace {
bool oldZloty() { return rt::ALLTRIM(rt::Variables::get("MEMWAL").textOr()) == "ZLS"; }
}  // namespace

void USTPIC() {
  rt::CallFrame frame("USTPIC");
  using rt::Value;
  using rt::Variables;
  if (oldZloty()) {
    // PICCENAS and PICCENAWA must already be set, since their present values are copied.
    Variables::assign("PICCENA", Variables::get("PICCENAS"));
    Variables::assign("PICKURS", Variables::get("PICCENAWA"));
    Variables::assign("PICZAOK", Value("9999999"));
    Variables::assign("PICTRAN", Value("999999"));
  } else {
    Variables::assign("PICCENA", Variables::get("PICCENAN"));
    Variables::assign("PICKURS", Value("@E 99999.9999"));
    Variables::assign("PICZAOK", Value("@E 9999.99"));
    Variables::assign("PICTRAN", Value("@E 999.99"));
  }
}

int POZZAOK() { return oldZloty() ? 0 : 2; }

}  // namespace tary
