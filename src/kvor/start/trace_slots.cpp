/*
 * Keeps two independent stores for the whole run: a growing table of slots numbered from 1, and a
 * map whose alias keys are upper-cased on every access, so "abc" and "ABC" are one entry.
 */
#include "kvor/start/trace_slots.h"

#include <map>
#include <string>

#include "kvor/base/typed_text.h"
#include "rt/text.h"

namespace kvor {

namespace {
rt::ArrayRef& slots() {
  static rt::ArrayRef table = rt::Array::make(kTraceSlots);
  return table;
}
std::map<std::string, rt::Value>& entries() {
  static std::map<std::string, rt::Value> d;
  return d;
}
// Gives 0 for anything that is not a number of at least 1; callers take 0 as no slot.
size_t slotNumber(const rt::Value& slot) {
  return slot.isNumber() && slot.num() >= 1 ? size_t(slot.num()) : 0;
}
}  // namespace

void TRACEINIT() { slots() = rt::Array::make(kTraceSlots); }

void TRACESET(const rt::Value& slot, const rt::Value& value) {
  size_t n = slotNumber(slot);
  if (n == 0) {
    slots()->add(value);
    return;
  }
  // Slot 60 in a table of 49 first grows it to 60, so that the index below exists.
  if (n > slots()->size()) slots()->resize(n);
  slots()->at(n) = value;
}

bool TRACEEXIST(const rt::Value& slot) {
  size_t n = slotNumber(slot);
  return n > 0 && !slots()->get(n).isNil();
}

rt::Value TRACEGET(const rt::Value& slot) { return slots()->get(slotNumber(slot)); }

bool writeTraceSlots() { return WRITEARRAY("LAST_TRC.CFG", rt::Value(slots())); }

void TR35INIT() { entries().clear(); }
void TR35SET(std::string_view alias, const rt::Value& value) { entries()[rt::upperAscii(alias)] = value; }
rt::Value TR35GET(std::string_view alias) {
  auto it = entries().find(rt::upperAscii(alias));
  return it == entries().end() ? rt::Value() : it->second;
}
// An entry stored as nil counts as missing.
bool TR35EXIST(std::string_view alias) { return !TR35GET(alias).isNil(); }
void TR35CLEAR(std::string_view alias) { entries().erase(rt::upperAscii(alias)); }

}  // namespace kvor
