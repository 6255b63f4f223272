// Currencies and exchange rates.
#pragma once

#include <string>

namespace kvor {

// The home currency of the data set: descriptor member 21, else "ZLN".
std::string WALDOMYSLNA();

}  // namespace kvor
