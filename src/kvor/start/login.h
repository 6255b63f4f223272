// The login of a module: the user handed over by the suite's shell, else the login dialog; then the
// user's parameters and the login record under the shell instance's registry key.
#pragma once

#include "rt/value.h"

namespace kvor {

// True on a successful login.  `change` asks for a new user even when the shell hands one over.
bool UZYTKOWNIK(bool change, const rt::Value& module, const rt::Value& modes = {},
                const rt::Value& identifier = {}, const rt::Value& password = {});
// The user record cached by the last login; replaced when a record is given.
rt::Value SETUSERH(const rt::Value& record = {});

}  // namespace kvor
