// Quoting a value for expression text: for the few callers that must build an expression out of
// what a user typed.  The result reads back as exactly the same text.
#pragma once

#include <string>
#include <string_view>

namespace rt {

// A text literal (or a sum of literals) that the expression compiler reads back as text.
std::string quoteText(std::string_view text);
// A number literal with as many decimals as the value needs to read back as exactly that value
// (a negative one in parentheses, so that it can follow any operator).
std::string quoteNumber(double value);

}  // namespace rt
