// A table definition: what the catalogue knows of one table (files, alias, where its directory comes
// from, data class, indexes with their key texts, and the fields the table must have).  The program
// hands definitions around as positional arrays of nine members; TableDefinition is the typed form,
// and toValue/fromValue convert between the two.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rt/value.h"

namespace kvor {

// One index file: its file name (no directory), key text, unique flag and FOR text (empty: none).
struct IndexEntry {
  IndexEntry() = default;
  IndexEntry(std::string f, std::string k, bool u = false, std::string cond = {})
      : file(std::move(f)), key(std::move(k)), unique(u), forText(std::move(cond)) {}
  std::string file;
  std::string key;
  bool unique = false;
  std::string forText;
};

// A width or a count of decimals: a number, or the name of another field of the same table whose
// width (or decimals) it takes as the table has it.
struct Extent {
  int value = 0;
  std::string fieldName;  // non-empty: taken from that field
  Extent() = default;
  Extent(int v) : value(v) {}
  Extent(const char* name) : fieldName(name) {}
  bool byName() const { return !fieldName.empty(); }
};

// One field the table must have.  The initial value fills the field for every record when the
// opener adds it or widens it: a block, or an expression text compiled when first needed.
struct FieldSpec {
  FieldSpec() = default;
  FieldSpec(std::string n, char t, Extent l, Extent d, std::string init = {})
      : name(std::move(n)), type(t), len(std::move(l)), dec(std::move(d)), initText(std::move(init)) {}
  std::string name;
  char type = 'C';
  Extent len;
  Extent dec;
  std::string initText;    // expression evaluated in the new table's area; empty when none
  rt::BlockRef initBlock;  // used in place of initText when a caller gave a block
  bool hasInit() const { return initBlock || !initText.empty(); }
};

struct TableDefinition {
  int number = 0;  // also the work area the table occupies
  std::string alias;
  // Before preparation the name of a variable that may hold the directory; after it the directory.
  std::optional<std::string> directory;
  std::optional<std::string> defaultDirectory;
  std::string dbf;  // file name without directory
  std::optional<std::string> memo;
  std::optional<std::string> dataClass;
  std::vector<IndexEntry> indexes;
  std::vector<FieldSpec> fields;
};

// The nine-member array form.
rt::Value toValue(const TableDefinition& def);
// The typed form of a nine-member array; nothing for anything else.  Index entries may have two or
// three members (the rest absent), field entries four or five.
std::optional<TableDefinition> fromValue(const rt::Value& value);

// The block of a field's initial value (compiled from its text on first use; nullptr when none or
// when the text does not compile).
rt::BlockRef initialValueBlock(const FieldSpec& field);

}  // namespace kvor
