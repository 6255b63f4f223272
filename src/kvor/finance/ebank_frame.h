// What every e-banking export writer shares: choosing the export file and what to do with one that
// exists, writing a line converted to the bank program's code page with CR LF, cutting an account
// number into its parts, the text helpers that keep separators and quotes out of delimited fields,
// and the Minibank control sum.
//
// A writer is a routine called by name with (group of transfer records, counter by reference, the
// extra arguments of its standard).  It sets the counter to 0, counts the records whose lines were
// written and returns false when its file could not be opened or a line could not be written; the
// lines written before stay in the file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "os/file.h"
#include "rt/value.h"

namespace kvor {

// Asks for the export file's directory, name and (when shown) extension and opens it for writing:
// an existing file is erased ("Kasowanie"), appended to ("Dopisanie", when offered) or left alone.
// In `fileName` the writer's proposed name (may be empty: one is made from the date and time), out
// the full name.  False after Esc, "Rezygnacja" or a file that cannot be created (told).  (OTWZBEL)
bool OTWZBEL(os::File& handle, std::string& fileName, std::string_view extension, std::string_view directory,
             bool showExtension = true, bool offerAppend = false);
// Writes the text converted from code page 852 to the code page (0 unchanged, 1 Windows-1250, 4 plain
// letters, 5 ISO-8859-2) and CR LF; true when every byte was written.  (ZAPLIN)
bool ZAPLIN(os::File& handle, std::string_view text, int codePage = 0);
// The account without blanks cut into {sort code (characters 3-10), check digits (1-2), characters
// 11-22, characters 23-26, ""}; the flag becomes "PL".  (DZIELKONTO)
std::array<std::string, 5> DZIELKONTO(std::string_view account, std::string& flag);
// The text without every occurrence of the character.  (BEZ)
std::string BEZ(std::string_view text, char c);
// Every double quote replaced.  (USZYKAS)
std::string USZYKAS(std::string_view text, std::string_view replacement = "");
// Every double quote doubled.  (USZY2)
std::string USZY2(std::string_view text);
// Every "," quoted as "," between double quotes.  (USZYPRZEC)
std::string USZYPRZEC(std::string_view text);
// The text without commas.  (KASPRZEC)
std::string KASPRZEC(std::string_view text);
// Quotes doubled, then commas quoted.  (TYTNETB)
std::string TYTNETB(std::string_view text);
// Quotes replaced, then commas removed.  (TYTNETA)
std::string TYTNETA(std::string_view text, std::string_view replacement);
// The Minibank control sum of the values.  (CKONTMI)
int64_t CKONTMI(const std::vector<rt::Value>& values);

// An address's words but the last two, joined by single blanks.
std::string addressFront(std::string_view address);
// An address's last two words joined by a blank (one word: that word).
std::string addressTail(std::string_view address);
// Line n (from 1) of the text word-wrapped at the width, blank-padded to it unless trimmed.
std::string wrappedLine(std::string_view text, size_t width, int n, bool trimmed = false);
// The number through the picture.
std::string pictureText(const rt::Value& number, std::string_view picture);
// Whether the number goes through the picture without losing digits.
bool fitsPicture(const rt::Value& number, std::string_view picture);
// Element n of a transfer record as text ("" when it is not text).
std::string elementText(const rt::Value& record, int n);
// The account element n of a record with every blank removed.
std::string accountDigits(const rt::Value& record, int n);
// The text between double quotes.
std::string quoted(std::string_view text);

// The export file of a group, opened through OTWZBEL in the default directory of the bank of the
// first record's payer account, with the code page its lines are written in.
struct ExportFile {
  os::File handle;
  std::string name;
  int codePage = 0;
};
bool openExportFile(const rt::Value& group, ExportFile& out, std::string_view extension, bool offerAppend,
                    int codePage, std::string_view proposedName = "");
// Writes one line (or a header of several, CR LF inside); a failure is told with the system's reason
// and gives false.
bool writeLine(ExportFile& file, std::string_view text);
// Writes the bytes as they are (no code page, no CR LF); a failure is told as a failed line.
bool writeBytes(ExportFile& file, std::string_view bytes);
// Closes the file; a failure is told as a failed write.
bool closeExportFile(ExportFile& file);
// Writes the line of each item in turn, stopping at the first that cannot be written (the failure is
// told); `count` goes up by one for each line written.
template <class Item, class Count, class Line>
bool writeEach(ExportFile& file, const std::vector<Item>& items, Count& count, Line line) {
  for (const Item& item : items) {
    if (!writeLine(file, line(item))) return false;
    ++count;
  }
  return true;
}
// Tells that the group is not exported because in its record (1-based position) `what` would not fit
// the format without losing digits.
void refuseGroup(size_t record, std::string_view what);

// The records of a group (none when it is not an array).
const std::vector<rt::Value>& groupRecords(const rt::Value& group);

// What of a record would lose digits in the format ("" when everything fits).
using RecordCheck = std::function<std::string(const rt::Value& record)>;
// True when every record fits; else the first that does not is refused (refuseGroup) and false.
bool groupFits(const rt::Value& group, const RecordCheck& check);
// The line of a record at its position in the group (from 1).
using RecordLine = std::function<std::string(const rt::Value& record, size_t position)>;
// The writer's run over an opened file: one line per record, stopping at the first that cannot be
// written; `count` holds the records written.  False when a line or the closing failed.
bool writeRecords(const rt::Value& group, ExportFile& file, const RecordLine& line, int& count);

// Registers the writers of the MultiCash and Minibank families for the standards table.
void registerEbankFrameWriters();

}  // namespace kvor
