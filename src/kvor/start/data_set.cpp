#include "kvor/start/data_set.h"

#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/base/module_identity.h"
#include "kvor/base/paths.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/alert_items.h"
#include "os/files.h"
#include "os/mem_file.h"

namespace kvor {

namespace {
rt::Value field(db::Table& t, std::string_view name) {
  int i = t.fieldIndex(name);
  return i < 0 ? rt::Value() : t.get(i);
}

std::string parameterFile(const rt::ArrayRef& descriptor, std::string_view dataClass) {
  return PATHSLASH(descriptorClassPath(descriptor, dataClass)) + (moduleId() + "MEM").substr(0, 8) + ".MEM";
}
}  // namespace

bool READCONFIG(std::string_view dataClass, const rt::ArrayRef& descriptor, bool* found) {
  if (found) *found = true;
  if (dataClass.empty()) return true;
  std::string file = parameterFile(descriptor, dataClass);
  bool exists = os::exists(file);
  if (found) *found = exists;
  if (exists) return os::restoreMemFile(file) == 0;
  MYALERT(rt::Value("Brak zbioru parametr\xA2w modu\x88u: " + std::string(GCFGNSS().textOr())));
  std::string inUse = parameterFile(SETDRVRTAKE(), dataClass);
  if (os::exists(inUse)) os::restoreMemFile(inUse);
  return false;
}

bool SETDRVRGET(std::string_view dataClass, const rt::Value&) {
  const int registry[] = {20, 21, 22, 23};
  bool opened = true;
  for (int number : registry) opened = KVOROPEN(number) && opened;
  bool chosen = false;
  db::Table* sets = workAreas().tableIn(20);
  db::Table* departments = workAreas().tableIn(23);
  if (opened && sets && departments) {
    rt::Value module(USER_SYSTEM());
    for (sets->goTop(); !sets->eof() && !chosen; sets->skip(1)) {
      if (USER_SYSTEM() != 0 && !CHOOSED(field(*sets, "SYSTEMS"), module)) continue;
      int set = static_cast<int>(field(*sets, "SET").numOr(0));
      std::string group(field(*sets, "SETGROUP").textOr());
      int department = 0;
      for (departments->goTop(); !departments->eof(); departments->skip(1))
        if (field(*departments, "SETGROUP").textOr() == group) {
          department = static_cast<int>(field(*departments, "GROUP").numOr(0));
          break;
        }
      rt::ArrayRef descriptor = SETDRVRTAKE();
      if (department > 0 && SETDRVRREAD(descriptor, department, set, dataClass)) {
        SETDRVRNEW(rt::Value(descriptor));
        chosen = true;
      }
    }
  }
  for (int number : registry) KVORCLOSE(rt::Value(number));
  return chosen;
}

}  // namespace kvor
