/*
 * Holds the printer list, the current printer's name and the print server's printers in one shared
 * state, and moves records between the list, the user's stored parameters and the current record.
 * CZYT_PAR_DRUK loads the list, from the store first and from the server last, then settles the
 * default printer. Records count fields from 1: field 1 is the print target, 11 the printer name,
 * 12 the default mark. Edits to the current record reach the list through WINUPDATEPRN and the
 * store through PRNSSAVECONFIG.
 */
#include "kvor/print/printer_list.h"

#include "kvor/base/current_user.h"
#include "kvor/print/page_printer.h"
#include "kvor/print/print_server.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_dialogs.h"
#include "kvor/print/printer_record.h"
#include "kvor/print/report_run.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/drop_down.h"
#include "kvor/screen/progress.h"
#include "kvor/screen/regions.h"
#include "kvor/start/parameters.h"
#include "rt/cp852_literal.h"
#include "rt/error.h"
#include "rt/strings.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

const char* const kNoDefault = "Nie zdefiniowano drukarki domyślnej dla systemu QZ-KVOR"_cp852;

struct PrinterState {
  // Must stay an array even when it is empty, because records() dereferences it.
  rt::Value list = rt::Value(rt::Array::make());
  std::string currentName;
  std::vector<std::string> serverNames;
  std::string serverDefault;
  // Whether they were read since the printer parameters were: the start does not wait for the
  // print server (nor load its library); the first look-up reads them.
  bool serverRead = false;
};

PrinterState& state() {
  static PrinterState s;
  return s;
}

// The state with the server's printers read.
PrinterState& withServer() {
  if (!state().serverRead) readServerPrinters();
  return state();
}

// The page printer settings SYSTEMPRNSTORE keeps: fields 13, 14, 15, 16, 18, 19 and 20.
struct StoredSettings {
  bool stored = false;
  rt::Value fields[7];
};
StoredSettings& stored() {
  static StoredSettings s;
  return s;
}
// Entry i belongs to StoredSettings::fields[i], so the two must keep the same length; the store
// and restore loops take their bounds from this array.
constexpr int kStoredFields[] = {13, 14, 15, 16, 18, 19, 20};

rt::Array& records() { return *state().list.array(); }

// Gives nil for a value that is no array and for a number outside the record, so textField answers
// "" and isDefault answers false on short records.
rt::Value fieldOf(const rt::Value& record, int n) {
  if (!record.isArray() || n < 1 || static_cast<std::size_t>(n) > record.array()->size()) return {};
  return record.array()->get(static_cast<std::size_t>(n));
}

std::string textField(const rt::Value& record, int n) { return std::string(fieldOf(record, n).textOr()); }

bool isDefault(const rt::Value& record) { return fieldOf(record, 12).logicalOr(false); }

// Record n of the list, completed to every field in place, so that its marks can be set.
rt::Value& completed(std::size_t n) {
  rt::Value& record = records().at(n);
  if (!record.isArray() || record.array()->size() < kPrinterFields) record = completePrinterRecord(record);
  return record;
}

std::string upperTrim(const std::string& s) { return rt::UPPER(rt::ALLTRIM(s)); }

// The list as the store holds it now: every record completed; nothing when it holds no record.
rt::Value storedList() {
  // Nil tells the caller that the store has nothing to offer, which is how CZYT_PAR_DRUK knows to
  // try the next source.
  const rt::Value value = GETPARVAL("PRINTERS");
  if (!value.isArray() || value.array()->size() == 0) return {};
  rt::ArrayRef list = rt::Array::make();
  for (const rt::Value& record : value.array()->items()) list->add(completePrinterRecord(record));
  return rt::Value(list);
}

void centreLine(int row, const std::string& text) {
  scr().clear(row, 0, row, scr().maxCol());
  // Text is in a one-byte code page, so its size is its width: on 80 columns, 40 characters start
  // at column 20. Longer text than the row starts at column 0.
  scr().put(row, std::max(0, (scr().maxCol() + 1 - static_cast<int>(text.size())) / 2), text);
}

// No default printer: the user continues without one, sets the printers up, or takes the
// server's default.
void WINPRNSCHECKDEF() {
  const std::string& def = withServer().serverDefault;
  // The server's default is offered when the list has a record for it. The third button exists
  // only then, so answer 3 implies that def is a listed name.
  const bool offerServer = !def.empty() && WINPRNSSCAN(def) > 0;
  std::string text = std::string(kNoDefault);
  rt::Value buttons = rt::arrayOf({rt::Value("Kontynuacja"), rt::Value("Parametry wydruków"_cp852)});
  if (offerServer) {
    text += ";Przyjąć domyślną drukarkę z systemu Windows ?"_cp852;
    buttons.array()->add(rt::Value("Z Windows"));
  }
  const int answer = MYALERT(rt::Value(text), buttons);
  if (answer == 2) {
    WINPRNSSET();
    return;
  }
  if (answer == 3) {
    // Fields are read afresh from the server and become the current record; the list itself is not
    // changed. If reading fails, control falls through to going on without a printer.
    rt::Value record = newPrinterRecord();
    if (WINPRNINITCONFIG(def, record)) {
      PRNCONFSG(record);
      state().currentName = def;
      return;
    }
  }
  PRNCONFSG(newPrinterRecord());
  state().currentName.clear();
  WINENDPRN();
}

}  // namespace

rt::Value& printerList() { return state().list; }

std::string GETDEFPRINTERNAME() { return state().currentName; }
void setDefPrinterName(const std::string& name) { state().currentName = name; }

// Ignores case and lets the first name carry ".PRN": "laser.prn" matches "LASER", but "LASER" does
// not match "laser.prn". The order of the arguments therefore matters.
bool CHECKNAME(const std::string& a, const std::string& b) {
  const std::string ua = rt::UPPER(a), ub = rt::UPPER(b);
  return ua == ub || ua == ub + ".PRN";
}

// The first match wins, and 0 means none. The record's name goes first to CHECKNAME, so it is the
// one that may have the suffix.
int WINPRNSSCAN(const std::string& name) {
  for (std::size_t i = 1; i <= records().size(); ++i) {
    if (CHECKNAME(textField(records().get(i), 11), name)) return static_cast<int>(i);
  }
  return 0;
}

const std::vector<std::string>& serverPrinters() { return withServer().serverNames; }
const std::string& serverDefaultPrinter() { return withServer().serverDefault; }

void readServerPrinters() {
  PrintServer& server = printServer();
  // Set even when the server then names no printers, so withServer does not ask again at each
  // look-up. CZYT_PAR_DRUK clears it to force a new reading.
  state().serverRead = true;
  state().serverNames = server.printers();
  if (state().serverNames.empty()) return;
  state().serverDefault = server.defaultPrinter();
}

// Compares whole names without regard to case, after trimming the wanted one. The answer is a
// place among the server's names, counted from 1, and not a position in the printer list.
int ISPRNDEVICE(const std::string& name) {
  const std::string wanted = upperTrim(name);
  const std::vector<std::string>& names = withServer().serverNames;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (rt::UPPER(names[i]) == wanted) return static_cast<int>(i + 1);
  }
  return 0;
}

std::string ISPRNINWIN(const std::string& name) { return ISPRNDEVICE(name) > 0 ? "[X]" : "[ ]"; }

int PRNSGETDEFAULT() {
  rt::Array& list = records();
  // A lone printer becomes the default whatever its mark says. Without a marked record in a longer
  // list, the current record and name stay as they are and the answer is 0.
  if (list.size() == 1) completed(1).array()->at(12) = rt::Value(true);
  for (std::size_t i = 1; i <= list.size(); ++i) {
    if (!isDefault(list.get(i))) continue;
    PRNCONFSG(list.get(i));
    state().currentName = textField(list.get(i), 11);
    return static_cast<int>(i);
  }
  return 0;
}

// Answers the position that was default before, so with 1 marked and n = 3 the result is 1. It is
// 0 when none was marked, and also when nothing was done: n out of range, or a list of at most one
// printer.
int PRNSSETDEFAULT(int n) {
  rt::Array& list = records();
  if (list.size() <= 1 || n < 1 || static_cast<std::size_t>(n) > list.size()) return 0;
  int previous = 0;
  for (std::size_t i = 1; i <= list.size(); ++i) {
    if (previous == 0 && isDefault(list.get(i))) {
      previous = static_cast<int>(i);
      completed(i).array()->at(12) = rt::Value(false);
    }
  }
  rt::Value& record = completed(static_cast<std::size_t>(n));
  record.array()->at(12) = rt::Value(true);
  PRNCONFSG(record);
  // The printer the record names goes with its settings: printing to another one with them would
  // put the pages out of shape.
  state().currentName = textField(record, 11);
  USTAW_SETPRN(textField(record, 1), true);
  return previous;
}

void SETDEFPRINTER(const std::string& name) {
  readServerPrinters();
  if (ISPRNDEVICE(name) == 0) return;
  PrintServer& server = printServer();
  if (!server.setDefaultPrinter(name)) {
    MYALERT(rt::Value(server.error()));
    return;
  }
  // Reloading also marks the server's data as unread, so the next look-up fetches the new default.
  CZYT_PAR_DRUK();
}

rt::Value WINNEWPRNS() {
  readServerPrinters();
  rt::Value list = DDARNEW();
  // WINPRNSSCAN leaves out printers already listed, and the name serves as both text and value of
  // the entry.
  for (const std::string& name : withServer().serverNames) {
    if (WINPRNSSCAN(name) == 0) DDARADD(list, rt::Value(name), rt::Value(name));
  }
  return list;
}

// Adds to the list in memory without storing it. A printer whose data can't be read is reported by
// WINPRNINITCONFIG and skipped, and the others still follow.
void WINPRNADDWIN() {
  readServerPrinters();
  for (const std::string& name : withServer().serverNames) {
    if (name.empty() || WINPRNSSCAN(name) > 0) continue;
    rt::Value record = newPrinterRecord();
    if (WINPRNINITCONFIG(name, record)) records().add(record);
  }
}

void WINPRNFROMWIN() {
  const int answer = MYALERT(
      rt::Value("Uwaga, wykonanie operacji może spowodować utratę dotychczas zdefiniowanych drukarek."_cp852),
      rt::arrayOf({rt::Value("Rezygnacja"), rt::Value("Kontynuacja")}));
  // Esc refuses like "Rezygnacja". Refusal must leave the same array in place, since the list
  // dialog recognises it by that.
  if (answer != 2) return;
  rt::ArrayRef one = rt::Array::make();
  // This blank record remains if the server names no printers, because WINPRNSREAD replaces the
  // list only when there are names.
  one->add(newPrinterRecord());
  state().list = rt::Value(one);
  WINPRNSREAD();
}

bool WINUPDATEPRN(const rt::Value& n, const rt::Value& save) {
  // Without a number, unsaved changes are dropped: the parameters are read again first, so that
  // storedList sees their stored values. With a number, the current record goes to that place in
  // the list, and save = 1 stores the list as well.
  if (!n.isNumber()) {
    READVALPRMS(rt::Value(USER_IDENT()));
    rt::Value list = storedList();
    state().list = list.isArray() ? list : rt::Value(rt::Array::make());
    return true;
  }
  const double at = n.num();
  // Positions outside the list are ignored, and the result is true for them too.
  if (at > 0 && at <= static_cast<double>(records().size())) {
    records().at(static_cast<std::size_t>(at)) = PRNCONFSG();
    if (save.isNumber() && save.num() == 1) PRNSSAVECONFIG();
  }
  return true;
}

bool PRNSSAVECONFIG() {
  if (!UPDATEVALPRM("PRINTERS", rt::Value(USER_IDENT()), state().list))
    MYALERT(rt::Value("Nie udało się zapisać listy drukarek."_cp852));
  // A failed write is told to the user above; the result does not carry it.
  return true;
}

void WINCLEARDEF(bool final) {
  if (final) return;
  for (std::size_t i = 1; i <= records().size(); ++i) {
    if (isDefault(records().get(i))) completed(i).array()->at(12) = rt::Value(false);
  }
}

bool WINPRNINITCONFIG(const std::string& name, rt::Value& record) {
  bool ok = false;
  const rt::ErrorRef error = rt::guarded([&] {
    std::optional<PrinterProperties> props = printServer().properties(name);
    if (!props) return;
    rt::Value filled = completePrinterRecord(record);
    rt::Array& r = *filled.array();
    // Both start as the server's name: field 1 is passed to USTAW_SETPRN as the target, field 11
    // is what look-ups compare.
    r.at(1) = r.at(11) = rt::Value(name);
    r.at(13) = rt::Value(monospaceFamily("Courier New CE"));
    r.at(14) = rt::Value(238);
    r.at(15) = rt::Value(14);
    r.at(16) = rt::Value(10);
    r.at(18) = rt::Value(props->paperForm);
    r.at(19) = rt::Value(props->landscape);
    // A PDF page prints to its edges: the least margins are none.
    for (std::size_t m = 23; m <= 26; ++m) r.at(m) = rt::Value(0);
    const int q = props->quality;
    // Other qualities fall back to 600, so 1440 or 0 becomes 600 while 1200 is kept.
    r.at(20) = rt::Value(q == 300 || q == 600 || q == 720 || q == 1200 ? q : 600);
    r.at(6) = rt::Value(false);
    // The server's default takes the mark only while no current printer is named, so reading more
    // printers does not compete with a choice already made.
    r.at(12) = rt::Value(state().currentName.empty() && name == withServer().serverDefault);
    // Assigned last, once the fields are filled; a missing printer or an error before this leaves
    // ok false and brings up the message.
    record = filled;
    ok = true;
  });
  if (error || !ok) MYALERT(rt::Value("Błąd w trakcie odczytu danych z drukarki"_cp852));
  return ok && !error;
}

int WINPRNSREAD() {
  const rt::Value screen = SSCREEN();
  readServerPrinters();
  const std::vector<std::string> names = withServer().serverNames;
  if (!names.empty()) {
    state().list = rt::Value(rt::Array::make());
    centreLine(6, "Trwa odczytywanie danych o zainstalowanych drukarkach..."_cp852);
    double done = 0;
    for (const std::string& name : names) {
      if (name.empty()) continue;
      ODOMETER1("", rt::PADR(name, 40), static_cast<double>(names.size()), ++done);
      rt::Value record = newPrinterRecord();
      if (WINPRNINITCONFIG(name, record)) records().add(record);
    }
    centreLine(6, "Zapis danych o zainstalowanych drukarkach..."_cp852);
    PRNSSAVECONFIG();
    centreLine(6, "Koniec instalacji drukarkach systemowych."_cp852);
  }
  RSCREEN(screen);
  // Counts the names the server gave, including those that were empty or could not be read, so it
  // may exceed the number of records.
  return static_cast<int>(names.size());
}

bool WINPRNSSET() {
  bool ok = true;
  int result = 0;
  do {
    result = WINPRNSET(1);
    bool anyDefault = false;
    for (const rt::Value& record : records().items()) anyDefault = anyDefault || isDefault(record);
    if (!anyDefault) {
      MYALERT(rt::Value(std::string(kNoDefault)));
      state().currentName.clear();
      ok = false;
    }
  } while (result < 1);
  // Runs after Esc too, but WINPRNSET has read the stored list again by then, so the dropped edits
  // are not written.
  PRNSSAVECONFIG();
  PRNSGETDEFAULT();
  return ok;
}

bool PRNSETCONFIG() { return WINPRNSSET(); }

void CZYT_PAR_DRUK() {
  SETCHANGEPRN(true);
  SETCHOICESCRN(false);
  stored().stored = false;
  state().serverRead = false;
  WINCHNG2PRN();
  // Three sources are tried in turn: the store, VALPRNTOINI, then the server's printers. After
  // each fallback the store is read again, so the list in memory is taken from there whichever
  // source filled it.
  rt::Value list = storedList();
  if (list.isNil()) {
    VALPRNTOINI();
    list = storedList();
  }
  if (list.isNil()) {
    WINPRNSREAD();
    list = storedList();
  }
  if (list.isNil()) {
    MYALERT(rt::Value(
        "Brak drukarek zainstalowanych w systemie.;Wydruki z systemu nie będą możliwe do uzyskania."_cp852));
  } else {
    state().list = list;
  }
  if (PRNSGETDEFAULT() == 0) WINPRNSCHECKDEF();
}

// Keeps a single set: a second call before SYSTEMPRNRESTORE replaces the first.
void SYSTEMPRNSTORE() {
  for (std::size_t i = 0; i < std::size(kStoredFields); ++i)
    stored().fields[i] = PRNCONFGET(kStoredFields[i]);
  stored().stored = true;
}

void SYSTEMPRNRESTORE() {
  if (!stored().stored) return;
  for (std::size_t i = 0; i < std::size(kStoredFields); ++i) PRNCONFGET(kStoredFields[i], stored().fields[i]);
  // Clearing the flag makes the restore happen once; further calls leave the current record alone
  // until the next SYSTEMPRNSTORE.
  stored().stored = false;
}

void resetPrinters() {
  // The open printer is closed first, while its record and name are still in place. The fresh
  // state then counts the server as unread.
  WINENDPRN();
  state() = PrinterState{};
  stored() = StoredSettings{};
  PRNCONFSG(newPrinterRecord());
  WINCHNG2PRN();
}

}  // namespace kvor
