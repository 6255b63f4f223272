#include "kvor/registers/pick_lists.h"

namespace kvor {

int KVORBROWSE(const rt::Value&, const rt::Value&, const rt::Value&, const rt::Value&, const rt::Value&,
               const rt::Value&, const rt::Value&) {
  return 0;
}

}  // namespace kvor
