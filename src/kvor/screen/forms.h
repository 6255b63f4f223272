// The form reader: every input form is a list of fields (ordinary fields and buttons) read by
// READMODAL, which moves through them by their exit states, checks them on leaving and on
// confirmation, and runs the form's OK or Cancel action as it closes.  Forms nest: a field's check or
// a button's action may read another form, which keeps the outer form's state aside until it ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/value.h"
#include "term/event.h"
#include "ui/get.h"

namespace kvor {

// Runs the form; true when a field's variable was assigned during it.  The fields are moved by the
// offsets (and by their prompts) while they are read and put back afterwards, so the same list can
// be read again.  The mouse handler is called with (row, column, 0) for clicks the form does not
// handle; validate all checks the fields on confirmation and on jumps between fields.
bool READMODAL(const std::vector<ui::GetRef>& fields, int rowOffset = 0, int colOffset = 0,
               const rt::Value& mouseHandler = {}, bool validateAll = false);

// The position of the next field to read after the field at `position` (0: the first one), or 0 when
// the form ends.
int SETTLE(int position);

// --- the form being read ---
// After the current field is left, the form goes to the field at this position.
void SETNEXTPOS(int position);
// The field at a position of the form being read; nothing when out of range.
ui::GetRef GETFROMLIST(int position);
// The active field (before the change); sets it when a field is given.
ui::GetRef GETACTIVE();
ui::GetRef GETACTIVE(const ui::GetRef& field);
// Whether some field's variable was assigned in the last form.
bool UPDATED();
// Whether Up on the first field and Down on the last end the form; returns the previous setting.
bool READEXIT();
bool READEXIT(bool flag);
// The insert mode; returns the previous one.
bool READINSERT();
bool READINSERT(bool flag);
// Ask the form being read to end: the field being read leaves as by Esc at its next check.
void READKILL();
void __KILLREAD();
// A format block is kept for callers that set one; the reader does not use it.
rt::Value __SETFORMAT(const rt::Value& block = {});

// --- the steps of the field reader, public for readers of their own ---
// Applies one key (the event read last, when its key is this one) to the focused field.
void GETAPPLYKEY(const ui::GetRef& field, int key, const rt::Value& mouseHandler = {});
// The entry condition: true when the field may be entered (exit state 0), false with exit state 8,
// or 7 after a kill request.
bool GETPREVALIDATE(const ui::GetRef& field);
// The check on leaving; true when the field may be left.
bool GETPOSTVALIDATE(const ui::GetRef& field);
// Runs a hot-key handler from inside a field: a changed field is assigned first, the buffer is read
// again afterwards.
void GETDOSETKEY(const rt::BlockRef& handler, const ui::GetRef& field);

// The hot-key handler a key runs in a field.  Keys 3 and 22 reach theirs only with Ctrl held, so that
// Ctrl+C copies and Ctrl+V pastes while PgDn and Ins keep their own meaning.
rt::BlockRef hotKeyHandler(int key, const term::Event& event);
// Types the text into the focused field as its characters would be typed, each through the field's
// key check; control bytes are dropped and the text stops at the field's end.
void pasteIntoField(const ui::GetRef& field, std::string_view cp852);

// --- for the button reader ---
// A click on another field of the form makes it the jump target; true when it did.
bool jumpToFieldAt(int row, int column, const ui::GetRef& current);
// The field reader's help line is cleared when a field is left.
void clearHelpLine();
// True once a kill request was made in the form being read.
bool killRequested();
// The updated flag of the form being read.
void setUpdated();

// True when the field is within the given width of the cell (row, column).
bool fieldAt(const ui::Get& field, int row, int column);

// RANGECHECK(field, (not used), low, high): true when the field was not changed or its value lies
// from low to high inclusive.
bool RANGECHECK(const ui::Get& field, const rt::Value& unused, const rt::Value& low, const rt::Value& high);

}  // namespace kvor
