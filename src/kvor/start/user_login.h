// Logging the user in: the shared users table (table 3), the login dialog with its five attempts, the
// password box and hash, the password change, the lock screen and the list of logged-in users.  A
// user counts as working in the suite while a program holds the lock on that user's row, so the
// login keeps its own row locked for the whole run.
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace db {
class Table;
}

namespace kvor {

inline constexpr int kUsersTable = 3;
inline constexpr const char* kLastIdentifierFile = "LAST_ID.CFG";

// Opens the users table (table 3) when it is not open; the selected work area stays selected.  On
// failure the colour is reset, the screen cleared and the answer is false.
bool OPENUSER();
// The user record of the users table's current row.
rt::ArrayRef userRecordOfRow(db::Table& users);
// Finds the active user with this trimmed identifier from the top of the first order; false when
// there is none.  The table stands on the row found.
bool findActiveUser(db::Table& users, std::string_view identifier);
// True when some row that is not deleted holds an active user; the table's position is kept.
bool anyActiveUser(db::Table& users);
// Where the users table is, as the catalogue and the opener find it.
std::string usersTablePath();
// Why the users table could not be opened, for the user (code page 852, ";" between lines).
std::string usersTableProblem();

// The login dialog: up to five attempts at identifier and password; the sixth start ends the program.
// The user found, checked (and, unless skipRights, holding level 5 or better for the module) and
// whose row could be locked becomes the current user; only then is the previous user's row let go,
// so a failed change leaves the previous user current with his lock.
bool H_CHECK(bool skipRights = false, const rt::Value& ignored = {}, const rt::Value& module = {},
             const rt::Value& identifier = {}, const rt::Value& password = {});
// The module login of the shell path: H_CHECK with the rights test; a failure ends the program.
bool HASLO(const rt::Value& module = {});
// The password box: the text typed (each key shown as "*"), or nothing after Esc.
rt::Value H_GETBOXED(const std::string& prompt, const rt::Value& ignored = {},
                     const std::string& helpKey = {}, int maxLength = 11);
// True when the current user has no password or the password is his.
bool CHKPASSWD(std::string_view password);
// Asks the current user's password in the box and checks it like CHKPASSWD.
bool SPRHASLO();
// The password change dialog.
void USTHASLO();
// Locks the current user's row and stores the new password's hash there and in the current record;
// false when the row cannot be locked.
bool H_SETPASSWD(std::string_view password);
// The lock screen: the box until the user's password is typed; false when he chose to log in as
// someone else.
bool HASLO0();
// The users logged in elsewhere (their rows locked by others): {{number, identifier, name}, ...},
// shown in a list unless quiet.  The locks this program holds stay exactly as they were.
rt::ArrayRef AKTUZ(bool quiet = false);
// The identifier and the name of a user number over all users, active or not; "" when none.
std::string WEZ_UZYT(std::string_view number);
std::string WEZ_UZYTN(std::string_view number);

}  // namespace kvor
