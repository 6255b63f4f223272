// The formulas of the price calculation over the program-wide record buffers (R_*), the decoded
// percentages (P_*) and the suggested column (ROB*): the home-currency purchase price, the costs by
// percentage codes, the suggested price from the commission, net and gross through VAT and the price
// endings.  Every home-currency amount is rounded half away from zero to the precision of the base
// currency (POZZAOK).  The currency and percentage-code tables decoded here are loaded by USTWAL and
// USTKOD into TABWAL/TABKURS and TABKOD/TABPROC/TABPKOD, sized by what the tables hold.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tary {

// The amount helpers.  OBLK2 has no value for a commission of 100 % or more (no price has it);
// OBLK3 and OBLP2 give 0 where their divisor is 0.
double OBLK1(double x, double p);
std::optional<double> OBLK2(double x, double p);
double OBLK3(double x, double p);
double OBLCD(double net);
double OBLCB(double gross);
double OBLP2(double cost, double price);
// The actual commission of the list's sale-price pair.
double OBLPMAD();

// The commission (kind D or H) beyond which no sale price exists.
constexpr double kCommissionLimit = 100.0;

// The rate of the buffer's currency into R_KURS and the home-currency price R_CENA_ZL.  Returns false
// (rate 1) for a currency the table does not hold.
bool DEKODWAL();
// The value of a percentage code of a kind; 0 for an unknown code.
double DEKODPR(char kind, std::string_view code);
// Whether DEKODPR found the code (the kind's cache holds it) or the code is empty.
bool codeKnown(char kind, std::string_view code);
// Empties the decoders' caches (the tables were loaded again, or the base currency changed).
void resetDecodeCaches();

// The suggested column (ROBCLO ... ROBCES, R_CENA_SUG) from the buffers; false when the commission
// refuses a price (the suggested prices are then 0).
bool OBLC2();
// Keeps the retail pair together through VAT, whichever list kind.
void OBLC1();
// The actual costs, total and suggested price (group recalculation); false when the commission
// refuses a price (the buffers' costs are set, the suggested price is left as it was).
bool OBLP4();
// An actual cost changed: the total follows.  The total changed: the other costs take the difference.
void OBLCZ();
void OBLCI();
// The moves of the calculation menu: suggested costs to actual, suggested price to sale price, and
// the sale price rounded to the price ending R_ZAO.
void USTKRZ();
void USTCE();
void USTZAO();

// Names of the list's sale-price pair and its commission code, by MEMCZYD.
bool retailList();
bool grossPrices();
std::string pairNet();
std::string pairGross();
std::string commissionCode();
char commissionKind();
std::string commissionPercent();

}  // namespace tary
