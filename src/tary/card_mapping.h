// The field pairs of the transfers between the price list and the product card file: the two fixed
// mapping tables (one per direction), the direction variables every step of a transfer reads, and
// the selection table in the price list's directory that keeps which pairs the user chose.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/sets.h"
#include "rt/variables.h"

namespace tary {

// One pair of like fields with what the selection editor shows of it.
struct MappingRow {
  std::string source;  // field of the direction's source table
  std::string description;
  char type = 'C';
  int len = 0;
  int dec = 0;
  std::string target;      // field of the direction's target table
  std::string expression;  // source expression; empty: the source field itself
  bool chosen = false;
};

// The mapping table of a direction (true: price list to card file).  Rows, choices and
// expressions live for the whole run.
std::vector<MappingRow>& mappingTable(bool towardsCard);

// The direction variables of a transfer (CE and KC hold the source and target aliases), the
// counters, the displayed widths and the arrays of the chosen pairs, declared for its run.
class DirectionScope {
 public:
  explicit DirectionScope(bool towardsCard);
  DirectionScope(const DirectionScope&) = delete;
  DirectionScope& operator=(const DirectionScope&) = delete;

 private:
  rt::Scope scope_;
};

// Deleted records shown to navigation while it lives (the selection table marks a pair that is not
// chosen as deleted).
class DeletedShown {
 public:
  DeletedShown() : previous_(rt::sets().deleted) { rt::sets().deleted = false; }
  ~DeletedShown() { rt::sets().deleted = previous_; }
  DeletedShown(const DeletedShown&) = delete;
  DeletedShown& operator=(const DeletedShown&) = delete;

 private:
  bool previous_;
};

// Whether the running transfer goes from the price list to the card file.
bool towardsCard();
std::string sourceAlias();
std::string targetAlias();
// The catalogue number of the running direction's selection table.
int selectionNumber();

// The descriptions of the price rows of both mapping tables, from the home currency and the card
// file's price names, kinds and currencies.
void fillPriceDescriptions();
// The description of a field in the mapping table whose source table has that alias; "Brak" when
// the field is not there.
std::string NAZWAPOLA(std::string_view field, std::string_view alias);
// Appends the row's record to the selection table, deleted when the pair is not chosen.
void DOPISZREK(const MappingRow& row);
// Opens the running direction's selection table exclusively, creating it (and letting the user
// choose at once) when it is missing, and leaves it holding exactly the mapping rows.
bool OPENPOL();

// The text of a stored expression for the type checks and the transfer: the expression, or the
// source field through the source alias when the expression is empty.
std::string sourceText(std::string_view expression, std::string_view sourceField);
// The type letter of an expression compiled as outside data (fields, operators and pure functions
// only) and evaluated in the source table's area: "UE" when it does not compile, "U" when it fails.
std::string storedExpressionType(std::string_view text);
// The type letter of a field of the table under the alias; "U" when the field is missing.
std::string fieldType(std::string_view alias, std::string_view field);

}  // namespace tary
