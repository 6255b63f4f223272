// A report run over the current table: the callbacks of the caller found by name from the report
// code (heading at every page, a line per record, a closing one), the printed run with its pages,
// the standard page heading and closing line, and the printer questions a run asks.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/value.h"
#include "rt/variables.h"

namespace kvor {

// The print loop's cargo, handed by reference to every callback of a printed run.
rt::Value& printCargo();
// Sets the cargo for the next run when a value is given; the value before either way.  (SETCARGODR)
rt::Value SETCARGODR(const rt::Value& value = {});

// The report code in force (the variable NZ), trimmed; "" when there is none.
std::string reportCode();
// Calls prefix + report code with the arguments and the cargo by reference; nothing when the caller
// has no such routine.
rt::Value callReportCallback(std::string_view prefix, std::vector<rt::Value> args, rt::Value& cargo);
// A module hook with a fixed name (STARTWYDR, ENDWYDR, ...), when the module supplies it.
void callReportHook(std::string_view name);
// Runs the routine a variable names (text) or, with blocks, the block it holds; false when it
// holds neither.
bool runVariableRoutine(std::string_view variable, bool blocks = false);

// A run variable (LW, LS, LP ...) as a number, 0 when it holds none; and set.
int runNumber(std::string_view name);
void setRunNumber(std::string_view name, int value);
// The start both runs share: the report code NZ (and ZBS) from the caller's NT, TWYB, the first
// record and the start hook; false when the hook cancelled the run (TWYB is then "R").
bool startReportRun(rt::Scope& scope);
// Writes the text at line LW, column 0 of the output, and moves LW on by one.
void writeReportLine(std::string_view text);
// Today as reports show it ("yy.mm.dd").
std::string reportDate();

// The printed run over the current table.  (WYDRUK0)
void WYDRUK0(const rt::Value& documentName = {});
// Its record loop: scope nothing (the whole table) or a key prefix (text expression or block).
// (WYDRUKUJ)
void WYDRUKUJ(const rt::Value& scope = {}, const rt::Value& documentName = {});
// A new page when `line` + `needed` passes the page length; false when the user refused to go on.
// Without a line, LW.  (SPR_STRONY)
bool SPR_STRONY(int needed = 0, std::optional<int> line = {});
// The printer may start: paper checked, the message shown, output to the printer at row 0.  (POCZDR)
bool POCZDR();
// The closing line; `completed` false says the run was interrupted.  (KONDR)
void KONDR(bool completed = true);
// The standard page heading of `width` characters with up to three titles.  (N_POCZ)
void N_POCZ(int width, const rt::Value& title1 = {}, const rt::Value& title2 = {},
            const rt::Value& title3 = {});
// The user pressed Esc while a run printed and confirmed that it should stop.
bool escapeConfirmed();
// The printing message on the message line.  (KOMESC)
void KOMESC();
// Paper in the printer: true with automatic feed, else false only when the user gives up.  (PAPIER)
bool PAPIER();
// The printer port named by the device is ready, or the user gives up (false).  (PRNREADY)
bool PRNREADY(std::string_view device);
// How the platform tells whether a printer port is ready.  This platform has no port status to ask
// (a port that cannot be written says so when the printer opens), so it answers ready until a
// check is installed; nothing installs the default again.
void setPortReadyCheck(std::function<bool(std::string_view device)> check);

// Keeps {area, index order, open indexes} (no argument) or puts them back and erases TMPfhs.NTX
// (restore).  (KTOREIND)
void KTOREIND(bool restore = false);

// Two switches kept for the printer set-up; each setter returns the value before.
bool SETCHANGEPRN(bool flag);
bool GETCHANGEPRN();
bool SETCHOICESCRN(bool flag);
bool GETCHOICESCRN();

// Does nothing.  (JESTESC)
inline void JESTESC() {}

}  // namespace kvor
