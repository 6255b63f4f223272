// E-mail sending.  For now no mail parameters are read and nothing is sent.
#pragma once

namespace kvor {

void READMAILPARAMS();
void KVORSENDMAIL();

// Registers READMAILPARAMS and KVORSENDMAIL in the routine registry, for the start folder.
void registerMailRoutines();

}  // namespace kvor
