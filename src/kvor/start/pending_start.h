// Stand-ins for the routines that the start cycle, the login and the end of work call in units not
// written yet.  Each has the interface the finished routine will have and does only the least its
// callers need today (no shell, no registry records, no parameter store, no printers, no mail; the
// demo installation's administrator is the user and its first data set is chosen); the unit that
// builds the routine replaces it here.
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

// Shell handshake and registry login records.  No shell: the flag stays empty and no record is kept.
int READMSGFROMPRNT();
bool IAMSHELL();
bool IS_SHELL();
std::string REGREADUSER();
bool REGADDUSER(const std::string& record);
bool REGADDLOGGEDUSER(const std::string& identifier, int module);
bool REGCLEARLOGGEDUSER(const std::string& identifier, const rt::Value& module);
// The login and start times ("hh:mm:ss"), noted by the first start.
void SETLOGGEDTIME();
std::string GETLOGGEDTIME();
void SETRUNTIME();
std::string GETRUNTIME();

// The login dialog: takes the installation's administrator (user " 0", active) from the users table
// as the current user without asking; false when the table or the user is missing.
bool H_CHECK(bool skipRights = false, const rt::Value& ignored = {}, const rt::Value& module = {},
             const rt::Value& identifier = {}, const rt::Value& password = {});
// The module login of the shell path: H_CHECK with the rights test.
bool HASLO(const rt::Value& module = {});
// The password change: nothing yet.
void USTHASLO();
// The logged-in users: none listed, nothing shown.
rt::ArrayRef AKTUZ(bool quiet = false);

// Parameter store: nothing is loaded.
void INITDEFPRMS();
void INITVALPRMS(const rt::Value& identifier = {});

// The data-set choice: the first data set of the registry open to the running module (no dialogs,
// no LAST_nnn.CFG); see data_set.h for the interface.

// Workstation options and printers: nothing read, no default printer.
void CZYT_DOD_PAR();
void CZYT_PAR_DRUK();
std::string GETDEFPRINTERNAME();
// The printer-parameter dialog and the additional workstation parameters: nothing yet.
void SETUP();
void SETUPN();
// The print-file manager: nothing yet.
void PRNVIEWPRN(const rt::Value& mask = {});

// Function-key texts: none loaded; the definition dialog does nothing yet.
void READTKLAW();
void DEFF();
// The in-memory help dictionary the context help splices in ("$" + name).
void HLPPUT(const std::string& name, const std::string& text);
std::string HLPGET(const std::string& name);

// Bank dictionary and mail: nothing loaded.
void ABANKINIT();

void READMAILPARAMS();
void KVORSENDMAIL();

// Titles of the module's registers running in windows of their own: none (no register runs so).
rt::ArrayRef CHECKMTEWID();

// Archiving and restore of the module's data classes: nothing yet.
void MODULEARCHIVE(const rt::Value& classes, const rt::Value& name, const rt::Value& description,
                   const rt::Value& drive);
void MODULERESTORE(const rt::Value& classes);

// The home currency of the data set: descriptor member 21, else "ZLN".
std::string WALDOMYSLNA();

}  // namespace kvor
