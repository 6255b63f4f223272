#include "kvor/registers/register_windows.h"

#include "kvor/registers/register_groups.h"

namespace kvor {

rt::ArrayRef CHECKMTEWID() { return rt::Array::make(); }

void EWGRDOMT(const rt::Value& key, const rt::Value& action, const rt::Value&) {
  const rt::Value run = action.isBlock() ? action : GETACTIONEWID(key);
  if (run.isBlock()) run.block()->call();
}

}  // namespace kvor
