/*
 * Binds C++ functions to the names by which the runtime finds them. Each wrapper unpacks its
 * arguments from rt values, calls the function and packs the result again; table definitions cross
 * this border through toValue and fromValue. Arguments of the wrong type mostly become a default
 * instead of an error. registerDataRoutines runs the groups in turn, then adds the table routines
 * and the module definitions.
 */
#include "kvor/data/data_routines.h"

#include <vector>

#include "kvor/base/money.h"
#include "kvor/base/value_tests.h"
#include "kvor/data/area_position.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/module_definitions.h"
#include "kvor/data/opener.h"
#include "kvor/data/path_lock.h"
#include "kvor/data/table_routines.h"
#include "kvor/data/work_area_access.h"
#include "rt/routines.h"

namespace kvor {

namespace {

// Keeps "not given" apart from an empty text: "" is passed on as a directory, anything that is not
// text as no directory at all.
std::optional<std::string> directoryArg(const rt::Value& v) {
  if (v.isText()) return v.text();
  return std::nullopt;
}

// {DBF file name, {index file name, ...}} as the program passes the caller's names.
std::optional<TableNames> namesArg(const rt::Value& v) {
  // With no array the callers pass a null pointer, meaning that no names were supplied.
  if (!v.isArray()) return std::nullopt;
  TableNames names;
  names.dbf = std::string(v.array()->get(1).textOr());
  // The index list may be absent. An entry that is not text still takes its place, so a list of
  // three with a bad second entry gives three names and the third does not shift.
  if (v.array()->get(2).isArray())
    for (const rt::Value& file : v.array()->get(2).array()->items())
      names.indexFiles.emplace_back(file.textOr());
  return names;
}

void registerPure() {
  rt::defineRoutine(
      "XROUND", [](rt::Args& a) { return XROUND(a[0], a[1]); }, rt::kRoutinePure);
  rt::defineRoutine(
      "EQ", [](rt::Args& a) { return rt::Value(EQ(a[0], a[1], a[2])); }, rt::kRoutinePure);
  rt::defineRoutine(
      "GT", [](rt::Args& a) { return rt::Value(GT(a[0], a[1], a[2])); }, rt::kRoutinePure);
  rt::defineRoutine(
      "GE", [](rt::Args& a) { return rt::Value(GE(a[0], a[1], a[2])); }, rt::kRoutinePure);
  rt::defineRoutine(
      "SSS", [](rt::Args& a) { return rt::Value(SSS(a[0])); }, rt::kRoutinePure);
  struct Test {
    const char* name;
    bool (*fn)(const rt::Value&);
  };
  const Test tests[] = {{"ISCHAR", ISCHAR},     {"ISNUM", ISNUM},     {"ISDATE", ISDATE},
                        {"ISLOGIC", ISLOGIC},   {"ISARRAY", ISARRAY}, {"ISBLOCK", ISBLOCK},
                        {"ISOBJECT", ISOBJECT}, {"ISNIL", ISNIL},     {"ISUNDEFINED", ISUNDEFINED}};
  for (const Test& t : tests) {
    // The pointer is copied into the wrapper, which outlives both the loop variable and the local
    // array.
    auto fn = t.fn;
    rt::defineRoutine(
        t.name, [fn](rt::Args& a) { return rt::Value(fn(a[0])); }, rt::kRoutinePure);
  }
  rt::defineRoutine("__DATASP", [](rt::Args& a) { return DATASP(a[0], a[1]); });
}

// The record number of the current area, which initial values read (GROUP = RECNO()).  The table
// layer registers no functions of its own yet; one that does takes precedence.
void registerTableFunctions() {
  if (rt::routineExists("RECNO")) return;
  rt::defineRoutine(
      "RECNO",
      [](rt::Args&) {
        // The area is looked up at each call, so the result follows whichever area is selected
        // then; with no table open there it is 0.
        db::Table* t = workAreas().tableIn(0);
        return rt::Value(t ? static_cast<long long>(t->recNo()) : 0LL);
      },
      rt::kRoutinePure | rt::kRoutineStandard);
}

void registerCatalogue() {
  rt::defineRoutine("KVORFILE", [](rt::Args& a) {
    auto def = KVORFILE(a);
    return def ? toValue(*def) : rt::Value();
  });
  // An argument that is no definition comes back unchanged. Otherwise a C++ copy is prepared and
  // returned, and the caller must use that result, as the argument itself is not written back.
  rt::defineRoutine("KVORPREPARE", [](rt::Args& a) {
    auto def = fromValue(a[0]);
    if (!def) return a[0];
    auto names = namesArg(a[2]);
    KVORPREPARE(*def, a[1].textOr(), names ? &*names : nullptr, directoryArg(a[3]));
    return toValue(*def);
  });
  rt::defineRoutine("KVOROPEN", [](rt::Args& a) {
    auto names = namesArg(a[3]);
    return rt::Value(KVOROPEN(static_cast<int>(a[0].numOr(0)), a[1].textOr(), a[2].textOr(),
                              names ? &*names : nullptr, directoryArg(a[4])));
  });
  // Anything but an array gives an empty list; an element that is not a number becomes table 0 and
  // is not dropped.
  rt::defineRoutine("KVOROPENALL", [](rt::Args& a) {
    std::vector<int> numbers;
    if (a[0].isArray())
      for (const rt::Value& n : a[0].array()->items()) numbers.push_back(static_cast<int>(n.numOr(0)));
    return rt::Value(KVOROPENALL(numbers, a[1].textOr()));
  });
  rt::defineRoutine("KVORCLOSEALL", [](rt::Args& a) {
    KVORCLOSEALL(a[0]);
    return rt::Value();
  });
  rt::defineRoutine("KVORDBF", [](rt::Args& a) { return KVORDBF(static_cast<int>(a[0].numOr(0))); });
  rt::defineRoutine("KVORDBT", [](rt::Args& a) { return KVORDBT(static_cast<int>(a[0].numOr(0))); });
  rt::defineRoutine("KVORNTX", [](rt::Args& a) { return KVORNTX(static_cast<int>(a[0].numOr(0))); });
  rt::defineRoutine("ERRRETFILE", [](rt::Args& a) { return ERRRETFILE(static_cast<int>(a[0].numOr(0))); });
  rt::defineRoutine("ERASECHECKED", [](rt::Args&) {
    ERASECHECKED();
    return rt::Value();
  });
  // The second argument is written back only on success, so a failed attempt leaves the caller's
  // variable as it was.
  rt::defineRoutine("LOCKPATH", [](rt::Args& a) {
    rt::Value lock = a[1];
    bool ok = LOCKPATH(a[0].textOr(), lock);
    if (ok) a.set(1, lock);
    return rt::Value(ok);
  });
  rt::defineRoutine("KVORCLOSE", [](rt::Args& a) {
    KVORCLOSE(a[0]);
    return rt::Value();
  });
  rt::defineRoutine("DBCLOSEANY", [](rt::Args&) {
    DBCLOSEANY();
    return rt::Value();
  });
  // Unlike KVORPREPARE, this does not test what fromValue gives; an empty result goes on to
  // DBFOPEN.
  rt::defineRoutine("DBFOPEN",
                    [](rt::Args& a) { return rt::Value(DBFOPEN(fromValue(a[0]), a[1].textOr())); });
  rt::defineRoutine("SAREA", [](rt::Args&) { return rt::Value(SAREA()); });
  rt::defineRoutine("RAREA", [](rt::Args& a) {
    RAREA(a[0]);
    return rt::Value();
  });
  rt::defineRoutine("ISPATHFREE", [](rt::Args& a) { return rt::Value(ISPATHFREE(a[0].textOr())); });
}

}  // namespace

void registerDataRoutines() {
  // The initializer of a local static runs once, even with several threads. Should it throw, the
  // next call starts again from the first group.
  static bool done = [] {
    registerPure();
    registerTableFunctions();
    registerCatalogue();
    registerTableRoutines();
    installModuleDefinitions();
    return true;
  }();
  (void)done;
}

}  // namespace kvor
