// The import of currency purchase prices from a text file of "index;price" lines into the price list.
#pragma once

#include <string_view>

#include "rt/value.h"

namespace tary {

// What an import did with the lines it read.
struct ImportCounts {
  int read = 0;
  int written = 0;
  int unknownIndex = 0;
  int lockRefused = 0;
  int noPrice = 0;
  int tooFewFields = 0;
  int skipped() const { return unknownIndex + lockRefused + noPrice + tooFewFields; }
};

// Reads "index;price" lines of the file into CENA_WAL of the price list's products (a decimal point
// or comma), locking one record at a time, and returns to the record it started on.
ImportCounts importPrices(std::string_view fileName);

// Asks for the file name, imports and reports the counts; false when cancelled or the file could not
// be read.
bool POBPLI();

// Reads a text file's lines, each split at ";" into trimmed fields, into `rows` (an array of arrays)
// until the end of the file or an empty line; the first line is read in at most firstReadSize + 1
// bytes, the others in 6145.  False when the file cannot be opened (said to the user when `report`).
bool RDTXTFILE(std::string_view fileName, rt::Value& rows, int& count, int firstReadSize,
               bool report = false);

}  // namespace tary
