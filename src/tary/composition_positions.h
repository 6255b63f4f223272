// Positions of the items within a price-list group and the plans that change them: four decimal
// digits "0000" to "9999" compared as text, several items may share one (the product index then
// decides).  A plan only says which records get which group and position; writing it is the
// journal's (composition_journal.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tary {

// The largest position and the most items a block may hold.
inline constexpr int kLastPosition = 9999;
inline constexpr int kMaxBlock = 300;

// The value of a position: its four digits as a number; a position that is not four digits (blank,
// never placed through the editor) counts as "0000".  (POZLICZ)
int POZLICZ(std::string_view position);
// Distance between two positions.  (ROZPOZ)
int ROZPOZ(std::string_view a, std::string_view b);
// The position plus a whole step, digit by digit with carries; nothing when the result would leave
// "0000" to "9999" (positions never wrap).  (INCPOZ)
std::optional<std::string> INCPOZ(std::string_view position, int step);
// A value as four digits.
std::string positionText(int value);

// An item of the price list as the plans see it: the fields as the file holds them.
struct Member {
  uint32_t record = 0;
  std::string index;     // SWW
  std::string group;     // CENNIK
  std::string position;  // CENNIKPOZ
};

// One record's new group and position, with what it held when the plan was made.
struct Change {
  Member before;
  std::string group;
  std::string position;
};

// The group's items given their positions k * INT(9999 / n) in the order of `order`; only the items
// whose group or position changes are in the result.
std::vector<Change> spreadEvenly(const std::vector<Member>& order, const std::string& group);

// Renumbering: the items in product-index order (the index's collation, then record number) spread
// over the range.
std::vector<Change> planRenumber(const std::vector<Member>& members, const std::string& group);

// Moving a block before the pointed item.  `members` is the group in composition order, `block` the
// block's records top to bottom, `groupEndsTable` whether no record follows the group's last item in
// composition order.
struct MovePlan {
  std::vector<Change> changes;
  bool renumbered = false;  // the positions ran past 9999: the group was spread again in its new order
  bool impossible = false;  // more items than positions: nothing changes
};
MovePlan planMove(const std::vector<Member>& members, const std::vector<uint32_t>& block, uint32_t pointed,
                  const std::string& group, bool groupEndsTable);

// The block joined to the group at its head ("0000"), or taken out of it; taking out touches only
// the items that belong to the group.
std::vector<Change> planAddBlock(const std::vector<Member>& block, const std::string& group);
std::vector<Change> planRemoveBlock(const std::vector<Member>& block, const std::string& group);

// Whether the item belongs to the group: the first characters of its CENNIK, as many as the group
// code has, equal the code.
bool inGroup(const Member& item, const std::string& group);

}  // namespace tary
