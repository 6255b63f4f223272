// The import of currency purchase prices from a text file of "index;price" lines into the price list.
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace tary {

// What an import did with the lines it read.
struct ImportCounts {
  int read = 0;
  int written = 0;
  int unknownIndex = 0;
  int lockRefused = 0;
  int emptyIndex = 0;
  int noPrice = 0;    // an empty price field
  int notNumber = 0;  // not a plain decimal number (letters, thousands separators, two separators)
  int negative = 0;
  int tooWide = 0;  // more whole digits or decimals than CENA_WAL holds
  int tooFewFields = 0;
  std::string failure;  // why the file was not read (read is then -1)
  int skipped() const {
    return emptyIndex + unknownIndex + lockRefused + noPrice + notNumber + negative + tooWide + tooFewFields;
  }
};

// Reads "index;price" lines of the file into CENA_WAL of the price list's products, locking one record
// at a time, and returns to the record it started on.  A price is a plain decimal number with a point
// or a comma that the field holds without cutting; every other line is skipped and counted by reason.
ImportCounts importPrices(std::string_view fileName);

// Asks for the file name, imports and reports the counts; false when cancelled or the file could not
// be read.
bool POBPLI();

// Reads a text file's lines, each split at ";" into trimmed fields, into `rows` (an array of arrays)
// until the end of the file or an empty line; the first line is read in at most firstReadSize + 1
// bytes, the others in 6145.  False when the file cannot be opened, or is not a regular file of at
// most 64 MB (a FIFO, a device, a folder: refused before anything is read); why is said to the user
// when `report` and put in `why` when given.
bool RDTXTFILE(std::string_view fileName, rt::Value& rows, int& count, int firstReadSize, bool report = false,
               std::string* why = nullptr);

}  // namespace tary
