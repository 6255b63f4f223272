/*
 * Holds the settings of the printer in use together with its control codes, and works out which
 * code a line of a given length needs. Two pieces of state are shared by the functions: the
 * current record, reached by field number, and the code table with its labels and numbers.
 * PRNPARGET reads a code by slot, and field 7 of the record decides whether most slots answer. The
 * table is replaced as a whole, by the page printer's tokens, the print file's codes or a driver
 * line from PRINTERS.CFG. The width rules combine record and table, so both must be in place
 * before they are asked.
 */
#include "kvor/print/printer_record.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "kvor/base/text_files.h"
#include "kvor/print/control_tokens.h"
#include "kvor/print/device_output.h"
#include "kvor/screen/alert.h"
#include "rt/cp852_literal.h"
#include "rt/sets.h"
#include "rt/strings.h"
#include "rt/variables.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

rt::Value defaultField(int n) {
  switch (n) {
    case 1:
    case 2:
      return rt::Value("");
    case 3:
      return rt::Value(66);
    case 4:
      return rt::Value(80);
    case 5:
    case 6:
    case 7:
    case 12:
      return rt::Value(true);
    case 11:
      return rt::Value("");
    case 13:
      return rt::Value("Courier New CE");
    case 14:
      return rt::Value(238);
    case 15:
      return rt::Value(14);
    case 16:
      return rt::Value(10);
    case 17:
    case 19:
      return rt::Value(false);
    case 18:
      return rt::Value(9);
    case 20:
      return rt::Value(300);
    case 21:
      return rt::Value("Courier New");
    default:
      // Fields 8, 9 and 10 have no default and stay nil. Fields 22 to 26 start at 0, which puts a
      // new record on the page-printer side of the width rules, with zero margins.
      return n >= 22 && n <= 26 ? rt::Value(0) : rt::Value();
  }
}

// `table` is indexed by slot minus one, while `labels` and `numbers` run in step with each other
// and start at slot 5: labels[0] belongs to numbers[0], not to table[0].
struct ControlState {
  std::vector<std::string> table;
  std::vector<std::string> labels;
  std::vector<int> numbers;
};

ControlState& control() {
  static ControlState state = [] {
    ControlState s;
    s.table.assign(tokenTable().begin(), tokenTable().end());
    s.labels = codeLabels();
    for (int n = 5; n <= kControlSlots; ++n) s.numbers.push_back(n);
    return s;
  }();
  return state;
}

rt::Value& current() {
  static rt::Value record = newPrinterRecord();
  return record;
}

// 0 until a width is set; PRNWIDTH tests for that before it divides by it.
double pageInches = 0;

// Nil or text counts as 0, so a record whose field 22 holds no number is treated as a page
// printer.
double number(int field) {
  const rt::Value v = PRNCONFGET(field);
  return v.isNumber() ? v.num() : 0;
}

// The numbers are rebuilt as well, because a driver load may have reordered them or left them
// empty.
void useTable(const ControlTable& table) {
  ControlState& s = control();
  s.table.assign(table.begin(), table.end());
  s.labels = codeLabels();
  s.numbers.clear();
  for (int n = 5; n <= kControlSlots; ++n) s.numbers.push_back(n);
}

// A field 7 that is not logical counts as false: slots 1, 5 and 6 still answer, the rest stay
// closed.
bool gateOpen(int n) {
  const rt::Value codes = PRNCONFGET(7);
  return n == 1 || n == 5 || n == 6 || (codes.isLogical() && codes.logical());
}

// A code as the file writes it: words that begin with a digit are the bytes of those numbers,
// other words stand for themselves.  Nothing when a number does not fit in a byte.
std::optional<std::string> codeBytes(const std::string& words) {
  std::string bytes;
  std::size_t at = 0;
  while ((at = words.find_first_not_of(' ', at)) != std::string::npos) {
    // After the last word find gives npos, which min turns into the end of the text.
    const std::size_t end = std::min(words.find(' ', at), words.size());
    const std::string word = words.substr(at, end - at);
    if (word[0] >= '0' && word[0] <= '9') {
      const std::size_t digits = word.find_first_not_of("0123456789");
      const std::string number = word.substr(0, digits);
      // The length is tested first so that stoi never meets a number too long for an int; 255
      // passes, 256 is refused.
      if (number.size() > 3 || std::stoi(number) > 255) return std::nullopt;
      bytes += static_cast<char>(std::stoi(number));
    } else {
      bytes += word;
    }
    at = end;
  }
  return bytes;
}

void warn(const std::string& text) { MYALERT(rt::Value(text)); }

// A field that is not text becomes an empty string instead of being left out, so that columns keep
// their positions.
std::vector<std::string> texts(const rt::Value& fields) {
  std::vector<std::string> out;
  if (!fields.isArray()) return out;
  for (const rt::Value& v : fields.array()->items()) out.push_back(v.isText() ? v.text() : std::string());
  return out;
}

}  // namespace

rt::Value newPrinterRecord() {
  rt::ArrayRef record = rt::Array::make(kPrinterFields);
  for (int n = 1; n <= kPrinterFields; ++n) record->at(static_cast<std::size_t>(n)) = defaultField(n);
  return rt::Value(record);
}

rt::Value completePrinterRecord(const rt::Value& record) {
  if (!record.isArray()) return newPrinterRecord();
  // The fields go into a new array, so filling up never lengthens the caller's record. A record of
  // 21 fields gains 22 to 26 as zeros; one longer than 26 keeps its extra fields.
  rt::ArrayRef copy = std::make_shared<rt::Array>(record.array()->items());
  for (int n = static_cast<int>(copy->size()) + 1; n <= kPrinterFields; ++n) copy->add(defaultField(n));
  return rt::Value(copy);
}

rt::Value PRNCONFGET(int n) {
  const rt::Array& record = *current().array();
  if (n < 1 || static_cast<std::size_t>(n) > record.size()) return rt::Value("");
  return record.get(static_cast<std::size_t>(n));
}

rt::Value PRNCONFGET(int n, const rt::Value& value) {
  rt::Value before = PRNCONFGET(n);
  rt::Array& record = *current().array();
  // Written straight into the current record, so the next read by any function here sees it; a
  // number outside the record changes nothing.
  if (n >= 1 && static_cast<std::size_t>(n) <= record.size()) record.at(static_cast<std::size_t>(n)) = value;
  return before;
}

// The result is a separate array, which a caller can keep as a snapshot and hand back later to
// undo changes.
rt::Value PRNCONFSG() { return completePrinterRecord(current()); }
rt::Value PRNCONFSG(const rt::Value& record) {
  current() = completePrinterRecord(record);
  return PRNCONFSG();
}

std::string PRNPARGET(int n) {
  const std::vector<std::string>& table = control().table;
  if (n < 1 || static_cast<std::size_t>(n) > table.size() || !gateOpen(n)) return "";
  return table[static_cast<std::size_t>(n - 1)];
}

std::string PRNPARGET(int n, const std::string& code) {
  std::string before = PRNPARGET(n);
  // With the gate closed the slot is left as it is and the value returned is "", not the code
  // stored there.
  if (n >= 1 && static_cast<std::size_t>(n) <= control().table.size() && gateOpen(n)) {
    control().table[static_cast<std::size_t>(n - 1)] = code;
  }
  return before;
}

void PRNOUTCODE(int n) {
  rt::Settings& sets = rt::sets();
  // Both switches are kept and put back afterwards, so a report printing to the screen as well
  // goes on as before.
  const bool printer = sets.printer;
  const bool console = sets.console;
  sets.printer = true;
  sets.console = false;
  KS2METHOD(PRNPARGET(n));
  sets.printer = printer;
  sets.console = console;
}

void NORMAL() { PRNOUTCODE(7); }
void ELITE() { PRNOUTCODE(8); }
void KONDENS() { PRNOUTCODE(9); }

// Copies the stored table without the gate of PRNPARGET, so codes show up here even while field 7
// is off. Any other n gives nil.
rt::Value PRNPARINTER(int n) {
  rt::ArrayRef copy = rt::Array::make();
  if (n == 1) {
    for (const std::string& s : control().table) copy->add(rt::Value(s));
  } else if (n == 2) {
    for (const std::string& s : control().labels) copy->add(rt::Value(s));
  } else if (n == 3) {
    for (const int v : control().numbers) copy->add(rt::Value(v));
  } else {
    return rt::Value();
  }
  return rt::Value(copy);
}

const std::vector<std::string>& controlCodes() { return control().table; }

int PRNGETCODE(const rt::Value& current) {
  const ControlState& s = control();
  // A driver line may leave a label empty: such a code cannot be picked by its name.
  rt::ArrayRef shown = rt::Array::make();
  // Kept in step with the labels shown, to lead the choice back to a code. With labels "A", "",
  // "B" for codes 5, 6, 7 the user sees two entries, and picking the second returns 7.
  std::vector<int> numbers;
  int preselected = 0;
  for (std::size_t i = 0; i < s.labels.size() && i < s.numbers.size(); ++i) {
    if (s.labels[i].empty()) continue;
    shown->add(rt::Value(s.labels[i]));
    numbers.push_back(s.numbers[i]);
    if (preselected == 0 && current.isNumber() && current.num() == s.numbers[i])
      preselected = static_cast<int>(numbers.size());
  }
  if (numbers.empty()) {
    MYALERT(rt::Value("Nie zainicjowany sterownik drukarki"));
    return 0;
  }
  AlertOptions options;
  options.fifth = rt::Value(std::max(preselected, 1));
  const int chosen = MYALERT(rt::Value("Wybierz kod sterujący"_cp852), rt::Value(shown), options);
  if (chosen < 1 || static_cast<std::size_t>(chosen) > numbers.size()) return 0;
  return numbers[static_cast<std::size_t>(chosen - 1)];
}

void WINCHNG2PRN() { useTable(tokenTable()); }
void WINCHNG2FILE() { useTable(fileCodeTable()); }

std::string installationDirectory() {
  const rt::Value* dir = rt::Variables::find("DIRINST");
  return dir != nullptr && dir->isText() ? dir->text() : std::string("\\QZ\\INSTAL\\");
}

bool PRNGETDOTDRIVER(const std::string& name) {
  ControlState& s = control();
  // Emptied before reading, so after a failed load PRNPARGET gives "" and PRNGETCODE reports no
  // driver, rather than codes of the previous printer being used.
  s.table.clear();
  s.labels.clear();
  s.numbers.clear();
  const std::string wanted = rt::UPPER(rt::ALLTRIM(name));
  std::vector<std::string> numbers, labels, driver;
  int lineNumber = 0, dataLines = 0, numbersLine = 0;
  bool found = false;
  const std::string file = installationDirectory() + "PRINTERS.CFG";
  const bool read =
      READTEXTFILE(file, rt::Value(rt::makeBlock([&](rt::Args& a) {
                     ++lineNumber;  // every line comes here, comments too
                     if (!a[0].isArray()) return rt::Value();
                     std::vector<std::string> fields = texts(a[0]);
                     if (fields.size() == 1 && fields[0].empty()) return rt::Value();
                     ++dataLines;
                     if (dataLines == 1) {
                       numbers = std::move(fields);
                       numbersLine = lineNumber;
                     } else if (dataLines == 2) {
                       labels = std::move(fields);
                     } else if (!fields.empty() && (wanted.empty() || rt::UPPER(fields[0]) == wanted)) {
                       driver = std::move(fields);
                       found = true;
                       // The read is meant to end here, which leaves lineNumber at the driver's
                       // line for the message about a bad code.
                       return rt::Value(true);
                     }
                     return rt::Value();
                   })));
  if (!read) {
    warn("U W A G A;;Brak lub brak dostępu do zbioru sterowników drukarek;"_cp852 + file +
         ";Wydruki będą nieprawidłowe !"_cp852);
    return false;
  }
  if (!found) {
    warn("Nieznany sterownik drukarki: "_cp852 + name);
    return false;
  }
  const std::size_t n = numbers.size();
  // The numbers line sets the column count n. Missing labels and codes become empty, so the
  // indexing below stays within bounds.
  labels.resize(std::max(labels.size(), n));
  driver.resize(n);
  std::vector<std::string> newLabels;
  std::vector<int> newNumbers;
  for (std::size_t c = 5; c <= n; ++c) {
    const std::string& text = numbers[c - 1];
    const bool digits =
        !text.empty() && text.size() <= 3 && text.find_first_not_of("0123456789") == std::string::npos;
    // A column holds the slot whose label and number it lists: 7 in column 5 makes code 7 the
    // first entry. Text that is no number becomes 0 and is refused.
    const int pos = digits ? std::stoi(text) : 0;
    if (pos < 1 || static_cast<std::size_t>(pos) > n) {
      warn("Błąd w zbiorze "_cp852 + file + ";w wierszu " + std::to_string(numbersLine) + " kolumna " +
           std::to_string(c) + ": " + text);
      return false;
    }
    newLabels.push_back(labels[static_cast<std::size_t>(pos - 1)]);
    newNumbers.push_back(pos);
  }
  // Columns 1 and 2 are plain texts; the codes to convert begin at 3.
  for (std::size_t c = 3; c <= n; ++c) {
    std::optional<std::string> bytes = codeBytes(driver[c - 1]);
    if (!bytes) {
      warn("Błąd w zbiorze "_cp852 + file + ";w wierszu " + std::to_string(lineNumber) + " kolumna " +
           std::to_string(c) + ": " + driver[c - 1]);
      return false;
    }
    driver[c - 1] = *bytes;
  }
  // Moved in only once all columns have passed, so a half-converted driver is never in use.
  s.table = std::move(driver);
  s.labels = std::move(newLabels);
  s.numbers = std::move(newNumbers);
  return true;
}

double GETLENPAGEINCH() { return pageInches; }
void setPageInches(double inches) { pageInches = inches; }

std::string PRNWIDTH(int n) {
  PrinterObject* printer = installedPrinter();
  if (outputDevice() == "PRINTER" && printer != nullptr) return printer->CharPrnWidth(n);
  if (ISPRNEXCEL()) return "";
  const double width = number(4);
  if (number(22) == 0) {
    if (n <= static_cast<int>(width) || printer == nullptr || pageInches <= 0) return "";
    // The line is capped at three times the page width. With width 80 on 8 inches, 120 characters
    // ask for density 15, and 300 are cut to 240 and ask for 30.
    const double capped = std::min<double>(n, 3 * width);
    return densityToken(static_cast<int>(std::ceil(capped / pageInches)));
  }
  // With width 80, slot 10 serves lines above 136 characters, slot 9 above 96 and slot 8 above 80.
  // An empty slot passes the line on to the next wider one, and slot 7 is the last resort.
  if (!PRNPARGET(10).empty() && n > static_cast<int>(1.7 * width)) return PRNPARGET(10);
  if (!PRNPARGET(9).empty() && n > static_cast<int>(1.2 * width)) return PRNPARGET(9);
  if (!PRNPARGET(8).empty() && n > width) return PRNPARGET(8);
  return PRNPARGET(7);
}

int PRNWIDMAX() {
  const double width = number(4);
  // The same factor 3 as the cap in PRNWIDTH; keep the two equal. For a raw printer the narrowest
  // density present decides: width 80 gives 160, 136, 96 or 80.
  if (number(22) == 0) return static_cast<int>(3 * width);
  const double f = !PRNPARGET(10).empty()  ? 2.0
                   : !PRNPARGET(9).empty() ? 1.7
                   : !PRNPARGET(8).empty() ? 1.2
                                           : 1.0;
  return static_cast<int>(f * width);
}

int PRNLENGTHPRN() { return static_cast<int>(number(3)); }
int PRNWIDTHPRN() { return static_cast<int>(number(4)); }

}  // namespace kvor
