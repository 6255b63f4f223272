/*
 * Turns a table number into an open work area in three steps: KVORFILE finds a definition,
 * KVORPREPARE fills in names, alias and directory, and the opener opens the result. The definition
 * is a value made anew for each call, so resolving it never alters the catalogue. State shared
 * between calls is the map of installed builders, and a number whose builder is not installed
 * counts as unknown. The closing functions work on areas directly, using the number as the area,
 * and the name queries return what the definition says before KVORPREPARE has changed it.
 */
#include "kvor/data/catalogue.h"

#include <algorithm>
#include <map>

#include "kvor/base/data_set_descriptor.h"
#include "kvor/data/data_routines.h"
#include "kvor/data/file_checks.h"
#include "kvor/data/opener.h"
#include "kvor/data/system_tables.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/alert.h"
#include "rt/clock_source.h"
#include "rt/dates.h"
#include "rt/numbers.h"
#include "rt/strings.h"
#include "rt/text.h"
#include "rt/variables.h"

namespace kvor {

namespace {

// A local static is made on first use, so a builder can be installed during the start-up of
// another source file without depending on initialisation order.
std::map<std::string, DefinitionBuilder>& builders() {
  static std::map<std::string, DefinitionBuilder> installed;
  return installed;
}

// The variables a builder may read while a lookup runs, each made only when no variable of that
// name and type is visible.
void provideLookupVariables(rt::Scope& scope) {
  struct Default {
    const char* name;
    rt::Value value;
  };
  const Default defaults[] = {{"FIFO", rt::Value(false)},
                              {"MEMKMCENA", rt::Value("R")},
                              {"MEMKSCENA", rt::Value("R")},
                              {"NAZWADBF", rt::Value("FILE")},
                              {"AZB", rt::Value("FILE")}};
  for (const Default& d : defaults)
    if (rt::Variables::type(d.name) != d.value.typeLetter()) scope.declare(d.name, d.value);
}

// System tables are asked first, so a builder cannot replace one. A family without an installed
// builder is passed over, and a builder that answers nothing lets the next one try.
std::optional<TableDefinition> lookUp(int number) {
  if (auto inline_ = systemTableDefinition(number)) return inline_;
  for (const std::string& name : definitionBuilderOrder()) {
    auto found = builders().find(name);
    if (found == builders().end() || !found->second) continue;
    if (auto def = found->second(number)) return def;
  }
  return std::nullopt;
}

std::string prepared(std::string_view s) { return rt::UPPER(rt::ALLTRIM(s)); }

}  // namespace

const std::vector<std::string>& definitionBuilderOrder() {
  static const std::vector<std::string> order = {"KV_CENNIK",  "KV_FAKTURY", "KV_FINANSE",   "KV_KADPLA",
                                                 "KV_KLIENCI", "KV_KOREKTY", "KV_MAGAZYN",   "KV_OBROTY",
                                                 "KV_UMOWY",   "KV_ZAPLATY", "KV_PRODUKCJA", "KV_KPR",
                                                 "KV_EPP",     "KV_ST",      "KV_KSI"};
  return order;
}

bool setDefinitionBuilder(std::string_view name, DefinitionBuilder builder) {
  std::string key = rt::upperAscii(name);
  const auto& order = definitionBuilderOrder();
  if (std::find(order.begin(), order.end(), key) == order.end()) return false;
  if (builder)
    builders()[key] = std::move(builder);
  else
    builders().erase(key);
  return true;
}

std::optional<TableDefinition> KVORFILE(int number) {
  rt::Args args{rt::Value(number)};
  return KVORFILE(args);
}

std::optional<TableDefinition> KVORFILE(const rt::Args& args) {
  registerDataRoutines();
  // The scope must outlive the lookup: builders read the variables declared in it, and they go
  // away when the function returns.
  rt::Scope scope;
  provideLookupVariables(scope);
  int number = static_cast<int>(args[0].numOr(0));
  if (number > 250) {
    // Above 250 the DBF name is the one argument that must be text; other arguments of the wrong
    // type become empty, a default or an empty list. Lists are deep-copied so that the definition
    // does not share them with the caller.
    if (!args[3].isText()) return std::nullopt;
    rt::Value onTheSpot =
        rt::arrayOf({number, args[1].isText() ? args[1] : rt::Value(),
                     args[2].isText() ? args[2] : rt::Value(".\\"), rt::Value(), args[3],
                     args[4].isText() ? args[4] : rt::Value(), args[5].isText() ? args[5] : rt::Value(),
                     args[6].isArray() ? args[6].deepCopy() : rt::Value(rt::Array::make()),
                     args[7].isArray() ? args[7].deepCopy() : rt::Value(rt::Array::make())});
    return fromValue(onTheSpot);
  }
  return lookUp(number);
}

TableDefinition& KVORPREPARE(TableDefinition& def, std::string_view alias, const TableNames* names,
                             const std::optional<std::string>& directory) {
  if (names) {
    def.dbf = rt::ALLTRIM(names->dbf);
    // The shorter list ends the loop: extra names are ignored, and indexes beyond the given names
    // keep their own.
    for (size_t i = 0; i < names->indexFiles.size() && i < def.indexes.size(); ++i)
      def.indexes[i].file = rt::ALLTRIM(names->indexFiles[i]);
  }
  if (!rt::ALLTRIM(alias).empty()) def.alias = prepared(alias);
  std::optional<std::string> dir;
  if (def.directory && !def.directory->empty() && rt::Variables::type(*def.directory) == 'C')
    dir = rt::Variables::get(*def.directory).text();
  else
    dir = def.defaultDirectory;
  // A data set without the class gives "", the current directory: it wins over the variable.
  if (def.dataClass) dir = SETDRVRPATH(*def.dataClass);
  if (directory) dir = *directory;
  // On entry directory holds a variable's name, from here on a path. Preparing the same definition
  // twice would look the path up as a variable and normally fall back to the default directory.
  def.directory = prepared(dir ? *dir : std::string(".\\"));
  return def;
}

bool KVOROPEN(int number, std::string_view alias, std::string_view mode, const TableNames* names,
              const std::optional<std::string>& directory) {
  std::optional<TableDefinition> def = KVORFILE(number);
  if (def) KVORPREPARE(*def, alias, names, directory);
  return DBFOPEN(def, mode);
}

bool KVOROPENALL(const std::vector<int>& numbers, std::string_view modeArg) {
  std::string mode = std::string(modeArg) + "O";
  std::vector<TableDefinition> defs;
  int handles = 0;
  for (int number : numbers)
    if (auto def = KVORFILE(number)) {
      defs.push_back(KVORPREPARE(*def));
      // Each table counts two handles plus one per index, so a table with six indexes adds 8.
      handles += 2 + static_cast<int>(def->indexes.size());
    }
  if (defs.empty()) return false;
  if (!CAN_OPEN(rt::Value(handles))) {
    // When handles are short, areas 4 to 250 that were not asked for are closed. Areas 1 to 3 and
    // those above 250 stay open.
    for (int area = 4; area <= 250; ++area) {
      bool needed = false;
      for (const TableDefinition& d : defs) needed = needed || d.number == area;
      if (!needed) workAreas().close(area);
    }
  }
  // Repeats until all tables open or the user picks anything but the first button. Unknown numbers
  // were dropped earlier and do not affect the result.
  while (!DBFOPENALL(defs, mode)) {
    rt::Value buttons = rt::arrayOf({"Tak", "Nie"});
    if (MYALERT(rt::Value("Niepoprawne otwarcie zbior\xA2w danych!;;Ponowi\x86 pr\xA2"
                          "b\xA9?"),
                buttons) != 1)
      return false;
  }
  return true;
}

void KVORCLOSE(const rt::Value& numberOrAlias) {
  db::WorkAreas& areas = workAreas();
  if (numberOrAlias.isNumber()) {
    int area = static_cast<int>(numberOrAlias.num());
    if (area >= 1 && area <= db::WorkAreas::kAreaCount && areas.used(area)) areas.close(area);
  } else if (numberOrAlias.isText()) {
    int area = areas.aliasArea(prepared(numberOrAlias.text()));
    if (area > 0) areas.close(area);
  }
}

void KVORCLOSEALL(const rt::Value& list) {
  if (!list.isArray()) return;
  for (const rt::Value& item : list.array()->items()) KVORCLOSE(item);
}

void DBCLOSEANY() { workAreas().closeAllExcept({1, 3}); }

rt::Value KVORDBF(int number) {
  auto def = KVORFILE(number);
  return def ? rt::Value(def->dbf) : rt::Value();
}

rt::Value KVORDBT(int number) {
  auto def = KVORFILE(number);
  return def && def->memo ? rt::Value(*def->memo) : rt::Value();
}

rt::Value KVORNTX(int number) {
  auto def = KVORFILE(number);
  if (!def) return {};
  rt::ArrayRef files = rt::Array::make();
  for (const IndexEntry& ix : def->indexes) files->add(rt::Value(ix.file));
  return rt::Value(files);
}

// 42 gives "    42", 1234567 gives "234567", and a value that is not a number gives six blanks.
std::string SSS(const rt::Value& number) {
  std::string text = number.isNumber() ? rt::LTRIM(rt::STR(number)) : std::string();
  text = std::string(6, ' ') + text;
  return text.substr(text.size() - 6);
}

rt::Value DATASP(const rt::Value& textArg, const rt::Value& defaultDate) {
  std::string text(textArg.textOr());
  rt::Date found;
  for (size_t i = 0; i < text.size() && found.empty(); ++i) {
    size_t p = i + 1;
    // A dot counts only with two characters before it and five after it, so the 8 characters taken
    // next lie inside the text. In "FV 24.03.15" the first dot is at index 5 and "24.03.15" is
    // taken from index 3.
    if (text[i] != '.' || p <= 2 || p + 4 >= text.size()) continue;
    found = rt::CTOD(text.substr(i - 2, 8));
  }
  rt::Date today = rt::DATE();
  // The search stops at the first readable date, so one outside the range gives the default even
  // if a later date in the text would pass.
  if (found.empty() || found < rt::Date{rt::dayNumber(1985, 1, 1)} || found.day > today.day + 14)
    return defaultDate;
  return rt::Value(found);
}

}  // namespace kvor
