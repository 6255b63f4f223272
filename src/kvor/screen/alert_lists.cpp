// The choice list and the multi-choice list of the modal dialog.
#include <algorithm>
#include <optional>

#include "kvor/screen/alert_box.h"
#include "kvor/screen/alert_items.h"
#include "kvor/screen/alert_kinds.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/dialog_window.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/regions.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "term/keys.h"
#include "ui/choice_list.h"
#include "ui/get.h"

using namespace rt::cp852_literals;

namespace kvor::alert {

namespace {
constexpr int kDrawKey = 255;        // stuffed so that the list's user function runs at once
constexpr int kMultiDrawKey = 250;   // the same for the multi-choice list
constexpr char kArrowUp = '\xAE';    // "«"
constexpr char kArrowDown = '\xAF';  // "»"

// The variable can remap a mouse event; when it does not hold a number the terminal's own key code
// applies.
int mouseCode(std::string_view variable, int fallback) {
  rt::Value v = rt::Variables::get(variable);
  return v.isNumber() ? static_cast<int>(v.num()) : fallback;
}

// Rows of the content area a list uses, and the list over them.
struct ListArea {
  int top, left, bottom, right;
  int rows() const { return bottom - top + 1; }
};

// At least one row is used even when the height limits leave none. With contentTop 5 and 3 content
// rows the list takes rows 5 to 7.
ListArea listArea(const AlertBoxLayout &box) {
  return {box.contentTop, box.contentLeft, box.contentTop + std::max(box.contentRows, 1) - 1,
          box.contentRight};
}

// Draws the dialog box of a list of rows items of the given width and gives the rows it offers.
ListArea listBox(const rt::Value &text, int rows, int width, const AlertOptions &options) {
  return listArea(
      MYALERTBOX(boxRequest(text, options).withChoices(rows, width), options.row, options.column));
}

void drawScrollBar(const ListArea &area, const ui::ChoiceState &state) {
  // A list that fits whole needs no bar. Otherwise the bar stands in the column just right of the
  // list.
  if (state.count <= area.rows()) return;
  VSCROLLBAR(area.top, area.right + 1, area.bottom, state.count, state.current, state.row);
  // The arrows are written after the bar so that they stay visible on its two end cells.
  scr().put(area.top, area.right + 1, std::string(1, kArrowUp));
  scr().put(area.bottom, area.right + 1, std::string(1, kArrowDown));
}

// The dialog's handling of the mouse in a list: the reverse double click
// leaves; a click on an arrow cell moves one item.  True when the event was one
// of them (answer set).
bool listMouse(const ListArea &area, ui::ChoiceState &state, ui::ChoiceAnswer &answer) {
  if (state.key == mouseCode("DODMOUSEDBLREV", term::K_RDBLCLK)) {
    answer = ui::ChoiceAnswer::Abort;
    return true;
  }
  // Clicks outside the bar's column are left to the caller's other key handling.
  if (state.key != mouseCode("DODMOUSEBTN", term::K_LBUTTONDOWN) || state.event.col != area.right + 1)
    return false;
  if (state.event.row == area.top && state.current > 1) state.setCurrent(state.current - 1);
  if (state.event.row == area.bottom && state.current < state.count) state.setCurrent(state.current + 1);
  // A click between the arrows is also used up here, without moving the item.
  answer = ui::ChoiceAnswer::Continue;
  return true;
}

// Without a number the list starts at item 1; a number outside the list is moved to the nearest
// end, so 12 in a list of 5 gives 5.
int startItem(const rt::Value &fifth, int count) {
  int start = fifth.isNumber() ? static_cast<int>(fifth.num()) : 1;
  return std::clamp(start, 1, std::max(count, 1));
}
}  // namespace

// Shows the captions and translates the chosen row back to the caller's position. The user
// function decides what each key does, and the bar is redrawn after it because the current item
// may have moved.
int choiceList(const rt::Value &text, const rt::Value &choice, const AlertOptions &options) {
  std::vector<ShownItem> shown = shownItems(choice, options.trim);
  if (shown.empty()) return 0;
  std::vector<std::string> captions;
  int width = 0;
  // The marks take effect only if every shown item has one; a single item without a mark leaves
  // the list's default selectability in place.
  bool allMarked = true;
  for (const ShownItem &item : shown) {
    captions.push_back(item.caption);
    width = std::max(width, static_cast<int>(item.caption.size()));
    allMarked = allMarked && item.mark.has_value();
  }
  ListArea area = listBox(text, static_cast<int>(shown.size()), width, options);

  ui::ChoiceList list(area.top, area.left, area.bottom, area.right, captions);
  if (allMarked) {
    std::vector<bool> flags;
    for (const ShownItem &item : shown) flags.push_back(*item.mark);
    list.setSelectable(flags);
  }
  int start = startItem(options.fifth, static_cast<int>(shown.size()));
  // The second argument is limited by the items before the start and by half the area: in 10 rows,
  // start 2 gives 1 and start 20 gives 5.
  list.setStart(start, std::min(start - 1, area.rows() / 2));
  // The user function of the list: help, Enter, Esc, letters, the mouse and the
  // scroll bar.
  list.setUserFunction([&](ui::ChoiceState &state) {
    ui::ChoiceAnswer answer = ui::ChoiceAnswer::Continue;
    rt::Value helpKey = helpKeyOf(options.help, shown[size_t(state.current - 1)].position);
    if (state.mode == ui::ChoiceMode::NoItem) return ui::ChoiceAnswer::Abort;
    // The order matters: the mouse is tried first, then help, and a key that either one takes must
    // not reach the letter search below.
    if (state.mode == ui::ChoiceMode::KeyException && !listMouse(area, state, answer) &&
        !answerHelpKey(state.key, helpKey)) {
      if (state.key == term::K_ENTER)
        answer = ui::ChoiceAnswer::Select;
      else if (state.key == term::K_ESC)
        answer = ui::ChoiceAnswer::Abort;
      else if (state.key != kDrawKey)
        answer = ui::ChoiceAnswer::GoToLetter;
    }
    drawScrollBar(area, state);
    return answer;
  });
  // The list runs in its own colour; the previous one is put back before the window closes.
  std::string colour = scr().setColour(colourVariable("C_R"));
  // This key matches no command in the user function, so its effect is that the scroll bar appears
  // before the user presses anything.
  keys().stuff(kDrawKey);
  int chosen = list.run();
  scr().setColour(colour);
  DLGALERTEPILOG();
  // The list counts shown rows only, so the row is looked up to get the position in the caller's
  // array.
  return chosen > 0 ? shown[size_t(chosen - 1)].position : 0;
}

namespace {
// One row of the multi-choice list.
struct MultiItem {
  std::string text;
  rt::Value value;  // nothing: a heading that cannot be marked
  bool marked = false;
};

constexpr char kNoValueMark = '\xFE';  // "■"

// The mark and a blank take two cells and the text is padded to the rest, so with width 10 a text
// gets 8 cells and the row is 10 long.
std::string rowText(const MultiItem &item, int width) {
  char mark = item.value.isNil() ? kNoValueMark : item.marked ? '>' : ' ';
  return std::string(1, mark) + " " + rt::PADR(item.text, width - 2);
}

// The selection text of the marked items: the "all" marker first when the "all"
// entry is marked.
std::string selectionOf(const std::vector<MultiItem> &items) {
  // Values are joined in list order, whatever order the old selection had: with "all", A1 and B2
  // marked the text is the marker, then " A1 B2".
  std::string all, values;
  for (const MultiItem &item : items) {
    if (!item.marked) continue;
    if (item.value.isText() && item.value.text() == kAllMarker) {
      all = std::string(kAllMarker);
      continue;
    }
    values += (values.empty() ? "" : " ") + selectionValue(item.value);
  }
  if (all.empty()) return values;
  return values.empty() ? all : all + " " + values;
}

// Unlike CHOOSED, the marker here marks just the "all" row; the other rows are marked only if
// their own values are in the selection.
bool initiallyMarked(const std::string &selection, const rt::Value &value) {
  if (value.isNil()) return false;
  std::string chosen = rt::ALLTRIM(selection);
  if (value.isText() && value.text() == kAllMarker) return chosen.starts_with(kAllMarker);
  return (" " + chosen + " ").find(" " + selectionValue(value) + " ") != std::string::npos;
}

std::vector<MultiItem> multiItems(const rt::Value &choice, const rt::Value &allLabel,
                                  const std::string &selection) {
  std::vector<MultiItem> items;
  bool anyWithoutValue = false;
  if (choice.isArray())
    for (const rt::Value &member : choice.array()->items()) {
      // Members that are not arrays beginning with a text get no row.
      if (!member.isArray() || !member.array()->get(1).isText()) continue;
      MultiItem item{member.array()->get(1).text(), member.array()->get(2), false};
      // One item with an empty value, such as a heading, is enough to suppress the "all" entry.
      anyWithoutValue = anyWithoutValue || rt::EMPTY(item.value);
      items.push_back(std::move(item));
    }
  if (allLabel.isText() && !allLabel.text().empty() && !anyWithoutValue)
    items.insert(items.begin(),
                 MultiItem{"\xAF" + rt::ALLTRIM(allLabel.text()), rt::Value(kAllMarker), false});
  // Marking comes after the "all" entry is inserted, so that its row is marked from the selection
  // too.
  for (MultiItem &item : items) item.marked = initiallyMarked(selection, item.value);
  return items;
}
}  // namespace

// Works on its own copy of the marks: the caller's selection is replaced at Enter only, so Esc
// leaves it as it was.
int multiChoice(const rt::Value &text, const rt::Value &choice, AlertOptions &options) {
  const std::string selection(options.fifth.textOr());
  // The width of the incoming text is the room for the result, so callers pass it padded. With 10
  // characters, "A1 B2 C3" fits, and adding D4 would need 11 and is refused.
  const size_t limit = selection.size();
  std::vector<MultiItem> items = multiItems(choice, options.fourth, selection);
  if (items.empty()) return 0;
  int width = 0;
  // The two extra columns hold the mark and the blank that rowText puts before the text.
  for (const MultiItem &item : items) width = std::max(width, static_cast<int>(item.text.size()) + 2);

  ListArea area = listBox(text, static_cast<int>(items.size()), width, options);
  std::vector<std::string> rows;
  for (const MultiItem &item : items) rows.push_back(rowText(item, width));
  ui::ChoiceList list(area.top, area.left, area.bottom, area.right, rows);

  // One help key serves the whole list: the first member when the caller gives an array.
  rt::Value helpKey = options.help.isNil() ? rt::Value("___CHOOSER") : helpKeyOf(options.help, 1);
  list.setUserFunction([&](ui::ChoiceState &state) {
    ui::ChoiceAnswer answer = ui::ChoiceAnswer::Continue;
    if (state.mode == ui::ChoiceMode::KeyException && !answerHelpKey(state.key, helpKey)) {
      MultiItem &item = items[size_t(state.current - 1)];
      if (state.key == term::K_SPACE) {
        // A heading has no value to put in the selection, so the space bar only sounds a tone.
        if (item.value.isNil()) {
          term::terminal().tone(100, 1);
        } else {
          // The mark is changed first so that the resulting text can be measured, and changed back
          // if it is too long.
          item.marked = !item.marked;
          if (selectionOf(items).size() > limit) {
            item.marked = !item.marked;
            MYALERT("Zbyt dużo wybranych!"_cp852, rt::Value(warningSeconds(), 0));
          }
          list.setItem(state.current, rowText(item, width));
        }
      } else if (state.key == term::K_ENTER) {
        // Padding restores the original width, so the same variable can be passed again with the
        // same room.
        options.fifth = rt::Value(rt::PADR(selectionOf(items), static_cast<long long>(limit)));
        answer = ui::ChoiceAnswer::Select;
      } else if (state.key == term::K_ESC) {
        answer = ui::ChoiceAnswer::Abort;
      }
    }
    drawScrollBar(area, state);
    return answer;
  });
  // As in choiceList, the stuffed key has the scroll bar drawn at the start.
  keys().stuff(kMultiDrawKey);
  int chosen = list.run();
  DLGALERTEPILOG();
  // This is the row in the list, with the "all" entry counted: when it is shown, the first item
  // below it is row 2.
  return chosen;
}

}  // namespace kvor::alert
