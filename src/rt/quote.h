// Quoting a value for expression text: for the few callers that must build an expression out of
// what a user typed.  The result reads back as exactly the same text.
#pragma once

#include <string>
#include <string_view>

namespace rt {

// A text literal (or a sum of literals) that the expression compiler reads back as text.
std::string quoteText(std::string_view text);

}  // namespace rt
