// Positions within a price-list group and the plans that change them: the digit arithmetic, block moves
// (room made above the block, the range's end, more items than positions), renumbering, and the journal
// that carries a plan over a kill, read back from whole, cut and hostile texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "db/ntx_key.h"
#include "tary/composition_journal.h"
#include "tary/composition_positions.h"

namespace tary {
namespace {

// Padded with blanks to four characters, the width group codes have throughout these tests; a
// group left blank is four blanks, not an empty string.
const std::string kGroup = "G1  ";

// An empty expected value means that the step must be refused instead of giving a position.
struct IncCase {
  const char* name;
  const char* position;
  int step;
  std::optional<std::string> expected;
};

// A result outside 0000 to 9999 is refused, never cut to four digits: 9995 + 10 would be 10005 and
// 0001 + 9999 would be 10000. A step of 10000 is refused even from 0000, while 1000 - 1 borrows
// through three digits to give 0999.
TEST(CompositionPositions, StepsAreAddedDigitByDigitAndNeverWrap) {
  const IncCase cases[] = {
      {"FromZero", "0000", 3333, "3333"},
      {"CarryThroughEveryDigit", "0999", 1, "1000"},
      {"LastPosition", "9990", 9, "9999"},
      {"PastTheLastPosition", "9995", 10, std::nullopt},
      {"LargestStepFromOne", "0001", 9999, std::nullopt},
      {"BlankCountsAsZero", "    ", 5, "0005"},
      {"BorrowDownwards", "1000", -1, "0999"},
      {"BelowZero", "0000", -1, std::nullopt},
      {"StepOutsideTheRange", "0000", 10000, std::nullopt},
  };
  for (const IncCase& c : cases) EXPECT_EQ(INCPOZ(c.position, c.step), c.expected) << c.name;
}

// The text counts as a whole or not at all: "12a4" gives 0 and not 12, and "007" gives 0 because
// it is only three characters long. ROZPOZ takes its second argument from its first, 200 - 125 =
// 75.
TEST(CompositionPositions, ValuesAreFourDigitsAndAnythingElseCountsAsZero) {
  const std::pair<const char*, int> cases[] = {{"0125", 125}, {"9999", 9999}, {"    ", 0},
                                               {"12a4", 0},   {"", 0},        {"007", 0}};
  for (const auto& [text, value] : cases) EXPECT_EQ(POZLICZ(text), value) << '"' << text << '"';
  EXPECT_EQ(ROZPOZ("0200", "0125"), 75);
}

// The group after a plan: every item's index and position in composition order (position, then
// the index's collation, then record number).
std::vector<std::string> orderAfter(std::vector<Member> members, const std::vector<Change>& changes) {
  // The changes are matched by record number and applied to a copy, since members comes by value.
  // An item that the plan doesn't mention keeps its position, so items moved or left alone by
  // mistake both show in the result.
  for (const Change& c : changes)
    for (Member& m : members)
      if (m.record == c.before.record) {
        m.group = c.group;
        m.position = c.position;
      }
  // Positions compare as text, which agrees with their numeric order because they have four
  // characters; blank ones sort before 0000. The stable sort supplies the last key: items equal in
  // position and index stay in the order given, which for group() is record order.
  std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
    if (a.position != b.position) return a.position < b.position;
    return db::weighKey(a.index) < db::weighKey(b.index);
  });
  std::vector<std::string> out;
  for (const Member& m : members) out.push_back(m.index + " " + m.position);
  return out;
}

// Items given as "index position", record numbers in that order.
std::vector<Member> group(std::initializer_list<const char*> items) {
  std::vector<Member> out;
  for (const char* item : items) {
    std::string text(item);
    // The split is at the first blank, so "A" followed by five blanks gives index A and a position
    // of four blanks. Records count from 1, which leaves 0 free for recordOf to mean not found.
    out.push_back({static_cast<uint32_t>(out.size() + 1), text.substr(0, text.find(' ')), kGroup,
                   text.substr(text.find(' ') + 1)});
  }
  return out;
}

uint32_t recordOf(const std::vector<Member>& members, const std::string& index) {
  for (const Member& m : members)
    if (m.index == index) return m.record;
  return 0;
}

// The pointed item is the one the block is to be placed before. The flag groupEndsTable goes to
// planMove unchanged; the two cases that differ only in it show that it decides how widely the
// items are spread.
struct MoveCase {
  const char* name;
  std::initializer_list<const char*> members;  // composition order
  std::vector<std::string> block;              // top to bottom
  std::string pointed;
  bool groupEndsTable;
  std::vector<std::string> expected;
  bool renumbered;
};

TEST(CompositionPositions, BlockMovesKeepEveryOtherItemInItsOrder) {
  // In the first case a step of 25 puts X and Y at 0125 and 0150, so B stays at 0200. With five
  // items in a gap of two, X5 ends at 0015, so B to E shift to 0016 to 0019 and F at 0030 is
  // untouched. Where three items must go before E at 9999, E would have to pass the last position,
  // so all eight are renumbered in their new order with the step 9999 / 8 = 1249, ending at 9992.
  const MoveCase cases[] = {
      {"TwoItemsBetween0100And0200",
       {"A 0100", "B 0200", "X 0300", "Y 0400"},
       {"X", "Y"},
       "B",
       false,
       {"A 0100", "X 0125", "Y 0150", "B 0200"},
       false},
      {"OneItemIntoAGapOfOneLeavesTheFollowingWhereTheyAre",
       {"A 0100", "B 0102", "C 0103", "D 0105", "X 0200"},
       {"X"},
       "B",
       false,
       {"A 0100", "X 0101", "B 0102", "C 0103", "D 0105"},
       false},
      // The items after the gap move up as long as they would not follow the last one placed.
      {"FiveIntoAGapOfTwo",
       {"A 0010", "B 0012", "C 0013", "D 0014", "E 0016", "F 0030", "X1 0040", "X2 0041", "X3 0042",
        "X4 0043", "X5 0044"},
       {"X1", "X2", "X3", "X4", "X5"},
       "B",
       false,
       {"A 0010", "X1 0011", "X2 0012", "X3 0013", "X4 0014", "X5 0015", "B 0016", "C 0017", "D 0018",
        "E 0019", "F 0030"},
       false},
      {"UpwardsToTheGroupsHead",
       {"A 0010", "B 0020", "C 0030", "D 0040"},
       {"C", "D"},
       "A",
       false,
       {"C 0002", "D 0004", "A 0010", "B 0020"},
       false},
      {"RoomMadeToTheGroupsEndStaysInSingleSteps",
       {"X 0001", "Y 0002", "A 9000", "B 9001", "C 9002"},
       {"X", "Y"},
       "B",
       false,
       {"A 9000", "X 9001", "Y 9002", "B 9003", "C 9004"},
       false},
      {"RoomMadeToTheTablesEndSpreadsInRoundSteps",
       {"X 0001", "Y 0002", "A 9000", "B 9001", "C 9002"},
       {"X", "Y"},
       "B",
       true,
       {"A 9000", "X 9100", "Y 9200", "B 9300", "C 9400"},
       false},
      {"PastTheLastPositionTheGroupIsRenumberedInItsNewOrder",
       {"X 0001", "Y 0002", "Z 0003", "A 9995", "B 9996", "C 9997", "D 9998", "E 9999"},
       {"X", "Y", "Z"},
       "E",
       true,
       {"A 1249", "B 2498", "C 3747", "D 4996", "X 6245", "Y 7494", "Z 8743", "E 9992"},
       true},
      {"BlankPositionsCountAsZero",
       {"A     ", "B     ", "X 0500"},
       {"X"},
       "B",
       false,
       {"A     ", "X 0001", "B 0002"},
       false},
      {"PointedItemInsideTheBlockChangesNothing",
       {"A 0010", "X 0020", "Y 0030"},
       {"X", "Y"},
       "Y",
       false,
       {"A 0010", "X 0020", "Y 0030"},
       false},
  };
  for (const MoveCase& c : cases) {
    const std::vector<Member> members = group(c.members);
    std::vector<uint32_t> block;
    for (const std::string& index : c.block) block.push_back(recordOf(members, index));
    // The plan is only a list of changes; members stays as it was, which lets orderAfter replay
    // the changes on the original group.
    const MovePlan plan = planMove(members, block, recordOf(members, c.pointed), kGroup, c.groupEndsTable);
    EXPECT_FALSE(plan.impossible) << c.name;
    EXPECT_EQ(plan.renumbered, c.renumbered) << c.name;
    EXPECT_EQ(orderAfter(members, plan.changes), c.expected) << c.name;
    // A move must never push an item past 9999 or carry it into another group, whichever way the
    // room was made.
    for (const Change& change : plan.changes) {
      EXPECT_LE(POZLICZ(change.position), kLastPosition) << c.name;
      EXPECT_EQ(change.group, kGroup) << c.name;
    }
  }
}

TEST(CompositionPositions, AGroupWithMoreItemsThanPositionsIsNotMoved) {
  std::vector<Member> members;
  // The 10000 items take every position from 0000 to 9999; the 1 is taken off because records
  // start at 1 and positions at 0. Renumbering can't help either, as 9999 / 10000 leaves a whole
  // step of 0.
  for (uint32_t r = 1; r <= 10000; ++r)
    members.push_back({r, "I" + std::to_string(r), kGroup, positionText(static_cast<int>(r) - 1)});
  const MovePlan plan = planMove(members, {1}, 10000, kGroup, true);
  EXPECT_TRUE(plan.impossible);
  // An impossible move comes with no changes at all, so there is no partial plan to write.
  EXPECT_TRUE(plan.changes.empty());
}

struct RenumberCase {
  const char* name;
  std::initializer_list<const char*> members;
  std::vector<std::string> expected;
};

// The old positions don't matter here, unlike in a move that renumbers: B, C, A at 0010, 0020,
// 0030 become A, B, C. The step is 9999 divided by the number of items, so three items get 3333,
// 6666 and 9999.
TEST(CompositionPositions, RenumberingSpreadsTheGroupInProductIndexOrder) {
  const RenumberCase cases[] = {
      {"ThreeItems", {"A 0001", "B 0002", "C 0003"}, {"A 3333", "B 6666", "C 9999"}},
      {"OneItem", {"A 0500"}, {"A 9999"}},
      {"AddedOneByOneAtTheHead", {"C 0000", "A 0000", "B 0000"}, {"A 3333", "B 6666", "C 9999"}},
      {"UserOrderGivesWayToTheIndex", {"B 0010", "C 0020", "A 0030"}, {"A 3333", "B 6666", "C 9999"}},
  };
  for (const RenumberCase& c : cases) {
    const std::vector<Member> members = group(c.members);
    EXPECT_EQ(orderAfter(members, planRenumber(members, kGroup)), c.expected) << c.name;
  }
}

TEST(CompositionPositions, BlocksJoinAtTheHeadAndLeaveOnlyTheirOwnGroup) {
  std::vector<Member> items = {{1, "A", "G2  ", "0500"}, {2, "B", "    ", "    "}, {3, "C", kGroup, "0700"}};
  // All three items get a change, even C, which is in the group already and gives up 0700. With
  // everything at 0000 the index alone orders the block at the head.
  std::vector<Change> added = planAddBlock(items, kGroup);
  ASSERT_EQ(added.size(), 3u);
  for (const Change& c : added) {
    EXPECT_EQ(c.group, kGroup);
    EXPECT_EQ(c.position, "0000");
  }
  // Planned from the same items as before the adding, so only C belongs to the group; A in G2 and
  // the ungrouped B must not be touched.
  std::vector<Change> removed = planRemoveBlock(items, kGroup);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].before.index, "C");
  EXPECT_EQ(removed[0].group, "    ");
  EXPECT_EQ(removed[0].position, "0000");
}

std::vector<Change> sampleChanges() {
  // Chosen to strain the journal's format: an index holding a zero byte, separators and a line
  // end, the largest 32-bit record number, and an empty index. The length 6 is passed explicitly
  // because the string would otherwise end at the zero byte.
  return {{{7, "A001", "G1  ", "0100"}, "G1  ", "0125"},
          {{12, std::string("B\0;:\n9", 6), "    ", "    "}, "G1  ", "0150"},
          {{4294967295u, "", "G2  ", "0000"}, "    ", "0000"}};
}

bool same(const std::vector<Change>& a, const std::vector<Change>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].before.record != b[i].before.record || a[i].before.index != b[i].before.index ||
        a[i].before.group != b[i].before.group || a[i].before.position != b[i].before.position ||
        a[i].group != b[i].group || a[i].position != b[i].position)
      return false;
  return true;
}

TEST(CompositionJournal, ReadsBackWhatItWroteAndNothingThatWasCut) {
  const std::vector<Change> changes = sampleChanges();
  const std::string text = journalText(changes);
  std::optional<std::vector<Change>> back = readJournal(text);
  ASSERT_TRUE(back);
  EXPECT_TRUE(same(*back, changes));
  // Every proper prefix is tried, from the empty text to one lacking just the last character, as a
  // kill may stop the writing at any byte.
  for (size_t n = 0; n < text.size(); ++n) EXPECT_FALSE(readJournal(text.substr(0, n))) << "cut at " << n;
}

// A body closed with the end mark and a correct hash, so that only the reader's checks stand between
// a hostile text and the records.
std::string sealed(const std::string& body) {
  std::string text = body + "END ";
  // This is the 64-bit FNV-1a hash: each byte is mixed in before the multiplication, and the end
  // mark is covered too. The bytes are read as unsigned, so that values above 127 are not
  // sign-extended.
  uint64_t h = 14695981039346656037ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  // Sixteen digits and the closing zero. Leading zeros are kept, so the seal has a fixed length.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return text + hex;
}

TEST(CompositionJournal, RefusesDamagedAndHostileTexts) {
  const std::string good = journalText(sampleChanges());
  // The seal is 20 characters, 4 of "END " and 16 of the hash. If the helper and the writer
  // disagreed, the sealed cases below would be refused for their hash alone and prove nothing
  // about the other checks.
  ASSERT_EQ(sealed(good.substr(0, good.size() - 20)), good);  // the helper seals as the writer does
  std::string flipped = good;
  // One bit of the first entry changes while the length stays the same.
  flipped[20] ^= 1;
  // A valid text has a magic line, a line with the count, then per entry the record number, a
  // comma and five pieces, each written as length, colon and bytes. In "5,1:A0:0:0:0:" record 5
  // has the index A and four empty pieces. The record 4294967296 is one more than 32 bits can
  // hold.
  const std::pair<const char*, std::string> cases[] = {
      {"Empty", ""},
      {"OneByteChanged", flipped},
      {"SomethingAfterTheEnd", good + "x"},
      {"WrongMagic", "GRUPGC2" + good.substr(7)},
      {"HugeCount", sealed("GRUPGC1\n99999999999999999999\n")},
      {"CountWithoutEntries", sealed("GRUPGC1\n1000000\n")},
      {"PieceLongerThanTheText", sealed("GRUPGC1\n1\n5,4000000000:x0:0:0:0:\n")},
      {"RecordZero", sealed("GRUPGC1\n1\n0,1:A0:0:0:0:\n")},
      {"RecordPastTheFileFormat", sealed("GRUPGC1\n1\n4294967296,1:A0:0:0:0:\n")},
      {"MissingPiece", sealed("GRUPGC1\n1\n5,1:A0:0:0:\n")},
      {"NegativeLength", sealed("GRUPGC1\n1\n5,-1:A0:0:0:0:\n")},
      {"FewerEntriesThanCounted", sealed("GRUPGC1\n2\n5,1:A0:0:0:0:\n")},
  };
  for (const auto& [name, text] : cases) EXPECT_FALSE(readJournal(text)) << name;
  EXPECT_TRUE(readJournal(sealed("GRUPGC1\n1\n5,1:A0:0:0:0:\n")))
      << "the hostile rows differ from a valid one";
}

}  // namespace
}  // namespace tary
