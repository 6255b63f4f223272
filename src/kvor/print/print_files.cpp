#include "kvor/print/print_files.h"

namespace kvor {

void PRNVIEWPRN(const rt::Value&) {}

}  // namespace kvor
