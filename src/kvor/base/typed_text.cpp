#include "kvor/base/typed_text.h"

#include <cmath>
#include <functional>

#include "os/atomic_write.h"
#include "os/dos_error.h"
#include "os/handles.h"
#include "rt/dates.h"
#include "rt/numbers.h"
#include "term/terminal.h"

namespace kvor {

namespace {

// ---- writing ----

// Takes one piece of typed text; returns 0 or the DOS code that stops the writing.
using Sink = std::function<int(std::string_view)>;

void tick(const rt::Value& progress) {
  if (progress.isBlock()) (*progress.block())();
}

std::string numberText(const rt::Value& v) {
  double d = v.num();
  return rt::decimalText(d, std::floor(d) == d ? 0 : v.decimals());
}

std::string dateText(rt::Date d) { return rt::formatDate(d, "yyyy.mm.dd", true); }

std::string sized(char letter, std::string_view body) {
  return letter + std::to_string(body.size()) + " " + std::string(body);
}

int writeItem(const rt::Value& v, const rt::Value& progress, const Sink& sink, int depth) {
  tick(progress);
  switch (v.type()) {
    case rt::Value::Type::Number:
      return sink(sized('N', numberText(v)));
    case rt::Value::Type::Text:
      return sink(sized('C', v.text()));
    case rt::Value::Type::Date:
      return sink("D" + dateText(v.date()));
    case rt::Value::Type::Logical:
      return sink(v.logical() ? "LT" : "LF");
    case rt::Value::Type::Array: {
      // A nesting this deep is either a cycle or nothing a reader would accept.
      if (depth >= kTypedTextMaxDepth) return sink("U");
      const rt::Array& a = *v.array();
      if (int code = sink("A" + std::to_string(a.size()) + " ")) return code;
      for (const rt::Value& element : a.items())
        if (int code = writeItem(element, progress, sink, depth + 1)) return code;
      return 0;
    }
    default:
      return sink(std::string(1, v.typeLetter()));
  }
}

int writeToHandle(int handle, std::string_view bytes) {
  size_t written = os::writeHandle(handle, bytes);
  if (written == bytes.size()) return 0;
  int code = os::lastError();
  return code ? code : os::dos::kDiskFull;
}

// ---- reading ----

// Where items are read from.  read() appends up to n bytes to out and returns 0 or a DOS code;
// fewer bytes than asked mean the data ended.
class Source {
 public:
  virtual ~Source() = default;
  virtual int read(size_t n, std::string& out) = 0;
};

class TextSource : public Source {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  int read(size_t n, std::string& out) override {
    size_t take = std::min(n, text_.size() - pos_);
    out.append(text_.substr(pos_, take));
    pos_ += take;
    return 0;
  }
  size_t position() const { return pos_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;  // bytes consumed so far
};

class HandleSource : public Source {
 public:
  explicit HandleSource(int handle) : handle_(handle) {}
  // Reads in bounded chunks, so that a length claimed by damaged data costs no more memory than the
  // data actually present.
  int read(size_t n, std::string& out) override {
    constexpr size_t kChunk = 64 * 1024;
    while (n > 0) {
      size_t want = std::min(n, kChunk);
      std::string got = os::readHandle(handle_, want);
      if (int code = os::lastError()) return code;
      out += got;
      n -= got.size();
      if (got.size() < want) break;
    }
    return 0;
  }

 private:
  int handle_;
};

// Reads exactly n bytes into out; kDamagedData when the data ends first.
int readExactly(Source& src, size_t n, std::string& out) {
  if (int code = src.read(n, out)) return code;
  return out.size() == n ? 0 : kDamagedData;
}

// The length or count of an "N", "C" or "A" item: a run of digits ended by a blank.
int readLength(Source& src, size_t& length) {
  constexpr size_t kMaxDigits = 12;
  std::string digits;
  for (;;) {
    std::string b;
    if (int code = readExactly(src, 1, b)) return code;
    if (b[0] == ' ') break;
    if (b[0] < '0' || b[0] > '9' || digits.size() == kMaxDigits) return kDamagedData;
    digits += b[0];
  }
  if (digits.empty()) return kDamagedData;
  length = std::stoull(digits);
  return 0;
}

rt::Date parseDateItem(const std::string& body) {
  if (body == "    .  .  ") return {};
  if (body[4] != '.' || body[7] != '.') return {};
  return rt::STOD(body.substr(0, 4) + body.substr(5, 2) + body.substr(8, 2));
}

int readItem(Source& src, rt::Value& out, const rt::Value& progress, int depth) {
  out = {};
  tick(progress);
  std::string letter;
  if (int code = src.read(1, letter)) return code;
  if (letter.empty()) return kDamagedData;
  switch (letter[0]) {
    case 'L': {
      std::string b;
      if (int code = readExactly(src, 1, b)) return code;
      out = b[0] == 'T';
      return 0;
    }
    case 'D': {
      std::string body;
      if (int code = readExactly(src, 10, body)) return code;
      out = parseDateItem(body);
      return 0;
    }
    case 'N':
    case 'C': {
      size_t length = 0;
      if (int code = readLength(src, length)) return code;
      std::string body;
      if (int code = readExactly(src, length, body)) return code;
      out = letter[0] == 'C' ? rt::Value(std::move(body)) : rt::VAL(body);
      return 0;
    }
    case 'A': {
      if (depth >= kTypedTextMaxDepth) return kDamagedData;
      size_t count = 0;
      if (int code = readLength(src, count)) return code;
      // No room is set aside for the count: every element takes at least a byte, so a damaged count
      // runs into the end of the data long before it could exhaust memory.
      auto array = rt::Array::make();
      out = rt::Value(array);
      for (size_t i = 0; i < count; ++i) {
        rt::Value element;
        int code = readItem(src, element, progress, depth + 1);
        if (code) return code;
        array->add(std::move(element));
      }
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace

std::string A2S(const rt::Value& value, const rt::Value& progress) {
  std::string out;
  writeItem(
      value, progress,
      [&out](std::string_view piece) {
        out += piece;
        return 0;
      },
      0);
  return out;
}

rt::Value S2A(std::string_view text, const rt::Value& progress, size_t* consumed) {
  TextSource src(text);
  rt::Value value;
  bool damaged = readItem(src, value, progress, 0) != 0;
  if (damaged) value = {};
  if (consumed) *consumed = damaged ? text.size() : src.position();
  return value;
}

rt::Value S2AConsume(std::string& text, const rt::Value& progress) {
  size_t consumed = 0;
  rt::Value value = S2A(text, progress, &consumed);
  text.erase(0, consumed);
  return value;
}

int A2F(int handle, const rt::Value& value, const rt::Value& progress) {
  return writeItem(
      value, progress, [handle](std::string_view piece) { return writeToHandle(handle, piece); }, 0);
}

int F2A(int handle, rt::Value& value, const rt::Value& progress) {
  HandleSource src(handle);
  int code = readItem(src, value, progress, 0);
  // A cut scalar is not readable; an array keeps the elements read before the break.
  if (code && !value.isArray()) value = {};
  return code;
}

bool WRITEARRAY(std::string_view fileName, const rt::Value& value) {
  int code = os::rewriteFile(fileName, [&value](os::File& file) {
    return writeItem(
        value, {},
        [&file](std::string_view piece) {
          auto written = file.write(piece);
          if (!written.ok()) return written.error;
          return written.value == piece.size() ? 0 : os::dos::kDiskFull;
        },
        0);
  });
  return code == 0;
}

bool READARRAY(std::string_view fileName, rt::Value& value, const rt::Value& progress) {
  int handle = os::openHandle(fileName, 0);
  if (handle < 0) return false;
  rt::Value read;
  // A progress block may draw; whatever it draws is taken away again.
  bool keepScreen = progress.isBlock() && term::hasTerminal();
  std::string screen;
  if (keepScreen) {
    term::Screen& s = term::terminal().screen();
    screen = s.save(0, 0, s.maxRow(), s.maxCol());
  }
  int code = F2A(handle, read, progress);
  if (keepScreen) {
    term::Screen& s = term::terminal().screen();
    s.restore(0, 0, s.maxRow(), s.maxCol(), screen);
  }
  os::closeHandle(handle);
  value = code == 0 ? std::move(read) : rt::Value();
  return code == 0;
}

}  // namespace kvor
