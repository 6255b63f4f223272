/*
 * Turns the filled fields of a search dialog into condition texts and a seek value. scoreFields
 * reads and weighs the fields and picks a winner, UST_WH makes the seek value and the WHILE text
 * from that winner, UST_FOR joins the other fields into the FOR text, and UST_CZAKRES describes
 * the criteria for the user. Fields and values count from 0 but entries from 1, so field i belongs
 * to entry i + 1, and a range start takes the next field as its end; the three lists must
 * therefore keep the same order. Helpers for list columns and pattern matching stand beside them.
 */
#include "kvor/registers/search_conditions.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "db/work_areas.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/buttons.h"
#include "rt/dates.h"
#include "rt/expression.h"
#include "rt/numbers.h"
#include "rt/quote.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/transform.h"

namespace kvor {

namespace {

// The check-box and radio-button texts and what they stand for in a condition.
struct ButtonText {
  std::string shown;
  const char* value;
};
// An unticked box stands for ".f.", a text that restricts the search, whereas an unselected radio
// button stands for an empty text and restricts nothing.
const ButtonText kButtonTexts[] = {
    {"[ ]", ".f."}, {"[X]", ".t."}, {"( )", ""}, {std::string("(") + char(254) + ")", ".t."}};

// The end of a range left empty reaches past every date.
rt::Date farDate() { return rt::STOD("20991231"); }

std::string textOf(const rt::Value& v) { return valueText(v); }

// Recognises only texts, such as those the button table gives; a real logical value is handled
// separately by literalOf.
bool isLogicalLiteral(const rt::Value& v) {
  if (!v.isText()) return false;
  std::string t = rt::LOWER(rt::ALLTRIM(v.text()));
  return t == ".t." || t == ".f.";
}

// The literal of a value in a comparison: a number as a number, a logical literal as itself, a
// logical as .T./.F., anything else as its trimmed text.
std::string literalOf(const rt::Value& v) {
  if (v.isNumber()) return numberLiteral(v.num());
  if (isLogicalLiteral(v)) return rt::LOWER(rt::ALLTRIM(v.text()));
  if (v.isLogical()) return v.logical() ? ".t." : ".f.";
  return textLiteral(rt::TRIM(textOf(v)));
}

// An empty value means there is nothing to seek. A number keeps its type, and everything else
// becomes text without trailing blanks, so "AB   " seeks by "AB".
std::optional<rt::Value> seekOf(const rt::Value& v) {
  if (!isCriterion(v)) return std::nullopt;
  if (v.isNumber()) return v;
  return rt::Value(rt::TRIM(textOf(v)));
}

std::string join(const std::vector<std::string>& pieces) {
  std::string out;
  for (const std::string& p : pieces) out += (out.empty() ? "" : ".and.") + p;
  // With no pieces the condition is ".t.", which accepts every record and is still a valid
  // expression to append to.
  return out.empty() ? ".t." : out;
}

// The parentheses keep an .or. inside the text together: without them "a.or.b" joined to ".and.c"
// would be read as a or (b and c).
std::string grouped(const std::string& text) { return "(" + text + ")"; }

// The expression a condition compares: member 7 when given, else member 1.
std::string conditionExpression(const rt::ArrayRef& entry, const std::string& alias,
                                ExpressionRewrite rewrite) {
  // A blank own condition counts as not given. The entry must not be null; callers check that or
  // rely on a winner having one.
  const rt::Value& own = entry->get(kEntryCondition);
  std::string e = own.isText() && !rt::TRIM(own.text()).empty()
                      ? own.text()
                      : std::string(entry->get(kEntryExpression).textOr());
  return rewrite ? rewrite(e, alias) : e;
}

// Takes an unsigned char because isalnum is undefined for the negative values a plain char can
// have above 127.
bool isIdentifierByte(unsigned char c) { return std::isalnum(c) || c == '_'; }

}  // namespace

std::string valueText(const rt::Value& v) {
  if (v.isText()) return v.text();
  if (v.isNumber()) return rt::ALLTRIM(rt::STR(v));
  if (v.isDate()) return rt::DTOC(v.date());
  if (v.isLogical()) return v.logical() ? ".T." : ".F.";
  return {};
}

// --- the small helpers ---

bool MYLIKE(std::string_view pattern, std::string_view text) {
  // One pass with a single point to go back to: the last "*" and where its run ended.
  size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    // "?" stands for exactly one byte. When a later byte fails, the last "*" takes one byte more
    // and matching resumes behind it: "*ab" against "aab" first tries at 0, fails at the second
    // "a", and succeeds from 1.
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The whole pattern must be used up, apart from closing "*" signs, which may stand for nothing:
  // "a*" matches "a", but "ab" does not.
  return p == pattern.size();
}

std::string CZYSTE(std::string_view text) {
  auto junk = [](char c) {
    unsigned char b = static_cast<unsigned char>(c);
    return b <= 32 || b >= 168;
  };
  // Only the two ends are cut; such bytes between kept ones stay, and a text made of nothing else
  // comes out empty.
  size_t first = 0, last = text.size();
  while (first < last && junk(text[first])) ++first;
  while (last > first && junk(text[last - 1])) --last;
  return std::string(text.substr(first, last - first));
}

rt::Value MAXTRIM(const rt::Value& value) {
  // Trailing blanks become bytes of 255 at the same length, so the text can serve as the upper end
  // of a range: every text of that length beginning with "AB" sorts no higher than the filled
  // "AB".
  if (value.isText()) return rt::Value(rt::PADR(rt::RTRIM(value.text()), value.text().size(), char(255)));
  if (value.isDate() && value.date().empty()) return rt::Value(farDate());
  return value;
}

double PR_WYP(const rt::Value& value) {
  std::string text;
  if (value.isText())
    text = value.text();
  else if (value.isDate())
    text = rt::DTOC(value.date());
  else
    return 0;
  if (text.empty()) return 0;
  // The filled share of the field: "AB" in a field of 8 gives 0.25. The check above prevents a
  // division by zero for an empty text.
  return static_cast<double>(rt::TRIM(text).size()) / static_cast<double>(text.size());
}

int BROW_DLUGOSC(const rt::Value& heading, const rt::Value& expression, const rt::Value& picture) {
  int width = 0;
  if (expression.isText()) {
    // The width is measured on the current record's value; a value of no handled type leaves the
    // heading's length to decide.
    rt::Value v = rt::evalText(expression.text(), rt::ExprMode::Restricted);
    if (v.isText())
      width = static_cast<int>(v.text().size());
    else if (v.isNumber())
      width = static_cast<int>(
          (picture.isText() && !picture.text().empty() ? rt::TRANSFORM(v, picture.text()) : rt::STR(v))
              .size());
    else if (v.isDate())
      width = static_cast<int>(rt::DTOC(v.date()).size());
    else if (v.isLogical())
      width = 1;
  }
  return std::max(width, static_cast<int>(heading.textOr().size()));
}

void TWORZDEF(const rt::Value& columns, rt::Value& block, rt::Value& heading) {
  std::vector<std::pair<std::string, std::string>> shown;  // expression, picture
  std::string head;
  if (columns.isArray())
    for (const rt::Value& c : columns.array()->items()) {
      if (!c.isArray()) continue;
      std::string title(c.array()->get(1).textOr());
      std::string expression(c.array()->get(2).textOr());
      rt::Value v = rt::evalText(expression, rt::ExprMode::Restricted);
      long width = v.isNumber() ? static_cast<long>(v.num()) : static_cast<long>(textOf(v).size());
      head += " " + rt::PADR(title, std::max<long>(width, static_cast<long>(title.size())));
      shown.emplace_back(expression, std::string(c.array()->get(3).textOr()));
    }
  heading = rt::Value(head);
  // The block keeps copies of the texts and evaluates them at each call, so one block serves every
  // row by showing whichever record is current.
  block = rt::Value(rt::makeBlock([shown](rt::Args&) {
    std::string line;
    for (const auto& [expression, picture] : shown) {
      rt::Value v = rt::evalText(expression, rt::ExprMode::Restricted);
      if (!line.empty()) line += " ";
      line += v.isNumber() && !picture.empty() ? rt::TRANSFORM(v, picture) : textOf(v);
    }
    return rt::Value(line);
  }));
}

bool ZAM_PODP(const rt::Value& expression, const rt::Value& columns, bool first) {
  if (!columns.isArray() || !expression.isText()) return false;
  rt::Array& list = *columns.array();
  std::string wanted = rt::UPPER(rt::ALLTRIM(expression.text()));
  for (size_t i = 1; i <= list.size(); ++i) {
    const rt::Value& c = list.get(i);
    if (!c.isArray() || rt::UPPER(rt::ALLTRIM(c.array()->get(2).textOr())) != wanted) continue;
    // A copy is needed because c refers to an element of the list, which the erase below removes.
    rt::Value column = c;
    if (column.array()->size() < 4) column.array()->resize(4);
    column.array()->at(4) = rt::Value(true);
    // The matched column goes to place 1 when asked for, when it is alone or when it is there
    // already, else to place 2: the third column moves to 2 and the second becomes third. The
    // target is never behind the old place, so erasing first does not shift it.
    size_t target = first || list.size() == 1 || i == 1 ? 1 : 2;
    std::vector<rt::Value>& items = list.items();
    items.erase(items.begin() + static_cast<long>(i - 1));
    items.insert(items.begin() + static_cast<long>(target - 1), column);
    return true;
  }
  return false;
}

void UST_ZAKRES(const rt::Value& entry, int position, const rt::Value& values, const rt::Value& ranges) {
  if (!ranges.isArray() || !values.isArray()) return;
  rt::Value value = values.array()->get(static_cast<size_t>(position));
  rt::Array& list = *ranges.array();
  bool rangeStart = entry.isArray() && entry.array()->get(kEntryRangeStart).logicalOr(false);
  // An entry marked as a range start completes the pair added last. Without such a pair, or
  // without the mark, the value opens a new pair whose end stays empty.
  if (rangeStart && !list.empty() && list.at(list.size()).isArray()) {
    rt::Array& last = *list.at(list.size()).array();
    if (last.size() < 2) last.resize(2);
    last.at(2) = value;
  } else {
    list.add(rt::arrayOf({value, rt::Value()}));
  }
}

int MAXWORKAREA() {
  // Searches downwards, so the first area in use is the highest one; 0 means that none is in use.
  for (int area = 255; area >= 1; --area)
    if (workAreas().used(area)) return area;
  return 0;
}

// --- entries and values ---

rt::ArrayRef searchEntry(const rt::Value& entries, size_t position) {
  // Positions count from 1. Null stands for a missing list or an entry that is no array, and
  // normalisedWeight and isRangeStart accept it.
  if (!entries.isArray()) return nullptr;
  const rt::Value& e = entries.array()->get(position);
  return e.isArray() ? e.array() : nullptr;
}

double normalisedWeight(const rt::ArrayRef& entry) {
  if (!entry) return 0;
  double weight = entry->get(kEntryWeight).numOr(0);
  // An entry without an order gets weight 0, and scoreFields never lets a weight of 0 win, so no
  // seek is built on it.
  if (weight <= 0 || entry->get(kEntryOrder).numOr(0) <= 0) return 0;
  return weight >= kWeightKeepOrder && weight == kWeightKeepOrder ? kWeightKeepOrder : 1;
}

bool isRangeStart(const rt::ArrayRef& entry) {
  return entry && entry->get(kEntryRangeStart).logicalOr(false);
}

rt::Value UST_WYJ(const ui::Get& field, const rt::ArrayRef& entry, bool rangeEnd) {
  int type = buttonType(field);
  rt::Value v =
      type == kButtonDropDown || type == kButtonCombo ? cargoSlot(field, kSlotButtonValue) : field.varGet();
  // The end of a range is left out of the button translation, so its text stays as typed.
  if (v.isText() && !rangeEnd) {
    for (const ButtonText& b : kButtonTexts)
      if (v.text() == b.shown) {
        v = rt::Value(b.value);
        break;
      }
  } else if (v.isDate()) {
    // A range end left empty becomes the far date, which keeps the range open upwards; either way
    // the date goes on as text.
    v = rt::Value(rangeEnd && v.date().empty() ? rt::DTOC(farDate()) : rt::DTOC(v.date()));
  }
  if (entry && entry->get(kEntryTransform).isArray()) {
    rt::ArrayRef transform = entry->get(kEntryTransform).array();
    // The entry's own transformation comes last and sees the translated value, together with its
    // first member; its result is what the conditions use.
    if (transform->get(2).isBlock()) v = transform->get(2).block()->call(v, transform->get(1));
  }
  return v;
}

// A number of 0, a blank text and a logical false are empty and restrict nothing, while the text
// ".f." is not empty and does restrict.
bool isCriterion(const rt::Value& value) { return !rt::EMPTY(value); }

bool hasWildcard(const rt::Value& value) {
  return value.isText() && value.text().find_first_of("?*") != std::string::npos;
}

SearchCriteria scoreFields(const std::vector<ui::GetRef>& fields, const rt::Value& entries) {
  SearchCriteria c;
  for (size_t i = 0; i < fields.size(); ++i) {
    rt::ArrayRef entry = searchEntry(entries, i + 1);
    // Entry i, counted from 1, is the one before this field's own, so this asks whether the
    // previous field started a range.
    bool rangeEnd = i > 0 && isRangeStart(searchEntry(entries, i));
    rt::Value v = UST_WYJ(*fields[i], entry, rangeEnd);
    double weight = normalisedWeight(entry);
    // A fuller field is taken as more selective: with a base weight of 1, five characters in a
    // field of ten give 1.5. The start of a range keeps its base weight however much of it is
    // filled.
    if (!isRangeStart(entry)) weight *= 1 + PR_WYP(v);
    c.values.push_back(v);
    c.weights.push_back(weight);
    // A pattern cannot be sought in an index, so it never wins. The comparison is strict, so among
    // equal weights the earliest field stays the winner.
    if (weight > 0 && !hasWildcard(v) && (c.winner < 0 || weight > c.weights[static_cast<size_t>(c.winner)]))
      c.winner = static_cast<int>(i);
  }
  return c;
}

// --- the condition texts ---

std::string textLiteral(std::string_view text) { return rt::quoteText(text); }

std::string numberLiteral(double value) { return rt::quoteNumber(value); }

std::string toSecondArea(std::string_view text, std::string_view alias) {
  const std::string wanted = rt::UPPER(std::string(alias) + "->");
  std::string out;
  // Blanks are not recorded here, so a bracket separated from its array name by blanks is still
  // seen as an index.
  char lastSignificant = ' ';
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    // A "[" opens a quoted text only where a value may begin; after a name, ")" or "]" it is an
    // index, as in a[1], and its contents are still rewritten.
    bool bracketText = c == '[' && !isIdentifierByte(static_cast<unsigned char>(lastSignificant)) &&
                       lastSignificant != ')' && lastSignificant != ']';
    if (c == '"' || c == '\'' || bracketText) {
      char close = c == '[' ? ']' : c;
      size_t end = text.find(close, i + 1);
      // A text without its closing sign runs to the end, so nothing behind it is rewritten.
      end = end == std::string_view::npos ? text.size() : end + 1;
      out.append(text.substr(i, end - i));
      lastSignificant = close;
      i = end;
      continue;
    }
    // The alias must start a name: with alias UZ, "uz->NR" becomes "TTMMPP->NR", but "XUZ->NR"
    // stays as it is.
    bool boundary = i == 0 || !isIdentifierByte(static_cast<unsigned char>(text[i - 1]));
    if (!alias.empty() && boundary && rt::UPPER(text.substr(i, wanted.size())) == wanted) {
      out += "TTMMPP->";
      i += wanted.size();
      lastSignificant = '>';
      continue;
    }
    out += c;
    if (c != ' ') lastSignificant = c;
    ++i;
  }
  return out;
}

WhileAndSeek UST_WH(const rt::Value& entries, const SearchCriteria& criteria, const std::string& alias,
                    ExpressionRewrite rewrite) {
  WhileAndSeek out;
  if (criteria.winner < 0) return out;
  const size_t w = static_cast<size_t>(criteria.winner);
  rt::ArrayRef entry = searchEntry(entries, w + 1);
  // The entry exists here, since only an entry with a weight above 0 can win.
  const std::string e = conditionExpression(entry, alias, rewrite);
  auto value = [&](size_t i) { return i < criteria.values.size() ? criteria.values[i] : rt::Value(); };
  // For NR from 10 to 20 the seek value is 10, the WHILE text is NR<=20 and the scan condition
  // holds both bounds, for a scan that does not start from a seek. An empty start gives no seek
  // value, and an empty end gives no WHILE text.
  auto range = [&](const rt::Value& start, const rt::Value& end) {
    std::vector<std::string> scan;
    if (isCriterion(start)) scan.push_back(e + ">=" + literalOf(start));
    if (isCriterion(end)) {
      out.whileText = e + "<=" + literalOf(end);
      scan.push_back(out.whileText);
    }
    out.seek = seekOf(start);
    out.scanCondition = scan.empty() ? "" : join(scan);
  };
  // Either end of a range can win; both branches pass the same pair, so the result does not depend
  // on which one did.
  if (isRangeStart(entry)) {
    range(value(w), value(w + 1));
  } else if (w > 0 && isRangeStart(searchEntry(entries, w))) {
    // An ordinary winner left empty falls through every branch and yields neither a seek nor a
    // condition.
    range(value(w - 1), value(w));
  } else if (isCriterion(value(w))) {
    out.whileText = e + "=" + literalOf(value(w));
    out.seek = seekOf(value(w));
    out.scanCondition = out.whileText;
  }
  return out;
}

std::string UST_FOR(const rt::Value& entries, const SearchCriteria& criteria,
                    const std::vector<ui::GetRef>& fields, const std::string& extra, const std::string& alias,
                    ExpressionRewrite rewrite) {
  std::vector<std::string> pieces;
  auto value = [&](size_t i) { return i < criteria.values.size() ? criteria.values[i] : rt::Value(); };
  const size_t count = criteria.values.size();
  for (size_t i = 0; i < count; ++i) {
    rt::ArrayRef entry = searchEntry(entries, i + 1);
    if (!entry) continue;
    const bool start = isRangeStart(entry);
    const bool winner = static_cast<int>(i) == criteria.winner;
    // When the range's end won, UST_WH has used the start too, so the whole pair is skipped here.
    const bool endWins = start && static_cast<int>(i + 1) == criteria.winner;
    if (winner || endWins) {
      if (start) ++i;  // the range's end is in the WHILE condition as well
      continue;
    }
    if (entry->get(kEntryConditionBlock).isBlock()) {
      // The entry's block writes its own condition from the field's value and the converted one; a
      // blank answer adds nothing. The index check covers a list of fields shorter than the
      // values.
      rt::Value own = entry->get(kEntryConditionBlock)
                          .block()
                          ->call(i < fields.size() ? fieldValue(fields[i]) : rt::Value(), value(i));
      std::string text = rt::TRIM(textOf(own));
      if (!text.empty()) pieces.push_back(grouped(rewrite ? rewrite(text, alias) : text));
      continue;
    }
    const std::string e = conditionExpression(entry, alias, rewrite);
    const rt::Value& v = value(i);
    if (start) {
      const rt::Value end = value(i + 1);
      // The end is consumed together with its start; otherwise the next turn would add it again as
      // an equality.
      ++i;
      // A logical literal has no meaningful bounds, so it is compared for equality and the range's
      // end is ignored.
      if (isCriterion(v) && isLogicalLiteral(v)) {
        pieces.push_back(e + "=" + literalOf(v));
        continue;
      }
      if (isCriterion(v)) pieces.push_back(e + ">=" + literalOf(v));
      if (isCriterion(end)) pieces.push_back(e + "<=" + literalOf(end));
      continue;
    }
    if (!isCriterion(v)) continue;
    // The field is trimmed before matching, since padding would defeat a pattern such as "*AB"
    // that must end with the text. The condition calls MYLIKE by name, so registerSearchRoutines
    // must have run before it is evaluated.
    if (hasWildcard(v))
      pieces.push_back("MYLIKE(" + literalOf(v) + ",RTRIM(" + e + "))");
    else
      pieces.push_back(e + "=" + literalOf(v));
  }
  std::string condition = join(pieces);
  std::string more = rt::TRIM(extra);
  // The extra condition is always appended with .and., which works without other criteria too,
  // because the condition is then ".t." and not empty.
  if (!more.empty()) condition += ".and." + grouped(rewrite ? rewrite(more, alias) : more);
  return condition;
}

rt::Value UST_CZAKRES(const std::vector<rt::Value>& values, const std::vector<ui::GetRef>& fields) {
  rt::ArrayRef lines = rt::Array::make();
  std::string line;
  for (size_t i = 0; i < values.size() && i < fields.size(); ++i) {
    const rt::Value& v = values[i];
    // Values that restrict nothing are left out, and so is the bare ".t.".
    if (!isCriterion(v) || (v.isText() && rt::TRIM(v.text()) == ".t.")) continue;
    line += CZYSTE(fieldPrompt(*fields[i])) + " " + CZYSTE(textOf(v)) + " ";
    // A line is closed once it has passed 50 characters, not before, so lines can be longer than
    // that; no criterion is split between two.
    if (line.size() > 50) {
      lines->add(rt::Value(line));
      line.clear();
    }
  }
  // The result has two forms: plain text while no line was closed, possibly empty, and an array of
  // lines otherwise. Callers must handle both.
  if (lines->empty()) return rt::Value(line);
  if (!line.empty()) lines->add(rt::Value(line));
  return rt::Value(lines);
}

void registerSearchRoutines() {
  // The routines registered here have no side effects, which the pure flag states; one that moved
  // a record or set a variable would not belong among them.
  rt::defineRoutine(
      "MYLIKE", [](rt::Args& a) { return rt::Value(MYLIKE(a[0].textOr(), a[1].textOr())); },
      rt::kRoutinePure);
  rt::defineRoutine(
      "CZYSTE", [](rt::Args& a) { return rt::Value(CZYSTE(a[0].textOr())); }, rt::kRoutinePure);
  rt::defineRoutine(
      "MAXTRIM", [](rt::Args& a) { return MAXTRIM(a[0]); }, rt::kRoutinePure);
  rt::defineRoutine(
      "PR_WYP", [](rt::Args& a) { return rt::Value(PR_WYP(a[0]), 2); }, rt::kRoutinePure);
}

}  // namespace kvor
