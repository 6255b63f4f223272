#include "kvor/screen/forms.h"

#include <algorithm>
#include <tuple>

#include "term/keys.h"
#include "term/terminal.h"
#include "ui/get_keys.h"

namespace kvor {

namespace {
ui::GetRef& activeField() {
  static ui::GetRef field;
  return field;
}

std::string cargoSlot(const ui::Get& field, size_t slot) {
  if (!field.cargo.isArray() || field.cargo.array()->empty()) return "";
  const rt::Value& slots = field.cargo.array()->at(1);
  if (!slots.isArray()) return "";
  const rt::Value& v = slots.array()->get(slot);
  return v.isText() ? v.text() : "";
}

// Reads one field until it is left and its check lets it go.
void readField(const ui::GetRef& ref) {
  ui::Get& field = *ref;
  term::Keyboard& keyboard = term::terminal().keyboard();
  for (;;) {
    field.setFocus();
    field.exitState = ui::kExitNone;
    while (field.exitState == ui::kExitNone) {
      field.display();
      int key = keyboard.inkey(0);
      ui::applyEditKey(field, key);
    }
    if (field.exitState != ui::kExitEscape && field.changed()) field.assign();
    field.killFocus();
    field.display();
    if (field.exitState == ui::kExitEscape || !field.postBlock) return;
    rt::Value check = field.postBlock->call(rt::Value(ref), false);
    if (!check.isLogical() || check.logical()) return;
  }
}
}  // namespace

std::string fieldPrompt(const ui::Get& field) { return cargoSlot(field, 4); }
std::string fieldDescription(const ui::Get& field) { return cargoSlot(field, 5); }

ui::GetRef GETACTIVE() { return activeField(); }

bool READMODAL(const std::vector<ui::GetRef>& fields, int rowOffset, int colOffset, const rt::Value&, bool) {
  term::Screen& screen = term::terminal().screen();
  ui::GetRef outer = activeField();
  std::vector<std::pair<int, int>> places;
  for (const ui::GetRef& f : fields) {
    places.emplace_back(f->row, f->col);
    f->row += rowOffset;
    f->col += colOffset;
    std::string prompt = fieldPrompt(*f);
    screen.put(f->row, f->col, prompt);
    f->col += static_cast<int>(prompt.size());
    f->display();
    screen.put(f->row, f->col + f->displayWidth(), fieldDescription(*f));
  }
  bool updated = false;
  int n = static_cast<int>(fields.size());
  for (int i = 0; i >= 0 && i < n;) {
    ui::Get& field = *fields[size_t(i)];
    activeField() = fields[size_t(i)];
    rt::Value before = field.varGet();
    readField(fields[size_t(i)]);
    if (!before.identical(field.varGet())) updated = true;
    switch (field.exitState) {
      case ui::kExitUp:
        i = std::max(i - 1, 0);
        break;
      case ui::kExitDown:
        i = std::min(i + 1, n - 1);
        break;
      case ui::kExitEnter:
        ++i;
        break;
      case ui::kExitTop:
        i = 0;
        break;
      case ui::kExitBottom:
        i = n - 1;
        break;
      default:  // confirmed or left by Esc
        i = -1;
        break;
    }
  }
  for (size_t k = 0; k < fields.size(); ++k) std::tie(fields[k]->row, fields[k]->col) = places[k];
  activeField() = outer;
  return updated;
}

}  // namespace kvor
