/*
 * Runs the file side of an e-banking export and supplies the text, account and control-sum helpers
 * that record writers build their lines from. A writer passes its group through groupFits, opens
 * the file with openExportFile, which looks up a directory and leaves the dialog to OTWZBEL, and
 * then hands a line builder to writeRecords. The ExportFile carries the handle, full name and code
 * page between these steps, so it has to be opened before a line is written. The low-level writes
 * return a DOS error code, 0 for success, and the ExportFile functions turn a code into a message
 * for the user.
 */
#include "kvor/finance/ebank_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "kvor/base/code_page.h"
#include "kvor/base/error_texts.h"
#include "kvor/base/money.h"
#include "kvor/data/field_checks.h"
#include "kvor/finance/bank_dictionary.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/directory_check.h"
#include "os/clock.h"
#include "os/dos_error.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "ui/memo_text.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

constexpr int kCodePage852 = 2;
// A folder as long as the bank dictionary keeps one, shown in 30 columns.
constexpr size_t kDirectoryWidth = 64;
constexpr const char* kDirectoryPicture = "@!S30";
constexpr size_t kNameWidth = 8;
// Keeps the control sum within the picture of nines through which the Minibank lines print it.
constexpr int64_t kControlSumLimit = 9999999999;

// The name made from the date and time: the month's letter, the day, hours and minutes, and the
// tens of the seconds.
std::string defaultName() {
  // The 15th of March at 14:07:35 gives "C1514073": exactly the eight characters of kNameWidth.
  // Two exports within the same ten seconds propose the same name, and openChosen then asks about
  // the existing file.
  const rt::LocalDateTime now = os::clock().now();
  const int seconds = static_cast<int>(now.secondsOfDay);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%c%02d%02d%02d%d", 'A' + rt::MONTH(now.date) - 1, rt::DAY(now.date),
                seconds / 3600 % 100, seconds / 60 % 60, seconds % 60 / 10);
  return buffer;
}

// Get/set block for a form field: a text argument is stored, and the current text is returned
// either way. Sharing the string keeps it alive as long as the block and lets OTWZBEL read the
// edited text once the dialog has ended.
rt::BlockRef textBlock(const std::shared_ptr<std::string>& text) {
  return rt::makeBlock([text](rt::Args& a) {
    if (a.count() > 0 && a[0].isText()) *text = a[0].text();
    return rt::Value(*text);
  });
}

// Only the source is scanned, so a replacement may itself contain the character. USZY2 depends on
// this when it turns one quote into two.
std::string replaceAll(std::string_view text, char c, std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  for (char t : text)
    if (t == c)
      out += replacement;
    else
      out += t;
  return out;
}

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    // After trailing blanks start equals i, so no empty word is added; a blank text gives an empty
    // list.
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

// Joins the half-open range from..to: equal bounds give "", and `to` must not exceed the number of
// words.
std::string joinWords(const std::vector<std::string>& w, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) out += (i > from ? " " : "") + w[i];
  return out;
}

// The DOS code of a failed write: the system's when it gave one, else a write fault.
int writeError(const os::Result<size_t>& written) {
  return written.ok() ? os::dos::kWriteFault : written.error;
}

int writeRaw(os::File& handle, std::string_view bytes) {
  const os::Result<size_t> written = handle.write(bytes);
  // A write may succeed and still take fewer bytes than asked; that counts as a failure too, and
  // writeError reports it as a write fault.
  return written.ok() && written.value == bytes.size() ? 0 : writeError(written);
}

int writeConverted(os::File& handle, std::string_view text, int codePage) {
  std::string line = codePage == 0 ? std::string(text) : CPXCHANGE(text, kCodePage852, codePage);
  // The line end is added after the conversion, so it never passes through CPXCHANGE, and it goes
  // out in the same write as the text.
  line += "\r\n";
  return writeRaw(handle, line);
}

void tellWriteFailure(const std::string& name, int code) {
  MYALERT(rt::Value("Błąd zapisu do zbioru "_cp852 + name + ";" + ERRDOSDESC(code)));
}

// Opens the chosen file by the user's answer about an existing one; false when it was not opened.
bool openChosen(os::File& handle, const std::string& full, bool offerAppend) {
  bool append = false;
  if (os::exists(full)) {
    rt::Value buttons =
        offerAppend ? rt::arrayOf({rt::Value("Kasowanie"), rt::Value("Dopisanie"), rt::Value("Rezygnacja")})
                    : rt::arrayOf({rt::Value("Kasowanie"), rt::Value("Rezygnacja")});
    // The meaning of an answer depends on the buttons shown: 2 is "Dopisanie" when appending is
    // offered and "Rezygnacja" when it is not. Any answer other than 1 or an offered 2 leaves the
    // file untouched.
    const int answer = MYALERT(rt::Value("Zbiór "_cp852 + full + " istnieje"), buttons);
    if (answer == 2 && offerAppend)
      append = true;
    else if (answer != 1)
      return false;
  }
  // A device or pipe in the way would hold the export or take its lines somewhere else.
  bool opened = false;
  if (!os::exists(full) || os::isOrdinaryFile(full)) {
    if (append) {
      os::Result<os::File> file = os::File::open(full, os::Access::ReadWrite);
      // Both the opening and the move to the end must succeed before the caller's handle is
      // replaced; otherwise lines could overwrite the start of the existing file.
      opened = file.ok() && file.value.seek(0, os::Origin::End).ok();
      if (opened) handle = std::move(file.value);
    } else {
      os::Result<os::File> file = os::File::create(full);
      opened = file.ok();
      if (opened) handle = std::move(file.value);
    }
  }
  if (!opened) MYALERT(rt::Value("Nie można utworzyć zbioru "_cp852 + full));
  return opened;
}

}  // namespace

bool OTWZBEL(os::File& handle, std::string& fileName, std::string_view extension, std::string_view directory,
             bool showExtension, bool offerAppend) {
  rt::CallFrame frame("OTWZBEL");
  const std::string folder = rt::TRIM(directory);
  // PADR would cut a folder longer than the field, so the width grows with the folder; a shorter
  // one gets blanks as room for typing.
  auto dir = std::make_shared<std::string>(rt::PADR(folder, std::max(kDirectoryWidth, folder.size())));
  auto name = std::make_shared<std::string>(
      rt::PADR(fileName.empty() ? defaultName() : rt::LEFT(fileName, kNameWidth), kNameWidth));
  auto ext = std::make_shared<std::string>(rt::PADR(extension, 3));
  rt::BlockRef directoryCheck = rt::makeBlock([](rt::Args& a) {
    auto get = std::dynamic_pointer_cast<ui::Get>(a[0].object());
    return rt::Value(!get || SPR_SC(*get, rt::Value(true)));
  });
  rt::BlockRef nameCheck = rt::makeBlock([](rt::Args& a) {
    auto get = std::dynamic_pointer_cast<ui::Get>(a[0].object());
    return rt::Value(!get || NKONTRW(*get, {}, {}));
  });
  // The length of this prompt also places the extension field: 23 characters plus the 8 of the
  // name give an offset of 31. Changing the text moves that field along with it.
  const std::string namePrompt = "Podaj nazwę zbioru:    "_cp852;
  rt::ArrayRef form = rt::Array::make();
  form->add(
      rt::Value(ALERTGET(textBlock(dir), rt::Value("ckatalog"), kDirectoryPicture, nullptr, directoryCheck,
                         rt::Value("Podaj nośnik i ścieżkę:"_cp852), {}, {}, {}, 0, 0)));
  form->add(rt::Value(ALERTGET(textBlock(name), rt::Value("cnaz"), "@K@! XXXXXXXX", nullptr, nameCheck,
                               rt::Value(namePrompt), {}, {}, {}, 1, 0)));
  if (showExtension)
    form->add(rt::Value(ALERTGET(textBlock(ext), rt::Value("croz"), "!!!", nullptr, nullptr, rt::Value("."),
                                 {}, {}, {}, 1, static_cast<int>(namePrompt.size() + kNameWidth))));
  if (MYALERT(rt::Value("Adres zbioru tekstowego "), rt::Value(form)) == 0) return false;
  // The parts are joined as they stand, so the separator has to be the last character of the
  // directory. The trims take off the blanks that padded the fields for editing.
  const std::string full = rt::TRIM(*dir) + rt::TRIM(*name) + "." + rt::TRIM(*ext);
  // Set before the opening, so the caller gets the full name even when the file is then not
  // opened; after Esc in the form the name stays as it came.
  fileName = full;
  return openChosen(handle, full, offerAppend);
}

// Shows no message on failure, unlike writeLine; the caller has to act on the result.
bool ZAPLIN(os::File& handle, std::string_view text, int codePage) {
  return writeConverted(handle, text, codePage) == 0;
}

std::array<std::string, 5> DZIELKONTO(std::string_view account, std::string& flag) {
  // The positions count from the check digits, so the account must not start with country letters.
  // For "12345678901234567890123456" the parts are "34567890", "12", "123456789012", "3456" and
  // "". The sort code comes first, and callers take it as element 0.
  const std::string digits = BEZ(account, ' ');
  flag = "PL";
  return {rt::SUBSTR(digits, 3, 8), rt::SUBSTR(digits, 1, 2), rt::SUBSTR(digits, 11, 12),
          rt::SUBSTR(digits, 23, 4), std::string()};
}

std::string BEZ(std::string_view text, char c) { return replaceAll(text, c, ""); }

std::string USZYKAS(std::string_view text, std::string_view replacement) {
  return replaceAll(text, '"', replacement);
}

std::string USZY2(std::string_view text) { return replaceAll(text, '"', "\"\""); }

// Closes the quoted field at the comma and opens a new one: a,b becomes a","b.
std::string USZYPRZEC(std::string_view text) { return replaceAll(text, ',', "\",\""); }

std::string KASPRZEC(std::string_view text) { return BEZ(text, ','); }

// Quotes must be doubled first. a"b,c becomes a""b","c; in the other order the quotes put around
// the comma would be doubled as well.
std::string TYTNETB(std::string_view text) { return USZYPRZEC(USZY2(text)); }

std::string TYTNETA(std::string_view text, std::string_view replacement) {
  return KASPRZEC(USZYKAS(text, replacement));
}

int64_t CKONTMI(const std::vector<rt::Value>& values) {
  // Each value becomes text, its byte codes are added up, and the sum is weighted by two to the
  // power of its 1-based position. The values 1 and "AB" give 49 * 2 + 131 * 4 = 622. Order
  // matters, and an empty value adds nothing but still uses up a weight.
  double total = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    const rt::Value& v = values[i];
    std::string text;
    if (v.isText()) {
      text = v.text();
    } else if (v.isDate()) {
      text = rt::DTOC(v.date());
    } else if (v.isNumber()) {
      char buffer[64];
      // A number counts without its decimals: 12.34 enters the sum as "12".
      std::snprintf(buffer, sizeof buffer, "%.0f", XROUND(v, rt::Value(0)).num());
      text = buffer;
    } else if (v.isLogical()) {
      text = v.logical() ? "1" : "0";
    }
    double sum = 0;
    for (char c : text) sum += static_cast<unsigned char>(c);
    // The exponent is capped to stay in the range of int; long before the cap a nonzero sum leaves
    // the range of double. The test for a finite total must come before the division loop, which
    // would never end on infinity.
    total += std::ldexp(sum, static_cast<int>(std::min<size_t>(i + 1, 4096)));
  }
  // A list so long that the sum leaves the numbers has no control sum.
  if (!std::isfinite(total)) return 0;
  while (total > static_cast<double>(kControlSumLimit)) total /= 10;
  // Each division by ten drops the lowest digit: 12345678901 becomes 1234567890.1 and is returned
  // as 1234567890.
  return static_cast<int64_t>(total);
}

std::string addressFront(std::string_view address) {
  // The split goes by word count alone. "ul. Polna 5 00-950 Warszawa" gives "ul. Polna 5" here and
  // "00-950 Warszawa" in addressTail; with two words or fewer everything is in the tail.
  const std::vector<std::string> w = words(address);
  return w.size() > 2 ? joinWords(w, 0, w.size() - 2) : std::string();
}

std::string addressTail(std::string_view address) {
  const std::vector<std::string> w = words(address);
  return joinWords(w, w.size() > 2 ? w.size() - 2 : 0, w.size());
}

std::string wrappedLine(std::string_view text, size_t width, int n, bool trimmed) {
  const std::string line = ui::memoLine(text, static_cast<int>(width), n);
  return trimmed ? rt::TRIM(line) : rt::PADR(line, static_cast<long long>(width));
}

std::string pictureText(const rt::Value& number, std::string_view picture) {
  return rt::TRANSFORM(number, picture);
}

bool fitsPicture(const rt::Value& number, std::string_view picture) {
  // TRANSFORM fills the field with asterisks when a number is too large, so 1000 through "999" is
  // found by its "*". A value that is no number does not fit either, which makes groupFits refuse
  // its record.
  return number.isNumber() && pictureText(number, picture).find('*') == std::string::npos;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string elementText(const rt::Value& record, int n) {
  if (!record.isArray() || n < 1) return {};
  const rt::Value& v = record.array()->get(static_cast<size_t>(n));
  return v.isText() ? v.text() : std::string();
}

std::string accountDigits(const rt::Value& record, int n) { return BEZ(elementText(record, n), ' '); }

const std::vector<rt::Value>& groupRecords(const rt::Value& group) {
  static const std::vector<rt::Value> none;
  return group.isArray() ? group.array()->items() : none;
}

bool groupFits(const rt::Value& group, const RecordCheck& check) {
  // Writers call this before opening the file, so a refused group creates or erases nothing. An
  // empty group passes.
  size_t position = 0;
  for (const rt::Value& record : groupRecords(group)) {
    ++position;
    const std::string what = check(record);
    if (!what.empty()) {
      refuseGroup(position, what);
      return false;
    }
  }
  return true;
}

bool writeRecords(const rt::Value& group, ExportFile& file, const RecordLine& line, int& count) {
  // `count` rises only after a line is written, while the position passed to the line builder is
  // already that of the current record. If record 3 fails, the count stays 2. If only the closing
  // fails, the count is complete but the result is still false.
  count = 0;
  size_t position = 0;
  if (!writeEach(file, groupRecords(group), count,
                 [&](const rt::Value& record) { return line(record, ++position); })) {
    // The failure is told already; the lines before it stay.
    (void)file.handle.close();
    return false;
  }
  return closeExportFile(file);
}

bool openExportFile(const rt::Value& group, ExportFile& out, std::string_view extension, bool offerAppend,
                    int codePage, std::string_view proposedName) {
  const std::vector<rt::Value>& records = groupRecords(group);
  std::string directory;
  if (!records.empty()) {
    // The first six characters of the payer's account select the directory, and the first record
    // speaks for the whole group. When the lookup gives no text the form starts with an empty
    // directory.
    rt::Value path = ABANKPATHSCAN(rt::Value(rt::LEFT(elementText(records.front(), 4), 6)));
    if (path.isText()) directory = rt::TRIM(path.text());
  }
  out.name = std::string(proposedName);
  out.codePage = codePage;
  return OTWZBEL(out.handle, out.name, extension, directory, true, offerAppend);
}

bool writeLine(ExportFile& file, std::string_view text) {
  const int code = writeConverted(file.handle, text, file.codePage);
  if (code != 0) tellWriteFailure(file.name, code);
  return code == 0;
}

bool writeBytes(ExportFile& file, std::string_view bytes) {
  const int code = writeRaw(file.handle, bytes);
  if (code != 0) tellWriteFailure(file.name, code);
  return code == 0;
}

bool closeExportFile(ExportFile& file) {
  // A file that was never opened counts as closed without error.
  if (!file.handle.isOpen()) return true;
  const int code = file.handle.close();
  if (code != 0) tellWriteFailure(file.name, code);
  return code == 0;
}

void refuseGroup(size_t record, std::string_view what) {
  MYALERT(rt::Value("Przelewy nie zostały wyeksportowane:;w przelewie nr "_cp852 + std::to_string(record) +
                    " " + std::string(what) + ";nie mieści się w polu zbioru eksportu."_cp852));
}

}  // namespace kvor
