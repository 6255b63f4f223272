// Transfer orders as files: the e-banking export handing each payer's transfers to the writer of the
// payer's bank, and the data file of the partner form program (one INI section a form), with the
// dialogs that name the file and the slip format.
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

// Groups the list by payer's bank and account, tidies the texts of every record in place and hands
// each group to the writer of its bank's export standard; then tells how many transfers were
// written.  Always true.  (PRZEKSPORT)
bool PRZEKSPORT(const rt::Value& transfers, int mode, const rt::Value& layout);

// The writer of the partner form program's standard: asks for the file and writes it; `counter`
// gets the number of forms written (unchanged after Esc).  Always true.  (WOXEKSPORT)
bool WOXEKSPORT(const rt::Value& transfers, rt::Value& counter, int mode, const rt::Value& layout);
// Writes the data file anew; the number of forms written, 0 when it cannot be made.  (WOXWRITETO)
int WOXWRITETO(const rt::Value& transfers, const std::string& file, int mode, const rt::Value& layout);
// The slip symbol before; a text that is one of "BPW_1", "BPW2_1" and "BPW4_1" becomes the symbol.
// (SETFPRZ4)
std::string SETFPRZ4(const rt::Value& symbol = {});
// The dialog choosing the slip format.  (READFORMPRZ)
void READFORMPRZ();
// Forgets the slip symbol (tests).
void forgetSlipSymbol();

// The dialog "Plik eksportu" proposing a name in the bank's export directory; true when confirmed,
// with the name in `name`.  (READFILENAME)
bool READFILENAME(std::string& name, const rt::Value& bank);
// Whether the export file may be written: a valid name that can be created, an existing file erased
// on "Kasowanie".  The name gets the extension when it has none.  (CHECKFILE)
bool CHECKFILE(std::string& name, bool required = true, const std::string& extension = "DTA");
// The export directory of the partner form program for the current data set (WXPARAM.INI in the
// department directory), "" when it names none, nothing when the file cannot be read.  (GETDTAPATH)
rt::Value GETDTAPATH();

// Registers the writer WOXEKSPORT and the routines callers reach by name.
void registerTransferExportRoutines();

}  // namespace kvor
