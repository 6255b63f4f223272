#include "kvor/data/work_area_access.h"

#include "rt/fields.h"

namespace kvor {

db::WorkAreas& workAreas() {
  static db::WorkAreas* areas = [] {
    // Never destroyed: tables are closed by the program's end of work, and routines called while
    // other static objects go away may still look at the areas.
    auto* made = new db::WorkAreas();
    rt::installFieldAccess(made);
    return made;
  }();
  return *areas;
}

}  // namespace kvor
