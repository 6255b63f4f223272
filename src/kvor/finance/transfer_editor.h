// The transfer-order editor: the payer's and payee's names, addresses, banks and accounts, the date,
// the amount (with the amount in words) and the title of one transfer, with look-ups of the firm's
// own bank accounts and of contractors.
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

// The order's parts, edited in place.  Side C is the payer, side D the payee; each has six name lines
// (four of the name, two of the address) and four bank lines (two of the bank name, two of the
// account), 30 characters each; the title has eight lines of 62.
struct TransferOrder {
  rt::Value ownSide;  // true: the firm pays (its account on side C); false: it receives; else neither
  rt::ArrayRef nameC, bankC, nameD, bankD, title;
  rt::Value amount;
  rt::Value date;
};

struct TransferEditorOptions {
  bool lookUps = false;   // own-account and contractor look-ups, the words recomputed with the amount
  bool askFirst = false;  // without it nothing is edited
  bool showAddress = true;
  bool showWords = true;
  std::string picture = "9999999999.99";
};

// True when the order was edited and confirmed with OK; the transfer record built from the order
// goes to `record` in every case.  (PPMODIFY)
bool PPMODIFY(TransferOrder& order, const TransferEditorOptions& options, rt::Value& record);

// The two lines of 50 characters the editor shows the amount in words in.
rt::ArrayRef amountInWordsLines(const rt::Value& amount);

}  // namespace kvor
