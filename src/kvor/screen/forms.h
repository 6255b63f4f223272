// The form reader: the input fields of a form read one after another, and the prompt and
// description that each field carries in its cargo.
#pragma once

#include <string>
#include <vector>

#include "rt/value.h"
#include "ui/get.h"

namespace kvor {

// Runs the fields, moved by the offsets, and answers whether a field's variable was assigned.  For
// now: prompts and descriptions from the fields' cargo are written, each field is edited with the
// default keys; Up and Down move, Enter moves on (ending the form on the last field), PgUp/PgDn
// confirm and Esc ends.  A field's check (called with the field and false) keeps it while it fails;
// entry conditions, buttons, hot keys and help are not handled.
bool READMODAL(const std::vector<ui::GetRef>& fields, int rowOffset = 0, int colOffset = 0,
               const rt::Value& mouseHandler = {}, bool validateAll = false);
// The field the form reader is reading; nothing outside a form.
ui::GetRef GETACTIVE();
// The prompt and description kept in slots 4 and 5 of a field's cargo; "" when it has none.
std::string fieldPrompt(const ui::Get& field);
std::string fieldDescription(const ui::Get& field);

}  // namespace kvor
