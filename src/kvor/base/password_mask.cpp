#include "kvor/base/password_mask.h"

namespace kvor {

std::string DBLCODEPASSWD(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) ^ kMailPasswordMask);
  return out;
}

}  // namespace kvor
