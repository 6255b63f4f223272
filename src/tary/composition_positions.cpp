/*
 * Computes new groups and positions for price-list items without touching the table. The planners
 * take items as read from the file and work out positions as numbers or with INCPOZ. They pass
 * each result through addChange, which drops items that would stay as they are and keeps the old
 * values beside the new ones. applyChanges later compares those old values with the records before
 * writing. planMove looks for the smallest change first and falls back on spreadEvenly, which
 * planRenumber uses as well.
 */
#include "tary/composition_positions.h"

#include <algorithm>
#include <cstdio>

#include "db/ntx_key.h"
#include "rt/routines.h"

namespace tary {

namespace {

constexpr int kDigits = 4;
constexpr int kBase = 10;

// Only the first four characters count: "0012 " passes, while a blank or shorter text does not.
bool isFourDigits(std::string_view position) {
  if (position.size() < kDigits) return false;
  return std::all_of(position.begin(), position.begin() + kDigits,
                     [](char c) { return c >= '0' && c <= '9'; });
}

// The field's text padded or cut to the width the group code has.
std::string groupPart(const std::string& field, size_t width) {
  std::string part = field.substr(0, std::min(field.size(), width));
  part.resize(width, ' ');
  return part;
}

void addChange(std::vector<Change>& out, const Member& item, const std::string& group,
               const std::string& position) {
  // The field keeps its width: a group code shorter than CENNIK is padded with blanks.
  std::string newGroup = group;
  // Padding also makes the comparison below fair: "AB" against a stored "AB   " is no change.
  if (newGroup.size() < item.group.size()) newGroup.resize(item.group.size(), ' ');
  // Positions are compared as text, so a blank one is rewritten as "0000" although POZLICZ reads
  // both as 0.
  if (newGroup == item.group && position == item.position) return;
  out.push_back({item, newGroup, position});
}

const Member* findRecord(const std::vector<Member>& items, uint32_t record) {
  for (const Member& m : items)
    if (m.record == record) return &m;
  return nullptr;
}

// Rounds a step down to a whole thousand, hundred or ten when it is larger than one.
int roundStep(int step) {
  // The result is the unit itself, not a multiple of it: 2500 gives 1000, 370 gives 100 and 7
  // stays 7.
  for (int unit : {1000, 100, 10})
    if (step > unit) return unit;
  return step;
}

}  // namespace

int POZLICZ(std::string_view position) {
  rt::CallFrame frame("POZLICZ");
  if (!isFourDigits(position)) return 0;
  int value = 0;
  for (int i = 0; i < kDigits; ++i) value = value * kBase + (position[size_t(i)] - '0');
  return value;
}

int ROZPOZ(std::string_view a, std::string_view b) { return POZLICZ(a) - POZLICZ(b); }

std::optional<std::string> INCPOZ(std::string_view position, int step) {
  rt::CallFrame frame("ROZPOZ");
  // A larger step would have a fifth digit, which the four-digit loop would drop unnoticed.
  if (step < -kLastPosition || step > kLastPosition) return std::nullopt;
  std::string digits = positionText(POZLICZ(position));
  const int sign = step < 0 ? -1 : 1;
  int rest = step * sign, carry = 0;
  for (int i = kDigits - 1; i >= 0; --i) {
    // Works from the last digit: "0995" plus 10 gives 5, then 9+1 makes 0 carry 1, again 0 carry
    // 1, then 1: "1005". With a negative step the carry is a borrow: "0100" minus 1 is "0099".
    int d = digits[size_t(i)] - '0' + sign * (rest % kBase) + carry;
    rest /= kBase;
    carry = 0;
    if (d > 9) {
      d -= kBase;
      carry = 1;
    } else if (d < 0) {
      d += kBase;
      carry = -1;
    }
    digits[size_t(i)] = static_cast<char>('0' + d);
  }
  // A carry left after the first digit means the range was passed, as with "9999" plus 1.
  if (carry != 0) return std::nullopt;
  return digits;
}

std::string positionText(int value) {
  char text[16];
  // Clamped so that the text keeps exactly four digits and text order equals number order.
  std::snprintf(text, sizeof text, "%04d", std::clamp(value, 0, kLastPosition));
  return text;
}

bool inGroup(const Member& item, const std::string& group) {
  // The item's field is padded to the code's width, so a stored "AB" matches the code "AB   ". An
  // empty code would match everything and is refused.
  return !group.empty() && groupPart(item.group, group.size()) == group;
}

std::vector<Change> spreadEvenly(const std::vector<Member>& order, const std::string& group) {
  std::vector<Change> out;
  // Three items get 3333, 6666 and 9999; four get steps of 2499 and end at 9996. The lower bound
  // of 1 avoids dividing by zero for an empty group.
  const int step = kLastPosition / std::max<int>(1, static_cast<int>(order.size()));
  std::string position = positionText(0);
  for (const Member& item : order) {
    position = *INCPOZ(position, step);  // k * INT(9999 / n) never passes 9999
    addChange(out, item, group, position);
  }
  return out;
}

std::vector<Change> planRenumber(const std::vector<Member>& members, const std::string& group) {
  std::vector<std::pair<std::string, const Member*>> keyed;
  // Each key is worked out once and points into `members`, which must stay unchanged until the
  // copy below.
  for (const Member& m : members) keyed.emplace_back(db::weighKey(m.index), &m);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return a.second->record < b.second->record;
  });
  std::vector<Member> order;
  for (const auto& [key, m] : keyed) order.push_back(*m);
  return spreadEvenly(order, group);
}

MovePlan planMove(const std::vector<Member>& members, const std::vector<uint32_t>& block, uint32_t pointed,
                  const std::string& group, bool groupEndsTable) {
  MovePlan plan;
  auto inBlock = [&](uint32_t record) {
    return std::find(block.begin(), block.end(), record) != block.end();
  };
  // An empty plan, with neither flag set, means there is nothing to move; a target inside the
  // block is treated so.
  if (block.empty() || inBlock(pointed)) return plan;
  std::vector<Member> blockItems, rest;
  // Collected in the block's own order, and records that are not in the group are passed over.
  for (uint32_t record : block)
    if (const Member* m = findRecord(members, record)) blockItems.push_back(*m);
  for (const Member& m : members)
    if (!inBlock(m.record)) rest.push_back(m);
  auto at = std::find_if(rest.begin(), rest.end(), [&](const Member& m) { return m.record == pointed; });
  if (at == rest.end() || blockItems.empty()) return plan;
  const size_t p = static_cast<size_t>(at - rest.begin());
  const int n = static_cast<int>(blockItems.size());
  const int high = POZLICZ(rest[p].position);
  const int low = p > 0 ? POZLICZ(rest[p - 1].position) : 0;
  // With 100 before, 200 at the pointed item and three items, the step is 100 / 5 = 20: they get
  // 120, 140 and 160, and nothing else changes. A gap smaller than n + 2 gives 0.
  int step = high > low ? (high - low) / (n + 2) : 0;

  // The items after the block that must move up to keep their order: each one whose position is not
  // above the last one given so far.
  std::vector<Member> following;
  if (step < 1) {
    step = 1;
    int bound = low + n;
    size_t j = p;
    // The bound rises with each item taken. With 100 before, two items to place and 102, 103, 110
    // following, the block gets 101 and 102, the next two 103 and 104, and 110 stays.
    for (; j < rest.size() && POZLICZ(rest[j].position) <= bound; ++j, ++bound) following.push_back(rest[j]);
    if (j == rest.size() && groupEndsTable) {
      const int k = static_cast<int>(following.size());
      // When everything to the end moves anyway, the free range is used: low 100 with two block
      // items and two following gives 9899 / 6 = 1649, rounded to 1000, so 1100 to 4100.
      step = std::max(1, roundStep((kLastPosition - low) / (n + 2 + k)));
    }
  }
  const int placed = n + static_cast<int>(following.size());
  // Checked for the last position to be given, so INCPOZ below always has a result to take.
  if (low + placed * step <= kLastPosition) {
    std::string position = positionText(low);
    for (const std::vector<Member>* part : {&blockItems, &following})
      for (const Member& item : *part) {
        position = *INCPOZ(position, step);
        addChange(plan.changes, item, group, position);
      }
    return plan;
  }
  // No room left above: the whole group is spread again in its new order.
  std::vector<Member> order(rest.begin(), rest.begin() + static_cast<long>(p));
  order.insert(order.end(), blockItems.begin(), blockItems.end());
  order.insert(order.end(), rest.begin() + static_cast<long>(p), rest.end());
  // Beyond 9999 items the even step would be 0 and the new order could not be expressed by
  // positions.
  if (static_cast<int>(order.size()) > kLastPosition) {
    plan.impossible = true;
    return plan;
  }
  plan.renumbered = true;
  plan.changes = spreadEvenly(order, group);
  return plan;
}

std::vector<Change> planAddBlock(const std::vector<Member>& block, const std::string& group) {
  std::vector<Change> out;
  // All share "0000", so the product index orders them there; an item already in the group moves
  // to its head.
  for (const Member& item : block) addChange(out, item, group, positionText(0));
  return out;
}

std::vector<Change> planRemoveBlock(const std::vector<Member>& block, const std::string& group) {
  std::vector<Change> out;
  for (const Member& item : block)
    if (inGroup(item, group)) addChange(out, item, "", positionText(0));
  return out;
}

}  // namespace tary
