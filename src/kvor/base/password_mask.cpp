/*
 * Scrambles and unscrambles text with two exclusive-or passes, a repeating key and a one-byte
 * mask, each undone by repeating it.
 */
#include "kvor/base/password_mask.h"

namespace kvor {

std::string DBLCODEPASSWD(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) ^ kMailPasswordMask);
  return out;
}

namespace {
std::string keyPass(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char>(out[i] ^ kMailPasswordKey[i % kMailPasswordKey.size()]);
  return out;
}
}  // namespace

std::string CODEPASSWD(std::string_view text) {
  if (text.empty()) return {};
  // Key characters stay below 0x80, so only the mask pass flips the bit tested here.
  if (static_cast<unsigned char>(text.front()) & 0x80) return keyPass(DBLCODEPASSWD(text));
  return DBLCODEPASSWD(keyPass(text));
}

}  // namespace kvor
