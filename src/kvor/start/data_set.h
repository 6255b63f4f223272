// The data-set choice: the department and data-set dialogs with the user's rights, the day's last
// choice in LAST_nnn.CFG, and the building of the data-set descriptor (kvor/base/data_set_descriptor.h)
// from the set registry (tables 20 to 24) together with the restore of the module parameters.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "kvor/base/data_set_descriptor.h"
#include "kvor/start/module_parameters.h"
#include "rt/value.h"

namespace db {
class Table;
}

namespace kvor {

// A test of the row a registry table stands on; an empty one lets every row pass.
using RowFilter = std::function<bool(db::Table&)>;

// Which departments (rows of table 23) and data sets (rows of table 20) may be chosen.
struct DataSetFilters {
  RowFilter department;
  RowFilter set;
};

// The department codes and states of the data set's classes "03_BA1" and "03_BA2" (from their
// department registers, table 24); blank when the set lacks the class.
struct DepartmentRegisters {
  std::string firstDept, firstState;
  std::string secondDept, secondState;
};

// The data-set choice for the data class; true when a descriptor was built and the module
// parameters restored.  `reuse` (the start cycle's flag) takes the inter-module buffer's descriptor
// or today's LAST_nnn.CFG choice without a dialog; `noMessage` keeps the single-set message back.
// Filters not given are the current user's rights and the running module.
bool SETDRVRGET(std::string_view dataClass, const rt::Value& reuse = {}, const rt::Value& noMessage = {},
                const DataSetFilters* filters = nullptr);

// Builds a descriptor for the department and set from the registry (tables 20 to 23, which the caller
// has open), requiring the filters, and restores the module parameters for the class into it; only
// then does `descriptor` become the new one.  The class-03 values found go to `registers`.
bool SETDRVRREAD(rt::ArrayRef& descriptor, int department, int set, std::string_view dataClass = {},
                 const DataSetFilters& filters = {}, DepartmentRegisters* registers = nullptr);

// The previous single-choice flag; set first when a logical is given.
bool SETDRVRSINGLETON(const rt::Value& flag = {});
// Hands the descriptor to the inter-module buffer (slot 1, typed text); true.
bool SETDRVRBUF(const rt::Value& descriptor);

// LAST_nnn.CFG (current directory, nnn the running module): with `write` not empty the two numbers
// are written; otherwise the file is read into them when it holds at least two numbers, and the
// answer is whether it is today's choice (it was written today).
bool SETDCOLD(const rt::Value& write, int& department, int& set);
// The file's name for the running module.
std::string lastChoiceFile();

// The department, then the set of it; true when both were chosen.  When nothing was chosen the two
// keep their old values.  `single` is true only when both were taken without a dialog.
bool SETDCCHOOSE(int& department, int& set, const DataSetFilters& filters, bool& single);
// The department: its number, 0 on Esc, -1 when none is open to the user.
int SETDCGROUP(int current, const DataSetFilters& filters, bool& single);
// A set of the department: its number, 0 on Esc or when the department is not open, -1 when none is.
int SETDCSET(int department, int current, const DataSetFilters& filters, bool& single);

// The filters of the current user's rights (GROUPS and SETS of his row) and of the running module
// (a set's SYSTEMS; skipped for module 0).
DataSetFilters rightsFilters(const std::string& groups, const std::string& sets);

// The class-03 values of the current data set.
std::string IDENTFA();
std::string IDENTDO();
bool REJESTRFA(const rt::Value& state);
bool REJESTRDO(const rt::Value& state);

// Takes the descriptor, restores the parameter file of data class "00_SE0" and refreshes the
// class-03 values; whether the parameter file was found.
bool WCZYTAJZESTAW(const rt::Value& descriptor);

// The multi-choice of data sets the user may use (and, when a module number is given, that the module
// may use): each chosen one as {department code, first department number of that code, set name, set
// number}.  A single set is taken without asking; `withCurrent` preselects the current set.
rt::ArrayRef CHOOSESETS(const rt::Value& module = {}, const rt::Value& withCurrent = {});

// The directory of a department register's class (table 24 by department code and register type),
// or nothing.
rt::Value DEPTPATH(const rt::Value& departmentCode, const rt::Value& type);

}  // namespace kvor
