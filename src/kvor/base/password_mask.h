// The one-byte mask of the suite's password scrambling.  Every program of the suite that reads a
// scrambled password must use the same mask, so it is a setting of the build (KVOR_MAIL_PASSWORD_MASK)
// rather than something a user picks; its high bit is set, which is how a scrambled text is told from
// a plain one.
#pragma once

#include <string>
#include <string_view>

#ifndef KVOR_MAIL_PASSWORD_MASK
#define KVOR_MAIL_PASSWORD_MASK 0xB5
#endif

namespace kvor {

inline constexpr unsigned char kMailPasswordMask = KVOR_MAIL_PASSWORD_MASK;
static_assert(kMailPasswordMask & 0x80, "the password mask must have its high bit set");

// The mask pass alone: every byte replaced by its exclusive or with the mask.  (DBLCODEPASSWD)
std::string DBLCODEPASSWD(std::string_view text);

}  // namespace kvor
