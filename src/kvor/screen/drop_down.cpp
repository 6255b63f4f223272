/*
 * Pairs a column of texts with a column of values by position, and lets a field show one entry and
 * choose another. DDARPOSITION turns a value into its position, which then picks the text to show
 * or the entry to start on. The current value lives behind the get/set block: a call without
 * arguments reads it, a call with one writes it. DDARPROLOG saves the colour that DDAREPILOG puts
 * back, so the two calls must be paired.
 */
#include "kvor/screen/drop_down.h"

#include <algorithm>
#include <vector>

#include "kvor/screen/bget.h"
#include "kvor/screen/dialog_window.h"
#include "kvor/screen/draw.h"
#include "rt/compare.h"
#include "rt/strings.h"
#include "ui/choice_list.h"

namespace kvor {

namespace {

// The colour that was current when each open list window opened, oldest first.
std::vector<std::string>& savedColours() {
  static std::vector<std::string> stack;
  return stack;
}

rt::ArrayRef member(const rt::Value& list, size_t n) {
  if (!list.isArray() || list.array()->size() < n) return nullptr;
  const rt::Value& v = list.array()->at(n);
  return v.isArray() ? v.array() : nullptr;
}

std::vector<std::string> textsOf(const rt::Value& list) {
  std::vector<std::string> texts;
  // An entry that is not text becomes an empty string instead of being skipped, so positions still
  // match the values.
  if (rt::ArrayRef t = member(list, 1))
    for (const rt::Value& v : t->items()) texts.push_back(v.isText() ? v.text() : "");
  return texts;
}

int longest(const std::vector<std::string>& texts) {
  size_t width = 0;
  for (const std::string& t : texts) width = std::max(width, t.size());
  return static_cast<int>(width);
}

// The text of the entry at a position padded to the width, or "?" repeated when there is none.
std::string entryText(const std::vector<std::string>& texts, int position, int width) {
  if (position < 1 || position > static_cast<int>(texts.size())) return std::string(size_t(width), '?');
  return rt::PADR(texts[size_t(position - 1)], width);
}

}  // namespace

rt::Value DDARNEW(const rt::Value& defaultPosition) {
  return rt::arrayOf({rt::Value(rt::Array::make()), rt::Value(rt::Array::make()), defaultPosition});
}

void DDARADD(const rt::Value& list, const rt::Value& text, const rt::Value& value) {
  rt::ArrayRef texts = member(list, 1), values = member(list, 2);
  // Adding to one column alone would shift the pairing, so nothing is added unless both exist.
  if (!texts || !values) return;
  texts->add(text);
  values->add(value);
}

void DDARDEFAULT(const rt::Value& list, const rt::Value& position) {
  if (!list.isArray() || list.array()->size() < 3) return;
  list.array()->at(3) = position;
}

int DDARPOSITION(const rt::Value& value, const rt::Value& list) {
  rt::ArrayRef values = member(list, 2);
  if (!values) return 0;
  for (size_t i = 1; i <= values->size(); ++i) {
    const rt::Value& v = values->at(i);
    // Types must agree before values are compared, so the text "1" does not match the number 1.
    // Types other than text, number, date and logical match only when identical. With duplicates
    // the first position wins.
    if (v.type() == value.type() &&
        (v.identical(value) ||
         ((v.isText() || v.isNumber() || v.isDate() || v.isLogical()) && rt::valuesEqual(v, value, true))))
      return static_cast<int>(i);
  }
  return 0;
}

std::string DDARDISPLAY(const rt::Value& list, const rt::BlockRef& getSet) {
  std::vector<std::string> texts = textsOf(list);
  rt::Value value = getSet ? getSet->call() : rt::Value();
  int position = DDARPOSITION(value, list);
  rt::Value fallback = list.isArray() ? list.array()->get(3) : rt::Value();
  rt::ArrayRef values = member(list, 2);
  if (position == 0 && fallback.isNumber() && values) {
    int wanted = static_cast<int>(fallback.num());
    if (wanted >= 1 && wanted <= static_cast<int>(values->size())) {
      position = wanted;
      // Showing the button can change the value: one that is not in the list is replaced here by
      // the default entry's value.
      if (getSet) getSet->call(values->at(size_t(wanted)));
    }
  }
  return "[" + entryText(texts, position, longest(texts)) + "]v";
}

std::string DDARDESC(const rt::Value& list, const rt::Value& value) {
  std::vector<std::string> texts = textsOf(list);
  return " " + entryText(texts, DDARPOSITION(value, list), longest(texts)) + "  ";
}

void DDAREDIT(ui::Get& field, const rt::Value& list, const rt::BlockRef& getSet) {
  field.setChanged(true);
  std::vector<std::string> texts = textsOf(list);
  rt::ArrayRef values = member(list, 2);
  if (texts.empty() || !values || values->empty()) {
    term::terminal().tone(100, 1);
    return;
  }
  int n = std::min(10, static_cast<int>(texts.size()));
  int w = longest(texts);
  // The window (its title bar and n + 3 rows of cells) opens on the row below the field; when it
  // would pass the screen's last row it ends on the row above the field instead.
  int row = field.row + 1;
  // With a last screen row of 24 and five entries, a field on row 10 gives 19, so the window opens
  // at row 11. A field on row 18 gives 27, so it opens at row 9 and ends on row 17.
  if (field.row + n + 4 > scr().maxRow()) row = field.row - n - 4;
  DDARPROLOG(row, field.col, n + 2, w + 2);
  ui::ChoiceList choice(1, 1, n, w + 1, texts);
  int current = std::max(1, DDARPOSITION(getSet ? getSet->call() : rt::Value(), list));
  // The second number is capped at the last visible row, counted from 0: with ten rows, entry 15
  // gives 9 and entry 3 gives 2.
  choice.setStart(current, std::min(current - 1, n - 1));
  int chosen = choice.run();
  if (chosen > 0 && chosen <= static_cast<int>(values->size())) {
    rt::Value value = values->at(size_t(chosen));
    if (getSet) getSet->call(value);
    setCargoSlot(field, kSlotButtonValue, value);
  }
  DDAREPILOG();
}

void DDARPROLOG(int row, int column, int lastRow, int lastColumn, const rt::Value& colour) {
  term::WindowSpec shape;
  shape.row = row;
  shape.col = column;
  shape.rows = lastRow + 1;
  shape.cols = lastColumn + 1;
  shape.title = "Win KVOR";
  shape.titleBar = true;
  shape.tag = term::kDialogTag;
  openDialogWindow(savedColours(), shape, colour);
}

void DDAREPILOG() { closeDialogWindow(savedColours()); }

}  // namespace kvor
