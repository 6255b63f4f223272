/*
 * Converts table definitions to positional arrays and back, and supplies the blocks for initial
 * values. Both directions must agree on the positions, which get() counts from 1. The round trip
 * changes form: toValue stores an initial value as a block, and fromValue restores that block
 * without the expression text.
 */
#include "kvor/data/table_definition.h"

#include "rt/expression.h"

namespace kvor {

namespace {

rt::Value optionalText(const std::optional<std::string>& s) { return s ? rt::Value(*s) : rt::Value(); }

std::optional<std::string> textOrNothing(const rt::Value& v) {
  if (v.isText()) return v.text();
  return std::nullopt;
}

rt::Value extentValue(const Extent& e) { return e.byName() ? rt::Value(e.fieldName) : rt::Value(e.value); }

// A text becomes a field name and anything else a number, with 0 for a value that is not numeric.
Extent extentOf(const rt::Value& v) {
  Extent e;
  if (v.isText())
    e.fieldName = v.text();
  else
    e.value = static_cast<int>(v.numOr(0));
  return e;
}

}  // namespace

rt::BlockRef initialValueBlock(const FieldSpec& field) {
  if (field.initBlock) return field.initBlock;
  if (field.initText.empty()) return nullptr;
  rt::ExpressionRef compiled = rt::compileExpression(field.initText);
  if (!compiled) return nullptr;
  // The block holds its own reference to the compiled expression and evaluates it on every call,
  // so the result can follow the current record.
  return rt::makeBlock([compiled](rt::Args&) { return compiled->eval(); });
}

rt::Value toValue(const TableDefinition& def) {
  rt::ArrayRef indexes = rt::Array::make();
  for (const IndexEntry& ix : def.indexes)
    indexes->add(
        rt::arrayOf({ix.file, ix.key, ix.unique, ix.forText.empty() ? rt::Value() : rt::Value(ix.forText)}));
  rt::ArrayRef fields = rt::Array::make();
  for (const FieldSpec& f : def.fields) {
    rt::ArrayRef row =
        rt::Array::of({f.name, std::string(1, f.type), extentValue(f.len), extentValue(f.dec)});
    // The fifth member is added only when there is a block, so a text that does not compile leaves
    // a row of four.
    if (rt::BlockRef block = initialValueBlock(f)) row->add(rt::Value(block));
    fields->add(rt::Value(row));
  }
  return rt::arrayOf({def.number, def.alias, optionalText(def.directory), optionalText(def.defaultDirectory),
                      def.dbf, optionalText(def.memo), optionalText(def.dataClass), rt::Value(indexes),
                      rt::Value(fields)});
}

std::optional<TableDefinition> fromValue(const rt::Value& value) {
  // Members beyond the ninth are ignored.
  if (!value.isArray() || value.array()->size() < 9) return std::nullopt;
  const rt::Array& a = *value.array();
  TableDefinition def;
  def.number = static_cast<int>(a.get(1).numOr(0));
  def.alias = std::string(a.get(2).textOr());
  def.directory = textOrNothing(a.get(3));
  def.defaultDirectory = textOrNothing(a.get(4));
  def.dbf = std::string(a.get(5).textOr());
  def.memo = textOrNothing(a.get(6));
  def.dataClass = textOrNothing(a.get(7));
  if (a.get(8).isArray())
    for (const rt::Value& row : a.get(8).array()->items()) {
      if (!row.isArray()) continue;
      const rt::Array& r = *row.array();
      def.indexes.push_back({std::string(r.get(1).textOr()), std::string(r.get(2).textOr()),
                             r.get(3).logicalOr(false), std::string(r.get(4).textOr())});
    }
  if (a.get(9).isArray())
    for (const rt::Value& row : a.get(9).array()->items()) {
      if (!row.isArray()) continue;
      const rt::Array& r = *row.array();
      FieldSpec f;
      f.name = std::string(r.get(1).textOr());
      // Only the first letter of the type counts, so "Numeric" would give N; an empty or non-text
      // type becomes C.
      f.type = r.get(2).textOr().empty() ? 'C' : r.get(2).text()[0];
      f.len = extentOf(r.get(3));
      f.dec = extentOf(r.get(4));
      if (r.get(5).isBlock()) f.initBlock = r.get(5).block();
      def.fields.push_back(std::move(f));
    }
  return def;
}

}  // namespace kvor
