// The validators of an output file name typed into a form field.  They work on the text of the field
// being validated (the form layer hands over the active field's buffer), give it its extension kept
// to the field's width, and say whether the name will do.
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

// Codes of NEWVALIDFILE.
enum FileNameCheck {
  kNameValid = 0,
  kNameEmpty = 1,
  kNameWildcard = 2,
  kNameCannotCreate = 3,
  kNameMissing = 4
};

// Checks without messages.  Mode 0 (or not a number): any name; 1: an existing file or one that can
// be created (created and erased again); 2: an existing file; 3: as 1, leaving the created empty file.
int NEWVALIDFILE(std::string& field, const rt::Value& ext, const rt::Value& required, const rt::Value& mode);
// The same checks telling each failure on the message line with the error beep; a pass clears it.
bool VALIDFILE(std::string& field, const rt::Value& ext, const rt::Value& required, const rt::Value& mode);

}  // namespace kvor
