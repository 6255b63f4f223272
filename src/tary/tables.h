// The module's tables by their catalogue numbers, which are also the work areas they open in.
#pragma once

namespace tary {

inline constexpr int kCurrencies = 15;
inline constexpr int kRates = 16;
inline constexpr int kCardFile = 71;
inline constexpr int kCodes = 75;
inline constexpr int kPriceList = 170;
inline constexpr int kGroups = 172;

}  // namespace tary
