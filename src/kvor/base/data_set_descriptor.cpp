/*
 * Holds the current descriptor in one static, empty at first and replaced whole by SETDRVRNEW.
 * Look-ups by class go through classEntry into the dictionary in member 6, and classPath then
 * takes the directory from the entry found. SETDRVRTAKE hands out the held array itself, so
 * changes made through it show in later look-ups.
 */
#include "kvor/base/data_set_descriptor.h"

#include "rt/strings.h"

namespace kvor {

namespace {
rt::ArrayRef& current() {
  static rt::ArrayRef descriptor = emptyDescriptor();
  return descriptor;
}

const rt::Value* classEntry(const rt::ArrayRef& descriptor, std::string_view dataClass) {
  const rt::Value& dict = descriptor->get(6);
  if (!dict.isHash()) return nullptr;
  return dict.hash()->find(rt::Value(std::string(dataClass)));
}

std::string classPath(const rt::ArrayRef& descriptor, std::string_view dataClass, bool* found) {
  const rt::Value* entry = classEntry(descriptor, dataClass);
  // Tells only that the class is listed: an entry that is no array gives found true with an empty
  // path.
  if (found) *found = entry != nullptr;
  if (!entry || !entry->isArray()) return "";
  return rt::ALLTRIM(entry->array()->get(1).textOr());
}

}  // namespace

rt::ArrayRef emptyDescriptor() {
  rt::ArrayRef d = rt::Array::make(kDescriptorSize);
  for (size_t i = 1; i <= kDescriptorSize; ++i) d->at(i) = rt::Value("");
  d->at(1) = rt::Value(0);
  d->at(4) = rt::Value(0);
  d->at(6) = rt::Value(rt::Hash::make());
  return d;
}

rt::Value SETDRVRPAR(int n) {
  if (n < 1 || static_cast<size_t>(n) > kDescriptorSize) return {};
  return current()->get(static_cast<size_t>(n));
}

std::string descriptorClassPath(const rt::ArrayRef& descriptor, std::string_view dataClass, bool* found) {
  return classPath(descriptor, dataClass, found);
}

std::string SETDRVRPATH(std::string_view dataClass, bool* found) {
  return classPath(current(), dataClass, found);
}

rt::Value SETDRVRCLASS(std::string_view dataClass, bool* found) {
  const rt::Value* entry = classEntry(current(), dataClass);
  if (found) *found = entry != nullptr;
  return entry ? *entry : rt::Value();
}

void SETDRVRNEW(const rt::Value& descriptor) {
  // The deep copy keeps later changes to the caller's array out of the current descriptor; an
  // argument that is no array changes nothing.
  if (descriptor.isArray()) current() = descriptor.deepCopy().array();
}

rt::ArrayRef SETDRVRTAKE() { return current(); }

}  // namespace kvor
