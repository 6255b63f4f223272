// Predefined forms.  The files of a form N in folder D:
//
//   D{N.mem  memory-variable file: F_ZMMAX (field count as digits); F_ZM and F_PI (the fields'
//            expressions and pictures, each ended by the byte 1); F_WI, F_KO, F_DR (3 characters a
//            field: form line, column from 1, kind: "EMP" drops an empty line, "SPE..." is filled by
//            the module's LSPEC); F_ZB1-4 and F_IND1-4 (tables and indexes the form opens itself when
//            P_USE is a text); F_KREL1-3 and F_REL1-3 (relations from the first three); F_MAR, F_WYS,
//            F_LW, F_STRK (left margin, free lines at the top, lines a page, page-number column).
//   D{N.dbf  one record a printed line: LINIA (the text, the form's width), NRLINII (its number, which
//            places bitmaps), ZNAKI (six entries of a 3-digit column, 000 ending the list, and a
//            4-character code; two bytes 255 and a third byte n stand for the printer's code n).
//   D[N.DBF  the bitmaps, catalogue table 248, with their cells and whether they go under the text.
#include "kvor/print/predefined_forms.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/base/data_set_descriptor.h"
#include "kvor/base/declared_variables.h"
#include "kvor/base/error_output.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/work_area_access.h"
#include "kvor/print/device_output.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_record.h"
#include "kvor/print/report_run.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/messages.h"
#include "os/directory.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/error.h"
#include "rt/expression.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "rt/variables.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

constexpr int kLineArea = 10;
constexpr int kPreparedArea = 11;
constexpr int kBitmapTable = 248;
constexpr char kDriverCode = static_cast<char>(0xFF);
constexpr int kNewPageCode = 6;
// Margins and free lines come from a file: beyond these they would only feed blank lines and blanks
// to the printer by the million.
constexpr int kMostMargin = 255;

const char* const kFormTexts[] = {"F_ZMMAX", "F_ZM",    "F_PI",    "F_WI",   "F_KO",   "F_DR",   "F_ZB1",
                                  "F_ZB2",   "F_ZB3",   "F_ZB4",   "F_IND1", "F_IND2", "F_IND3", "F_IND4",
                                  "F_KREL1", "F_KREL2", "F_KREL3", "F_REL1", "F_REL2", "F_REL3"};
const char* const kFormNumbers[] = {"F_MAR", "F_WYS", "F_LW", "F_STRK"};

// The form a run prints, for the error output.
std::string& runningForm() {
  static std::string form;
  return form;
}

struct FormFiles {
  std::string folder, name;
  std::string stem(char mark) const { return folder + mark + name; }
  std::string variables() const { return stem('{') + ".mem"; }
  std::string lines() const { return stem('{') + ".dbf"; }
  std::string bitmaps() const { return stem('[') + ".DBF"; }
  std::string bitmapIndex() const { return stem('[') + ".NTX"; }
};

FormFiles splitForm(const std::string& form) {
  const size_t cut = form.find_last_of("\\/:");
  if (cut == std::string::npos) return {"", form};
  return {form.substr(0, cut + 1), form.substr(cut + 1)};
}

std::string text(std::string_view name) { return std::string(rt::Variables::get(name).textOr()); }
int number(std::string_view name) {
  const double n = rt::Variables::get(name).numOr(0);
  return n > 1e9 ? 1000000000 : n < -1e9 ? -1000000000 : static_cast<int>(n);
}

// The form variables, empty; P_USE stays no text, so a form opens no tables unless its file says so.
void declareFormVariables(rt::Scope& scope) {
  for (const char* name : kFormTexts) scope.declare(name, rt::Value(""));
  for (const char* name : kFormNumbers) scope.declare(name, rt::Value());
  scope.declare("P_USE");
  scope.declare("F_SZER");
}

bool readFormVariables(const FormFiles& files) {
  std::vector<DeclaredVariable> declared;
  for (const char* name : kFormTexts) declared.push_back({name, 'C'});
  for (const char* name : kFormNumbers) declared.push_back({name, 'N'});
  declared.push_back({"P_USE", 'C'});
  return restoreDeclaredVariables(files.variables(), declared);
}

std::string fieldText(db::Table& t, std::string_view name) {
  const int i = t.fieldIndex(name);
  return i >= 0 ? std::string(t.get(i).textOr()) : std::string();
}
int fieldNumber(db::Table& t, std::string_view name) {
  const int i = t.fieldIndex(name);
  return i >= 0 ? static_cast<int>(t.get(i).numOr(0)) : 0;
}

int askRetry(const std::string& file) {
  return MYALERT(rt::Value("Brak dostępu do zbioru "_cp852 + file + ".;Próbować ponownie ?"_cp852),
                 rt::arrayOf({rt::Value("Tak"), rt::Value("Nie")}));
}

// Opens a table shared in the area; a table another holds exclusively is asked about again and again.
// A file that is missing, or no ordinary file, is not opened (a pipe would hold the run for ever).
bool openShared(int area, const std::string& file, std::string_view alias = {}) {
  if (!os::isOrdinaryFile(file)) return false;
  db::WorkAreas& areas = workAreas();
  for (;;) {
    bool opened = false;
    const rt::ErrorRef error = rt::guarded([&] { opened = areas.use(area, file, alias, {.shared = true}); });
    if (!error && opened) return true;
    rt::guarded([&] { areas.close(area); });
    const bool heldElsewhere = error && error->genCode == int(rt::ErrorCode::Open) && error->osCode == 32;
    if (!heldElsewhere || askRetry(file) != 1) return false;
  }
}

// The line table in area 10 as FORM_IN; it must have its text field.
bool openLineTable(const FormFiles& files) {
  const int caller = workAreas().selected();
  bool ok = openShared(kLineArea, files.lines(), "FORM_IN");
  if (!ok && !os::isOrdinaryFile(files.lines())) KOMENT("Brak zbioru "_cp852 + files.lines() + "!");
  if (ok && workAreas().tableIn(kLineArea)->fieldIndex("LINIA") < 0) {
    KOMENT("Zbiór "_cp852 + files.lines() + " nie jest formularzem (brak pola LINIA)"_cp852);
    workAreas().close(kLineArea);
    ok = false;
  }
  workAreas().select(caller);
  return ok;
}

int formWidth() {
  db::Table* t = workAreas().tableIn(kLineArea);
  const int i = t ? t->fieldIndex("LINIA") : -1;
  return i >= 0 ? t->layout().fields()[size_t(i)].len : 0;
}

// Piece n (from 1) of a list whose pieces each end with the byte 1.
std::vector<std::string> splitAtOnes(std::string_view list) {
  std::vector<std::string> pieces;
  size_t at = 0;
  while (at < list.size()) {
    const size_t end = list.find('\x01', at);
    pieces.emplace_back(list.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return pieces;
}

// The field count: a field needs its line in F_WI to be printed at all, so a count the lists cannot
// hold is cut to what they do.
int fieldCount() {
  const int wanted = static_cast<int>(rt::VAL(text("F_ZMMAX")).numOr(0));
  return std::clamp(wanted, 0, static_cast<int>(text("F_WI").size() / 3));
}

// The five field arrays PO, PI, WI, KO and DR from the form variables.
void declareFieldArrays(rt::Scope& scope, int count) {
  const std::vector<std::string> expressions = splitAtOnes(text("F_ZM"));
  const std::vector<std::string> pictures = splitAtOnes(text("F_PI"));
  const std::string lines = text("F_WI"), columns = text("F_KO"), kinds = text("F_DR");
  rt::ArrayRef po = rt::Array::make(), pi = rt::Array::make(), wi = rt::Array::make(), ko = rt::Array::make(),
               dr = rt::Array::make();
  for (int n = 1; n <= count; ++n) {
    const auto piece = [n](const std::vector<std::string>& list) {
      return size_t(n) <= list.size() ? list[size_t(n - 1)] : std::string();
    };
    po->add(rt::Value(piece(expressions)));
    pi->add(rt::Value(piece(pictures)));
    wi->add(rt::VAL(rt::SUBSTR(lines, 3 * n - 2, 3)));
    ko->add(rt::VAL(rt::SUBSTR(columns, 3 * n - 2, 3)));
    dr->add(rt::Value(rt::SUBSTR(kinds, 3 * n - 2, 3)));
  }
  scope.declare("PO", rt::Value(po));
  scope.declare("PI", rt::Value(pi));
  scope.declare("WI", rt::Value(wi));
  scope.declare("KO", rt::Value(ko));
  scope.declare("DR", rt::Value(dr));
}

rt::Value element(std::string_view array, size_t n) {
  const rt::Value v = rt::Variables::get(array);
  return v.isArray() ? v.array()->get(n) : rt::Value();
}

// A picture that evaluates to a text (the name of a variable holding one) is that text.
std::string pictureOf(const std::string& picture) {
  if (rt::ALLTRIM(picture).empty()) return picture;
  const rt::ExpressionRef e = rt::compileExpression(picture, rt::ExprMode::Restricted);
  rt::Value v;
  if (!e || rt::guarded([&] { v = e->eval(); })) return picture;
  return v.isText() ? v.text() : picture;
}

// Once a run for the same form, line, field and error.
void reportFailedField(int line, size_t field, const std::string& expression, const rt::ErrorRef& error) {
  static std::set<std::string> reported;
  const std::string entry = "Formularz "_cp852 + runningForm() + ", linia "_cp852 + std::to_string(line) +
                            ", pole "_cp852 + std::to_string(field) + " (" + expression +
                            "): " + (error ? error->description : std::string());
  if (reported.insert(entry).second) writeErrorOutput(entry);
}

// The field's text: its expression's value through its picture, or, when the expression fails, the
// expression's own text through the picture.  Expressions come from the form's file, so they are
// compiled restricted: a routine outside the pure ones is never run.
std::string fieldValue(int line, size_t field, const std::string& expression, const std::string& picture) {
  if (rt::ALLTRIM(expression).empty()) return "";
  const std::string shape = pictureOf(picture);
  rt::ErrorRef error;
  const rt::ExpressionRef e = rt::compileExpression(expression, rt::ExprMode::Restricted, &error);
  std::string out;
  if (e) error = rt::guarded([&] { out = rt::TRANSFORM(e->eval(), shape); });
  if (!error) return out;
  reportFailedField(line, field, expression, error);
  rt::guarded([&] { out = rt::TRANSFORM(rt::Value(expression), shape); });
  return out;
}

std::string specialField(int line, size_t field) {
  rt::Value& counter = rt::Variables::assign("NR_SP", rt::Value(number("NR_SP") + 1));
  if (!rt::routineExists("LSPEC")) return "";
  rt::Args args({rt::Value(line), rt::Value(static_cast<int>(field)), counter});
  return std::string(rt::callRoutine("LSPEC", args).textOr());
}

// Writes the fields of form line `line` over the text, evaluated in the caller's work area; true when
// one of them is of the kind "EMP".  The selected area is the same afterwards.
bool fillFields(std::string& out, int line, int width) {
  db::WorkAreas& areas = workAreas();
  const int selected = areas.selected();
  const rt::Value caller = rt::Variables::get("SEL1");
  if (caller.isNumber()) areas.select(static_cast<int>(caller.num()));
  const rt::Value prepared = rt::Variables::get("S_FPR");
  const bool evaluate = !prepared.isLogical() || prepared.logical();
  const rt::Value wi = rt::Variables::get("WI");
  const size_t count = wi.isArray() ? wi.array()->size() : 0;
  bool emptyDrops = false;
  for (size_t n = 1; n <= count; ++n) {
    if (static_cast<int>(element("WI", n).numOr(0)) != line) continue;
    const std::string kind(element("DR", n).textOr());
    if (kind == "EMP") emptyDrops = true;
    std::string value;
    if (kind.starts_with("SPE")) {
      value = specialField(line, n);
    } else if (evaluate) {
      value =
          fieldValue(line, n, std::string(element("PO", n).textOr()), std::string(element("PI", n).textOr()));
    } else {
      value = std::string(element("ZM", n).textOr());
    }
    const size_t column = static_cast<size_t>(std::max(1.0, element("KO", n).numOr(1)) - 1);
    if (out.size() < column + value.size()) out.resize(column + value.size(), ' ');
    out.replace(column, value.size(), value);
  }
  if (out.size() > size_t(std::max(width, 0))) out.resize(size_t(std::max(width, 0)));
  areas.select(selected);
  return emptyDrops;
}

// Inserts the line's control codes, each before its column and shifted by the codes before it.  With
// `translate` a printer code is the current printer's code of its number, and the new-page code is
// not inserted but answered (true); without it every code goes in as it stands.
bool insertCodes(std::string& line, std::string_view entries, bool translate) {
  bool newPage = false;
  long shift = 0;
  for (size_t k = 0; k < 6 && 7 * k + 3 <= entries.size(); ++k) {
    const std::string_view entry = entries.substr(7 * k, 7);
    const long column = static_cast<long>(rt::VAL(entry.substr(0, 3)).numOr(0));
    if (column == 0) break;
    std::string code(entry.substr(3));
    if (translate && code.size() >= 3 && code[0] == kDriverCode && code[1] == kDriverCode) {
      const int slot = static_cast<unsigned char>(code[2]);
      if (slot == kNewPageCode) {
        newPage = true;
        continue;
      }
      code = PRNPARGET(slot);
    }
    const size_t at = static_cast<size_t>(std::clamp(column - 1 + shift, 0L, static_cast<long>(line.size())));
    line.insert(at, code);
    shift += static_cast<long>(code.size());
  }
  return newPage;
}

std::string lineTextOf(db::Table& lines) { return fieldText(lines, "LINIA"); }

// The device is the Windows printer of the definition: field 1 holds its name, or the file form
// of its name under which selecting a printer notes it.
bool deviceIsDefinitionPrinter() {
  const std::string device = rt::UPPER(rt::ALLTRIM(PRNCONFGET(1).textOr()));
  const std::string printer = rt::UPPER(rt::ALLTRIM(PRNCONFGET(11).textOr()));
  return !printer.empty() && (device == printer || device == printer + ".PRN");
}

// The bitmaps of the page whose first form line is `first`, under the text or over it.
void drawBitmaps(bool under, int first) {
  db::Table* t = workAreas().tableIn(kBitmapTable);
  if (t == nullptr || installedPrinter() == nullptr) return;
  const int perPage = number("F_LW");
  const int cycle = std::max(1, perPage + 1);
  const uint32_t kept = t->recNo();
  const int flag = t->fieldIndex("UNDER_TXT");
  for (t->goTop(); !t->eof(); t->skip(1)) {
    if ((flag >= 0 && t->get(flag).logicalOr(false)) != under) continue;
    const int top = fieldNumber(*t, "TOP");
    if (top < first || top > first + perPage) continue;
    // A pipe or a device named as a picture would hold the print for ever.
    const std::string file = rt::TRIM(fieldText(*t, "PATHF"));
    if (!os::isOrdinaryFile(file)) continue;
    const int row = ((top - 1) % cycle + cycle) % cycle + 1;
    PRNDRAWBMP(file, fieldNumber(*t, "LEFT"), row, fieldNumber(*t, "WIDTH_CH"), fieldNumber(*t, "HEIGHT_CH"));
  }
  t->goTo(kept);
}

// Paper for the next page: with automatic feed at once, else the user's word; Esc gives up as
// "Rezygnacja" does.
bool paperForNextPage() {
  if (PRNCONFGET(5).logicalOr(false)) return true;
  return MYALERT(rt::Value("Proszę założyć papier na drukarkę"_cp852),
                 rt::arrayOf({rt::Value("Kontynuacja"), rt::Value("Rezygnacja")})) == 1;
}

// The form's own tables in the work areas from the caller's on (the form's areas left out); false
// after telling the user when one is missing.
bool openOwnTables(int from, const rt::Value& key) {
  db::WorkAreas& areas = workAreas();
  std::vector<int> opened;
  int area = from;
  for (int n = 1; n <= 4; ++n) {
    const std::string table = rt::ALLTRIM(text("F_ZB" + std::to_string(n)));
    if (table.empty()) break;
    const std::string index = rt::ALLTRIM(text("F_IND" + std::to_string(n)));
    while (area == kLineArea || area == kBitmapTable) ++area;
    if (area > db::WorkAreas::kAreaCount) return false;
    const std::string dbf = table + ".DBF", ntx = index + ".NTX";
    const bool present = os::isOrdinaryFile(dbf) && (index.empty() || os::isOrdinaryFile(ntx));
    if (!present) {
      KOMENT("Brak zbioru "_cp852 + dbf + " lub " + ntx + ".", std::nullopt, true);
      return false;
    }
    if (!openShared(area, dbf)) return false;
    if (!index.empty() && rt::guarded([&] {
          areas.orders(area).add(ntx);
          areas.orders(area).setOrder(1);
        })) {
      KOMENT("Brak zbioru "_cp852 + dbf + " lub " + ntx + ".", std::nullopt, true);
      return false;
    }
    opened.push_back(area++);
  }
  for (size_t n = 1; n <= std::min<size_t>(3, opened.size()); ++n) {
    const std::string keyText = rt::ALLTRIM(text("F_KREL" + std::to_string(n)));
    const std::string child = rt::ALLTRIM(text("F_REL" + std::to_string(n)));
    const int childArea = child.empty() ? 0 : areas.aliasArea(rt::UPPER(child));
    if (keyText.empty() || childArea <= 0) continue;
    areas.select(opened[n - 1]);
    if (const rt::ErrorRef e = rt::guarded([&] { areas.setRelation(childArea, keyText); }))
      reportFailedField(0, 0, keyText, e);
  }
  areas.select(opened.empty() ? from : opened.front());
  if (opened.empty()) {
    rt::Variables::assign("S_PCH", rt::Value("3"));
  } else if (key.isText()) {
    db::Table& t = areas.current();
    areas.orders().seek(key);
    if (t.eof()) t.goTop();
  }
  return true;
}

// Closes what W_FORM opened, whatever way it ends.
struct FormClose {
  bool printerOpened = false;
  bool ownTables = false;
  int callerArea = 0;
  ~FormClose() {
    if (ownTables) {
      DBCLOSEANY();
    } else {
      workAreas().close(kLineArea);
      KVORCLOSE(rt::Value(kBitmapTable));
    }
    if (printerOpened) WINENDPRN();
    workAreas().select(callerArea);
    runningForm().clear();
  }
};

}  // namespace

void W_FORM(const std::string& form, const rt::Value& key) {
  rt::CallFrame frame("W_FORM");
  rt::Scope scope;
  db::WorkAreas& areas = workAreas();
  FormClose close;
  close.callerArea = areas.selected();
  runningForm() = form;
  declareFormVariables(scope);
  scope.declare("SEL1", rt::Value(close.callerArea));
  const int fullName[] = {16, 17, 18, 19, 20, 25, 26};
  for (int i = 0; i < 7; ++i) scope.declare(std::string("MEMUZYT") + char('A' + i), SETDRVRPAR(fullName[i]));
  const FormFiles files = splitForm(form);

  if (deviceIsDefinitionPrinter()) {
    if (!FRMWININITPRN()) return;
    close.printerOpened = true;
  }
  rt::Variables::assign("F_MAR", rt::Value(0));
  rt::Variables::assign("F_WYS", rt::Value(0));
  rt::Variables::assign("F_LW", rt::Value(PRNLENGTHPRN()));
  if (!os::isOrdinaryFile(files.variables())) {
    KOMENT("Brak zbioru "_cp852 + files.variables() + "!");
    return;
  }
  if (!readFormVariables(files)) {
    KOMENT("Zbiór "_cp852 + files.variables() + " jest uszkodzony"_cp852);
    return;
  }
  if (!openLineTable(files)) return;
  const int count = fieldCount();
  scope.declare("ZMMAX", rt::Value(count));
  scope.declare("DLUG", rt::Value(static_cast<int>(areas.tableIn(kLineArea)->recCount())));
  scope.declare("SZER", rt::Value(formWidth()));

  const rt::Value lift = rt::Variables::get("P_WYSUW");
  if (lift.isNumber()) rt::Variables::assign("F_WYS", lift);
  rt::Variables::assign("F_WYS", rt::Value(std::clamp(number("F_WYS"), 0, kMostMargin)));
  rt::Variables::assign("F_MAR", rt::Value(std::clamp(number("F_MAR"), 0, kMostMargin)));
  if (!rt::Variables::get("F_STRK").isNumber()) rt::Variables::assign("F_STRK", rt::Value(formWidth() / 2));
  scope.declare("FOPRN", PRNCONFGET(1));
  for (const char* flag : {"FOSER", "FODSTR", "F_STR"}) scope.declare(flag, rt::Value("N"));
  scope.declare("OTW", rt::Value(true));
  scope.declare("S_FPR", rt::Value(true));
  scope.declare("S_PCH", rt::Value("1"));
  declareFieldArrays(scope, count);

  if (os::isOrdinaryFile(files.bitmaps())) {
    const TableNames names{"[" + files.name + ".DBF", {"[" + files.name + ".NTX"}};
    KVOROPEN(kBitmapTable, "FORM_G", "E", &names,
             files.folder.empty() ? std::nullopt : std::optional<std::string>(files.folder));
    areas.select(close.callerArea);
  }
  if (rt::Variables::get("P_USE").isText()) {
    close.ownTables = true;
    if (!openOwnTables(close.callerArea, key)) return;
  }

  callReportHook("W_FORM1");
  const std::string device(PRNCONFGET(1).textOr());
  const std::string printer = text("FOPRN");
  const bool retarget = rt::UPPER(rt::ALLTRIM(device)) != rt::UPPER(rt::ALLTRIM(printer));
  const bool retargeted = retarget && USTAW_SETPRN(printer, true);
  if (rt::Variables::get("P_SER").isText()) {
    EMIFORM(rt::Variables::get("S_PCH"));
  } else {
    areas.select(kLineArea);
    WYDRFOR();
  }
  if (retargeted) USTAW_SETPRN(device, true);
}

void EMIFORM(const rt::Value& mode) {
  rt::CallFrame frame("EMIFORM");
  db::WorkAreas& areas = workAreas();
  if (rt::Variables::exists("S_PCH")) rt::Variables::assign("S_PCH", mode.isText() ? mode : rt::Value("1"));
  if (areas.used(kLineArea)) {
    areas.select(kLineArea);
    WYDRFOR();
  }
  const rt::Value caller = rt::Variables::get("SEL1");
  if (caller.isNumber()) areas.select(static_cast<int>(caller.num()));
}

bool WYDRFOR() {
  rt::CallFrame frame("WYDRFOR");
  db::WorkAreas& areas = workAreas();
  if (!areas.used()) return false;
  db::Table& lines = areas.current();
  rt::Scope scope;
  scope.declare("NZ", rt::Value("FR"));
  scope.declare("ZBS", rt::Value("FR"));
  scope.declare("T", rt::Value("D"));
  scope.declare("TWYB", rt::Value(" "));
  scope.declare("LW", rt::Value(1));
  scope.declare("LS", rt::Value(1));
  scope.declare("LP", rt::Value(0));
  scope.declare("NREK", rt::Value(static_cast<int>(lines.recNo())));
  const rt::Value& escape = scope.declare("ZN", rt::Value(0));
  scope.declare("NR_SP", rt::Value(0));
  if (deviceIsDefinitionPrinter()) PRNCONFGET(17, rt::Value(true));
  const bool document = PRNCONFGET(17).logicalOr(false);
  if (document) STARTPRINTDOC("Formularze");

  lines.goTop();
  int first = fieldNumber(lines, "NRLINII");
  bool stopped = !PRNREADY(text("FOPRN"));
  const bool started = !stopped;
  if (started) {
    SETDEVICE("SCREEN");
    stopped = !PAPIER();
  }
  if (started && !stopped) {
    KOMESC();
    SETDEVICE("PRINTER");
    WINDEVOUT(PRNPARGET(3));
    WINSETPRC(0, 0);
    WNAGFR();
    drawBitmaps(true, first);
    for (; !lines.eof() && !stopped; lines.skip(1)) {
      if (escapeConfirmed()) {
        stopped = true;
        break;
      }
      if (runNumber("LW") > number("F_LW") + 1) {
        drawBitmaps(false, first);
        WINDEVOUT(PRNPARGET(6));
        WINSETPRC(0, 0);
        first = fieldNumber(lines, "NRLINII");
        drawBitmaps(true, first);
        setRunNumber("LW", 1);
        setRunNumber("LS", runNumber("LS") + 1);
        SETDEVICE("SCREEN");
        const bool paper = paperForNextPage();
        if (paper) KOMESC();
        SETDEVICE("PRINTER");
        if (!paper) {
          stopped = true;
          break;
        }
        WNAGFR();
      }
      WLINFR();
      stopped = printerOutputFailed();
    }
    drawBitmaps(false, first);
  }
  stopped = stopped || printerOutputFailed();
  if (rt::Variables::get("UCIECZKA").isLogical()) rt::Variables::assign("UCIECZKA", rt::Value(stopped));
  if ((stopped || escape.numOr(0) == 27) && rt::Variables::exists("STWYDR"))
    rt::Variables::assign("STWYDR", rt::Value(true));
  if (started) {
    SETDEVICE("PRINTER");
    const bool pageEnd =
        text("FOSER") != "N" &&
        (text("FODSTR") == "T" || runNumber("LW") + number("DLUG") + number("F_WYS") > number("F_LW"));
    WINDEVOUT(PRNPARGET(4) + PRNPARGET(pageEnd ? 6 : 5));
  }
  SETDEVICE("SCREEN");
  lines.goTo(static_cast<uint32_t>(number("NREK")));
  KOMENT("");
  if (document) {
    ENDPRINTDOC();
    PRNCONFGET(17, rt::Value(false));
  }
  return !stopped && !printerFailed();
}

void WNAGFR() {
  setRunNumber("LW", WINPROW().value_or(0) + 1 + number("F_WYS"));
  if (text("F_STR") != "T") return;
  WINDEVPOS(runNumber("LW"), number("F_STRK"));
  WINDEVOUT(rt::LTRIM(rt::TRANSFORM(rt::Variables::get("LS"), "99999")));
  setRunNumber("LW", runNumber("LW") + 1);
}

void WLINFR() {
  rt::CallFrame frame("WLINFR");
  db::WorkAreas& areas = workAreas();
  if (!areas.used()) return;
  db::Table& lines = areas.current();
  const std::string mode = text("S_PCH");
  const int width = number("SZER");
  std::string out = mode == "2" ? std::string(size_t(std::max(width, 0)), ' ') : lineTextOf(lines);
  bool emptyDrops = false;
  if (mode == "1" || mode == "2") {
    emptyDrops = fillFields(out, static_cast<int>(lines.recNo()), width);
    const rt::Value prepared = rt::Variables::get("S_FPR");
    areas.select(prepared.isLogical() && !prepared.logical() ? kPreparedArea : kLineArea);
  }
  const bool newPage = insertCodes(out, fieldText(lines, "ZNAKI"), true);
  out = rt::TRIM(out);
  int row = runNumber("LW");
  if (!out.empty()) {
    WINDEVPOS(row, number("F_MAR"));
    FORMDEVOUT(out);
  }
  if (!out.empty() || !emptyDrops) ++row;
  // The page ends after this line: the next one finds the page full.
  if (newPage) row = std::max(row, number("F_LW") + 2);
  setRunNumber("LW", row);
}

rt::Value GETDEFHEADER(const std::string& form) {
  rt::CallFrame frame("GETDEFHEADER");
  rt::Scope scope;
  db::WorkAreas& areas = workAreas();
  const int caller = areas.selected();
  rt::ArrayRef result = rt::Array::make();
  declareFormVariables(scope);
  scope.declare("SEL1", rt::Value(caller));
  scope.declare("NR_SP", rt::Value(0));
  const FormFiles files = splitForm(form);
  if (!os::isOrdinaryFile(files.variables())) {
    MYALERT(
        rt::Value("Brak zbioru "_cp852 + files.stem('{') + ".mem.;Dalsze przetwarzanie niemożliwe."_cp852));
    return rt::Value(result);
  }
  runningForm() = form;
  if (readFormVariables(files) && openLineTable(files)) {
    const int width = formWidth();
    declareFieldArrays(scope, fieldCount());
    db::Table& lines = *areas.tableIn(kLineArea);
    for (lines.goTop(); !lines.eof(); lines.skip(1)) {
      std::string out = lineTextOf(lines);
      fillFields(out, static_cast<int>(lines.recNo()), width);
      insertCodes(out, fieldText(lines, "ZNAKI"), false);
      result->add(rt::Value(rt::TRIM(out)));
    }
  }
  runningForm().clear();
  areas.select(caller);
  return rt::Value(result);
}

std::string READFORM(const std::string& folder, const std::string& mask) {
  rt::CallFrame frame("READFORM");
  std::string path = folder;
  if (!path.ends_with('\\')) path += '\\';
  const auto listed = os::listDirectory(path + mask);
  std::vector<std::string> names;
  if (listed.ok()) {
    for (const os::DirEntry& entry : listed.value) {
      const size_t dot = entry.name.find_last_of('.');
      names.push_back(dot == std::string::npos ? entry.name : entry.name.substr(0, dot));
    }
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return rt::UPPER(a) < rt::UPPER(b); });
  names.erase(std::unique(names.begin(), names.end()), names.end());
  if (names.empty()) return "";
  std::string chosen = names.front();
  if (names.size() > 1) {
    rt::ArrayRef items = rt::Array::make();
    for (const std::string& name : names) items->add(rt::Value(name));
    AlertOptions options;
    options.fifth = rt::Value(1);
    const int picked = MYALERT(rt::Value("Wybierz:"), rt::Value(items), options);
    if (picked < 1 || picked > static_cast<int>(names.size())) return "";
    chosen = names[size_t(picked - 1)];
  }
  // The first character is the form's mark; the rest is the name, whole.
  return chosen.size() > 1 ? chosen.substr(1) : "";
}

void ZERF_ZM() {
  for (const char* name : {"F_ZMMAX", "F_ZM", "F_PI", "F_WI", "F_KO", "F_DR"})
    rt::Variables::assign(name, rt::Value(""));
}

void PROGSUMA() { callReportHook("PROGSUMA"); }

void registerFormRoutines() {
  rt::defineRoutine("W_FORM", [](rt::Args& a) {
    W_FORM(std::string(a[0].textOr()), a[1]);
    return rt::Value();
  });
  rt::defineRoutine("GETDEFHEADER", [](rt::Args& a) { return GETDEFHEADER(std::string(a[0].textOr())); });
  rt::defineRoutine("READFORM", [](rt::Args& a) {
    return rt::Value(READFORM(std::string(a[0].textOr()), std::string(a[1].textOr())));
  });
  rt::defineRoutine("ZERF_ZM", [](rt::Args&) {
    ZERF_ZM();
    return rt::Value();
  });
  rt::defineRoutine("WNAGFR", [](rt::Args&) {
    WNAGFR();
    return rt::Value();
  });
  rt::defineRoutine("WLINFR", [](rt::Args&) {
    WLINFR();
    return rt::Value();
  });
}

}  // namespace kvor
