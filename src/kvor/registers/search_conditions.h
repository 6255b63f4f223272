// The search dialog's arithmetic: the value each field stands for, the weights that choose the index
// to seek in, the WHILE and FOR texts built from what was typed, the range description, and the
// small helpers of its browse columns.  Everything a user typed enters the condition texts as a
// literal that compiles back to exactly that value, never as code.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/value.h"
#include "ui/get.h"

namespace kvor {

// The members of an index-list entry (one per field of the dialog).
enum SearchEntryMember : int {
  kEntryExpression = 1,
  kEntryOrder = 2,
  kEntryRangeStart = 3,
  kEntryWeight = 4,
  kEntryRowBlock = 5,
  kEntryHeading = 6,
  kEntryCondition = 7,
  kEntryTransform = 8,
  kEntryConditionBlock = 9,
};

// A weight that always wins over the others and keeps the current index order.
inline constexpr double kWeightKeepOrder = 999999;

// The wildcard match: "?" stands for one character, "*" for any run; every other byte for itself.
// The whole text must match.  (MYLIKE)
bool MYLIKE(std::string_view pattern, std::string_view text);
// The text without leading and trailing bytes of code 32 or less or 168 or more.  (CZYSTE)
std::string CZYSTE(std::string_view text);
// A text with its trailing blanks turned into bytes 255 (so that it sorts after every key beginning
// with it); an empty date becomes 2099.12.31; anything else as it is.  (MAXTRIM)
rt::Value MAXTRIM(const rt::Value& value);
// The filled part of a text (trimmed length / length; a date as its text), 0 for other values.  (PR_WYP)
double PR_WYP(const rt::Value& value);
// The width of a browse column: the larger of the heading's length and the width of the
// expression's value under the picture.  (BROW_DLUGOSC)
int BROW_DLUGOSC(const rt::Value& heading, const rt::Value& expression, const rt::Value& picture);
// A block giving the columns' values joined by single blanks, and the heading over it.  (TWORZDEF)
void TWORZDEF(const rt::Value& columns, rt::Value& block, rt::Value& heading);
// Moves the column showing the expression to the front (behind the first column unless `first`, it
// is the only one or it is the first already) and freezes it; false when no column shows it.
// (ZAM_PODP)
bool ZAM_PODP(const rt::Value& expression, const rt::Value& columns, bool first);
// Appends {value, nothing} to the ranges, or for a range start sets the last pair's end.  (UST_ZAKRES)
void UST_ZAKRES(const rt::Value& entry, int position, const rt::Value& values, const rt::Value& ranges);
// The highest work area from 1 to 255 holding a table, 0 when none.  (MAXWORKAREA)
int MAXWORKAREA();

// The entry as an array, nothing for an entry that takes no part in conditions.
rt::ArrayRef searchEntry(const rt::Value& entries, size_t position);
// The entry's weight as the dialog counts it: 0, 1 or 999999.
double normalisedWeight(const rt::ArrayRef& entry);
// Whether the entry starts a range with the next field.
bool isRangeStart(const rt::ArrayRef& entry);

// The value of a field for the conditions: a drop-down's or combo box's value, else the field's
// variable, with check-box and radio texts read as logical literals, a date as its text and the
// entry's transform applied.  rangeEnd: the field ends a range.  (UST_WYJ)
rt::Value UST_WYJ(const ui::Get& field, const rt::ArrayRef& entry, bool rangeEnd);
// Whether the value counts as filled: a text that is not blank, a number other than 0.
bool isCriterion(const rt::Value& value);
// Whether the value is a text holding "?" or "*".
bool hasWildcard(const rt::Value& value);

// What one confirmation of the dialog asks for.
struct SearchCriteria {
  std::vector<rt::Value> values;  // one per field, UST_WYJ's value
  std::vector<double> weights;    // the weights of this try
  int winner = -1;                // the position (0-based) of the entry that seeks; -1 none
};

// The values and weights of the fields and the winning entry.
SearchCriteria scoreFields(const std::vector<ui::GetRef>& fields, const rt::Value& entries);

// Rewrites an expression text a program gave (never a user): e.g. the table's alias for the
// second copy of the table.  Nothing: the text stays.
using ExpressionRewrite = std::string (*)(std::string_view text, std::string_view alias);

// The WHILE text and the seek key from the winning entry (".t." and nothing without a winner).
// scanCondition receives the same selection as a condition that holds from the first key on, so
// that an index whose header keeps only key and FOR selects the same records when built again.
// (UST_WH)
struct WhileAndSeek {
  std::string whileText = ".t.";
  std::optional<rt::Value> seek;
  std::string scanCondition;  // empty: every record of the scan
};
WhileAndSeek UST_WH(const rt::Value& entries, const SearchCriteria& criteria, const std::string& alias = {},
                    ExpressionRewrite rewrite = nullptr);
// The FOR text of the entries that did not win (".t." when nothing is asked), followed by the extra
// condition.  The fields give the condition blocks their field.  (UST_FOR)
std::string UST_FOR(const rt::Value& entries, const SearchCriteria& criteria,
                    const std::vector<ui::GetRef>& fields, const std::string& extra = {},
                    const std::string& alias = {}, ExpressionRewrite rewrite = nullptr);

// The range description: the fields' prompts and values, broken into lines beyond 50 characters;
// a single text when no line was completed, else the list of lines.  (UST_CZAKRES)
rt::Value UST_CZAKRES(const std::vector<rt::Value>& values, const std::vector<ui::GetRef>& fields);

// A value as the dialog shows and describes it: text as it is, a number trimmed, a date by the date
// format, a logical as .T./.F., anything else empty.
std::string valueText(const rt::Value& v);

// Literals that compile back to exactly the value: a text in a delimiter it lacks (else a sum of
// pieces), a number with as many decimals as it needs.
std::string textLiteral(std::string_view text);
std::string numberLiteral(double value);

// alias->  becomes  TTMMPP->  outside the text literals of the expression, without regard to case.
std::string toSecondArea(std::string_view text, std::string_view alias);

// Registers MYLIKE (pure, for the conditions built here) and CZYSTE, MAXTRIM, PR_WYP by name.
void registerSearchRoutines();

}  // namespace kvor
