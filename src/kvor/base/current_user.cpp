/*
 * Keeps the user record and the running module number in two statics built at first use. H_SETGET
 * replaces the record and USER_SYSTEM the number; the rights checks read both anew, so a change
 * counts from the next call.
 */
#include "kvor/base/current_user.h"

namespace kvor {

namespace {
rt::ArrayRef& current() {
  static rt::ArrayRef record = noUserRecord();
  return record;
}

int& runningModule() {
  static int module = 0;
  return module;
}

std::string member(size_t n) {
  // A member that is no text reads as empty, which the rights checks take as no access.
  const rt::Value& v = current()->get(n);
  return v.isText() ? v.text() : std::string();
}
}  // namespace

rt::ArrayRef noUserRecord() {
  return rt::Array::of({rt::Value(" 0"), rt::Value(""), rt::Value(""), rt::Value(0),
                        rt::Value(std::string(25, '6')), rt::Value(""), rt::Value(5), rt::Value(0),
                        rt::Value(std::string(26, '1')), rt::Value(true)});
}

rt::ArrayRef H_SETGET(const rt::Value& record) {
  if (record.isArray()) current() = record.array();
  return current();
}

int USER_SYSTEM(const rt::Value& module) {
  if (module.isNumber()) runningModule() = static_cast<int>(module.num());
  return runningModule();
}

std::string USER_STR() { return member(1); }
std::string USER_IDENT() { return member(2); }
bool userLoggedIn() { return !USER_IDENT().empty(); }
std::string USER_NAME() { return member(3); }

int accessLevel(std::string_view rights, int module) {
  // With rights "305", module 3 gets level 5 and module 4 gets 6.
  if (module < 1 || static_cast<size_t>(module) > rights.size()) return 6;
  char c = rights[static_cast<size_t>(module - 1)];
  return c >= '0' && c <= '9' ? c - '0' : 6;
}

int USER_LEVEL() { return accessLevel(member(5), runningModule()); }

bool USER_RIGHT(int n) {
  int level = USER_LEVEL();
  // Level 2 passes for n = 3 and fails for n = 1; the first test refuses level 6 however large n
  // is.
  return level < 6 && level <= n;
}

namespace {
bool printRight(int position) {
  std::string rights = member(9);
  return position >= 1 && static_cast<size_t>(position) <= rights.size() && rights[position - 1] == '1';
}
}  // namespace

bool USER_WYDR() { return printRight(runningModule()); }
// Module 3 has its e-mail flag at position 16.
bool USER_EMI() { return printRight(runningModule() + 13); }

}  // namespace kvor
