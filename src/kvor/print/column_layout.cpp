/*
 * Keeps one column layout for the whole program and formats lines by it. OUTLINE is the single
 * entry for reading the layout, replacing it and printing with it; for printing it hands the
 * stored layout to YOUTLINE. XOUTLINE takes no part in this state and formats each value by its
 * own picture.
 */
#include "kvor/print/column_layout.h"

#include <cstdlib>

#include "kvor/print/device_output.h"
#include "rt/strings.h"
#include "rt/transform.h"

namespace kvor {

namespace {

std::vector<LayoutColumn>& currentLayout() {
  static std::vector<LayoutColumn> layout;
  return layout;
}

const std::vector<rt::Value>& itemsOf(const rt::Value& list) {
  static const std::vector<rt::Value> none;
  return list.isArray() ? list.array()->items() : none;
}

// Both forms end up the same: -12 and the pair {12, 1} each give width 12, right-aligned. In a
// pair the sign carries no alignment, so a negative width there becomes 0.
LayoutColumn columnOf(const rt::Value& entry) {
  if (entry.isNumber()) {
    const int width = static_cast<int>(entry.num());
    return {std::abs(width), width < 0};
  }
  if (entry.isArray() && entry.array()->size() >= 1 && entry.array()->get(1).isNumber()) {
    const rt::Value& align = entry.array()->get(2);
    return {std::max(0, static_cast<int>(entry.array()->get(1).num())), align.isNumber() && align.num() == 1};
  }
  return {};
}

// A value that is not logical counts as true unless it is nil, so even the number 0 switches the
// mode on.
bool truthy(const rt::Value& v) { return v.isLogical() ? v.logical() : !v.isNil(); }

}  // namespace

std::vector<LayoutColumn> layoutOf(const rt::Value& list) {
  std::vector<LayoutColumn> layout;
  for (const rt::Value& entry : itemsOf(list)) layout.push_back(columnOf(entry));
  return layout;
}

rt::Value OUTLINE(const rt::Value& list, const rt::Value& set, const rt::Value& separator,
                  const rt::Value& get) {
  // Tested before set, so a call that gives both only reads the layout.
  if (truthy(get)) {
    auto pairs = rt::Array::make();
    for (const LayoutColumn& c : currentLayout()) pairs->add(rt::arrayOf({c.width, c.right ? 1 : 0}));
    return rt::Value(pairs);
  }
  if (truthy(set)) {
    currentLayout() = layoutOf(list);
    int total = 0;
    for (const LayoutColumn& c : currentLayout()) total += c.width;
    if (!currentLayout().empty()) total += static_cast<int>(currentLayout().size()) - 1;
    return rt::Value(total);
  }
  return YOUTLINE(currentLayout(), list, separator);
}

rt::Value YOUTLINE(const std::vector<LayoutColumn>& layout, const rt::Value& values,
                   const rt::Value& separator) {
  const char sep = separator.isText() && !separator.text().empty() ? separator.text()[0] : ' ';
  const std::vector<rt::Value>& given = itemsOf(values);
  std::vector<std::string> columns;
  for (size_t i = 0; i < layout.size(); ++i) {
    const LayoutColumn& c = layout[i];
    // A column without width gives neither text nor separator, but its value is still used up,
    // because values are matched to columns by index.
    if (c.width <= 0) continue;
    const rt::Value value = i < given.size() ? given[i] : rt::Value();
    if (!value.isText()) {
      columns.push_back(std::string(static_cast<size_t>(c.width), sep));
    } else if (c.right) {
      // Text that is too long loses its beginning here and its end in a left-aligned column: at
      // width 3, "12345" becomes "345" here and "123" there.
      columns.push_back(rt::PADL(rt::RIGHT(value.text(), c.width), c.width));
    } else {
      columns.push_back(rt::PADR(rt::LEFT(value.text(), c.width), c.width));
    }
  }
  if (ISEXCEL()) {
    auto cells = rt::Array::make();
    for (std::string& text : columns) cells->add(rt::Value(std::move(text)));
    return rt::Value(cells);
  }
  std::string line;
  for (size_t i = 0; i < columns.size(); ++i) line += (i ? std::string(1, sep) : std::string()) + columns[i];
  return rt::Value(line);
}

std::string XOUTLINE(const rt::Value& pictures, const rt::Value& values, const rt::Value& separator) {
  // Unlike in YOUTLINE, the whole separator text is used, and an empty one joins the values
  // directly.
  const std::string sep = separator.isText() ? separator.text() : std::string(" ");
  const std::vector<rt::Value>& given = itemsOf(values);
  const std::vector<rt::Value>& shapes = itemsOf(pictures);
  std::string line;
  for (size_t i = 0; i < given.size(); ++i) {
    if (i) line += sep;
    line += rt::TRANSFORM(given[i], i < shapes.size() ? shapes[i].textOr() : std::string_view());
  }
  return line;
}

}  // namespace kvor
