#include "kvor/archive/mail.h"

#include "rt/routines.h"

namespace kvor {

void READMAILPARAMS() {}
void KVORSENDMAIL() {}

void registerMailRoutines() {
  rt::defineRoutine("READMAILPARAMS", [](rt::Args&) {
    READMAILPARAMS();
    return rt::Value();
  });
  rt::defineRoutine("KVORSENDMAIL", [](rt::Args&) {
    KVORSENDMAIL();
    return rt::Value();
  });
}

}  // namespace kvor
