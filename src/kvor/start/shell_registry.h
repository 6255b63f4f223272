// The suite's shell and the registry records of who is logged in.  Modules of one workstation share
// the registry of the current user: the shell marks each running instance with the key SHELL + its
// instance flag, keeps its current user there, and every module that logs in under it writes one
// login record USERS\identifier\module-time.  A module started by the shell learns the instance flag
// from a handshake on its standard input; without one it keeps its records under the key SHELL.
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

// --- wrappers over the registry store, taking full paths ("HKCU\key\...\value") ---

// When success is false, tells the user that the registry could not be written.  Gives success back.
bool CHKREGRESULT(bool success);
// Deletes the value named by the path; false when the key cannot be opened or the delete fails.
bool WIN_REGDELVALUE(std::string_view path);
// Deletes the key of the last path component, which must have no subkeys.  True also when the parent
// key cannot be opened, and when the key is already gone.
bool WIN_REGDELETEKEY(std::string_view path);
// Deletes the key of the last component (the key itself when the path ends in "\") with everything
// below it; true also when the parent or the key is already gone.
bool WIN_REGCLEARKEY(std::string_view path);
// The whole path as a key: true when it has neither subkeys nor values, also when it does not exist.
bool WIN_REGKEYEMPTY(std::string_view path);
bool WIN_REGKEYEXIST(std::string_view path);
// Counts of subkeys and values: 0 when the key cannot be opened, -1 when the count fails.
int WIN_REGCOUNTKEYS(std::string_view path);
int WIN_REGCOUNTVALUES(std::string_view path);
// The name of subkey (value) number index, from 0: 0 and the name, else a Windows-style error code
// (259 past the last one, 2 for a key that cannot be opened).
int WIN_REGENUMKEY(std::string_view path, int index, std::string& name);
int WIN_REGENUMVALUE(std::string_view path, int index, std::string& name);
// Deletes the subkeys of the path whose names begin with the prefix (letter case counts) and whose
// last 16 characters differ from the flag, with their subtrees; how many went.  All names are taken
// before the first delete.
int WIN_REGCLEARKVORKEY(std::string_view path, std::string_view flag, std::string_view prefix);

// The same on an open key, which in this store is its key path.  The deletes answer success; the
// counts -1 on failure; the enumerations an error code and store the name only on success.
bool SDREGDELETEVALUE(std::string_view key, std::string_view valueName);
bool SDREGDELETEKEY(std::string_view key, std::string_view subkey);
bool SDREGCLEARKEY(std::string_view key, std::string_view subkey);
int SDREGCOUNTKEYS(std::string_view key);
int SDREGCOUNTVALUES(std::string_view key);
int SDREGENUMKEYEX(std::string_view key, int index, std::string& name);
int SDREGENUMVALUE(std::string_view key, int index, std::string& name);

// A name that may become one key of a path: not empty, at most 255 bytes, no "\", "/" or control
// bytes, and not "." or "..".  Identifiers and parameter names from files pass through this.
bool isSafeKeyName(std::string_view name);

// --- the shell instance and the login records ---

// "HKCU\SOFTWARE\WINKVOR\SHELL" + instance flag + "\".
std::string KEYWINKVOR();
// Writes this module's login record USERS\identifier\module-logintime; true on success.
bool REGADDLOGGEDUSER(const std::string& identifier, int module);
// True when USERS\identifier under the instance key holds a login record.
bool ISUSERLOGGED(const std::string& identifier);
// Removes this module's login record and then each key above it that it leaves empty (the user's,
// USERS, the instance key); a key holding another module's record stays.  Nothing (false) unless
// the module is a number and the identifier is not empty.  Whether the value was deleted.
bool REGCLEARLOGGEDUSER(const std::string& identifier, const rt::Value& module);
// Removes every login record of the user under the instance key, and the keys that leaves empty: the
// records a program left when it ended without its clean-up (killed, its terminal closed).  Only for
// a user whose row lock the caller holds, so that no living login of his can be among them.  False
// (after the registry message) when something could not be deleted.
bool clearAbandonedLogins(const std::string& identifier);
// REGCLEARLOGGEDUSER for the running module.
bool CHNGUSER(const std::string& identifier);

// The shell's shared user record (typed text) under the instance key's USERS, "" when missing.
bool REGADDUSER(const std::string& record);
std::string REGREADUSER();
// The default value of HKCU\SOFTWARE\WINKVOR\ + name, "" when missing.
bool REGADDKEY(const std::string& name, const std::string& value);
std::string REGREADKEY(const std::string& name);

// True while the shell that handed this module its instance flag still runs: the flag came by the
// handshake, the instance key is there, and the process that started us is alive and still ours.
bool IS_SHELL();
// True only in the shell program itself.
bool IAMSHELL();
// Reads the shell's handshake from standard input; the file error code of the last step.
int READMSGFROMPRNT();
// The instance flag carried by handshake bytes: exactly 27 bytes, "WIN_KVOR_IF" and a flag of the form
// yyyymmddhh:mm:ss that names a real date and time; "" for anything else.
std::string handshakeFlag(std::string_view bytes);
// Whether a text is an instance flag as the shell makes them.
bool isInstanceFlag(std::string_view flag);
std::string GETINSTANCEFLAG();
// Takes an instance flag as a shell handshake would, with the process that runs the shell; tests and
// the shell-side tools use it.
void setInstanceFlag(const std::string& flag, long shellProcess);

// The shell's own registration: a fresh instance flag and key with SHELL = 1; and its removal.
bool SETSHELL();
bool CLEARSHELL();

// The login and start times ("hh:mm:ss"), noted by the first start.
void SETLOGGEDTIME();
std::string GETLOGGEDTIME();
void SETRUNTIME();
std::string GETRUNTIME();
// A program identifier kept for whoever asks.
void SETIDENTPROG(const rt::Value& value);
rt::Value GETIDENTPROG();
inline bool NEWPROGRAM() { return false; }
// Routines of the script menu that have nothing to do in a module; they take whatever it passes.
inline constexpr auto SETCONT = [](auto&&...) {};
inline constexpr auto SETKEYB = [](auto&&...) {};
inline constexpr auto SETALT = [](auto&&...) {};
inline constexpr auto SETDISPLAY = [](auto&&...) {};
inline constexpr auto SETCLOCK = [](auto&&...) {};
inline constexpr auto SETSAVER = [](auto&&...) {};

}  // namespace kvor
