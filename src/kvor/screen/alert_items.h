// The items of dialogs: which members of a caller's array are shown and with what caption, and the
// selection text of the multi-choice list (marked values separated by blanks, or the "all" marker).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/value.h"

namespace kvor {

// The "all" marker that begins a selection text: the bytes 1, 246 ("÷") and 2.
inline constexpr std::string_view kAllMarker = "\x01\xF6\x02";

// One shown item: its position in the caller's array, its caption and the logical mark it was
// wrapped with, if any.
struct ShownItem {
  int position = 0;
  std::string caption;
  std::optional<bool> mark;
};

// The caption of one dialog item: a non-empty text; an array whose first member is a non-empty text,
// or a block giving one when evaluated with the array; or any of these wrapped as {item, logical}.
// Nothing for anything else.
std::optional<std::string> itemCaption(const rt::Value& item);
// The shown items of a caller's array, each keeping its position; captions trimmed when trim.
std::vector<ShownItem> shownItems(const rt::Value& choice, bool trim = true);

// A value as the selection text holds it: text trimmed, a number's digits without leading blanks, a
// date as YYYYMMDD; "" for anything else.
std::string selectionValue(const rt::Value& value);
// Whether the selection holds the value: false for nothing; true when the trimmed selection begins
// with the "all" marker or holds the value between blanks.
bool CHOOSED(const rt::Value& selection, const rt::Value& value);
inline bool MYALCHSED(const rt::Value& selection, const rt::Value& value) {
  return CHOOSED(selection, value);
}
// A multi-choice item {text, value, copy of extra}.
rt::Value MYALCHADD(const rt::Value& text, const rt::Value& value, const rt::Value& extra = {});

}  // namespace kvor
