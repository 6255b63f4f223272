// Predefined forms: a printed page kept as data.  A form named N in folder D is the line table
// D{N.dbf (one record per printed line), the memory-variable file D{N.mem saying which expression
// fills which place of which line, and optionally the bitmap table D[N.DBF.  The expressions and
// pictures come from a file, so they are compiled in restricted mode: a field that fails prints its
// own text and is written once a run to the error output.
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

// Prints the form (D + N) over the caller's current record, or over the tables the form opens itself
// when its P_USE is a text; a text key then selects the record of the first of them.  (W_FORM)
void W_FORM(const std::string& form, const rt::Value& key = {});
// Prints the open form in the print mode ("1" text and fields, "2" fields alone, "3" text alone) and
// selects the caller's work area again.  Only inside a W_FORM run.  (EMIFORM)
void EMIFORM(const rt::Value& mode);
// The print loop over the form's lines; false when stopped or when the printer was not ready.  Only
// inside a W_FORM run.  (WYDRFOR)
bool WYDRFOR();
// The heading and line callbacks of the report code "FR".  (WNAGFR, WLINFR)
void WNAGFR();
void WLINFR();
// Every line of the form with its fields filled from the current record, trimmed on the right; an
// empty array when the memory-variable file is missing.  The line table stays open as FORM_IN.
// (GETDEFHEADER)
rt::Value GETDEFHEADER(const std::string& form);
// The forms of the folder matching the mask: the one found, or the one the user picks; the file name
// without extension and without its first character, "" when none or after Esc.  (READFORM)
std::string READFORM(const std::string& folder, const std::string& mask);
// Empties the field lists of the form variables.  (ZERF_ZM)
void ZERF_ZM();
// The hook a module supplies to add its sums before the report options are shown.  (PROGSUMA)
void PROGSUMA();

// Registers the routines above that are called by name.
void registerFormRoutines();

}  // namespace kvor
