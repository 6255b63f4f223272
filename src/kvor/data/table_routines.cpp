/*
 * Backs routines that stored keys and initial values reach by name through the registry. Two of
 * them shape text from their arguments alone. The rest depend on outside state: one opens a table
 * to measure a field, and two declare variables in a local scope, let a memory file of a data
 * class's directory overwrite them, and read them back. A missing file or table leads to a default
 * or a plain answer, not an error.
 */
#include "kvor/data/table_routines.h"

#include "kvor/base/data_set_descriptor.h"
#include "kvor/base/declared_variables.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/work_area_access.h"
#include "os/files.h"
#include "rt/dates.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"

namespace kvor {

namespace {

// Stays the answer both when table 71 cannot be opened and when it has no SWW field.
constexpr int kDefaultIndexWidth = 5;

// Restores the named variables from a memory-variable file of a data class's directory, when the
// file exists there.  The file is another module's, so nothing else is taken from it.
void restoreClassFile(std::string_view dataClass, std::string_view file,
                      const std::vector<DeclaredVariable>& declared) {
  std::string path = SETDRVRPATH(dataClass) + std::string(file);
  if (os::exists(path)) restoreDeclaredVariables(path, declared);
}

}  // namespace

// "12-34/A" gives "1234" followed by 76 blanks; the constant length keeps keys built from it
// equally wide.
std::string CYFRY(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  return rt::PADR(digits, 80);
}

// A date in 2024 with "AB" and "X" gives "2024AB X". A value that is not a date is taken as an
// empty date.
std::string RK1DOBR(const rt::Value& date, std::string_view identifier, std::string_view kind) {
  std::string day = rt::DTOS(date.isDate() ? date.date() : rt::Date{});
  return day.substr(0, 4) + rt::PADR(identifier, 3) + std::string(kind);
}

int DLIND() {
  db::WorkAreas& areas = workAreas();
  const int previous = areas.selected();
  // Noted before the open, so that a table the caller already had under KC is not closed below.
  const bool wasOpen = areas.aliasArea("KC") > 0;
  int width = kDefaultIndexWidth;
  if (KVOROPEN(71, {}, "OE")) {
    db::Table& t = areas.current();
    int i = t.fieldIndex("SWW");
    if (i >= 0) width = t.layout().fields()[static_cast<size_t>(i)].len;
    if (!wasOpen) KVORCLOSE(rt::Value(71));
  }
  // Runs on the failed path too, so the caller's area is selected again either way.
  areas.select(previous);
  return width;
}

rt::Value WALKL() {
  rt::Scope scope;
  // Declared before the restore, so the variable exists and is empty when the file is not there.
  scope.declare("MKLWAL", {});
  restoreClassFile("04_BA0", "klmem.mem", {{"MKLWAL", 'C'}});
  return rt::Variables::get("MKLWAL");
}

bool RABKL(const rt::Value& n) {
  rt::Scope scope;
  const char* letters[] = {"Z", "H", "P", "D", "U", "M"};
  std::vector<DeclaredVariable> names;
  for (int i = 0; i < 6; ++i) {
    // Names count from 1 while the array counts from 0: MKCSC1 starts as "Z" and MKCSC6 as "M".
    names.push_back({"MKCSC" + std::to_string(i + 1), 'C'});
    scope.declare(names.back().name, rt::Value(letters[i]));
  }
  restoreClassFile("00_MAG", "kcmem.mem", names);
  db::Table* t = workAreas().tableIn(0);
  int field = t ? t->fieldIndex("CENA") : -1;
  if (field < 0) return false;
  std::string cena(t->get(field).textOr());
  auto letter = [](int i) { return std::string(rt::Variables::get("MKCSC" + std::to_string(i)).textOr()); };
  int which = n.isNumber() ? static_cast<int>(n.num()) : 0;
  // Number 5 falls to the default and gives false, because its letter is tested under 4: with the
  // defaults, 4 accepts "D" or "U". Fractions are cut, so 2.9 tests letter 2.
  switch (which) {
    case 1:
    case 2:
    case 3:
    case 6:
      return cena == letter(which);
    case 4:
      return (letter(4) + letter(5)).find(cena) != std::string::npos;
    default:
      return false;
  }
}

void registerTableRoutines() {
  rt::defineRoutine(
      "CYFRY", [](rt::Args& a) { return rt::Value(CYFRY(a[0].textOr())); }, rt::kRoutinePure);
  rt::defineRoutine(
      "RK1DOBR", [](rt::Args& a) { return rt::Value(RK1DOBR(a[0], a[1].textOr(), a[2].textOr())); },
      rt::kRoutinePure);
  rt::defineRoutine("DLIND", [](rt::Args&) { return rt::Value(DLIND()); });
  rt::defineRoutine("WALKL", [](rt::Args&) { return WALKL(); });
  rt::defineRoutine("RABKL", [](rt::Args& a) { return rt::Value(RABKL(a[0])); });
}

}  // namespace kvor
