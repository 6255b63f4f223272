/*
 * Enters the register functions in the routine registry, so that callers knowing only a name can
 * reach them. Each wrapper turns loosely typed arguments into the parameters of one function, puts
 * a default in place of a missing or unsuitable one, and packs the result into a value.
 * Registering only stores the wrappers; none of the functions they wrap runs until its name is
 * called.
 */
#include "kvor/registers/register_routines.h"

#include <algorithm>
#include <cmath>

#include "kvor/registers/action_line.h"
#include "kvor/registers/engine.h"
#include "kvor/registers/form_engine.h"
#include "kvor/registers/pick_lists.h"
#include "kvor/registers/register_groups.h"
#include "kvor/registers/register_list.h"
#include "kvor/registers/register_print.h"
#include "kvor/registers/register_windows.h"
#include "kvor/registers/search_conditions.h"
#include "kvor/registers/table_list.h"
#include "kvor/registers/table_lookups.h"
#include "kvor/registers/text_viewer.h"
#include "kvor/screen/draw.h"
#include "rt/routines.h"

namespace kvor {

namespace {

// Checks the count first, so an argument the caller left out reads as an empty value instead of
// reaching past the end.
rt::Value arg(rt::Args& a, size_t i) { return i < a.count() ? a[i] : rt::Value(); }

// Adapts a plain function to the registry's form; the arguments are ignored and the routine
// answers an empty value.
rt::RoutineFn noArguments(void (*fn)()) {
  return [fn](rt::Args&) {
    fn();
    return rt::Value();
  };
}

}  // namespace

void registerRegisterRoutines() {
  registerSearchRoutines();
  registerActionLineRoutines();
  registerRegisterPrintRoutines();
  registerFormEngineRoutines();
  rt::defineRoutine("MW_LINIA", [](rt::Args& a) {
    // Anything but a number becomes -1, which asks for the bar row without changing it.
    return rt::Value(MW_LINIA(a[0].isNumber() ? static_cast<int>(a[0].num()) : -1));
  });
  rt::defineRoutine("CHECKMTEWID", [](rt::Args&) { return rt::Value(CHECKMTEWID()); });
  rt::defineRoutine("KVORBROWSE", [](rt::Args& a) {
    return rt::Value(KVORBROWSE(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4), arg(a, 5), arg(a, 6),
                                arg(a, 7), arg(a, 8), arg(a, 9)));
  });
  rt::defineRoutine("KVORABROWSE", [](rt::Args& a) {
    // These two are passed by reference and may be changed by the list, so they need variables of
    // their own rather than temporaries.
    rt::Value seek = arg(a, 5), array = arg(a, 7);
    int result = KVORABROWSE(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4), seek, arg(a, 6), array,
                             arg(a, 8), arg(a, 9), arg(a, 10));
    // The changed values go back only to arguments the caller passed by reference; for others
    // there is nowhere to put them.
    if (a.isRef(5)) a.set(5, seek);
    if (a.isRef(7)) a.set(7, array);
    return rt::Value(result);
  });
  rt::defineRoutine("DS_SEARCH_", [](rt::Args& a) {
    // A missing or non-numeric argument counts as 0.
    DS_SEARCH_(static_cast<int>(arg(a, 0).numOr(0)));
    return rt::Value();
  });
  rt::defineRoutine("SZUKLIT", [](rt::Args&) { return rt::Value(SZUKLIT()); });
  rt::defineRoutine("SECSETT", noArguments(SECSETT));
  rt::defineRoutine("SECUNSETT", noArguments(SECUNSETT));
  rt::defineRoutine("FKEYDESC", [](rt::Args& a) { return rt::Value(FKEYDESC(arg(a, 0))); });
  rt::defineRoutine("ISE_F", [](rt::Args&) { return rt::Value(ISE_F()); });
  // The printed run limited to a key prefix tests and positions its records as the lists do.
  rt::defineRoutine("ISINSCOPE", [](rt::Args& a) { return rt::Value(ISINSCOPE(a[0])); });
  rt::defineRoutine("SCOPEHOME", [](rt::Args& a) { return rt::Value(SCOPEHOME(a[0])); });
  rt::defineRoutine("LUP", noArguments(LUP));
  rt::defineRoutine("LDOWN", noArguments(LDOWN));
  rt::defineRoutine("LPGUP", noArguments(LPGUP));
  rt::defineRoutine("LPGDN", noArguments(LPGDN));
  rt::defineRoutine("LHOME", noArguments(LHOME));
  rt::defineRoutine("LEND", noArguments(LEND));
  rt::defineRoutine("ZAPL_REK", noArguments(ZAPL_REK));
  rt::defineRoutine("ZGAS_REK", noArguments(ZGAS_REK));
  // The mouse tests a menu bar asks about the register list below it.
  auto number = [](rt::Args& a, size_t i, int fallback) {
    // The fraction of a number is dropped; a missing argument or one of another type gives the
    // fallback.
    return i < a.count() && a[i].isNumber() ? static_cast<int>(a[i].num()) : fallback;
  };
  rt::defineRoutine("HITTEST", [number](rt::Args& a) {
    // A missing mouse position becomes -1, a cell outside the screen, and a record takes one row
    // unless told otherwise.
    return rt::Value(HITTEST(number(a, 0, 0), number(a, 1, 0), number(a, 2, 0), number(a, 3, 0),
                             number(a, 4, -1), number(a, 5, -1), number(a, 6, 0), number(a, 7, 1)));
  });
  rt::defineRoutine("MOUSEINUP", [number](rt::Args& a) {
    // The -1 for the last two arguments equals the function's own default, so leaving the mark's
    // position out means the same here as in a direct call.
    return rt::Value(MOUSEINUP(number(a, 0, -1), number(a, 1, -1), number(a, 2, -1), number(a, 3, -1)));
  });
  rt::defineRoutine("MOUSEINDOWN", [number](rt::Args& a) {
    return rt::Value(MOUSEINDOWN(number(a, 0, -1), number(a, 1, -1), number(a, 2, -1), number(a, 3, -1)));
  });
  rt::defineRoutine("MOUSEINESC", [number](rt::Args& a) {
    return rt::Value(MOUSEINESC(number(a, 0, -1), number(a, 1, -1)));
  });
  // The viewer is also reached by name from texts; a name that is not text opens nothing and is
  // reported as a file that cannot be opened.
  rt::defineRoutine("VIEWFILE", [](rt::Args& a) {
    VIEWFILE(std::string(arg(a, 0).textOr()));
    return rt::Value();
  });
  // The area is cut to the screen above the legend's row (a co-ordinate that is not a number stands
  // at that edge); an area left with no cell shows nothing.
  rt::defineRoutine("VIEWTXT", [](rt::Args& a) {
    // With maxRow() at 24 the last usable row is 23, since the bottom row belongs to the legend.
    const double lastRow = scr().maxRow() - 1, lastCol = scr().maxCol();
    auto within = [&a](size_t i, double low, double high, double fallback) {
      const rt::Value v = arg(a, i);
      // A NaN has to be caught here: clamp would let it through, and converting it to int is
      // undefined. Clamping before the conversion likewise keeps huge numbers within the range of
      // int.
      const double n = v.isNumber() && !std::isnan(v.num()) ? v.num() : fallback;
      return static_cast<int>(std::clamp(n, low, high));
    };
    const int top = within(1, 0, lastRow, 0), left = within(2, 0, lastCol, 0);
    const int bottom = within(3, 0, lastRow, lastRow), right = within(4, 0, lastCol, lastCol);
    // Clamping bounds each edge by itself and does not order them: a top of 10 with a bottom of 5
    // still arrives here and shows nothing.
    if (top <= bottom && left <= right) VIEWTXT(std::string(arg(a, 0).textOr()), top, left, bottom, right);
    return rt::Value();
  });
}

}  // namespace kvor
