// The suite's module list: the modules by number with their names, and the dialog choosing one.
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

// The fifteen modules as {name, module number}, in the order of their numbers.
rt::ArrayRef SYSLIST();
// The name of a module (the running one when no number is given); "" for a number not in the list.
std::string SYSNAME(const rt::Value& module = {});
// The dialog "Wybierz system" over the modules (headed by "Wszystkie", number 0, when `withAll` is
// not empty) with the current module preselected: the number chosen, -1 on Esc.
int SYSCHOOSE(const rt::Value& current = {}, const rt::Value& withAll = {});

}  // namespace kvor
