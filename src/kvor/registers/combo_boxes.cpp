#include "kvor/registers/combo_boxes.h"

#include <algorithm>

#include "db/order_list.h"
#include "kvor/data/area_position.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/pick_lists.h"
#include "kvor/registers/table_lookups.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/buttons.h"
#include "kvor/screen/dialog_window.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/drop_down.h"
#include "kvor/screen/forms.h"
#include "rt/compare.h"
#include "rt/expression.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "term/keys.h"
#include "ui/browse.h"
#include "ui/table_cursor.h"
#include "ui/work_area_table.h"

namespace kvor {

namespace {

db::Table& table() { return workAreas().current(); }

bool hasIndex() {
  int area = workAreas().selected();
  return workAreas().used(area) && workAreas().orders(area).count() > 0;
}

// A value as the text it shows ("" for nothing).
std::string shown(const rt::Value& v) {
  if (v.isText()) return v.text();
  if (v.isNumber() || v.isDate() || v.isLogical()) return rt::TRANSFORM(v, "");
  return "";
}

rt::Value call(const rt::Value& block) { return block.isBlock() ? block.block()->call() : rt::Value(); }

std::string prefixOf(const rt::Value& prefix) { return prefix.isText() ? prefix.text() : ""; }

// Sets an index order when it is one the table has; false when it is not.
bool useOrder(const rt::Value& order) {
  if (!hasIndex() || !order.isNumber()) return false;
  const auto n = static_cast<size_t>(std::max(0.0, order.num()));
  if (n == 0 || n > workAreas().orders().count()) return false;
  workAreas().orders().setOrder(n);
  return true;
}

// Seeks in the current order; false at the end or without an index.
bool seekKey(const std::string& key, bool soft = false) {
  if (!hasIndex() || workAreas().orders().order() == 0) return false;
  return workAreas().orders().seek(rt::Value(key), soft) && !table().eof();
}

// Onto the first record whose key in the current order begins with the prefix.
bool firstOfPrefix(const std::string& prefix) {
  if (!hasIndex() || workAreas().orders().order() == 0) return false;
  workAreas().orders().seek(rt::Value(prefix), true);
  return currentKeyBegins(prefix);
}

// The blank record after the last one, where every field reads as blanks.
void toEmptyRecord() {
  table().goBottom();
  if (!table().eof()) table().skip(1);
}

// Puts the index order back, the record staying where the routine left it.
class KeepOrder {
 public:
  KeepOrder() : order_(hasIndex() ? workAreas().orders().order() : 0) {}
  ~KeepOrder() {
    if (hasIndex()) workAreas().orders().setOrder(order_);
  }

 private:
  size_t order_;
};

// The whole work-area position (area, record, order), put back at the end.
class KeepPosition {
 public:
  KeepPosition() : saved_(SAREA()) {}
  ~KeepPosition() { RAREA(rt::Value(saved_)); }

 private:
  rt::ArrayRef saved_;
};

// The form being read's field of that name (upper case, trimmed), when there is one.
ui::GetRef formField(const rt::Value& name) {
  if (!name.isText()) return nullptr;
  const std::string wanted = rt::UPPER(rt::ALLTRIM(name.text()));
  if (wanted.empty()) return nullptr;
  for (int i = 1;; ++i) {
    ui::GetRef f = GETFROMLIST(i);
    if (!f) return nullptr;
    if (rt::UPPER(rt::ALLTRIM(f->name)) == wanted) return f;
  }
}

// The combo box of that name remembers the value and edits under its own picture followed by "X".
void rememberInField(const rt::Value& name, const rt::Value& value) {
  ui::GetRef f = formField(name);
  if (!f) return;
  setCargoSlot(*f, kSlotButtonValue, value);
  rt::Value picture = cargoSlot(*f, kSlotComboPicture);
  // Setting the same picture again would read the buffer afresh and lose what is being typed.
  if (picture.isText() && f->picture() != picture.text() + "X") f->setPicture(picture.text() + "X");
}

// The description block is handed the value, so that it can describe a row just chosen.
std::string comboText(const std::string& text, const rt::Value& descriptionBlock, const rt::Value& value,
                      bool emptyValue) {
  std::string description =
      descriptionBlock.isBlock() ? shown(descriptionBlock.block()->call(value)) : std::string();
  if (emptyValue) description = rt::SPACE(static_cast<long long>(description.size()));
  return text + kComboSeparator + " " + description;
}

// The text before the separator and the separator with everything after it.
struct ComboParts {
  std::string text, tail;
};

ComboParts partsOf(const ui::Get& field) {
  const std::string& full = field.buffer();
  const size_t separator = full.find(kComboSeparator);
  if (separator == std::string::npos) return {full, ""};
  return {full.substr(0, separator), full.substr(separator)};
}

bool leaving(const ui::Get& field) {
  return field.exitState >= ui::kExitUp && field.exitState <= ui::kExitWrite;
}

// The text that must exist and was not found: the handler decides, NOTINLIST by default; false.
bool notFound(ui::Get& field, const rt::Value& handler, const std::string& text) {
  if (handler.isBlock()) {
    BGet* b = asBGet(field);
    handler.block()->call(b ? b->self() : rt::Value(), rt::Value(text));
  } else {
    NOTINLIST();
  }
  return false;
}

// --- arrays of rows ---

const rt::Value& rowAt(const rt::Value& rows, size_t i) {
  static const rt::Value nothing;
  return rows.isArray() ? rows.array()->get(i) : nothing;
}

size_t rowCount(const rt::Value& rows) { return rows.isArray() ? rows.array()->size() : 0; }

// Column n of a row; a row that is not an array is its own first column.
rt::Value cellOf(const rt::Value& row, const rt::Value& column) {
  if (!column.isNumber()) return {};
  const auto n = static_cast<size_t>(std::max(0.0, column.num()));
  if (row.isArray()) return row.array()->get(n);
  return n == 1 ? row : rt::Value();
}

// The value of row i: its value column, or the member i of the values array given in its place.
rt::Value valueOfRow(const ArrayCombo& combo, size_t i) {
  if (combo.valueColumn.isArray()) return combo.valueColumn.array()->get(i);
  return cellOf(rowAt(combo.rows, i), combo.valueColumn);
}

std::string textOfRow(const ArrayCombo& combo, size_t i) {
  return shown(cellOf(rowAt(combo.rows, i), combo.textColumn));
}

// The first row whose cell (as `of` gives it) begins with the text; 0 when none.
template <typename Of>
size_t firstRowBeginning(const ArrayCombo& combo, const std::string& text, Of of) {
  for (size_t i = 1; i <= rowCount(combo.rows); ++i) {
    rt::Value cell = of(i);
    if (cell.isText() && rt::textEquals(cell.text(), text, false)) return i;
  }
  return 0;
}

// The window row of the current record: half-way down, but lower when too few records of the
// prefix follow it to fill the window, and higher when too few precede it.
int middleRow(int rows, const std::string& prefix) {
  const uint32_t here = table().recNo();
  int after = 0, before = 0;
  for (table().skip(1); after < rows && currentKeyBegins(prefix); table().skip(1)) ++after;
  table().goTo(here);
  for (table().skip(-1); before < rows && !table().bof() && currentKeyBegins(prefix); table().skip(-1))
    ++before;
  table().goTo(here);
  const int lowest = std::max(1, before + 1), highest = std::max(1, rows - after);
  return std::min(std::max((rows + 1) / 2, highest), lowest);
}

}  // namespace

std::string DDDBDISPLAY(const rt::Value& valueBlock, const rt::Value& keyBlock, const rt::Value& textBlock,
                        const rt::Value& order, const rt::Value& secondOrder, const rt::Value& prefixArg) {
  KeepOrder kept;
  const std::string prefix = prefixOf(prefixArg);
  rt::Value value = call(valueBlock);
  useOrder(order);
  if (!seekKey(prefix + shown(value))) {
    useOrder(secondOrder);
    if (firstOfPrefix(prefix)) {
      value = call(keyBlock);
    } else {
      toEmptyRecord();
      value = rt::Value(rt::SPACE(static_cast<long long>(shown(call(keyBlock)).size())));
    }
    if (valueBlock.isBlock()) valueBlock.block()->call(value);
  }
  return "[" + shown(call(textBlock)) + "]v";
}

void DDDBEDIT(ui::Get& field, const rt::Value& valueBlock, const rt::Value& keyBlock,
              const rt::Value& textBlock, const rt::Value& valueOrder, const rt::Value& listOrder,
              const rt::Value& prefixArg) {
  field.setChanged(true);
  KeepOrder kept;
  const std::string prefix = prefixOf(prefixArg);
  if (!useOrder(listOrder)) {
    term::terminal().tone(100, 1);
    return;
  }
  // The list's scope is tested on the list order's own key, whatever the order is afterwards.
  // Compiled as the order compiled it: a key read from the index file is outside text.
  const db::IndexKey& orderKey = workAreas().orders().at().key();
  const rt::ExpressionRef listKey = rt::compileOrRaise(orderKey.keyText(), orderKey.mode());
  const rt::Value listKeyBlock(rt::makeBlock([listKey](rt::Args&) { return listKey->eval(); }));
  int count = 0;
  for (bool more = firstOfPrefix(prefix); more && count < 9; more = currentKeyBegins(prefix)) {
    ++count;
    table().skip(1);
  }
  if (count == 0) {
    term::terminal().tone(100, 1);
    return;
  }
  // The record of the current value, sought in the value's order; the list runs in its own.
  useOrder(valueOrder);
  const bool current = seekKey(prefix + shown(call(valueBlock)));
  useOrder(listOrder);
  if (!current) {
    term::terminal().tone(100, 1);
    return;
  }
  const int width = std::max(1, static_cast<int>(shown(call(textBlock)).size()));
  // Placed as the list of an array: below the field, above it when it would pass the last row.
  int row = field.row + 1;
  if (field.row + count + 4 > scr().maxRow()) row = field.row - count - 4;
  DDARPROLOG(row, field.col, count + 2, width + 3);

  ui::WorkAreaTable source(workAreas(), workAreas().selected());
  ui::TableCursor cursor(source, prefix);
  ui::Browse browse(1, 1, count, width + 1);
  browse.setColour(scr().colourText());
  browse.addColumn(
      {"", [textBlock] { return table().eof() ? rt::Value() : call(textBlock); }, "", width, ""});
  browse.attach(cursor);
  if (!prefix.empty())
    browse.setSkipBlock(
        [listKeyBlock, prefix](long n) { return DDSKIP(n, listKeyBlock, rt::Value(prefix)); });
  browse.setRowPos(middleRow(count, prefix));
  for (;;) {
    browse.forceStable();
    const int key = keys().inkey(0);
    if (key == term::K_ESC) break;
    if (key == term::K_ENTER) {
      if (!table().eof() && valueBlock.isBlock()) valueBlock.block()->call(call(keyBlock));
      break;
    }
    switch (key) {
      case term::K_DOWN:
        browse.down();
        break;
      case term::K_UP:
        browse.up();
        break;
      case term::K_PGDN:
        browse.pageDown();
        break;
      case term::K_PGUP:
        browse.pageUp();
        break;
      case term::K_HOME:
        browse.goTop();
        break;
      case term::K_END:
        browse.goBottom();
        break;
      default:
        break;
    }
  }
  DDAREPILOG();
  setCargoSlot(field, kSlotButtonValue, call(valueBlock));
}

std::string CBDBDISPLAY(const TableCombo& combo) {
  rt::Value value = call(combo.valueBlock);
  rememberInField(combo.fieldName, value);
  KeepPosition kept;
  const std::string prefix = prefixOf(combo.prefix);
  useOrder(combo.order);
  const bool empty = rt::EMPTY(value);
  std::string text;
  if (empty) {
    text = rt::SPACE(static_cast<long long>(shown(value).size()));
    value = rt::Value(text);
    if (combo.valueBlock.isBlock()) combo.valueBlock.block()->call(value);
  } else if (seekKey(prefix + shown(value))) {
    text = shown(call(combo.textBlock));
  } else if (combo.takeFirst && useOrder(combo.secondOrder) && firstOfPrefix(prefix)) {
    value = call(combo.keyBlock);
    if (combo.valueBlock.isBlock()) combo.valueBlock.block()->call(value);
    text = shown(call(combo.textBlock));
  } else {
    text = rt::TRIM(shown(value));
  }
  return comboText(text, combo.descriptionBlock, value, empty);
}

std::string CBARDISPLAY(const ArrayCombo& combo) {
  rt::Value value = call(combo.valueBlock);
  rememberInField(combo.fieldName, value);
  const bool empty = rt::EMPTY(value);
  std::string text;
  if (empty) {
    text = rt::SPACE(static_cast<long long>(shown(value).size()));
  } else if (size_t i = firstRowBeginning(combo, shown(value),
                                          [&](size_t n) { return rt::Value(shown(valueOfRow(combo, n))); })) {
    text = textOfRow(combo, i);
  } else {
    text = combo.blankWhenMissing ? rt::SPACE(static_cast<long long>(shown(value).size())) : shown(value);
  }
  return comboText(text, combo.descriptionBlock, value, empty);
}

bool CBDBEDIT(ui::Get& field, const TableCombo& combo) {
  const ComboParts parts = partsOf(field);
  const std::string typed = rt::RTRIM(parts.text);
  const std::string prefix = prefixOf(combo.prefix);
  KeepPosition kept;
  if (leaving(field)) {
    bool found = false;
    if (!typed.empty()) {
      if (useOrder(combo.order)) {
        found = seekKey(prefix + typed);
      } else {
        table().goTop();
        while (!table().eof() && !(found = rt::textEquals(shown(call(combo.textBlock)), typed, false)))
          table().skip(1);
      }
    }
    if (!found) {
      if (combo.mustExist) return notFound(field, combo.notInList, prefix + typed);
      setCargoSlot(field, kSlotButtonValue, rt::Value(typed));
      return true;
    }
    rt::Value key = call(combo.keyBlock);
    if (combo.valueBlock.isBlock()) combo.valueBlock.block()->call(key);
    setCargoSlot(field, kSlotButtonValue, key);
    field.setBuffer(shown(call(combo.textBlock)) + parts.tail);
    return true;
  }
  useOrder(combo.order);
  rt::ArrayRef seek = rt::Array::of({rt::Value(""), rt::Value(prefix + typed), rt::Value(1), rt::Value()});
  if (combo.prefixInSearch && !prefix.empty()) seek->at(4) = rt::Value(prefix);
  const int record = KVORBROWSE({}, {}, {}, {}, combo.browseColumns, rt::Value(seek));
  if (record <= 0) return false;
  table().goTo(static_cast<uint32_t>(record));
  rt::Value key = call(combo.keyBlock);
  if (combo.valueBlock.isBlock()) combo.valueBlock.block()->call(key);
  setCargoSlot(field, kSlotButtonValue, key);
  const std::string text = shown(call(combo.textBlock));
  field.setBuffer(combo.descriptionBlock.isBlock() ? comboText(text, combo.descriptionBlock, key, false)
                                                   : text + parts.tail);
  return true;
}

bool CBAREDIT(ui::Get& field, const ArrayCombo& combo) {
  const ComboParts parts = partsOf(field);
  const std::string typed = rt::RTRIM(parts.text);
  size_t chosen = 0;
  if (leaving(field)) {
    if (!typed.empty())
      chosen = firstRowBeginning(combo, typed, [&](size_t n) { return rt::Value(textOfRow(combo, n)); });
    if (chosen == 0) {
      if (combo.mustExist) return notFound(field, combo.notInList, prefixOf(combo.prefix) + typed);
      setCargoSlot(field, kSlotButtonValue, rt::Value(typed));
      return true;
    }
    rt::Value value = valueOfRow(combo, chosen);
    if (combo.valueBlock.isBlock()) combo.valueBlock.block()->call(value);
    setCargoSlot(field, kSlotButtonValue, value);
    field.setBuffer(textOfRow(combo, chosen) + parts.tail);
    return true;
  }
  // The typed text is sought in the browse column that shows the rows' texts, when there is one.
  int searchColumn = 0;
  if (combo.browseColumns.isArray() && combo.textColumn.isNumber())
    for (size_t i = 1; i <= combo.browseColumns.array()->size(); ++i) {
      const rt::Value& c = combo.browseColumns.array()->get(i);
      const rt::Value& source = c.isArray() ? c.array()->get(2) : c;
      if (source.isText() && rt::ALLTRIM(source.text()) == rt::ALLTRIM(rt::TRANSFORM(combo.textColumn, "")))
        searchColumn = static_cast<int>(i);
    }
  rt::Value seek(rt::Array::of(
      {rt::Value(""), rt::Value(typed), searchColumn ? rt::Value(searchColumn) : rt::Value(), rt::Value(1)}));
  rt::Value rows = combo.rows;
  const int n = KVORABROWSE(rt::Value(field.row + 1), rt::Value(field.col), {}, {}, combo.browseColumns, seek,
                            {}, rows);
  if (n <= 0 || static_cast<size_t>(n) > rowCount(combo.rows)) return false;
  const rt::Value value = valueOfRow(combo, size_t(n));
  setCargoSlot(field, kSlotButtonValue, value);
  const std::string text = textOfRow(combo, size_t(n));
  field.setBuffer(combo.descriptionBlock.isBlock() ? comboText(text, combo.descriptionBlock, value, false)
                                                   : text + parts.tail);
  return true;
}

}  // namespace kvor
