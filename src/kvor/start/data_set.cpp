/*
 * Settles which data set a module works on and keeps the outcome in two places: the current
 * descriptor, taken over with SETDRVRNEW, and a static record of the class-03 values. SETDRVRGET
 * tries the buffered descriptor first, then choose(), which tries today's stored choice and falls
 * back to the dialogs. Each path that changes the descriptor must refresh the record too, because
 * IDENTFA, IDENTDO, REJESTRFA and REJESTRDO read nothing else. A choice made through choose() is
 * finally put into the buffer as typed text.
 */
#include "kvor/start/data_set.h"

#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/base/module_identity.h"
#include "kvor/base/typed_text.h"
#include "kvor/data/file_checks.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/alert_items.h"
#include "kvor/start/module_buffer.h"
#include "kvor/start/set_registry.h"
#include "kvor/start/user_login.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {
using namespace registry;

DepartmentRegisters& currentRegisters() {
  static DepartmentRegisters registers;
  return registers;
}

bool& singleChoice() {
  static bool single = false;
  return single;
}

// The class-03 values of a descriptor's set, read from the registry.
DepartmentRegisters registersOf(const rt::ArrayRef& descriptor) {
  // When the registry tables cannot be opened or the set cannot be read, the values stay blank.
  DepartmentRegisters registers;
  OpenTables tables({kSetHeads, kSetItems, kClasses, kDepartments});
  if (!tables.ok()) return registers;
  // SETDRVRREAD reassigns the handle it is given, so it gets a copy and the caller's handle stays
  // on its own descriptor.
  rt::ArrayRef scratch = descriptor;
  SETDRVRREAD(scratch, static_cast<int>(descriptor->get(4).numOr(0)),
              static_cast<int>(descriptor->get(1).numOr(0)), {}, {}, &registers);
  return registers;
}

// The users table's row of the current user among the active ones; its GROUPS and SETS.
bool currentUserRights(std::string& groups, std::string& sets) {
  db::Table* users = table(kUsersTable);
  if (!users) return false;
  setOrder(kUsersTable, 1);
  std::string number = USER_STR();
  // The number in the row found is compared again after the seek, so a neighbouring row cannot
  // lend its rights.
  if (workAreas().orders(kUsersTable).count() == 0 ||
      !workAreas().orders(kUsersTable).seek(rt::Value(number)) || users->eof() ||
      field(*users, "NR_UZYTK").textOr() != number || !field(*users, "AKTYWNY").logicalOr(false))
    return false;
  groups = std::string(field(*users, "GROUPS").textOr());
  sets = std::string(field(*users, "SETS").textOr());
  return true;
}

// The descriptor left in the buffer by another module, when it may serve this one.
bool takeBufferedDescriptor(std::string_view dataClass) {
  rt::Value buffered = SETDATA(rt::Value(1));
  if (!buffered.isText() || buffered.text().empty()) return false;
  rt::Value descriptor = S2A(buffered.text());
  if (!descriptor.isArray() || descriptor.array()->size() < kDescriptorSize) return false;
  // Member 22 holds the set's SYSTEMS; module 0 skips this test, as it does in rightsFilters.
  if (USER_SYSTEM() != 0 && !CHOOSED(descriptor.array()->get(22), rt::Value(USER_SYSTEM()))) return false;
  // The descriptor becomes current before its parameters are restored. If that answers false,
  // SETDRVRGET goes on to choose(), which starts from this descriptor's department and set.
  SETDRVRNEW(descriptor);
  bool restored = READCONFIG(dataClass, SETDRVRTAKE());
  currentRegisters() = registersOf(SETDRVRTAKE());
  return restored;
}

void tellSingleSet(const rt::ArrayRef& descriptor) {
  MYALERT(rt::Value("W module: "_cp852 + std::string(GCFGNSS().textOr()) +
                    ";masz dostęp do jednego zestawu danych:;"_cp852 +
                    rt::ALLTRIM(descriptor->get(2).textOr()) + " (" +
                    rt::ALLTRIM(descriptor->get(5).textOr()) + ")"));
}

bool choose(std::string_view dataClass, const rt::Value& reuse, const rt::Value& noMessage,
            const DataSetFilters* given) {
  int department = static_cast<int>(SETDRVRPAR(4).numOr(0));
  int set = static_cast<int>(SETDRVRPAR(1).numOr(0));
  // Tested before any table is opened here, so the user gets a message instead of a failure
  // halfway through.
  if (!CAN_OPEN(rt::Value(20))) {
    MYALERT(rt::Value(
        "Wybór zestawu danych nie jest możliwy;z powodu zbyt dużej liczby otwartych zbiorów."_cp852));
    return false;
  }
  OpenTables users({kUsersTable});
  std::string groups, sets;
  if (!users.ok() || !currentUserRights(groups, sets)) return false;
  OpenTables registry({kSetHeads, kSetItems, kClasses, kDepartments});
  if (!registry.ok()) return false;
  DataSetFilters filters = given ? *given : rightsFilters(groups, sets);

  rt::ArrayRef descriptor = SETDRVRTAKE();
  DepartmentRegisters registers;
  bool chosen = false;
  int lastDepartment = department, lastSet = set;
  // The stored numbers are taken over even from an older day and then serve as the preselection in
  // the dialogs. Without a usable file the numbers of the current descriptor stay.
  bool today = SETDCOLD({}, lastDepartment, lastSet);
  department = lastDepartment;
  set = lastSet;
  // The stored choice is read with the filters, since the user's rights may have changed after it
  // was written. The read after the dialogs goes without them, because the dialogs have already
  // applied them.
  if (today && !rt::EMPTY(reuse))
    chosen = SETDRVRREAD(descriptor, department, set, dataClass, filters, &registers);
  if (!chosen) {
    bool single = false;
    if (SETDCCHOOSE(department, set, filters, single) &&
        SETDRVRREAD(descriptor, department, set, dataClass, {}, &registers)) {
      chosen = true;
      SETDRVRSINGLETON(rt::Value(single));
      if (single && rt::EMPTY(reuse) && rt::EMPTY(noMessage)) tellSingleSet(descriptor);
      SETDCOLD(rt::Value(true), department, set);
    }
  }
  if (!chosen) return false;
  // Replaced only now, so leaving the dialogs with Esc keeps the previous descriptor and its
  // class-03 values together.
  currentRegisters() = registers;
  SETDRVRNEW(rt::Value(descriptor));
  return true;
}
}  // namespace

bool SETDRVRGET(std::string_view dataClass, const rt::Value& reuse, const rt::Value& noMessage,
                const DataSetFilters* filters) {
  if (!rt::EMPTY(reuse) && takeBufferedDescriptor(dataClass)) return true;
  if (!choose(dataClass, reuse, noMessage, filters)) return false;
  SETDRVRBUF(rt::Value(SETDRVRTAKE()));
  return true;
}

bool SETDRVRSINGLETON(const rt::Value& flag) {
  bool previous = singleChoice();
  if (flag.isLogical()) singleChoice() = flag.logical();
  return previous;
}

bool SETDRVRBUF(const rt::Value& descriptor) {
  SETDATA(rt::Value(1), rt::Value(A2S(descriptor)));
  return true;
}

DataSetFilters rightsFilters(const std::string& groups, const std::string& sets) {
  DataSetFilters filters;
  // The lists are captured by value because the filters are used after this call has returned. The
  // running module, in contrast, is asked for each time the set filter runs.
  filters.department = [groups](db::Table& t) { return CHOOSED(rt::Value(groups), field(t, "GROUP")); };
  filters.set = [sets](db::Table& t) {
    int module = USER_SYSTEM();
    return CHOOSED(rt::Value(sets), field(t, "SET")) &&
           (module == 0 || CHOOSED(field(t, "SYSTEMS"), rt::Value(module)));
  };
  return filters;
}

std::string IDENTFA() { return currentRegisters().firstDept; }
std::string IDENTDO() { return currentRegisters().secondDept; }
bool REJESTRFA(const rt::Value& state) { return state.textOr() == currentRegisters().firstState; }
bool REJESTRDO(const rt::Value& state) { return state.textOr() == currentRegisters().secondState; }

bool WCZYTAJZESTAW(const rt::Value& descriptor) {
  SETDRVRNEW(descriptor);
  bool found = false;
  // The descriptor is already current here and stays so even when `found` ends up false.
  READCONFIG("00_SE0", SETDRVRTAKE(), &found);
  currentRegisters() = registersOf(SETDRVRTAKE());
  return found;
}

}  // namespace kvor
