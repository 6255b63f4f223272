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

// Where each field lies within a record.
class RecordLayout {
 public:
  RecordLayout() = default;
  explicit RecordLayout(std::vector<FieldDesc> fields);

  const std::vector<FieldDesc>& fields() const { return fields_; }
  size_t fieldCount() const { return fields_.size(); }
  size_t recordLength() const { return length_; }
  size_t offset(size_t i) const { return offsets_[i]; }
  // 0-based position of a field by name (ASCII letters without case), -1 when there is none.
  int find(std::string_view name) const;
  // A record of this layout holding empty values.
  std::string blankRecord() const;

 private:
  std::vector<FieldDesc> fields_;
  std::vector<size_t> offsets_;  // byte offset of each field within the record (after the flag)
  size_t length_ = 1;            // record length including the deleted flag
};

// The number an N field's bytes hold, as decodeField reads it (blank, overflow marks and garbage: 0).
double decodeNumber(std::string_view bytes);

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
