#include "kvor/archive/data_groups.h"

namespace kvor {

void MODULEARCHIVE(const rt::Value&, const rt::Value&, const rt::Value&, const rt::Value&) {}
void MODULERESTORE(const rt::Value&) {}

}  // namespace kvor
