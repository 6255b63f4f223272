// The two windows of the composition editor served by one list: the group's items on the left in
// composition order, the whole price list on the right.  Switching saves the list's place in the
// window left and brings back the other's; the group is read from the price list's composition
// order; messages for plans that could not be written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rt/value.h"
#include "tary/composition_journal.h"
#include "tary/composition_positions.h"

namespace db {
class Table;
}

namespace tary {

inline constexpr int kCompositionOrder = 3;  // CENNIK + CENNIKPOZ + SWW
inline constexpr int kListTop = 6;
inline constexpr int kListBottom = 22;
inline constexpr int kLeftWindow = 0;
inline constexpr int kRightWindow = 1;

// The group being edited (FGRUPA, untrimmed).
std::string editedGroup();
// The membership test of the left window as a list condition.
std::string groupCondition();

// The price list, the current work area while the editor runs, and whether its record is one of the
// running list's.
db::Table& editedPrices();
bool onListItem();

// The current price-list record as the plans see it.
Member currentMember();
// The group's items in composition order; `endsTable` tells whether nothing follows them.  The
// order and record of the price list stay as they were.
std::vector<Member> readGroup(bool* endsTable = nullptr);
// The items of those records, as the file holds them now.
std::vector<Member> readRecords(const std::vector<uint32_t>& records);

// The active window: 0 left, 1 right.  (WSKWYB)
int activeWindow();
// Make the left / right window the list's current one.  (OKNOLE, OKNOPR)
void OKNOLE();
void OKNOPR();
// Tab: the frames redrawn and the other window made current.  (CE1TAB)
void CE1TAB();
// The window's frame: double in C_R1 for the active one, single in C_S for the other.
void drawWindowFrame(int window, bool active);

// The row callback of both windows; `highlighted` also shows the full name on the bottom row.
// (DS_CE1)
void DS_CE1(int row, bool highlighted);
// The page drawn again with the current record on the same row as far as the list allows; the
// records in `marked` in the highlight colour.
void redrawPage(const std::vector<uint32_t>& marked = {});
// Draws one page of a list from the current record without taking keys.  (POMEKR)
void POMEKR(int top, int left, int bottom, int right, int rows, const std::string& code,
            const rt::Value& prefix, const rt::Value& condition);

// Tells the user why a plan was not written; true when it was.
bool reportApply(const ApplyResult& result);

}  // namespace tary
