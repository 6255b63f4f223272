#include "kvor/base/text_files.h"

#include "kvor/base/error_texts.h"
#include "kvor/base/upward_calls.h"
#include "os/dos_error.h"
#include "os/handles.h"
#include "rt/strings.h"

namespace kvor {

namespace {
constexpr char kEndOfFile = 0x1A;
constexpr int kLongestSettingsLine = 3072;

// Fields of a settings line: split at every comma, each trimmed; a last field left empty by a
// final comma is dropped, and so is the single field of an empty line.
rt::ArrayRef splitFields(const std::string& line) {
  auto fields = rt::Array::make();
  size_t start = 0;
  for (size_t comma = line.find(','); comma != std::string::npos; comma = line.find(',', start)) {
    fields->add(rt::Value(rt::ALLTRIM(std::string_view(line).substr(start, comma - start))));
    start = comma + 1;
  }
  std::string last = rt::ALLTRIM(std::string_view(line).substr(start));
  if (!last.empty()) fields->add(rt::Value(last));
  return fields;
}
}  // namespace

int FREADLINE(int handle, rt::Value& line, int maximum, std::string_view separator) {
  line = {};
  if (maximum < 0) maximum = 0;
  std::string block = os::readHandle(handle, static_cast<size_t>(maximum) + 1);
  int code = os::lastError();
  if (code || block.empty() || block[0] == kEndOfFile) return code;
  size_t end = block.find(separator);
  size_t next = end == std::string::npos ? end : end + separator.size();
  // Files written elsewhere may end their lines in LF alone; the default separator takes both.
  if (separator == "\r\n") {
    size_t lf = block.find('\n');
    if (lf != std::string::npos && lf < next) {
      end = lf > 0 && block[lf - 1] == '\r' ? lf - 1 : lf;
      next = lf + 1;
    }
  }
  if (end == std::string::npos) {
    line = rt::Value(std::move(block));
    return 0;
  }
  os::seekHandle(handle, static_cast<int64_t>(next) - static_cast<int64_t>(block.size()), 1);
  line = rt::Value(block.substr(0, end));
  return os::lastError();
}

bool READTEXTFILE(std::string_view fileName, const rt::Value& block, bool reportErrors) {
  int handle = os::openHandle(fileName, 0);
  if (handle < 0) {
    if (reportErrors)
      // The dialog is the screen folder's, above this one.
      callAbove("MYALERT", {rt::Value("Brak dost\xA9"
                                      "pu do zbioru " +
                                      std::string(fileName) + ";" + ERRDOSDESC(os::lastError()))});
    return false;
  }
  int lineNumber = 0;
  for (;;) {
    rt::Value raw;
    if (FREADLINE(handle, raw, kLongestSettingsLine) != 0 || raw.isNil()) break;
    std::string line = rt::ALLTRIM(raw.text());
    rt::Value answer;
    if (!line.empty() && line[0] == ';') {
      answer = block.isBlock() ? block.block()->call(rt::Value(line), 0) : rt::Value();
    } else {
      ++lineNumber;
      answer = block.isBlock() ? block.block()->call(rt::Value(splitFields(line)), lineNumber) : rt::Value();
    }
    if (!rt::EMPTY(answer)) break;
  }
  os::closeHandle(handle);
  return true;
}

}  // namespace kvor
