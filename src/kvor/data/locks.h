// Record and file locks, appends and the reuse of deleted records on the current work area, each
// waiting through the timed retry.  A lock always reads the record again, so what is tested or
// written afterwards is what the file holds now, not what was read before another workstation
// changed it.  Deleted records are blanked before they are marked, so that they sort first in every
// character order and the next append finds them.
#pragma once

namespace kvor {

// Locks the current record (budget PRNTR).  With checkDeleted a deleted record is refused (with
// "UWAGA !;Rekord skasowany." when ask), also when it was deleted elsewhere before the lock.
// keepOthers adds the record to the area's held locks instead of releasing them.  (LOCKREC)
bool LOCKREC(bool ask = false, bool checkDeleted = false, bool keepOthers = false);
// Locks the whole table (budget PRNTF).  (LOCKFILE)
bool LOCKFILE(bool ask = false);
// Appends a blank record and leaves it locked (budget PRNTR); on failure the pointer goes back to
// the record it was on.  (ADDREC)
bool ADDREC(bool ask = false, bool keepOthers = false);
// A blank locked record for the caller: a deleted one from the run at the top of the current order
// when one can be locked and is still deleted once read again, else a new one.  (ADDRECALL)
bool ADDRECALL(bool ask = false, bool keepOthers = false);
// Blanks every field of the current record.  (CZYSCREK)
void CZYSCREK();
// Locks the record like LOCKREC and, when locked, blanks it and marks it deleted; the lock and the
// commit are the caller's.  (REMOVEREC)
bool REMOVEREC(bool ask = false, bool checkDeleted = false, bool keepOthers = false);

}  // namespace kvor
