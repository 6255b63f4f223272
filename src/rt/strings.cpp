/*
 * Implements the text functions on single bytes and registers them for expressions. Each
 * registered wrapper reads and checks its arguments with the std_args readers, then calls the
 * plain function of the same name, which C++ code can also call directly. Functions that pad,
 * repeat or replace pass their result length through requireNewText before the final text is
 * complete, so one limit on a single text and another on the total hold for them. Searches share
 * findText, except NUMAT, and case changes share upperByte and lowerByte.
 */
#include "rt/strings.h"

#include <string.h>

#include <algorithm>
#include <array>

#include "rt/codepage852.h"
#include "rt/error.h"
#include "rt/expr_nesting.h"
#include "rt/numbers.h"
#include "rt/std_args.h"
#include "rt/utf8_literal.h"

namespace rt {

using namespace rt::utf8_literals;

namespace {

// Capital and small letter of each Polish letter in code page 852.
struct LetterPair {
  uint8_t upper;
  uint8_t lower;
};
// No byte occurs twice in the table, so the order of the pairs does not matter to the lookups.
constexpr LetterPair kPolishPairs[] = {
    {0xA4, 0xA5}, {0x8F, 0x86}, {0xA8, 0xA9}, {0x9D, 0x88}, {0xE3, 0xE4},
    {0xE0, 0xA2}, {0x97, 0x98}, {0x8D, 0xAB}, {0xBD, 0xBE},
};

// Days added to the negated day number so that DESCEND of a date stays a positive key that
// other programs writing the same index compute too.
constexpr double kDescendDateBase = 5231808;

// Without the test a count of -1 would wrap round to the largest size_t.
size_t clampCount(long long n) { return n < 0 ? 0 : static_cast<size_t>(n); }

// The width of a padded or repeated result, checked before anything is built.
size_t resultWidth(long long n, std::string_view operation) {
  size_t w = clampCount(n);
  requireNewText(w, operation);
  return w;
}

std::string mapBytes(std::string_view s, uint8_t (*f)(uint8_t)) {
  std::string out(s);
  // Goes through uint8_t because char may be signed, which would make bytes from 0x80 up negative.
  for (char& c : out) c = static_cast<char>(f(static_cast<uint8_t>(c)));
  return out;
}

bool isBlankForEmpty(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

namespace {

// Both length limits end here with the same error code; only the detail text tells them apart. The
// detail is joined in UTF-8 and converted once, as a whole.
[[noreturn]] void overflow(const std::string& utf8Detail, std::string_view operation) {
  auto e =
      ErrorObject::make(ErrorCode::StrOverflow, utf8ToCp852("Przekroczona długość tekstu: " + utf8Detail),
                        std::string(operation));
  throwError(e);
}

}  // namespace

void stringOverflow(std::string_view operation) {
  overflow("wynik dłuższy niż "_utf8 + std::to_string(kMaxTextLength) + " bajtów"_utf8, operation);
}

void requireNewText(size_t length, std::string_view operation) {
  // The single-text limit comes first, so a length it refuses is never charged to the total.
  requireTextLength(length, operation);
  if (!expr::chargeText(length))
    overflow(
        "wyrażenie zbudowało więcej niż "_utf8 + std::to_string(expr::kMaxTextBuilt) + " bajtów tekstu"_utf8,
        operation);
}

uint8_t upperByte(uint8_t b) {
  if (b >= 'a' && b <= 'z') return static_cast<uint8_t>(b - 32);
  for (const auto& p : kPolishPairs)
    if (p.lower == b) return p.upper;
  return b;
}

uint8_t lowerByte(uint8_t b) {
  if (b >= 'A' && b <= 'Z') return static_cast<uint8_t>(b + 32);
  for (const auto& p : kPolishPairs)
    if (p.upper == b) return p.lower;
  return b;
}

// A letter is changed by at least one of the two conversions; a digit or a blank by neither.
bool isLetterByte(uint8_t b) { return upperByte(b) != b || lowerByte(b) != b; }

size_t LEN(const Value& v) {
  if (v.isText()) return v.text().size();
  if (v.isArray()) return v.array()->size();
  if (v.isHash()) return v.hash()->size();
  argumentError("LEN", Args{v});
}

std::string LEFT(std::string_view s, long long n) { return std::string(s.substr(0, clampCount(n))); }

std::string RIGHT(std::string_view s, long long n) {
  // Capping k at the text's size keeps the subtraction below from wrapping when more bytes are
  // asked for than there are.
  size_t k = std::min(clampCount(n), s.size());
  return std::string(s.substr(s.size() - k));
}

std::string SUBSTR(std::string_view s, long long start, long long count) {
  long long len = static_cast<long long>(s.size());
  // For "abcde", start -2 becomes 5 - 2 + 1 = 4 and gives "de"; start -9 would be -3 and is raised
  // to 1.
  if (start < 0) start = std::max(len + start + 1, 1LL);
  if (start == 0) start = 1;
  // Also covers the empty text, where even start 1 is past the end. Beyond this line start - 1 is
  // a valid offset, which substr needs in order not to throw.
  if (start > len) return {};
  std::string_view rest = s.substr(static_cast<size_t>(start - 1));
  return std::string(count < 0 ? rest : rest.substr(0, static_cast<size_t>(count)));
}

size_t findText(std::string_view haystack, std::string_view needle, size_t from) {
  // Guards the subtraction haystack.size() - from; from equal to the size is allowed and finds
  // only an empty needle.
  if (from > haystack.size()) return std::string_view::npos;
  if (needle.empty()) return from;
  // memmem is the two-way search: linear, where the library's find compares again at every byte.
  const void* hit = memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
  // The offset counts from the start of haystack, not from `from`, so STRTRAN can use it directly
  // as a position.
  return hit ? static_cast<size_t>(static_cast<const char*>(hit) - haystack.data()) : std::string_view::npos;
}

size_t AT(std::string_view needle, std::string_view haystack) {
  if (needle.empty()) return 0;
  size_t p = findText(haystack, needle);
  return p == std::string_view::npos ? 0 : p + 1;
}

size_t RAT(std::string_view needle, std::string_view haystack) {
  if (needle.empty() || needle.size() > haystack.size()) return 0;
  // The last occurrence is the first one in both texts turned round, found in linear time too.
  std::string hay(haystack.rbegin(), haystack.rend());
  std::string pin(needle.rbegin(), needle.rend());
  size_t p = findText(hay, pin);
  // For "ab" in "abcab" the turned texts are "ba" and "bacba": p is 0, and 5 - 0 - 2 + 1 = 4 is
  // the last position.
  return p == std::string_view::npos ? 0 : haystack.size() - p - needle.size() + 1;
}

size_t NUMAT(std::string_view needle, std::string_view haystack) {
  if (needle.empty()) return 0;
  size_t count = 0;
  // Steps over the whole match each time: "aa" is counted twice in "aaaa", not three times.
  for (size_t p = haystack.find(needle); p != std::string_view::npos;
       p = haystack.find(needle, p + needle.size()))
    ++count;
  return count;
}

std::string UPPER(std::string_view s) { return mapBytes(s, upperByte); }
std::string LOWER(std::string_view s) { return mapBytes(s, lowerByte); }

std::string RTRIM(std::string_view s) {
  size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end + 1));
}
std::string TRIM(std::string_view s) { return RTRIM(s); }

std::string LTRIM(std::string_view s) {
  size_t begin = s.find_first_not_of(' ');
  // An all-blank text leaves begin at npos, and substr would throw on it.
  return begin == std::string_view::npos ? std::string() : std::string(s.substr(begin));
}

std::string ALLTRIM(std::string_view s) { return LTRIM(RTRIM(s)); }

std::string PADR(std::string_view s, long long width, char fill) {
  // The full width is charged even when the text is then cut to it.
  size_t w = resultWidth(width, "PADR");
  if (s.size() >= w) return std::string(s.substr(0, w));
  return std::string(s) + std::string(w - s.size(), fill);
}

std::string PADL(std::string_view s, long long width, char fill) {
  size_t w = resultWidth(width, "PADL");
  if (s.size() >= w) return std::string(s.substr(0, w));
  return std::string(w - s.size(), fill) + std::string(s);
}

std::string PADC(std::string_view s, long long width, char fill) {
  size_t w = resultWidth(width, "PADC");
  if (s.size() >= w) return std::string(s.substr(0, w));
  // The division rounds down, so the odd fill byte lands on the right: "abc" in width 6 gets 1 on
  // the left and 2 on the right.
  size_t left = (w - s.size()) / 2;
  return std::string(left, fill) + std::string(s) + std::string(w - s.size() - left, fill);
}

std::string SPACE(long long n) { return std::string(resultWidth(n, "SPACE"), ' '); }

std::string REPLICATE(std::string_view s, long long n) {
  size_t times = clampCount(n);
  if (s.empty() || times == 0) return {};
  // Divides instead of multiplying, since the product could wrap and look small. With 3 bytes the
  // limit is 16777216 / 3 = 5592405 copies. The return above keeps the divisor from being zero.
  if (times > kMaxTextLength / s.size()) stringOverflow("REPLICATE");
  requireNewText(s.size() * times, "REPLICATE");
  std::string out;
  out.reserve(s.size() * times);
  for (size_t i = 0; i < times; ++i) out += s;
  return out;
}

// Copies the text piece by piece, from one match to the next, putting either the replacement or
// the search text itself after each gap. With search "a", replacement "b", start 2 and count 1,
// "a-a-a" becomes "a-b-a".
std::string STRTRAN(std::string_view s, std::string_view search, std::string_view replace, long long start,
                    long long count) {
  if (search.empty()) return std::string(s);
  if (start < 1) start = 1;
  std::string out;
  long long seen = 0, replaced = 0;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t hit = findText(s, search, pos);
    if (hit == std::string_view::npos) break;
    ++seen;
    // `seen` counts every match and `replaced` only those exchanged, so skipped matches before
    // `start` do not use up `count`.
    bool take = seen >= start && (count < 0 || replaced < count);
    std::string_view put = take ? replace : search;
    // Checks only the single-text limit as the result grows. Charging here would count the same
    // bytes again at each match; the total is charged once, after the loop.
    requireTextLength(out.size() + (hit - pos) + put.size(), "STRTRAN");
    out.append(s.substr(pos, hit - pos));
    out.append(put);
    if (take) ++replaced;
    pos = hit + search.size();
  }
  std::string_view rest = s.substr(std::min(pos, s.size()));
  requireNewText(out.size() + rest.size(), "STRTRAN");
  out.append(rest);
  return out;
}

// The mask keeps the low eight bits: 256 gives byte 0, -1 gives byte 255.
std::string CHR(long long n) { return std::string(1, static_cast<char>(static_cast<uint8_t>(n & 0xFF))); }

int ASC(std::string_view s) { return s.empty() ? 0 : static_cast<uint8_t>(s[0]); }

bool ISALPHA(std::string_view s) { return !s.empty() && isLetterByte(static_cast<uint8_t>(s[0])); }

bool ISDIGIT(std::string_view s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }

bool EMPTY(const Value& v) {
  switch (v.type()) {
    case Value::Type::Nil:
      return true;
    case Value::Type::Text:
      // all_of is true for an empty range, so "" counts as empty as well.
      return std::all_of(v.text().begin(), v.text().end(), isBlankForEmpty);
    case Value::Type::Number:
      return v.num() == 0;
    case Value::Type::Date:
      return v.date().empty();
    case Value::Type::Logical:
      return !v.logical();
    case Value::Type::Array:
      return v.array()->empty();
    case Value::Type::Hash:
      return v.hash()->size() == 0;
    case Value::Type::Block:
    case Value::Type::Object:
      return false;
  }
  return false;
}

// Keeps the type except for a date, which becomes a number: day 2400000 gives 5231808 - 2400000 =
// 2831808, and a later day gives a smaller key.
Value DESCEND(const Value& v) {
  if (v.isText()) {
    std::string out(v.text());
    // 'A' (65) becomes 191 and 'B' (66) becomes 190, so their order turns round; for byte 0 the
    // 256 is cut back to 0 by the cast.
    for (char& c : out) c = static_cast<char>(static_cast<uint8_t>(256 - static_cast<uint8_t>(c)));
    return Value(std::move(out));
  }
  if (v.isNumber()) return Value(-v.num(), v.decimals());
  if (v.isLogical()) return Value(!v.logical());
  if (v.isDate()) return Value(kDescendDateBase - v.date().day, 0);
  argumentError("DESCEND", Args{v});
}

namespace {

// PADR and friends also take numbers, shown as their STR() text without leading blanks.
std::string padSource(const Args& args, std::string_view function) {
  // Returns a copy, as the number's text exists only here.
  if (args[0].isNumber()) return LTRIM(STR(args[0]));
  return textArg(args, 0, function);
}

// Only the first byte of the third argument counts; nil and "" both fall back to a blank.
char fillArg(const Args& args, std::string_view function) {
  if (args[2].isNil()) return ' ';
  const std::string& f = textArg(args, 2, function);
  return f.empty() ? ' ' : f[0];
}

using PadFn = std::string (*)(std::string_view, long long, char);

void definePad(std::string_view name, PadFn pad) {
  // The lambda keeps `name` as a view, so the characters must live as long as the registration;
  // string literals do. The same holds in defineTextFn.
  defineStandard(name, [name, pad](Args& a) {
    std::string s = padSource(a, name);
    return Value(pad(s, countArgOr(a, 1, 0, name), fillArg(a, name)));
  });
}

using TextFn = std::string (*)(std::string_view);

void defineTextFn(std::string_view name, TextFn fn) {
  defineStandard(name, [name, fn](Args& a) { return Value(fn(textArg(a, 0, name))); });
}

}  // namespace

// Runs inside the one-time registration started by the first findRoutine. An absent argument reads
// as nil: where the reader has a fallback that applies, as in LEFT("abc"), which takes 0 bytes,
// otherwise textArg raises the argument error.
void registerStringFunctions() {
  defineStandard("LEN", [](Args& a) { return Value(static_cast<long long>(LEN(a[0]))); });
  defineStandard("LEFT",
                 [](Args& a) { return Value(LEFT(textArg(a, 0, "LEFT"), intArgOr(a, 1, 0, "LEFT"))); });
  defineStandard("RIGHT",
                 [](Args& a) { return Value(RIGHT(textArg(a, 0, "RIGHT"), intArgOr(a, 1, 0, "RIGHT"))); });
  defineStandard("SUBSTR", [](Args& a) {
    const std::string& s = textArg(a, 0, "SUBSTR");
    long long start = intArgOr(a, 1, 0, "SUBSTR");
    // The reader above turns nil into 0, which SUBSTR would take as position 1; this test makes
    // the start obligatory.
    if (a[1].isNil()) argumentError("SUBSTR", a);
    // A negative count given by the caller becomes 0 and yields "", because SUBSTR itself reads a
    // count below 0 as "take the rest".
    long long count = a[2].isNil() ? -1 : std::max(intArgOr(a, 2, 0, "SUBSTR"), 0LL);
    return Value(SUBSTR(s, start, count));
  });
  defineStandard("AT", [](Args& a) {
    return Value(static_cast<long long>(AT(textArg(a, 0, "AT"), textArg(a, 1, "AT"))));
  });
  defineStandard("RAT", [](Args& a) {
    return Value(static_cast<long long>(RAT(textArg(a, 0, "RAT"), textArg(a, 1, "RAT"))));
  });
  defineStandard("NUMAT", [](Args& a) {
    return Value(static_cast<long long>(NUMAT(textArg(a, 0, "NUMAT"), textArg(a, 1, "NUMAT"))));
  });
  defineTextFn("UPPER", UPPER);
  defineTextFn("LOWER", LOWER);
  defineTextFn("TRIM", TRIM);
  defineTextFn("RTRIM", RTRIM);
  defineTextFn("LTRIM", LTRIM);
  defineTextFn("ALLTRIM", ALLTRIM);
  definePad("PADR", PADR);
  definePad("PADL", PADL);
  definePad("PADC", PADC);
  // A width of 1e20 arrives as 9e15 and so fails in requireNewText as a string overflow.
  defineStandard("SPACE", [](Args& a) { return Value(SPACE(countArgOr(a, 0, 0, "SPACE"))); });
  defineStandard("REPLICATE", [](Args& a) {
    return Value(REPLICATE(textArg(a, 0, "REPLICATE"), countArgOr(a, 1, 0, "REPLICATE")));
  });
  defineStandard("STRTRAN", [](Args& a) {
    const std::string& s = textArg(a, 0, "STRTRAN");
    const std::string& search = textArg(a, 1, "STRTRAN");
    // Without a third argument the matches are deleted.
    std::string replace = a[2].isNil() ? std::string() : textArg(a, 2, "STRTRAN");
    return Value(STRTRAN(s, search, replace, intArgOr(a, 3, 1, "STRTRAN"), intArgOr(a, 4, -1, "STRTRAN")));
  });
  defineStandard("CHR", [](Args& a) {
    // Refused here, since the fallback 0 would otherwise quietly produce byte 0.
    if (a[0].isNil()) argumentError("CHR", a);
    return Value(CHR(intArgOr(a, 0, 0, "CHR")));
  });
  defineStandard("ASC", [](Args& a) { return Value(ASC(textArg(a, 0, "ASC"))); });
  defineStandard("ISALPHA", [](Args& a) { return Value(ISALPHA(textArg(a, 0, "ISALPHA"))); });
  defineStandard("ISDIGIT", [](Args& a) { return Value(ISDIGIT(textArg(a, 0, "ISDIGIT"))); });
  defineStandard("EMPTY", [](Args& a) { return Value(EMPTY(a[0])); });
  // DESCEND already returns a Value, so its result needs no wrapping; the argument error for other
  // types comes from DESCEND itself.
  defineStandard("DESCEND", [](Args& a) { return DESCEND(a[0]); });
}

}  // namespace rt
