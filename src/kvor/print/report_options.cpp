/*
 * Runs the dialog that sets up a report before it is shown or printed, and applies the result to
 * the current work area. OBWYDR owns a Dialog on its stack; the menu branches change its settings
 * in place, PINFORM redraws the panel parts they touched, and publish mirrors the settings into
 * DEW_ variables for the program's hooks. Settings travel to and from disk as memory-variable
 * files: saveReportStandard writes them, and DEFWYD accepts a file whole or rejects it. Choosing
 * "Wykonaj" saves the default standard first, then sets the order and filter, moves to the top and
 * starts the summing.
 */
#include "kvor/print/report_options.h"

#include <algorithm>
#include <memory>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/base/upward_calls.h"
#include "kvor/data/work_area_access.h"
#include "kvor/print/printer_list.h"
#include "kvor/print/printer_record.h"
#include "kvor/print/report_run.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "kvor/screen/menus.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/regions.h"
#include "kvor/screen/title_lines.h"
#include "os/directory.h"
#include "os/files.h"
#include "os/mem_file.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/error.h"
#include "rt/expression.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "rt/variables.h"
#include "term/keys.h"
#include "ui/choice_list.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {

constexpr int kPanelTop = 4;
constexpr int kFilterBottom = 22;
constexpr int kFilterLeft = 2;
constexpr int kFilterRight = 43;
constexpr int kFirstRowLine = kPanelTop + 2;
constexpr int kFieldsLeft = 44;
constexpr int kFieldsRight = 78;

// A variable that holds no array gives an empty list, so callers test the size instead of the
// variable's type.
std::vector<std::string> texts(std::string_view variable) {
  std::vector<std::string> out;
  const rt::Value v = rt::Variables::get(variable);
  if (v.isArray())
    for (const rt::Value& item : v.array()->items()) out.push_back(std::string(item.textOr()));
  return out;
}

rt::Value textArray(const std::vector<std::string>& items) {
  rt::ArrayRef a = rt::Array::make();
  for (const std::string& s : items) a->add(rt::Value(s));
  return rt::Value(a);
}

// Six blanks mean that no standard is loaded; trimmed, they leave an empty name for DEFWYDZ to
// propose.
std::string blankName() { return std::string(6, ' '); }

// The type's position among TTYP (1-based), 0 when it is not there.
int typePosition(const std::string& type) {
  // Trailing blanks are trimmed on both sides, so a type padded to a fixed width still matches.
  const std::vector<std::string> types = texts("TTYP");
  for (size_t i = 0; i < types.size(); ++i)
    if (rt::TRIM(types[i]) == rt::TRIM(type)) return static_cast<int>(i + 1);
  return 0;
}

// A failure inside a standard's check is an answer, not a message: no handler sees it.
template <class F>
bool runsCleanly(F&& f) {
  rt::ErrorBlockGuard guard{rt::Value()};
  try {
    f();
    return true;
  } catch (const rt::ErrorException&) {
    return false;
  }
}

// The user filter joined to the program's.
struct AppliedFilter {
  // The two members express the same condition: the text for the work area to keep, the predicate
  // to test a record. Without a program filter and without user rows the text is empty.
  std::string text;
  std::function<bool()> predicate;
};

// With master "A=1" and user text "B=2" the joined text is "(A=1).and.(B=2)"; the parentheses keep
// an .or. inside either part from reaching into the other. A blank master leaves the user's filter
// alone.
AppliedFilter joinedFilter(const std::string& master, const ReportSettings& s,
                           const std::vector<FilterField>& fields) {
  const std::string own = filterText(s.rows, fields, s.caseSensitive);
  std::function<bool()> ownTest = filterPredicate(s.rows, fields, s.caseSensitive);
  if (rt::ALLTRIM(master).empty()) return {own, ownTest};
  // The program's expression is compiled once here and evaluated again at each test. The error of
  // a faulty expression is raised at this point, before a filter is set.
  rt::ExpressionRef program = rt::compileOrRaise(master);
  std::string text = "(" + master + ")" + (own.empty() ? "" : ".and.(" + own + ")");
  return {text, [program, ownTest] {
            // A result that is not logical counts as false. The user's test runs after the
            // program's has passed, and an empty one lets the record through.
            const rt::Value v = program->eval();
            return v.isLogical() && v.logical() && (!ownTest || ownTest());
          }};
}

// ---- the dialog ----

struct Dialog {
  // What the dialog's functions share and change in place. The rows in `s` refer to `fields` by
  // position counted from 1, so `fields` has to be filled before a standard is loaded and must
  // keep its order afterwards.
  std::string prefix;
  std::string master;
  bool printing = false;
  ReportSettings s;
  std::vector<FilterField> fields;
  int editing = -1;  // the row the editor marks, -1 none
};

// PINFORM takes just a part number, so it finds its dialog through this pointer. OBWYDR sets it
// and puts the former value back on leaving; while it is null PINFORM draws nothing.
Dialog*& activeDialog() {
  static Dialog* dialog = nullptr;
  return dialog;
}

// Field numbers count from 1. For 0, as in a row without a chosen field, or a number past the
// list, a shared empty field is returned, so callers need no test of their own.
const FilterField& fieldOf(const Dialog& d, const FilterRow& row) {
  static const FilterField none;
  return row.field >= 1 && size_t(row.field) <= d.fields.size() ? d.fields[size_t(row.field - 1)] : none;
}

std::string rowText(const Dialog& d, const FilterRow& row) {
  return rt::TRIM(fieldOf(d, row).name) + " " + rt::TRIM(row.relation) + " " +
         rt::ALLTRIM(rowValueText(row, fieldOf(d, row)));
}

void drawFilterBox(const Dialog& d) {
  const term::Attr frame = variablePair("C_S");
  scr().clear(kPanelTop, kFilterLeft, kFilterBottom, kFilterRight, frame);
  scr().box(kPanelTop, kFilterLeft, kFilterBottom, kFilterRight, std::string(term::kFrameSingle) + " ",
            frame);
  const std::string title = " F I L T R ";
  // Centres the title: the box is 42 columns wide and the title 11, so it starts (42 - 11) / 2 =
  // 15 columns in, at column 17.
  scr().put(kPanelTop, kFilterLeft + (kFilterRight - kFilterLeft + 1 - int(title.size())) / 2, title, frame);
  scr().put(kPanelTop + 1, kFilterLeft + 1,
            std::string(d.s.caseSensitive ? "[X]" : "[ ]") + " rozróżnianie wielkich i małych liter"_cp852,
            frame);
  for (size_t i = 0; i < d.s.rows.size(); ++i) {
    const FilterRow& row = d.s.rows[i];
    const int line = kFirstRowLine + static_cast<int>(i);
    if (d.editing == static_cast<int>(i)) scr().put(line, kFilterLeft + 1, ">", frame);
    // Inside the frame at columns 2 and 43 a row uses 3 for the mark, 4-5 for left parentheses,
    // 6-39 for the text, 40-41 for right parentheses and 42 for the connective. typeValue places
    // its field by the same columns.
    scr().put(line, 4, rt::PADR(row.left, 2), frame);
    scr().put(line, 6, rt::PADR(rowText(d, row), 34), frame);
    scr().put(line, 40, rt::PADR(row.right, 2), frame);
    scr().put(line, 42, std::string(1, row.connective), frame);
  }
  // The mark can also stand one line below the last row, on the place where a new row would go.
  if (d.editing == static_cast<int>(d.s.rows.size()))
    scr().put(kFirstRowLine + d.editing, kFilterLeft + 1, ">", frame);
}

std::string panelText(const Dialog& d, int part) {
  switch (part) {
    case 2:
      return "Skierowanie: " + std::string(d.printing ? "DRUKARKA" : "EKRAN");
    case 3:
      return "Standard: " + d.s.standard;
    case 4: {
      // The names in TOPTYP run parallel to the codes in TTYP. A type without a name there is
      // shown by its code.
      const std::vector<std::string> names = texts("TOPTYP");
      const int at = typePosition(d.s.type);
      return "Typ: " + rt::UPPER(at > 0 && size_t(at) <= names.size() ? names[size_t(at - 1)] : d.s.type);
    }
    case 5: {
      const std::vector<std::string> orders = texts("TSORT");
      return "Uporządk.wg.: "_cp852 +
             (d.s.order >= 1 && size_t(d.s.order) <= orders.size() ? orders[size_t(d.s.order - 1)] : "");
    }
    case 6:
      return d.printing ? "Zbiór: "_cp852 + std::string(PRNCONFGET(1).textOr()) : "Podsumowanie: " + d.s.sum;
    default:
      return "Waluta: " + std::string(callAbove("WALWYDRUKU").textOr());
  }
}

void drawField(const Dialog& d, int part) {
  const int top = kPanelTop + 3 * (part - 2);
  scr().clear(top, kFieldsLeft, top + 2, kFieldsRight, variablePair("C_S"));
  scr().box(top, kFieldsLeft, top + 2, kFieldsRight, std::string(term::kFrameSingle) + " ",
            variablePair("C_S"));
  scr().put(top + 1, kFieldsLeft + 2, rt::PADR(panelText(d, part), 31), variablePair("C_1"));
}

// The panel parts: 1 the filter box, 2 the destination, 3 the standard, 4 the type, 5 the order,
// 6 the summing or the printer device, 7 the currency.  (PINFORM)
void PINFORM(int part) {
  const Dialog* d = activeDialog();
  if (!d) return;
  // Part 0 redraws the whole panel.
  if (part == 0 || part == 1) drawFilterBox(*d);
  for (int p = 2; p <= 7; ++p)
    if (part == 0 || part == p) drawField(*d, p);
}

void showKeyLine(const std::string& keys) {
  // The same line holds the dialog's menu, so the key list covers it; OBWYDR clears the line
  // before it shows the menu again.
  const int row = static_cast<int>(callAbove("MW_LINIA").numOr(2));
  scr().clear(row, 0, row, scr().maxCol(), variablePair("C_S"));
  scr().put(row, 1, "Aktywne:     ", variablePair("C_S"));
  scr().put(row, 14, keys, variablePair("C_1"));
}

void clearMessage() { scr().clear(scr().maxRow(), 0, scr().maxRow(), scr().maxCol(), variablePair("C_K")); }

// A pick list over the items in a window of the alert; the chosen position or 0.
int pickFrom(const std::string& title, const std::vector<std::string>& items, int start) {
  // An empty list returns 0 at once, which callers take like a list left without a choice. A start
  // of 0, as a new row's field has, becomes 1.
  if (items.empty()) return 0;
  AlertOptions options;
  options.fifth = rt::Value(std::max(start, 1));
  options.trim = false;
  return MYALERT(rt::Value(title), textArray(items), options);
}

// ---- the filter editor ----

// The value field: width and picture as the field's type asks.
struct ValueField {
  int width = 10;
  std::string picture;
};

ValueField valueField(const FilterRow& row, const FilterField& field, int column) {
  ValueField f;
  if (row.type == 'D') {
    // With the relation "$ " a date row is compared by a two-digit number instead of a date;
    // emptyValue and typeValue make the same distinction and must change together with this.
    f.picture = row.relation == "$ " ? "99" : "99.99.99";
    f.width = static_cast<int>(f.picture.size());
    return f;
  }
  if (row.type == 'M') {
    f.width = 50;
    // The @S function scrolls a long text within the columns left up to the screen's edge: at
    // column 38 the 50 characters show through a window of 78 - 38 = 40.
    f.picture = "@S" + std::to_string(std::max(1, 78 - column)) + " " + std::string(size_t(f.width), 'X');
    return f;
  }
  rt::Value current;
  // The field is evaluated on the current record to learn how wide its values are. If that fails,
  // `current` stays nil and the width comes from the fallbacks below, with 1 as the least.
  runsCleanly([&] { current = rt::evalText(field.expression); });
  if (row.type == 'N') {
    const std::string shown = field.picture.empty() ? rt::STR(current.isNumber() ? current : rt::Value(0))
                                                    : rt::TRANSFORM(current, field.picture);
    f.width = std::max<int>(1, static_cast<int>(shown.size()));
    f.picture = field.picture.empty() ? std::string(size_t(f.width), '9') : field.picture;
    return f;
  }
  if (row.type == 'L') {
    f.width = 1;
    f.picture = "L";
    return f;
  }
  const std::string shown =
      field.picture.empty() ? std::string(current.textOr()) : rt::TRANSFORM(current, field.picture);
  f.width = std::max<int>(1, static_cast<int>(shown.size()));
  std::string picture = field.picture.empty() ? std::string(size_t(f.width), 'X') : field.picture;
  // A field that would run past the row's text area scrolls instead. At column 28 with width 20
  // the room is 38 - 28 = 10, so the picture becomes "@XS10 " and twenty X; the width stays 20, so
  // the full length can still be typed.
  if (column + f.width > 38) {
    const int room = std::max(1, 38 - column);
    picture =
        "@" + std::string(1, picture.empty() ? 'X' : picture[0]) + "S" + std::to_string(room) + " " + picture;
  }
  f.picture = picture;
  return f;
}

// The type of this value is also the measure by which typeValue decides whether a row's old value
// can be kept, so it has to match what the field's picture accepts.
rt::Value emptyValue(const FilterRow& row) {
  if (row.type == 'D' && row.relation == "$ ") return rt::Value(0);
  switch (row.type) {
    case 'N':
      return rt::Value(0);
    case 'D':
      return rt::Value(rt::Date());
    case 'L':
      return rt::Value(false);
    default:
      return rt::Value(std::string());
  }
}

// Types the value of the row in the field "fil"; false after Esc.
bool typeValue(Dialog& d, FilterRow& row, int line) {
  const FilterField& field = fieldOf(d, row);
  // Follows rowText: from column 6 come the name, a blank, the relation and a blank. Name "NAZWA"
  // and relation "=" give 6 + 5 + 1 + 2 = 14. Longer ones stop at 38, which leaves room for a
  // value before the parentheses at 40.
  const int column =
      std::min(6 + static_cast<int>(rt::TRIM(field.name).size() + rt::TRIM(row.relation).size()) + 2, 38);
  // The value is typed where the row shows it.
  scr().clear(line, column, line, 39, variablePair("C_S"));
  ValueField shape = valueField(row, field, column);
  rt::Value value = row.value;
  const bool month = row.type == 'D' && row.relation == "$ ";
  // A value left from another kind of row, or nil, would not fit the picture and is replaced by
  // the empty one.
  if (month ? !value.isNumber() : value.typeLetter() != emptyValue(row).typeLetter()) value = emptyValue(row);
  // Padding to the full width gives the field room for more characters than the old value had; the
  // blanks are trimmed again when the value is stored.
  if (value.isText()) value = rt::Value(rt::PADR(value.text(), shape.width));
  // The field edits the local `value`, so the row stays unchanged until the entry is confirmed.
  // The block holds a reference to that local and must not be called after this function returns.
  auto block = rt::makeBlock([&value](rt::Args& a) {
    if (a.count() > 0) value = a[0];
    return value;
  });
  BGetRef get = GETNEW(line, column, block, "FIL", shape.picture);
  GETCARGOPREPARE(*get, rt::Value("_WO_WARUNE"));
  showKeyLine("Strzałki Home End Del Backsp Ins ^Y ^U PgUp PgDn Enter Esc"_cp852);
  CMT("Wprowadź zawartość pola i zatwierdź klawiszem Enter."_cp852);
  READMODAL({get});
  if (keys().lastKey() == term::K_ESC) return false;
  row.value = value.isText() ? rt::Value(rt::TRIM(value.text())) : value;
  return true;
}

// Edits the row at `index` (a new row when it is the one after the last); false when a new row
// was abandoned.
bool editRow(Dialog& d, size_t index) {
  // The work is done on a copy of the row, stored at the very end. Esc in the value field
  // therefore drops a new field and relation of an existing row as well, while the function still
  // returns true.
  const bool fresh = index >= d.s.rows.size();
  FilterRow row = fresh ? FilterRow{} : d.s.rows[index];
  const int line = kFirstRowLine + static_cast<int>(index);
  std::vector<std::string> names;
  for (const FilterField& f : d.fields) names.push_back(f.name);
  const int field = pickFrom("Pole", names, row.field);
  // Leaving the field list ends the editing of a new row; for an existing one it keeps the field
  // and goes on to the relation.
  if (field == 0 && fresh) return false;
  // Relations and values depend on the field's type, so a change of field discards both.
  if (field > 0 && field != row.field) {
    row.field = field;
    row.type = filterFieldType(d.fields[size_t(field - 1)]);
    row.relation.clear();
    row.value = {};
  }
  const std::vector<RelationChoice> relations = relationChoices(row.type);
  std::vector<std::string> relationTexts;
  int current = 1;
  for (size_t i = 0; i < relations.size(); ++i) {
    relationTexts.push_back(relations[i].text);
    if (relations[i].relation == row.relation) current = static_cast<int>(i + 1);
  }
  const int relation = pickFrom("Relacja", relationTexts, current);
  if (relation > 0) {
    const bool wasMonth = row.type == 'D' && row.relation == "$ ";
    row.relation = relations[size_t(relation - 1)].relation;
    // Going to or from the "$ " relation of a date switches the value between a number and a date,
    // so the old value cannot stay.
    if (wasMonth != (row.type == 'D' && row.relation == "$ ")) row.value = {};
  }
  if (fresh || row.value.isNil()) row.value = emptyValue(row);
  if (fresh) {
    if (d.s.rows.size() >= size_t(kFilterRowsMax)) return false;
    // The new row is added before its value is typed so that the box shows its field and relation
    // beside the entry; Esc takes it off again.
    d.s.rows.push_back(row);
    drawFilterBox(d);
  }
  if (!typeValue(d, row, line)) {
    if (fresh) d.s.rows.pop_back();
    return !fresh;
  }
  d.s.rows[index] = row;
  return true;
}

void filterMessage() {
  CMT("Strzałki pionowe-wybór pozycji. Strzałka w prawo-aktualizacja. F2-rozróżnianie"_cp852);
}

// The F6 menu of the editor: the key its choice stands for, 0 after Esc.
int editorMenuKey() {
  // The two lists run parallel. Choice 4, "Kasowanie lewego nawiasu", returns '9', and the editor
  // then handles it exactly like the typed key.
  const std::vector<std::string> items = {"& łączone przez I"_cp852, "U łączone przez LUB"_cp852,
                                          "( Lewy nawias",           "  Kasowanie lewego nawiasu",
                                          ") Prawy nawias",          "  Kasowanie prawego nawiasu"};
  const int keysOf[] = {'&', '+', '(', '9', ')', '0'};
  const int choice = pickFrom("", items, 1);
  return choice > 0 ? keysOf[choice - 1] : 0;
}

// The filter editor on the filter box.  (DEFWYDF)
void DEFWYDF(Dialog& d) {
  // Esc has to undo the whole session, so the rows and the case flag are copied before the first
  // change.
  const std::vector<FilterRow> before = d.s.rows;
  const bool caseBefore = d.s.caseSensitive;
  size_t at = 0;
  d.editing = 0;
  // With no rows there is nothing to move over, so the editor begins by asking for the first one.
  if (d.s.rows.empty()) {
    drawFilterBox(d);
    editRow(d, 0);
  }
  for (;;) {
    d.editing = static_cast<int>(at);
    drawFilterBox(d);
    showKeyLine("F2 Strzałki ( ) 9 0 & + F6 End  Esc "_cp852);
    filterMessage();
    int key = keys().inkeyHot(0);
    if (key == term::K_F6) key = editorMenuKey();
    // Taken anew on each pass, because adding or erasing rows can move them in memory. It is null
    // on the place after the last row, where the keys that change a row then do nothing.
    FilterRow* row = at < d.s.rows.size() ? &d.s.rows[at] : nullptr;
    if (key == term::K_ESC) {
      d.s.rows = before;
      d.s.caseSensitive = caseBefore;
      break;
    }
    if (key == term::K_F2) {
      d.s.caseSensitive = !d.s.caseSensitive;
    } else if (key == term::K_UP) {
      if (at > 0) --at;
    } else if (key == term::K_DOWN) {
      // The position may reach the place after the last row, where the right arrow adds one, but
      // stays below kFilterRowsMax.
      if (at < d.s.rows.size() && at + 1 < size_t(kFilterRowsMax)) ++at;
    } else if (key == term::K_RIGHT) {
      // When a new row was abandoned the mark returns to the last existing row.
      if (!editRow(d, at) && at > 0 && at >= d.s.rows.size()) --at;
    } else if (key == term::K_DEL && row) {
      d.s.rows.erase(d.s.rows.begin() + static_cast<long>(at));
    } else if (row && (key == '(' || key == '9')) {
      // At most two parentheses are kept on each side, as many as the two columns in the box can
      // show.
      if (key == '(' && row->left.size() < 2) row->left += "(";
      if (key == '9' && !row->left.empty()) row->left.pop_back();
    } else if (row && (key == ')' || key == '0')) {
      if (key == ')' && row->right.size() < 2) row->right += ")";
      if (key == '0' && !row->right.empty()) row->right.pop_back();
    } else if (row && (key == '&' || key == '+')) {
      row->connective = key == '&' ? '&' : 'U';
    } else if (key == term::K_END) {
      // The checks work on a copy, which becomes the filter once both have passed. After a failed
      // check the rows stay as they were typed and the editing goes on.
      std::vector<FilterRow> rows = d.s.rows;
      if (checkParentheses(rows) != FilterCheck::Ok) {
        KOMENT("Błędne ustawienie nawiasów !!"_cp852, warningSeconds(), true);
        continue;
      }
      if (SPRLUB(rows) != FilterCheck::Ok) {
        KOMENT("Błędnie zdefiniowane relacje !"_cp852, warningSeconds(), true);
        continue;
      }
      d.s.rows = rows;
      break;
    }
  }
  d.editing = -1;
  clearMessage();
}

// ---- the standards ----

std::string defaultStandard(const Dialog& d) { return d.prefix + ".DEW"; }

void resetSettings(Dialog& d) {
  d.s = defaultReportSettings();
  d.s.standard = blankName();
}

// A standard that cannot be loaded resets the settings to the defaults instead of leaving the
// former ones in force.
void loadStandard(Dialog& d, const std::string& name) {
  KOMENT("Wczytywanie zbioru " + name + "...");
  std::optional<ReportSettings> loaded = DEFWYD(name, d.fields);
  if (loaded)
    d.s = *loaded;
  else
    resetSettings(d);
  clearMessage();
}

// The user function of the standards list: Enter chooses, Esc leaves, Del asks to erase the
// highlighted standard.  (NWYBUZ1)
ui::ChoiceAnswer NWYBUZ1(ui::ChoiceState& state, bool& erase) {
  if (state.mode == ui::ChoiceMode::NoItem) return ui::ChoiceAnswer::Abort;
  if (state.mode != ui::ChoiceMode::KeyException) return ui::ChoiceAnswer::Continue;
  if (state.key == term::K_ENTER) return ui::ChoiceAnswer::Select;
  if (state.key == term::K_ESC) return ui::ChoiceAnswer::Abort;
  // The first item is the reset, not a file, so Del has no effect on it. Select carries nothing
  // but the position; `erase` tells DEFWYDS which of the two actions was meant.
  if (state.key == term::K_DEL && state.current > 1) {
    erase = true;
    return ui::ChoiceAnswer::Select;
  }
  return ui::ChoiceAnswer::Continue;
}

// A framed list at the panel's right; the chosen item or 0.
int framedList(const std::vector<std::string>& items, int start, const ui::ChoiceList::UserFunction& user,
               int left = 50) {
  int width = 0;
  for (const std::string& s : items) width = std::max(width, static_cast<int>(s.size()));
  // The list shows at most 22 - 4 - 1 = 17 items at a time. A longest item of 12 characters at
  // left 50 puts the right frame at 63, leaving columns 51 to 62 inside.
  const int rows = std::min<int>(static_cast<int>(items.size()), kFilterBottom - kPanelTop - 1);
  const int top = kPanelTop + 1, bottom = top + rows + 1,
            right = std::min(scr().maxCol() - 1, left + width + 1);
  const rt::Value region = SSCREEN(rt::Value(top), rt::Value(left), rt::Value(bottom), rt::Value(right));
  scr().clear(top, left, bottom, right, variablePair("C_R"));
  scr().box(top, left, bottom, right, term::kFrameDouble, variablePair("C_R"));
  ui::ChoiceList list(top + 1, left + 1, bottom - 1, right - 1, items);
  list.setStart(std::max(1, start));
  list.setUserFunction(user);
  const std::string colour = scr().setColour(colourVariable("C_R"));
  const int chosen = list.run();
  scr().setColour(colour);
  RSCREEN(region);
  return chosen;
}

// The standards list.  (DEFWYDS)
void DEFWYDS(Dialog& d) {
  // After Del the list is read again from the directory and shown anew, whatever the answer to the
  // question was; a choice or Esc ends the loop.
  for (;;) {
    KOMENT("Wczytywanie zdefiniowanych standardów..."_cp852);
    std::vector<std::string> names = reportStandards(d.prefix);
    std::vector<std::string> items = {"Zerowanie warunków"_cp852};
    items.insert(items.end(), names.begin(), names.end());
    clearMessage();
    showKeyLine("Del");
    bool erase = false;
    const int chosen = framedList(items, 1, [&erase](ui::ChoiceState& s) { return NWYBUZ1(s, erase); });
    if (chosen == 0) return;
    if (erase) {
      // Item 1 is the reset, so item 2 is names[0]: hence the minus 2 here and below.
      if (TKASOW()) os::eraseFile(names[size_t(chosen - 2)]);
      continue;
    }
    if (chosen == 1)
      resetSettings(d);
    else
      loadStandard(d, names[size_t(chosen - 2)]);
    return;
  }
}

// "Zapis": asks for the name and saves the standard.  (DEFWYDZ)
void DEFWYDZ(Dialog& d) {
  std::string proposal = rt::TRIM(d.s.standard);
  // From "ABJAN.DEW" the first two characters go as the prefix and the dot ends the rest, which
  // proposes "JAN". This counts on prefixes of two characters. A name of two characters or fewer
  // gives an empty proposal.
  proposal = proposal.size() > 2 ? proposal.substr(2) : "";
  if (const size_t dot = proposal.find('.'); dot != std::string::npos) proposal.resize(dot);
  std::string name = rt::PADR(proposal, 6);
  const int row = 12, left = 20;
  const std::string prompt = "Nazwa standardu: ";
  const rt::Value region =
      SSCREEN(rt::Value(row - 1), rt::Value(left), rt::Value(row + 1), rt::Value(left + 34));
  scr().clear(row - 1, left, row + 1, left + 34, variablePair("C_S"));
  scr().box(row - 1, left, row + 1, left + 34, term::kFrameDouble, variablePair("C_S"));
  scr().put(row, left + 2, prompt, variablePair("C_S"));
  scr().put(row, left + 2 + int(prompt.size()), d.prefix, variablePair("C_I"));
  auto block = rt::makeBlock([&name](rt::Args& a) {
    if (a.count() > 0 && a[0].isText()) name = a[0].text();
    return rt::Value(name);
  });
  BGetRef get = GETNEW(row, left + 2 + int(prompt.size() + d.prefix.size()), block, "ZBIOR1", "@! NNNNNN");
  GETCARGOPREPARE(*get, rt::Value("_WO_ZBIOR"));
  CMT("Wprowadź nową nazwę zbioru"_cp852);
  READMODAL({get});
  // The last key is read before anything else can change it.
  const bool accepted = keys().lastKey() != term::K_ESC;
  RSCREEN(region);
  clearMessage();
  if (!accepted) return;
  // A name left blank gives the prefix and ".DEW", which is the default standard's own name, so
  // that file is the one written.
  const std::string fileName = d.prefix + rt::TRIM(name) + ".DEW";
  KOMENT("Zapisywanie zbioru...");
  // The panel takes the new name when the save returned 0; after a failure the settings keep the
  // old one.
  if (saveReportStandard(fileName, d.s, d.fields) == 0) d.s.standard = fileName;
  clearMessage();
}

// The user function of the type list: the highlighted type's description beside it.  (PROGINFO)
ui::ChoiceAnswer PROGINFO(ui::ChoiceState& state) {
  // The description is drawn before the mode is looked at, so it follows the highlight on each
  // call. Eight padded lines of 23 columns are written every time, which wipes the rest of a
  // longer text shown before.
  const std::vector<std::string> descriptions = texts("TINF");
  const std::string text = state.current >= 1 && size_t(state.current) <= descriptions.size()
                               ? descriptions[size_t(state.current - 1)]
                               : "";
  const std::vector<std::string> lines = wrapText(text, 23);
  for (int i = 0; i < 8; ++i)
    scr().put(11 + i, 20, rt::PADR(size_t(i) < lines.size() ? lines[size_t(i)] : "", 23),
              variablePair("C_S"));
  if (state.mode == ui::ChoiceMode::NoItem) return ui::ChoiceAnswer::Abort;
  if (state.mode != ui::ChoiceMode::KeyException) return ui::ChoiceAnswer::Continue;
  if (state.key == term::K_ENTER) return ui::ChoiceAnswer::Select;
  if (state.key == term::K_ESC) return ui::ChoiceAnswer::Abort;
  return ui::ChoiceAnswer::GoToLetter;
}

void chooseType(Dialog& d) {
  const std::vector<std::string> names = texts("TOPTYP"), types = texts("TTYP");
  if (names.empty() || types.empty()) return;
  const rt::Value region = SSCREEN(rt::Value(11), rt::Value(20), rt::Value(18), rt::Value(42));
  const int chosen = framedList(names, typePosition(d.s.type), PROGINFO);
  RSCREEN(region);
  // The names are shown but the code at the same position is stored; a name without a code changes
  // nothing.
  if (chosen > 0 && size_t(chosen) <= types.size()) d.s.type = types[size_t(chosen - 1)];
}

void chooseOrder(Dialog& d) {
  const int chosen = pickFrom("", texts("TSORT"), d.s.order);
  if (chosen > 0) d.s.order = chosen;
}

void chooseCurrency() {
  const rt::Value list = callAbove("WALUTYLISTA");
  // The list has to hold two arrays, names first and codes second, matched by position; in other
  // cases the currency stays as it is.
  if (!list.isArray() || list.array()->size() < 2) return;
  const rt::Value names = list.array()->get(1), codes = list.array()->get(2);
  if (!names.isArray() || !codes.isArray()) return;
  const std::string current = rt::TRIM(callAbove("WALWYDRUKU").textOr());
  int start = 1;
  for (size_t i = 1; i <= codes.array()->size(); ++i)
    if (rt::TRIM(codes.array()->get(i).textOr()) == current) start = static_cast<int>(i);
  AlertOptions options;
  options.fifth = rt::Value(start);
  const int chosen = MYALERT(rt::Value("Wybierz walutę wydruku:"_cp852), names, options);
  // The same routine gives the current code when called without an argument and receives the new
  // one here.
  if (chosen > 0) callAbove("WALWYDRUKU", {codes.array()->get(size_t(chosen))});
}

// The settings as the dialog's variables, for the program's hooks.
void publish(rt::Scope& scope, const Dialog& d) {
  // A variable that already exists is assigned, so a calling program that declared it sees the
  // choice; the others are declared in the scope OBWYDR passes in.
  const std::pair<const char*, rt::Value> values[] = {
      {"DEW_WERS", rt::Value(d.s.type)},
      {"DEW_SORT", rt::Value(d.s.order)},
      {"DEW_FILTR", rt::Value(filterText(d.s.rows, d.fields, d.s.caseSensitive))},
      {"DEW_FCASE", rt::Value(d.s.caseSensitive)},
      {"DEW_SUM", rt::Value(d.s.sum)}};
  for (const auto& [name, value] : values) {
    if (rt::Variables::exists(name))
      rt::Variables::assign(name, value);
    else
      scope.declare(name, value);
  }
}

void goTop() {
  if (workAreas().used()) workAreas().current().goTop();
}

void titleLines() {
  const rt::Value kept = SSCREEN(rt::Value(2), rt::Value(0), rt::Value(2), rt::Value(71));
  RAMA();
  RSCREEN(kept);
}

// "Wykonaj": the settings become the default standard and are applied to the work area.
void execute(rt::Scope& scope, Dialog& d) {
  // Saved before anything is applied, so the next dialog with this prefix opens with these
  // settings.
  saveReportStandard(defaultStandard(d), d.s, d.fields);
  publish(scope, d);
  rt::Variables::assign("NZ", rt::Value(d.s.type));
  const std::vector<std::string> orders = texts("TSORT");
  // The order is set when it has both a text in TSORT and an open order in the work area; a number
  // from an older standard may have neither, and then the active order stays.
  if (workAreas().used() && d.s.order >= 1 && size_t(d.s.order) <= orders.size() &&
      size_t(d.s.order) <= workAreas().orders(0).count())
    workAreas().orders(0).setOrder(size_t(d.s.order));
  KOMENT("Zakładanie filtra..."_cp852);
  if (workAreas().used()) {
    AppliedFilter filter = joinedFilter(d.master, d.s, d.fields);
    if (filter.text.empty())
      workAreas().setFilter("");
    else
      workAreas().setFilter(filter.predicate, filter.text);
  }
  if (d.printing) JAKIFILTR(FLT2NPOCZ(d.s.rows, d.fields));
  // Setting a filter does not move the record pointer, so without this the work area could still
  // stand on a record the filter excludes.
  goTop();
  if (!d.printing && d.s.sum == "TAK") {
    WYDLIBSUM(rt::Value(true));
    KOMENT("Sumowanie...");
    callReportHook("PROGSUMA");
    // The hook may have moved through the records while summing, so the report's start is set
    // again.
    goTop();
  } else {
    WYDLIBSUM(rt::Value(false));
  }
  clearMessage();
  if (!d.printing) titleLines();
}

}  // namespace

ReportSettings defaultReportSettings() {
  ReportSettings s;
  const std::vector<std::string> types = texts("TTYP");
  s.type = types.empty() ? std::string(rt::Variables::get("ZBS").textOr()) : types.front();
  // An order of 0, the natural one, becomes 1, since the choices in TSORT count from 1.
  s.order = workAreas().used() ? std::max<int>(1, static_cast<int>(workAreas().orders(0).order())) : 1;
  s.standard = blankName();
  return s;
}

int saveReportStandard(const std::string& fileName, const ReportSettings& s,
                       const std::vector<FilterField>& fields) {
  // The settings become variables in a scope of their own, which hide the dialog's variables of
  // the same names while the file is written by the mask "dew_*".
  rt::Scope scope;
  scope.declare("DEW_WERS", rt::Value(s.type));
  // The order is stored as text, and DEFWYD rejects a file where it has another type.
  scope.declare("DEW_SORT", rt::Value(std::to_string(s.order)));
  scope.declare("DEW_FILTR", rt::Value(filterText(s.rows, fields, s.caseSensitive)));
  scope.declare("DEW_FCASE", rt::Value(s.caseSensitive));
  scope.declare("DEW_SUM", rt::Value(s.sum));
  for (size_t i = 0; i < s.rows.size(); ++i)
    scope.declare("DEW_FIL" + std::to_string(i + 1), rt::Value(encodeFilterRow(s.rows[i])));
  // A "!" closes the rows: two rows give DEW_FIL1 and DEW_FIL2, with the mark in DEW_FIL3.
  scope.declare("DEW_FIL" + std::to_string(s.rows.size() + 1), rt::Value("!"));
  return os::saveMemFile(fileName, "dew_*");
}

// Nothing of the dialog changes here: the settings are built apart and returned whole, or nullopt
// at the first thing that does not fit, so a caller never gets half a standard.
std::optional<ReportSettings> DEFWYD(const std::string& fileName, const std::vector<FilterField>& fields) {
  if (!os::isOrdinaryFile(fileName)) return std::nullopt;
  auto bytes = os::readFile(fileName, os::kMemFileLimit);
  if (!bytes.ok()) return std::nullopt;
  std::vector<rt::MemVariable> variables;
  if (!runsCleanly([&] { variables = rt::decodeMem(bytes.value, fileName); })) return std::nullopt;

  ReportSettings s = defaultReportSettings();
  // An order or case flag missing from the file counts as 0 or false, and is not taken from the
  // work area as the defaults are.
  s.order = 0;
  s.caseSensitive = false;
  for (const auto& [name, value] : variables) {
    if (name == "DEW_WERS") {
      if (!value.isText()) return std::nullopt;
      s.type = value.text();
    } else if (name == "DEW_SORT") {
      if (!value.isText()) return std::nullopt;
      s.order = static_cast<int>(rt::VAL(rt::ALLTRIM(value.text())).numOr(0));
    } else if (name == "DEW_FCASE") {
      if (!value.isLogical()) return std::nullopt;
      s.caseSensitive = value.logical();
    } else if (name == "DEW_SUM") {
      if (!value.isText()) return std::nullopt;
      s.sum = value.text();
    }
  }
  if (rt::TRIM(s.type).empty()) return std::nullopt;
  // A type the program does not list is refused, but just when it has a list at all.
  if (rt::Variables::get("TTYP").isArray() && typePosition(s.type) == 0) return std::nullopt;
  std::optional<std::vector<FilterRow>> rows = decodeFilterRows(variables, fields);
  if (!rows) return std::nullopt;
  // The checks get a copy, so the settings keep the rows as they were decoded.
  std::vector<FilterRow> checked = *rows;
  if (checkParentheses(checked) != FilterCheck::Ok || SPRLUB(checked) != FilterCheck::Ok) return std::nullopt;
  s.rows = *rows;
  // Runs the filter once on the current record. The answer does not matter; a filter that raises
  // an error, for instance by comparing different types, rejects the standard here instead of
  // failing during the report.
  if (workAreas().used() && !runsCleanly([&] {
        if (auto test = filterPredicate(s.rows, fields, s.caseSensitive)) test();
      }))
    return std::nullopt;
  s.standard = fileName;
  return s;
}

std::vector<std::string> reportStandards(const std::string& prefix) {
  std::vector<std::string> names;
  auto listed = os::listDirectory(prefix + "*.DEW");
  // A directory that cannot be read gives an empty list, which leaves DEFWYDS with its reset item.
  if (!listed.ok()) return names;
  for (const os::DirEntry& e : listed.value) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  return names;
}

void ZEROTAB(ReportSettings& settings) { settings.rows.clear(); }

bool TKASOW() {
  // Just the first answer is a yes; leaving the question counts as a no.
  return MYALERT(rt::Value("Kasować?"_cp852), rt::arrayOf({rt::Value("TAK"), rt::Value("NIE")})) == 1;
}

void OBWYDR(const std::string& prefix, const std::string& master) {
  rt::CallFrame frame("OBWYDR");
  rt::Scope scope;
  Dialog d;
  d.prefix = prefix;
  d.master = master;
  d.printing = rt::TRIM(rt::Variables::get("T").textOr()) == "D";
  d.fields = reportFilterFields();
  // KONIEC tells the caller how the dialog ended: it stays false after "Wykonaj" and is set to
  // true when the dialog is given up.
  rt::Variables::assign("KONIEC", rt::Value(false));

  // The positions are the case numbers of the switch below, 9 being the way out, and the help keys
  // follow the same order; an item inserted here shifts all three.
  std::vector<std::string> items = {"Wykonaj",
                                    "Standard",
                                    "Filtr",
                                    "Uporządkowanie"_cp852,
                                    "Typ",
                                    "Zapis",
                                    d.printing ? "Parametry" : "Podsumowanie",
                                    "Waluta",
                                    "Rezygnacja"};
  const rt::Value helpKeys =
      textArray({"_WO_WYKONA", "_WO_STANDA", "_WO_FILTR", "_WO_PORZĄD"_cp852, "_WO_TYP", "_WO_ZAPIS",
                 d.printing ? "_WO_PARAME" : "_WO_PODSUM", "_WO_WALUTA", "_WO_REZYGN"});

  resetSettings(d);
  // The PAM_ variables are set before the default standard is loaded, so they hold the plain
  // defaults and an empty filter, not the saved settings.
  rt::Variables::assign("PAM_SORT", rt::Value(d.s.order));
  rt::Variables::assign("PAM_FILTR", rt::Value(std::string()));
  rt::Variables::assign("PAM_WERS", rt::Value(d.s.type));
  if (os::exists(defaultStandard(d))) loadStandard(d, defaultStandard(d));
  publish(scope, d);

  Dialog* outer = activeDialog();
  activeDialog() = &d;
  // A destructor puts the outer dialog back on every way out, an exception included; otherwise the
  // pointer would go on pointing at a Dialog that no longer exists.
  struct Restore {
    Dialog* outer;
    ~Restore() { activeDialog() = outer; }
  } restore{outer};

  titleLines();
  callReportHook("PROGSUMA");
  PINFORM(0);
  clearMessage();
  const int row = static_cast<int>(callAbove("MW_LINIA").numOr(2));
  int last = 1;
  for (;;) {
    scr().clear(row, 0, row, scr().maxCol(), variablePair("C_S"));
    const int chosen = HACHOICE(row, 1, rt::Value(1), textArray(items), {}, rt::Value(last), helpKeys);
    if (chosen == 0 || chosen == 9) {
      rt::Variables::assign("KONIEC", rt::Value(true));
      break;
    }
    last = chosen;
    switch (chosen) {
      case 1:
        execute(scope, d);
        // execute has published the settings itself, so the return can skip the publish at the end
        // of the loop.
        return;
      case 2:
        DEFWYDS(d);
        PINFORM(0);
        break;
      case 3:
        DEFWYDF(d);
        PINFORM(1);
        break;
      case 4:
        chooseOrder(d);
        PINFORM(5);
        break;
      case 5:
        chooseType(d);
        PINFORM(0);
        break;
      case 6:
        DEFWYDZ(d);
        PINFORM(3);
        break;
      case 7:
        // Item 7 has two roles: the printer's parameters when printing, otherwise the switch
        // between summing and not.
        if (d.printing)
          PRNSETCONFIG();
        else
          d.s.sum = d.s.sum == "TAK" ? "NIE" : "TAK";
        PINFORM(0);
        break;
      default:
        chooseCurrency();
        PINFORM(7);
        break;
    }
    // Published after each choice, so that hooks called later find the variables in step with the
    // panel.
    publish(scope, d);
  }
}

void registerReportOptionRoutines() {
  // An argument left out by the caller arrives as nil instead of being read past the end of the
  // list.
  auto arg = [](rt::Args& a, size_t i) { return i < a.count() ? a[i] : rt::Value(); };
  rt::defineRoutine("OBWYDR", [arg](rt::Args& a) {
    OBWYDR(std::string(arg(a, 0).textOr()), std::string(arg(a, 1).textOr()));
    return rt::Value();
  });
  rt::defineRoutine("JAKIFILTR", [arg](rt::Args& a) { return JAKIFILTR(arg(a, 0)); });
  rt::defineRoutine("WYDLIBSUM", [arg](rt::Args& a) { return rt::Value(WYDLIBSUM(arg(a, 0))); });
  rt::defineRoutine("SETFONT", [arg](rt::Args& a) { return rt::Value(SETFONT(arg(a, 0))); });
  rt::defineRoutine("TKASOW", [](rt::Args&) { return rt::Value(TKASOW()); });
}

}  // namespace kvor
