/*
 * Drives a printed report from start to closing line. WYDRUK0 declares the run variables and lets
 * the start hook cancel, then WYDRUKUJ opens the output, calls the heading callbacks, loops over
 * the records and closes the document. The steps share their state through named variables: LW is
 * the next output line, LS the page, LP the record count and NZ the code that completes callback
 * names. Callbacks also share one cargo value, which they receive by reference. Questions to the
 * user need the device on SCREEN, so the code switches it around them.
 */
#include "kvor/print/report_run.h"

#include <algorithm>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/base/data_set_descriptor.h"
#include "kvor/base/module_identity.h"
#include "kvor/base/upward_calls.h"
#include "kvor/data/work_area_access.h"
#include "kvor/print/device_output.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_record.h"
#include "kvor/print/report_filter.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/messages.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "term/keys.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// An empty function stands for "no check installed", which PRNREADY takes as ready.
std::function<bool(std::string_view)>& portReadyCheck() {
  static std::function<bool(std::string_view)> check;
  return check;
}

// The {area, order, open index files} KTOREIND keeps; area 0 while nothing is kept.
struct KeptIndexes {
  int area = 0;
  size_t order = 0;
  std::vector<std::string> files;
};
// There is one slot, so keeping a second time overwrites the first and the calls cannot be nested.
KeptIndexes& keptIndexes() {
  static KeptIndexes kept;
  return kept;
}

bool changePrinter = false;
bool choiceScreen = false;

int numberArg(const rt::Value& v, int fallback = 0) {
  return v.isNumber() ? static_cast<int>(v.num()) : fallback;
}

// The second button alone stops; every other result of the alert counts as going on.
bool askContinue(const char* question) {
  return MYALERT(rt::Value(question), rt::arrayOf({rt::Value("Kontynuacja"), rt::Value("Rezygnacja")})) != 2;
}

// The scope test and positioning belong to the registers, which register them by name.
bool inScope(const rt::Value& scope) {
  if (scope.isNil()) return true;
  // An answer that is not logical counts as out of scope and so ends the record loop.
  const rt::Value answer = callAbove("ISINSCOPE", {scope});
  return answer.isLogical() && answer.logical();
}

// The lines of the first page's title box: the titles beside the company lines.
std::vector<std::pair<std::string, std::string>> titleBox(const rt::Value& t1, const rt::Value& t2,
                                                          const rt::Value& t3) {
  const rt::Value titles[3] = {t1, t2, t3};
  std::vector<std::string> texts, company;
  for (int k = 0; k < 3; ++k) company.push_back(rt::ALLTRIM(SETDRVRPAR(7 + k).textOr()));
  const rt::Value filter = JAKIFILTR();
  // With a filter, blank titles are dropped and the filter lines follow the rest. One title and
  // four filter lines give five rows, so the company column grows from three to five with blanks.
  // Without a filter the three titles keep their places, even when blank.
  if (filter.isArray()) {
    for (const rt::Value& t : titles)
      if (t.isText() && !rt::ALLTRIM(t.text()).empty()) texts.push_back(t.text());
    for (const rt::Value& line : filter.array()->items()) texts.push_back(std::string(line.textOr()));
    texts.resize(std::max<size_t>(texts.size(), 3));
    company.resize(std::max(company.size(), texts.size()));
    texts.resize(company.size());
  } else {
    for (const rt::Value& t : titles) texts.push_back(std::string(t.textOr()));
  }
  std::vector<std::pair<std::string, std::string>> lines;
  for (size_t i = 0; i < texts.size(); ++i) lines.emplace_back(texts[i], company[i]);
  return lines;
}

// The record loop proper; false when it was interrupted.
bool printRecords(const rt::Value& scope) {
  // A report over no table at all has its heading and closing line only.
  if (!workAreas().used()) return true;
  db::Table& t = workAreas().current();
  while (!t.eof() && inScope(scope)) {
    if (escapeConfirmed()) return false;
    // LP is raised before the page test, so a heading printed at a page break already receives the
    // number of the record that follows it.
    setRunNumber("LP", runNumber("LP") + 1);
    if (!SPR_STRONY(0)) return false;
    callReportCallback("WLIN", {}, printCargo());
    if (printerOutputFailed()) return false;
    // A routine named in SKIPWYDR replaces the normal step and has to move the table itself,
    // otherwise the same record would be printed again.
    if (!runVariableRoutine("SKIPWYDR")) t.skip(1);
  }
  return true;
}

}  // namespace

bool escapeConfirmed() {
  if (keys().inkey() != term::K_ESC) return false;
  // "Tak" is the second button, so any result other than 2 lets the printing continue.
  return MYALERT(rt::Value("Wciśnięto klawisz ESC;Przerwać wydruk ?"_cp852),
                 rt::arrayOf({rt::Value("Nie"), rt::Value("Tak")})) == 2;
}

rt::Value& printCargo() {
  static rt::Value cargo;
  return cargo;
}

rt::Value SETCARGODR(const rt::Value& value) {
  // The old value is copied before the change. A nil argument just reads, so this call cannot
  // empty the cargo.
  rt::Value before = printCargo();
  if (!value.isNil()) printCargo() = value;
  return before;
}

std::string reportCode() { return rt::ALLTRIM(rt::Variables::get("NZ").textOr()); }

rt::Value callReportCallback(std::string_view prefix, std::vector<rt::Value> args, rt::Value& cargo) {
  // Prefix "WLIN" with report code "AB" looks for a routine WLINAB. The cargo is pushed as the
  // last argument, after those in args, and the callback can replace it for the calls that follow.
  const std::string name = std::string(prefix) + reportCode();
  if (!rt::routineExists(name)) return {};
  rt::Args a(std::move(args));
  a.pushRef(cargo);
  return rt::callRoutine(name, a);
}

void callReportHook(std::string_view name) {
  if (rt::routineExists(name)) rt::callRoutine(name);
}

bool runVariableRoutine(std::string_view variable, bool blocks) {
  const rt::Value v = rt::Variables::get(variable);
  // Without `blocks` a variable holding a block falls through to the text test and gives false.
  // True means that a routine was run, not that it succeeded.
  if (blocks && v.isBlock()) {
    v.block()->call();
    return true;
  }
  if (!v.isText() || rt::ALLTRIM(v.text()).empty()) return false;
  rt::callRoutine(rt::ALLTRIM(v.text()));
  return true;
}

int runNumber(std::string_view name) { return numberArg(rt::Variables::get(name)); }
void setRunNumber(std::string_view name, int value) { rt::Variables::assign(name, rt::Value(value)); }

void writeReportLine(std::string_view text) {
  const int line = runNumber("LW");
  WINDEVPOS(line, 0);
  WINDEVOUT(text);
  setRunNumber("LW", line + 1);
}

bool startReportRun(rt::Scope& scope) {
  const rt::Value code = rt::Variables::get("NT");
  // The variables are declared in the caller's scope, so they outlive this function and last for
  // the whole run.
  scope.declare("NZ", code);
  scope.declare("ZBS", code);
  rt::Value& choice = scope.declare("TWYB", rt::Value(" "));
  // The table goes to the top before the hook runs, so a position the hook chooses is kept.
  if (workAreas().used()) workAreas().current().goTop();
  callReportHook("STARTWYDR");
  // The hook cancels by setting TWYB to "R" or to the Esc character.
  if (choice.isText() && (choice.text() == "R" || choice.text() == "\x1b")) {
    choice = rt::Value("R");
    return false;
  }
  return true;
}

std::string reportDate() { return rt::formatDate(rt::DATE(), "yy.mm.dd", false); }

void WYDRUK0(const rt::Value& documentName) {
  rt::Scope scope;
  scope.declare("T", rt::Value("D"));
  scope.declare("LW", rt::Value(1));
  scope.declare("LS", rt::Value(1));
  scope.declare("LP", rt::Value(0));
  if (!startReportRun(scope)) return;
  // CZYM_DRUK is looked up after the start hook, which can therefore still choose the routine that
  // prints in place of WYDRUKUJ. A cancelled run reaches neither this line nor ENDWYDR.
  if (!runVariableRoutine("CZYM_DRUK", true)) WYDRUKUJ({}, documentName);
  callReportHook("ENDWYDR");
}

void WYDRUKUJ(const rt::Value& scope, const rt::Value& documentName) {
  // Kept so that what the callbacks store in the cargo does not outlast this run.
  const rt::Value keptCargo = printCargo();
  if (!POCZDR()) {
    SETDEVICE("SCREEN");
    return;
  }
  runVariableRoutine("POCZWYDR");
  STARTPRINTDOC(std::string(documentName.textOr()));
  bool completed = !printerOutputFailed();
  if (completed) {
    callReportCallback("WGLO", {}, printCargo());
    // The first heading gets three nil values, while SPR_STRONY passes LP, LS and 1, so a WNAG
    // routine can tell the two apart.
    callReportCallback("WNAG", {{}, {}, {}}, printCargo());
    // Without a scope the loop starts at the record that is current now.
    if (!scope.isNil()) callAbove("SCOPEHOME", {scope});
    completed = !printerOutputFailed() && printRecords(scope);
  }
  if (completed) {
    // The closing callback is called when the cargo holds something; with a nil cargo it is
    // skipped, though KONWYDR still runs. An interrupted run skips both.
    if (!printCargo().isNil()) callReportCallback("WKON", {}, printCargo());
    callReportHook("KONWYDR");
  }
  // Runs for an interrupted run too, while the document is still open, so the printout itself says
  // that it is incomplete.
  KONDR(completed);
  ENDPRINTDOC();
  printerOutputFailed();
  SETDEVICE("SCREEN");
  printCargo() = keptCargo;
}

bool SPR_STRONY(int needed, std::optional<int> line) {
  if (ISPRNEXCEL()) return true;
  const int at = line.value_or(runNumber("LW"));
  if (at + needed <= numberArg(PRNCONFGET(3), 66)) return true;
  if (PrinterObject* printer = installedPrinter()) {
    printer->NewPage();
  } else {
    WINDEVOUT(PRNPARGET(6));
    WINSETPRC(1, 0);
  }
  // LS must change before KOMESC and the heading callback below, since both use the new page
  // number.
  setRunNumber("LS", runNumber("LS") + 1);
  setRunNumber("LW", 1);
  // The question about paper is the user's, on the screen, not in the printout.
  const std::string device = SETDEVICE("SCREEN");
  const bool paper = PAPIER();
  if (paper) KOMESC();
  // The device is put back before the refusal is tested, so the caller finds its output unchanged
  // either way.
  SETDEVICE(device);
  if (!paper) return false;
  callReportCallback("WNAG", {rt::Value(runNumber("LP")), rt::Value(runNumber("LS")), rt::Value(1)},
                     printCargo());
  return true;
}

bool POCZDR() {
  SETDEVICE("SCREEN");
  // On refusal the device stays on SCREEN; it moves to PRINTER after the question and the message
  // have been shown.
  if (!PAPIER()) return false;
  KOMESC();
  SETDEVICE("PRINTER");
  WINSETPRC(0, 0);
  return true;
}

void KONDR(bool completed) {
  // The mere existence of NIEDRUKKOM suppresses the closing line; its value is not looked at.
  if (rt::Variables::exists("NIEDRUKKOM")) return;
  const std::string start = completed ? "KONIEC ZESTAWIENIA   DATA: " + reportDate()
                                      : std::string("***** WYDRUK PRZERWANY !!! *****");
  writeReportLine(start + " GODZ:" + rt::TIME() + "  WYKONAŁ: "_cp852 + rt::TRIM(USER_NAME()));
}

void N_POCZ(int width, const rt::Value& title1, const rt::Value& title2, const rt::Value& title3) {
  // The 38 is the 35-character company column plus three bars. A first title of 50 characters
  // widens 80 to 88, and the box line is then 1 + 50 + 1 + 35 + 1 = 88. The second and third
  // titles do not widen the page.
  if (title1.isText()) width = std::max(width, static_cast<int>(title1.text().size()) + 38);
  const std::string page = rt::ALLTRIM(rt::STR(rt::Variables::get("LS")));
  const std::string left = "DATA " + reportDate() + " ";
  const std::string right = " Str. " + page;
  const std::string title = std::string(GCFGNSSS().textOr());
  // The title gets what the date and page number leave: at width 80 on page 1 that is 80 - 14 - 7
  // = 59. Zero is the floor for narrow widths.
  const long long middle = std::max<long long>(0, width - static_cast<long long>(left.size() + right.size()));
  writeReportLine(PRNWIDTH(width) + left + rt::PADC(title, middle) + right);
  // The box belongs to page 1. With three box lines that heading takes 6 lines, against 2 on later
  // pages.
  if (runNumber("LS") == 1) {
    writeReportLine(rt::REPLICATE("=", width));
    for (const auto& [text, company] : titleBox(title1, title2, title3))
      writeReportLine("|" + rt::PADC(text, std::max(0, width - 38)) + "|" + rt::PADC(company, 35) + "|");
  }
  writeReportLine(rt::REPLICATE("-", width));
}

void KOMESC() {
  std::string text = "Trwa wydruk - klawisz Esc przerywa drukowanie";
  const rt::Value page = rt::Variables::get("LS");
  // The page number is left out when LS is not a number or a variable czynrstr exists.
  if (page.isNumber() && !rt::Variables::exists("czynrstr"))
    text += ",  strona: " + rt::ALLTRIM(rt::STR(page));
  KOMENT(text);
}

bool PAPIER() {
  const rt::Value feed = PRNCONFGET(5);
  if (feed.isLogical() && feed.logical()) return true;
  return askContinue("Proszę założyć papier na drukarkę"_cp852);
}

bool PRNREADY(std::string_view device) {
  // Case and outer blanks do not matter: " lpt1: " is checked, while "LPT2" is answered ready at
  // once.
  if (!rt::UPPER(rt::ALLTRIM(device)).starts_with("LPT1")) return true;
  // The port is tested again after every "Kontynuacja", so the loop ends when it is ready or the
  // user gives up.
  while (portReadyCheck() && !portReadyCheck()(device)) {
    if (!askContinue("Proszę przygotować drukarkę"_cp852)) return false;
  }
  return true;
}

void setPortReadyCheck(std::function<bool(std::string_view)> check) { portReadyCheck() = std::move(check); }

void KTOREIND(bool restore) {
  KeptIndexes& kept = keptIndexes();
  db::WorkAreas& areas = workAreas();
  if (!restore) {
    kept = {};
    kept.area = areas.selected();
    // An unused area is still remembered by number, so restoring selects it again.
    if (!areas.used(kept.area)) return;
    db::OrderList& orders = areas.orders(kept.area);
    kept.order = orders.order();
    for (size_t i = 1; i <= orders.count(); ++i) kept.files.push_back(orders.fullPath(i));
    return;
  }
  if (kept.area == 0) return;
  if (areas.used(kept.area)) {
    db::OrderList& orders = areas.orders(kept.area);
    // Indexes opened since (the temporary one above all) are closed; those closed since come back.
    for (size_t i = orders.count(); i >= 1; --i) {
      // Going from the last index to the first keeps the numbers still to be visited valid when
      // one is closed.
      const std::string file = orders.fullPath(i);
      if (std::find(kept.files.begin(), kept.files.end(), file) == kept.files.end()) orders.closeFile(file);
    }
    for (const std::string& file : kept.files) {
      bool open = false;
      for (size_t i = 1; i <= orders.count() && !open; ++i) open = orders.fullPath(i) == file;
      if (!open) orders.add(file);
    }
    orders.setOrder(std::min(kept.order, orders.count()));
  }
  areas.select(kept.area);
  kept = {};
  // Erased after the loop above has closed the indexes that were not kept, since an open file may
  // refuse deletion.
  os::eraseFile("TMPfhs.NTX");
}

bool SETCHANGEPRN(bool flag) { return std::exchange(changePrinter, flag); }
bool GETCHANGEPRN() { return changePrinter; }
bool SETCHOICESCRN(bool flag) { return std::exchange(choiceScreen, flag); }
bool GETCHOICESCRN() { return choiceScreen; }

}  // namespace kvor
