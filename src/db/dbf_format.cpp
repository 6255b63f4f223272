/*
 * Translates between the bytes of a dBASE III table and the program's values: the header, the
 * fixed-width fields of a record and the memo block numbers. A new table goes from makeHeader to
 * encodeHeader, an existing one through decodeHeader, and both ways put the fields through
 * validateField. RecordLayout turns the field list into offsets; decodeField and encodeField then
 * work on the bytes of one field, while memo fields use memoBlockOf and encodeMemoBlock. Damage
 * found in a file is thrown as Corruption, a bad field list or value from the program as Arg,
 * DataWidth or DataType.
 */
#include "db/dbf_format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

#include "rt/clock_source.h"
#include "rt/cp852_literal.h"
#include "rt/little_endian.h"
#include "rt/text.h"

using namespace rt::cp852_literals;

namespace db {

namespace {

using rt::ErrorCode;

[[noreturn]] void corrupt(const std::string& what) { throw FormatError(ErrorCode::Corruption, what); }

// Lower-case letters fail here. makeHeader raises names to upper case before the check, but
// decodeHeader does not, so a file with a lower-case field name is refused as corrupt.
bool validName(std::string_view n) {
  if (n.empty() || n.size() > 10) return false;
  if (!((n[0] >= 'A' && n[0] <= 'Z'))) return false;
  for (char c : n) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// A zero byte counts as a blank. The result points into the caller's bytes and lives no longer
// than they do.
std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// The field's text as a number: what the suite's other programs write parses exactly as written
// (correctly rounded); an overflow marker ("***"), garbage or a value out of range reads as zero.
double parseNumber(std::string_view t) {
  // from_chars takes no leading plus, so it is dropped; "+-5" keeps its plus and so reads as zero
  // rather than as -5.
  if (t.size() > 1 && t[0] == '+' && t[1] != '-') t.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The text need not be used up: "12abc" gives 12. Texts such as "inf" parse but are not finite,
  // so they give zero.
  if (ec != std::errc() || end == t.data() || !std::isfinite(v)) return 0;
  return v;
}

// Powers of ten up to 1e22 are exact as doubles and 1e23 is not, so the table must not be
// extended: decodeNumber relies on an exact divisor.
constexpr double kPow10[] = {1,    1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

// "  -12.50" gives whole 1250 with two decimals, and 1250 / 100 with the sign put back is -12.5. A
// blank field has no digits, goes to parseNumber and comes back as 0.
double decodeNumber(std::string_view bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end && (*p == ' ' || *p == '\0')) ++p;
  // Kept from before the sign, so that the fallback parses the number from its start.
  const char* const text = p;
  // Numbers as written (a minus, digits, a point and digits, blanks around them) are read as a whole
  // number of at most 15 digits.  It and the power of ten of the decimals are exact doubles, so their
  // quotient is rounded once, as from_chars rounds.  Anything else takes from_chars itself.
  const bool minus = p < end && *p == '-';
  p += minus;
  uint64_t whole = 0;
  const char* const firstDigit = p;
  for (; p < end; ++p) {
    const unsigned d = unsigned(uint8_t(*p)) - '0';
    if (d > 9) break;
    // A long run of digits may wrap around here. That does no harm, since more than 15 digits send
    // the text to parseNumber and whole is dropped.
    whole = whole * 10 + d;
  }
  const size_t wholeDigits = size_t(p - firstDigit);
  size_t decimals = 0;
  if (p < end && *p == '.') {
    const char* const firstDecimal = ++p;
    for (; p < end; ++p) {
      const unsigned d = unsigned(uint8_t(*p)) - '0';
      if (d > 9) break;
      whole = whole * 10 + d;
    }
    decimals = size_t(p - firstDecimal);
  }
  while (p < end && (*p == ' ' || *p == '\0')) ++p;
  // The limit of 15 digits keeps whole below 2^53, and so exact as a double, and keeps decimals
  // inside kPow10. Anything left after the closing blanks, such as an exponent, also means the
  // fallback.
  if (p != end || wholeDigits + decimals == 0 || wholeDigits + decimals > 15)
    return parseNumber(trimBlanks(std::string_view(text, size_t(end - text))));
  const double v = double(whole) / kPow10[decimals];
  return minus ? -v : v;
}

void validateField(const FieldDesc& f) {
  if (!validName(f.name)) throw FormatError(ErrorCode::Arg, "błędna nazwa pola \""_cp852 + f.name + "\"");
  bool ok = false;
  switch (f.type) {
    case 'C':
      ok = f.len >= 1 && f.len <= 255 && f.dec == 0;  // the suite keeps texts of 255 (one length byte)
      break;
    case 'N':
      // Decimals need a point and at least one digit before it, hence len - 2: a width of 10
      // allows up to 8 decimals, a width of 2 none.
      ok = f.len >= 1 && f.len <= 19 && f.dec >= 0 && f.dec <= 15 && (f.dec == 0 || f.dec <= f.len - 2);
      break;
    case 'D':
      ok = f.len == 8 && f.dec == 0;
      break;
    case 'L':
      ok = f.len == 1 && f.dec == 0;
      break;
    case 'M':
      ok = f.len == 10 && f.dec == 0;
      break;
    default:
      throw FormatError(ErrorCode::Arg, "błędny typ pola "_cp852 + f.name);
  }
  if (!ok) throw FormatError(ErrorCode::DataWidth, "błędna szerokość pola "_cp852 + f.name);
}

DbfHeader makeHeader(std::vector<FieldDesc> fields, UpdateDate updated) {
  if (fields.empty() || fields.size() > size_t(kMaxFields))
    throw FormatError(ErrorCode::Arg, "błędna liczba pól"_cp852);
  // The first byte of a record is its deletion mark, ahead of the fields.
  size_t length = 1;
  bool memo = false;
  for (size_t i = 0; i < fields.size(); ++i) {
    fields[i].name = rt::upperAscii(fields[i].name);
    fields[i].type = char(std::toupper(uint8_t(fields[i].type)));
    validateField(fields[i]);
    // Names are compared after the change to upper case, so "name" and "NAME" count as repeated.
    for (size_t j = 0; j < i; ++j) {
      if (fields[j].name == fields[i].name)
        throw FormatError(ErrorCode::Arg, "powtórzone pole "_cp852 + fields[i].name);
    }
    length += size_t(fields[i].len);
    memo = memo || fields[i].type == 'M';
  }
  // The header stores the record length in 16 bits; a longer one would be cut by the cast below.
  if (length > 65535) throw FormatError(ErrorCode::DataWidth, "za długi rekord"_cp852);
  DbfHeader h;
  h.hasMemo = memo;
  h.updated = updated;
  h.headerLength = uint16_t(kDbfPrefixSize + kFieldDescriptorSize * fields.size() + 1);
  h.recordLength = uint16_t(length);
  h.fields = std::move(fields);
  return h;
}

std::string encodeHeader(const DbfHeader& h) {
  // Zero filling leaves the unused descriptor bytes at zero and ends a ten-letter name with the
  // zero byte that decodeHeader looks for.
  std::string out(kDbfPrefixSize + kFieldDescriptorSize * h.fields.size() + 1, '\0');
  out[0] = char(h.hasMemo ? 0x83 : 0x03);
  auto stamp = encodeUpdateStamp(h.updated, h.recordCount);
  std::memcpy(&out[kUpdateStampOffset], stamp.data(), stamp.size());
  rt::storeLE16(&out[kHeaderLengthOffset], uint16_t(out.size()));
  rt::storeLE16(&out[kRecordLengthOffset], h.recordLength);
  char* d = &out[kDbfPrefixSize];
  for (const FieldDesc& f : h.fields) {
    std::memcpy(d, f.name.data(), std::min<size_t>(f.name.size(), 10));
    d[11] = f.type;
    d[16] = char(uint8_t(f.len));
    d[17] = char(uint8_t(f.dec));
    d += kFieldDescriptorSize;
  }
  *d = kHeaderTerminator;
  return out;
}

std::array<char, 7> encodeUpdateStamp(UpdateDate updated, uint32_t recordCount) {
  std::array<char, 7> s{};
  // One byte holds the year counted from 1900, so 2024 is stored as 124; years outside 1900 to
  // 2155 are moved to the nearer end.
  s[0] = char(uint8_t(std::clamp(updated.year - 1900, 0, 255)));
  s[1] = char(uint8_t(updated.month));
  s[2] = char(uint8_t(updated.day));
  rt::storeLE32(&s[kRecordCountOffset - kUpdateStampOffset], recordCount);
  return s;
}

// Needs just the fixed prefix, so a caller can learn how many bytes decodeHeader must be given.
// The length itself is not checked here but in decodeHeader.
uint16_t headerLengthOf(std::string_view prefix) {
  if (prefix.size() < kDbfPrefixSize) corrupt("nagłówek zbioru krótszy niż 32 bajty"_cp852);
  return rt::loadLE16(prefix, kHeaderLengthOffset);
}

uint32_t decodeRecordCount(std::string_view countBytes) {
  if (countBytes.size() < kRecordCountSize) corrupt("ucięta liczba rekordów"_cp852);
  return rt::loadLE32(countBytes, 0);
}

// b must hold the complete header, while fileSize is the size of the whole file, against which the
// record count is checked. The checks go from the prefix outwards, so that no byte is read before
// its presence is known.
DbfHeader decodeHeader(std::string_view b, uint64_t fileSize) {
  if (b.size() < kDbfPrefixSize) corrupt("nagłówek zbioru krótszy niż 32 bajty"_cp852);
  uint8_t version = uint8_t(b[0]);
  // The low three bits mark the format and the top bit the memo file, so both 0x03 and 0x83
  // written by encodeHeader pass.
  if ((version & 0x07) != 0x03)
    corrupt("to nie jest zbiór dBASE III (bajt wersji "_cp852 + std::to_string(version) + ")");
  DbfHeader h;
  h.hasMemo = (version & 0x80) != 0;
  h.updated = {1900 + uint8_t(b[1]), uint8_t(b[2]), uint8_t(b[3])};
  h.recordCount = decodeRecordCount(b.substr(kRecordCountOffset));
  h.headerLength = rt::loadLE16(b, kHeaderLengthOffset);
  h.recordLength = rt::loadLE16(b, kRecordLengthOffset);
  // The shortest valid header is the prefix, one descriptor and the terminator. The bound by
  // b.size() is what lets the loop below index b up to headerLength.
  if (h.headerLength < kDbfPrefixSize + kFieldDescriptorSize + 1 || h.headerLength > b.size() ||
      h.headerLength > fileSize) {
    corrupt("błędna długość nagłówka "_cp852 + std::to_string(h.headerLength));
  }
  size_t pos = kDbfPrefixSize;
  size_t length = 1;
  while (pos < h.headerLength && b[pos] != kHeaderTerminator) {
    if (pos + kFieldDescriptorSize > h.headerLength) corrupt("opis pola ucięty przez koniec nagłówka"_cp852);
    std::string_view d = b.substr(pos, kFieldDescriptorSize);
    FieldDesc f;
    // With no zero byte among the eleven, the name comes out eleven long and validateField refuses
    // it.
    f.name = std::string(d.substr(0, std::min<size_t>(d.substr(0, 11).find('\0'), 11)));
    f.type = d[11];
    f.len = uint8_t(d[16]);
    f.dec = uint8_t(d[17]);
    // Some programs use the decimals byte as the high byte of a text field's width: 44 with 1
    // there means 300. Tested before validateField to give this message of its own.
    if (f.type == 'C' && f.dec != 0) corrupt("pole znakowe "_cp852 + f.name + " szersze niż 255"_cp852);
    try {
      validateField(f);
    } catch (const FormatError& e) {
      // The same rules serve new tables and files, but a breach found in a file is damage, so the
      // error code changes to Corruption.
      corrupt(std::string("błędny opis pola: "_cp852) + e.what());
    }
    length += size_t(f.len);
    h.fields.push_back(std::move(f));
    pos += kFieldDescriptorSize;
  }
  if (pos >= h.headerLength) corrupt("brak znaku końca nagłówka"_cp852);
  if (h.fields.empty()) corrupt("zbiór nie ma pól"_cp852);
  // RecordLayout computes offsets from the field widths alone, so a different length in the header
  // would make records and fields drift apart.
  if (length != h.recordLength) corrupt("długość rekordu nie zgadza się z polami"_cp852);
  // Worked out in 64 bits, as the product can pass 32. A header of 97 bytes and 2000 records of 31
  // need 62097 bytes; a longer file is accepted, since an end mark may follow the records.
  uint64_t needed = uint64_t(h.headerLength) + uint64_t(h.recordCount) * h.recordLength;
  if (needed > fileSize) corrupt("nagłówek podaje więcej rekordów, niż jest w zbiorze"_cp852);
  return h;
}

// Prepares masks for reading the field through one 16-byte piece of the record. PRICE N 10.2 at
// offset 21 of a 31-byte record gives load_ 15, the field in bytes 6 to 15 of the piece, the point
// at 13 and divisor_ 100. The field must lie within recordLength.
NumberField::NumberField(size_t offset, int width, int decimals, size_t recordLength)
    : offset_(offset), width_(size_t(std::max(width, 0))) {
#ifdef DB_NUMBER_IN_ONE_PIECE
  constexpr size_t kPiece = 16;
  // A record shorter than the piece would be read past its end, and decimals as wide as the field
  // would put the point before its first byte. Such fields leave before inOnePiece_ is set.
  if (width_ == 0 || width_ > kPiece || recordLength < kPiece || decimals < 0 || size_t(decimals) >= width_)
    return;
  const size_t end = offset + width_;
  // The piece ends with the field where it can; a field ending before byte 16 takes the record's
  // first 16 bytes, which the check above ensures exist.
  load_ = end >= kPiece ? end - kPiece : 0;
  const size_t first = offset - load_, after = end - load_;  // the field's bytes in the piece
  alignas(16) uint8_t keep[kPiece], fill[kPiece], below[kPiece], above[kPiece];
  for (size_t i = 0; i < kPiece; ++i) {
    keep[i] = i >= first && i < after ? 0xFF : 0;
    // Bytes before the field become blanks and those after it zeros, so the zeros act as extra
    // digits at the end, which divisor_ takes out again.
    fill[i] = i < first ? ' ' : i >= after ? '0' : 0;
  }
  hasPoint_ = decimals > 0;
  // Without decimals the field's last byte; with them the point, taken out, leaves the decimals.
  const size_t point = after - size_t(decimals) - 1;
  pointAt_ = load_ + point;
  for (size_t i = 0; i < kPiece; ++i) {
    below[i] = i < point ? 0xFF : 0;
    above[i] = i > point ? 0xFF : 0;
    if (hasPoint_ ? i > point : i + 1 >= after) required_ |= 1u << i;
  }
  std::memcpy(&keep_, keep, kPiece);
  std::memcpy(&fill_, fill, kPiece);
  std::memcpy(&below_, below, kPiece);
  std::memcpy(&above_, above, kPiece);
  // A field without decimals ending at byte 6 is followed by ten filled zeros: 42 becomes 42 with
  // ten zeros, and the divisor 1e10 brings it back. The index stays below 16, since decimals is
  // less than the width.
  divisor_ = kPow10[size_t(decimals) + (kPiece - after)];
  inOnePiece_ = true;
#else
  (void)decimals;
  (void)recordLength;
#endif
}

RecordLayout::RecordLayout(std::vector<FieldDesc> fields) : fields_(std::move(fields)) {
  offsets_.reserve(fields_.size());
  for (const FieldDesc& f : fields_) {
    offsets_.push_back(length_);
    length_ += size_t(f.len);
  }
  // A second pass, because NumberField needs the complete record length. Other types get an empty
  // entry, so that numbers_ has the same indexes as fields_.
  numbers_.reserve(fields_.size());
  for (size_t i = 0; i < fields_.size(); ++i)
    numbers_.push_back(fields_[i].type == 'N'
                           ? NumberField(offsets_[i], fields_[i].len, fields_[i].dec, length_)
                           : NumberField());
}

// Ignores the letter case of the name asked for, relying on the stored names being upper case, as
// validateField demands. Answers -1 when there is no such field.
int RecordLayout::find(std::string_view name) const {
  std::string upper = rt::upperAscii(name);
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].name == upper) return int(i);
  }
  return -1;
}

// Blanks mean not deleted in the mark byte, and decode as zero, an empty date, false and memo
// block 0 in the fields.
std::string RecordLayout::blankRecord() const { return std::string(length_, ' '); }

// bytes must be the whole field; a date reads eight of them without asking for the size. Texts
// keep their trailing blanks.
rt::Value decodeField(const FieldDesc& f, std::string_view bytes) {
  switch (f.type) {
    case 'C':
      return rt::Value(std::string(bytes));
    case 'N': {
      return rt::Value(decodeNumber(bytes), f.dec);
    }
    case 'D': {
      int parts[3] = {0, 0, 0};
      const int widths[3] = {4, 2, 2};
      size_t at = 0;
      for (int p = 0; p < 3; ++p) {
        for (int k = 0; k < widths[p]; ++k, ++at) {
          char c = bytes[at];
          // One character that is not a digit, as in a blank field, makes the whole date empty.
          if (c < '0' || c > '9') return rt::Value(rt::Date{});
          parts[p] = parts[p] * 10 + (c - '0');
        }
      }
      return rt::Value(rt::Date{rt::dayNumber(parts[0], parts[1], parts[2])});
    }
    case 'L': {
      char c = bytes.empty() ? ' ' : bytes[0];
      return rt::Value(c == 'T' || c == 't' || c == 'Y' || c == 'y');
    }
    default:
      throw FormatError(ErrorCode::DataType,
                        "pole "_cp852 + f.name + " nie jest czytane jako zwykła wartość"_cp852);
  }
}

// Writes v right-aligned in exactly width bytes, or answers false and leaves out untouched. For
// -12.5 with width 10 and two decimals the rounded value is 1250, and the result is four blanks
// and "-12.50".
bool formatNumber(double v, int width, int dec, char* out) {
  if (!std::isfinite(v) || dec < 0 || width <= 0) return false;
  const double scale = dec < int(std::size(kPow10)) ? kPow10[dec] : std::pow(10.0, dec);
  // 1.005 times 100 comes out just under 100.5; without the nudge in the next step it would be
  // written as "1.00" instead of "1.01".
  const double a = std::fabs(v) * scale;
  // The relative nudge makes 2.675 round up as written, not as its nearest binary value.
  const double r = std::floor(a + 0.5 + a * 4e-16);
  // Beyond this the conversion to uint64_t could overflow, and 20 digits would not fit the widest
  // numeric field, 19, anyway.
  if (r >= 1e19) return false;
  // The rounded value is a whole number below 2^64: its digits are exact.
  char digits[24];
  const size_t n = size_t(std::to_chars(digits, digits + sizeof digits, uint64_t(r)).ptr - digits);
  const size_t fraction = size_t(dec);
  // A value that rounds to zero loses its sign: -0.004 with two decimals is "0.00".
  const bool minus = v < 0 && r != 0;
  // At least one digit stands before the point: for 5 with two decimals, max(1, 3) - 2 = 1.
  const size_t whole = fraction == 0 ? n : std::max<size_t>(n, fraction + 1) - fraction;
  const size_t length = (minus ? 1 : 0) + whole + (fraction == 0 ? 0 : 1 + fraction);
  if (length > size_t(width)) return false;
  char* at = out + (size_t(width) - length);
  std::memset(out, ' ', size_t(at - out));
  if (minus) *at++ = '-';
  if (fraction == 0) {
    std::memcpy(at, digits, n);
    return true;
  }
  // Digits below the point the value lacks are zeros: 5 with two decimals is "0.05".
  const size_t zeros = n < fraction + 1 ? fraction + 1 - n : 0;
  // Holds the digits with their leading zeros, so that one cut at whole splits them: "005" becomes
  // "0" and "05". The widths validateField allows keep it well within 48.
  char padded[48];
  std::memset(padded, '0', zeros);
  std::memcpy(padded + zeros, digits, n);
  std::memcpy(at, padded, whole);
  at[whole] = '.';
  std::memcpy(at + whole + 1, padded + whole, fraction);
  return true;
}

// Fills exactly f.len bytes at out, with no closing zero. A text too long is cut without an error,
// while a number too wide throws before out is changed.
void encodeField(const FieldDesc& f, const rt::Value& v, char* out) {
  auto wrongType = [&] {
    throw FormatError(ErrorCode::DataType, "zły typ wartości dla pola "_cp852 + f.name);
  };
  switch (f.type) {
    case 'C': {
      if (!v.isText()) wrongType();
      const std::string& s = v.text();
      size_t n = std::min(s.size(), size_t(f.len));
      std::memcpy(out, s.data(), n);
      std::memset(out + n, ' ', size_t(f.len) - n);
      return;
    }
    case 'N':
      if (!v.isNumber()) wrongType();
      if (!formatNumber(v.num(), f.len, f.dec, out)) {
        throw FormatError(ErrorCode::DataWidth, "liczba nie mieści się w polu "_cp852 + f.name);
      }
      return;
    case 'D': {
      if (!v.isDate()) wrongType();
      int y, m, d;
      // A date without a four-digit year is stored as blanks, which decodeField reads back as the
      // empty date.
      if (!rt::calendarDate(v.date(), y, m, d) || y < 0 || y > 9999) {
        std::memset(out, ' ', 8);
        return;
      }
      const int parts[3][2] = {{y, 4}, {m, 2}, {d, 2}};
      for (const auto& [value, digits] : parts) {
        // Digits are laid from the last to the first, which gives the leading zeros: month 3
        // becomes "03".
        for (int k = digits - 1, rest = value; k >= 0; --k, rest /= 10) out[k] = char('0' + rest % 10);
        out += digits;
      }
      return;
    }
    case 'L':
      if (!v.isLogical()) wrongType();
      out[0] = v.logical() ? 'T' : 'F';
      return;
    default:
      throw FormatError(ErrorCode::DataType,
                        "pole "_cp852 + f.name + " nie jest zapisywane jako zwykła wartość"_cp852);
  }
}

// A blank field gives 0, the same value encodeMemoBlock writes as blanks, meaning no memo.
uint32_t memoBlockOf(std::string_view bytes) {
  std::string_view t = trimBlanks(bytes);
  uint64_t n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') corrupt("pole memo nie zawiera numeru bloku");
    n = n * 10 + uint64_t(c - '0');
    // Tested after each digit, so n stays far below the 64-bit limit however long the text is.
    if (n > 0xFFFFFFFFu) corrupt("numer bloku memo poza zakresem");
  }
  return uint32_t(n);
}

void encodeMemoBlock(uint32_t block, char* out) {
  if (block == 0) {
    std::memset(out, ' ', 10);
    return;
  }
  // The largest 32-bit number, 4294967295, has exactly ten digits, so the conversion cannot fail
  // and 10 - n is not negative.
  char digits[10];
  const size_t n = size_t(std::to_chars(digits, digits + sizeof digits, block).ptr - digits);
  std::memset(out, ' ', 10 - n);
  std::memcpy(out + 10 - n, digits, n);
}

}  // namespace db
