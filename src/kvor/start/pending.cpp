/*
 * Runs data-entry forms and gives callers small helpers for error text, the beep and restoring a
 * table position. READMODAL moves the fields to their places, hands them one at a time to
 * readField, and picks the next from the exit state the edit keys left behind. The field being
 * read is shared through GETACTIVE, and READMODAL puts back the earlier one at its end, so a
 * field's check may open a form of its own.
 */
#include "kvor/start/pending.h"

#include <algorithm>
#include <tuple>

#include "kvor/data/area_position.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/messages.h"
#include "os/clock.h"
#include "rt/variables.h"
#include "term/keys.h"
#include "term/terminal.h"
#include "ui/get_keys.h"

namespace kvor {

std::string ERRDOSDESC(int) { return ""; }

std::string ERRDESC(const rt::ErrorObject& e) {
  std::string text = e.description;
  if (!e.filename.empty()) text += " " + e.filename;
  if (!e.operation.empty()) text += " " + e.operation;
  return text;
}

std::string ERRDOS(const rt::ErrorObject& e) {
  return ";" + ERRDOSDESC(e.osCode) + " (DOS " + std::to_string(e.osCode) + ")";
}

void BELL() {
  rt::Value count = rt::Variables::get("PRNBELL");
  int beeps = count.isNumber() ? static_cast<int>(count.num()) : 1;
  for (int i = 0; i < beeps; ++i) {
    os::clock().tone(100, 2);
    os::clock().sleep(1 / 18.2);
  }
}

long long freeMemoryKb() { return 0; }

rt::ArrayRef SS_AREA() { return SAREA(); }

void SR_AREA(const rt::Value& position) {
  if (!position.isArray() || position.array()->size() < 3) return;
  const rt::Array& p = *position.array();
  int area = static_cast<int>(p.get(1).numOr(0));
  if (area < 1 || area > db::WorkAreas::kAreaCount || !workAreas().used(area)) return;
  workAreas().select(area);
  long long record = static_cast<long long>(p.get(2).numOr(0));
  long long order = static_cast<long long>(p.get(3).numOr(0));
  if (record > 0) workAreas().tableIn(area)->goTo(static_cast<uint32_t>(record));
  // The number of open orders may differ from when the position was saved, so one above the
  // present count is passed over.
  if (order > 0 && static_cast<size_t>(order) <= workAreas().orders(area).count())
    workAreas().orders(area).setOrder(static_cast<size_t>(order));
}

rt::Value GETHELPITEM(const rt::Value&) { return {}; }
void DISPHELPLINE(const rt::Value&) {}
void DISPHELPTEXT(const rt::Value&) {}
void EDITHELP(const rt::Value&) {}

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
    // Esc drops the typed text. Otherwise a changed value is assigned before the check runs, so
    // the check sees it in the variable; when the check fails, the value stays assigned and the
    // field is edited again.
    if (field.exitState != ui::kExitEscape && field.changed()) field.assign();
    field.killFocus();
    field.display();
    if (field.exitState == ui::kExitEscape || !field.postBlock) return;
    rt::Value check = field.postBlock->call(rt::Value(ref), false);
    // Only a logical false holds the field; a check returning anything else lets it go.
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
    // The fields are shared objects, so their own places are kept here and put back at the end;
    // otherwise a second run would add the offsets again. With column 10, offset 2 and prompt
    // "Kod:", editing starts at column 16.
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
    // Comparing before and after means a field assigned the same value does not count. Esc in a
    // later field does not take back an earlier change.
    if (!before.identical(field.varGet())) updated = true;
    switch (field.exitState) {
      case ui::kExitUp:
        i = std::max(i - 1, 0);
        break;
      case ui::kExitDown:
        // Down stays on the last field, whereas Enter there raises i to n and ends the form.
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
