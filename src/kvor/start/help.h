// Context help: a help key gives a help item (a hint line for the bottom row and the record of a
// longer text in the suite's shared help table, table 1), the long text is shown in a scrollable
// window with references to other entries and to the in-memory help dictionary spliced in, and an
// authorised installation edits both.  Help reads its own table, so it stands above the data
// folder; the dialogs, menus and forms below reach it by name (registerHelpRoutines).
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

inline constexpr int kHelpTable = 1;
inline constexpr int kHelpKeyWidth = 10;

// --- look-up ---
// The help key as the table holds it: the part after the first "->", without CR, LF and bell,
// upper-cased and padded (or cut) to the key width.
std::string helpKeyOf(const std::string& key);
// Opens the help table when it is not open yet; a failed open switches help off for the run.
bool helpTableAvailable();
// Positions the help table on the module's entry of the key, else on the general one (" 0").
bool FINDHELPRECORD(const rt::Value& key, int module);
// {hint line, record of the long text or 0}, or nothing when help is off or the key has no entry.
// A hint line "#KEY" stands for the item of KEY (one level).  The table's position stays.
rt::Value GETHELPITEM(const rt::Value& key);
// The previous help-enabled flag; sets it when a logical is given.
bool SETHELPING(const rt::Value& flag = {});

// --- showing ---
// The hint line centred in the screen width less " F1-POMOC ", followed by that suffix when the
// item has a long text.
std::string GETHELPLINE(const rt::Value& item);
// The hint line on the last row in C_K, the cursor staying; blank without an item.  Not written while
// a dialog window is current.
void DISPHELPLINE(const rt::Value& item);
// The long text of the item after its "#" references and "$" dictionary names are spliced in.  Each
// referenced name is expanded once per display, so texts that refer to each other end.
std::string expandHelpText(const std::string& text);
// The long text in the "P O M O C" window; false when there was nothing to show.
bool DISPHELPTEXT(const rt::Value& item);

// --- editing (only with the environment variable RMAKE set, and only for the administrator) ---
bool EDITHELP(const rt::Value& key);

// --- the in-memory help dictionary ---
void HLPINIT();
// The name must not be empty; a second put replaces the text.  Called by name, both must be texts.
void HLPPUT(const std::string& name, const std::string& text);
void HLPDEL(const std::string& name);
// The text, "" when the name has none.
std::string HLPGET(const std::string& name);

// Registers GETHELPITEM, DISPHELPLINE, DISPHELPTEXT, EDITHELP and HLPPUT in the routine registry.
void registerHelpRoutines();

// Switches help on again (tests run several installations in one process).
void resetHelp();

}  // namespace kvor
