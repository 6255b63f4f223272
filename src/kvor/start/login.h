// The login of a module: the user handed over by the suite's shell, else the login dialog; then the
// user's parameters and the login record under the shell instance's registry key.
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

// True on a successful login.  `change` asks for a new user even when the shell hands one over.
bool UZYTKOWNIK(bool change, const rt::Value& module, const rt::Value& modes = {},
                const rt::Value& identifier = {}, const rt::Value& password = {});
// The user's own script file noted by the last login ("" before one): the installation directory +
// "wmenu.scr" + the user number left-padded with "0" to three digits + ".scr".
std::string userScriptFile();
// The shell's menu script in the installation directory (the users' scripts lie beside it).
std::string installedMenuScript();
// The user record cached by the last login; replaced when a record is given.
rt::Value SETUSERH(const rt::Value& record = {});

}  // namespace kvor
