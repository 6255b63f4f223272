// Logging the user in: the users table, the login dialog, the password change and the list of
// logged-in users.
#pragma once

#include "rt/value.h"

namespace kvor {

// Opens the users table (table 3) when it is not open; the selected work area stays selected.  On
// failure the colour is reset, the screen cleared and the answer is false.
bool OPENUSER();

// The login dialog.  For now it asks nothing: it takes the installation's administrator (user " 0",
// active) from the users table as the current user; false when the table or the user is missing.
bool H_CHECK(bool skipRights = false, const rt::Value& ignored = {}, const rt::Value& module = {},
             const rt::Value& identifier = {}, const rt::Value& password = {});
// The module login of the shell path: H_CHECK with the rights test.
bool HASLO(const rt::Value& module = {});
// The password change dialog.  For now it does nothing.
void USTHASLO();
// The logged-in users.  For now none are listed and nothing is shown.
rt::ArrayRef AKTUZ(bool quiet = false);

}  // namespace kvor
