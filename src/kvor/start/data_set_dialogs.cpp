/*
 * Offers the user the departments and data sets his filters let through, and remembers or looks up
 * what belongs to such a choice. SETDCCHOOSE alternates between SETDCGROUP and SETDCSET, and both
 * hand chooseOffer one callback that builds the list and one that checks the chosen row again. The
 * filters judge the row a table stands on, so each test must be preceded by positioning that
 * table. These dialogs work on registry tables the caller has open, while CHOOSESETS and DEPTPATH
 * open their own.
 */
#include <cstdio>
#include <vector>

#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/base/typed_text.h"
#include "kvor/data/area_position.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/alert_items.h"
#include "kvor/start/data_set.h"
#include "kvor/start/set_registry.h"
#include "kvor/start/user_login.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/strings.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {
using namespace registry;

// An unset filter passes without touching the table; a set one needs the area open and standing on
// the row to be judged.
bool passes(const RowFilter& filter, int area) { return !filter || filter(*table(area)); }

// One row offered in a dialog: its label and the number it stands for.
struct Offer {
  std::string label;
  int number = 0;
};

// The sets of the department the department table stands on, in order 1 of the set heads (whose key
// begins with the upper-cased department code), calling `visit` on each that passes the set filter;
// `visit` answers whether to go on.
template <class Visit>
void walkSets(const std::string& departmentCode, const DataSetFilters& filters, Visit visit) {
  db::Table* heads = table(kSetHeads);
  if (!heads) return;
  setOrder(kSetHeads, 1);
  db::OrderList& orders = workAreas().orders(kSetHeads);
  // Without an index the walk starts at the top and must look at the whole table; with one it
  // starts at the first key of the department.
  const bool indexed = orders.count() > 0;
  if (indexed)
    orders.seek(rt::Value(rt::UPPER(departmentCode)));
  else
    heads->goTop();
  for (; !heads->eof(); heads->skip(1)) {
    std::string code(field(*heads, "SETGROUP").textOr());
    if (code != departmentCode) {
      // The key is upper-cased but the codes are compared exactly, so codes differing only in case
      // share one stretch of the index. Looking for "Ab", a row "AB" is skipped and the walk goes
      // on, while "AC" ends it. Without an index a foreign code says nothing about the rows after
      // it.
      if (indexed && rt::UPPER(code) != rt::UPPER(departmentCode)) break;
      continue;
    }
    if (passes(filters.set, kSetHeads) && !visit(*heads)) return;
  }
}

bool hasOpenSet(const std::string& departmentCode, const DataSetFilters& filters) {
  bool any = false;
  // The assignment makes the visitor answer false, which stops the walk at the first set that
  // passes.
  walkSets(departmentCode, filters, [&](db::Table&) { return !(any = true); });
  return any;
}

std::vector<Offer> openDepartments(const DataSetFilters& filters) {
  std::vector<Offer> offers;
  db::Table* departments = table(kDepartments);
  if (!departments) return offers;
  setOrder(kDepartments, 1);
  for (departments->goTop(); !departments->eof(); departments->skip(1)) {
    if (!passes(filters.department, kDepartments)) continue;
    // A department without a set for this user is left out of the list. The inner walk moves only
    // the set heads, so the loop over the departments keeps its place.
    if (!hasOpenSet(std::string(field(*departments, "SETGROUP").textOr()), filters)) continue;
    offers.push_back({trimmed(*departments, "SETGROUP"), number(*departments, "GROUP")});
  }
  return offers;
}

// The dialog over the offers with the current number preselected: the number chosen, 0 on Esc.
int offerDialog(const std::string& title, const std::vector<Offer>& offers, int current) {
  rt::ArrayRef labels = rt::Array::make();
  int start = 1;
  for (size_t i = 0; i < offers.size(); ++i) {
    labels->add(rt::Value(offers[i].label));
    // The dialog counts from 1. With offers numbered 12, 15 and 31 and 15 current, `start` becomes
    // 2, and the answer 3 then gives 31. When the current number is not on offer, the first line
    // is preselected.
    if (offers[i].number == current) start = static_cast<int>(i) + 1;
  }
  AlertOptions options;
  options.fifth = rt::Value(start);
  int chosen = MYALERT(rt::Value(title), rt::Value(labels), options);
  return chosen > 0 && static_cast<size_t>(chosen) <= offers.size() ? offers[size_t(chosen) - 1].number : 0;
}

// Lists the offers until the one chosen still passes `stillOpen`: the dialogs of the department and
// of the set share it.  -1 when none is open, 0 on Esc.
template <class Build, class StillOpen>
int chooseOffer(const std::string& title, int current, bool& single, Build build, StillOpen stillOpen) {
  single = false;
  for (;;) {
    // Built anew in each round, so a row that failed the check below can drop out of the next
    // list.
    std::vector<Offer> offers = build();
    if (offers.empty()) return -1;
    int chosen = offers[0].number;
    if (offers.size() == 1)
      single = true;
    else
      chosen = offerDialog(title, offers, current);
    // 0 is the answer for Esc, so a row numbered 0 counts as no choice.
    if (chosen == 0) return 0;
    if (stillOpen(chosen)) return chosen;
    // The only offer failing again would come back unchanged for ever.
    if (single) return -1;
  }
}
}  // namespace

std::string lastChoiceFile() {
  char name[16];
  // Module 7 gives LAST_007.CFG. The buffer holds 15 characters and the closing zero, enough for
  // module numbers of up to six digits.
  std::snprintf(name, sizeof name, "LAST_%03d.CFG", USER_SYSTEM());
  return name;
}

bool SETDCOLD(const rt::Value& write, int& department, int& set) {
  const std::string file = lastChoiceFile();
  if (!rt::EMPTY(write))
    return WRITEARRAY(file, rt::Value(rt::Array::of({rt::Value(department), rt::Value(set)})));
  rt::Value last;
  if (!READARRAY(file, last) || !last.isArray() || last.array()->size() < 2) return false;
  const rt::Value& d = last.array()->get(1);
  const rt::Value& s = last.array()->get(2);
  // Both members are checked before either is assigned, so the caller never gets half a choice.
  if (!d.isNumber() || !s.isNumber()) return false;
  department = static_cast<int>(d.num());
  set = static_cast<int>(s.num());
  os::Result<os::FileTime> written = os::fileTime(file);
  // The numbers have been handed over by now; false here only says that the file is not from
  // today.
  return written.ok() && written.value.date == rt::DATE();
}

int SETDCGROUP(int current, const DataSetFilters& filters, bool& single) {
  int chosen = chooseOffer(
      "Wybierz oddział"_cp852, current, single, [&] { return openDepartments(filters); },
      [&](int department) {
        // Only the department row is checked again, not whether it still has an open set; SETDCSET
        // finds that out and answers -1.
        return findNumber(kDepartments, 2, department, "GROUP") && passes(filters.department, kDepartments);
      });
  // Building the list and checking the choice switch the orders of both tables, so they are put to
  // order 0 whatever the outcome.
  setOrder(kDepartments, 0);
  setOrder(kSetHeads, 0);
  return chosen;
}

int SETDCSET(int department, int current, const DataSetFilters& filters, bool& single) {
  single = false;
  // Answers 0 and not -1, so SETDCCHOOSE shows no message about missing rights and returns to the
  // departments if there were several.
  if (!findNumber(kDepartments, 2, department, "GROUP") || !passes(filters.department, kDepartments))
    return 0;
  const std::string code(field(*table(kDepartments), "SETGROUP").textOr());
  auto build = [&] {
    std::vector<Offer> offers;
    walkSets(code, filters, [&](db::Table& head) {
      offers.push_back({trimmed(head, "NAME"), number(head, "SET")});
      return true;
    });
    return offers;
  };
  int chosen = chooseOffer("Wybierz zestaw danych", current, single, build, [&](int set) {
    return findNumber(kSetHeads, 2, set, "SET") && passes(filters.set, kSetHeads);
  });
  setOrder(kSetHeads, 0);
  return chosen;
}

bool SETDCCHOOSE(int& department, int& set, const DataSetFilters& filters, bool& single) {
  const int oldDepartment = department, oldSet = set;
  single = false;
  for (;;) {
    bool departmentSingle = false, setSingle = false;
    int chosenDepartment = SETDCGROUP(department, filters, departmentSingle);
    if (chosenDepartment == -1) MYALERT(rt::Value("Nie jesteś uprawniony;do pracy w żadnym oddziale!"_cp852));
    if (chosenDepartment <= 0) break;
    // Stored at once so that, after Esc in the set dialog, the department list opens on this
    // department. With department 1 current, choosing 2, then Esc twice, shows 2 preselected and
    // finally restores 1.
    department = chosenDepartment;
    int chosenSet = SETDCSET(department, set, filters, setSingle);
    if (chosenSet == -1) MYALERT(rt::Value("Nie jesteś uprawniony;do żadnego zestawu danych!"_cp852));
    if (chosenSet > 0) {
      set = chosenSet;
      single = departmentSingle && setSingle;
      return true;
    }
    // With a single department there is no list to go back to; another round would bring up the
    // same set dialog again.
    if (departmentSingle) break;
  }
  department = oldDepartment;
  set = oldSet;
  return false;
}

rt::ArrayRef CHOOSESETS(const rt::Value& module, const rt::Value& withCurrent) {
  // The position is saved before any table is opened. The inner block ends the OpenTables objects
  // before RAREA restores it.
  rt::ArrayRef position = SAREA();
  rt::ArrayRef result = rt::Array::make();
  {
    registry::OpenTables users({kUsersTable});
    registry::OpenTables tables({kSetHeads, kSetItems, kClasses, kDepartments});
    db::Table* userRows = table(kUsersTable);
    std::string sets;
    if (users.ok() && tables.ok() && userRows) {
      setOrder(kUsersTable, 1);
      if (workAreas().orders(kUsersTable).seek(rt::Value(USER_STR())) && !userRows->eof() &&
          field(*userRows, "NR_UZYTK").textOr() == USER_STR())
        sets = std::string(field(*userRows, "SETS").textOr());
    }
    rt::ArrayRef items = rt::Array::make();
    db::Table* heads = table(kSetHeads);
    // A user whose row is not found has an empty list here, and the result is then an empty array.
    if (heads && !sets.empty()) {
      setOrder(kSetHeads, 1);
      for (heads->goTop(); !heads->eof(); heads->skip(1)) {
        if (!CHOOSED(rt::Value(sets), field(*heads, "SET"))) continue;
        if (module.isNumber() && !CHOOSED(field(*heads, "SYSTEMS"), module)) continue;
        std::string code(field(*heads, "SETGROUP").textOr());
        // Several departments may share a code; the first in order 1 with a number other than 0 is
        // taken, and 0 stays when there is none.
        int firstDepartment = 0;
        if (db::Table* departments = table(kDepartments)) {
          setOrder(kDepartments, 1);
          for (departments->goTop(); !departments->eof() && !firstDepartment; departments->skip(1))
            if (field(*departments, "SETGROUP").textOr() == code)
              firstDepartment = number(*departments, "GROUP");
        }
        rt::Value name = field(*heads, "NAME");
        rt::Value setNumber = field(*heads, "SET");
        // Further down, member 2 of the item is read as the set number and member 3 as the
        // four-part result.
        items->add(MYALCHADD(
            rt::Value(code + " " + std::string(name.textOr())), setNumber,
            rt::Value(rt::Array::of({rt::Value(code), rt::Value(firstDepartment), name, setNumber}))));
      }
    }
    if (items->size() == 1) {
      result->add(items->get(1).array()->get(3));
    } else if (items->size() > 1) {
      // Room for every set number with a blank after it.
      std::string selection = rt::EMPTY(withCurrent) ? "" : selectionValue(SETDRVRPAR(1));
      // Seven places per item: three sets give a text of 21 characters.
      selection = rt::PADR(selection, static_cast<long long>(items->size() * 7));
      AlertOptions options;
      // Goes in as the preselection and is read after the dialog as the user's selection.
      options.fifth = rt::Value(selection);
      options.fourth = rt::Value("WSZYSTKIE");
      // On the answer 0 nothing is added, so leaving the dialog gives an empty array.
      if (MYALERT(rt::Value("Wybierz zestawy danych:"), rt::Value(items), options) != 0)
        for (size_t i = 1; i <= items->size(); ++i)
          if (CHOOSED(options.fifth, items->get(i).array()->get(2)))
            result->add(items->get(i).array()->get(3));
    }
  }
  RAREA(rt::Value(position));
  return result;
}

rt::Value DEPTPATH(const rt::Value& departmentCode, const rt::Value& type) {
  registry::OpenTables tables({kClasses, kDepartmentRegisters});
  db::Table* registers = table(kDepartmentRegisters);
  if (!tables.ok() || !registers) return {};
  setOrder(kDepartmentRegisters, 1);
  // Only the code is upper-cased: "ab" with type "K1" gives "ABK1". The key is rebuilt from the
  // row found in the same way and compared, so a row the seek merely came near to is refused.
  std::string key = rt::UPPER(departmentCode.textOr()) + std::string(type.textOr());
  if (workAreas().orders(kDepartmentRegisters).count() == 0 ||
      !workAreas().orders(kDepartmentRegisters).seek(rt::Value(key)) || registers->eof())
    return {};
  if (rt::UPPER(field(*registers, "DEPT").textOr()) + std::string(field(*registers, "TYPE").textOr()) != key)
    return {};
  // The register row names only a class number; the directory is in that class's own row.
  if (!findNumber(kClasses, 1, number(*registers, "CLASS"), "CLASS")) return {};
  return field(*table(kClasses), "PATH");
}

}  // namespace kvor
