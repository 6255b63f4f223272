// The pick-list browsers: modal lists of a table's records or an array's rows to choose one from.
#pragma once

#include "rt/value.h"

namespace kvor {

// The pick list of the current table's records in columns ({heading, expression text, picture} each);
// the chosen record number, 0 after Esc.  For now nothing is shown and the result is 0.
int KVORBROWSE(const rt::Value& top, const rt::Value& left, const rt::Value& bottom, const rt::Value& right,
               const rt::Value& columns, const rt::Value& seek = {}, const rt::Value& titles = {});

}  // namespace kvor
