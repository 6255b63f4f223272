// An index's key and FOR texts compiled, and how a key value becomes the fixed-length bytes kept in
// the index file.  Evaluation reads the selected work area; the caller selects the index's area.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/table.h"
#include "rt/expression.h"
#include "rt/value.h"

namespace db {

// The size and decimals of the keys an index stores.
struct KeyShape {
  uint16_t size = 0;
  uint16_t decimals = 0;
};

class IndexKey {
 public:
  // Compiles both texts (an empty FOR text: every record is in).  Texts read from a file are compiled
  // restricted; a text that does not compile raises its error.
  IndexKey(std::string_view keyText, std::string_view forText, rt::ExprMode mode, KeyShape shape);

  const std::string& keyText() const { return key_->source(); }
  std::string forText() const { return for_ ? for_->source() : std::string(); }
  KeyShape shape() const { return shape_; }
  void setShape(KeyShape shape) { shape_ = shape; }
  rt::ExprMode mode() const { return key_->mode(); }

  // The key expression's value for the current record.
  rt::Value value() const { return key_->eval(); }

  // The key of the current record: character keys cut or padded to the key size, numbers as the
  // index file stores them, dates as YYYYMMDD, logicals T or F.
  std::string evaluate() const;
  // Whether the current record satisfies the FOR condition (a value that is not logical raises
  // DataType).
  bool included() const;
  // A seek value in the index's form: text as given (it matches as a prefix), other types as stored.
  std::string searchKey(const rt::Value& value) const;

  // The key of any value under a shape; a type that cannot be a key raises DataType.
  static std::string keyBytes(const rt::Value& value, KeyShape shape, bool pad = true);
  // The shape a new index takes from its first key value: the text's length; for a number the
  // width of the field when the key is a bare numeric field of the table, else the width STR gives.
  static KeyShape shapeOf(const rt::Value& value, const Table& table, std::string_view keyText);

 private:
  rt::ExpressionRef key_;
  rt::ExpressionRef for_;  // nullptr when every record is in
  KeyShape shape_;
};

}  // namespace db
