#include "kvor/registers/register_windows.h"

namespace kvor {

rt::ArrayRef CHECKMTEWID() { return rt::Array::make(); }

}  // namespace kvor
