/*
 * Checks the bytes of DBF headers and records both ways: what is written must match fixed byte
 * strings, what is read must give the same definitions and values, and damaged headers or
 * impossible definitions must throw FormatError. Number fields get the closest look. printfNumber
 * is the reference for writing them, decodeNumber and strtod for reading them, and PlacedNumber
 * sets the same bytes at several places in a record to show that neighbouring fields do not change
 * the result.
 */
#include "db/dbf_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "rt/clock_source.h"
#include "rt/cp852_literal.h"

using namespace rt::cp852_literals;

namespace db {
namespace {

std::vector<FieldDesc> everyType() {
  // The widths add up to 31 and the deletion flag makes the record 32 bytes; the offsets and
  // literal bytes in the tests below depend on these widths and their order.
  return {
      {"NAME", 'C', 5, 0}, {"PRICE", 'N', 7, 2}, {"DAY", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"NOTE", 'M', 10, 0}};
}

TEST(DbfHeader, GoldenBytesOfEveryFieldType) {
  DbfHeader h = makeHeader(everyType(), {2024, 3, 9});
  h.recordCount = 2;
  std::string bytes = encodeHeader(h);
  ASSERT_EQ(bytes.size(), 32u + 5 * 32 + 1);
  // 0x83 marks a table with a memo field, the year is kept as 2024 - 1900 = 124, and the numbers
  // after the date are little-endian: 2 records, a header of 32 + 5 * 32 + 1 = 193 (0xC1) bytes,
  // records of 32 bytes.
  const unsigned char prefix[] = {0x83, 124, 3, 9, 2, 0, 0, 0, 0xC1, 0, 32, 0};
  for (size_t i = 0; i < sizeof prefix; ++i) EXPECT_EQ(uint8_t(bytes[i]), prefix[i]) << "byte " << i;
  for (size_t i = 12; i < 32; ++i) EXPECT_EQ(bytes[i], '\0') << "reserved byte " << i;
  // Second descriptor: PRICE N 7.2
  std::string d = bytes.substr(64, 32);
  EXPECT_EQ(d.substr(0, 11), std::string("PRICE\0\0\0\0\0\0", 11));
  EXPECT_EQ(d[11], 'N');
  EXPECT_EQ(d[16], 7);
  EXPECT_EQ(d[17], 2);
  EXPECT_EQ(bytes.back(), 0x0D);
  DbfHeader plain = makeHeader({{"A", 'C', 1, 0}}, {1999, 12, 31});
  EXPECT_EQ(uint8_t(encodeHeader(plain)[0]), 0x03);
}

TEST(DbfHeader, RoundTripAndStamp) {
  DbfHeader h = makeHeader(everyType(), {2031, 1, 2});
  h.recordCount = 70000;
  std::string bytes = encodeHeader(h);
  uint64_t size = bytes.size() + 70000ull * h.recordLength + 1;
  DbfHeader back = decodeHeader(bytes, size);
  EXPECT_EQ(back.fields, h.fields);
  EXPECT_EQ(back.recordCount, 70000u);
  EXPECT_EQ(back.updated, (UpdateDate{2031, 1, 2}));
  EXPECT_TRUE(back.hasMemo);
  EXPECT_EQ(headerLengthOf(bytes), h.headerLength);
  // The stamp holds bytes 1 to 7 of the header: year less 1900, month, day, then the record count
  // with its lowest byte first.
  auto stamp = encodeUpdateStamp({2024, 12, 31}, 0x01020304);
  EXPECT_EQ(std::string(stamp.data(), 7), std::string("\x7C\x0C\x1F\x04\x03\x02\x01", 7));
}

TEST(DbfHeader, DamagedHeadersAreRefused) {
  DbfHeader h = makeHeader(everyType(), {2024, 1, 1});
  h.recordCount = 3;
  const std::string good = encodeHeader(h);
  const uint64_t size = good.size() + 3ull * h.recordLength + 1;
  // Field descriptor i, counted from 0, starts at 32 + 32 * i, with its type at +11, width at +16
  // and decimals at +17. The last two cases turn on the file size: 4 records need 193 + 4 * 32 =
  // 321 bytes where the file has 290, and 100 bytes cannot hold the header, though its count stays
  // 3.
  struct Case {
    const char* name;
    size_t at;
    char value;
    uint64_t fileSize;
  } cases[] = {
      {"version byte", 0, 0x30, size},
      {"header length too large", 9, 0x7F, size},
      {"record length", 10, 33, size},
      {"unknown type", 32 + 11, 'X', size},
      {"character width with decimals", 32 + 17, 1, size},
      {"numeric too wide", 64 + 16, 40, size},
      {"terminator missing", 32 + 5 * 32, 'A', size},
      {"records beyond the file", 4, 4, size},
      {"file shorter than the header", 4, 3, 100},
  };
  for (const Case& c : cases) {
    std::string bad = good;
    bad[c.at] = c.value;
    EXPECT_THROW(decodeHeader(bad, c.fileSize), FormatError) << c.name;
  }
  EXPECT_THROW(decodeHeader(good.substr(0, 20), size), FormatError);
}

TEST(DbfHeader, InvalidDefinitionsAreRefused) {
  // Names are compared without regard to case, so A and a collide. N 3.2 is refused because two
  // decimals also need the point and a digit before it, a width of at least 4.
  struct Case {
    const char* name;
    std::vector<FieldDesc> fields;
  } cases[] = {
      {"no fields", {}},
      {"name too long", {{"ABCDEFGHIJK", 'C', 1, 0}}},
      {"name with blank", {{"A B", 'C', 1, 0}}},
      {"duplicate", {{"A", 'C', 1, 0}, {"a", 'N', 2, 0}}},
      {"date width", {{"D", 'D', 6, 0}}},
      {"numeric decimals", {{"N", 'N', 3, 2}}},
      {"character width", {{"C", 'C', 256, 0}}},
      {"type", {{"X", 'F', 5, 0}}},
  };
  for (const Case& c : cases) EXPECT_THROW(makeHeader(c.fields, {}), FormatError) << c.name;
}

TEST(DbfRecord, FieldsEncodeAndDecode) {
  RecordLayout layout(everyType());
  ASSERT_EQ(layout.recordLength(), 32u);
  std::string rec = layout.blankRecord();
  encodeField(layout.fields()[0], rt::Value("ązy"_cp852), &rec[layout.offset(0)]);
  encodeField(layout.fields()[1], rt::Value(-12.345, 3), &rec[layout.offset(1)]);
  encodeField(layout.fields()[2], rt::Value(rt::Date{rt::dayNumber(2024, 2, 29)}), &rec[layout.offset(2)]);
  encodeField(layout.fields()[3], rt::Value(true), &rec[layout.offset(3)]);
  encodeMemoBlock(17, &rec[layout.offset(4)]);
  // After the blank flag byte the fields start at offsets 1, 6, 13, 21 and 22; text is padded on
  // the right, numbers on the left, and -12.345 rounds away from zero. The _cp852 literal keeps ą
  // to one byte, where UTF-8 would take two and shift all that follows.
  EXPECT_EQ(rec, " ązy   -12.3520240229T        17"_cp852);
  auto field = [&](size_t i) {
    return decodeField(layout.fields()[i],
                       std::string_view(rec).substr(layout.offset(i), size_t(layout.fields()[i].len)));
  };
  EXPECT_EQ(field(0).text(), "ązy  "_cp852);
  EXPECT_DOUBLE_EQ(field(1).num(), -12.35);
  EXPECT_EQ(field(1).decimals(), 2);
  EXPECT_EQ(field(2).date().day, rt::dayNumber(2024, 2, 29));
  EXPECT_TRUE(field(3).logical());
  EXPECT_EQ(memoBlockOf(std::string_view(rec).substr(layout.offset(4), 10)), 17u);
  EXPECT_EQ(layout.find("price"), 1);
  EXPECT_EQ(layout.find("nothing"), -1);
}

TEST(DbfRecord, BlankFieldsReadAsEmptyValues) {
  RecordLayout layout(everyType());
  std::string rec = layout.blankRecord();
  // Blank or unreadable bytes give an empty value instead of an error: 31 February is an empty
  // date and stars read as 0. A memo reference is stricter: blanks mean block 0, but a letter
  // among the digits throws.
  EXPECT_EQ(decodeField(layout.fields()[1], "       ").num(), 0);
  EXPECT_TRUE(decodeField(layout.fields()[2], "        ").date().empty());
  EXPECT_TRUE(decodeField(layout.fields()[2], "20230231").date().empty());
  EXPECT_FALSE(decodeField(layout.fields()[3], "?").logical());
  EXPECT_EQ(decodeField(layout.fields()[1], "*******").num(), 0);
  EXPECT_EQ(memoBlockOf("          "), 0u);
  EXPECT_THROW(memoBlockOf("   12x    "), FormatError);
}

TEST(DbfRecord, NumbersFormatOrAreRefused) {
  // Rounding comes before the width check: 99.996 with two decimals becomes 100.00, six characters
  // for a width of 5, and is refused. -0.001 rounds to zero and loses its minus; -1234 needs five
  // characters and has four.
  struct Case {
    const char* name;
    double v;
    int width, dec;
    const char* expected;  // nullptr: refused
  } cases[] = {
      {"integer", 42, 5, 0, "   42"},
      {"rounds half away", 2.675, 6, 2, "  2.68"},
      {"negative rounds away", -0.125, 6, 2, " -0.13"},
      {"small fraction", 0.05, 4, 1, " 0.1"},
      {"negative zero", -0.001, 5, 2, " 0.00"},
      {"exact fit", 99999, 5, 0, "99999"},
      {"too wide", 100000, 5, 0, nullptr},
      {"too wide after rounding", 99.996, 5, 2, nullptr},
      {"minus does not fit", -1234, 4, 0, nullptr},
  };
  for (const Case& c : cases) {
    std::string out(size_t(c.width), '#');
    bool ok = formatNumber(c.v, c.width, c.dec, out.data());
    if (c.expected) {
      EXPECT_TRUE(ok) << c.name;
      EXPECT_EQ(out, c.expected) << c.name;
    } else {
      EXPECT_FALSE(ok) << c.name;
      EXPECT_EQ(out, std::string(size_t(c.width), '#')) << c.name << ": bytes must stay untouched";
    }
  }
  // encodeField throws where formatNumber returns false. A number too wide carries the code
  // DataWidth, a text given to an N field throws as well, and buf must survive both.
  FieldDesc n{"N", 'N', 3, 0};
  char buf[3] = {'a', 'b', 'c'};
  try {
    encodeField(n, rt::Value(1000), buf);
    FAIL() << "overflow accepted";
  } catch (const FormatError& e) {
    EXPECT_EQ(e.code(), rt::ErrorCode::DataWidth);
  }
  EXPECT_THROW(encodeField(n, rt::Value("12"), buf), FormatError);
  EXPECT_EQ(std::string(buf, 3), "abc");
}

// The formatting as it was done through printf: the field bytes must not change with the way they
// are made.
bool printfNumber(double v, int width, int dec, char* out) {
  if (!std::isfinite(v)) return false;
  // Rounds the scaled magnitude half up, so halves go away from zero once the sign is back. The
  // small a * 4e-16 makes up for a half that scaling left a hair too low: 2.675 with two decimals
  // becomes 268 and prints as 2.68.
  double a = std::fabs(v) * std::pow(10.0, dec);
  double r = std::floor(a + 0.5 + a * 4e-16);
  if (r >= 1e19) return false;
  char digits[48];
  int n = std::snprintf(digits, sizeof digits, "%.0f", r);
  std::string text;
  if (v < 0 && r != 0) text += '-';
  std::string d(digits, size_t(n));
  if (dec > 0) {
    // Zeros in front leave at least one digit before the point: 0.05 with two decimals has the
    // digits 5, padded to 005 and split into 0 and 05.
    if (d.size() <= size_t(dec)) d.insert(0, size_t(dec) + 1 - d.size(), '0');
    text += d.substr(0, d.size() - size_t(dec)) + "." + d.substr(d.size() - size_t(dec));
  } else {
    text += d;
  }
  if (text.size() > size_t(width)) return false;
  std::memset(out, ' ', size_t(width) - text.size());
  std::memcpy(out + (size_t(width) - text.size()), text.data(), text.size());
  return true;
}

TEST(DbfRecord, NumbersGiveTheSameBytesAsPrintfAtEveryWidth) {
  const double values[] = {0,       -0.0,        0.5,       -0.5,        1,       -1,      2.675,
                           -2.675,  0.125,       -0.125,    0.045,       99.995,  -99.995, 1234.5678,
                           -1234.5, 999999.9999, 1e15,      -1e15,       9.99e18, 1e19,    123456789012.34,
                           1e-7,    -4.99999e-3, 0.1 + 0.2, 7777777.777, -3e-16,  5e18,    -9.5e17};
  for (int width = 1; width <= 19; ++width) {
    // Decimals need the point and a digit before it, so widths 1 and 2 are tried with whole
    // numbers only.
    for (int dec = 0; dec <= 15 && (dec == 0 || dec <= width - 2); ++dec) {
      for (double v : values) {
        // Both buffers start with the same filler, so comparing them also shows that a refused
        // number, such as 1e19 at every width, left the bytes alone.
        std::string got(size_t(width), '#'), want(size_t(width), '#');
        const bool gotOk = formatNumber(v, width, dec, got.data());
        const bool wantOk = printfNumber(v, width, dec, want.data());
        EXPECT_EQ(gotOk, wantOk) << v << " in " << width << "." << dec;
        EXPECT_EQ(got, want) << v << " in " << width << "." << dec;
      }
    }
  }
}

TEST(DbfRecord, NumberFieldsReadAsWritten) {
  struct Case {
    const char* name;
    std::string bytes;
    double expected;
  } cases[] = {
      {"whole", "     42", 42},
      {"decimals", " -12.35", -12.35},
      {"blanks", "       ", 0},
      {"overflow marker", "*******", 0},
      {"minus alone", "      -", 0},
      {"leading plus", "     +5", 5},
      {"point first", "    -.5", -0.5},
      {"point last", "     5.", 5},
      {"exponent", "    1e3", 1000},
      {"garbage after digits", "   12x ", 12},
      {"garbage", "  abc  ", 0},
      {"nul padding", std::string("\0\0  7.5", 7), 7.5},
      {"out of range", "  1e400", 0},
      {"infinity", "    inf", 0},
      {"twenty digits", "99999999999999999999", 1e20},
      {"seventeen significant", "0.1000000000000001", 0.1000000000000001},
      {"fifteen digits", "1234567890.12345", 1234567890.12345},
      {"sixteen digits", "9007199254740993", 9007199254740992},
      {"seventeen digits with decimals", "5794642821905.5114", 5794642821905.5114},
      {"nineteen digits", "9999999999999999999", 1e19},
      {"two points", "  1.2.3", 1.2},
      {"blank inside", " 12 34 ", 12},
      {"blank after the minus", "   - 5", 0},
      {"lone point", "   .   ", 0},
      {"blanks after", " 7.25  ", 7.25},
      {"nul after", std::string(" 7.25\0\0", 7), 7.25},
      {"minus inside", "   12-3", 12},
      {"byte above ASCII", "   " + std::string(1, char(0xB9)) + " ", 0},
      {"one digit", "9", 9},
  };
  // The bytes decide the value, not the 2 declared decimals. Reading stops at the first byte that
  // cannot continue the number, so 12-3 gives 12; without digits, or beyond the range of a double,
  // the result is 0. 9007199254740993 is 2^53 + 1, which no double holds, and goes to its even
  // neighbour.
  for (const Case& c : cases) {
    FieldDesc f{"N", 'N', int(c.bytes.size()), 2};
    EXPECT_EQ(decodeField(f, c.bytes).num(), c.expected) << c.name;
    EXPECT_EQ(decodeNumber(c.bytes), c.expected) << c.name;
  }
  // 0.0 and -0.0 compare equal, so the sign of a zero needs a check of its own.
  EXPECT_TRUE(std::signbit(decodeNumber("  -0.00")));
  EXPECT_FALSE(std::signbit(decodeNumber("   0.00")));
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// An N field in a record, with other fields of `before` and `after` bytes around it full of digits,
// points and minus signs (a reader that looks past the field's edges picks them up).
class PlacedNumber {
 public:
  PlacedNumber(int width, int dec, size_t before, size_t after) : at_(1 + before) {
    std::vector<FieldDesc> fields;
    if (before > 0) fields.push_back({"BEFORE", 'C', int(before), 0});
    field_ = int(fields.size());
    fields.push_back({"N", 'N', width, dec});
    if (after > 0) fields.push_back({"AFTER", 'C', int(after), 0});
    layout_ = RecordLayout(std::move(fields));
    record_.assign(1, kLiveFlag);
    for (size_t i = 0; i < before; ++i) record_ += "9.-"[i % 3];
    record_.append(size_t(width), ' ');
    for (size_t i = 0; i < after; ++i) record_ += "-.9"[i % 3];
  }
  // The number the field reads as holding these bytes.
  double read(std::string_view bytes) {
    // bytes must be exactly as long as the field: the record is reused between calls, so shorter
    // bytes would leave the tail of the former number and longer ones would run past the field.
    record_.replace(at_, bytes.size(), bytes);
    return layout_.number(field_)->read(record_.data());
  }

 private:
  RecordLayout layout_;
  std::string record_;
  int field_ = 0;
  size_t at_;
};

// Where an N field may lie: alone in a record shorter than sixteen bytes, at its start, at its end
// and between other fields.
std::vector<PlacedNumber> everyPlacement(int width, int dec) {
  std::vector<PlacedNumber> placed;
  for (auto [before, after] :
       {std::pair<size_t, size_t>{0, 0}, {0, 20}, {20, 0}, {2, 5}, {15, 0}, {0, 15}, {7, 7}})
    placed.emplace_back(width, dec, before, after);
  return placed;
}

// The number every placement of the field reads, when all read the same bits; else NaN.
double readEveryPlacement(std::string_view bytes, int dec) {
  auto placed = everyPlacement(int(bytes.size()), dec);
  const double first = placed.front().read(bytes);
  for (PlacedNumber& p : placed) {
    // NaN marks a disagreement: no case expects it, so the caller's comparison of bits fails.
    if (!sameBits(p.read(bytes), first)) return std::nan("");
  }
  return first;
}

TEST(DbfRecord, NumberFieldsReadFromRecordsAsDecodeNumberReadsThem) {
  struct Case {
    const char* name;
    std::string bytes;
    int dec;
    double expected;
  } cases[] = {
      {"written", "    24999.75", 2, 24999.75},
      {"negative", "   -24999.75", 2, -24999.75},
      {"no room for blanks", "-24999.75", 2, -24999.75},
      {"whole", "      42", 0, 42},
      {"one digit", "7", 0, 7},
      {"minus zero", "   -0.00", 2, -0.0},
      {"point first", "  -.50", 2, -0.5},
      {"blank field", "        ", 2, 0},
      {"blank whole field", "        ", 0, 0},
      {"minus alone", "       -", 0, 0},
      {"minus before blanks", "  -   5", 0, 0},
      {"two minus signs", "    --5", 0, 0},
      {"minus after digits", "   12-3", 0, 12},
      {"blank inside", "  12 34", 0, 12},
      {"blank after the point", "   12. 5", 2, 12},
      {"blanks between the point and the decimals", ".  5", 3, 0},
      {"point out of place", "  1.250", 2, 1.25},
      {"no point", "    1250", 2, 1250},
      {"two points", "  1.2.3", 1, 1.2},
      {"blanks after", "  7.5  ", 1, 7.5},
      {"nul before", std::string("\0\0  7.50", 8), 2, 7.5},
      {"nul inside", std::string("  1\0.50", 7), 2, 1},
      {"leading plus", "   +5.00", 2, 5},
      {"overflow marker", "********", 2, 0},
      {"exponent", "     1e3", 0, 1000},
      {"byte above ASCII", "   " + std::string(1, char(0xB9)) + ".50", 2, 0},
      {"fifteen digits", "123456789012.345", 3, 123456789012.345},
      {"sixteen digits below 2^53", "9007199254740991", 0, 9007199254740991.0},
      {"sixteen digits past 2^53", "9007199254740993", 0, 9007199254740992.0},
      {"sixteen digits with decimals", "900719925474099.3", 1, 900719925474099.3},
      {"nineteen digits", "9999999999999999999", 0, 1e19},
  };
  // Each case must match both the expected bits and decodeNumber. The declared decimals never
  // override the bytes: 1.250 in a field with two decimals reads as 1.25, and 1250 without a point
  // reads as 1250, not 12.50.
  for (const Case& c : cases) {
    const double read = readEveryPlacement(c.bytes, c.dec);
    EXPECT_TRUE(sameBits(read, c.expected)) << c.name << ": " << read;
    EXPECT_TRUE(sameBits(read, decodeNumber(c.bytes))) << c.name;
  }
}

// Fields in the written shape with one byte changed to anything a field may hold read as
// decodeNumber reads them, to the last bit and the sign of a zero, wherever they lie.
TEST(DbfRecord, DamagedNumberFieldsReadAsDecodeNumberReadsThem) {
  std::mt19937_64 next(2026);
  // Blank, minus and point stand twice to be drawn more often; the explicit length of 20 keeps the
  // NUL from ending the string.
  const std::string alphabet = std::string("  --..0123456789\0+*e", 20) + char(0xB9);
  for (int width = 1; width <= 19; ++width) {
    for (int dec = 0; dec <= 15 && (dec == 0 || dec <= width - 2); ++dec) {
      auto placed = everyPlacement(width, dec);
      for (int i = 0; i < 60; ++i) {
        std::string bytes(size_t(width), ' ');
        // Whole numbers from -1000000 to 1000000, moved down by dec places: up to 10000.00 with
        // two decimals. The subtraction wraps in unsigned arithmetic and the cast brings the
        // negative value back.
        const double v = double(int64_t(next() % 2000001) - 1000000) / std::pow(10.0, dec);
        if (!formatNumber(v, width, dec, bytes.data())) bytes.assign(size_t(width), '*');
        // None, one or two bytes are replaced, so undamaged fields are tested too; two changes may
        // fall on the same byte.
        for (uint64_t changes = next() % 3; changes > 0; --changes)
          bytes[next() % bytes.size()] = alphabet[next() % alphabet.size()];
        const double want = decodeNumber(bytes);
        for (PlacedNumber& p : placed) {
          const double got = p.read(bytes);
          EXPECT_TRUE(sameBits(got, want))
              << "\"" << bytes << "\" ." << dec << ": " << got << " for " << want;
        }
      }
    }
  }
}

// Every number a field can hold, written as the suite writes it, reads back as the correctly rounded
// double of its text (strtod's answer), to the last bit, from its bytes and from a record.
TEST(DbfRecord, NumbersReadBackCorrectlyRoundedAtEveryWidth) {
  std::mt19937_64 next(12345);
  for (int width = 1; width <= 19; ++width) {
    for (int dec = 0; dec <= 15 && (dec == 0 || dec <= width - 2); ++dec) {
      const int wholeDigits = width - (dec == 0 ? 0 : dec + 1);
      auto placed = everyPlacement(width, dec);
      for (int i = 0; i < 300; ++i) {
        // Whole numbers of every length that fits, the sign where there is room for it.
        const int length = 1 + int(next() % uint64_t(wholeDigits + dec));
        // Brings a draw below 10^19 down to about length digits, and the next line sets the point:
        // length 4 with two decimals gives numbers up to 100.
        double v = double(next() % 10000000000000000000ULL) / std::pow(10.0, 19 - length);
        v /= std::pow(10.0, dec);
        if (next() % 2 && wholeDigits > 1) v = -v;
        std::string bytes(size_t(width), ' ');
        // A minus in a full field or a carry into one more digit can make the number too wide;
        // such draws are skipped.
        if (!formatNumber(v, width, dec, bytes.data())) continue;
        // The reference is read from the text, not taken from v, because the field holds v rounded
        // to dec decimals.
        const double want = std::strtod(bytes.c_str(), nullptr);
        const double got = decodeNumber(bytes);
        EXPECT_TRUE(sameBits(got, want)) << "\"" << bytes << "\" read as " << got;
        for (PlacedNumber& p : placed)
          EXPECT_TRUE(sameBits(p.read(bytes), want)) << "\"" << bytes << "\" in a record";
      }
    }
  }
}

}  // namespace
}  // namespace db
