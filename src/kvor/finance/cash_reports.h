// Cash and bank reports (table 67): each covers some days of one cash register or bank account and
// keeps its opening balance and turnovers, in the register's currency and in the system currency.
// The closing balance of a report is the opening balance of the next one of its register, so a
// change of one report changes every later one, all of them locked before any balance moves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "rt/value.h"

namespace kvor {

inline constexpr int kReportsTable = 67;
inline constexpr int kRegistersTable = 58;

// {earliest, latest} document date of the current report of table 67; the earliest starts at the
// report's ODDATY, the latest is empty (and its record 0) when the report has no document.
// (MAXMINDOKDATE)
std::pair<rt::Date, rt::Date> MAXMINDOKDATE(uint32_t& latestRecord);

// Books the amount into the register's report for the date (the month's with monthly), made when
// there is none; the report's identifier is written back.  Fails, changing nothing, when a later
// report is closed or cannot be locked.  On success the report is current in table 67.  With
// keptLock the report's lock, when taken here, stays for the caller to let go, and its record
// number is written there (0 when the caller held the lock already).  (RK1FIND)
bool RK1FIND(std::string_view registerCode, rt::Date date, std::string& reportIdent, bool wn, double amount,
             bool monthly = false, uint32_t* keptLock = nullptr);

// A document's amount changed in the current report of table 67: its turnovers, dates and rate, and
// the opening balances of every later report of the register.  Waits for the locks with a countdown
// and asks whether to go on.  On failure the reason is written to message.  (WYRAMODIFY)
bool WYRAMODIFY(bool bank, const rt::Value& wn, rt::Date date, double oldAmount, double newAmount,
                double oldRate, double newRate, std::string& message, bool allowClosed = false);

// The average rate of the current report of table 67: its closing balance in the system currency
// over the one in its own, else the rate of the register's currency on its first day.  (SETRKKURS)
double SETRKKURS();
// Puts SETRKKURS() into KURS_WYPL of the current report (of that record, when one is given).
// (SETKURSWYPL)
void SETKURSWYPL(const rt::Value& record = {});
// The register's currency ("K" + code in table 58, else "B" + code) and its rate on the date.
// (WALUTAKASY)
bool WALUTAKASY(std::string_view registerCode, const rt::Value& date, std::string& currency, double& rate);
// False when the current document of table 65 is a cash document whose report is posted or closed,
// or table 67 cannot be opened.  (OK_DO_RAP)
bool OK_DO_RAP();

}  // namespace kvor
