// Writing a plan of group and position changes into the price list so that the group's order is
// never left half changed: every record is locked and found as the plan saw it before anything is
// written, and the changes are put down in a journal beside the table first.  A workstation killed
// while it writes the records leaves the journal behind; the next start of the module in the data
// set, the next plan written or the next opening of the composition editor finishes the work.  The journal's
// lock lets one plan at a time be written.
//
// Journal (the table's name with the extension JRN), empty when nothing is pending:
//   "GRUPGC1\n" count "\n", then per change: record, index, old group, old position, new group,
//   new position, each as its length, ":" and its bytes, then "\n"; last "END " and the FNV-1a
//   hash (16 hex digits) of everything before it.  A journal that does not end so was not complete
//   before the first record was touched and is ignored.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tary/composition_positions.h"

namespace tary {

struct ApplyResult {
  enum Kind { Done, Locked, Changed, Busy } kind = Done;
  std::string index;  // the item that was held or changed elsewhere
};

// Writes the changes into the price list, the current work area (opened with its indexes); nothing
// is written unless every record could be locked and still holds what the plan read.
ApplyResult applyChanges(const std::vector<Change>& changes);

// Finishes the changes a killed workstation left in the journal of the current work area's table;
// false when a pending journal could not be finished now (its records are held).
bool finishPendingChanges();
// At the start in a data set: what a killed workstation left in the price list's journal is finished
// before anything reads the groups, which until then hold items twice over at one place.  True when
// nothing is left pending; false (the user told) when the price list or the records are held now,
// and the journal stays for the editor or the next start.
bool settleCompositionJournal();

// The journal's text for the changes, and the changes read back from a text (nothing when the text is
// not a complete journal).
std::string journalText(const std::vector<Change>& changes);
std::optional<std::vector<Change>> readJournal(const std::string& text);

}  // namespace tary
