/*
 * Carries the chosen field pairs from the selection table to the target record. chosenRecords()
 * reads the pairs, and setTransferPairs() and transferPairs() pass them through the variables that
 * DirectionScope declares. For each item evaluatePairs() computes the values in the source area,
 * targetMatches() and valuesFit() check them against the target's current record and layout, and
 * writePairs() stores them. Values correspond to pairs by position.
 */
#include "tary/card_pairs.h"

#include "db/table.h"
#include "kvor/data/work_area_access.h"
#include "rt/compare.h"
#include "rt/cp852_literal.h"
#include "rt/error.h"
#include "rt/expression.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "tary/card_mapping.h"
#include "tary/register_kit.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

std::string trimmedField(db::Table& t, const char* field) {
  const int i = t.fieldIndex(field);
  return i < 0 ? std::string() : rt::ALLTRIM(t.get(i).textOr());
}

// Positions count from 1. A variable that is not an array, or one that is too short, yields empty
// text.
std::string textAt(const rt::Value& array, size_t i) {
  if (!array.isArray() || i > array.array()->size()) return {};
  return std::string(array.array()->at(i).textOr());
}

db::Table* targetTable() {
  db::WorkAreas& areas = kvor::workAreas();
  const int area = areas.aliasArea(targetAlias());
  return area > 0 ? areas.tableIn(area) : nullptr;
}

}  // namespace

std::vector<ChosenRecord> chosenRecords() {
  std::vector<ChosenRecord> out;
  db::Table* t = kvor::workAreas().tableIn(selectionNumber());
  if (!t) return out;
  // The position is kept and restored, so reading the pairs does not move a list the caller has on
  // this table.
  const uint32_t here = t->recNo();
  const bool toCard = towardsCard();
  for (t->goTop(); !t->eof(); t->skip(1)) {
    if (t->deleted()) continue;
    ChosenRecord r;
    r.source = trimmedField(*t, "FIELD_NAME");
    r.description = trimmedField(*t, "NAZWA_POLA");
    const std::string target = trimmedField(*t, "POLE_WYJ");
    // A pair names its fields by table and not by direction. Source CENADB with target CENAHB
    // towards the card file, and source CENAHB with target CENADB the other way, both give
    // priceField CENADB and cardField CENAHB.
    r.pair.priceField = toCard ? r.source : target;
    r.pair.cardField = toCard ? target : r.source;
    r.pair.expression = sourceText(trimmedField(*t, "WYR"), r.source);
    out.push_back(r);
  }
  t->goTo(here);
  return out;
}

// The three arrays run in parallel and ILPOL holds their common length, so all four must be
// replaced together.
void setTransferPairs(const std::vector<TransferPair>& pairs) {
  rt::ArrayRef prices = rt::Array::make(pairs.size()), cards = rt::Array::make(pairs.size()),
               expressions = rt::Array::make(pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    prices->at(i + 1) = rt::Value(pairs[i].priceField);
    cards->at(i + 1) = rt::Value(pairs[i].cardField);
    expressions->at(i + 1) = rt::Value(pairs[i].expression);
  }
  rt::Variables::assign("ILPOL", rt::Value(static_cast<int>(pairs.size())));
  rt::Variables::assign("TABPOL1", rt::Value(prices));
  rt::Variables::assign("TABPOL2", rt::Value(cards));
  rt::Variables::assign("TABWYR", rt::Value(expressions));
}

std::vector<TransferPair> transferPairs() {
  const int count = static_cast<int>(rt::Variables::get("ILPOL").numOr(0));
  const rt::Value prices = rt::Variables::get("TABPOL1"), cards = rt::Variables::get("TABPOL2"),
                  expressions = rt::Variables::get("TABWYR");
  std::vector<TransferPair> out;
  for (int i = 1; i <= count; ++i)
    out.push_back({textAt(prices, size_t(i)), textAt(cards, size_t(i)), textAt(expressions, size_t(i))});
  return out;
}

const std::string& targetField(const TransferPair& pair) {
  return towardsCard() ? pair.cardField : pair.priceField;
}

// On failure the values stop before the pair that failed, so they are usable only when the result
// is true. The selected area is restored either way.
bool evaluatePairs(const std::vector<TransferPair>& pairs, std::vector<rt::Value>& values) {
  values.clear();
  db::WorkAreas& areas = kvor::workAreas();
  const int previous = areas.selected();
  if (const int source = areas.aliasArea(sourceAlias()); source > 0) areas.select(source);
  bool ok = true;
  for (const TransferPair& pair : pairs) {
    rt::ExpressionRef e = rt::compileExpression(pair.expression, rt::ExprMode::Restricted);
    rt::Value v;
    if (!e || rt::guarded([&] { v = e->eval(); })) {
      ok = false;
      break;
    }
    values.push_back(v);
  }
  areas.select(previous);
  return ok;
}

// A missing field or a comparison that raises an error counts as a difference. With no pairs at
// all the result is true.
bool targetMatches(const std::vector<TransferPair>& pairs, const std::vector<rt::Value>& values) {
  db::Table* t = targetTable();
  if (!t) return false;
  for (size_t i = 0; i < pairs.size() && i < values.size(); ++i) {
    const int f = t->fieldIndex(targetField(pairs[i]));
    if (f < 0) return false;
    bool equal = false;
    if (rt::guarded([&] { equal = rt::valuesEqual(t->get(f), values[i], false); }) || !equal) return false;
  }
  return true;
}

// Returns the first obstacle found, or empty text. Trailing blanks do not count: in a field of 13,
// a text of 15 characters ending in two blanks fits, while 14 characters ending in a letter do
// not.
std::string valuesFit(const std::vector<TransferPair>& pairs, const std::vector<rt::Value>& values) {
  db::Table* t = targetTable();
  if (!t) return "Brak zbioru " + targetAlias();
  for (size_t i = 0; i < pairs.size() && i < values.size(); ++i) {
    const int f = t->fieldIndex(targetField(pairs[i]));
    if (f < 0) return "Brak pola " + targetField(pairs[i]);
    const db::FieldDesc& field = t->layout().fields()[size_t(f)];
    // A text is cut to its field when stored: one longer than the field would lose its end.
    if (field.type == 'C' && values[i].isText() && int(rt::RTRIM(values[i].text()).size()) > field.len)
      return "Za długi tekst w polu "_cp852 + field.name + ";należy poprawić strukturę bazy"_cp852;
    if (std::string message = numberFits(field, values[i]); !message.empty()) return message;
  }
  return {};
}

// Neither locks, checks nor commits: the caller holds the record, has run valuesFit() on the same
// values and commits afterwards. When two pairs share a target field, the later value stands.
void writePairs(const std::vector<TransferPair>& pairs, const std::vector<rt::Value>& values) {
  db::Table* t = targetTable();
  if (!t) return;
  for (size_t i = 0; i < pairs.size() && i < values.size(); ++i)
    if (const int f = t->fieldIndex(targetField(pairs[i])); f >= 0) t->put(f, values[i]);
}

}  // namespace tary
