// Saving memory variables to a memory-variable (.MEM) file, asking the user to retry a failed save.
#pragma once

#include <string_view>

namespace kvor {

// Saves the visible variables whose names match the mask to the file, which is written anew with
// those variables only (the old file stays whole until the new one is complete).  On failure the user
// is asked "Powtórz" / "Zaniechaj"; true when a save succeeded.
bool VARSAVE(std::string_view fileName, std::string_view mask = "*");

}  // namespace kvor
