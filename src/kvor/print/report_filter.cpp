/*
 * Turns the rows of a report filter into expression text, into a predicate evaluated directly,
 * into lines for the reader and into strings that can be stored and read back. checkParentheses
 * and SPRLUB tidy the rows in place and should run before the text or the predicate is made. The
 * predicate compiles each row's field expression once and evaluates a tree built from the
 * parentheses and connectives. The text and the predicate express the same comparisons in separate
 * code, so a change to one needs the same change in the other. A few settings at the end are kept
 * in static variables for the whole program.
 */
#include "kvor/print/report_filter.h"

#include <memory>

#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/error.h"
#include "rt/expression.h"
#include "rt/numbers.h"
#include "rt/operators.h"
#include "rt/quote.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "rt/variables.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {

bool isText(char type) { return type == 'C' || type == 'M'; }

// Positions count from 1. One past the end gives an empty text, so the names and pictures may be
// shorter lists than the expressions.
std::string memberText(const rt::Value& array, size_t position) {
  if (!array.isArray() || position > array.array()->size()) return "";
  return std::string(array.array()->get(position).textOr());
}

// On a date field "$ " asks for the month, not for containment, and the row's value is then a
// month number instead of a date.
bool monthRow(const FilterRow& row) { return row.type == 'D' && row.relation == "$ "; }

// The comparison of one row as filter text.
std::string comparisonText(const FilterRow& row, const FilterField& field, bool caseSensitive) {
  // Ignoring case means upper() on both sides; folding only one would lose matches.
  const bool folded = isText(row.type) && !caseSensitive;
  const std::string subject = folded ? "upper(" + field.expression + ")" : field.expression;
  if (monthRow(row)) return rt::quoteNumber(row.value.numOr(0)) + "= month(" + field.expression + ")";
  std::string value;
  if (row.type == 'D')
    value = "ctod(\"" + rt::DTOC(row.value.isDate() ? row.value.date() : rt::Date()) + "\")";
  else if (row.type == 'N')
    value = rt::quoteNumber(row.value.numOr(0));
  else if (row.type == 'L')
    value = row.value.isLogical() && row.value.logical() ? ".t." : ".f.";
  else
    value = folded ? "upper(" + rt::quoteText(row.value.textOr()) + ")" : rt::quoteText(row.value.textOr());
  // Containment has its operands the other way round: the value sought stands left and the field
  // right, as in the opContains call of compare.
  if (row.relation == "$ ") return value + "$ " + subject;
  return subject + row.relation + value;
}

// The rows as a tree evaluated in the order of the text: parentheses first, then "and", then "or".
struct Node {
  // single() sets only the row of a leaf and relies on Compare being the default kind.
  enum Kind { Compare, And, Or } kind = Compare;
  int row = 0;
  std::unique_ptr<Node> a, b;
};

// A recursive descent parser: either() reads "or" chains of both(), which reads "and" chains of
// single(), which is one comparison or a parenthesis holding either() again. Rows 0 U 1 & 2 give
// Or(0, And(1, 2)); with "(" on row 0 and ")" on row 1 they give And(Or(0, 1), 2).
class TreeBuilder {
 public:
  explicit TreeBuilder(const std::vector<FilterRow>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
      tokens_.insert(tokens_.end(), rows[i].left.size(), {'(', 0});
      tokens_.push_back({'c', static_cast<int>(i)});
      tokens_.insert(tokens_.end(), rows[i].right.size(), {')', 0});
      // The last row's connective is ignored, and whatever is not 'U' counts as "and".
      if (i + 1 < rows.size()) tokens_.push_back({rows[i].connective == 'U' ? '|' : '&', 0});
    }
  }
  std::unique_ptr<Node> build() {
    auto root = either();
    // Tokens left over mean a surplus closing parenthesis; without this check the rows after it
    // would be dropped silently.
    if (!root || at_ != tokens_.size()) return nullptr;
    return root;
  }

 private:
  struct Token {
    char kind;
    int row;
  };
  bool next(char kind) {
    if (at_ < tokens_.size() && tokens_[at_].kind == kind) return ++at_, true;
    return false;
  }
  // Chains grow to the left: 0 & 1 & 2 becomes And(And(0, 1), 2). A missing part gives null, which
  // passes up through all levels to build().
  std::unique_ptr<Node> joined(Node::Kind kind, char token, std::unique_ptr<Node> (TreeBuilder::*part)()) {
    auto left = (this->*part)();
    while (left && next(token)) {
      auto right = (this->*part)();
      if (!right) return nullptr;
      auto n = std::make_unique<Node>();
      n->kind = kind;
      n->a = std::move(left);
      n->b = std::move(right);
      left = std::move(n);
    }
    return left;
  }
  std::unique_ptr<Node> either() { return joined(Node::Or, '|', &TreeBuilder::both); }
  std::unique_ptr<Node> both() { return joined(Node::And, '&', &TreeBuilder::single); }
  std::unique_ptr<Node> single() {
    if (next('(')) {
      auto inner = either();
      return inner && next(')') ? std::move(inner) : nullptr;
    }
    if (at_ < tokens_.size() && tokens_[at_].kind == 'c') {
      auto n = std::make_unique<Node>();
      n->row = tokens_[at_++].row;
      return n;
    }
    return nullptr;
  }
  std::vector<Token> tokens_;
  size_t at_ = 0;
};

struct CompiledRow {
  FilterRow row;
  rt::ExpressionRef subject;
};

// A result that is not logical counts as not fulfilled.
bool holds(const rt::Value& v) { return v.isLogical() && v.logical(); }

bool compare(const CompiledRow& c, bool caseSensitive) {
  rt::Value subject = c.subject->eval();
  const FilterRow& row = c.row;
  if (monthRow(row))
    return holds(rt::opEquals(row.value, rt::Value(subject.isDate() ? rt::MONTH(subject.date()) : 0)));
  rt::Value value = row.value;
  if (isText(row.type) && !caseSensitive) {
    subject = rt::Value(rt::UPPER(subject.textOr()));
    value = rt::Value(rt::UPPER(value.textOr()));
  }
  const std::string& r = row.relation;
  if (r == "$ ") return holds(rt::opContains(value, subject));
  if (r == "= ") return holds(rt::opEquals(subject, value));
  if (r == "# ") return holds(rt::opNotEquals(subject, value));
  if (r == "> ") return holds(rt::opGreater(subject, value));
  if (r == "< ") return holds(rt::opLess(subject, value));
  if (r == ">=") return holds(rt::opGreaterEq(subject, value));
  // Only "<=" should be left here. An unknown relation would land here too, so the rows must have
  // been checked against kRelations first.
  return holds(rt::opLessEq(subject, value));
}

// The right side is not evaluated when the left one already decides.
bool evaluate(const Node& n, const std::vector<CompiledRow>& rows, bool caseSensitive) {
  switch (n.kind) {
    case Node::And:
      return evaluate(*n.a, rows, caseSensitive) && evaluate(*n.b, rows, caseSensitive);
    case Node::Or:
      return evaluate(*n.a, rows, caseSensitive) || evaluate(*n.b, rows, caseSensitive);
    default:
      return compare(rows[size_t(n.row)], caseSensitive);
  }
}

// Each is exactly two characters, padded with a blank, because an encoded row gives the relation
// two columns and the comparisons take the blank into account.
const char* const kRelations[] = {"= ", "# ", "> ", "< ", ">=", "<=", "$ "};

bool knownRelation(std::string_view r) {
  for (const char* k : kRelations)
    if (r == k) return true;
  return false;
}

// A value's type letter in an encoded row; a month counts as the number it is.
char valueLetter(const FilterRow& row) {
  if (monthRow(row)) return 'N';
  // A memo is stored as 'C', so a stored text fits both a character and a memo field when it is
  // read back.
  return row.type == 'M' ? 'C' : row.type;
}

rt::Value& filterLines() {
  static rt::Value lines;
  return lines;
}

}  // namespace

bool FilterRow::operator==(const FilterRow& o) const {
  // The type letters are compared first, so opIdentical below only meets two values of the same
  // type.
  if (left != o.left || right != o.right || field != o.field || connective != o.connective ||
      relation != o.relation || type != o.type || value.typeLetter() != o.value.typeLetter())
    return false;
  if (value.isNil()) return true;
  const rt::Value same = rt::opIdentical(value, o.value);
  return same.isLogical() && same.logical();
}

std::vector<FilterField> reportFilterFields() {
  const rt::Value expressions = rt::Variables::get("TNAZ");
  const rt::Value names = rt::Variables::get("TNAE");
  const rt::Value pictures = rt::Variables::get("TPIK");
  std::vector<FilterField> fields;
  if (!expressions.isArray()) return fields;
  // TNAZ alone decides how many fields there are; TNAE and TPIK are matched to it by position.
  for (size_t i = 1; i <= expressions.array()->size(); ++i)
    fields.push_back({memberText(expressions, i), memberText(names, i), memberText(pictures, i)});
  return fields;
}

// The type is found by evaluating the expression now, so the data it names must be available. An
// expression that does not compile or raises an error gives 'U'.
char filterFieldType(const FilterField& field) {
  rt::ExpressionRef e = rt::compileExpression(field.expression);
  if (!e) return 'U';
  try {
    return e->eval().typeLetter();
  } catch (const rt::ErrorException&) {
    return 'U';
  }
}

std::vector<RelationChoice> relationChoices(char type) {
  // Each text begins with the relation's own two characters; FLT2NPOCZ cuts them off to get the
  // words, so new entries must keep this form.
  std::vector<RelationChoice> choices = {{"= ", "=  równe  "_cp852},
                                         {"# ", "#  nierówne      "_cp852},
                                         {"> ", ">  większe    "_cp852},
                                         {"< ", "<  mniejsze   "},
                                         {">=", ">= większe równe         "_cp852},
                                         {"<=", "<= mniejsze równe        "_cp852}};
  if (isText(type)) choices.push_back({"$ ", "$  zawiera "});
  if (type == 'D') choices.push_back({"$ ", "$  miesiąc równy"_cp852});
  return choices;
}

FilterCheck checkParentheses(std::vector<FilterRow>& rows) {
  int open = 0;
  for (FilterRow& row : rows) {
    // A pair opening and closing on the same row encloses one comparison and changes nothing, so
    // it is removed: "((" with ")" becomes "(" with none.
    while (!row.left.empty() && !row.right.empty()) {
      row.left.pop_back();
      row.right.pop_back();
    }
    open += static_cast<int>(row.left.size()) - static_cast<int>(row.right.size());
    // Checked after each row, because the sum alone is not enough: ")" on one row and "(" on the
    // next add up to 0 but are still wrong.
    if (open < 0) return FilterCheck::Parentheses;
  }
  return open == 0 ? FilterCheck::Ok : FilterCheck::Parentheses;
}

// Relations are checked before any connective is touched, so a refused list comes back unchanged.
FilterCheck SPRLUB(std::vector<FilterRow>& rows) {
  for (const FilterRow& row : rows)
    if (!knownRelation(row.relation)) return FilterCheck::Relations;
  for (FilterRow& row : rows)
    if (row.connective != '&' && row.connective != 'U') row.connective = '&';
  // Must follow the loop, which would turn the blank of the last row into '&'.
  if (!rows.empty()) rows.back().connective = ' ';
  return FilterCheck::Ok;
}

std::string filterText(const std::vector<FilterRow>& rows, const std::vector<FilterField>& fields,
                       bool caseSensitive) {
  std::string text;
  for (size_t i = 0; i < rows.size(); ++i) {
    const FilterRow& row = rows[i];
    const FilterField field =
        row.field >= 1 && size_t(row.field) <= fields.size() ? fields[size_t(row.field - 1)] : FilterField{};
    text += row.left + comparisonText(row, field, caseSensitive) + row.right;
    if (i + 1 < rows.size()) text += row.connective == 'U' ? ".or." : ".and.";
  }
  return text;
}

std::function<bool()> filterPredicate(const std::vector<FilterRow>& rows,
                                      const std::vector<FilterField>& fields, bool caseSensitive) {
  // Without rows the returned function is empty, so the caller must test it before calling.
  if (rows.empty()) return nullptr;
  // The rows are copied and shared with the returned function, so it outlives the caller's list
  // and does not notice later edits to it.
  auto compiled = std::make_shared<std::vector<CompiledRow>>();
  for (const FilterRow& row : rows) {
    if (row.field < 1 || size_t(row.field) > fields.size())
      rt::throwError(rt::ErrorObject::make(rt::ErrorCode::Arg, "pole warunku poza listą pól"_cp852, "FILTR"));
    compiled->push_back({row, rt::compileOrRaise(fields[size_t(row.field - 1)].expression)});
  }
  std::shared_ptr<Node> tree = TreeBuilder(rows).build();
  // With at least one row present, a null tree can only come from the parentheses.
  if (!tree)
    rt::throwError(rt::ErrorObject::make(rt::ErrorCode::Arg, "błędne ustawienie nawiasów"_cp852, "FILTR"));
  return [compiled, tree, caseSensitive] { return evaluate(*tree, *compiled, caseSensitive); };
}

std::string rowValueText(const FilterRow& row, const FilterField& field) {
  // The field's picture is meant for the date, not for the month number held here.
  if (monthRow(row)) return rt::TRANSFORM(row.value, "99");
  if (row.type == 'M' || field.picture.empty()) return std::string(row.value.textOr());
  return rt::TRANSFORM(row.value, field.picture);
}

rt::Value FLT2NPOCZ(const std::vector<FilterRow>& rows, const std::vector<FilterField>& fields) {
  rt::ArrayRef lines = rt::Array::make();
  for (const FilterRow& row : rows) {
    const FilterField field =
        row.field >= 1 && size_t(row.field) <= fields.size() ? fields[size_t(row.field - 1)] : FilterField{};
    std::string words;
    // The words depend on the type as well, since "$ " reads differently for text and for dates. A
    // row with "(", field Miasto, "= ", Radom and '&' becomes "(Miasto równe Radom i".
    for (const RelationChoice& c : relationChoices(row.type))
      if (c.relation == row.relation) words = rt::ALLTRIM(c.text.substr(2));
    std::string line = row.left + rt::TRIM(field.name) + " " + words + " " +
                       rt::ALLTRIM(rowValueText(row, field)) + row.right;
    if (row.connective == '&') line += " i";
    if (row.connective == 'U') line += " lub";
    lines->add(rt::Value(line));
  }
  return rt::Value(lines);
}

std::string encodeFilterRow(const FilterRow& row) {
  std::string value;
  switch (valueLetter(row)) {
    case 'N':
      value = rt::STR(row.value);
      break;
    case 'D':
      value = rt::DTOC(row.value.isDate() ? row.value.date() : rt::Date());
      break;
    case 'L':
      value = row.value.isLogical() && row.value.logical() ? "T" : "F";
      break;
    default:
      value = std::string(row.value.textOr());
  }
  // Fixed columns, counted from 0: left parentheses 0-1, right 2-3, field number 4-5, connective
  // 6, relation 7-8, type letter 9, value from 10 on. Field 3 with "(", '&', "= " and the text
  // Radom gives "(    3&= CRadom". Only two parentheses a side and two digits of field number fit,
  // and decodeFilterRow reads the same columns.
  return rt::PADR(row.left, 2) + rt::PADR(row.right, 2) + rt::PADL(std::to_string(row.field), 2) +
         row.connective + rt::PADR(row.relation, 2) + valueLetter(row) + value;
}

std::optional<FilterRow> decodeFilterRow(const rt::Value& encoded, const std::vector<FilterField>& fields) {
  // Ten characters are the fixed columns; the value after them may be empty.
  if (!encoded.isText() || encoded.text().size() < 10) return std::nullopt;
  const std::string& s = encoded.text();
  FilterRow row;
  row.left = rt::TRIM(s.substr(0, 2));
  row.right = rt::TRIM(s.substr(2, 2));
  if (row.left.find_first_not_of('(') != std::string::npos ||
      row.right.find_first_not_of(')') != std::string::npos)
    return std::nullopt;
  const std::string number = rt::ALLTRIM(s.substr(4, 2));
  // With one or two digits assured, stoi can neither throw nor overflow.
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  row.field = std::stoi(number);
  if (row.field < 1 || size_t(row.field) > fields.size()) return std::nullopt;
  row.connective = s[6];
  if (row.connective != '&' && row.connective != 'U' && row.connective != ' ') return std::nullopt;
  row.relation = s.substr(7, 2);
  if (!knownRelation(row.relation)) return std::nullopt;
  // The type comes from the field as it is now; the stored letter only tells how to read the value
  // and is compared with it at the end.
  row.type = filterFieldType(fields[size_t(row.field - 1)]);
  const char letter = s[9];
  const std::string value = s.substr(10);
  if (letter == 'N') {
    const std::string digits = rt::ALLTRIM(value);
    if (digits.empty() || digits.find_first_not_of("0123456789.-") != std::string::npos) return std::nullopt;
    row.value = rt::VAL(digits);
  } else if (letter == 'D') {
    const rt::Date d = rt::CTOD(value);
    // CTOD gives an empty date for blank and for wrong text alike. Whatever remains once dots and
    // blanks are gone shows that the text was wrong, while "  .  .  " stays a valid empty date.
    if (d.empty() && !rt::ALLTRIM(rt::STRTRAN(value, ".")).empty()) return std::nullopt;
    row.value = rt::Value(d);
  } else if (letter == 'L') {
    if (value != "T" && value != "F") return std::nullopt;
    row.value = rt::Value(value == "T");
  } else if (letter == 'C') {
    row.value = rt::Value(value);
  } else {
    return std::nullopt;
  }
  // The value must fit the field as it is now: a standard of another report is no filter here.
  if (row.relation == "$ " && !isText(row.type) && row.type != 'D') return std::nullopt;
  // A month condition must carry 'N' although its field is a date, which valueLetter takes care
  // of.
  if (valueLetter(row) != letter) return std::nullopt;
  return row;
}

// Reads DEW_FIL1, DEW_FIL2 and so on up to the first missing number or a "!" entry. No rows gives
// an empty list, whereas nullopt means that a row did not fit.
std::optional<std::vector<FilterRow>> decodeFilterRows(const std::vector<rt::MemVariable>& variables,
                                                       const std::vector<FilterField>& fields) {
  std::vector<FilterRow> rows;
  for (int n = 1; n <= kFilterRowsMax; ++n) {
    const std::string name = "DEW_FIL" + std::to_string(n);
    const rt::MemVariable* found = nullptr;
    for (const rt::MemVariable& v : variables)
      if (v.first == name) found = &v;
    if (!found) break;
    if (found->second.isText() && rt::ALLTRIM(found->second.text()) == "!") break;
    std::optional<FilterRow> row = decodeFilterRow(found->second, fields);
    // One bad row refuses the whole set, since leaving it out would change the condition and could
    // unbalance the parentheses.
    if (!row) return std::nullopt;
    rows.push_back(*row);
  }
  return rows;
}

// Answers the lines held before the call. An array replaces them with a new array of its items, a
// logical of either value clears them, and anything else only reads.
rt::Value JAKIFILTR(const rt::Value& lines) {
  rt::Value before = filterLines();
  if (lines.isArray()) filterLines() = rt::Value(std::make_shared<rt::Array>(lines.array()->items()));
  if (lines.isLogical()) filterLines() = {};
  return before;
}

// Unlike JAKIFILTR and SETFONT, this answers the state after the change.
bool WYDLIBSUM(const rt::Value& flag) {
  static bool summing = false;
  if (flag.isLogical()) summing = flag.logical();
  return summing;
}

// Answers the previous setting, so a caller can put it back later; a value that is not text
// changes nothing.
std::string SETFONT(const rt::Value& setting) {
  static std::string font = "N";
  std::string before = font;
  if (setting.isText()) font = setting.text();
  return before;
}

}  // namespace kvor
