#include <functional>

#include "db/table.h"
#include "kvor/data/work_area_access.h"
#include "kvor/start/data_set.h"
#include "rt/strings.h"

namespace kvor {

namespace {
enum Area { kSets = 20, kSetItems = 21, kClasses = 22, kDepartments = 23 };

rt::Value field(db::Table& t, std::string_view name) {
  int i = t.fieldIndex(name);
  return i < 0 ? rt::Value() : t.get(i);
}

std::string text(db::Table& t, std::string_view name) { return rt::ALLTRIM(field(t, name).textOr()); }

// Walks the table from the top until the test holds; false (at the end) when no row passes it.
bool findRow(int area, const std::function<bool(db::Table&)>& test) {
  db::Table* t = workAreas().tableIn(area);
  if (!t) return false;
  for (t->goTop(); !t->eof(); t->skip(1))
    if (test(*t)) return true;
  return false;
}

bool numberIs(db::Table& t, std::string_view name, int number) {
  rt::Value v = field(t, name);
  return v.isNumber() && static_cast<int>(v.num()) == number;
}

rt::HashRef classDictionary(int set) {
  rt::HashRef dict = rt::Hash::make();
  db::Table* items = workAreas().tableIn(kSetItems);
  db::Table* classes = workAreas().tableIn(kClasses);
  if (!items || !classes) return dict;
  for (items->goTop(); !items->eof(); items->skip(1)) {
    if (!numberIs(*items, "SET", set)) continue;
    int number = static_cast<int>(field(*items, "CLASS").numOr(0));
    std::string code = text(*items, "TYPE");
    if (!findRow(kClasses,
                 [&](db::Table& c) { return numberIs(c, "CLASS", number) && text(c, "TYPE") == code; }))
      continue;
    dict->put(rt::Value(code),
              rt::Value(rt::Array::of({rt::Value(text(*classes, "PATH")), rt::Value(number),
                                       rt::Value(text(*classes, "NAME")), rt::Value(code)})));
  }
  return dict;
}
}  // namespace

bool SETDRVRREAD(rt::ArrayRef& descriptor, int department, int set, std::string_view dataClass) {
  if (!findRow(kDepartments, [&](db::Table& t) { return numberIs(t, "GROUP", department); })) return false;
  db::Table& dept = *workAreas().tableIn(kDepartments);
  std::string group(field(dept, "SETGROUP").textOr());
  if (!findRow(kSets, [&](db::Table& t) {
        return numberIs(t, "SET", set) && field(t, "SETGROUP").textOr() == group;
      }))
    return false;
  db::Table& head = *workAreas().tableIn(kSets);

  rt::ArrayRef d = emptyDescriptor();
  d->at(1) = rt::Value(set);
  d->at(2) = field(head, "NAME");
  d->at(3) = rt::Value(group);
  d->at(4) = rt::Value(department);
  d->at(5) = field(dept, "NAME");
  d->at(6) = rt::Value(classDictionary(set));
  const char* fromDepartment[] = {"NAZWA1",  "NAZWA2",  "NAZWA3",  "KOD_POCZ", "MIASTO",
                                  "ULICA",   "TELEFON", "FAX",     "NIP",      "NAZWAF1",
                                  "NAZWAF2", "NAZWAF3", "NAZWAF4", "NAZWAF5",  "WALUTA"};
  for (size_t i = 0; i < std::size(fromDepartment); ++i) d->at(7 + i) = field(dept, fromDepartment[i]);
  d->at(22) = field(head, "SYSTEMS");
  d->at(23) = field(dept, "PATH");
  d->at(24) = field(dept, "REGON");
  d->at(25) = field(dept, "NAZWAF6");
  d->at(26) = field(dept, "NAZWAF7");
  for (size_t i = 1; i <= kDescriptorSize; ++i)
    if (d->get(i).isNil()) d->at(i) = rt::Value("");

  if (!READCONFIG(dataClass, d)) return false;
  descriptor = d;
  return true;
}

}  // namespace kvor
