/*
 * The arguments are ignored and nothing is kept between calls.
 */
#include "kvor/start/module_buffer.h"

namespace kvor {

rt::Value SETDATA(const rt::Value&, const rt::Value&, bool* success) {
  if (success) *success = true;
  return rt::Value("");
}

}  // namespace kvor
