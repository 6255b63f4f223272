// The set registry as the data-set units read it: tables 20 to 24 of the installation directory,
// each open in the work area of its number, found by the six-character number keys of their orders.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/value.h"

namespace db {
class Table;
}

namespace kvor::registry {

enum Table { kSetHeads = 20, kSetItems = 21, kClasses = 22, kDepartments = 23, kDepartmentRegisters = 24 };

rt::Value field(db::Table& t, std::string_view name);
std::string trimmed(db::Table& t, std::string_view name);
int number(db::Table& t, std::string_view name);

// The table open in its area, nullptr when it is not open.
db::Table* table(int area);
// Makes the order controlling (0: record numbers) when the table has it.
void setOrder(int area, size_t order);
// Seeks the number's key in the order; true when the row holds that number in `numberField` (the
// table then stands on it).
bool findNumber(int area, size_t order, int wanted, std::string_view numberField);

// Opens the listed tables that are not open yet and closes those again when it goes; the selected
// work area is selected again on both occasions.
class OpenTables {
 public:
  explicit OpenTables(const std::vector<int>& numbers);
  ~OpenTables();
  OpenTables(const OpenTables&) = delete;
  OpenTables& operator=(const OpenTables&) = delete;
  bool ok() const { return ok_; }

 private:
  std::vector<int> opened_;  // the tables this object opened, closed again at its end
  int selected_ = 0;         // the work area selected before
  bool ok_ = true;
};

}  // namespace kvor::registry
