// The suite's password scrambling: a key of 20 printable characters and a one-byte mask.  Every
// program of the suite that reads a scrambled password must use the same ones, so they are settings
// of the build (KVOR_MAIL_PASSWORD_KEY, KVOR_MAIL_PASSWORD_MASK) rather than something a user picks;
// the mask's high bit is set, which is how a scrambled text is told from a plain one.
#pragma once

#include <string>
#include <string_view>

#ifndef KVOR_MAIL_PASSWORD_MASK
#define KVOR_MAIL_PASSWORD_MASK 0xB5
#endif

#ifndef KVOR_MAIL_PASSWORD_KEY
#define KVOR_MAIL_PASSWORD_KEY "Kq7RmT2xWb9LpZ4sNd8V"
#endif

namespace kvor {

inline constexpr unsigned char kMailPasswordMask = KVOR_MAIL_PASSWORD_MASK;
static_assert(kMailPasswordMask & 0x80, "the password mask must have its high bit set");

inline constexpr std::string_view kMailPasswordKey = KVOR_MAIL_PASSWORD_KEY;
static_assert(kMailPasswordKey.size() == 20, "the password key must have 20 characters");
static_assert(
    [] {
      for (char c : kMailPasswordKey)
        if (c < 0x20 || c > 0x7E) return false;
      return true;
    }(),
    "the password key must be printable");

// The mask pass alone: every byte replaced by its exclusive or with the mask.  (DBLCODEPASSWD)
std::string DBLCODEPASSWD(std::string_view text);

// Scrambles a plain text (the key pass, then the mask pass) or unscrambles a scrambled one (the mask
// pass, then the key pass); a text whose first byte has the high bit set counts as scrambled, so
// applying it twice gives the text back.  (CODEPASSWD)
std::string CODEPASSWD(std::string_view text);

}  // namespace kvor
