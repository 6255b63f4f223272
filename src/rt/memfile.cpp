// The memory-variable (.MEM) file.
//
// The file is a run of variables, each a 32-byte header followed by its data, and ends with the
// byte 0x1A.  Numbers in the header are single bytes; doubles are IEEE 754, little-endian.
//
//   header offset  size  meaning
//   -------------  ----  ----------------------------------------------------------------------
//    0             11    name: up to 10 characters, padded with zero bytes (byte 10 always 0)
//   11              1    type with the high bit set: 0xC3 text, 0xCE number, 0xC4 date,
//                        0xCC logical
//   12              4    reserved, written as zeros
//   16              1    length: text: low byte of (text length + 1); number: display width;
//                        date: 8; logical: 1
//   17              1    decimals: text: high byte of (text length + 1); number: its decimals;
//                        date and logical: 0
//   18             14    reserved; for a name longer than 10 characters, its 11th and further
//                        characters (at most 14), padded with zero bytes
//
//   type     data after the header
//   -------  ---------------------------------------------------------------------------------
//   text     the text's bytes and one closing zero byte (length + 1 bytes in all)
//   number   8-byte double
//   date     8-byte double holding the day number (Julian day; 0 the empty date)
//   logical  1 byte: 1 true, 0 false (any byte but 0 reads as true)
//
// Long names: readers of the layout know ten characters only, and truncating would merge names
// such as DODMOUSEBTN and DODMOUSEBTNREV.  The rest of a long name therefore goes into the reserved
// bytes at offset 18, which other readers ignore (they see the first ten characters).  The reader
// takes those bytes as part of the name only when the first ten are all used and they hold
// nothing but name characters, so stray bytes from other writers are not mistaken for a name.
#include "rt/memfile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include "rt/clock_source.h"
#include "rt/cp852_literal.h"
#include "rt/error.h"
#include "rt/little_endian.h"
#include "rt/text.h"
#include "rt/variables.h"

using namespace rt::cp852_literals;

namespace rt {

namespace {

constexpr size_t kHeaderSize = 32;
constexpr size_t kNameField = 11;
constexpr size_t kShortName = 10;
constexpr size_t kTypeAt = 11;
constexpr size_t kLengthAt = 16;
constexpr size_t kDecimalsAt = 17;
constexpr size_t kNameRestAt = 18;
constexpr size_t kTextMax = 0xFFFF - 1;  // the length + 1 must fit in 16 bits
constexpr unsigned char kText = 'C' | 0x80;
constexpr unsigned char kNumber = 'N' | 0x80;
constexpr unsigned char kDate = 'D' | 0x80;
constexpr unsigned char kLogical = 'L' | 0x80;
constexpr char kEndMark = 0x1A;

static_assert(kNameRestAt + (kMemNameMax - kShortName) == kHeaderSize);

bool isNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

void putDouble(std::string& out, double d) {
  char bytes[8];
  storeLEDouble(bytes, d);
  out.append(bytes, sizeof bytes);
}

[[noreturn]] void limitError(const std::string& detail) {
  auto e = ErrorObject::make(ErrorCode::Limit, "Przekroczony limit: " + detail, "SAVE");
  throwError(e);
}

// The header and data of one variable, or false when its type is not saved.
bool encodeVariable(std::string& out, const std::string& name, const Value& v) {
  std::string header(kHeaderSize, '\0');
  std::string data;
  if (v.isText()) {
    if (v.text().size() > kTextMax)
      limitError("tekst "_cp852 + name + " dłuższy niż "_cp852 + std::to_string(kTextMax) + " bajtów"_cp852);
    size_t stored = v.text().size() + 1;
    header[kTypeAt] = static_cast<char>(kText);
    // A text's length + 1 takes the length and decimals bytes together, low byte first.
    storeLE16(&header[kLengthAt], static_cast<uint16_t>(stored));
    data = v.text();
    data += '\0';
  } else if (v.isNumber()) {
    int dec = std::clamp(v.decimals(), 0, 255);
    header[kTypeAt] = static_cast<char>(kNumber);
    header[kLengthAt] = static_cast<char>(std::min(255, 10 + (dec > 0 ? dec + 1 : 0)));
    header[kDecimalsAt] = static_cast<char>(dec);
    putDouble(data, v.num());
  } else if (v.isDate()) {
    header[kTypeAt] = static_cast<char>(kDate);
    header[kLengthAt] = 8;
    putDouble(data, v.date().day);
  } else if (v.isLogical()) {
    header[kTypeAt] = static_cast<char>(kLogical);
    header[kLengthAt] = 1;
    data = v.logical() ? '\1' : '\0';
  } else {
    return false;
  }
  if (name.size() > kMemNameMax)
    limitError("nazwa "_cp852 + name + " dłuższa niż "_cp852 + std::to_string(kMemNameMax) + " znaków"_cp852);
  header.replace(0, std::min(name.size(), kShortName), name, 0, kShortName);
  if (name.size() > kShortName) header.replace(kNameRestAt, name.size() - kShortName, name, kShortName);
  out += header;
  out += data;
  return true;
}

// Reads the header's name: the first ten characters plus the continuation in the reserved bytes.
std::string readName(std::string_view header) {
  std::string_view field = header.substr(0, kNameField);
  std::string name(field.substr(0, std::min(field.find('\0'), field.size())));
  if (name.size() != kShortName) return name;
  std::string_view rest = header.substr(kNameRestAt);
  rest = rest.substr(0, std::min(rest.find('\0'), rest.size()));
  if (!std::all_of(rest.begin(), rest.end(), isNameChar)) return name;
  return name + std::string(rest);
}

class Decoder {
 public:
  Decoder(std::string_view bytes, std::string_view fileName) : bytes_(bytes), fileName_(fileName) {}

  std::vector<MemVariable> run() {
    std::vector<MemVariable> vars;
    while (true) {
      if (pos_ >= bytes_.size()) fail("brak znaku końca zbioru"_cp852);
      if (bytes_[pos_] == kEndMark) return vars;
      vars.push_back(readVariable());
    }
  }

 private:
  MemVariable readVariable() {
    size_t start = pos_;
    need(kHeaderSize, "nagłówek w bajcie "_cp852 + std::to_string(start) + " jest ucięty"_cp852);
    std::string_view header = bytes_.substr(pos_, kHeaderSize);
    pos_ += kHeaderSize;
    std::string name = upperAscii(readName(header));
    if (name.empty()) fail("zmienna w bajcie "_cp852 + std::to_string(start) + " nie ma nazwy"_cp852);
    auto type = static_cast<unsigned char>(header[kTypeAt]);
    auto decimals = static_cast<unsigned char>(header[kDecimalsAt]);
    std::string cut = "dane zmiennej "_cp852 + name + " sięgają poza koniec zbioru"_cp852;
    switch (type) {
      case kText: {
        size_t stored = loadLE16(header, kLengthAt);
        if (stored == 0) fail("tekst "_cp852 + name + " nie ma długości"_cp852);
        need(stored, cut);
        Value v(std::string(bytes_.substr(pos_, stored - 1)));
        pos_ += stored;
        return {name, v};
      }
      case kNumber: {
        need(8, cut);
        double d = loadLEDouble(bytes_, pos_);
        pos_ += 8;
        return {name, Value(d, decimals)};
      }
      case kDate: {
        need(8, cut);
        double d = loadLEDouble(bytes_, pos_);
        pos_ += 8;
        static const double kLastDay = dayNumber(9999, 12, 31);
        if (!(d >= 0 && d <= kLastDay && d == std::floor(d)))
          fail("data "_cp852 + name + " nie zawiera numeru dnia"_cp852);
        return {name, Value(Date{static_cast<int32_t>(d)})};
      }
      case kLogical: {
        need(1, cut);
        bool b = bytes_[pos_] != '\0';
        pos_ += 1;
        return {name, Value(b)};
      }
      default: {
        static const char* kHex = "0123456789ABCDEF";
        fail("zmienna "_cp852 + name + " ma nieznany bajt typu 0x"_cp852 + kHex[type >> 4] + kHex[type & 15]);
      }
    }
  }

  void need(size_t n, const std::string& what) {
    if (bytes_.size() - pos_ < n) fail(what);
  }

  [[noreturn]] void fail(const std::string& detail) {
    auto e = ErrorObject::make(ErrorCode::Corruption, "Uszkodzone dane: " + detail, "RESTORE");
    e->filename = std::string(fileName_);
    throwError(e);
  }

  std::string_view bytes_;
  std::string_view fileName_;
  size_t pos_ = 0;  // start of the next unread byte
};

}  // namespace

std::string encodeMem(std::string_view mask) {
  std::vector<std::pair<std::string, Value>> chosen;
  Variables::forEach(mask, [&](const std::string& name, Value& v) { chosen.emplace_back(name, v); });
  std::string out;
  for (const auto& [name, v] : chosen) encodeVariable(out, name, v);
  out += kEndMark;
  return out;
}

std::vector<MemVariable> decodeMem(std::string_view bytes, std::string_view fileName) {
  return Decoder(bytes, fileName).run();
}

void restoreMem(const std::vector<MemVariable>& decoded, bool additive, std::string_view mask) {
  std::set<std::string> restored;
  for (const auto& [name, v] : decoded)
    if (maskMatch(mask, name)) restored.insert(upperAscii(name));
  if (!additive) {
    std::vector<std::string> others;
    Variables::forEach(mask, [&](const std::string& name, Value&) {
      if (!restored.count(name)) others.push_back(name);
    });
    for (const std::string& name : others) Variables::releaseGlobal(name);
  }
  for (const auto& [name, v] : decoded)
    if (maskMatch(mask, name)) Variables::assign(name, v);
}

}  // namespace rt
