/*
 * Keeps the one installed field access, null at first; installing swaps the pointer and deletes
 * nothing.
 */
#include "rt/fields.h"

#include <utility>

namespace rt {

namespace {
FieldAccess*& installed() {
  static FieldAccess* access = nullptr;
  return access;
}
}  // namespace

FieldAccess* fieldAccess() { return installed(); }

FieldAccess* installFieldAccess(FieldAccess* access) { return std::exchange(installed(), access); }

}  // namespace rt
