// Drop-down lists over an array: a list is {texts, values, default position}; a drop-down button
// shows the text of its current value and opens the list under (or over) itself to choose another.
// The list windows are kept on a stack of their own beside the dialog windows.
#pragma once

#include <string>

#include "rt/value.h"
#include "ui/get.h"

namespace kvor {

// {{}, {}, default position}.
rt::Value DDARNEW(const rt::Value& defaultPosition = {});
// Appends an entry.
void DDARADD(const rt::Value& list, const rt::Value& text, const rt::Value& value);
void DDARDEFAULT(const rt::Value& list, const rt::Value& position);
// Position of the value among the values (exact comparison); 0 when absent.
int DDARPOSITION(const rt::Value& value, const rt::Value& list);
// "[" + the current entry's text padded to the longest text (or "?" repeated) + "]" + "v".  A value
// that is not in the list takes the default entry's value when there is one.
std::string DDARDISPLAY(const rt::Value& list, const rt::BlockRef& getSet);
// " " + the value's text padded to the longest (or "?" repeated) + two blanks.
std::string DDARDESC(const rt::Value& list, const rt::Value& value);
// Opens the list below the field (above it when it would not fit) and writes the chosen value through
// the get/set block and into the field's cargo slot 10; Esc changes nothing.  An empty list beeps.
void DDAREDIT(ui::Get& field, const rt::Value& list, const rt::BlockRef& getSet);

// The list window at (row, column) of the current window with the given last row and column, in the
// colour given or C_K; DDAREPILOG closes the newest one keeping the last key.
void DDARPROLOG(int row, int column, int lastRow, int lastColumn, const rt::Value& colour = {});
void DDAREPILOG();

}  // namespace kvor
