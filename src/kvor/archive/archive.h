// The archive of a module's data: a catalogue part NAME.000 in the root of a drive, written last, and
// data parts NAME.001, NAME.002 ... holding the files as chunk records.  The writer measures and then
// copies the files of the catalogue's groups into the parts, asking for a new medium when one is full;
// the restore reads the catalogue back and rebuilds the chosen files beside their targets before it
// replaces them.  The directories worked on are held with the directory lock (kvor/data/path_lock.h).
//
// The control record and the catalogue are arrays because the catalogue is stored as typed text and
// other programs read it; their members (1-based) are fixed below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

// Control record: open part handle (-1 none), part number (0 = catalogue), position in the part, archive
// name (8 characters at most), aborted by the user, drive letter, description (100 characters),
// overwriting confirmed, compression (kPackNone or kPackRuns).
enum ArchiveControl : size_t {
  kCtlHandle = 1,
  kCtlPart,
  kCtlPosition,
  kCtlName,
  kCtlAborted,
  kCtlDrive,
  kCtlDescription,
  kCtlOverwrite,
  kCtlCompression,
  kControlSize = kCtlCompression
};

inline constexpr int kPackNone = 0;
inline constexpr int kPackRuns = 2;

// Catalogue: identifier (whole seconds since midnight), date, module number, user, description, number
// of data parts, extra value, data groups, nothing, tree.
enum ArchiveCatalogue : size_t {
  kCatId = 1,
  kCatDate,
  kCatModule,
  kCatUser,
  kCatDescription,
  kCatParts,
  kCatExtra,
  kCatGroups,
  kCatSpare,
  kCatTree,
  kCatalogueSize = kCatTree
};

// Tree: departments {name, number, sets}; a set {name, number, classes}; a class {class code, group
// number}.  The three kinds share the member positions of their name, number and list.
enum ArchiveTreeNode : size_t { kNodeName = 1, kNodeNumber, kNodeList, kNodeSize = kNodeList };
enum ArchiveTreeClass : size_t { kTreeClassCode = 1, kTreeClassGroup, kTreeClassSize = kTreeClassGroup };

// Data group: name, directory, total bytes, latest file date, extra value, file entries, group number
// (the data class number), data class code, nothing.
enum ArchiveGroup : size_t {
  kGrpName = 1,
  kGrpDirectory,
  kGrpBytes,
  kGrpDate,
  kGrpExtra,
  kGrpFiles,
  kGrpNumber,
  kGrpClass,
  kGrpSpare,
  kGroupSize = kGrpSpare
};

// File entry: name, size, bytes stored, first data part, position there, chunk records, state (see
// below), date, time "hh:mm:ss", flag (kFileRequired or kFileIfPresent), restore state {restored bytes,
// error code} or nothing, extra value, index file names (array of texts or nothing), nothing.
enum ArchiveFile : size_t {
  kFileName = 1,
  kFileSize,
  kFileStored,
  kFilePart,
  kFilePosition,
  kFileChunks,
  kFileState,
  kFileDate,
  kFileTime,
  kFileFlag,
  kFileRestore,
  kFileExtra,
  kFileIndexes,
  kFileSpare,
  kFileEntrySize = kFileSpare
};

inline constexpr int kFileRequired = 1;
inline constexpr int kFileIfPresent = 2;

// File state: kStateToArchive, nothing (not archived by choice), kStateArchived, or a positive DOS
// error code (failed).
inline constexpr int kStateToArchive = -1;
inline constexpr int kStateArchived = 0;

// Members of a restore state, and its error codes besides the DOS codes.
enum ArchiveRestoreState : size_t { kRestBytes = 1, kRestError, kRestoreStateSize = kRestError };
inline constexpr int kRestSkippedDirectory = 3;
inline constexpr int kRestUnlockedDirectory = 5;

// A new control record.  Name default "ARCHIWUM" (trimmed, cut to 8), description default
// "Nowe archiwum" (padded to 100), drive default "A" (first character of the trimmed text).
rt::ArrayRef ARCCONTROL(const rt::Value& name = {}, const rt::Value& description = {},
                        const rt::Value& drive = {});

// Makes `catalogue` a new catalogue: identifier and date now, module and user those of the running
// program unless given.
void ARCCREATE(rt::Value& catalogue, const rt::Value& system = {}, const rt::Value& user = {},
               const rt::Value& extra = {});

// The tree: a department unless one with the number exists; a set under the department unless one
// with the number is there; a class under the first department holding the set unless the set has an
// entry with that group number.
void ARCADD_GROUP(const rt::Value& catalogue, const rt::Value& name, const rt::Value& number);
void ARCADD_SET(const rt::Value& catalogue, const rt::Value& department, const rt::Value& setName,
                const rt::Value& setNumber);
void ARCADD_CLASS(const rt::Value& catalogue, const rt::Value& setNumber, const rt::Value& classCode,
                  const rt::Value& groupNumber);

// Appends a data group; the directory is kept as given (ending in a separator).
void ARCADDGROUP(const rt::Value& catalogue, const rt::Value& name, const rt::Value& directory,
                 const rt::Value& groupNumber, const rt::Value& classCode, const rt::Value& extra = {});
// Appends a file entry (state kStateToArchive) to the last group; name default "UNKNOWN.", flag
// default kFileRequired.
void ARCADDFILE(const rt::Value& catalogue, const rt::Value& name, const rt::Value& flag = {},
                const rt::Value& indexes = {}, const rt::Value& extra = {});
// Appends the files of a data-set catalogue file {table number or file name, level, flag} whose flag is
// not 0: a table's DBF with its index names and its memo file, or the file name.
void ARCADDXFILE(const rt::Value& catalogue, const rt::Value& entry, const rt::Value& extra = {});

// The part's file name: drive letter + ":\" + archive name + "." + part number in three digits.
std::string ARCHIVENAME(const rt::Value& drive, const rt::Value& control);

// Writes the archive of the catalogue's files to be archived; true when it was written with its
// catalogue part.
bool ARCHIVE(const rt::Value& catalogue, const rt::Value& control);

// Lets the user choose a drive and an archive on it and reads its catalogue; true when one was read,
// with `control` and `catalogue` replaced.  `checkRights` false skips the module check.
bool RESTGETDIR(rt::Value& control, rt::Value& catalogue, const rt::Value& checkRights = {});

// Restores the catalogue's files whose restore state is set; true unless the user aborted.
bool RESTORE(const rt::Value& control, const rt::Value& catalogue);

}  // namespace kvor
