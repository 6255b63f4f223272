// Transfer orders on paper: a list of transfer records printed on the box form (four lettered copies
// of each order) or on a predefined form the user picks, collective orders with their attachment list,
// and the entry that offers all this, with the e-banking export, through the print-destination menu.
//
// The attachment layout a caller may give is {column widths, heading texts, line block, anything}; the
// line block gets (report object, record) and returns the values of the record's line.
#pragma once

#include <string>
#include <vector>

#include "rt/value.h"

namespace kvor {

// Print mode 1: consecutive records of one payer's bank and account and one payee bank make one
// collective order with an attachment list.  Any other mode prints every record as its own order.
inline constexpr int kCollectiveOrders = 1;

// Options the printout keeps from its caller.
struct TransferPrintOptions {
  int mode = 2;
  std::string picture = "9999999999.99";
  bool words = true;    // the amount in words on the box form
  bool comma = false;   // a decimal comma in amount texts
  bool address = true;  // the address lines on the box form
  rt::Value layout;     // the attachment layout, or nothing
};

// Sorts the list in place (by the block comparing two records, or by payer's bank name, payer's
// account and payee's bank name) and runs the print-destination menu over it; the menu gets
// "Eksport" when a payer's bank is in the bank dictionary.  Always true.  (PRZZAPIS)
bool PRZZAPIS(const rt::Value& transfers, const TransferPrintOptions& options,
              const rt::Value& sortBlock = {});
// Transfers are never read back: an empty list.  (PRZODCZYT)
rt::Value PRZODCZYT();
// Prints the orders into the current print destination; the number of orders printed.  (PRZDRUK)
int PRZDRUK(const rt::Value& transfers, const TransferPrintOptions& options);
// Puts the summary order of the list in front of it: the first record with the total, the number of
// transfers and the payee's account replaced by a pointer to the attachment.  (PREPSERIAL)
void PREPSERIAL(rt::ArrayRef& transfers);
// Prints the attachment list of records 2 to the last (record 1 is the summary).  (PRZDRUKZAL)
void PRZDRUKZAL(const rt::Value& transfers, const std::string& picture, bool comma, const rt::Value& layout);
// The text word-wrapped at the width into exactly `count` lines.  (LONG2SHORT)
rt::ArrayRef LONG2SHORT(std::string_view text, int width, int count);

// The lines of one order on the box form as the printer's widest line arranges its four copies.
std::vector<std::string> boxFormLines(const rt::Value& record, const TransferPrintOptions& options,
                                      int widest);
// The records of a list as groups of consecutive records equal in the given elements.
std::vector<rt::ArrayRef> consecutiveGroups(const rt::Array& transfers,
                                            std::initializer_list<size_t> elements);
// The attachment layout counts only with four elements and a block third.
bool validAttachmentLayout(const rt::Value& layout);
// The print-destination menu running the blocks for the printer and for the screen preview; `extra`
// is the export item's block or nothing.
void printThroughMenu(const rt::Value& printBlock, const rt::Value& exportBlock);

// Registers the routines form files and callers reach by name.
void registerTransferPrintRoutines();

}  // namespace kvor
