/*
 * Keeps six identity values in one static array shared by the whole program; the accessors differ
 * only in the slot they pass to a common read-or-replace step.
 */
#include "kvor/base/module_identity.h"

#include <array>

namespace kvor {

namespace {
enum Slot { kId, kShortName, kTitle, kDateText, kVersion, kBuildStamp, kSlotCount };

// Built on the first call, so the slots hold empty text before any accessor can read them.
std::array<rt::Value, kSlotCount>& slots() {
  static std::array<rt::Value, kSlotCount> s = [] {
    std::array<rt::Value, kSlotCount> init;
    init.fill(rt::Value(""));
    return init;
  }();
  return s;
}

rt::Value readOrSet(Slot slot, const rt::Value& value) {
  rt::Value& held = slots()[slot];
  // Slots start as text and only a value of the held type gets in, so a number or an omitted
  // argument cannot displace the text.
  if (value.type() == held.type()) held = value;
  return held;
}
}  // namespace

rt::Value GCFGNS(const rt::Value& value) { return readOrSet(kId, value); }
rt::Value GCFGNSS(const rt::Value& value) { return readOrSet(kShortName, value); }
rt::Value GCFGNSSS(const rt::Value& value) { return readOrSet(kTitle, value); }
rt::Value GCFGNSSSS(const rt::Value& value) { return readOrSet(kDateText, value); }
rt::Value GCFGINTERNAL(const rt::Value& value) { return readOrSet(kVersion, value); }
rt::Value GCFGDATETIME(const rt::Value& value) { return readOrSet(kBuildStamp, value); }

std::string GCFGLIBINTERNAL() { return "765.008"; }
std::string GCFGLIBDATETIME() { return "14.11.21 11:29"; }

std::string moduleId() { return std::string(GCFGNS().textOr()); }

void resetModuleIdentity() { slots().fill(rt::Value("")); }

}  // namespace kvor
