// The report options' filter: the condition rows a user puts together (field, relation, value,
// parentheses, "and"/"or"), their checks, the filter they make and its description for the report
// heading, and the rows as a standard file keeps them.  What the user typed never becomes code: the
// filter is evaluated by this unit from the rows, and the filter text kept for the suite's other
// programs holds every value as a literal that compiles back to exactly that value.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rt/memfile.h"
#include "rt/value.h"

namespace kvor {

// The most condition rows the dialog edits and a standard holds.
inline constexpr int kFilterRowsMax = 15;

// A field a condition may test: the expression text the report gives, its name and its picture.
struct FilterField {
  std::string expression;
  std::string name;
  std::string picture;
};

// One condition row.
struct FilterRow {
  std::string left;       // "", "(" or "(("
  std::string right;      // "", ")" or "))"
  int field = 0;          // 1-based among the fields
  char connective = ' ';  // '&' and, 'U' or, ' ' none
  std::string relation;   // "= ", "# ", "> ", "< ", ">=", "<=", "$ "; "" not chosen yet
  char type = 'C';        // the field's type letter: C, M, N, D or L
  rt::Value value;        // typed like the field; a month number for a date with "$ "

  // Same parentheses, field, connective, relation, type and an identical value.
  bool operator==(const FilterRow& other) const;
};

// The fields of the report's TNAZ, TNAE and TPIK.
std::vector<FilterField> reportFilterFields();
// The type letter of the field's value on the current record ('U' when it cannot be evaluated).
char filterFieldType(const FilterField& field);

// The relations a field of the type offers, in the order of the relation list, with their texts.
struct RelationChoice {
  std::string relation;
  std::string text;
};
std::vector<RelationChoice> relationChoices(char type);

// The result of the checks on accepting the rows.
enum class FilterCheck { Ok, Parentheses, Relations };
// Cancels "(" against ")" within each row and checks that the rows' parentheses balance.
FilterCheck checkParentheses(std::vector<FilterRow>& rows);
// Every row has a relation; a row without a connective gets "and" and the last row loses its own.
// (SPRLUB)
FilterCheck SPRLUB(std::vector<FilterRow>& rows);

// The filter text of the rows (DEW_FILTR); "" without rows.  caseSensitive: DEW_FCASE.
std::string filterText(const std::vector<FilterRow>& rows, const std::vector<FilterField>& fields,
                       bool caseSensitive);
// The same filter, evaluated from the rows; nothing without rows.  The field expressions are the
// report's and are compiled here; a run-time error of one goes to the error handler.
std::function<bool()> filterPredicate(const std::vector<FilterRow>& rows,
                                      const std::vector<FilterField>& fields, bool caseSensitive);

// The value as the panel shows it: through the field's picture, a month through "99".
std::string rowValueText(const FilterRow& row, const FilterField& field);
// The filter described in words for the report heading, one line per row.  (FLT2NPOCZ)
rt::Value FLT2NPOCZ(const std::vector<FilterRow>& rows, const std::vector<FilterField>& fields);

// A row as a standard keeps it (DEW_FILn) and back.  Decoding refuses anything the dialog could not
// have written: nothing comes back then.
std::string encodeFilterRow(const FilterRow& row);
std::optional<FilterRow> decodeFilterRow(const rt::Value& encoded, const std::vector<FilterField>& fields);
// The rows of a standard's variables: DEW_FIL1 ... up to the one holding "!", at most
// kFilterRowsMax; nothing when a row cannot be decoded.
std::optional<std::vector<FilterRow>> decodeFilterRows(const std::vector<rt::MemVariable>& variables,
                                                       const std::vector<FilterField>& fields);

// The filter-description lines of the report heading: an array stores a copy, a logical clears
// them, nothing only reads; the lines before either way.  (JAKIFILTR)
rt::Value JAKIFILTR(const rt::Value& lines = {});
// The summary flag of the screen report, as it stands after a logical given sets it.  (WYDLIBSUM)
bool WYDLIBSUM(const rt::Value& flag = {});
// A text setting kept for callers ("N" at start); set when a text is given; the value before.
// (SETFONT)
std::string SETFONT(const rt::Value& setting = {});

}  // namespace kvor
