// The parameter store: named parameters defined once for the installation (WPARDEF.INI) and valued
// for the whole installation (section SYSTEM of WPARVAL.INI) or per user (section UZYTK_ + the
// user's identifier), a user's own value winning over the installation's.  Both files sit in the
// fixed folder \QZ\INSTAL\ of the current drive.  WPARVAL.INI is shared by every program of the
// suite: each write locks it, reads it again, changes one value and replaces it whole.
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

inline constexpr const char* kParameterDefinitions = "\\QZ\\INSTAL\\WPARDEF.INI";
inline constexpr const char* kParameterValues = "\\QZ\\INSTAL\\WPARVAL.INI";

// Creates WPARDEF.INI with the suite's seven parameters when it is missing, loads every definition,
// then the installation's values.
void INITDEFPRMS();
// Creates WPARVAL.INI from the values under HKLM when it is missing, then loads the values.
void INITVALPRMS(const rt::Value& identifier = {});
// Loads every parameter's value: the SYSTEM value, for a user-level parameter the user's own when a
// user is given (PRINTERS from the registry).
void READVALPRMS(const rt::Value& identifier = {});

// The value; nothing for a name without definition.
rt::Value GETPARVAL(std::string_view name);
int GETPARRIGHT(std::string_view name);
std::string GETPARLEVEL(std::string_view name);
// Sets the value in memory only; false for a name without definition.
bool SETPARVAL(std::string_view name, const rt::Value& value);
// Sets the value and writes it to its store.  A name without definition is refused (false): there is
// no level or type to write it by.
bool UPDATEVALPRM(std::string_view name, const rt::Value& identifier, const rt::Value& value);
// Writes one parameter's (every parameter's) value to its store; false when the write failed.
bool WRITEVALPRM(std::string_view name, const rt::Value& identifier);
bool WRITEVALPRMS(const rt::Value& identifier);
// Moves the printer list kept under HKLM before the store existed into PRINTERS, once.
void VALPRNTOINI();
// Left from older stores; nothing to do.
inline void MOVEREG() {}
inline void VALLOCPRMTOINI() {}

// Forgets every definition and value (a test starting afresh).
void resetParameters();

}  // namespace kvor
