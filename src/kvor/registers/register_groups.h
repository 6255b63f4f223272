// The parts of the register groups every register reaches: the switch of its own keys (SET_T,
// UNSET_T), the positioning of its first page (STARTGREWID, POZYCJA), the saving of its position when
// an action ends (ENDEWID) and the names of function keys (FKEYDESC).  While no group runs, the keys
// are the module's own (the hooks LOCALSET and LOCALUNSET).
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

// One frame of the groups' return stack: where a register of the group stood.
struct GroupFrame {
  rt::Value key;        // the register's key in the group
  int order = 0;        // index order of the main area; 0: no position saved
  long record = 0;      // record number in the main area
  int row = 0;          // highlighted row
  rt::Value scope;      // key prefix or scope block
  int area = 0;         // area selected when the position was saved
  int detailOrder = 0;  // detail area of a form: order and record (0: none)
  long detailRecord = 0;
  int lastArea = 0;       // area at the end of the register's last run
  int selectedWhich = 1;  // 2: the detail area was selected, 1 otherwise
};

// The groups' return stack (at most 8 frames, the top last); empty while no group runs.
std::vector<GroupFrame>& groupFrames();
inline bool groupRunning() { return !groupFrames().empty(); }

// Binds the register's own keys: the group's keys while a group runs, else LOCALSET.  (SET_T)
void SET_T();
// Releases them.  (UNSET_T)
void UNSET_T();
// Called when a register starts: restores the position saved in the group's top frame, or puts the
// first page where it shows the most records.  (STARTGREWID)
void STARTGREWID();
// The highlighted row PR that lets the first page show the most records.  (POZYCJA)
void POZYCJA();
// Saves the register's position into the top frame when code is 9 and a group runs.  (ENDEWID)
bool ENDEWID(int code, bool save = true);
// The name of a key ("F2", "Ctrl+PgDn" ...); "" for a key without one.  (FKEYDESC)
std::string FKEYDESC(const rt::Value& key);
// When code lies in first..last, name := prefix + (code - first + 1); whether it did.  (KEYCONV)
bool KEYCONV(int code, int first, int last, std::string& name, const std::string& prefix);

}  // namespace kvor
