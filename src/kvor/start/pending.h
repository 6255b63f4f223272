// Stand-ins for routines of units that are not written yet.  Each has the interface the finished
// routine will have and does only the least the callers in this library need today; the real unit
// replaces it here and this file goes away.
#pragma once

#include <string>
#include <string_view>

#include "rt/error.h"
#include "rt/value.h"

namespace kvor {

// Directory of a data class in the current data set; "" while no data set is chosen.
std::string SETDRVRPATH(std::string_view dataClass);
// Member n of the current data-set descriptor; nothing while no data set is chosen.
rt::Value SETDRVRPAR(int n);

// Text of a DOS error code.  For now the empty text for every code.
std::string ERRDOSDESC(int code);
// Description + " " + file name + " " + operation (the last two when not empty).
std::string ERRDESC(const rt::ErrorObject& e);
// ";" + ERRDOSDESC(os code) + " (DOS " + code + ")".
std::string ERRDOS(const rt::ErrorObject& e);

// The modal dialog: message lines separated by ";" and, for a choice, an array of button captions.
// Result: the chosen button's position, 0 for Esc.  For now: the message on the message line, Enter
// choosing the first button, Esc none.
int MYALERT(const rt::Value& text, const rt::Value& choice = {});

// The error signal: PRNBELL beeps (1 when it is not a number), each a 100 Hz tone of 2 clock ticks
// and one tick of silence.
void BELL();

// Free memory in kilobytes as the system reports it; 0 while the system layer cannot tell.
long long freeMemoryKb();

// The row of a register's action bar; sets it when given a number and returns the previous one.
int MW_LINIA(int row = -1);

// The register's twins of the work-area position: SS_AREA gives {area, record, order} of the current
// area; SR_AREA selects the saved area, then goes to the record when above 0 and sets the order when
// above 0 (an empty area is skipped).
rt::ArrayRef SS_AREA();
void SR_AREA(const rt::Value& position);

// The current user's number, two characters; " 0" (the record used before any login) until the login
// unit holds the current user.
std::string USER_STR();

// The pick list of the current table's records in columns ({heading, expression text, picture} each);
// the chosen record number, 0 after Esc.  For now nothing is shown and the result is 0.
int KVORBROWSE(const rt::Value& top, const rt::Value& left, const rt::Value& bottom, const rt::Value& right,
               const rt::Value& columns, const rt::Value& seek = {}, const rt::Value& titles = {});

}  // namespace kvor
