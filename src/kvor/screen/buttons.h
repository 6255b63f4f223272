// Buttons of forms: action buttons, the OK and Cancel buttons that close a form, check boxes, radio
// buttons, drop-down lists, combo boxes and labels.  A button is a BGet whose get/set block gives the
// text it shows and whose cargo holds its type, action and value; the button reader reads it in
// place of the field reader.
#pragma once

#include "kvor/screen/bget.h"
#include "rt/cp852_literal.h"
#include "rt/value.h"

namespace kvor {

enum ButtonType : int {
  kButtonAction = 0,
  kButtonCancel = 1,
  kButtonOk = 2,
  kButtonCheck = 3,
  kButtonDropDown = 4,
  kButtonRadio = 5,
  kButtonCombo = 6,
  kButtonLabel = 7,
};

// What separates a combo box's edited text from its description.
inline constexpr char kComboSeparator = rt::cp852_detail::cp852Byte(U'»');

// caption: a block becomes the get/set block, a text shows as "[" + text + "]", anything else as
// "[UNKNOWN]".  The action (a block) runs when the button is pressed.  A label is never entered
// unless `when` says so; its colour is the one given, else "N/N" (the form's current colour).  A
// combo box takes the picture as its own and keeps it in slot 11.
BGetRef BUTTONNEW(const rt::Value& caption, const rt::Value& action = {}, const rt::Value& helpName = {},
                  const rt::Value& row = {}, const rt::Value& column = {}, int type = kButtonAction,
                  rt::BlockRef when = nullptr, rt::BlockRef valid = nullptr, const rt::Value& value = {},
                  const rt::Value& colour = {}, const rt::Value& picture = {});
// "[OK]": confirms the form; its action sets the exit state 6 and then runs the given action.
BGetRef BUTTONOK(const rt::Value& action = {}, const rt::Value& helpName = {}, const rt::Value& row = {},
                 const rt::Value& column = {}, rt::BlockRef when = nullptr);
// "[Przerwij]": ends the form as Esc does; its action sets the exit state 7 and then runs the given one.
BGetRef BUTTONCANCEL(const rt::Value& action = {}, const rt::Value& helpName = {}, const rt::Value& row = {},
                     const rt::Value& column = {}, rt::BlockRef when = nullptr);

// A check box: the caption followed by "[X]" or "[ ]"; pressing it turns the flag over.  The flag
// must outlive the form.
BGetRef checkBoxButton(const std::string& caption, bool& on, int row, int column = 0);

// The value a label shows: the block's value, or the value itself.
rt::Value WRITEDISPLAY(const rt::Value& valueOrBlock, const rt::Value& name = {});
// "Wartość spoza listy"; false.
bool NOTINLIST(const rt::Value& field = {});

// The button reader: reads the button until it is left.
void readButton(const ui::GetRef& field);

}  // namespace kvor
