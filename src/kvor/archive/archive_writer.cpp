#include "kvor/archive/archive.h"

namespace kvor {

bool ARCHIVE(const rt::Value&, const rt::Value&) { return false; }

}  // namespace kvor
