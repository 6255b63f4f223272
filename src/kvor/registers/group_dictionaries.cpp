// The register-group and hot-key dictionaries, the common label width and the help text of the keys.
#include <algorithm>

#include "kvor/base/current_user.h"
#include "kvor/base/dictionary.h"
#include "kvor/registers/register_groups.h"
#include "kvor/start/help.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// Members of an entry.
constexpr size_t kAction = 1, kLabel = 2, kLevel = 3, kCondition = 4, kHelp = 5;

// Returned by reference so that AEWGRDEL and EWGRSET can put a new array in its place. A handle
// taken earlier through EWGRGET then still refers to the old array.
rt::ArrayRef& groupDictionary() {
  static rt::ArrayRef dict = DICTNEW();
  return dict;
}

rt::ArrayRef& hotKeyDictionary() {
  static rt::ArrayRef dict = DICTNEW();
  return dict;
}

// Shared by both dictionaries so that their labels line up in one list. It grows in paddedLabel
// and goes back to 0 only through resetLabelWidth; removing entries leaves it as it is.
size_t& labelWidth() {
  static size_t width = 0;
  return width;
}

// One block, made on first use, serves every entry that was given no condition.
rt::Value alwaysTrue() {
  static rt::BlockRef block = rt::makeBlock([](rt::Args&) { return rt::Value(true); });
  return rt::Value(block);
}

// Works in place on labels that already carry dots, so only the difference is added: "Konta..." at
// width 10 becomes "Konta.....".
void padLabels(rt::Array& dict) {
  for (rt::Value& pair : dict.items()) {
    rt::Value& value = pair.array()->at(2);
    // A dictionary taken over by replaceDictionary is checked only for its pairs, not for the
    // shape of the values, so anything too short to hold a label is passed over.
    if (!value.isArray() || value.array()->size() < kLabel) continue;
    rt::Value& label = value.array()->at(kLabel);
    if (label.isText()) label = rt::Value(rt::PADR(label.text(), static_cast<long long>(labelWidth()), '.'));
  }
}

// The label as an entry holds it: padded to the common width, which a longer label widens (and then
// every label of both dictionaries is padded again).  Without a label a register gets dots only, a
// hot key nothing.
rt::Value paddedLabel(const rt::Value& label, bool registerEntry) {
  // The new width is stored first because padLabels reads it. The label being entered is in
  // neither dictionary yet, so it gets its own dots further down.
  if (label.isText() && label.text().size() > labelWidth()) {
    labelWidth() = label.text().size();
    padLabels(*groupDictionary());
    padLabels(*hotKeyDictionary());
  }
  const auto width = static_cast<long long>(labelWidth());
  if (label.isText()) return rt::Value(rt::PADR(label.text(), width, '.'));
  return registerEntry ? rt::Value(rt::REPLICATE(".", width)) : rt::Value();
}

// Puts the members in the order of the constants above. A missing level becomes 6, which
// entryLevelAllowed accepts without asking for a right.
rt::Value entryOf(const rt::Value& action, const rt::Value& label, const rt::Value& level,
                  const rt::Value& condition, const rt::Value& help, bool registerEntry) {
  return rt::arrayOf({action, paddedLabel(label, registerEntry), level.isNumber() ? level : rt::Value(6),
                      condition.isBlock() ? condition : alwaysTrue(), help.isText() ? help : rt::Value("")});
}

// One member of the entry under the key; nothing when absent.  (GETELEM)
rt::Value GETELEM(const rt::Array& dict, const rt::Value& key, size_t member) {
  rt::Value value = DICTSCAN(dict, key);
  return value.isArray() ? value.array()->get(member) : rt::Value();
}

// The entry's condition: false for an absent key, true for an entry without one.  (EVALCOND)
bool EVALCOND(const rt::Array& dict, const rt::Value& key) {
  rt::Value value = DICTSCAN(dict, key);
  return value.isArray() && entryConditionHolds(value);
}

// The entry of the old key replaced by one under the new key.  (KEYCHANGE)
rt::Value KEYCHANGE(rt::Array& dict, const rt::Value& oldKey, const rt::Value& newKey,
                    const rt::Value& action, const rt::Value& label, const rt::Value& level,
                    const rt::Value& help, bool registerEntry) {
  // An absent key changes nothing, not even the common width.
  if (DICTSCAN(dict, oldKey).isNil()) return {};
  // The empty condition makes entryOf fill in the always-true block, so a condition of the old
  // entry does not pass to the new one.
  rt::Value old = DICTCHANGE(dict, oldKey, newKey, entryOf(action, label, level, {}, help, registerEntry));
  return old.isArray() ? old.array()->get(2) : rt::Value();
}

void bindDictionary(bool registers, bool bind) {
  if (registers)
    bind ? EGKEYSET() : EGKEYUNSET();
  else
    bind ? HKKEYSET() : HKKEYUNSET();
}

// The order matters: unbinding walks the dictionary in place at that moment, so it must run before
// the swap, and binding after the new pairs are in. Anything but an array leaves the dictionary
// empty.
void replaceDictionary(rt::ArrayRef& dict, const rt::Value& with, bool registers) {
  bindDictionary(registers, false);
  dict = DICTNEW();
  if (with.isArray()) {
    // A deep copy, because padLabels later rewrites labels in place and would otherwise change the
    // caller's array.
    rt::Value copy = with.deepCopy();
    for (const rt::Value& pair : copy.array()->items())
      if (pair.isArray() && pair.array()->size() >= 2) dict->add(pair);
  }
  bindDictionary(registers, true);
}

}  // namespace

void EWGRADD(const rt::Value& key, const rt::Value& action, const rt::Value& label, const rt::Value& level,
             const rt::Value& condition, const rt::Value& help) {
  DICTPUT(*groupDictionary(), key, entryOf(action, label, level, condition, help, true));
}

// Without a label the entry holds nothing there, so entryLabelled keeps the key out of the help
// text and of the action menu, though the key itself can still be bound.
void HKEYADD(const rt::Value& key, const rt::Value& action, const rt::Value& label, const rt::Value& level,
             const rt::Value& condition, const rt::Value& help) {
  DICTPUT(*hotKeyDictionary(), key, entryOf(action, label, level, condition, help, false));
}

rt::Value EWGRCHANGE(const rt::Value& oldKey, const rt::Value& newKey, const rt::Value& action,
                     const rt::Value& label, const rt::Value& level, const rt::Value& help) {
  return KEYCHANGE(*groupDictionary(), oldKey, newKey, action, label, level, help, true);
}

rt::Value HKEYCHANGE(const rt::Value& oldKey, const rt::Value& newKey, const rt::Value& action,
                     const rt::Value& label, const rt::Value& level, const rt::Value& help) {
  return KEYCHANGE(*hotKeyDictionary(), oldKey, newKey, action, label, level, help, false);
}

rt::Value EWGRDEL(const rt::Value& key) { return DICTVALUE(DICTREMOVE(*groupDictionary(), key)); }

rt::Value HKEYDEL(const rt::Value& key) { return DICTVALUE(DICTREMOVE(*hotKeyDictionary(), key)); }

// The live dictionary: changes made through this handle are seen by all the functions here.
// GETACTIONS and GETHOTKEYS give copies instead, fit to be handed back later to EWGRSET and
// HKEYSET.
rt::ArrayRef EWGRGET() { return groupDictionary(); }
rt::ArrayRef HKEYGET() { return hotKeyDictionary(); }
rt::Value GETACTIONS() { return rt::Value(groupDictionary()).deepCopy(); }
rt::Value GETHOTKEYS() { return rt::Value(hotKeyDictionary()).deepCopy(); }

void EWGRSET(const rt::Value& dictionary) { replaceDictionary(groupDictionary(), dictionary, true); }
void HKEYSET(const rt::Value& dictionary) { replaceDictionary(hotKeyDictionary(), dictionary, false); }

void EWGRCLEAR() {
  AEWGRDEL();
  AHKEYDEL();
}
// Bound keys are not released here. EGKEYUNSET goes by the current dictionary, so it has to be
// called before this one while the old entries can still be found.
void AEWGRDEL() { groupDictionary() = DICTNEW(); }
void AHKEYDEL() { hotKeyDictionary() = DICTNEW(); }

rt::Value GETLABELEWID(const rt::Value& key) { return GETELEM(*groupDictionary(), key, kLabel); }
rt::Value GETACTIONEWID(const rt::Value& key) { return GETELEM(*groupDictionary(), key, kAction); }
rt::Value GETCONDEWID(const rt::Value& key) { return GETELEM(*groupDictionary(), key, kCondition); }
rt::Value GETEWID(const rt::Value& key) { return DICTSCAN(*groupDictionary(), key); }
rt::Value GETLABELFUNC(const rt::Value& key) { return GETELEM(*hotKeyDictionary(), key, kLabel); }
rt::Value GETACTIONFUNC(const rt::Value& key) { return GETELEM(*hotKeyDictionary(), key, kAction); }
rt::Value GETCONDFUNC(const rt::Value& key) { return GETELEM(*hotKeyDictionary(), key, kCondition); }
rt::Value GETFUNC(const rt::Value& key) { return DICTSCAN(*hotKeyDictionary(), key); }
bool EVALCONDEWID(const rt::Value& key) { return EVALCOND(*groupDictionary(), key); }
bool EVALCONDFUNC(const rt::Value& key) { return EVALCOND(*hotKeyDictionary(), key); }

// A member that is not a block counts as true, but a block must return a logical true: a number or
// nothing as its result counts as false.
bool entryConditionHolds(const rt::Value& entry) {
  if (!entry.isArray()) return false;
  const rt::Value& condition = entry.array()->get(kCondition);
  if (!condition.isBlock()) return true;
  rt::Value result = condition.block()->call();
  return result.isLogical() && result.logical();
}

// A label of dots and spaces alone is what paddedLabel gives a register without one, so "......"
// counts as no label and "A....." as one.
bool entryLabelled(const rt::Value& entry) {
  if (!entry.isArray()) return false;
  const rt::Value& label = entry.array()->get(kLabel);
  return label.isText() && label.text().find_first_not_of(". ") != std::string::npos;
}

bool entryLevelAllowed(const rt::Value& entry) {
  if (!entry.isArray()) return false;
  const rt::Value& level = entry.array()->get(kLevel);
  const int n = level.isNumber() ? static_cast<int>(level.num()) : 6;
  return n == 6 || USER_RIGHT(n);
}

size_t commonLabelWidth() { return labelWidth(); }

void resetLabelWidth() { labelWidth() = 0; }

// The first use of a key gives its name in brackets and records it; a repeat gives an empty text.
// The caller keeps `seen` for the whole list, so of two entries sharing a key only the earlier
// shows it.
std::string CHKSK(const rt::Value& key, std::vector<rt::Value>& seen) {
  for (const rt::Value& earlier : seen)
    if (earlier.identical(key)) return "";
  seen.push_back(key);
  return " (" + FKEYDESC(key) + ")";
}

// Lines are joined with ";" and turned into line ends in one go at the end, so a ";" inside a
// label breaks the line too.
void EWGRDESCRIPT(const rt::Value& helpKey) {
  const std::string separator = rt::REPLICATE("─"_cp852, 76);
  std::vector<rt::Value> listed;
  // Both calls share `listed`. As the hot keys go first, a key found in both dictionaries appears
  // once, with its hot-key label.
  auto lines = [&listed](const rt::Array& dict) {
    std::string text;
    for (const rt::Value& pair : dict.items()) {
      const rt::Value key = DICTKEY(pair);
      if (!entryLabelled(DICTVALUE(pair))) continue;
      const rt::Value label = DICTVALUE(pair).array()->get(kLabel);
      if (std::any_of(listed.begin(), listed.end(), [&](const rt::Value& k) { return k.identical(key); }))
        continue;
      listed.push_back(key);
      text += rt::PADR(FKEYDESC(key), 10) + label.text() + ";";
    }
    return text;
  };
  std::string text = "Klawisze funkcyjne;" + separator + ";";
  text += lines(*hotKeyDictionary());
  text += separator + ";";
  text += lines(*groupDictionary());
  HLPPUT(helpKey.isText() ? helpKey.text() : "KLAWISZEFUNKCYJNE", rt::STRTRAN(text, ";", "\r\n"));
}

}  // namespace kvor
