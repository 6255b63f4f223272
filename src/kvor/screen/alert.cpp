/*
 * Shows dialogs of several kinds through one entry, MYALERT, which picks the kind from the type of
 * the choice and then from the fifth option. DialogScope surrounds the whole run: it sets the
 * terminal state aside before a box is opened and puts it back on every way out, so dialogs can be
 * nested. The kinds shown here open their box with MYALERTBOX, wait for the user and end with
 * DLGALERTEPILOG. The fifth option also carries a selection in and out, which CHOOSER relies on.
 */
#include "kvor/screen/alert.h"

#include <algorithm>
#include <vector>

#include "kvor/base/upward_calls.h"
#include "kvor/screen/alert_box.h"
#include "kvor/screen/alert_items.h"
#include "kvor/screen/alert_kinds.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/common_texts.h"
#include "kvor/screen/dialog_window.h"
#include "kvor/screen/draw.h"
#include "rt/cp852_literal.h"
#include "rt/sets.h"
#include "rt/strings.h"
#include "term/keys.h"
#include "term/terminal.h"
#include "ui/get.h"
#include "ui/prompt_menu.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {
// {help key, help item} of the items of the dialog running now.
std::vector<rt::Value> &dialogHelpList() {
  static std::vector<rt::Value> list;
  return list;
}

// What every kind saves before its window opens and puts back after it closed.
class DialogScope {
 public:
  // The members are initialised in the order they are declared, so the last row is saved before
  // the body clears it. The outer dialog's help list is moved aside and the shared one emptied,
  // which lets a nested dialog start with no items of its caller.
  DialogScope()
      : row_(scr().cursorRow()),
        column_(scr().cursorCol()),
        colour_(scr().setColour(colourVariable("C_K"))),
        shape_(scr().setCursorShape(0)),
        device_(rt::sets().device),
        lastRow_(scr().save(scr().maxRow(), 0, scr().maxRow(), scr().maxCol())),
        help_(std::move(dialogHelpList())),
        mask_(keys().setEventMask(term::kMaskAll)) {
    rt::sets().device = "SCREEN";
    scr().clear(scr().maxRow(), 0, scr().maxRow(), scr().maxCol());
    dialogHelpList().clear();
  }
  ~DialogScope() {
    // A dialog opened from a form (its context menu) gives the form back its mouse.
    keys().setEventMask(mask_);
    dialogHelpList() = std::move(help_);
    scr().restore(scr().maxRow(), 0, scr().maxRow(), scr().maxCol(), lastRow_);
    rt::sets().device = device_;
    scr().setCursorShape(shape_);
    scr().setColour(colour_);
    scr().setCursor(row_, column_);
  }
  DialogScope(const DialogScope &) = delete;
  DialogScope &operator=(const DialogScope &) = delete;

 private:
  int row_, column_;
  std::string colour_;
  int shape_;
  std::string device_;
  std::string lastRow_;
  std::vector<rt::Value> help_;
  int mask_;
};

// The first element alone decides, and the emptiness test must stand before it is read.
bool isForm(const rt::Value &choice) {
  return choice.isArray() && !choice.array()->empty() && choice.array()->at(1).isObject();
}
}  // namespace

namespace alert {

// A list gives each position its own key, while a single value serves all positions.
rt::Value helpKeyOf(const rt::Value &help, int position) {
  if (help.isArray()) return help.array()->get(static_cast<size_t>(position));
  return help;
}

AlertBoxRequest boxRequest(const rt::Value &text, const AlertOptions &options) {
  AlertBoxRequest request;
  request.text = text;
  request.footer = std::string(options.footer.textOr());
  request.trim = options.trim;
  request.alignment = options.alignment;
  request.titleBar = options.titleBar;
  return request;
}

// True tells the caller that the key was used up here; any other key is left to it.
bool answerHelpKey(int key, const rt::Value &helpKey) {
  if (key == term::K_F1) {
    callAbove("DISPHELPTEXT", {callAbove("GETHELPITEM", {helpKey})});
    return true;
  }
  if (key == term::K_SH_F1) {
    callAbove("EDITHELP", {helpKey});
    return true;
  }
  return false;
}

// Only the text and the place are taken from the caller, not the footer, alignment or title bar.
// Negative seconds skip the wait entirely.
int timedMessage(const rt::Value &text, double seconds, const AlertOptions &options) {
  AlertBoxRequest request;
  request.text = text;
  MYALERTBOX(request, options.row, options.column);
  if (seconds >= 0) keys().inkeyHot(seconds);
  DLGALERTEPILOG();
  return 0;
}

int buttons(const rt::Value &text, const rt::Value &choice, const AlertOptions &options) {
  std::vector<ShownItem> shown = shownItems(choice, options.trim);
  // With nothing to choose no box is opened, so the epilogue is not needed either.
  if (shown.empty()) return 0;
  // The captions, two blanks apart, on one row as long as it fits the widest dialog, else on as
  // many rows as they need: a caption is never cut at the screen's edge.
  const int widest = term::terminal().windows().at(0).cols() - kDialogMargin;
  std::vector<ui::PromptItem> items;
  std::vector<int> rowWidths = {0};
  for (const ShownItem &item : shown) {
    const int width = static_cast<int>(item.caption.size());
    // With a limit of 20 and captions of 8, 8 and 6, the first two take 8 + 2 + 8 = 18; the third
    // would reach 26 and starts a second row. A caption wider than the limit still gets a row,
    // since an empty row accepts any width.
    if (rowWidths.back() > 0 && rowWidths.back() + 2 + width > widest) rowWidths.push_back(0);
    // The reference is taken after the push_back above, which may move the vector's elements.
    int &row = rowWidths.back();
    if (row > 0) row += 2;
    items.push_back({static_cast<int>(rowWidths.size()) - 1, row, item.caption});
    row += width;
  }
  const int contentWidth = *std::max_element(rowWidths.begin(), rowWidths.end());
  AlertBoxLayout box =
      MYALERTBOX(boxRequest(text, options).withChoices(static_cast<int>(rowWidths.size()), contentWidth),
                 options.row, options.column);
  for (ui::PromptItem &item : items) {
    // Each row is centred in the widest one: rows of 18 and 6 shift the second by (18 - 6) / 2 =
    // 6. The column must be worked out first, while item.row is still an index into rowWidths and
    // not a screen row.
    item.col += box.contentLeft + (contentWidth - rowWidths[static_cast<size_t>(item.row)]) / 2;
    item.row += box.contentTop;
  }
  ui::PromptMenu menu(std::move(items));
  if (options.fourth.isNumber()) menu.setCurrent(static_cast<int>(options.fourth.num()));
  rt::Value helpKey = options.help.isArray() ? options.help.array()->get(1) : options.help;
  menu.setKeyHandler([&helpKey](int key, ui::PromptMenu &) { return answerHelpKey(key, helpKey); });
  int chosen = menu.run();
  DLGALERTEPILOG();
  // The menu counts the captions shown from 1; the answer is the position stored with the item,
  // and 0 when none was taken.
  return chosen > 0 ? shown[size_t(chosen - 1)].position : 0;
}

}  // namespace alert

int MYALERT(const rt::Value &text, const rt::Value &choice) {
  AlertOptions options;
  return MYALERT(text, choice, options);
}

// The order of the tests matters: a number or nothing as the choice wins over the fifth option,
// and so does a form. Calling with 2.5 as the choice therefore gives a timed message whatever the
// options hold.
int MYALERT(const rt::Value &text, const rt::Value &choice, AlertOptions &options) {
  DialogScope scope;
  if (choice.isNumber()) return alert::timedMessage(text, choice.num(), options);
  if (choice.isNil()) return alert::buttons(text, rt::arrayOf({kPressEnterOrEsc}), options);
  if (isForm(choice)) return alert::form(text, choice, options);
  if (options.fifth.isText()) return alert::multiChoice(text, choice, options);
  if (options.fifth.isNumber()) return alert::choiceList(text, choice, options);
  return alert::buttons(text, choice, options);
}

// The selection travels in the fifth option, whose text type selects multiChoice for an ordinary
// item list. A result of 0 returns the caller's selection unchanged; otherwise the option is read
// back after the dialog.
std::string CHOOSER(const std::string &selection, const rt::Value &items, const rt::Value &text,
                    const rt::Value &all) {
  AlertOptions options;
  options.fifth = rt::Value(selection);
  if (!rt::EMPTY(all)) options.fourth = rt::Value("\xB0WSZYSTKIE");
  if (MYALERT(text, items, options) == 0) return selection;
  return std::string(options.fifth.textOr());
}

}  // namespace kvor
