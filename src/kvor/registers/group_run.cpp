// The group run: the loop over the registers of a group with its return stack, the keys bound while
// a register of the group waits, the rights of an entry and the menu of all actions.
#include <string>
#include <vector>

#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/engine.h"
#include "kvor/registers/form_engine.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_groups.h"
#include "kvor/registers/register_list.h"
#include "kvor/registers/register_windows.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/dialog_window.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/title_lines.h"
#include "kvor/start/samba.h"
#include "kvor/start/trace_slots.h"
#include "rt/cp852_literal.h"
#include "term/keys.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// The key of the register to run next; nothing when none.
rt::Value& nextKey() {
  static rt::Value key;
  return key;
}

// Whether a register chosen while another runs starts afresh (its old frame removed); false only
// after a choice from "Aktywne ewidencje", which resumes the register where it stood.
bool& restartChosen() {
  static bool restart = true;
  return restart;
}

constexpr const char* kWrongEntry = "Błędny opis ewidencji/funkcji"_cp852;
constexpr const char* kNoRight = "Brak uprawnień do wykonania funkcji"_cp852;

void tell(const char* cp852) { MYALERT(rt::Value(cp852)); }

int keyCode(const rt::Value& key) { return key.isNumber() ? static_cast<int>(key.num()) : 0; }

// The keys of a dictionary bound to a handler made for each key, or unbound.
void bindKeys(const rt::Array& dict, rt::BlockRef (*handler)(const rt::Value&)) {
  for (const rt::Value& pair : dict.items()) {
    const rt::Value key = pair.array()->get(1);
    if (key.isNumber()) keys().hotKeys().set(keyCode(key), handler ? handler(key) : nullptr);
  }
}

rt::BlockRef runsRegister(const rt::Value& key) {
  return rt::makeBlock([key](rt::Args&) {
    CONDRUNACT(key);
    return rt::Value();
  });
}

rt::BlockRef runsHotKey(const rt::Value& key) {
  return rt::makeBlock([key](rt::Args&) {
    CONDHOTKEY(key);
    return rt::Value();
  });
}

// A register engine runs (its action bar's variables exist).
bool inRegister() { return rt::Variables::find("AM_P") != nullptr; }

// The running register's or form's own keys released around an action, and bound again.
void releaseOwnKeys() {
  if (GETNFORM())
    F_UNSETT();
  else if (inRegister())
    UNSETT();
}

void bindOwnKeys() {
  if (GETNFORM()) {
    F_SETT();
  } else if (inRegister()) {
    SETT();
    ZAPL_REK();
  }
}

// Leaves the running register or form so that the loop of EWGRDO starts the next one.
int leaveFor(const rt::Value& key, bool restart) {
  nextKey() = key;
  restartChosen() = restart;
  if (!GETNFORM()) SETMWEWID(rt::Value(true));
  F_TOEWID();
  return 0;
}

// Step a of the loop: the frame of the key on top of the stack.
void frameOnTop(const rt::Value& key) {
  std::vector<GroupFrame>& frames = groupFrames();
  const size_t place = SCANPOWROT(key);
  if (place == 0) {
    // A ninth register drops the oldest frame.
    if (frames.size() >= kGroupFrames) ZABIJ_EWID(1);
    frames.push_back(INITACTPOWROT(key));
  } else if (place < frames.size()) {
    NATOP(place);
  }
}

}  // namespace

void EGKEYSET() {
  if (groupRunning()) bindKeys(*EWGRGET(), runsRegister);
}

void EGKEYUNSET() {
  if (groupRunning()) bindKeys(*EWGRGET(), nullptr);
}

void HKKEYSET() {
  if (HKEYGET()) bindKeys(*HKEYGET(), runsHotKey);
}

void HKKEYUNSET() {
  if (groupRunning()) bindKeys(*HKEYGET(), nullptr);
}

bool CONDRIGHT(const rt::Value& key, const rt::Array& dictionary) {
  rt::Value entry;
  for (const rt::Value& pair : dictionary.items())
    if (pair.array()->get(1).identical(key)) {
      entry = pair.array()->get(2);
      break;
    }
  if (!entry.isArray()) {
    tell(kWrongEntry);
    return false;
  }
  if (!entryConditionHolds(entry)) return false;
  if (!entryLevelAllowed(entry)) {
    tell(kNoRight);
    return false;
  }
  return true;
}

void CONDRUNACT(const rt::Value& key) {
  nextKey() = key;
  restartChosen() = true;
  if (!CONDRIGHT(key, *EWGRGET())) {
    nextKey() = rt::Value();
    return;
  }
  F_TOEWID();
  ENDEWID(9);
  if (!GETNFORM()) keys().stuff(term::K_ESC);
}

void CONDHOTKEY(const rt::Value& key) {
  if (!CONDRIGHT(key, *HKEYGET())) return;
  const rt::Value action = GETACTIONFUNC(key);
  releaseOwnKeys();
  if (action.isBlock()) action.block()->call();
  bindOwnKeys();
}

void OFF_MODI(int level, const rt::Value& items) {
  if (USER_RIGHT(level) || !items.isArray()) return;
  rt::Value* bar = rt::Variables::find("AM_K");
  if (!bar || !bar->isArray()) return;
  for (const rt::Value& n : items.array()->items())
    if (n.isNumber() && n.num() >= 1 && n.num() <= static_cast<double>(bar->array()->size()))
      bar->array()->at(static_cast<size_t>(n.num())) = rt::Value(0);
}

void RUN_ACTION(const rt::Value& entry) {
  if (!entry.isArray()) {
    tell(kWrongEntry);
    return;
  }
  if (!entryConditionHolds(entry)) {
    keys().stuff(term::K_ESC);
    keys().inkey(0);
    return;
  }
  const rt::Value& level = entry.array()->get(3);
  if (!USER_RIGHT(level.isNumber() ? static_cast<int>(level.num()) : 6)) {
    tell(kNoRight);
    return;
  }
  if (const rt::Value& action = entry.array()->get(1); action.isBlock()) action.block()->call();
}

void EWGRDO(const rt::Value& key, bool ownThread) {
  if (ownThread) {
    EWGRDOMT(key);
    return;
  }
  SAMBA();
  DISPMEMO();
  nextKey() = key.isNumber() ? key : rt::Value();
  SETEXIT(rt::Value(3));
  // The end closes the topmost dialog only when the run opened it: a group started from a dialog
  // leaves the caller's dialog open.
  const int dialogsBefore = dialogDepth();
  while (!nextKey().isNil() && GETEWID(nextKey()).isArray()) {
    const rt::Value current = nextKey();
    restartChosen() = true;
    frameOnTop(current);
    nextKey() = rt::Value();
    if (const rt::Value action = GETACTIONEWID(current); action.isBlock()) action.block()->call();
    // A register enters its hot keys each time it starts.
    AHKEYDEL();
    if (groupRunning()) groupFrames().back().lastArea = workAreas().selected();
    if (nextKey().isNil()) {
      if (keys().lastKey() != term::K_ESC || !groupRunning()) break;
      groupFrames().pop_back();
      if (groupRunning()) nextKey() = groupFrames().back().key;
    } else if (restartChosen()) {
      ZABIJ_EWID(SCANPOWROT(nextKey()));
    }
  }
  nextKey() = rt::Value();
  CLEARPOWROT();
  TRACEINIT();
  resetLabelWidth();
  AHKEYDEL();
  if (dialogDepth() > dialogsBefore) DLGALERTEPILOG();
  commitAllAreas();
}

int EWGRMACTIONS() {
  enum class Kind { HotKey, Register, Active };
  struct Item {
    Kind kind;
    rt::Value key;
    rt::Value entry;
  };
  std::vector<Item> items;
  rt::ArrayRef captions = rt::Array::make();
  std::vector<rt::Value> seen;
  auto offer = [&](Kind kind, const rt::Value& pair) {
    const rt::Value key = pair.array()->get(1);
    const rt::Value entry = pair.array()->get(2).deepCopy();
    const rt::Value label = entry.isArray() ? entry.array()->get(2) : rt::Value();
    const std::string text = (label.isText() ? label.text() : std::string()) + CHKSK(key, seen);
    captions->add(rt::arrayOf({text, entryConditionHolds(entry) && entryLevelAllowed(entry)}));
    items.push_back({kind, key, entry});
  };
  for (const rt::Value& pair : HKEYGET()->items())
    if (entryLabelled(pair.array()->get(2))) offer(Kind::HotKey, pair);
  for (const rt::Value& pair : EWGRGET()->items())
    if (!ISONTOP(pair.array()->get(1))) offer(Kind::Register, pair);
  if (!EWGRGET()->empty()) {
    captions->add(rt::arrayOf({"Aktywne ewidencje", true}));
    items.push_back({Kind::Active, {}, {}});
  }
  AlertOptions options;
  options.fifth = rt::Value(1);
  const int choice = MYALERT(rt::Value("Wybierz akcję do wykonania"_cp852), rt::Value(captions), options);
  if (choice <= 0 || static_cast<size_t>(choice) > items.size()) return 9;
  const Item& item = items[static_cast<size_t>(choice - 1)];
  switch (item.kind) {
    case Kind::HotKey:
      releaseOwnKeys();
      if (entryLevelAllowed(item.entry)) {
        if (const rt::Value& action = item.entry.array()->get(1); action.isBlock()) action.block()->call();
      } else {
        tell("Brak uprawnień do wykonania funkcji."_cp852);
      }
      bindOwnKeys();
      return 9;
    case Kind::Register:
      if (CONDRIGHT(item.key, *EWGRGET())) return leaveFor(item.key, true);
      nextKey() = rt::Value();
      return 9;
    case Kind::Active:
      if (rt::Value chosen = EWGRAKTY(); !chosen.isNil() && !ISONTOP(chosen)) return leaveFor(chosen, false);
      return 9;
  }
  return 9;
}

rt::Value EWGRAKTY() {
  const std::vector<GroupFrame> frames = groupFrames();
  if (frames.empty()) return {};
  rt::ArrayRef labels = rt::Array::make();
  for (const GroupFrame& frame : frames) {
    const rt::Value label = GETLABELEWID(frame.key);
    labels->add(label.isText() && !label.text().empty() ? label : rt::Value(FKEYDESC(frame.key)));
  }
  AlertOptions options;
  options.fifth = rt::Value(static_cast<int>(frames.size()));
  const int choice = MYALERT(rt::Value("Aktywne ewidencje"), rt::Value(labels), options);
  if (choice <= 0 || static_cast<size_t>(choice) > frames.size()) return {};
  return frames[static_cast<size_t>(choice - 1)].key;
}

}  // namespace kvor
