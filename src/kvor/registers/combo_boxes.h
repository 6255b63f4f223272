// Form buttons over data: drop-down lists over an index range of the current table, and combo
// boxes, whose text the user types (or picks from a table or an array) and which show a description
// after the separator "»".  The display routines give the text a button shows; the edit routines are
// the buttons' actions.
#pragma once

#include <string>

#include "rt/value.h"
#include "ui/get.h"

namespace kvor {

// "[" + the text block's result + "]v" with the table on the record of prefix + value in `order`;
// without one, on the first record of the prefix in `secondOrder` (whose key block result becomes
// the value); without that either, on the empty record after the last, the value becoming blanks of
// the key's width.  The index order is put back.  (DDDBDISPLAY)
std::string DDDBDISPLAY(const rt::Value& valueBlock, const rt::Value& keyBlock, const rt::Value& textBlock,
                        const rt::Value& order, const rt::Value& secondOrder, const rt::Value& prefix);
// Lists the records of the prefix in `listOrder` (at most nine rows) below or above the field, on
// the record of the current value; Enter writes the record's key through the value block.  No
// record of the prefix, or no record of the current value, sounds a tone.  (DDDBEDIT)
void DDDBEDIT(ui::Get& field, const rt::Value& valueBlock, const rt::Value& keyBlock,
              const rt::Value& textBlock, const rt::Value& valueOrder, const rt::Value& listOrder,
              const rt::Value& prefix);

// Everything a combo box over the current table is given besides the field.
struct TableCombo {
  rt::Value valueBlock;         // the variable: () -> value, (value) stores it
  rt::Value keyBlock;           // () -> the current record's value
  rt::Value textBlock;          // () -> the current record's text
  rt::Value order;              // index order of prefix + value
  rt::Value secondOrder;        // index order of the first record of the prefix (take first)
  rt::Value prefix;             // text in front of every value in the index
  bool takeFirst = false;       // a value not found takes the first record of the prefix
  rt::Value descriptionBlock;   // () -> the text after the separator
  rt::Value fieldName;          // the combo box's name in the form being read
  rt::Value browseColumns;      // the pick list's columns (KVORBROWSE)
  bool mustExist = false;       // a typed text must be found
  rt::Value notInList;          // (field, prefix + text) -> false; NOTINLIST when not a block
  bool prefixInSearch = false;  // the pick list is limited to the prefix's records
};

// Everything a combo box over an array of rows is given besides the field.
struct ArrayCombo {
  rt::Value valueBlock;
  rt::Value rows;                 // array of rows (arrays)
  rt::Value valueColumn;          // column of the rows holding the values, or an array of values
  rt::Value textColumn;           // column of the rows holding the texts
  bool blankWhenMissing = false;  // a value not in the rows shows blanks (else itself)
  rt::Value descriptionBlock;
  rt::Value fieldName;
  rt::Value browseColumns;  // the pick list's columns (KVORABROWSE)
  rt::Value prefix;         // handed to the not-in-list handler in front of the text
  bool mustExist = false;
  rt::Value notInList;
};

// The combo text: the value's text, "»", a blank and the description (blanks of its width for an
// empty value).  The form's field of that name remembers the value in cargo slot 10 and edits under
// slot 11's picture followed by "X".  The table variant keeps the work area's position.
// (CBDBDISPLAY, CBARDISPLAY)
std::string CBDBDISPLAY(const TableCombo& combo);
std::string CBARDISPLAY(const ArrayCombo& combo);
// The combo box's action.  Called while the field is left (exit states 1 to 6): the typed text is
// sought; found, the value and cargo slot 10 take its key and the text shows the found text (true);
// not found, a text that must exist calls the not-in-list handler (false), any other becomes slot
// 10's value (true).  Called otherwise (Tab): opens the pick list; a choice sets the value (table
// variant), slot 10, the text and the description.  (CBDBEDIT, CBAREDIT)
bool CBDBEDIT(ui::Get& field, const TableCombo& combo);
bool CBAREDIT(ui::Get& field, const ArrayCombo& combo);

}  // namespace kvor
