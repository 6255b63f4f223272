// The steps of writing and restoring an archive (kvor/archive/archive.h), each with its dialogs:
// the part files, the chunk records in them, the drive choice, the directory locks and the reports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

// --- writing ---

// Writes the chunk's record into the current data part, opening the next part when none is open or
// the medium took only part of the record (the whole record is then written again there); false when
// the user gave up or a full part could not be closed.  Records are gathered into large writes;
// ARCHIVE writes the last ones before it closes the last part, and a run given up drops them.
bool WRITETO(std::string_view chunk, const rt::Value& control, uint32_t identifier);
// Creates the current part's file, asking through the parameter dialog (not on the first round when
// `skipDialog`); false only when the user gave up.  Leaving the dialog with `noQuestion` answers true
// with no part open.  The size is not used.
bool CFILE(const rt::Value& control, std::string_view title, const rt::Value& size, bool noQuestion,
           bool skipDialog);
// The parameter dialog of name, description, drive and compression; false on Esc.
bool READ(const rt::Value& control, std::string_view title);
// Shows the message (with "Przerwij", or "Tak"/"Nie" when `ask`); true only when asked and answered
// "Tak".  Otherwise every directory lock is released and the open part closed.
bool RECOVER(const rt::Value& catalogue, const rt::Value& control, const rt::Value& locks,
             std::string_view message, bool ask);
// The choice of a ready drive; `drive` takes the letter.  False when none is ready or on Esc.
bool GETDRIVE(rt::Value& drive, std::string_view text = {});
// The archive report into the temporary report; true.
bool ARCREPORT(const rt::Value& control, const rt::Value& catalogue);
// The tree drawing prefix of a set line (one level: a, b nothing) or a class line (two levels: a the
// sets after its set, b the classes after it).  c and d are not used.
std::string TREEPREFIX(const rt::Value& a, const rt::Value& b = {}, const rt::Value& c = {},
                       const rt::Value& d = {});

// Takes the directory lock of each directory once; the list holds {directory, lock} pairs.
bool lockDirectory(rt::Value& locks, std::string_view directory, int& error);
// Releases every lock of the list and empties it.
void releaseDirectories(rt::Value& locks);
// Closes the control record's open part, if any, dropping records not yet written; false when the
// close failed.
bool closePart(const rt::Value& control);

// --- restoring ---

// The drive and an archive on it; `name` takes the archive's name.  False on Esc.
bool GETFILE(rt::Value& drive, rt::Value& name, std::string_view extension = ".000");
// The next chunk of the archive into `data`; false when it could not be read or failed its check.
bool READFROM(std::string& data, const rt::Value& control, uint32_t identifier);
// The next whole record with the archive's identifier into `record`; false when the user skipped the
// file or aborted.
bool READFROM2(std::string& record, const rt::Value& control, uint32_t identifier);
// Opens the current part, asking for its medium unless `silent` and it is there.
bool CFILE(const rt::Value& control, bool silent);
// Erases the table's index files in the directory; false when one stayed.
bool ERASENTX(const rt::Value& control, std::string_view directory, const rt::Value& indexes,
              std::string_view file);
// Puts the temporary file in the target's place, keeping the target under the backup name until
// then; false when that was not done.
bool BACKRENAME(const rt::Value& control, std::string_view temporary, std::string_view file,
                std::string_view backup);
// The restore report into the temporary report; true.
bool RESTREPORT(const rt::Value& control, const rt::Value& catalogue);

// True for a name a restore may write under: not empty, not "." or "..", without "\", "/", ":" and
// control bytes.
bool plainFileName(std::string_view name);
// True when a file entry's name and index names are all plain names.
bool plainNames(const rt::Value& entry);

}  // namespace kvor
