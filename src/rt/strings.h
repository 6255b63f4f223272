// The text functions of the run time, on code page 852 text.  Positions and lengths are 1-based and
// counted in bytes; counts below zero act as zero.  Letters are the ASCII letters and the eighteen
// Polish letters; every other byte is left as it is by the case functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rt/value.h"

namespace rt {

// The longest text the run time builds.  Far above any field, memo or line the program handles, and
// low enough that a count typed into a filter cannot take the machine's memory: a longer result
// raises the string overflow error (code 3) before anything is allocated.
constexpr size_t kMaxTextLength = size_t{16} << 20;

// Raises the string overflow error of `operation`; returns only by throwing.
[[noreturn]] void stringOverflow(std::string_view operation);
// Raises it when a result of `length` bytes would be longer than kMaxTextLength.
inline void requireTextLength(size_t length, std::string_view operation) {
  if (length > kMaxTextLength) stringOverflow(operation);
}
// The same for a text about to be built, which also counts towards what the restricted text being
// evaluated may build in all (an array of longest texts is refused as well).
void requireNewText(size_t length, std::string_view operation);

// Where needle first occurs in haystack from `from` on (npos when nowhere): in time linear in both
// lengths, so that a long needle of repeated bytes cannot make a filter run for hours.
size_t findText(std::string_view haystack, std::string_view needle, size_t from = 0);

// Length of a text, or the element count of an array or hash; the argument error for anything else.
size_t LEN(const Value& v);

std::string LEFT(std::string_view s, long long n);
std::string RIGHT(std::string_view s, long long n);
// start 0 counts as 1; a negative start counts from the end (-1 the last byte); a start past the end
// gives ""; count absent (below 0 here means absent) takes the rest.
std::string SUBSTR(std::string_view s, long long start, long long count = -1);

// 1-based position of the first (AT) or last (RAT) occurrence; 0 when absent or `needle` is empty.
size_t AT(std::string_view needle, std::string_view haystack);
size_t RAT(std::string_view needle, std::string_view haystack);
// How often `needle` occurs in `haystack`, the search going on after each occurrence (so they do
// not overlap); 0 when `needle` is empty.  Stored initial values of the suite's tables call it.
size_t NUMAT(std::string_view needle, std::string_view haystack);

std::string UPPER(std::string_view s);
std::string LOWER(std::string_view s);

// Trailing (TRIM, RTRIM), leading (LTRIM) or both (ALLTRIM) blanks removed; other white space stays.
std::string TRIM(std::string_view s);
std::string RTRIM(std::string_view s);
std::string LTRIM(std::string_view s);
std::string ALLTRIM(std::string_view s);

// Padded with `fill` to `width` (text to the left, right or centre; an odd surplus goes right);
// a longer text is cut to its first `width` bytes.  Results past kMaxTextLength raise the string
// overflow error here and in SPACE, REPLICATE and STRTRAN.
std::string PADR(std::string_view s, long long width, char fill = ' ');
std::string PADL(std::string_view s, long long width, char fill = ' ');
std::string PADC(std::string_view s, long long width, char fill = ' ');

std::string SPACE(long long n);
std::string REPLICATE(std::string_view s, long long n);

// Replaces occurrences of `search` from the `start`-th one (1-based), at most `count` of them
// (count below 0: all).  An empty `search` leaves the text as it is.
std::string STRTRAN(std::string_view s, std::string_view search, std::string_view replace = {},
                    long long start = 1, long long count = -1);

// The byte of code n (taken modulo 256), and the code of the first byte (0 for "").
std::string CHR(long long n);
int ASC(std::string_view s);

// Whether the first byte is a letter / a digit 0-9.
bool ISALPHA(std::string_view s);
bool ISDIGIT(std::string_view s);

// Blank text (blanks, tabs, CR, LF), 0, the empty date, .F., nil and empty arrays and hashes.
bool EMPTY(const Value& v);

// The key value that sorts in the opposite order: text byte by byte as 256 - b (0 stays 0), a number
// negated, a logical inverted, a date as the number 5231808 - day.  The argument error otherwise.
Value DESCEND(const Value& v);

// Case of single code page 852 bytes.
uint8_t upperByte(uint8_t b);
uint8_t lowerByte(uint8_t b);
bool isLetterByte(uint8_t b);

// Registers the functions above for expressions.
void registerStringFunctions();

}  // namespace rt
