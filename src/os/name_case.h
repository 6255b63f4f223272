// Finding existing file, folder and registry names whatever their letter case.  Names are code page
// 852 bytes; the ASCII letters and the Polish letters of that code page fold to upper case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace os {

// The name with its letters folded to upper case (ASCII and the Polish letters of code page 852).
std::string foldName(std::string_view name);

// The name of the entry of host directory dir that equals name when folded: the exact name when it
// exists, else the first such entry in byte order; nothing when there is none or dir cannot be read.
std::optional<std::string> findEntry(const std::string& dir, std::string_view name);

}  // namespace os
