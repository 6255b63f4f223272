// The module families' table definitions written as data: a row per table, a row per index file and
// a row per field, in the order and notation of the suite's data dictionary, so that a definition can
// be read beside it.  A builder hands its rows to definitionFrom, which makes the TableDefinition of a
// number from the first row that carries it.
#pragma once

#include <optional>
#include <span>

#include "kvor/data/table_definition.h"

namespace kvor {

// The initial value of a field: an expression text evaluated for every record when the opener adds
// the field or widens it.
struct InitialValue {
  constexpr InitialValue() = default;
  constexpr InitialValue(const char* expression) : text(expression) {}
  const char* text = nullptr;
  bool ours = true;  // false: the text calls routines of another module of the suite
};

// An initial value that calls routines only another module of the suite has (its payroll
// computations): this program cannot evaluate it, so the field is added with its type's empty
// value.  The text stays in the row, where it can be compared with that module's definition.
constexpr InitialValue otherModule(const char* expression) {
  InitialValue value(expression);
  value.ours = false;
  return value;
}

// One field the table must have.  The type is written as the dictionary writes it: "C 3", "N 17,2",
// "D", "L", "M"; "C width of NAME" takes the width of the field NAME as the table has it, "N as NAME"
// its width and decimals; "C DLIND()" is as wide as the card file's product index.
struct FieldRow {
  const char* name;
  const char* type;
  InitialValue init = {};
};

// One index file: file name, key text and FOR text ("" none).  Key and FOR texts are stored in the
// index files and compared by the opener character for character.
struct IndexRow {
  const char* file;
  const char* key;
  const char* forText = "";
};

// One table.  File names, keys and FOR texts may hold "{NAME}", replaced by the trimmed text of the
// variable NAME (nothing when it holds no text), or "{NAME()}", replaced by the text the routine NAME
// gives when it is registered (nothing until then).
struct TableRow {
  int number;
  const char* alias;
  const char* dbf;
  const char* dataClass;  // nullptr: none
  const char* variable;   // the variable that may hold the directory; nullptr: none
  const char* directory;  // the default directory; nullptr: none
  std::span<const IndexRow> indexes = {};
  std::span<const FieldRow> fields = {};
  const char* memo = nullptr;
  // The index files' names when the table shares another's index rows under other file names.
  std::span<const char* const> indexFiles = {};
  // What the rows cannot say (a condition chosen when the definition is built).
  void (*finish)(TableDefinition&) = nullptr;
};

// The definition of the first row with the number; nothing when no row has it.
std::optional<TableDefinition> definitionFrom(std::span<const TableRow> rows, int number);

// The field of a row, its type text read.  Throws std::invalid_argument for a type the notation
// does not have.
FieldSpec fieldFrom(const FieldRow& row);

}  // namespace kvor
