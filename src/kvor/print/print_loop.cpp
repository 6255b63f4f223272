/*
 * Runs the print menu over the selected table, and a temporary report that goes through the same
 * menu. WYDRUK notes the table's state, then loops: it builds the destinations, runs the one
 * picked and puts the screen back, until the menu is left and the table returns to its state.
 * TMPREPORT opens a table in a fixed work area, lets the caller's block fill it and calls WYDRUK
 * under the report code TMP. The callbacks for that code, like the other printing calls, are found
 * by name once registerPrintLoopRoutines has run.
 */
#include "kvor/print/print_loop.h"

#include <optional>
#include <vector>

#include "db/order_list.h"
#include "db/table.h"
#include "db/work_areas.h"
#include "kvor/base/upward_calls.h"
#include "kvor/data/opener.h"
#include "kvor/data/temp_stem.h"
#include "kvor/data/work_area_access.h"
#include "kvor/print/column_layout.h"
#include "kvor/print/device_output.h"
#include "kvor/print/print_files.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_handoff.h"
#include "kvor/print/printer_record.h"
#include "kvor/print/report_filter.h"
#include "kvor/print/report_run.h"
#include "kvor/print/screen_preview.h"
#include "kvor/print/spreadsheet_export.h"
#include "kvor/print/xml_export.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/regions.h"
#include "kvor/screen/title_lines.h"
#include "os/directory.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

constexpr int kTemporaryArea = 251;
// A line of the temporary report that starts with the no-break space keeps its next lines on one page.
constexpr char kKeepTogether = rt::cp852_detail::cp852Byte(U'\u00A0');

// The menu works with these codes rather than positions, since items come and go between rounds.
enum Destination {
  kScreen = 1,
  kPrinter = 2,
  kFile = 3,
  kPrintFiles = 5,
  kExport = 7,
  kPrinters = 8,
  kSpreadsheet = 9,
  kXml = 10
};

void unavailable() { UWAGA("Funkcja nie jest dostępna w tym programie."_cp852); }

// Calls a routine of a unit this program may lack; says so when it is missing.
rt::Value callOptional(std::string_view name, std::initializer_list<rt::Value> args = {}) {
  // A missing routine gives a message and an empty value, which runDestination reads as no printer
  // chosen.
  if (!rt::routineExists(name)) {
    unavailable();
    return {};
  }
  rt::Args a(args);
  return rt::callRoutine(name, a);
}

// Where the selected table stood when the menu opened.
struct TableState {
  int area = 0;
  bool used = false;
  size_t order = 0;
  std::string filter;
  uint32_t record = 0;
  bool atEnd = false;
};

// With no table open only the area number is kept, and putTableBack then does no more than select
// that area.
TableState keepTable() {
  db::WorkAreas& areas = workAreas();
  TableState s;
  s.area = areas.selected();
  s.used = areas.used(s.area);
  if (!s.used) return s;
  s.order = areas.orders().order();
  s.filter = areas.filterText();
  s.record = areas.current().recNo();
  s.atEnd = areas.current().eof();
  return s;
}

// Order and filter go back before the position, because where the end of the table is reached
// depends on both.
void putTableBack(const TableState& s) {
  db::WorkAreas& areas = workAreas();
  areas.select(s.area);
  if (!s.used || !areas.used(s.area)) return;
  // A saved order of 3 with only two orders still open is skipped rather than set.
  if (s.order <= areas.orders().count()) areas.orders().setOrder(s.order);
  // A filter left as it was keeps its compiled form; only a changed one is set again from its text.
  if (areas.filterText() != s.filter) areas.setFilter(s.filter);
  db::Table& t = areas.current();
  // End of file is no record to go to, so it is reached by stepping past the last one. When no
  // record is visible, goBottom already ends there and the step is left out.
  if (s.atEnd) {
    t.goBottom();
    if (!t.eof()) t.skip(1);
  } else {
    t.goTo(s.record);
  }
}

// A folder that cannot be listed counts as having no print files, so the menu item stays away.
bool anyPrintFiles() {
  const auto listed = os::listDirectory("*.PRN");
  return listed.ok() && !listed.value.empty();
}

// Two parallel lists: the position picked, less one, is the index of its code.
struct MenuItems {
  std::vector<rt::Value> captions;
  std::vector<int> codes;
  void add(std::string caption, int code) {
    captions.push_back(rt::Value(std::move(caption)));
    codes.push_back(code);
  }
};

// A CZY_ variable hides its items by existing, whatever its value: CZY_DRUK set to false still
// removes both printer items. TMPREPORT uses this to drop the file item.
MenuItems destinations(const rt::Value& exportBlock, const rt::Value& caption) {
  const auto absent = [](const char* name) { return !rt::Variables::exists(name); };
  MenuItems m;
  if (absent("CZY_EKR")) m.add("Ekran", kScreen);
  if (absent("CZY_DRUK")) m.add("Drukarka", kPrinter);
  if (absent("CZY_ZB")) m.add("Zbiór"_cp852, kFile);
  if (absent("CZY_EXCEL")) {
    m.add("Zbiór XML"_cp852, kXml);
    m.add("Excel", kSpreadsheet);
  }
  if (absent("CZY_DRUK")) m.add("Drukarki...", kPrinters);
  if (exportBlock.isBlock())
    m.add(caption.isText() && !rt::ALLTRIM(caption.text()).empty() ? caption.text() : std::string("Eksport"),
          kExport);
  if (absent("CZY_PRN") && anyPrintFiles()) m.add("Obsługa zbiorów wydrukowych"_cp852, kPrintFiles);
  return m;
}

// Once openPrinter has succeeded, both ways out close the printer again.
void printToPrinter(bool printerChosen, const rt::Value& documentName) {
  PrinterHandOff& handOff = printerHandOff();
  if (!printerChosen && handOff.choosePrinter() == 0) return;
  if (!handOff.openPrinter()) return;
  if (!pagePrinterReachable()) {
    handOff.closePrinter();
    return;
  }
  // WYDRUK sets this field back to false after each destination, so the early returns above have
  // nothing to undo.
  PRNCONFGET(17, rt::Value(true));
  WYDRUK0(documentName);
  handOff.closePrinter();
}

// `target` is the print target read before the menu was shown; it goes back after the run so the
// next round starts from it.
void printToFile(const std::string& target, const rt::Value& documentName) {
  PrinterHandOff& handOff = printerHandOff();
  if (!handOff.openPrinter()) return;
  const bool named = handOff.askPrintFile();
  handOff.closePrinter();
  if (!named) return;
  WYDRUK0(documentName);
  restoreTarget(target);
}

// One destination run; true when a printer was chosen through the printers' menu.
bool runDestination(int code, bool printerChosen, const rt::Value& exportBlock, const rt::Value& documentName,
                    const std::string& target) {
  switch (code) {
    case kPrinter:
      printToPrinter(printerChosen, documentName);
      break;
    case kPrinters: {
      const rt::Value chosen = callOptional("WINCHOICEPRNPROPERTY");
      // Accepts a number above 0 or a logical true. After anything else the flag from earlier
      // rounds stands.
      if (chosen.isNumber() ? chosen.num() > 0 : chosen.isLogical() && chosen.logical()) return true;
      break;
    }
    case kFile:
      printToFile(target, documentName);
      break;
    case kScreen:
      EKRAN0();
      break;
    case kPrintFiles:
      PRNVIEWPRN(rt::Value("*.PRN"));
      break;
    case kExport:
      // This code is offered only when exportBlock is a block, so no test is needed here.
      exportBlock.block()->call();
      break;
    case kSpreadsheet:
      PRNTOEXCEL(documentName);
      break;
    case kXml:
      PRNTOXML(documentName);
      break;
  }
  // The flag is passed on unchanged, so a printer once chosen spares the question in later rounds
  // of the same menu.
  return printerChosen;
}

// --- the temporary report ---

rt::Value headPart(int n) {
  // Parts count from 1: WNAGTMP gives 1 and 2 to N_POCZ and writes 3 as a line of its own. Without
  // a TMPHEAD array each part is empty text.
  const rt::Value head = rt::Variables::get("TMPHEAD");
  return head.isArray() ? head.array()->get(static_cast<size_t>(n)) : rt::Value("");
}
std::string headText(int n) { return std::string(headPart(n).textOr()); }

// The line of the current temporary record, without the keep-together prefix; `needed` gets the
// lines it keeps together (0 for an ordinary line).
std::string temporaryLine(int* needed = nullptr) {
  db::Table& t = workAreas().current();
  const int field = t.fieldIndex("TXT");
  std::string line = rt::TRIM(field >= 0 ? t.get(field).textOr() : std::string_view());
  int lines = 0;
  // The prefix is two bytes, the marker and a raw count: marker, byte 5, "Suma" gives 5 and
  // "Suma", while a marker alone gives 0 and an empty line. The count is read as unsigned so that
  // 200 does not become -56.
  if (!line.empty() && line[0] == kKeepTogether) {
    lines = line.size() > 1 ? static_cast<unsigned char>(line[1]) : 0;
    line = line.size() > 2 ? line.substr(2) : std::string();
  }
  if (needed) *needed = lines;
  return line;
}

// Uses the declared field length, not the length of the current text, so the width does not change
// from page to page.
int temporaryWidth() {
  db::Table& t = workAreas().current();
  const int field = t.fieldIndex("TXT");
  return field >= 0 ? t.layout().fields()[size_t(field)].len : 80;
}

// The page is as wide as the wider of the two: a heading of 100 characters over an 80-character
// field gives 100.
void WNAGTMP() {
  N_POCZ(std::max(temporaryWidth(), static_cast<int>(headText(3).size())), headPart(1), headPart(2));
  if (!headText(3).empty()) writeReportLine(headText(3));
}

void WLINTMP() {
  int needed = 0;
  const std::string line = temporaryLine(&needed);
  // Must come before the line is written, or the first line of the group could stay behind on the
  // old page.
  if (needed > 0) SPR_STRONY(needed);
  if (ISPRNEXCEL()) {
    // Every line is one row of one cell, blank ones too.
    EXCELDEVOUT(rt::arrayOf({rt::Value(line)}));
    return;
  }
  writeReportLine(line);
}

void ENAGTMP() {
  RAMA(headPart(1));
  // The column heading is preferred; the title stands in when there is none.
  const std::string heading = headText(3).empty() ? headText(1) : headText(3);
  // Two rows below MW_LINIA's answer; without a number from it, 2 + 2 gives row 4.
  const int row = static_cast<int>(callAbove("MW_LINIA").numOr(2)) + 2;
  scr().put(row, 2, rt::PADR(heading, 77), variablePair("C_1"));
  // A list of lines has no key to search and no group to choose.
  if (rt::Value* items = rt::Variables::find("WM_P"); items && items->isArray()) {
    items->array()->at(5) = rt::Value(0);
    items->array()->at(6) = rt::Value(0);
  }
}

// Padding to 77 columns lets a short line cover a longer one left in the row. The keep-together
// count is not asked for, as it matters only on paper.
void ELINTMP(int row) { scr().put(row, 2, rt::PADR(temporaryLine(), 77)); }

// A table without memo fields has no DBT file, so failures to erase are ignored.
void eraseTemporaryTable(const TempStem& stem) {
  for (const char* extension : {"DBF", "DBT"}) (void)os::eraseFile(stem.with(extension));
}

// Each entry is name, type, length and decimals: {"kwota", "N", 10, 2} becomes KWOTA, N, 10, 2.
// Entries that are no array or have fewer than three elements are skipped; if none is left, the
// table gets one TXT field of 80 characters.
std::vector<FieldSpec> temporaryFields(const rt::Value& fields) {
  std::vector<FieldSpec> specs;
  if (fields.isArray()) {
    for (const rt::Value& f : fields.array()->items()) {
      if (!f.isArray() || f.array()->size() < 3) continue;
      const rt::Array& a = *f.array();
      const std::string type(a.get(2).textOr("C"));
      specs.emplace_back(rt::UPPER(rt::ALLTRIM(a.get(1).textOr())), type.empty() ? 'C' : type[0],
                         static_cast<int>(a.get(3).numOr(0)), static_cast<int>(a.get(4).numOr(0)));
    }
  }
  if (specs.empty()) specs.emplace_back("TXT", 'C', 80, 0);
  return specs;
}

// The report's table "$" + number in the current folder, under a claim as the opener's temporary
// tables are: the table of a run killed midway has no living owner, and the next run removes it.
std::optional<TempStem> openTemporaryTable(const rt::Value& fields) {
  removeAbandonedStems("");
  std::optional<TempStem> stem = TempStem::claim("");
  if (!stem) return std::nullopt;
  TableDefinition d;
  d.number = kTemporaryArea;
  d.alias = "TMP";
  d.directory = "";
  d.dbf = stem->with("DBF");
  d.fields = temporaryFields(fields);
  // A failed open may have left files behind, so they are erased before giving up.
  if (!DBFOPEN(d, "AEX")) {
    eraseTemporaryTable(*stem);
    return std::nullopt;
  }
  return stem;
}

// Prints straight to the file without the menu. If the file cannot be selected nothing is printed,
// and TMPREPORT still goes on to the menu.
void printTemporaryToFile(const std::string& fileName) {
  const std::string target(PRNCONFGET(1).textOr());
  if (!printerHandOff().selectTarget(fileName, true)) return;
  WYDRUKUJ();
  restoreTarget(target);
}

}  // namespace

// The record's field 1 and the hand-off's target are set as a pair; otherwise the name WYDRUK
// reads could differ from the target in use.
void restoreTarget(const std::string& target) {
  PRNCONFGET(1, rt::Value(target));
  printerHandOff().selectTarget(target, true);
}

void WYDRUK(const rt::Value& exportBlock, const rt::Value& exportCaption, const rt::Value& documentName) {
  const TableState kept = keepTable();
  const rt::Value screen = SSCREEN();
  int lastCode = 0;
  bool printerChosen = false;
  for (;;) {
    // Rebuilt each round, because a destination may have created or erased print files.
    const MenuItems m = destinations(exportBlock, exportCaption);
    // Read before the destination runs, since printing to a file changes it.
    const std::string target(PRNCONFGET(1).textOr());
    AlertOptions options;
    options.fourth = rt::Value(1);
    // Opens the menu on the last destination, looked up by code: kSpreadsheet is item 5 when
    // nothing is hidden. In the first round code 0 matches no item and the menu starts at 1.
    for (size_t i = 0; i < m.codes.size(); ++i)
      if (m.codes[i] == lastCode) options.fourth = rt::Value(static_cast<int>(i + 1));
    const int picked =
        MYALERT(rt::Value(GETDEFPRINTERNAME()), rt::Value(std::make_shared<rt::Array>(m.captions)), options);
    if (picked < 1 || picked > static_cast<int>(m.codes.size())) break;
    lastCode = m.codes[size_t(picked - 1)];
    printerChosen = runDestination(lastCode, printerChosen, exportBlock, documentName, target);
    RSCREEN(screen);
    KTOREIND(true);
    PRNCONFGET(17, rt::Value(false));
  }
  PRNSGETDEFAULT();
  JAKIFILTR(rt::Value(false));
  // Comes last, so the caller's order, filter and record hold whatever the destinations and the
  // calls above did to the table.
  putTableBack(kept);
}

void TMPREPORT(const std::function<rt::Value()>& fill, const rt::Value& fields, const std::string& fileName) {
  const rt::Value screen = SSCREEN();
  db::WorkAreas& areas = workAreas();
  // Read before the temporary table is opened, which may change the selected area.
  const int callerArea = areas.selected();
  const std::optional<TempStem> stem = openTemporaryTable(fields);
  if (!stem) {
    UWAGA("Brak dostępu do zbioru tymczasowego!"_cp852);
    RSCREEN(screen);
    return;
  }
  {
    // The variables live until this block ends, so WYDRUK and the callbacks can still read them by
    // name.
    rt::Scope scope;
    for (const char* code : {"NZ", "ZB", "ZBS", "NT"}) scope.declare(code, rt::Value("TMP"));
    // Starts as three empty texts, which the fill block can replace with its headings before
    // printing begins.
    scope.declare("TMPHEAD", rt::arrayOf({"", "", ""}));
    scope.declare("T", rt::Value("D"));
    scope.declare("LW", rt::Value(0));
    scope.declare("LS", rt::Value(1));
    scope.declare("LP", rt::Value(0));
    scope.declare("TWYB", rt::Value(" "));
    // The fill block reads the caller's tables; its lines find the temporary one by its alias.
    areas.select(callerArea);
    // An empty answer from the fill block (nothing, false, 0 or blank text) cancels the report,
    // even if lines were added.
    const bool filled = fill && !rt::EMPTY(fill());
    RSCREEN(screen);
    // The area is tested again because the fill block is the caller's code and could have closed
    // it.
    if (filled && areas.used(kTemporaryArea)) {
      areas.select(kTemporaryArea);
      db::Table& t = areas.current();
      t.commit();
      t.goTop();
      // A filled report without a single line shows no menu.
      if (!t.eof()) {
        if (!fileName.empty()) {
          printTemporaryToFile(fileName);
          // Printing to the file moved through the table, so it is selected and rewound before the
          // menu can print it again.
          areas.select(kTemporaryArea);
          areas.current().goTop();
          scope.declare("CZY_ZB", rt::Value(true));
        }
        WYDRUK();
      }
    }
  }
  // The table is closed before its files are erased, and the caller's area is selected only after
  // that.
  areas.close(kTemporaryArea);
  eraseTemporaryTable(*stem);
  areas.select(callerArea);
  RSCREEN(screen);
}

// Finds the table by alias and writes without selecting it, so the fill block keeps its own area.
// With no TMP table open, or when the append fails, the line is dropped.
void TMPADDLINE(const std::string& text) {
  db::WorkAreas& areas = workAreas();
  const int area = areas.aliasArea("TMP");
  if (area <= 0) return;
  db::Table* t = areas.tableIn(area);
  if (!t->appendBlank()) return;
  t->put(t->fieldIndex("TXT"), rt::Value(text));
}

void registerPrintLoopRoutines() {
  // An argument that is no number gives the fallback; a fraction is cut, so 3.7 becomes 3.
  const auto number = [](const rt::Args& a, size_t i, int fallback = 0) {
    return a[i].isNumber() ? static_cast<int>(a[i].num()) : fallback;
  };
  const auto flag = [](const rt::Args& a, size_t i) { return a[i].isLogical() && a[i].logical(); };
  // Wraps a plain function as a routine that ignores its arguments and answers an empty value.
  const auto none = [](void (*fn)()) {
    return [fn](rt::Args&) {
      fn();
      return rt::Value();
    };
  };
  registerExportRoutines();
  rt::defineRoutine("WYDRUK", [](rt::Args& a) {
    WYDRUK(a[0], a[1], a[2]);
    return rt::Value();
  });
  rt::defineRoutine("WYDRUK0", [](rt::Args& a) {
    WYDRUK0(a[0]);
    return rt::Value();
  });
  rt::defineRoutine("WYDRUKUJ", [](rt::Args& a) {
    WYDRUKUJ(a[0], a[1]);
    return rt::Value();
  });
  // The second argument is passed on only when it is a number, so SPR_STRONY can tell an omitted
  // one from 0.
  rt::defineRoutine("SPR_STRONY", [number](rt::Args& a) {
    return rt::Value(
        SPR_STRONY(number(a, 0), a[1].isNumber() ? std::optional<int>(number(a, 1)) : std::nullopt));
  });
  rt::defineRoutine("POCZDR", [](rt::Args&) { return rt::Value(POCZDR()); });
  rt::defineRoutine("KONDR", [](rt::Args& a) {
    // Counts as true unless the third argument is a logical false.
    KONDR(!a[2].isLogical() || a[2].logical());
    return rt::Value();
  });
  rt::defineRoutine("N_POCZ", [number](rt::Args& a) {
    N_POCZ(number(a, 0), a[1], a[2], a[3]);
    return rt::Value();
  });
  rt::defineRoutine("KOMESC", none(KOMESC));
  rt::defineRoutine("PAPIER", [](rt::Args&) { return rt::Value(PAPIER()); });
  rt::defineRoutine("PRNREADY", [](rt::Args& a) { return rt::Value(PRNREADY(a[0].textOr())); });
  rt::defineRoutine("EKRAN0", none(EKRAN0));
  rt::defineRoutine("PRZEGLADAJ", none(PRZEGLADAJ));
  rt::defineRoutine("TMPADDLINE", [](rt::Args& a) {
    TMPADDLINE(std::string(a[0].textOr()));
    return rt::Value();
  });
  rt::defineRoutine("TMPREPORT", [](rt::Args& a) {
    // Copied so that the closure holds the block itself rather than a reference into the
    // arguments. Anything but a block gives an empty value, which TMPREPORT takes as not filled.
    const rt::Value block = a[0];
    TMPREPORT([block] { return block.isBlock() ? block.block()->call() : rt::Value(); }, a[1],
              std::string(a[2].textOr()));
    return rt::Value();
  });
  rt::defineRoutine("OUTLINE", [](rt::Args& a) { return OUTLINE(a[0], a[1], a[2], a[3]); });
  rt::defineRoutine("YOUTLINE", [](rt::Args& a) { return YOUTLINE(layoutOf(a[0]), a[1], a[2]); });
  rt::defineRoutine("XOUTLINE", [](rt::Args& a) { return rt::Value(XOUTLINE(a[0], a[1], a[2])); });
  rt::defineRoutine("KTOREIND", [](rt::Args& a) {
    // The presence of an argument decides, not its value: passing false also gives true.
    KTOREIND(a.count() > 0);
    return rt::Value();
  });
  rt::defineRoutine("SETCARGODR", [](rt::Args& a) { return SETCARGODR(a[0]); });
  rt::defineRoutine("SETCHANGEPRN", [flag](rt::Args& a) {
    // Without a logical argument the call only reads the setting; SETCHOICESCRN below works the
    // same way.
    return a[0].isLogical() ? rt::Value(SETCHANGEPRN(flag(a, 0))) : rt::Value(GETCHANGEPRN());
  });
  rt::defineRoutine("GETCHANGEPRN", [](rt::Args&) { return rt::Value(GETCHANGEPRN()); });
  rt::defineRoutine("SETCHOICESCRN", [flag](rt::Args& a) {
    return a[0].isLogical() ? rt::Value(SETCHOICESCRN(flag(a, 0))) : rt::Value(GETCHOICESCRN());
  });
  rt::defineRoutine("GETCHOICESCRN", [](rt::Args&) { return rt::Value(GETCHOICESCRN()); });
  rt::defineRoutine("JESTESC", [](rt::Args&) { return rt::Value(); });
  // The temporary report's own callbacks (report code TMP).
  rt::defineRoutine("WGLOTMP", [](rt::Args&) { return rt::Value(); });
  rt::defineRoutine("WNAGTMP", none(WNAGTMP));
  rt::defineRoutine("WLINTMP", none(WLINTMP));
  rt::defineRoutine("ENAGTMP", none(ENAGTMP));
  rt::defineRoutine("ELINTMP", [number](rt::Args& a) {
    ELINTMP(number(a, 0));
    return rt::Value();
  });
}

}  // namespace kvor
