// Amounts spelt in Polish words for transfer orders and printed forms.
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

// The whole part in words and the grosze as digits over 100, e.g. "piętnaście    00/100"; meant for
// amounts from 0 to 9,999,999,999.99.  Anything but a number gives "0".  (SLOWNIE)
std::string SLOWNIE(const rt::Value& amount);
// The złoty and the grosze both in words, each with its declined unit:
// "dwadzieścia dwa złote zero groszy".  (DEKLIZLGR)
std::string DEKLIZLGR(double amount);
// The line printed forms show: prefix + ": " + the declined amount for new złoty, else prefix, the
// currency's short name and the amount as SLOWNIE spells it.  (FORM_SLOWNIE)
std::string FORM_SLOWNIE(const rt::Value& amount, std::string_view currency, std::string_view prefix);

// Registers SLOWNIE and FORM_SLOWNIE as pure routines, so form files may call them.
void registerAmountInWordsRoutines();

}  // namespace kvor
