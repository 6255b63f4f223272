// Stand-ins for routines of units that are not written yet.  Each has the interface the finished
// routine will have and does only the least the callers in this library need today; the real unit
// replaces it here and this file goes away.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kvor/start/current_user.h"
#include "kvor/start/data_set.h"
#include "rt/error.h"
#include "rt/value.h"
#include "ui/get.h"

namespace kvor {

// Text of a DOS error code.  For now the empty text for every code.
std::string ERRDOSDESC(int code);
// Description + " " + file name + " " + operation (the last two when not empty).
std::string ERRDESC(const rt::ErrorObject& e);
// ";" + ERRDOSDESC(os code) + " (DOS " + code + ")".
std::string ERRDOS(const rt::ErrorObject& e);

// The error signal: PRNBELL beeps (1 when it is not a number), each a 100 Hz tone of 2 clock ticks
// and one tick of silence.
void BELL();

// Free memory in kilobytes as the system reports it; 0 while the system layer cannot tell.
long long freeMemoryKb();

// The register's twins of the work-area position: SS_AREA gives {area, record, order} of the current
// area; SR_AREA selects the saved area, then goes to the record when above 0 and sets the order when
// above 0 (an empty area is skipped).
rt::ArrayRef SS_AREA();
void SR_AREA(const rt::Value& position);

// Context help.  For now there are no help texts: an item is nothing, and showing or editing one
// does nothing.
// The help item {hint line, record of the long text} of a help key.
rt::Value GETHELPITEM(const rt::Value& key);
// The hint line of a help item on the last row (not while a dialog window is current).
void DISPHELPLINE(const rt::Value& item);
// The long text of a help item.
void DISPHELPTEXT(const rt::Value& item);
// The help editor for a key.
void EDITHELP(const rt::Value& key);

// The form reader: runs the fields, moved by the offsets, and answers whether a field's variable
// was assigned.  For now: prompts and descriptions from the fields' cargo are written, each field
// is edited with the default keys; Up and Down move, Enter moves on (ending the form on the last
// field), PgUp/PgDn confirm and Esc ends.  A field's check (called with the field and false) keeps
// it while it fails; entry conditions, buttons, hot keys and help are not handled.
bool READMODAL(const std::vector<ui::GetRef>& fields, int rowOffset = 0, int colOffset = 0,
               const rt::Value& mouseHandler = {}, bool validateAll = false);
// The field the form reader is reading; nothing outside a form.
ui::GetRef GETACTIVE();
// The prompt and description kept in slots 4 and 5 of a field's cargo; "" when it has none.
std::string fieldPrompt(const ui::Get& field);
std::string fieldDescription(const ui::Get& field);

}  // namespace kvor
