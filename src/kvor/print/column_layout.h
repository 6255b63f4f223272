// The column layout reports build their lines with: one list of columns for the whole program, each
// a width and an alignment, and the lines formatted from values by it or by pictures.
#pragma once

#include <vector>

#include "rt/value.h"

namespace kvor {

struct LayoutColumn {
  int width = 0;
  bool right = false;
};

// The layout of a list whose entries are widths (negative: right-aligned) or pairs {width, 0 left
// or 1 right}; entries that are neither are columns of width 0.
std::vector<LayoutColumn> layoutOf(const rt::Value& list);

// With get: the current layout as pairs {width, 0 or 1}.  With set: the list becomes the layout
// and its total width (widths plus a separator between neighbours) is returned.  Otherwise the
// list holds the values of a line formatted by the layout (YOUTLINE).  (OUTLINE)
rt::Value OUTLINE(const rt::Value& list, const rt::Value& set = {}, const rt::Value& separator = {},
                  const rt::Value& get = {});
// The values in the layout's columns joined by the separator's first character (a blank when
// none); a value that is no text fills its column with that character.  While an export runs, the
// column texts as a list instead (one cell each).  (YOUTLINE)
rt::Value YOUTLINE(const std::vector<LayoutColumn>& layout, const rt::Value& values,
                   const rt::Value& separator = {});
// Each value under its picture, joined by the separator (a blank when none).  (XOUTLINE)
std::string XOUTLINE(const rt::Value& pictures, const rt::Value& values, const rt::Value& separator = {});

}  // namespace kvor
