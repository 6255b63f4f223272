// What the form reader keeps about the form being read.  A nested form (read from a field's check
// or a button's action) sets the outer form's state aside and puts it back when it ends.
#pragma once

#include <string>
#include <vector>

#include "rt/value.h"
#include "ui/get.h"

namespace kvor {

struct FormState {
  bool kill = false;        // the form was asked to end
  bool bumpTop = false;     // the form went past its first field and stays
  bool bumpBottom = false;  // the form went past its last field and stays
  int lastExit = 0;         // exit state of the last field left (used again after a refused entry)
  int lastPos = 0;          // position of the last field left
  ui::GetRef active;
  std::string readVar;   // name of the variable being read, upper case
  std::string procName;  // the routine that called the form reader, for hot-key handlers
  int procLine = 0;
  std::vector<ui::GetRef> fields;
};

struct FormGlobals {
  FormState form;
  bool updated = false;         // some field's variable was assigned during the form
  int jump = 0;                 // position to go to after the current field (0 none)
  bool helpRegistered = false;  // the key help texts are in the help dictionary
  bool readExit = false;        // Up on the first field and Down on the last end the form
  rt::Value format;             // kept for callers; not used by the reader
};

FormGlobals& formGlobals();

}  // namespace kvor
