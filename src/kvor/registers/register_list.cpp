#include "kvor/registers/register_list.h"

namespace kvor {

int MW_LINIA(int row) {
  static int current = 2;
  int previous = current;
  if (row >= 0) current = row;
  return previous;
}

}  // namespace kvor
