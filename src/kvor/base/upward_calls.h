// How a lower folder of this library reaches a routine of a higher one: by its name in the routine
// registry, where the higher folder puts it when the program starts (its register...Routines()).  A
// program or a test that leaves the higher folder out simply gets nothing: the call is skipped.
#pragma once

#include <initializer_list>
#include <string_view>

#include "rt/value.h"

namespace kvor {

// The result of the routine registered under `name`, called with `args`; nothing when there is none.
rt::Value callAbove(std::string_view name, std::initializer_list<rt::Value> args = {});

}  // namespace kvor
