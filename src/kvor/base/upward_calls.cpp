/*
 * Looks a routine up by name before calling it; an unregistered name yields nothing.
 */
#include "kvor/base/upward_calls.h"

#include "rt/routines.h"

namespace kvor {

rt::Value callAbove(std::string_view name, std::initializer_list<rt::Value> args) {
  if (!rt::routineExists(name)) return {};
  rt::Args passed(args);
  return rt::callRoutine(name, passed);
}

}  // namespace kvor
