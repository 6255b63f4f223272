// The current user of the running module: the ten-member user record, the running module number and
// the access level read from the user's rights text (one digit per module number; 0 is the highest
// level, 6 or more means no access).
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

// The record used before any login: " 0", no identifier or name, hash 0, twenty-five "6", no
// directory, 5, record 0, twenty-six "1", active.
rt::ArrayRef noUserRecord();

// The current user record; replaced first when an array is given.
rt::ArrayRef H_SETGET(const rt::Value& record = {});
// The running module number (0 until the login sets it); set first when a number is given.
int USER_SYSTEM(const rt::Value& module = {});

std::string USER_STR();  // member 1, the two-character user number
inline std::string USER_USER() { return USER_STR(); }
std::string USER_IDENT();  // member 2
std::string USER_NAME();   // member 3
// Whether a login took place: every login names its user, the record before any login names nobody.
bool userLoggedIn();

// The level of a rights text for module m: the digit at position m; 6 when m lies outside the text
// or that position holds no digit.
int accessLevel(std::string_view rights, int module);
// The current user's level for the running module.
int USER_LEVEL();
// Level below 6 and at most n.
bool USER_RIGHT(int n);
// The printout rights: "1" at the running module's position, or at that position + 13 (e-mail).
bool USER_WYDR();
bool USER_EMI();

}  // namespace kvor
