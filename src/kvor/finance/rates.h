// Currencies and exchange rates: the home and print currencies, the currencies' short names, the rate
// of a currency on a date from the rates table (asking the user for a missing one and storing it), and
// conversions between two rates.
//
// Every rate handed out is the value of one unit of the currency in the base currency: the module's
// MEMWAL when it holds "ZLS", else the new złoty "ZLN".  The rates table quotes new złoty, so under an
// old-złoty base its rates are multiplied by 10,000, and the two złoty units get their fixed rates in
// that base (ZLS 1 and ZLN 10,000; under a new-złoty base ZLN 1 and ZLS 0.0001).  A conversion between
// two currencies therefore does not depend on the base.
//
// The currencies (table 15) and rates (table 16) always occupy work areas 15 and 16.  A look-up uses
// a table already open there, whatever its alias (a register may hold it), and puts its record and
// order back; otherwise it opens the table itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rt/value.h"
#include "ui/get.h"

namespace kvor {

// "ZLS" for a date before 1995.01.01, else "ZLN"; anything but a date means today.
std::string WALDOKUMENTU(const rt::Value& date = {});
// The home currency of the data set: descriptor member 21, else the currency of today's documents.
std::string WALDOMYSLNA();
// The print currency before the call (the home currency until one is set); a text sets a new one.
std::string WALWYDRUKU(const rt::Value& newCode = {});
// Forgets the print currency (tests and the start of a new data set).
void resetPrintCurrency();

// The fixed rate of a złoty unit ("ZLN", "ZLS", or empty counting as "ZLS") in the base currency;
// nothing for any other code.
std::optional<double> zlotyUnitRate(std::string_view code);
// What a rate quoted in new złoty is multiplied by to be a rate in the base currency.
double baseCurrencyFactor();

// The currency's short name SKROT; the code itself when the table cannot be read or lacks the code.
std::string NAZWAWALUTY(std::string_view code);
// The currency's rate against the euro P_EURO; 0 when not found.
double GETEUROP(std::string_view code);
// {item texts, codes, position of the home currency} for a pick list of currencies.
rt::Value WALUTYLISTA(const rt::Value& code = {}, bool builtInOnly = false);

// The rate of a currency on a date (default today) of a kind (true sale, false purchase, none the
// average).  When the table holds none dated on or before that day the user is asked for one (and it
// is stored).  True with the rate written to `rate`; false, with `rate` 0, when no rate was found.
bool KURSPOBIERZ(double& rate, std::string_view code, const rt::Value& date = {},
                 std::optional<bool> type = std::nullopt);

// amount × (rate1 / unit1) / (rate2 / unit2), unrounded; a rate or unit that is not a number counts
// as 1, and a target rate of 0 gives 0.
double VALKURSKURS(const rt::Value& amount, const rt::Value& rate1, const rt::Value& rate2,
                   const rt::Value& unit1 = {}, const rt::Value& unit2 = {});
// The same rounded to 2 decimals.
double KURS_KURS(const rt::Value& amount, const rt::Value& rate1, const rt::Value& rate2,
                 const rt::Value& unit1 = {}, const rt::Value& unit2 = {});

// Converts an amount between two currencies on a date.  True with the result when the codes are equal
// or both rates were found; false with the result 0 when a rate is missing.
bool WALPOLICZ(std::string_view from, double amount, std::string_view to, double& result,
               const rt::Value& date = {}, std::optional<bool> type = std::nullopt);

// The amount at its rate converted into the print currency on the date; `found` tells whether the
// print currency's rate was found (without it the amount is converted at the rate 1).
double WARTDOKUMENTU(double amount, double rate, const rt::Value& date, bool& found);

// For printed forms: the rate (0 when none), the rate table's number and its date (nothing when none).
double FRMKURS(std::string_view code, const rt::Value& date, std::optional<bool> type = std::nullopt);
rt::Value FRMNRTBL(std::string_view code, const rt::Value& date);
rt::Value FRMDATETBL(std::string_view code, const rt::Value& date);

// "Waluta: " and the print currency on the row below the register's action bar, ending two columns
// before the last one.
void DISPWALWYDRUKU();

// The dialog "Kurs" for a rate field: a unit and a quoted rate (the currency's rate on the date when a
// code is given, else the field's value) giving the rate per unit.  Confirmed: that rate goes into the
// field and `value`, true; Esc: both unchanged, false.
bool READKURS(ui::Get& field, rt::Value& value, std::string_view code = {}, const rt::Value& date = {});

// True for a unit of 1, 10, 100, 1000 or 10000; otherwise says so and returns false.
bool SPRAWDZJ(const rt::Value& unit);

// Registers KURS_KURS, VALKURSKURS, FRMKURS, FRMNRTBL, FRMDATETBL, NAZWAWALUTY, WALDOKUMENTU,
// WALDOMYSLNA, WALWYDRUKU and WALUTYLISTA in the routine registry (stored initial values and printed
// forms call them by name, the report options reach the print currency so).
void registerRateRoutines();

}  // namespace kvor
