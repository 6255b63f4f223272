// The parameter store: the defaults file and the values of the logged-in user.  For now nothing is
// loaded.
#pragma once

#include "rt/value.h"

namespace kvor {

void INITDEFPRMS();
void INITVALPRMS(const rt::Value& identifier = {});

}  // namespace kvor
