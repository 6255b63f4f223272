// Checks that forms use as the check blocks of their fields: a value must be filled in, must not
// repeat a value of another record of the current table, or must exist in it.  Each failure sounds
// a short tone, shows its message in a dialog and answers false, so that the field stays.
#pragma once

#include "rt/value.h"
#include "ui/get.h"

namespace kvor {

// The test block's result for the field's variable (or the variable itself) must not be empty
// (false, 0, blanks, an empty date).  Message: the one given, else "Wprowadzono błędne/niepełne
// dane!" with a test block and "Pole musi być wypełnione!" without.
bool NKONTRW(const ui::Get& field, const rt::Value& test = {}, const rt::Value& message = {});

// The field's value (through the transform block when given) must not be held by any record of the
// current table other than the current one (by any record at all for a new record).  Found through
// the index of the given order number when it has a key, else by scanning with the key block.  The
// record and the index order are put back.  Message "Powtórzenie wartości pola!".
bool NKONTRD(const ui::Get& field, bool newRecord, const rt::Value& orderOrKeyBlock,
             const rt::Value& transform = {});

// The field's value must exist in the current table (in the given order, or as the key block's
// result); the order is put back and the table stays on the record found.  Message: a block
// evaluated with the value, a text, or "Brak " + the trimmed value.
bool NKONTRR(const ui::Get& field, const rt::Value& orderOrKeyBlock, const rt::Value& transform = {},
             const rt::Value& message = {});

}  // namespace kvor
