/*
 * Compiles an index's key and FOR texts once, then evaluates them for record after record. Record
 * keys and seek values both end in keyBytes, which picks the encoding by the value's type, so the
 * two differ only in whether text is padded. Text and number keys depend on the shape, so it must
 * be set, by the constructor or setShape, before keys are made.
 */
#include "db/index_key.h"

#include "db/ntx_format.h"
#include "db/ntx_key.h"
#include "db/table_error.h"
#include "rt/cp852_literal.h"
#include "rt/numbers.h"
#include "rt/text.h"

using namespace rt::cp852_literals;

namespace db {
namespace {

using rt::ErrorCode;

rt::ExpressionRef compileText(std::string_view text, rt::ExprMode mode) {
  rt::ErrorRef error;
  rt::ExpressionRef e = rt::compileExpression(text, mode, &error);
  if (!e) rt::throwError(error ? error : rt::ErrorObject::make(ErrorCode::Syntax, "Błąd składni"_cp852));
  return e;
}

// True for an empty text too, so a FOR text of nothing but spaces means no condition.
bool blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// The field a key text names when it is nothing but a field name (FIELD-> allowed in front).
std::string bareFieldName(std::string_view keyText) {
  // For example " field->price " becomes "PRICE"; an expression such as "A+B" stays whole.
  std::string t = rt::upperAscii(keyText);
  t.erase(0, t.find_first_not_of(' '));
  t.erase(t.find_last_not_of(' ') + 1);
  if (t.rfind("FIELD->", 0) == 0) t.erase(0, 7);
  return t;
}

}  // namespace

// Members initialize in declaration order, so when both texts are bad the key's error is the one
// raised.
IndexKey::IndexKey(std::string_view keyText, std::string_view forText, rt::ExprMode mode, KeyShape shape)
    : key_(compileText(keyText, mode)),
      for_(blank(forText) ? nullptr : compileText(forText, mode)),
      shape_(shape) {}

std::string IndexKey::evaluate() const { return keyBytes(key_->eval(), shape_); }

bool IndexKey::included() const {
  if (!for_) return true;
  rt::Value v = for_->eval();
  if (!v.isLogical()) failTable(ErrorCode::DataType, "Warunek FOR nie jest wyrażeniem logicznym"_cp852, {});
  return v.logical();
}

std::string IndexKey::searchKey(const rt::Value& value) const { return keyBytes(value, shape_, false); }

std::string IndexKey::keyBytes(const rt::Value& value, KeyShape shape, bool pad) {
  if (value.isText()) {
    std::string_view t = value.text();
    // With size 10, "AB" becomes 10 bytes as a record key but stays 2 bytes as a seek value;
    // longer text is cut to 10 either way.
    return pad ? characterKey(t, shape.size) : std::string(t.substr(0, shape.size));
  }
  if (value.isNumber()) return numericKey(value.num(), shape.size, shape.decimals);
  if (value.isDate()) return dateKey(value.date());
  if (value.isLogical()) return value.logical() ? "T" : "F";
  failTable(ErrorCode::DataType, "Klucz indeksu typu, którego nie można indeksować"_cp852, {});
}

KeyShape IndexKey::shapeOf(const rt::Value& value, const Table& table, std::string_view keyText) {
  KeyShape s;
  if (value.isText()) {
    // Checked before the length is narrowed to 16 bits.
    if (value.text().empty() || value.text().size() > kNtxMaxKeySize)
      failTable(ErrorCode::DataWidth, "Długość klucza indeksu musi wynosić od 1 do 256"_cp852, {});
    s.size = uint16_t(value.text().size());
  } else if (value.isNumber()) {
    int f = table.fieldIndex(bareFieldName(keyText));
    // The field's declared width holds for every record, whereas STR below measures just this one
    // value.
    if (f >= 0 && table.layout().fields()[size_t(f)].type == 'N') {
      s.size = uint16_t(table.layout().fields()[size_t(f)].len);
      s.decimals = uint16_t(table.layout().fields()[size_t(f)].dec);
    } else {
      s.size = uint16_t(rt::STR(value).size());
      s.decimals = uint16_t(value.decimals());
    }
  } else if (value.isDate()) {
    s.size = 8;
  } else if (value.isLogical()) {
    s.size = 1;
  } else {
    failTable(ErrorCode::DataType, "Klucz indeksu typu, którego nie można indeksować"_cp852, {});
  }
  return s;
}

}  // namespace db
