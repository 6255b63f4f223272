// The bank dictionary: bank number (the first 6 characters of an account) to {standard name, default
// export directory}, kept for the whole run in STDBANK.CFG of the suite's installation directory, and
// the fixed table of export standards naming the writer of each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rt/value.h"

namespace kvor {

// The dictionary file, mapped like every path of the suite.
inline constexpr const char* kBankFile = "\\QZ\\INSTAL\\STDBANK.CFG";
// A file longer than this cannot be a bank dictionary and is not read.
inline constexpr uint64_t kBankFileLimit = uint64_t{1} << 20;
// The key of the pair an otherwise empty dictionary holds; it names no bank and no standard.
inline constexpr const char* kNoBankKey = "Bez   ";

// One row of the export standards table: the name shown and stored, the routine writing its file and
// the extra arguments after the list and the counter, as {argument position (1-based), value}.
struct ExportStandard {
  std::string name;
  std::string writer;
  std::vector<std::pair<int, rt::Value>> extra;
};
const std::vector<ExportStandard>& exportStandards();

// The dictionary as loaded or changed (the live array, not a copy).
rt::ArrayRef bankDictionary();

// Loads the dictionary from the file; a missing, unreadable, damaged or oversized file leaves the
// placeholder alone.  The earlier layout (bank number to standard name) is converted.  (ABANKINIT)
void ABANKINIT();
// The standard name of a bank, or nothing.  (ABANKSCAN)
rt::Value ABANKSCAN(const rt::Value& bank);
// The first row of the standards table whose name begins with the bank's standard, or none.
// (ABANKBLSCAN)
const ExportStandard* ABANKBLSCAN(const rt::Value& bank);
// The bank's default export directory, or nothing.  (ABANKPATHSCAN)
rt::Value ABANKPATHSCAN(const rt::Value& bank);
// Puts or replaces {bank, {standard, directory}}, dropping the placeholder first; the replaced pair
// or nothing.  (ABANKPUT)
rt::Value ABANKPUT(const rt::Value& bank, const rt::Value& value);
// Removes the bank; the placeholder comes back when nothing is left.  The removed pair.  (ABANKREMOVE)
rt::Value ABANKREMOVE(const rt::Value& bank);
// Replaces the file with the dictionary; on failure the old file stays as it was.  (ABANKWRITE)
bool ABANKWRITE();
// The names of the standards table in its order.  (APODPCNV)
std::vector<std::string> APODPCNV();
// Whether the payer's account (element 4) of some transfer record begins with a bank number of the
// dictionary.  (ISCONVER)
bool ISCONVER(const rt::Value& transfers);

// Registers ABANKINIT for the start folder, and the transfer routines form files and initial values
// call by name.
void registerBankRoutines();

}  // namespace kvor
