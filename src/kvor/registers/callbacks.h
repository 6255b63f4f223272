// The callbacks of a register found by name: slot n calls the routine named AM_P[n] with its
// arguments and the engine's cargo by reference.  A name is looked up when it first reaches a slot
// and again whenever the slot's name (or the routine registry) changes, so a name that names no
// routine is found before an action starts, not in the middle of it.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

// Raised by CONTROL for a slot whose name names no routine; the register's key loops catch it and
// say so instead of ending the program.
class MissingCallback : public std::runtime_error {
 public:
  explicit MissingCallback(std::string name) : std::runtime_error(name), name_(std::move(name)) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;  // the name as AM_P holds it
};

// The value handed by reference to the start hook and to every callback of the running engine.
rt::Value& engineCargo();

// The name in AM_P[slot]; empty when AM_P has no text there.
std::string callbackName(int slot);
// Whether AM_P[slot] names a routine now.
bool callbackResolves(int slot);
// The message for a missing callback on the message line; false when one of the slots is missing.
bool requireCallbacks(std::initializer_list<int> slots);
void reportMissingCallback(const MissingCallback& missing);

// Calls the routine named AM_P[slot] with a, b, c and the cargo by reference.  (CONTROL)
rt::Value CONTROL(int slot, const rt::Value& a = {}, const rt::Value& b = {}, const rt::Value& c = {});

// An application hook with a fixed name (STARTEWID, STARTFUN, ENDFUN, LOCALSET ...): called when the
// module supplies it, nothing otherwise.
rt::Value callHook(std::string_view name, const rt::Value& argument = {}, bool withCargo = false);

}  // namespace kvor
