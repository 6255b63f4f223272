// The buffer the suite's modules share to hand values to one another (the data-set descriptor in
// slot 1).  This program runs alone: the buffer stores nothing and every slot reads as "".
#pragma once

#include "rt/value.h"

namespace kvor {

// Slot's value ("" for every slot); a value given is dropped.  `success` stays true.
rt::Value SETDATA(const rt::Value& slot, const rt::Value& value = {}, bool* success = nullptr);

}  // namespace kvor
