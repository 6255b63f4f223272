// The data side of the base-currency change: the range tests of every amount it multiplies, the
// multiplication itself behind an undo journal, the journal's recovery at the next start, and the
// report of what was done.  The dialogs live with the parameter form (parameters.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/value.h"
#include "tary/tables.h"

namespace tary {

// The data class whose directory holds TARYMEM.MEM.
inline constexpr const char* kPriceListClass = "00_CEN";

// Which stored amounts a change converts: the currencies' rates (table 15), the transport rates of
// the percentage codes (75), the price list's rounding levels and its price data (170).
struct ConversionSteps {
  bool rates = true;
  bool transport = true;
  bool rounding = true;
  bool data = true;

  bool priceList() const { return rounding || data; }
};

// What every amount is multiplied by: 10000 towards the old złoty "ZLS", 0.0001 towards any other.
double conversionFactor(std::string_view newBase);

// Runs the range test of every ticked step over the open tables before anything is written: the
// message of the first failure, "" when every amount can be converted.
std::string conversionRangeFailure(const ConversionSteps& steps, double factor);

// Converts the ticked steps' amounts in the open tables (held exclusively) and saves the new base
// currency in TARYMEM.MEM.  The old values go to an undo journal beside TARYMEM.MEM first, so a
// crash leaves something the next start can roll back (finishCurrencyChange); a failure on the way
// puts the old values back at once.  True when the new base stands saved; false leaves the base
// currency as it was and the tables too, unless even the way back failed: the journal then stays
// for the next start (the user was told which).
bool convertBaseCurrency(const ConversionSteps& steps, const std::string& oldBase,
                         const std::string& newBase);

// The journal of an unfinished change in the price list's directory; "" when none.
std::string currencyJournalPath();
// The lines (each after a ";") telling that a change is pending until the next start settles it.
std::string pendingChangeText();
// At the start in a data set: an unfinished change whose new base reached TARYMEM.MEM is done and
// its journal goes; otherwise the journal's old values are written back first.  False (the user
// told) when the tables could not be taken exclusively or the journal is unreadable; it then stays.
bool finishCurrencyChange();

// The body of the change's report: two empty lines, then each outcome line followed by an empty
// line, added to the open temporary report table; sets the report's heading TMPHEAD.
rt::Value MYINSERT(const std::vector<std::string>& lines);

}  // namespace tary
