// The chosen field pairs of a transfer: read from the selection table, kept in the direction's
// arrays TABPOL1 (price-list field), TABPOL2 (card-file field) and TABWYR (source expression), and
// evaluated, compared and written item by item.
#pragma once

#include <string>
#include <vector>

#include "rt/value.h"

namespace tary {

struct TransferPair {
  std::string priceField;
  std::string cardField;
  std::string expression;  // never empty: the source field through its alias when none was typed
};

// A record of the selection table that is chosen (not deleted).
struct ChosenRecord {
  std::string source;  // FIELD_NAME
  std::string description;
  TransferPair pair;
};

// The chosen records of the selection table in table order; the table stays where it was.
std::vector<ChosenRecord> chosenRecords();
// The pairs into ILPOL and the three arrays, and back.
void setTransferPairs(const std::vector<TransferPair>& pairs);
std::vector<TransferPair> transferPairs();

// The target's field of a pair in the running direction.
const std::string& targetField(const TransferPair& pair);

// The pairs' expressions evaluated in the source table's area, in pair order; false when one does
// not compile as outside data or fails.
bool evaluatePairs(const std::vector<TransferPair>& pairs, std::vector<rt::Value>& values);
// Whether every target field of the current target record already equals its value, compared as
// "=" does with exact comparison off (a text equals any value it begins with).  (SPRDAN, SPRDAN2)
bool targetMatches(const std::vector<TransferPair>& pairs, const std::vector<rt::Value>& values);
// Empty when every value can be stored whole in its target field (a text no longer than the field,
// trailing blanks aside; a number within its places); otherwise the message.
std::string valuesFit(const std::vector<TransferPair>& pairs, const std::vector<rt::Value>& values);
// Writes the values into the current target record, in pair order (a field named twice keeps the
// last value).  (ZAPIDAN, ZAPIDAN2)
void writePairs(const std::vector<TransferPair>& pairs, const std::vector<rt::Value>& values);

}  // namespace tary
