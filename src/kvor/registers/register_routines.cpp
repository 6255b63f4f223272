#include "kvor/registers/register_routines.h"

#include "kvor/registers/pick_lists.h"
#include "kvor/registers/register_list.h"
#include "kvor/registers/register_windows.h"
#include "rt/routines.h"

namespace kvor {

void registerRegisterRoutines() {
  rt::defineRoutine("MW_LINIA", [](rt::Args& a) {
    return rt::Value(MW_LINIA(a[0].isNumber() ? static_cast<int>(a[0].num()) : -1));
  });
  rt::defineRoutine("KVORBROWSE", [](rt::Args& a) {
    return rt::Value(KVORBROWSE(a[0], a[1], a[2], a[3], a[4], a[5], a[6]));
  });
  rt::defineRoutine("CHECKMTEWID", [](rt::Args&) { return rt::Value(CHECKMTEWID()); });
}

}  // namespace kvor
