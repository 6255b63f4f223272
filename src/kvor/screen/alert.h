// The modal dialog MYALERT: message lines separated by ";" and, by the kinds of the other arguments,
// a timed message, a message with one button, a row of buttons, an input form, a choice list or a
// multi-choice list with an "all" entry, each in a dialog window of its own.  After it the key that
// closed it is the last key.
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

// The arguments after the text and the choice.
struct AlertOptions {
  rt::Value footer;  // one line above a form or list
  rt::Value fourth;  // buttons: the shown button highlighted first; multi-choice: label of "all"
  rt::Value fifth;   // a number: choice list starting there; a text: multi-choice selection,
                     // replaced by the new selection (padded to its width) after Enter
  rt::Value help;    // a help key, or one per item by its position in the caller's array
  int row = -1;      // window cell in the parent; negative: centred
  int column = -1;
  bool trim = true;
  int alignment = 0;  // 0 centred, 1 right, 2 left
  bool titleBar = true;
};

// The kind is chosen in this order: choice a number: timed message of that many seconds (0 waits
// for a key, negative does not wait), result 0; choice nothing: the button "Naciśnij ENTER lub
// ESC", 1 for Enter; an array whose first member is an object: a form of its input fields, 1 unless
// left by Esc; fifth a text: multi-choice list, the position of the highlighted item; fifth a
// number: choice list; otherwise a row of buttons.  Lists and buttons give the caller's position of
// the chosen item; Esc gives 0.
int MYALERT(const rt::Value& text, const rt::Value& choice = {});
int MYALERT(const rt::Value& text, const rt::Value& choice, AlertOptions& options);

// The multi-choice list over the items with the message text and an "all" entry labelled
// "░WSZYSTKIE" when `all` is not empty; the new selection, or the old one after Esc.
std::string CHOOSER(const std::string& selection, const rt::Value& items, const rt::Value& text = {},
                    const rt::Value& all = {});

}  // namespace kvor
