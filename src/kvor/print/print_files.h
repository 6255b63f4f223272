// Print files: asking for the name of the file a report is printed into, the print-file manager
// (list, view, erase, reprint of a page range), printing a whole file on a printer chosen on the
// spot, and opening and writing a print file with the user's questions on failure.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "os/dos_error.h"
#include "rt/value.h"

namespace kvor {

// Asks the name of a print file and makes it the print target; false when none became it.
bool PRNSETOUTFILE();
// Whether a print file of the name in `field` can be written: a name without an extension of at
// most three letters gets ".PRN" (the field keeps its length).  False after saying why.
bool VALIDDEVICE(std::string& field);
// Whether a name stays inside the print-file folder (no folder part, no ".."): only such a file is
// erased on the user's word.
bool insidePrintFolder(const std::string& file);

// A line of the manager's list: the name padded to 12, the size in whole bytes, kB or MB
// right-aligned in six, the date ("yy.mm.dd") and the time.
std::string FILELINE(const std::string& name, uint64_t size, rt::Date date, const std::string& time);
// The print-file manager over the files matching the mask (default "*.prn"): a file chosen from the
// list is viewed, erased or reprinted by pages, until Esc in the list.
void PRNVIEWPRN(const rt::Value& mask = {});

// Reprints pages of a print file on the current printer; with `noQuestion` not empty all pages,
// else the range the user gives.
void PRNPAGES(const std::string& file, const rt::Value& noQuestion = {});
// How the reprint reads the file: up to `size` bytes into the buffer, the count moved and the DOS
// code of a failed read.
using PrintFileReader = std::function<os::Result<size_t>(char* buffer, size_t size)>;
// Prints pages `from` to `to` of the file read through `read` as one document named `name` on the
// current printer, which it opens and closes.
void PRNPAGESP(const PrintFileReader& read, int from, int to, const std::string& name);
// Print-file text on the installed printer object: its CR LF become line ends and its FF CR page
// ends, a page full by rows goes on on a new one.
void FILEDEVOUT(std::string_view text);
// The user chooses one of the print server's printers, which becomes the current one with a record
// of defaults and is opened; false (after saying why) when none was chosen or it did not open.
bool STARTWINPRN();
// Prints a whole file on a printer chosen on the spot.
void PRINTFILE(const std::string& file);

// Opens the print file named by field 1 of the printer record at its end, asking (each question
// after `prefix`) what to do with an existing file and after a failure; the handle, or -1 when the
// user gave up.
int OPENPRNFILE(std::string_view prefix = {});
// Writes the text to the file of `handle`, asking after a failed or short write; true when all was
// written.  "Inny" closes the file and sets `handle` to -1.
bool WRITETO(int& handle, std::string_view text, std::string_view prefix = {});

}  // namespace kvor
