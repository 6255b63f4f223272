#include "kvor/start/parameters.h"

namespace kvor {

void INITDEFPRMS() {}
void INITVALPRMS(const rt::Value&) {}

}  // namespace kvor
