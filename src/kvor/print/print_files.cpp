#include "kvor/print/print_files.h"

namespace kvor {

void PRNVIEWPRN(const rt::Value&) {}
bool PRNSETOUTFILE() { return false; }

}  // namespace kvor
