// Environment variables and the questions the program asks about the system it runs on.
#pragma once

#include <array>
#include <string>

namespace os {

// The value of an environment variable, empty when it is not set.
std::string getEnv(const std::string& name);

// The system version as the program compares it (major.minor as a pair): on Linux the kernel's
// release, e.g. 6.1 for "6.1.0-18-amd64", with the full text for reports.
struct SystemVersion {
  int major = 0;
  int minor = 0;
  std::string text;  // "Linux 6.1.0-18-amd64"
};
SystemVersion systemVersion();

// The machine's name on the network (the system's node name); empty when it cannot be read.
std::string hostName();

// Whether this process is a 32-bit one emulated on a 64-bit system.  A Linux build runs natively, so
// this is always false.
bool isWow64Process();
// Whether the system runs a 64-bit kernel.
bool is64BitSystem();

// Five memory figures in kilobytes for error reports: total, free and available memory of the
// system, free swap, and what this process holds resident.  A figure the system does not tell is 0.
std::array<long long, 5> memoryFiguresKb();

}  // namespace os
