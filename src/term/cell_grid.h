// A rectangle of character cells: code page 852 bytes with their colour attributes.  Windows and
// the composed terminal frame are cell grids.
#pragma once

#include <cstdint>
#include <vector>

#include "term/colour.h"

namespace term {

struct Cell {
  uint8_t ch = ' ';         // code page 852 byte
  Attr attr = makeAttr(7, 0);
  bool operator==(const Cell&) const = default;
};

class CellGrid {
 public:
  CellGrid() = default;
  CellGrid(int rows, int cols, Cell fill = {});

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  bool contains(int row, int col) const { return row >= 0 && col >= 0 && row < rows_ && col < cols_; }
  Cell& at(int row, int col) { return cells_[static_cast<size_t>(row) * cols_ + col]; }
  const Cell& at(int row, int col) const { return cells_[static_cast<size_t>(row) * cols_ + col]; }
  void fill(Cell c);

  bool operator==(const CellGrid&) const = default;

 private:
  int rows_ = 0;
  int cols_ = 0;
  std::vector<Cell> cells_;  // row-major
};

}  // namespace term
