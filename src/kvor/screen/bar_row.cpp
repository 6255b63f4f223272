/*
 * Keeps one row number for the whole program; a negative argument only reads it.
 */
#include "kvor/screen/bar_row.h"

namespace kvor {

int MW_LINIA(int row) {
  static int current = 0;
  if (row >= 0) current = row;
  return current;
}

}  // namespace kvor
