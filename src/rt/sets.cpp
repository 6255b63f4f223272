/*
 * Holds the one settings object, built on first use and changed in place by callers.
 */
#include "rt/sets.h"

namespace rt {

Settings& sets() {
  static Settings state;
  return state;
}

void setCentury(bool on) {
  Settings& s = sets();
  s.century = on;
  s.dateFormat = on ? "yyyy.mm.dd" : "yy.mm.dd";
}

void resetSettings() { sets() = Settings{}; }

}  // namespace rt
