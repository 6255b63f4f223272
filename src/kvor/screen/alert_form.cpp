// The input-form kind of the modal dialog.
#include <algorithm>

#include "kvor/screen/alert_box.h"
#include "kvor/screen/alert_kinds.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/dialog_window.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "term/keys.h"
#include "ui/get.h"

namespace kvor::alert {

namespace {
// Collects the members that are input fields and skips the others. The pointers are shared with
// the caller's array, so the positions placeFields writes stay in the caller's fields.
std::vector<ui::GetRef> inputFields(const rt::Value& choice) {
  std::vector<ui::GetRef> fields;
  for (const rt::Value& member : choice.array()->items())
    if (member.isObject())
      if (auto field = std::dynamic_pointer_cast<ui::Get>(member.object())) fields.push_back(field);
  return fields;
}

// Fields without any position go one per row at column 0; negative positions become 0.
void placeFields(const std::vector<ui::GetRef>& fields) {
  // One field with a row or column above 0 makes the whole set count as placed, and the others
  // then keep their own positions. Without one, three fields land on rows 0, 1 and 2.
  bool placed =
      std::any_of(fields.begin(), fields.end(), [](const ui::GetRef& f) { return f->row > 0 || f->col > 0; });
  for (size_t i = 0; i < fields.size(); ++i) {
    ui::Get& f = *fields[i];
    if (!placed) {
      f.row = static_cast<int>(i);
      f.col = 0;
    }
    f.row = std::max(f.row, 0);
    f.col = std::max(f.col, 0);
  }
}
}  // namespace

// The fields are placed before anything is measured, because the box is sized from their
// positions.
int form(const rt::Value& text, const rt::Value& choice, const AlertOptions& options) {
  std::vector<ui::GetRef> fields = inputFields(choice);
  placeFields(fields);
  int rows = 0, width = 0;
  for (const ui::GetRef& f : fields) {
    // Rows count from 0, so a field on row 4 needs five rows.
    rows = std::max(rows, f->row + 1);
    // A field at column 2 with a prompt of 6, an input of 10 and a description of 3 needs 21
    // columns.
    int end = f->col + static_cast<int>(fieldPrompt(*f).size()) + f->displayWidth() +
              static_cast<int>(fieldDescription(*f).size());
    width = std::max(width, end);
  }
  AlertBoxRequest request{text,
                          false,
                          true,
                          rows,
                          width,
                          std::string(options.footer.textOr()),
                          options.trim,
                          options.alignment,
                          options.titleBar};
  AlertBoxLayout box = MYALERTBOX(request, options.row, options.column);

  // Fields below the window's last row are left out of the form.
  std::vector<ui::GetRef> shown;
  for (const ui::GetRef& f : fields)
    if (f->row <= box.contentRows + 1) shown.push_back(f);
  READMODAL(shown, box.contentTop, box.contentLeft, {}, true);
  // The key is taken before the window closes; leaving by a key other than Esc counts as
  // accepting.
  bool escaped = keys().lastKey() == term::K_ESC;
  DLGALERTEPILOG();
  return escaped ? 0 : 1;
}

}  // namespace kvor::alert
