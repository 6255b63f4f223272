/*
 * Turns slot numbers into routine calls through the names held in AM_P. The check made before an
 * action and the call in CONTROL both go through resolve, so they share one remembered look-up per
 * slot. Hooks with fixed names bypass that cache and are sought in the registry at each call. The
 * cargo is one static value, so what one routine leaves in it the next one receives.
 */
#include "kvor/registers/callbacks.h"

#include <array>

#include "kvor/registers/list_variables.h"
#include "kvor/screen/messages.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// What a slot's name was found to be the last time it was looked up.
struct SlotCache {
  std::string name;
  const rt::Routine* routine = nullptr;  // nullptr: the name names no routine
  uint64_t generation = 0;               // of the routine registry at the look-up
  bool looked = false;
};

// Eleven entries let slots 1 to 10 index directly; entry 0 stays unused.
std::array<SlotCache, 11>& slotCache() {
  static std::array<SlotCache, 11> cache;
  return cache;
}

const rt::Routine* resolve(int slot) {
  if (slot < 1 || slot > 10) return nullptr;
  SlotCache& c = slotCache()[size_t(slot)];
  std::string name = callbackName(slot);
  // A failed look-up is remembered too, as nullptr, until the name or the registry's generation
  // changes.
  if (!c.looked || c.name != name || c.generation != rt::routineGeneration()) {
    c.name = name;
    c.routine = name.empty() ? nullptr : rt::findRoutine(name);
    c.generation = rt::routineGeneration();
    c.looked = true;
  }
  return c.routine;
}

}  // namespace

rt::Value& engineCargo() {
  static rt::Value cargo;
  return cargo;
}

std::string callbackName(int slot) {
  rt::Value* names = rt::Variables::find("AM_P");
  if (!names || !names->isArray()) return "";
  const rt::Value& v = names->array()->get(size_t(slot));
  return v.isText() ? v.text() : "";
}

bool callbackResolves(int slot) { return resolve(slot) != nullptr; }

void reportMissingCallback(const MissingCallback& missing) {
  std::string name = missing.name().empty() ? std::string("(brak nazwy)"_cp852) : missing.name();
  UWAGA(std::string("Nie ma procedury ewidencji "_cp852) + name + std::string(" - funkcja przerwana."_cp852));
}

bool requireCallbacks(std::initializer_list<int> slots) {
  // Stops at the first missing slot: with 2 and 5 both missing, {2, 5} reports only 2.
  for (int slot : slots)
    if (!callbackResolves(slot)) {
      reportMissingCallback(MissingCallback(callbackName(slot)));
      return false;
    }
  return true;
}

rt::Value CONTROL(int slot, const rt::Value& a, const rt::Value& b, const rt::Value& c) {
  const rt::Routine* routine = resolve(slot);
  if (!routine) throw MissingCallback(callbackName(slot));
  rt::Args args({a, b, c});
  // The cargo is the fourth argument even when a, b and c are omitted, as they still go in as
  // empty values.
  args.pushRef(engineCargo());
  return rt::callRoutine(*routine, args);
}

rt::Value callHook(std::string_view name, const rt::Value& argument, bool withCargo) {
  const rt::Routine* routine = rt::findRoutine(name);
  if (!routine) return {};
  rt::Args args(std::vector<rt::Value>{});
  // The hook gets exactly one argument; with withCargo set, `argument` is ignored.
  if (withCargo)
    args.pushRef(engineCargo());
  else
    args.push(argument);
  return rt::callRoutine(*routine, args);
}

}  // namespace kvor
