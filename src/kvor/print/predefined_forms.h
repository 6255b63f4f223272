// Predefined forms: a form file's fields and lines printed for a record.
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

// Prints the predefined form `form` (a path without the form file's extension) for the record with
// the key, or for the current record without one.
void W_FORM(const std::string& form, const rt::Value& key = {});

}  // namespace kvor
