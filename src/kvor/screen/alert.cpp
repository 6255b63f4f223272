#include "kvor/screen/alert.h"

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

bool isForm(const rt::Value &choice) {
  return choice.isArray() && !choice.array()->empty() && choice.array()->at(1).isObject();
}
}  // namespace

namespace alert {

rt::Value helpKeyOf(const rt::Value &help, int position) {
  if (help.isArray()) return help.array()->get(static_cast<size_t>(position));
  return help;
}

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
  if (shown.empty()) return 0;
  std::string row;
  for (const ShownItem &item : shown) row += (row.empty() ? "" : "  ") + item.caption;

  AlertBoxRequest request{text,
                          true,
                          false,
                          1,
                          static_cast<int>(row.size()),
                          std::string(options.footer.textOr()),
                          options.trim,
                          options.alignment,
                          options.titleBar};
  AlertBoxLayout box = MYALERTBOX(request, options.row, options.column);

  std::vector<ui::PromptItem> items;
  int offset = 0;
  for (const ShownItem &item : shown) {
    items.push_back({box.contentTop, box.contentLeft + offset, item.caption});
    offset += static_cast<int>(item.caption.size()) + 2;
  }
  ui::PromptMenu menu(std::move(items));
  if (options.fourth.isNumber()) menu.setCurrent(static_cast<int>(options.fourth.num()));
  rt::Value helpKey = options.help.isArray() ? options.help.array()->get(1) : options.help;
  menu.setKeyHandler([&helpKey](int key, ui::PromptMenu &) { return answerHelpKey(key, helpKey); });
  int chosen = menu.run();
  DLGALERTEPILOG();
  return chosen > 0 ? shown[size_t(chosen - 1)].position : 0;
}

}  // namespace alert

int MYALERT(const rt::Value &text, const rt::Value &choice) {
  AlertOptions options;
  return MYALERT(text, choice, options);
}

int MYALERT(const rt::Value &text, const rt::Value &choice, AlertOptions &options) {
  DialogScope scope;
  if (choice.isNumber()) return alert::timedMessage(text, choice.num(), options);
  if (choice.isNil()) return alert::buttons(text, rt::arrayOf({kPressEnterOrEsc}), options);
  if (isForm(choice)) return alert::form(text, choice, options);
  if (options.fifth.isText()) return alert::multiChoice(text, choice, options);
  if (options.fifth.isNumber()) return alert::choiceList(text, choice, options);
  return alert::buttons(text, choice, options);
}

std::string CHOOSER(const std::string &selection, const rt::Value &items, const rt::Value &text,
                    const rt::Value &all) {
  AlertOptions options;
  options.fifth = rt::Value(selection);
  if (!rt::EMPTY(all)) options.fourth = rt::Value("\xB0WSZYSTKIE");
  if (MYALERT(text, items, options) == 0) return selection;
  return std::string(options.fifth.textOr());
}

}  // namespace kvor
