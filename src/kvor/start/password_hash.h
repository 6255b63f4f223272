// The password hash of the shared users table (HASLO).  Every program of the suite computes it the
// same way, so that a hash stored by one verifies in another; the offset is one constant of the
// whole suite.
#pragma once

#include <string_view>

// The offset is a setting of the build (KVOR_PASSWORD_HASH_OFFSET) so that an installation whose
// other programs use another one can follow them; by default it is the suite's 31.
#ifndef KVOR_PASSWORD_HASH_OFFSET
#define KVOR_PASSWORD_HASH_OFFSET 31
#endif

namespace kvor {

// The suite's offset subtracted from each character code.
inline constexpr int kPasswordHashOffset = KVOR_PASSWORD_HASH_OFFSET;

// The password padded or cut to 11 characters; the sum of position times (byte - offset), times the
// user number + 1.  The empty password hashes as eleven blanks: a user holding that hash has none.
// (H_CHKSUM)
long long H_CHKSUM(std::string_view password, std::string_view userNumber);

}  // namespace kvor
