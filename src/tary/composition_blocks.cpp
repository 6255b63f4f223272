#include "tary/composition_blocks.h"

#include <cstdlib>

#include "db/table.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_list.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/messages.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "tary/composition_journal.h"
#include "tary/composition_positions.h"
#include "tary/composition_windows.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

constexpr char kPointer = 16;  // a right-pointing triangle in code page 852

// One record up or down inside the list, the page row following; false (nothing moved) at the list's
// ends, which block work passes over without a message.
bool stepInList(int direction) {
  db::Table& t = editedPrices();
  const uint32_t here = t.recNo();
  t.skip(direction);
  if ((direction < 0 && t.bof()) || !onListItem()) {
    t.goTo(here);
    return false;
  }
  const int row = kvor::listInt("PR") + direction;
  kvor::setListInt("PR", std::clamp(row, 0, kvor::listInt("X_IL", 1) - 1));
  return true;
}

// The block's records top to bottom: from the start down for a positive size, the items above the
// start (without it) for a negative one.
std::vector<uint32_t> blockRecords(uint32_t start, int size) {
  db::Table& t = editedPrices();
  const uint32_t here = t.recNo();
  std::vector<uint32_t> out;
  t.goTo(start);
  if (size > 0) {
    for (int i = 0; i < size && onListItem(); ++i, t.skip(1)) out.push_back(t.recNo());
  } else {
    for (int i = 0; i < -size; ++i) {
      t.skip(-1);
      if (t.bof() || !onListItem()) break;
      out.insert(out.begin(), t.recNo());
    }
  }
  t.goTo(here);
  return out;
}

// Extends or shrinks the block by one item: the list's pointer is on the block's far end.  Moving back
// across the start switches sides (the size skips 0); a block never grows past its limit.  (BLOKSKIP)
bool BLOKSKIP(int direction) {
  rt::CallFrame frame("BLOKSKIP");
  const int size = kvor::listInt("BLOKEND", 1);
  const bool grows = (size > 0) == (direction > 0);
  if (grows && std::abs(size) >= kMaxBlock) return false;
  if (!stepInList(direction)) return false;
  int next = size + direction;
  if (next == 0) next = direction;
  kvor::setListInt("BLOKEND", next);
  return true;
}

// The pointer moved within the group.  (BLOK1SKIP)
bool BLOK1SKIP(int direction) { return stepInList(direction); }

// Runs a move key of block work: Up and Down one item, PgUp and PgDn a window's height, Home and End
// as far as the list goes.  False for any other key.
bool moveKey(int key, bool (*move)(int)) {
  rt::CallFrame frame("BLOK1SKIP");
  const int page = kvor::listInt("X_IL", 1);
  switch (key) {
    case term::K_UP:
      move(-1);
      return true;
    case term::K_DOWN:
      move(1);
      return true;
    case term::K_PGUP:
      for (int i = 0; i < page && move(-1);) ++i;
      return true;
    case term::K_PGDN:
      for (int i = 0; i < page && move(1);) ++i;
      return true;
    case term::K_HOME:
      while (move(-1)) {
      }
      return true;
    case term::K_END:
      while (move(1)) {
      }
      return true;
    default:
      return false;
  }
}

void keepBlock(const std::vector<uint32_t>& block) {
  auto array = rt::Array::make(0);
  for (uint32_t r : block) array->items().push_back(rt::Value(static_cast<unsigned>(r)));
  kvor::listVar("TABBLOK") = rt::Value(array);
}

// Marking: keys until one ends it (Ctrl+B, Esc, Enter, Ins, Del), which is the result.
int markBlock(uint32_t start) {
  for (;;) {
    redrawPage(blockRecords(start, kvor::listInt("BLOKEND", 1)));
    const int key = kvor::keys().inkey(0);
    if (key == term::K_CTRL_B || key == term::K_ESC || key == term::K_ENTER || key == term::K_INS ||
        key == term::K_DEL)
      return key;
    moveKey(key, BLOKSKIP);
  }
}

// The pointer at the left column of the group window's current row, moved until Enter, Esc, Ins or
// Del, which is the result.
int pointAt(const std::vector<uint32_t>& shown) {
  for (;;) {
    redrawPage(shown);
    const int row = kvor::listInt("X_WP") + kvor::listInt("PR");
    kvor::scr().put(row, kvor::listInt("X_KP"), std::string(1, kPointer), kvor::variablePair("C_1"));
    const int key = kvor::keys().inkey(0);
    if (key == term::K_ENTER || key == term::K_ESC || key == term::K_INS || key == term::K_DEL) return key;
    moveKey(key, BLOK1SKIP);
  }
}

// Writes a plan with the list's record kept.
void writePlan(const std::vector<Change>& changes) {
  const uint32_t record = editedPrices().recNo();
  reportApply(applyChanges(changes));
  editedPrices().goTo(record);
}

}  // namespace

void CE1BLOK(bool single) {
  rt::CallFrame frame("CE1BLOK");
  if (!onListItem()) return;
  const uint32_t start = editedPrices().recNo();
  kvor::setListInt("BLOKEND", 1);
  int key = single ? term::K_CTRL_L : markBlock(start);
  const std::vector<uint32_t> block = blockRecords(start, kvor::listInt("BLOKEND", 1));
  keepBlock(block);
  const bool fromRight = activeWindow() == kRightWindow;
  if (fromRight) {
    redrawPage(block);
    CE1TAB();
  }
  if (key == term::K_CTRL_B || key == term::K_CTRL_L)
    key = pointAt(fromRight ? std::vector<uint32_t>{} : block);
  if (key == term::K_ENTER && !fromRight)
    CE1PRZENBL(block, editedPrices().recNo());
  else if (key == term::K_ENTER || key == term::K_INS)
    CE1INSBL(block);
  else if (key == term::K_DEL)
    CE1KASBL(block);
  redrawPage();
  if (fromRight) CE1TAB();
}

void CE1PRZENBL(const std::vector<uint32_t>& block, uint32_t pointed) {
  rt::CallFrame frame("CE1PRZENBL");
  bool endsTable = false;
  const std::vector<Member> members = readGroup(&endsTable);
  const MovePlan plan = planMove(members, block, pointed, editedGroup(), endsTable);
  if (plan.impossible) {
    kvor::UWAGA("Grupa ma ponad 9999 pozycji - nie można jej przenumerować."_cp852);
    return;
  }
  writePlan(plan.changes);
}

void CE1INSBL(const std::vector<uint32_t>& block) {
  rt::CallFrame frame("CE1INSBL");
  writePlan(planAddBlock(readRecords(block), editedGroup()));
}

void CE1KASBL(const std::vector<uint32_t>& block) {
  rt::CallFrame frame("CE1KASBL");
  writePlan(planRemoveBlock(readRecords(block), editedGroup()));
}

void CE1F2() {
  rt::CallFrame frame("CE1F2");
  writePlan(planRenumber(readGroup(), editedGroup()));
  kvor::LHOME();
}

}  // namespace tary
