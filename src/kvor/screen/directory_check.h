// The check of a directory input field: the value gets its trailing backslash and, when asked, must
// name a directory the program can use.
#pragma once

#include "rt/value.h"
#include "ui/get.h"

namespace kvor {

// Replaces the field's value with PATHSLASH of it padded back to the field's length and redraws
// it; when `check` is not empty, a directory that cannot be reached is refused with
// "Brak dostępu do katalogu: " + path.
bool SPR_SC(ui::Get& field, const rt::Value& check = {});
// The same for the field the form is reading; true outside a form.
bool SPR_SC(const rt::Value& check = {});

}  // namespace kvor
