// Register groups: registers entered under key codes in a register-group dictionary (each with a
// label, an access level, a condition and a help key), run by EWGRDO with a return stack of up to 8
// frames that remember where each register stood, and a second dictionary of hot keys that run plain
// actions.  Every register reaches the switch of its own keys (SET_T, UNSET_T), the positioning of its
// first page (STARTGREWID, POZYCJA), the saving of its position when an action ends (ENDEWID) and the
// names of function keys (FKEYDESC).  While no group runs, the keys are the module's own (the hooks
// LOCALSET and LOCALUNSET).
//
// An entry of either dictionary is {action block, label, access level, condition block, help key};
// level 6 lets anyone through.  Labels are padded with "." to the common width, the longest label
// entered since the last group run; a hot key without a label keeps none.
#pragma once

#include <optional>
#include <string>
#include <vector>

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
inline constexpr size_t kGroupFrames = 8;

// --- the dictionaries ---
// Enter or replace an entry.  (EWGRADD, HKEYADD)
void EWGRADD(const rt::Value& key, const rt::Value& action, const rt::Value& label = {},
             const rt::Value& level = {}, const rt::Value& condition = {}, const rt::Value& help = {});
void HKEYADD(const rt::Value& key, const rt::Value& action, const rt::Value& label = {},
             const rt::Value& level = {}, const rt::Value& condition = {}, const rt::Value& help = {});
// The entry of the old key replaced by one under the new key (condition always true); the old
// entry's value, or nothing when the old key was absent.  (EWGRCHANGE, HKEYCHANGE)
rt::Value EWGRCHANGE(const rt::Value& oldKey, const rt::Value& newKey, const rt::Value& action,
                     const rt::Value& label = {}, const rt::Value& level = {}, const rt::Value& help = {});
rt::Value HKEYCHANGE(const rt::Value& oldKey, const rt::Value& newKey, const rt::Value& action,
                     const rt::Value& label = {}, const rt::Value& level = {}, const rt::Value& help = {});
// Removes an entry; its value or nothing.  (EWGRDEL, HKEYDEL)
rt::Value EWGRDEL(const rt::Value& key);
rt::Value HKEYDEL(const rt::Value& key);
// The dictionaries themselves, and copies of them.  (EWGRGET, HKEYGET, GETACTIONS, GETHOTKEYS)
rt::ArrayRef EWGRGET();
rt::ArrayRef HKEYGET();
rt::Value GETACTIONS();
rt::Value GETHOTKEYS();
// Unbind the current keys, take a copy of the given dictionary (empty without one), bind its keys.
// (EWGRSET, HKEYSET)
void EWGRSET(const rt::Value& dictionary = {});
void HKEYSET(const rt::Value& dictionary = {});
// Empty both dictionaries, the register-group one, the hot-key one.  (EWGRCLEAR, AEWGRDEL, AHKEYDEL)
void EWGRCLEAR();
void AEWGRDEL();
void AHKEYDEL();
// Members of an entry by key; nothing for an absent key.
rt::Value GETLABELEWID(const rt::Value& key);
rt::Value GETACTIONEWID(const rt::Value& key);
rt::Value GETCONDEWID(const rt::Value& key);
rt::Value GETEWID(const rt::Value& key);
rt::Value GETLABELFUNC(const rt::Value& key);
rt::Value GETACTIONFUNC(const rt::Value& key);
rt::Value GETCONDFUNC(const rt::Value& key);
rt::Value GETFUNC(const rt::Value& key);
// The entry's condition evaluated: true for an entry without one, false for an absent key.
bool EVALCONDEWID(const rt::Value& key);
bool EVALCONDFUNC(const rt::Value& key);
// Of an entry's value: its condition holds (true without one); its level is 6 or allowed for the user.
bool entryConditionHolds(const rt::Value& entry);
bool entryLevelAllowed(const rt::Value& entry);
// Of an entry's value: its label holds more than the padding dots.
bool entryLabelled(const rt::Value& entry);
// The width every label is padded to now; back to 0 at the end of a group run.
size_t commonLabelWidth();
void resetLabelWidth();

// --- the group run ---
// Runs the group starting with the register of the key; with ownThread, that register alone in a
// window of its own (EWGRDOMT).  (EWGRDO)
void EWGRDO(const rt::Value& key, bool ownThread = false);
// The stack's internals: a new frame, an emptied one, the 1-based place of a key (0: absent), a frame
// moved to the top, a frame removed, the whole stack emptied.
GroupFrame INITACTPOWROT(const rt::Value& key);
void DELPOWROT(GroupFrame& frame);
size_t SCANPOWROT(const rt::Value& key);
void NATOP(size_t place);
void ZABIJ_EWID(size_t place);
void CLEARPOWROT();
// The register is in the stack; it is on top.  (ISACTIV, ISONTOP)
bool ISACTIV(const rt::Value& key);
bool ISONTOP(const rt::Value& key);
// The top frame (nothing with an empty stack); a given frame replaces it.  (SETIMAGE)
std::optional<GroupFrame> SETIMAGE(const std::optional<GroupFrame>& frame = std::nullopt);

// --- the positions of a form in the top frame ---
// Restore the detail area's saved order and record; whether there was one.  (EWGRPROLOG, F_NGETIMAGE)
bool EWGRPROLOG();
bool F_NGETIMAGE();
// Save the detail position and which area is selected.  (EWGREPILOG)
void EWGREPILOG();
// Save the detail position.  (F_NSETIMAGEEPILOG)
void F_NSETIMAGEEPILOG();
// Save the main area's order, the form position and the record.  (F_PSETIMAGE)
void F_PSETIMAGE();
// Restore the main position (which := member 11 when it holds a number), else the first page.
// (F_PGETIMAGE)
void F_PGETIMAGE(rt::Value* which = nullptr);
// The form position that lets the first page of the window show the most records.  (F_POZYCJA)
void F_POZYCJA(int top, int bottom, int rowsPerRecord);

// --- keys and rights ---
// Bind / unbind the register-group keys while a group runs.  (EGKEYSET, EGKEYUNSET)
void EGKEYSET();
void EGKEYUNSET();
// Bind the hot keys; unbind them while a group runs.  (HKKEYSET, HKKEYUNSET)
void HKKEYSET();
void HKKEYUNSET();
// A register-group key pressed inside a register: leave for the register of that key.  (CONDRUNACT)
void CONDRUNACT(const rt::Value& key);
// A hot key pressed: its action with the register's own keys released.  (CONDHOTKEY)
void CONDHOTKEY(const rt::Value& key);
// The key has an entry whose condition holds and whose level the user has; says why not.
// (CONDRIGHT)
bool CONDRIGHT(const rt::Value& key, const rt::Array& dictionary);
// Without USER_RIGHT(level) the listed items of the action bar AM_K are not offered.  (OFF_MODI)
void OFF_MODI(int level, const rt::Value& items);
// Runs an entry's action when its condition holds and the user has its level.  (RUN_ACTION)
void RUN_ACTION(const rt::Value& entry);

// --- menus and texts ---
// The menu of all actions: 9 when the current register goes on, 0 when another is to run.
// (EWGRMACTIONS)
int EWGRMACTIONS();
// The choice among the registers of the stack; the chosen key, or nothing.  (EWGRAKTY)
rt::Value EWGRAKTY();
// The help text of every labelled key stored under the help key.  (EWGRDESCRIPT)
void EWGRDESCRIPT(const rt::Value& helpKey = {});
// " (" + the key's name + ")" for a menu item, "" when an earlier item (keys seen) had that key.
// (CHKSK)
std::string CHKSK(const rt::Value& key, std::vector<rt::Value>& seen);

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
