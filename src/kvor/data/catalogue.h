// The table catalogue: every table of the suite by its number.  A number gives a fresh definition
// (system tables inline, the rest from the definition builders of the suite's module families, asked
// in a fixed order), the definition is resolved against the current data set and the caller's
// wishes, and the opener opens it.  Callers open, close and query tables by number only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kvor/data/table_definition.h"
#include "rt/value.h"

namespace kvor {

// A definition builder of one module family: a definition for the number, or nothing.
using DefinitionBuilder = std::function<std::optional<TableDefinition>(int number)>;

// The builders' names in the order they are asked; the first that answers wins.
const std::vector<std::string>& definitionBuilderOrder();
// Installs (or, with an empty function, removes) the builder of a family; false for a name that is
// not one of definitionBuilderOrder().
bool setDefinitionBuilder(std::string_view name, DefinitionBuilder builder);

// A fresh definition of a catalogue number, nothing when the number is unknown.
std::optional<TableDefinition> KVORFILE(int number);
// The full form: for numbers above 250 a definition made on the spot from the arguments
// (number, alias, directory variable, DBF name, memo name, data class, index list, field list).
std::optional<TableDefinition> KVORFILE(const rt::Args& args);

// The caller's file names: the DBF name and the first index files' names, position by position.
struct TableNames {
  std::string dbf;
  std::vector<std::string> indexFiles;
};

// Resolves the definition in place: names, alias, and the directory (the caller's, else the data
// class's in the current data set, else the named variable's text, else the default, else ".\"),
// trimmed and upper-cased.
TableDefinition& KVORPREPARE(TableDefinition& def, std::string_view alias = {},
                             const TableNames* names = nullptr,
                             const std::optional<std::string>& directory = std::nullopt);

// Looks the number up, prepares it and opens it with the mode letters; the opener's result.
bool KVOROPEN(int number, std::string_view alias = {}, std::string_view mode = {},
              const TableNames* names = nullptr, const std::optional<std::string>& directory = std::nullopt);
// Opens several tables ("O" added to the mode); true when all opened.
bool KVOROPENALL(const std::vector<int>& numbers, std::string_view mode = {});

// Closes the area of a number or of an alias when it holds a table; anything else is ignored.
void KVORCLOSE(const rt::Value& numberOrAlias);
void KVORCLOSEALL(const rt::Value& list);
// Closes every work area except 1 (help texts) and 3 (users).
void DBCLOSEANY();

// Member 5, member 6 when text, and the index file names of a number's definition; nothing for an
// unknown number.
rt::Value KVORDBF(int number);
rt::Value KVORDBT(int number);
rt::Value KVORNTX(int number);

// The 6-character key text of a number: default conversion, leading blanks dropped, six blanks in
// front, the last six kept.
std::string SSS(const rt::Value& number);

// A date written as yy.mm.dd inside a text (in the current date format), or the default when there
// is none or it is empty, before 1985-01-01 or after today + 14 days.  Registered as __DATASP.
rt::Value DATASP(const rt::Value& text, const rt::Value& defaultDate);

}  // namespace kvor
