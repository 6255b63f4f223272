/*
 * Turns constant table rows into the TableDefinition the rest of the program works with.
 * definitionFrom looks up the row by number, fills the placeholders in its file names, keys and
 * conditions, passes its field rows through fieldFrom, and lets the row's finish hook adjust the
 * result last. Placeholders are resolved at each call, so the same number can give other names
 * once a variable has changed or a routine has been registered. A type text outside the notation
 * ends the build with an exception instead of a partial definition.
 */
#include "kvor/data/definition_rows.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "kvor/data/table_routines.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"

namespace kvor {

namespace {

// The text a "{...}" of a row stands for when the definition is built.
std::string placeholderText(std::string_view inside) {
  // The size test leaves a bare "()" to the variable lookup, so a routine name is at least one
  // character long. "ABC()" calls ABC, and its text is used untrimmed, unlike a variable's.
  if (inside.size() > 2 && inside.substr(inside.size() - 2) == "()") {
    std::string routine(inside.substr(0, inside.size() - 2));
    if (!rt::routineExists(routine)) return {};
    rt::Value result = rt::callRoutine(routine);
    return result.isText() ? result.text() : std::string();
  }
  rt::Value value = rt::Variables::get(inside);
  return value.isText() ? rt::ALLTRIM(value.text()) : std::string();
}

// Copies the text and replaces its placeholders from left to right. With X holding " 12 ", "A{X}B"
// gives "A12B". Inserted text is not scanned again, so braces inside a value stay as they are.
std::string filled(const char* text) {
  std::string out;
  for (std::string_view rest = text; !rest.empty();) {
    size_t open = rest.find('{');
    size_t close = open == std::string_view::npos ? open : rest.find('}', open);
    // A "{" without its "}" is kept as plain text together with all that follows it.
    if (close == std::string_view::npos) {
      out += rest;
      break;
    }
    out += rest.substr(0, open);
    out += placeholderText(rest.substr(open + 1, close - open - 1));
    rest.remove_prefix(close + 1);
  }
  return out;
}

[[noreturn]] void badType(const FieldRow& row) {
  throw std::invalid_argument(std::string("field ") + row.name + ": no such type \"" + row.type + "\"");
}

// Checking for digits first keeps out signs, blanks and trailing letters, which std::stoi would
// accept or ignore.
int number(std::string_view digits, const FieldRow& row) {
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) badType(row);
  return std::stoi(std::string(digits));
}

}  // namespace

FieldSpec fieldFrom(const FieldRow& row) {
  std::string_view type = row.type;
  FieldSpec f;
  f.name = row.name;
  if (type.empty()) badType(row);
  f.type = type[0];
  // "N 17,2" leaves "17,2" and "D" leaves nothing; "C3" also leaves nothing but is longer than one
  // character, so the next test rejects it.
  std::string_view size = type.size() > 2 && type[1] == ' ' ? type.substr(2) : std::string_view();
  if (type.size() > 1 && size.empty()) badType(row);
  switch (f.type) {
    case 'D':
    case 'L':
    case 'M':
      if (!size.empty()) badType(row);
      // These are the DBF storage widths: yyyymmdd for a date, one character for a logical, a
      // ten-character block number for a memo.
      f.len = f.type == 'D' ? 8 : f.type == 'L' ? 1 : 10;
      break;
    case 'C':
    case 'N':
      if (size == "DLIND()" && f.type == 'C') {
        f.len = DLIND();
      } else if (size.starts_with("width of ")) {
        f.len = Extent(std::string(size.substr(9)).c_str());
      } else if (size.starts_with("as ") && f.type == 'N') {
        std::string name(size.substr(3));
        f.len = Extent(name.c_str());
        f.dec = Extent(name.c_str());
      } else if (size_t comma = size.find(','); comma != std::string_view::npos && f.type == 'N') {
        f.len = number(size.substr(0, comma), row);
        f.dec = number(size.substr(comma + 1), row);
      } else {
        f.len = number(size, row);
      }
      break;
    default:
      badType(row);
  }
  if (row.init.text && row.init.ours) f.initText = row.init.text;
  return f;
}

std::optional<TableDefinition> definitionFrom(std::span<const TableRow> rows, int number) {
  for (const TableRow& row : rows) {
    if (row.number != number) continue;
    TableDefinition d;
    d.number = row.number;
    d.alias = row.alias;
    d.dbf = filled(row.dbf);
    if (row.memo) d.memo = filled(row.memo);
    if (row.dataClass) d.dataClass = row.dataClass;
    if (row.variable) d.directory = row.variable;
    if (row.directory) d.defaultDirectory = row.directory;
    for (size_t i = 0; i < row.indexes.size(); ++i) {
      const IndexRow& ix = row.indexes[i];
      // A row without its own file name at this position falls back to the name in the shared
      // index row.
      const char* file = i < row.indexFiles.size() ? row.indexFiles[i] : ix.file;
      d.indexes.push_back({filled(file), filled(ix.key), false, filled(ix.forText)});
    }
    for (const FieldRow& field : row.fields) d.fields.push_back(fieldFrom(field));
    if (row.finish) row.finish(d);
    return d;
  }
  return std::nullopt;
}

}  // namespace kvor
