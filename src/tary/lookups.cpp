/*
 * Fills a form field from a table and searches a table by its index key. TABKLAW goes by the
 * active field's name to pick a table and a list code; chooseFrom runs the list and hands back one
 * field of the chosen record, which TABKLAW puts into the form field. Table position, index order,
 * selected area, screen, colour and two hot keys are put back afterwards, so the form goes on
 * where it stood. The row routines DS_KP, DS_WA1 and DS_GC1 draw the current record between the
 * list's edges X_KP and X_KK and so rely on a running list. WYDSZUK works alone: it finds the
 * field behind the current key and seeks the value typed for it.
 */
#include "tary/lookups.h"

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/table_list.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "rt/codepage852.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/utf8_literal.h"
#include "rt/variables.h"
#include "tary/register_kit.h"
#include "tary/tables.h"
#include "term/keys.h"

namespace tary {

using namespace rt::utf8_literals;

namespace {

void put(int row, int col, const std::string& text) { kvor::scr().put(row, col, text); }

// What the list shows in a row: cut at the list's right edge.
void putInList(int row, int col, const std::string& text) {
  // The right edge belongs to the list, hence the + 1: with X_KK at 52 and col 50, three
  // characters fit. A column past the edge leaves no room and nothing is drawn.
  const int room = kvor::listInt("X_KK") - col + 1;
  if (room > 0) put(row, col, text.substr(0, size_t(room)));
}

// The looked-up table comes back to its record and order, so that a register editing a record of
// the same table (the groups register's own group field) writes where it meant to.
class KeptPosition {
 public:
  // record_ and order_ are read through table_, so table_ must stay declared before them; members
  // are initialised in the order of declaration. An area without a table gives zeros that are not
  // used later.
  explicit KeptPosition(int area)
      : table_(kvor::workAreas().tableIn(area)),
        record_(table_ ? table_->recNo() : 0),
        order_(table_ ? kvor::workAreas().orders(area).order() : 0),
        area_(area) {}
  // Puts back order and record only; the selected work area is left to the caller.
  ~KeptPosition() {
    if (!table_) return;
    kvor::workAreas().orders(area_).setOrder(order_);
    table_->goTo(record_);
  }
  // A copy would put the position back a second time, at the end of its own life.
  KeptPosition(const KeptPosition&) = delete;
  KeptPosition& operator=(const KeptPosition&) = delete;

 private:
  db::Table* table_;
  uint32_t record_;
  size_t order_;
  int area_;
};

// The percentage-code kind a field name stands for: "R_K_MAD" gives D, "R_K_CLO" C.
char codeKind(const std::string& name) { return name.size() > 6 && name[4] == 'M' ? name[6] : name[4]; }

// Runs the list over a table of the module; the chosen record's field, or nothing.
rt::Value chooseFrom(int area, const std::string& start, int right, const std::string& code,
                     const rt::Value& scope, const rt::Value& endCondition, const std::string& heading,
                     int searchLength, const char* helpKey, const char* taken) {
  // Nil stands both for a table that is not open and for a list left without a choice; the caller
  // leaves the field alone in either case.
  if (!kvor::workAreas().used(area)) return {};
  // Must come before the order is changed and the key sought, or it would remember the list's
  // position instead of the caller's.
  KeptPosition kept(area);
  kvor::workAreas().select(area);
  kvor::workAreas().orders().setOrder(1);
  if (!rt::TRIM(start).empty()) kvor::workAreas().orders().seek(rt::Value(start), true);
  kvor::ListOptions o;
  o.letterSearch = rt::Value(true);
  o.frame = rt::Value(true);
  o.hint = rt::Value(true);
  o.heading = rt::Value(heading);
  o.searchLength = rt::Value(searchLength);
  o.searchColumn = rt::Value(10);
  o.helpKey = rt::Value(helpKey);
  if (kvor::EWIDTAB(5, 10, 22, right, scope, endCondition, code, o) != 1) return {};
  // The value is read from the chosen record before the destructor of kept moves the table back.
  return fieldValue(taken);
}

bool isTransport(const rt::Value& code) { return code.textOr().substr(0, 1) == "T"; }

}  // namespace

void TABKLAW() {
  rt::CallFrame frame("TABKLAW");
  ui::GetRef field = kvor::GETACTIVE();
  if (!field) return;
  // Rows 2 to 23 are kept over the full width, and the same area is restored at the end.
  const std::string savedRows = kvor::scr().save(2, 0, 23, kvor::scr().maxCol());
  const int area = kvor::workAreas().selected();
  const rt::Value value = field->varGet();
  const std::string name = rt::UPPER(field->name);
  rt::Scope scope;
  scope.declare("X_IL", 0);
  scope.declare("PR", 0);
  scope.declare("PEL_STR", 0);
  term::HotKeys& hot = kvor::keys().hotKeys();
  // While the list runs, Tab and Alt+F1 have no hot-key action, so the look-up cannot start inside
  // itself. Their blocks are kept and set again on the way out.
  rt::BlockRef tab = hot.remove(term::K_TAB), altF1 = hot.remove(term::K_ALT_F1);
  const std::string previousColour = kvor::scr().setColour(kvor::colourVariable("C_S"));
  const std::string text(value.textOr());
  rt::Value chosen;
  if (name.rfind("R_K_", 0) == 0 && name.size() > 4) {
    const std::string k(1, codeKind(name));
    // The end condition "kod=robzz" names this variable, so it has to exist as long as the list
    // runs.
    scope.declare("ROBZZ", rt::Value(k));
    rt::Value kindScope(rt::makeBlock([k](rt::Args&) { return rt::Value(k); }));
    // Codes are stored with the kind letter in front, so the search starts from the letter plus
    // the field's text: kind D and "05" give "D05".
    chosen = chooseFrom(kCodes, k + text, 52, "KP", kindScope, rt::Value("kod=robzz"),
                        " KOD NAZWA" + std::string(25, ' ') + (k == "T" ? " STAWKA" : "PROCENT"), 8,
                        "_CEN_KOD", "KOD");
    // The form field holds the code without its kind letter: "D05" is put back as "05".
    if (chosen.isText()) chosen = rt::Value(rt::SUBSTR(chosen.text(), 2, 2));
  } else if (name.rfind("R_WALUTA", 0) == 0) {
    chosen = chooseFrom(kCurrencies, text, 56, "WA1", {}, {}, " KOD NAZWA WALUTY             KURS      DATA",
                        3, "_CEN_WAL", "WALUTA");
  } else if (name == "R_GRUPA" || name == "R_CENNIK" || name == "FGRUPA") {
    chosen = chooseFrom(kGroups, text, 56, "GC1", {}, {}, " GRUPA NAZWA GRUPY", 4, "_CEN_GRU", "GRUPA");
  }
  // Nil means no choice, or a field name that matches no list, and the field keeps its value.
  if (!chosen.isNil()) field->varPut(chosen);
  kvor::scr().setColour(previousColour);
  kvor::workAreas().select(area);
  kvor::scr().restore(2, 0, 23, kvor::scr().maxCol(), savedRows);
  hot.set(term::K_TAB, tab);
  hot.set(term::K_ALT_F1, altF1);
}

void WYDSZUK() {
  rt::CallFrame frame("WYDSZUK");
  if (!kvor::workAreas().used()) return;
  db::Table& t = kvor::workAreas().current();
  std::string key = rt::UPPER(kvor::workAreas().orders().keyText());
  std::string fieldName, prompt;
  // An index on SWW gets its own prompt; for other keys the field name is worked out from the key
  // expression.
  if (key.rfind("FIELD->SWW", 0) == 0) {
    fieldName = "SWW";
    prompt = "Podaj wartość indeksu"_utf8;
  } else {
    // "_FIELD->" has to go first; removing "FIELD->" first would leave its underscore in the name.
    // The first part of a compound key then counts: "_FIELD->KOD+_FIELD->OPIS" gives KOD.
    key = rt::STRTRAN(rt::STRTRAN(key, "_FIELD->"), "FIELD->");
    fieldName = rt::TRIM(key.substr(0, key.find('+')));
    if (fieldName.empty() && !t.layout().fields().empty()) fieldName = t.layout().fields()[0].name;
    prompt = "Podaj wartość klucza "_utf8 + fieldName;
  }
  const int i = t.fieldIndex(fieldName);
  // A key part that is not a plain field name, such as a function call, finds no field, and the
  // search ends without a question.
  if (i < 0) return;
  rt::Scope scope;
  // The blank value is as long as the field.
  rt::Value& wanted =
      scope.declare("SZ_KLUCZ", rt::Value(std::string(size_t(t.layout().fields()[size_t(i)].len), ' ')));
  // The block holds a reference to the variable, so the scope must outlive the dialog that uses
  // the block.
  auto block = rt::makeBlock([&wanted](rt::Args& a) {
    if (a.count() > 0) wanted = a[0];
    return wanted;
  });
  kvor::BGetRef get =
      kvor::ALERTGET(block, rt::Value("SZ_KLUCZ"), "@!", nullptr, nullptr, {}, {}, rt::Value("_WYDRSZUK"));
  // The prompt is put together in UTF-8 and converted as a whole here.
  if (kvor::MYALERT(rt::Value(rt::utf8ToCp852(prompt)), rt::Value(rt::Array::of({rt::Value(get)}))) != 1)
    return;
  kvor::workAreas().orders().seek(rt::Value(rt::TRIM(wanted.textOr())));
}

void registerLookupCallbacks() {
  auto row = [](rt::Args& a) { return static_cast<int>(a[0].numOr(0)); };
  rt::defineRoutine("TABKLAW", [](rt::Args&) { return TABKLAW(), rt::Value(); });
  rt::defineRoutine("WYDSZUK", [](rt::Args&) { return WYDSZUK(), rt::Value(); });
  rt::defineRoutine("DS_KP", [row](rt::Args& a) {
    const int r = row(a), left = kvor::listInt("X_KP");
    const rt::Value code = fieldValue("KOD");
    // Skips the kind letter, as TABKLAW does when it returns the code.
    putInList(r, left + 2, rt::SUBSTR(code.textOr(), 2, 2));
    putInList(r, left + 5, pictured(fieldValue("OPIS"), "@X"));
    // Codes beginning with T hold a rate, not a percentage, and so take the picture that follows
    // the home currency.
    putInList(r, left + 36,
              pictured(fieldValue("PROCENT"), pictureVariable(isTransport(code) ? "PICTRAN" : "PICPROC")));
    return rt::Value();
  });
  rt::defineRoutine("DS_WA1", [row](rt::Args& a) {
    const int r = row(a), left = kvor::listInt("X_KP");
    putInList(r, left + 1, pictured(fieldValue("WALUTA"), "XXX"));
    putInList(r, left + 5, pictured(fieldValue("NAZWA"), "@X"));
    putInList(r, left + 26, pictured(fieldValue("KURS"), pictureVariable("PICKURS")));
    putInList(r, left + 38, pictured(fieldValue("DATA"), "99.99.99"));
    return rt::Value();
  });
  rt::defineRoutine("DS_GC1", [row](rt::Args& a) {
    const int r = row(a), left = kvor::listInt("X_KP");
    putInList(r, left + 1, pictured(fieldValue("GRUPA"), "@X"));
    putInList(r, left + 7, pictured(fieldValue("NAZWA"), "@X"));
    return rt::Value();
  });
}

}  // namespace tary
