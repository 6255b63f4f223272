/*
 * Keeps help texts in one in-memory dictionary shared by the process, and makes help functions
 * callable by name. HLPPUT and HLPGET both upper-case the name, so the two meet on the same entry
 * whatever case the caller used. A routine can be called by name only after registerHelpRoutines
 * has run.
 */
#include "kvor/start/help.h"

#include <map>

#include "rt/routines.h"
#include "rt/text.h"

namespace kvor {

rt::Value GETHELPITEM(const rt::Value&) { return {}; }
void DISPHELPLINE(const rt::Value&) {}
void DISPHELPTEXT(const rt::Value&) {}
void EDITHELP(const rt::Value&) {}

namespace {
std::map<std::string, std::string>& helpDictionary() {
  // Built on the first call, so a put made during start-up finds the map ready.
  static std::map<std::string, std::string> d;
  return d;
}
}  // namespace

void HLPPUT(const std::string& name, const std::string& text) {
  helpDictionary()[rt::upperAscii(name)] = text;
}
std::string HLPGET(const std::string& name) {
  auto it = helpDictionary().find(rt::upperAscii(name));
  return it == helpDictionary().end() ? "" : it->second;
}

void READTKLAW() {}
void DEFF() {}

void registerHelpRoutines() {
  rt::defineRoutine("GETHELPITEM", [](rt::Args& a) { return GETHELPITEM(a[0]); });
  rt::defineRoutine("DISPHELPLINE", [](rt::Args& a) {
    DISPHELPLINE(a[0]);
    return rt::Value();
  });
  rt::defineRoutine("DISPHELPTEXT", [](rt::Args& a) {
    DISPHELPTEXT(a[0]);
    return rt::Value();
  });
  rt::defineRoutine("EDITHELP", [](rt::Args& a) {
    EDITHELP(a[0]);
    return rt::Value();
  });
  // The form reader puts the help texts of the keys of fields and buttons here.
  rt::defineRoutine("HLPPUT", [](rt::Args& a) {
    // Arguments that are not texts are turned into strings by textOr before they reach the
    // dictionary.
    HLPPUT(std::string(a[0].textOr()), std::string(a[1].textOr()));
    return rt::Value();
  });
}

}  // namespace kvor
