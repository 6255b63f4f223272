/*
 * Puts ABANKINIT, which does nothing, in the routine registry, returning an empty value.
 */
#include "kvor/finance/banks.h"

#include "rt/routines.h"

namespace kvor {

void ABANKINIT() {}

void registerBankRoutines() {
  rt::defineRoutine("ABANKINIT", [](rt::Args&) {
    ABANKINIT();
    return rt::Value();
  });
}

}  // namespace kvor
