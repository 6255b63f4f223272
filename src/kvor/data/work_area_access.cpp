#include "kvor/data/work_area_access.h"

#include "kvor/data/data_routines.h"
#include "rt/fields.h"

namespace kvor {

db::WorkAreas& workAreas() {
  static db::WorkAreas* areas = [] {
    // Never destroyed: tables are closed by the program's end of work, and routines called while
    // other static objects go away may still look at the areas.
    auto* made = new db::WorkAreas();
    rt::installFieldAccess(made);
    // Index keys stored in the suite's files call SSS, EQ ... by name: they must exist before any
    // index is opened.
    registerDataRoutines();
    return made;
  }();
  return *areas;
}

}  // namespace kvor
