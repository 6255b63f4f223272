// Small helpers of the settlement layer: rights on a cash document, users' identifiers, a document's
// display identifier, seeks in another order and the conversion run over the payment links.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

// The flag ALLOWKOBR sets when a document may be changed as a cash document.
inline constexpr uint32_t kCashChangeAllowed = 1u << 2;

// The document (by identifier in table 65, else the current one) may be changed as a cash document:
// it exists, is of a cash kind and is neither issued nor closed.  (ALLOWKOBR)
uint32_t ALLOWKOBR(const std::optional<std::string>& identifier = std::nullopt);
// The identifier of a user number, question marks for an unknown one, empty when table 3 cannot be
// opened.  (USERID)
std::string USERID(const rt::Value& number);
// How the current document of table 65 is shown: a cash document by its report and line, another by
// its series and number (the original's with original).  (IDDOKUM)
std::string IDDOKUM(bool original = false);
// The current user's level in the finance system (module 3).  (RKB_USER_LEVEL)
int RKB_USER_LEVEL();
// The old conversion run over table 66; it changes nothing.  (UPGR440)
void UPGR440();
// A seek in another order of the current area, which keeps its own order: soft is true when not at
// the end, hard when found.  (SOFTSEEK, HARDSEEK)
bool SOFTSEEK(size_t order, const rt::Value& key);
bool HARDSEEK(size_t order, const rt::Value& key);

}  // namespace kvor
