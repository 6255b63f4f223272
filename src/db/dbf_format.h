// The byte layout of a .DBF table (dBASE III), encoded and decoded without touching any file.
//
// File header, 32 bytes (numbers little-endian):
//   0      version: 0x03 plain table, 0x83 table with a .DBT memo file
//   1..3   date of the last update: year - 1900, month, day
//   4..7   number of records
//   8..9   header length in bytes: 32 + 32 per field + 1 (the terminator)
//   10..11 record length in bytes: 1 (deleted flag) + the widths of all fields
//   12..31 reserved, zero
// Field descriptors, 32 bytes each, one per field in record order:
//   0..10  name, ASCII upper case, padded with NUL (at most 10 characters)
//   11     type letter C N D L M
//   12..15 reserved, zero
//   16     width in bytes
//   17     decimals (N only)
//   18..31 reserved, zero
// Terminator 0x0D.  Then the records, each: one byte ' ' (live) or '*' (deleted), then the fields:
//   C  text, padded with blanks on the right
//   N  ASCII number aligned right, blanks on the left, '.' and the decimals when it has decimals;
//      all blanks for an empty number
//   D  YYYYMMDD, or 8 blanks for the empty date
//   L  'T' or 'F' ('?' or blank read as false)
//   M  number of the first .DBT block of the memo, aligned right in 10 bytes; blanks when no memo
// After the last record one end-of-file byte 0x1A.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__) && defined(__SIZEOF_INT128__)
#include <emmintrin.h>

#include <cstring>
#define DB_NUMBER_IN_ONE_PIECE 1
#endif

#include "db/format_error.h"
#include "rt/value.h"

namespace db {

inline constexpr size_t kDbfPrefixSize = 32;
inline constexpr size_t kFieldDescriptorSize = 32;
inline constexpr char kHeaderTerminator = 0x0D;
inline constexpr char kEndOfFile = 0x1A;
inline constexpr char kLiveFlag = ' ';
inline constexpr char kDeletedFlag = '*';
inline constexpr int kMaxFields = 1024;
// Offsets of the header fields that are read or written on their own.
inline constexpr size_t kUpdateStampOffset = 1;  // date, then the record count
inline constexpr size_t kRecordCountOffset = 4;
inline constexpr size_t kRecordCountSize = 4;
inline constexpr size_t kHeaderLengthOffset = 8;
inline constexpr size_t kRecordLengthOffset = 10;

// One column of a table as its descriptor gives it.
struct FieldDesc {
  std::string name;  // upper case, at most 10 characters
  char type = 'C';   // C N D L M
  int len = 0;
  int dec = 0;
  friend bool operator==(const FieldDesc&, const FieldDesc&) = default;
};

// The calendar date of the last update as the header keeps it.
struct UpdateDate {
  int year = 1900;
  int month = 1;
  int day = 1;
  friend bool operator==(const UpdateDate&, const UpdateDate&) = default;
};

// Everything the header and the field descriptors say.
struct DbfHeader {
  bool hasMemo = false;
  UpdateDate updated;
  uint32_t recordCount = 0;
  uint16_t headerLength = 0;
  uint16_t recordLength = 0;
  std::vector<FieldDesc> fields;
};

// Checks a field definition (name, type, width and decimals); throws FormatError(DataWidth or Arg).
void validateField(const FieldDesc& f);

// A header for a new table of these fields; validates them and rejects duplicate names.
DbfHeader makeHeader(std::vector<FieldDesc> fields, UpdateDate updated);

// The whole header: prefix, descriptors and terminator.
std::string encodeHeader(const DbfHeader& h);

// The 7 bytes at offset 1 that change with every append: update date and record count.
std::array<char, 7> encodeUpdateStamp(UpdateDate updated, uint32_t recordCount);

// The record count from the kRecordCountSize bytes at kRecordCountOffset (shared tables read it again
// on its own); fewer bytes throw FormatError(Corruption).
uint32_t decodeRecordCount(std::string_view countBytes);

// The header length recorded in the 32-byte prefix (to know how much more to read).
uint16_t headerLengthOf(std::string_view prefix);

// Decodes a header of headerLengthOf(prefix) bytes and checks it against the size of the file: a header
// that does not fit, descriptors that contradict the lengths, or records beyond the end of the file
// throw FormatError(Corruption).
DbfHeader decodeHeader(std::string_view bytes, uint64_t fileSize);

// The number an N field's bytes hold, as decodeField reads it (blank, overflow marks and garbage: 0).
double decodeNumber(std::string_view bytes);

// One N field read from a whole record: the number decodeNumber gives for the field's bytes, to the
// last bit.  A scan reads a number from every record, and byte by byte the digits are a chain of
// multiply-adds, so a field of at most 16 bytes in a record of at least 16 written as the suite
// writes it (blanks, a minus, digits, the point where its decimals put it) is read in one piece:
// sixteen bytes loaded together, the point taken out, every byte's kind checked at once and eight
// digits turned into a number by three multiplications.  Anything else takes decodeNumber.
class NumberField {
 public:
  NumberField() = default;  // not an N field
  NumberField(size_t offset, int width, int decimals, size_t recordLength);

  bool isNumber() const { return width_ != 0; }
  [[gnu::always_inline]] double read(const char* record) const {
    double v;
    if (inOnePiece_ && readInOnePiece(record, v)) return v;
    return decodeNumber(std::string_view(record + offset_, width_));
  }

 private:
  // False when the bytes are not in the written shape: decodeNumber then decides.
  [[gnu::always_inline]] bool readInOnePiece(const char* record, double& v) const;

  size_t offset_ = 0;  // of the field within the record
  size_t width_ = 0;   // 0: not an N field
  bool inOnePiece_ = false;
#ifdef DB_NUMBER_IN_ONE_PIECE
  // The sixteen bytes from load_ hold the field; the bytes before it are made blanks and the bytes
  // after it zeros (keep_ the field, fill_ the rest), the zeros then divided away with the decimals.
  // With decimals the point must be at pointAt_, and is taken out by moving the bytes before it
  // (below_) up by one over it; above_ keeps the decimals.  Every byte of required_ must be a digit:
  // the decimals, or without them the field's last byte.
  size_t load_ = 0;
  size_t pointAt_ = 0;
  bool hasPoint_ = false;
  unsigned required_ = 0;
  __m128i keep_{}, fill_{}, below_{}, above_{};
  double divisor_ = 1;  // ten to the decimals and the zeros after the field
#endif
};

#ifdef DB_NUMBER_IN_ONE_PIECE
inline bool NumberField::readInOnePiece(const char* record, double& v) const {
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record + load_));
  bytes = _mm_or_si128(_mm_and_si128(bytes, keep_), fill_);
  if (hasPoint_) {
    if (record[pointAt_] != '.') return false;
    const __m128i moved = _mm_slli_si128(_mm_and_si128(bytes, below_), 1);
    bytes = _mm_or_si128(_mm_or_si128(moved, _mm_and_si128(bytes, above_)), _mm_cvtsi32_si128(' '));
  }
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_max_epu8(values, nine), nine);
  const unsigned digits = unsigned(_mm_movemask_epi8(isDigit));
  const unsigned blanks = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
  const unsigned minus = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('-'))));
  // Nothing but blanks, minus signs and digits; the digits run to the end (so the rest lie before
  // them) and take in the required ones; a minus only right before the digits.
  const bool shaped = ((blanks | minus | digits) == 0xFFFF) & (digits + (digits & (0u - digits)) == 0x10000) &
                      ((minus & ((digits ^ 0xFFFF) >> 1)) == 0) & (digits >= required_);
  if (!shaped) return false;
  // The sixteen digits (zero where a blank or the minus stood, the first the most significant) as
  // one number: pairs, then fours, then eights, each step a multiply-add of neighbours.
  const __m128i d = _mm_and_si128(values, isDigit);
  const __m128i pairs = _mm_add_epi16(
      _mm_mullo_epi16(_mm_and_si128(d, _mm_set1_epi16(0xFF)), _mm_set1_epi16(10)), _mm_srli_epi16(d, 8));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));  // 100, 1
  const __m128i eights =
      _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(0x00012710));  // 10000, 1
  const uint64_t both = uint64_t(_mm_cvtsi128_si64(eights));
  const uint64_t whole = (both & 0xFFFFFFFF) * 100000000 + (both >> 32);
  // With decimals, or zeros after the field, at most fifteen digits: the whole number and the power
  // of ten are exact doubles, and their quotient is rounded once.  Sixteen digits only without
  // either: the whole number itself, rounded once.  Either way the correctly rounded value of the
  // text, as decodeNumber and from_chars give it.
  v = double(whole) / divisor_;
  if (minus) v = -v;
  return true;
}
#else
inline bool NumberField::readInOnePiece(const char*, double&) const { return false; }
#endif

// Where each field lies within a record.
class RecordLayout {
 public:
  RecordLayout() = default;
  explicit RecordLayout(std::vector<FieldDesc> fields);

  const std::vector<FieldDesc>& fields() const { return fields_; }
  size_t fieldCount() const { return fields_.size(); }
  size_t recordLength() const { return length_; }
  size_t offset(size_t i) const { return offsets_[i]; }
  // The reader of field i when it is an N field, else nullptr (also for no such field).
  const NumberField* number(int i) const {
    return size_t(i) < numbers_.size() && numbers_[size_t(i)].isNumber() ? &numbers_[size_t(i)] : nullptr;
  }
  // 0-based position of a field by name (ASCII letters without case), -1 when there is none.
  int find(std::string_view name) const;
  // A record of this layout holding empty values.
  std::string blankRecord() const;

 private:
  std::vector<FieldDesc> fields_;
  std::vector<size_t> offsets_;       // byte offset of each field within the record (after the flag)
  std::vector<NumberField> numbers_;  // one a field; N fields' readers
  size_t length_ = 1;                 // record length including the deleted flag
};

// Reads a C, N, D or L field from its bytes.  Memo fields are read through memoBlockOf.
rt::Value decodeField(const FieldDesc& f, std::string_view bytes);

// Writes a C, N, D or L value into the field's bytes (exactly f.len of them).  Text longer than the
// field is cut; a value of the wrong type throws FormatError(DataType); a number that does not fit
// throws FormatError(DataWidth) and leaves the bytes untouched.
void encodeField(const FieldDesc& f, const rt::Value& v, char* out);

// Formats a number right-aligned into width bytes with dec decimals, rounded half away from zero;
// false, with out untouched, when it does not fit.
bool formatNumber(double v, int width, int dec, char* out);

// The memo block number held in an M field (0 when blank); throws FormatError(Corruption) on garbage.
uint32_t memoBlockOf(std::string_view bytes);
// Writes a memo block number into an M field (blanks for 0).
void encodeMemoBlock(uint32_t block, char* out);

}  // namespace db
