// Document identifiers: five bytes of codes 0 to 127 (never 32, 34 or 39), a number in base 128 with
// the first byte most significant, issued in increasing order through the register of issued
// identifiers (table 64).  Five bytes of code 0 mark a document without identifier.  An identifier
// holds NUL bytes, so it is kept, compared and sought as bytes, never as a C string.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kvor/data/table_definition.h"
#include "rt/value.h"

namespace kvor {

inline constexpr int kDocumentsTable = 65;
inline constexpr int kIdentifiersTable = 64;
inline constexpr size_t kIdentifierLength = 5;

// Five bytes of code 0.
std::string noIdentifier();
// The identifier after this one (the first one after noIdentifier()); one made only of tabs, line
// ends and blanks is passed over.
std::string nextIdentifier(std::string_view identifier);
// The same, or nothing with a message when table 64 is not open.  (NEXTDOKID)
std::optional<std::string> NEXTDOKID(std::string_view identifier);
// The identifier's number.  (KONWERTID)
int64_t KONWERTID(std::string_view identifier);

// A new document record with a fresh identifier, locked, current in table 65 (which must be open);
// committed unless noCommit.  (DO_NEW)
bool DO_NEW(bool noCommit = false);
// A record holding the identifier added to the open table 65.  (ADDIDOBR)
bool ADDIDOBR(std::string_view identifier);
// Removes the identifier from table 64; false when it is not there, the table cannot be opened or
// its record cannot be locked.  (DELIDOBR)
bool DELIDOBR(std::string_view identifier);

// An archive installation ("ARCDEF.DBF" in "\QZ\INSTAL\").  (ISARC)
bool ISARC();
// Builds table 64 again from the identifiers of table 65: 0 done, 1 nothing to do in an archive
// installation, 2 done but the check failed (with check), -1 nothing changed because table 64
// could not be held exclusively or the new register could not be made.  (REBUILDID)
int REBUILDID(const std::optional<TableDefinition>& definition = std::nullopt, bool check = false);
// Whether table 64 answers table 65: in step by identifier, or in an archive installation every
// document's identifier found in it.  (OBSPRCHECKID)
bool OBSPRCHECKID();

}  // namespace kvor
