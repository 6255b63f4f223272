#include "kvor/archive/archive.h"

namespace kvor {

bool RESTGETDIR(rt::Value&, rt::Value&, const rt::Value&) { return false; }
bool RESTORE(const rt::Value&, const rt::Value&) { return false; }

}  // namespace kvor
