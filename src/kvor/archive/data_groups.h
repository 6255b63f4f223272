// Archiving and restore of the module's data classes.  For now both do nothing.
#pragma once

#include "rt/value.h"

namespace kvor {

void MODULEARCHIVE(const rt::Value& classes, const rt::Value& name, const rt::Value& description,
                   const rt::Value& drive);
void MODULERESTORE(const rt::Value& classes);

}  // namespace kvor
