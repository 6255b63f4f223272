// Finding help entries, the help-enabled flag, the in-memory help dictionary and the splicing of
// references into long texts.
#include <algorithm>
#include <map>
#include <set>

#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/work_area_access.h"
#include "kvor/start/help.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/text.h"

namespace kvor {

namespace {

// One instance serves the whole process. A failed open in helpTableAvailable clears the flag,
// while SETHELPING and resetHelp can set it again; the words are independent of it and survive a
// reset.
struct HelpState {
  bool enabled = true;
  std::map<std::string, std::string> words;  // the in-memory help dictionary, by upper-case name
};

HelpState& state() {
  static HelpState s;
  return s;
}

db::Table* helpTable() { return workAreas().tableIn(kHelpTable); }

std::string field(db::Table& t, const char* name) { return std::string(t.get(t.fieldIndex(name)).textOr()); }

// The index value is the padded key followed by the module in two characters, so module 7 is
// sought as the ten key characters and " 7". The key must come from helpKeyOf, or the number lands
// at the wrong offset.
bool seekEntry(const std::string& key, int module) {
  return workAreas().orders(kHelpTable).seek(rt::Value(key + rt::STR(module, 2)));
}

// The help table's record position is given back whatever the look-up did.
class KeepHelpRecord {
 public:
  explicit KeepHelpRecord(db::Table& t) : table_(t), record_(t.recNo()) {}
  // An end of the program passing through may have closed the table already.
  ~KeepHelpRecord() {
    if (workAreas().tableIn(kHelpTable) == &table_) table_.goTo(record_);
  }
  KeepHelpRecord(const KeepHelpRecord&) = delete;
  KeepHelpRecord& operator=(const KeepHelpRecord&) = delete;

 private:
  db::Table& table_;
  uint32_t record_;
};

rt::Value itemOfCurrentRecord(db::Table& t) {
  // Record 0 marks an entry with a hint line only; DISPHELPTEXT then opens no window.
  int record = rt::TRIM(field(t, "TEKST")).empty() ? 0 : static_cast<int>(t.recNo());
  return rt::arrayOf({rt::Value(rt::TRIM(field(t, "LINIA"))), rt::Value(record)});
}

// The long text of the entry a reference names, "" when it has none.
std::string referencedText(const std::string& name) {
  db::Table* t = helpTable();
  // The search moves the help table and the position is not given back here.
  if (!t || !FINDHELPRECORD(rt::Value(name), USER_SYSTEM())) return "";
  return field(*t, "TEKST");
}

std::string spliceReferences(std::string text) {
  std::set<std::string> expanded;
  for (size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at + 1)) {
    // A reference takes the ten characters after "#" whatever they are, fewer at the end of the
    // text. With "#" at 4, characters 4 to 14 are replaced.
    std::string name = text.substr(at + 1, kHelpKeyWidth);
    std::string key = helpKeyOf(name);
    // A repeated reference stays in the text as written; this is what ends two texts that name
    // each other, since inserted text is searched too.
    if (expanded.count(key)) continue;
    std::string inserted = referencedText(name);
    if (rt::TRIM(inserted).empty()) continue;
    expanded.insert(key);
    text.replace(at, 1 + name.size(), inserted);
  }
  return text;
}

std::string spliceDictionary(std::string text) {
  // Longer names first, so that a name that begins another does not take its place.
  std::vector<const std::pair<const std::string, std::string>*> words;
  // The pointers lead into the map itself, so the dictionary must not change before the loop below
  // is done.
  for (const auto& entry : state().words) words.push_back(&entry);
  std::stable_sort(words.begin(), words.end(),
                   [](const auto* a, const auto* b) { return a->first.size() > b->first.size(); });
  // Names are replaced one after another, so a text put in for a long name may itself contain a
  // shorter "$" name and have it replaced in a later round.
  for (const auto* word : words) text = rt::STRTRAN(text, "$" + word->first, word->second);
  return text;
}

}  // namespace

std::string helpKeyOf(const std::string& key) {
  std::string text = key;
  // Only the first arrow counts: "A->B->C" gives "B->C", padded to ten characters. Control
  // characters go before the padding, so the width stays exact.
  if (size_t arrow = text.find("->"); arrow != std::string::npos) text = text.substr(arrow + 2);
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n' || c == '\a'; });
  return rt::PADR(rt::upperAscii(text), kHelpKeyWidth);
}

bool helpTableAvailable() {
  // Tested before the table, so a failed open is not tried again at each look-up, and a
  // switched-off help stays off even with the table open.
  if (!state().enabled) return false;
  if (helpTable()) return true;
  int selected = workAreas().selected();
  bool opened = KVOROPEN(kHelpTable, {}, "EH");
  workAreas().select(selected);
  if (!opened || !helpTable()) state().enabled = false;
  return state().enabled;
}

bool FINDHELPRECORD(const rt::Value& key, int module) {
  if (!key.isText() || !helpTable()) return false;
  std::string wanted = helpKeyOf(key.text());
  // The module's own entry hides the general one. On success the table stands on the entry found,
  // which callers then read.
  return seekEntry(wanted, module) || seekEntry(wanted, 0);
}

rt::Value GETHELPITEM(const rt::Value& key) {
  if (!key.isText() || !helpTableAvailable()) return {};
  db::Table& t = *helpTable();
  // Must stand before the first search. The returned item is built before the destructor moves the
  // table back.
  KeepHelpRecord keep(t);
  if (!FINDHELPRECORD(key, USER_SYSTEM())) return {};
  std::string hint = rt::TRIM(field(t, "LINIA"));
  if (hint.starts_with("#")) {
    // The second entry's own hint is returned as it stands, even if it begins with "#", so entries
    // pointing at each other cannot loop.
    if (!FINDHELPRECORD(rt::Value(hint.substr(1)), USER_SYSTEM())) return {};
  }
  return itemOfCurrentRecord(t);
}

bool SETHELPING(const rt::Value& flag) {
  bool previous = state().enabled;
  // A value that is not logical only queries the flag. Setting it to true also permits another try
  // at opening the table.
  if (flag.isLogical()) state().enabled = flag.logical();
  return previous;
}

// References go first so that "$" names inside the inserted texts are replaced as well; a "#"
// brought in by the dictionary is left alone.
std::string expandHelpText(const std::string& text) { return spliceDictionary(spliceReferences(text)); }

void HLPINIT() { state().words.clear(); }

void HLPPUT(const std::string& name, const std::string& text) {
  // An empty name would make every bare "$" in a help text a match.
  if (!name.empty()) state().words[rt::upperAscii(name)] = text;
}

void HLPDEL(const std::string& name) { state().words.erase(rt::upperAscii(name)); }

std::string HLPGET(const std::string& name) {
  auto it = state().words.find(rt::upperAscii(name));
  return it == state().words.end() ? "" : it->second;
}

void resetHelp() { state().enabled = true; }

void registerHelpRoutines() {
  rt::defineRoutine("GETHELPITEM", [](rt::Args& a) { return GETHELPITEM(a[0]); });
  rt::defineRoutine("DISPHELPLINE", [](rt::Args& a) {
    DISPHELPLINE(a[0]);
    return rt::Value();
  });
  rt::defineRoutine("DISPHELPTEXT", [](rt::Args& a) { return rt::Value(DISPHELPTEXT(a[0])); });
  rt::defineRoutine("EDITHELP", [](rt::Args& a) { return rt::Value(EDITHELP(a[0])); });
  // The form reader puts the help texts of the keys of fields and buttons here.
  rt::defineRoutine("HLPPUT", [](rt::Args& a) {
    if (a[0].isText() && a[1].isText()) HLPPUT(a[0].text(), a[1].text());
    return rt::Value();
  });
}

}  // namespace kvor
