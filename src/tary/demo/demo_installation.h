// The demo installation `make run` starts the program on: an installation directory with an
// administrator without a password and a clerk with one and a data-set registry of one department and two
// data sets, whose class directories hold the module's tables with a few sample records and the module
// parameter file.
#pragma once

#include <string>

namespace tary {

// Lays the installation out under the host directory, which becomes the current drive's root
// ("\QZ\INSTAL\" is hostDir/QZ/INSTAL).  Refuses (with the reason) a directory that already holds an
// installation, so nothing there is overwritten.  Returns the error text (Polish, UTF-8), empty on
// success.
std::string layOutDemo(const std::string& hostDir);

// The demo's second user: level 5 (no administration), with a password that the README gives, since
// the demo exists to be tried.
inline constexpr const char* kDemoClerk = "KASIA";
inline constexpr const char* kDemoClerkPassword = "cennik";

// The demo data sets' class directories: the retail and the wholesale price list (sets 1 and 2 of
// the one department) share the stock directory.
inline constexpr const char* kDemoPriceDir = "\\QZ\\TARVIK\\";
inline constexpr const char* kDemoWholesaleDir = "\\QZ\\TARVIKH\\";
inline constexpr const char* kDemoStockDir = "\\QZ\\GM\\";

}  // namespace tary
