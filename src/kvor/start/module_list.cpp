#include "kvor/start/module_list.h"

#include "kvor/base/current_user.h"

namespace kvor {

std::string SYSNAME(const rt::Value& module) {
  int number = module.isNumber() ? static_cast<int>(module.num()) : USER_SYSTEM();
  return number == 8 ? "Tarvik" : "";
}

}  // namespace kvor
