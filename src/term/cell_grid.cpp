/*
 * Sizes and fills the row-major cell store; a negative size becomes 0, giving an empty grid.
 */
#include "term/cell_grid.h"

#include <algorithm>

namespace term {

CellGrid::CellGrid(int rows, int cols, Cell fill)
    : rows_(std::max(rows, 0)), cols_(std::max(cols, 0)), cells_(static_cast<size_t>(rows_) * cols_, fill) {}

void CellGrid::fill(Cell c) { std::fill(cells_.begin(), cells_.end(), c); }

}  // namespace term
