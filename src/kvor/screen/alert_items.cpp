/*
 * Decides which members of a caller's array a dialog shows, and tests values against a selection
 * text. shownItems asks itemCaption about each member and drops those without a caption, but keeps
 * the member's own position so that a dialog can answer in the caller's numbering. selectionValue
 * gives the one spelling of a value that is used both to write a selection and to search it.
 */
#include "kvor/screen/alert_items.h"

#include "rt/dates.h"
#include "rt/numbers.h"
#include "rt/strings.h"

namespace kvor {

std::optional<std::string> itemCaption(const rt::Value& item) {
  if (item.isText()) return item.text().empty() ? std::nullopt : std::optional(item.text());
  if (!item.isArray() || item.array()->empty()) return std::nullopt;
  const rt::Value& first = item.array()->at(1);
  if (first.isText()) return first.text().empty() ? std::nullopt : std::optional(first.text());
  if (first.isBlock()) {
    rt::Value shown = first.block()->call(item);
    if (shown.isText() && !shown.text().empty()) return shown.text();
    return std::nullopt;
  }
  // {item, logical}: the wrapped item gives the caption.
  if (first.isArray() && item.array()->get(2).isLogical()) return itemCaption(first);
  return std::nullopt;
}

std::vector<ShownItem> shownItems(const rt::Value& choice, bool trim) {
  std::vector<ShownItem> shown;
  if (!choice.isArray()) return shown;
  const rt::Array& items = *choice.array();
  for (size_t i = 1; i <= items.size(); ++i) {
    const rt::Value& item = items.at(i);
    std::optional<std::string> caption = itemCaption(item);
    if (!caption) continue;
    // Skipped members still count: {"A", 5, "B"} gives positions 1 and 3.
    ShownItem s{static_cast<int>(i), trim ? rt::ALLTRIM(*caption) : *caption, std::nullopt};
    // The mark is read whatever the first member is, so {"Kopiuj", false} carries one just as a
    // wrapped array does.
    if (item.isArray() && item.array()->get(2).isLogical()) s.mark = item.array()->get(2).logical();
    shown.push_back(std::move(s));
  }
  return shown;
}

std::string selectionValue(const rt::Value& value) {
  if (value.isText()) return rt::ALLTRIM(value.text());
  if (value.isNumber()) return rt::ALLTRIM(rt::STR(value));
  if (value.isDate()) return rt::DTOS(value.date());
  return "";
}

bool CHOOSED(const rt::Value& selection, const rt::Value& value) {
  if (value.isNil()) return false;
  std::string chosen = rt::ALLTRIM(selection.textOr());
  if (chosen.starts_with(kAllMarker)) return true;
  // The blanks on both sides make whole values match: "A1" is found in "A1 B2", "A" is not.
  return (" " + chosen + " ").find(" " + selectionValue(value) + " ") != std::string::npos;
}

rt::Value MYALCHADD(const rt::Value& text, const rt::Value& value, const rt::Value& extra) {
  // The deep copy keeps later changes to the caller's extra data out of the item.
  return rt::arrayOf({text, value, extra.deepCopy()});
}

}  // namespace kvor
