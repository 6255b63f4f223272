#include "kvor/finance/rates.h"

#include "kvor/base/data_set_descriptor.h"
#include "rt/strings.h"

namespace kvor {

std::string WALDOMYSLNA() {
  std::string home = rt::ALLTRIM(SETDRVRPAR(21).textOr());
  return home.empty() ? "ZLN" : home;
}

}  // namespace kvor
