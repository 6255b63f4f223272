// The kinds of the modal dialog, each opening and closing its own window; MYALERT chooses one.
#pragma once

#include <string>

#include "kvor/screen/alert.h"
#include "kvor/screen/alert_box.h"
#include "rt/value.h"

namespace kvor::alert {

// The help key of a dialog item: the help text, or the member at the item's position of a help array.
rt::Value helpKeyOf(const rt::Value& help, int position);
// The box of a dialog kind: the text with the caller's footer, trimming, alignment and title bar; the
// kind adds its content.
AlertBoxRequest boxRequest(const rt::Value& text, const AlertOptions& options);
// F1 shows and Shift+F1 edits the help of a key; true when the key was one of them.
bool answerHelpKey(int key, const rt::Value& helpKey);

int timedMessage(const rt::Value& text, double seconds, const AlertOptions& options);
int buttons(const rt::Value& text, const rt::Value& choice, const AlertOptions& options);
int form(const rt::Value& text, const rt::Value& choice, const AlertOptions& options);
int choiceList(const rt::Value& text, const rt::Value& choice, const AlertOptions& options);
int multiChoice(const rt::Value& text, const rt::Value& choice, AlertOptions& options);

}  // namespace kvor::alert
