/*
 * Builds the descriptor of a department and set from the registry rows. SETDRVRREAD positions the
 * two tables, checks that the rows belong together and pass the filters, and lets descriptorOf
 * copy them into a fresh array, for which classDictionary collects the classes and the class-03
 * values. Both tables must stay on their rows until the copying is done. The caller's descriptor
 * and registers change only after READCONFIG has succeeded.
 */
#include "db/table.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/work_area_access.h"
#include "kvor/start/data_set.h"
#include "kvor/start/set_registry.h"
#include "rt/strings.h"

namespace kvor {

namespace {
using namespace registry;

bool passes(const RowFilter& filter, int area) { return !filter || filter(*table(area)); }

// The department register of the class (order 2 of table 24), when there is one.
void noteRegister(int classNumber, std::string& dept, std::string& state) {
  // A class without a register leaves both texts as they were, which is blank for a fresh record.
  if (!findNumber(kDepartmentRegisters, 2, classNumber, "CLASS")) return;
  db::Table& t = *table(kDepartmentRegisters);
  dept = std::string(field(t, "DEPT").textOr());
  state = std::string(field(t, "STATE").textOr());
}

// The set's classes: code -> {directory, class number, class name, class code}.  The set registry
// says a set without its department registers (table 24) has no classes at all.
rt::HashRef classDictionary(int set, DepartmentRegisters& registers) {
  rt::HashRef dict = rt::Hash::make();
  OpenTables departmentRegisters({kDepartmentRegisters});
  db::Table* items = table(kSetItems);
  if (!departmentRegisters.ok() || !items || !table(kClasses)) return dict;
  const std::string key = SSS(rt::Value(set));
  setOrder(kSetItems, 1);
  db::OrderList& orders = workAreas().orders(kSetItems);
  if (orders.count() > 0)
    orders.seek(rt::Value(key));
  else
    items->goTop();
  for (; !items->eof(); items->skip(1)) {
    if (number(*items, "SET") != set) {
      // With an index the items of a set lie together, so the first other number ends the walk;
      // without one, items of this set may still follow.
      if (orders.count() > 0) break;
      continue;
    }
    int classNumber = number(*items, "CLASS");
    std::string code = trimmed(*items, "TYPE");
    // An item counts only when its class exists and carries the same type code as the item itself.
    if (!findNumber(kClasses, 1, classNumber, "CLASS") || trimmed(*table(kClasses), "TYPE") != code) continue;
    db::Table& cls = *table(kClasses);
    dict->put(rt::Value(code),
              rt::Value(rt::Array::of({rt::Value(trimmed(cls, "PATH")), rt::Value(classNumber),
                                       field(cls, "NAME"), rt::Value(code)})));
    if (code == "03_BA1") noteRegister(classNumber, registers.firstDept, registers.firstState);
    if (code == "03_BA2") noteRegister(classNumber, registers.secondDept, registers.secondState);
  }
  return dict;
}

rt::ArrayRef descriptorOf(db::Table& dept, db::Table& head, int department, int set,
                          DepartmentRegisters& registers) {
  rt::ArrayRef d = emptyDescriptor();
  d->at(1) = rt::Value(set);
  d->at(2) = field(head, "NAME");
  d->at(3) = field(dept, "SETGROUP");
  d->at(4) = rt::Value(department);
  d->at(5) = field(dept, "NAME");
  d->at(6) = rt::Value(classDictionary(set, registers));
  // The order matters: the fifteen fields fill members 7 to 21 in turn, so NAZWA1 goes to 7,
  // KOD_POCZ to 10 and WALUTA to 21. A field inserted here would run into member 22.
  const char* fromDepartment[] = {"NAZWA1",  "NAZWA2",  "NAZWA3",  "KOD_POCZ", "MIASTO",
                                  "ULICA",   "TELEFON", "FAX",     "NIP",      "NAZWAF1",
                                  "NAZWAF2", "NAZWAF3", "NAZWAF4", "NAZWAF5",  "WALUTA"};
  for (size_t i = 0; i < std::size(fromDepartment); ++i) d->at(7 + i) = field(dept, fromDepartment[i]);
  d->at(22) = field(head, "SYSTEMS");
  d->at(23) = field(dept, "PATH");
  d->at(24) = field(dept, "REGON");
  d->at(25) = field(dept, "NAZWAF6");
  d->at(26) = field(dept, "NAZWAF7");
  // Whatever is still nil becomes empty text, so readers of the descriptor meet no nil member.
  for (size_t i = 1; i <= kDescriptorSize; ++i)
    if (d->get(i).isNil()) d->at(i) = rt::Value("");
  return d;
}
}  // namespace

bool SETDRVRREAD(rt::ArrayRef& descriptor, int department, int set, std::string_view dataClass,
                 const DataSetFilters& filters, DepartmentRegisters* registers) {
  bool found = findNumber(kDepartments, 2, department, "GROUP");
  // Set before the result is tested, so the department table is back in order 1 on failure too.
  setOrder(kDepartments, 1);
  if (!found || !passes(filters.department, kDepartments)) return false;
  db::Table& dept = *table(kDepartments);
  if (!findNumber(kSetHeads, 2, set, "SET")) return false;
  db::Table& head = *table(kSetHeads);
  // The set belongs to the department through the shared SETGROUP code, not through the department
  // number; departments with the same code accept the same sets.
  if (field(head, "SETGROUP").textOr() != field(dept, "SETGROUP").textOr() || !passes(filters.set, kSetHeads))
    return false;

  DepartmentRegisters found03;
  rt::ArrayRef d = descriptorOf(dept, head, department, set, found03);
  if (!READCONFIG(dataClass, d)) return false;
  descriptor = d;
  if (registers) *registers = found03;
  return true;
}

}  // namespace kvor
