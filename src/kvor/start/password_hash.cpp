/*
 * Reduces a password to one weighted sum scaled by the user's number.
 */
#include "kvor/start/password_hash.h"

#include "rt/numbers.h"
#include "rt/strings.h"

namespace kvor {

long long H_CHKSUM(std::string_view password, std::string_view userNumber) {
  std::string padded = rt::PADR(password, 11);
  long long sum = 0;
  // With offset 31, eleven blanks give 1 + 2 + ... + 11 = 66.
  for (int i = 0; i < 11; ++i) sum += (i + 1) * (static_cast<unsigned char>(padded[i]) - kPasswordHashOffset);
  return sum * (static_cast<long long>(rt::VAL(userNumber).numOr(0)) + 1);
}

}  // namespace kvor
