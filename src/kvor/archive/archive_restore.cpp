// Restoring an archive: the choice of the archive and its catalogue, the checking pass over the target
// directories, and the copying pass that rebuilds each file beside its target before replacing it.
//
// The medium is outside input: the catalogue is read within the typed-text reader's bounds, every
// name from it must be a plain file name, and no length from a chunk header is used before it has
// been held against what any writer makes.
#include <cmath>
#include <span>
#include <vector>

#include "kvor/archive/archive.h"
#include "kvor/archive/archive_access.h"
#include "kvor/archive/archive_steps.h"
#include "kvor/archive/chunk_format.h"
#include "kvor/base/current_user.h"
#include "kvor/base/error_texts.h"
#include "kvor/base/paths.h"
#include "kvor/base/typed_text.h"
#include "kvor/data/path_lock.h"
#include "kvor/print/print_loop.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/directory_check.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/progress.h"
#include "kvor/screen/regions.h"
#include "kvor/start/module_list.h"
#include "os/directory.h"
#include "os/disk.h"
#include "os/file.h"
#include "os/files.h"
#include "os/handles.h"
#include "os/write_back.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/strings.h"

using namespace rt::cp852_literals;

namespace kvor {

using archive::arrayOf;
using archive::ask;
using archive::digits;
using archive::member;
using archive::number;
using archive::setMember;
using archive::setNumber;
using archive::text;

namespace {

// The catalogue part is typed text of a few kilobytes; a larger file is not a catalogue.
constexpr uint64_t kCatalogueLimit = uint64_t{16} << 20;

// The open part is read ahead in large blocks, not record by record.
constexpr size_t kReadAhead = size_t{1} << 20;
// The rebuilt file is written in large pieces too (also when a damaged medium gives empty chunks).
constexpr size_t kCopyLimit = size_t{1} << 20;
// This limit is reached before the byte limit when the chunks average less than 1 KiB, as 1048576
// / 1024 = 1024 bytes.
constexpr size_t kCopyChunksLimit = 1024;
// One read must be able to hold a whole record. With a smaller buffer nextRecord would still come
// up short after a fresh read and would take that for the end of the part.
static_assert(kReadAhead >= kChunkHeaderSize + kMaxChunkData);

// Bytes of the open part from `start` on.  Every open of a part forgets them, so that a changed medium
// is read afresh.  The buffer keeps its size between reads: only the first `filled` bytes are the
// part's (making it anew for every read would clear a megabyte each time).
struct ReadAhead {
  // The handle the bytes were read through; -1 when the buffer holds nothing usable.
  int handle = -1;
  uint64_t start = 0;
  std::string bytes;
  size_t filled = 0;
  // The bytes from `position` on that are at hand.
  std::string_view from(int at, double position) const {
    // With start 1000 and filled 500, position 1200 gives the 300 bytes from index 200 on, while
    // 999 and 1500 give an empty view. The view points into `bytes` and is overtaken by the next
    // read.
    if (at != handle || position < double(start) || position >= double(start + filled)) return {};
    return std::string_view(bytes.data(), filled).substr(size_t(position - double(start)));
  }
  // Resetting the handle is enough to make from() answer with nothing; the memory stays for the
  // next read.
  void forget() {
    handle = -1;
    filled = 0;
  }
};

// One buffer for the whole process, shared by nextRecord, which fills it, and CFILE, which empties
// it on opening a part.
ReadAhead& readAhead() {
  static ReadAhead r;
  return r;
}

rt::ArrayRef controlOf(const rt::Value& control) { return arrayOf(control); }

// The next chunk of the archive, as a view into the part's bytes read ahead or into `scratch`; false
// when it could not be read or failed its check.
bool nextChunk(std::string_view& chunk, std::string& scratch, const rt::Value& control, uint32_t identifier);

// The flag sits in the control record because a plain false from the reading steps can also mean
// that one file was skipped. The loops of copyFile and RESTORE look at the flag to tell the two
// apart.
void markAborted(const rt::Value& control) { setMember(controlOf(control), kCtlAborted, true); }
bool aborted(const rt::Value& control) { return member(controlOf(control), kCtlAborted).logicalOr(false); }

// "Nie"/"Tak" on going on; true when the user ends the restore (the control record then says so).
bool confirmAbort(const rt::Value& control) {
  // The second answer ends the restore; anything else, leaving the dialog included, goes on.
  if (ask("ODTWARZANIE NIE JEST ZAKOŃCZONE!;;Przerwać odtwarzanie?"_cp852,
          {rt::Value("Nie"), rt::Value("Tak")}) != 2)
    return false;
  markAborted(control);
  return true;
}

// Composed anew from the control record at each call, because the drive in it can change between
// two openings.
std::string partName(const rt::Value& control) {
  return ARCHIVENAME(member(controlOf(control), kCtlDrive), control);
}

// The first character alone counts as the drive; an empty text is not ready and is never indexed.
bool driveReadable(const std::string& drive) { return !drive.empty() && os::driveReady(drive[0]); }

// A whole number that a count or size from the catalogue may be: not negative, not above 2^53.
bool countLike(const rt::Value& value) {
  // Up to 2^53 a double holds whole numbers exactly, so sums and casts of these values lose
  // nothing. 2.5 fails on the floor test, and a NaN fails already on the first comparison.
  return value.isNumber() && value.num() >= 0 && value.num() <= 9007199254740992.0 &&
         value.num() == std::floor(value.num());
}

// The members the restore relies on, in the types it relies on.
bool soundCatalogue(const rt::Value& value) {
  // Checks shape and number ranges before anything is used. It does not judge the file names,
  // which checkFile does file by file, nor date and time, which copyFile tests where it uses them.
  rt::ArrayRef catalogue = arrayOf(value);
  if (!catalogue || catalogue->size() < kCatalogueSize) return false;
  if (!countLike(member(catalogue, kCatId)) || !countLike(member(catalogue, kCatParts))) return false;
  // copyFile casts this number to 32 bits to compare it with the chunk headers, so a larger one
  // must not get through.
  if (number(catalogue, kCatId) > 0xFFFFFFFFu) return false;
  rt::ArrayRef groups = arrayOf(member(catalogue, kCatGroups));
  if (!groups) return false;
  for (const rt::Value& g : groups->items()) {
    rt::ArrayRef group = arrayOf(g);
    if (!group || !member(group, kGrpDirectory).isText() || !member(group, kGrpName).isText()) return false;
    rt::ArrayRef files = arrayOf(member(group, kGrpFiles));
    if (!files) return false;
    for (const rt::Value& f : files->items()) {
      rt::ArrayRef file = arrayOf(f);
      if (!file || !member(file, kFileName).isText()) return false;
      // These are later used as file offsets, part numbers and loop bounds, so a negative or
      // fractional value has to stop the whole catalogue here.
      for (size_t n : {kFileSize, kFileStored, kFilePart, kFilePosition, kFileChunks})
        if (!countLike(member(file, n))) return false;
    }
  }
  return true;
}

bool readCatalogue(const rt::Value& control, rt::Value& catalogue) {
  KOMENT("Odczytywanie katalogu archiwum, proszę czekać..."_cp852);
  auto bytes = os::readFile(partName(control), kCatalogueLimit);
  if (!bytes.ok()) {
    MYALERT(rt::Value("Błąd odczytu katalogu archiwum!;"_cp852 + ERRDOSDESC(bytes.error)));
    return false;
  }
  rt::Value read = S2A(bytes.value);
  // The read itself succeeded, so there is no system error to show. `catalogue` is assigned after
  // this check, which leaves the caller's value as it was on failure.
  if (!soundCatalogue(read)) {
    MYALERT(rt::Value("Błąd odczytu katalogu archiwum!"_cp852));
    return false;
  }
  catalogue = read;
  return true;
}

// The array in this member is what marks a file as chosen. It also carries the result, so both
// passes and the report work from the same record.
rt::ArrayRef restoreState(const rt::ArrayRef& file) { return arrayOf(member(file, kFileRestore)); }
bool toRestore(const rt::ArrayRef& file) { return restoreState(file) != nullptr; }
// Ask toRestore first, as the callers do: a file that was not chosen has no record to read.
double restoreError(const rt::ArrayRef& file) { return number(restoreState(file), kRestError); }
void setRestoreError(const rt::ArrayRef& file, int error) {
  // Files that were not chosen have no record and are passed over, so checkGroup can call this for
  // all files of a skipped group without sorting them out.
  if (rt::ArrayRef state = restoreState(file)) setNumber(state, kRestError, error);
}

// A missing list counts as empty, and entries that are not arrays are passed over.
template <class Visit>
void forEachGroup(const rt::Value& catalogue, Visit visit) {
  rt::ArrayRef groups = arrayOf(member(arrayOf(catalogue), kCatGroups));
  if (!groups) return;
  for (const rt::Value& g : groups->items())
    if (rt::ArrayRef group = arrayOf(g)) visit(group);
}

template <class Visit>
void forEachFileOf(const rt::ArrayRef& group, Visit visit) {
  rt::ArrayRef files = arrayOf(member(group, kGrpFiles));
  if (!files) return;
  for (const rt::Value& f : files->items())
    if (rt::ArrayRef file = arrayOf(f)) visit(file);
}

bool anyToRestore(const rt::ArrayRef& group) {
  bool any = false;
  forEachFileOf(group, [&](const rt::ArrayRef& file) { any = any || toRestore(file); });
  return any;
}

// What one run carries through both passes. The checking pass fills the locks and the total, the
// copying pass uses the two file names and moves `done` towards the total.
struct Restore {
  rt::Value control;
  rt::Value catalogue;
  // Filled by lockDirectory and given back by releaseDirectories at the end of RESTORE, so the
  // directories stay locked through both passes.
  rt::Value locks = rt::Value(rt::Array::make());
  // A bare name; copyFile puts the directory of the group before it. The same holds for the backup
  // name.
  std::string temporary;
  std::string backup;
  // Bytes expected for all files that passed the check, reduced by copyFile when a file comes out
  // shorter; `done` counts the bytes written.
  double total = 0;
  double done = 0;
};

// The dialog of another directory for the group; true when one was confirmed.
bool askDirectory(const rt::ArrayRef& group) {
  rt::Value directory = rt::Value(rt::PADR(text(group, kGrpDirectory), 40));
  // The field reads and writes through this one block: called with an argument it stores it, and
  // either way it returns the current text. It captures a local by reference, so it must not be
  // used after this function returns.
  auto block = rt::makeBlock([&directory](rt::Args& a) {
    if (a.count() > 0) directory = a[0];
    return directory;
  });
  BGetRef field = ALERTGET(block, rt::Value("cKatalog"), "@!", nullptr, rt::makeBlock([](rt::Args& a) {
                             auto get = std::dynamic_pointer_cast<ui::Get>(a[0].object());
                             return rt::Value(!get || SPR_SC(*get, rt::Value(true)));
                           }),
                           rt::Value("Katalog: "), {}, rt::Value("__RESGPATH"));
  // A 0 means the dialog was left without an answer. The group then keeps its directory, and the
  // loop in checkGroup asks again.
  if (MYALERT(rt::Value("Podaj katalog dla grupy: "_cp852 + text(group, kGrpName)),
              rt::arrayOf({rt::Value(field)})) == 0)
    return false;
  // The new directory is stored in the catalogue's group, so locking, checking, copying and the
  // report all follow it.
  setMember(group, kGrpDirectory, PATHSLASH(directory.textOr()));
  return true;
}

// A missing directory is first prepared, and a second look at the disk decides whether that
// worked, so the outcome of PATHPREPARE itself is not needed.
bool usableDirectory(const std::string& directory) {
  if (!PATHEXIST(directory)) PATHPREPARE(directory);
  return PATHEXIST(directory) && PATHACCESIBLE(directory);
}

// The file's check before copying; false when the restore was aborted.
bool checkFile(Restore& run, const rt::ArrayRef& group, const rt::ArrayRef& file) {
  const std::string path = text(group, kGrpDirectory) + rt::ALLTRIM(text(file, kFileName));
  // The name comes from the medium, so it is tested before the path touches the disk. The noted
  // error keeps the file out of the copying pass; returning true lets the remaining files go on.
  if (!plainNames(rt::Value(file))) {
    setRestoreError(file, os::dos::kInvalidParameter);
    return true;
  }
  // A positive state is the error met while archiving, so what is on the medium may be incomplete
  // and the user decides. Declining clears the restore record, and from then on the file counts as
  // not chosen.
  const double state = number(file, kFileState, 0);
  if (state > 0) {
    int answer = ask("UWAGA!;W czasie archiwowania zbioru: "_cp852 + path + ";wystąpił błąd: "_cp852 +
                         ERRDOSDESC(int(state)) + ";Zaarchiwowane zostało: "_cp852 +
                         digits(number(file, kFileStored)) + "B z " + digits(number(file, kFileSize)) +
                         "B;Odtworzyć?"_cp852,
                     {rt::Value("Nie"), rt::Value("Tak")});
    if (answer != 2) {
      setMember(file, kFileRestore, {});
      return true;
    }
  }
  // An existing target must open for reading and writing now, while nothing has been copied yet. A
  // target that does not exist needs no test. Any answer but skip or abort tries again, and the
  // loop also ends if the file has vanished meanwhile.
  while (os::exists(path)) {
    auto opened = os::File::open(path, os::Access::ReadWrite);
    if (opened.ok()) {
      (void)opened.value.close();
      break;
    }
    int answer =
        ask("Brak dostępu do zbioru: "_cp852 + path + ";" + "Błąd: "_cp852 + ERRDOSDESC(opened.error),
            {rt::Value("Powtórz"_cp852), rt::Value("Pomiń zbiór"_cp852), rt::Value("Przerwij")});
    if (answer == 3) {
      markAborted(run.control);
      return false;
    }
    if (answer == 2) {
      setRestoreError(file, opened.error);
      return true;
    }
  }
  // Reached only by files that will be copied: the skipped and refused ones have returned above
  // and do not stretch the progress display.
  run.total += number(file, kFileStored);
  return true;
}

// Settles the directory, then locks it, then checks the files. The order matters, because the user
// may still change the directory in the first step and the lock has to be on the final one.
void checkGroup(Restore& run, const rt::ArrayRef& group) {
  for (;;) {
    if (usableDirectory(text(group, kGrpDirectory))) break;
    int answer =
        ask("Brak dostępu do katalogu: "_cp852 + text(group, kGrpDirectory),
            {rt::Value("Zmień katalog"_cp852), rt::Value("Pomiń grupę"_cp852), rt::Value("Przerwij")});
    if (answer == 3) {
      markAborted(run.control);
      return;
    }
    if (answer == 2) {
      // An error other than 0 is what makes the copying pass leave a file alone, so marking the
      // files is all that skipping takes.
      forEachFileOf(group, [](const rt::ArrayRef& file) { setRestoreError(file, kRestSkippedDirectory); });
      return;
    }
    // The answer of the dialog is not needed: the loop tests whatever directory the group has now
    // and asks again if it is still unusable.
    askDirectory(group);
  }
  int error = 0;
  while (!lockDirectory(run.locks, text(group, kGrpDirectory), error)) {
    int answer = ask("Brak dostępu do grupy: "_cp852 + text(group, kGrpName) + ";" + ERRDOSDESC(error),
                     {rt::Value("Powtórz"_cp852), rt::Value("Pomiń grupę"_cp852), rt::Value("Przerwij")});
    if (answer == 3) {
      markAborted(run.control);
      return;
    }
    if (answer == 2) {
      forEachFileOf(group, [](const rt::ArrayRef& file) { setRestoreError(file, kRestUnlockedDirectory); });
      return;
    }
  }
  rt::ArrayRef files = arrayOf(member(group, kGrpFiles));
  // RESTORE comes here after anyToRestore found a chosen file in the group, so the list exists.
  for (const rt::Value& f : files->items()) {
    rt::ArrayRef file = arrayOf(f);
    if (file && toRestore(file) && restoreError(file) == 0 && !checkFile(run, group, file)) return;
  }
}

// Chunks waiting for the temporary file.
struct CopyBuffer {
  // The chunks lie back to back without separators; `sizes` is needed to find where one ends.
  std::string bytes;
  std::vector<size_t> sizes;  // the length of each chunk
};

// Writes the waiting chunks into the temporary file; false when the restore was aborted.  After a
// short write the question decides: the rest is written again, or the rest of the chunk the write
// stopped in is dropped and the next chunk follows.
bool writeChunks(Restore& run, os::File& out, CopyBuffer& copy, const rt::ArrayRef& group,
                 const rt::ArrayRef& file, const std::string& path) {
  rt::ArrayRef state = restoreState(file);
  // The count before this call, kept to work out at the end which stretch of the file is new.
  const double start = number(state, kRestBytes);
  size_t from = 0, piece = 0;
  bool done = true;
  while (piece < copy.sizes.size()) {
    auto wrote =
        out.writePieces(std::string_view(copy.bytes).substr(from), std::span(copy.sizes).subspan(piece));
    // Bytes count even when the write failed part of the way, so the record and the progress
    // always show what reached the file.
    setNumber(state, kRestBytes, number(state, kRestBytes) + double(wrote.value));
    run.done += double(wrote.value);
    if (wrote.ok()) break;
    // Finds the chunk the write stopped in. With sizes 100, 200, 300 and 150 bytes written, the
    // first chunk is dropped, `from` becomes 150 and the second size shrinks to 150. Trying again
    // continues at byte 150; skipping moves on to byte 300 and the third chunk. The loop never
    // steps past the last chunk, so the index stays valid.
    size_t left = wrote.value;
    for (; piece + 1 < copy.sizes.size() && left >= copy.sizes[piece]; ++piece) {
      left -= copy.sizes[piece];
      from += copy.sizes[piece];
    }
    from += left;
    copy.sizes[piece] -= left;
    setNumber(state, kRestError, wrote.error);
    int answer = ask("Błąd zapisu zbioru: "_cp852 + path + ";z grupy: " + text(group, kGrpName),
                     {rt::Value("Powtórz"_cp852), rt::Value("Pomiń zbiór"_cp852), rt::Value("Przerwij")});
    if (answer == 3) {
      markAborted(run.control);
      done = false;
      break;
    }
    if (answer == 2) from += copy.sizes[piece++];
  }
  // Emptied on abort as well, so whatever was still waiting is given up and the buffer can be
  // filled afresh.
  copy.bytes.clear();
  copy.sizes.clear();
  // The range is what this call added: with 4096 bytes before and 6144 now, it is 2048 bytes from
  // offset 4096.
  os::startWriteBack(out, uint64_t(start), uint64_t(number(state, kRestBytes) - start));
  return done;
}

// Copies the file's chunks into the temporary file and puts it in the target's place.
void copyFile(Restore& run, const rt::ArrayRef& group, const rt::ArrayRef& file) {
  const std::string directory = text(group, kGrpDirectory);
  const std::string name = rt::ALLTRIM(text(file, kFileName));
  const std::string path = directory + name;
  // The temporary file lies in the target's own directory, so the final step is a rename within
  // one volume and not a second copy.
  const std::string temporary = directory + run.temporary;
  os::File out;
  for (;;) {
    auto made = os::File::create(temporary);
    if (made.ok()) {
      out = std::move(made.value);
      break;
    }
    setRestoreError(file, made.error);
    // The answers stand in another order than in the other dialogs: 1 aborts, 2 tries again, 3
    // skips. Leaving the dialog counts as abort here, whereas checkFile would try again.
    int answer = ask("Błąd tworzenia zbioru tymczasowego!;"_cp852 + ERRDOSDESC(made.error),
                     {rt::Value("Przerwij"), rt::Value("Powtórz"_cp852), rt::Value("Pomiń zbiór"_cp852)});
    if (answer == 3) return;
    if (answer != 2) {
      markAborted(run.control);
      return;
    }
  }
  // Wipes the error that a failed attempt above left behind once a later attempt succeeded.
  setRestoreError(file, 0);
  rt::ArrayRef control = controlOf(run.control);
  // Files often follow one another in the same part, and then the open handle is kept. Otherwise
  // it is closed here, and nextRecord opens the right part when it finds no handle.
  if (number(control, kCtlHandle, -1) >= 0 && number(control, kCtlPart) != number(file, kFilePart))
    closePart(run.control);
  // Part and position point at the file's first chunk. From here nextRecord moves them on by
  // itself, also into the following parts.
  setNumber(control, kCtlPart, number(file, kFilePart));
  setNumber(control, kCtlPosition, number(file, kFilePosition));
  const uint32_t identifier = uint32_t(number(arrayOf(run.catalogue), kCatId));
  const double chunks = number(file, kFileChunks);
  const std::string title = "Odtwarzanie zbioru archiwum: "_cp852 + text(control, kCtlName) + ", faza: ";
  // Redrawing the window at every chunk would cost more than unpacking it.
  ProgressPace pace;
  auto draw = [&] {
    ODOMETER1(title + digits(number(control, kCtlPart)), "Odtwarzanie  zbioru: "_cp852 + path, run.total,
              run.done);
  };
  CopyBuffer copy;
  std::string scratch;
  bool copying = true;
  // The counter is a double like the catalogue's number, which soundCatalogue holds to 2^53, so
  // counting by one stays exact.
  for (double n = 0; n < chunks && copying && !aborted(run.control); ++n) {
    std::string_view chunk;
    if (!nextChunk(chunk, scratch, run.control, identifier)) {
      // A checksum failure has been noted as the last error by nextChunk; if no error is on
      // record, the file is put down as damaged.
      setRestoreError(file, os::lastError() ? os::lastError() : kDamagedData);
      break;
    }
    // The chunk is copied at once, because the view may point into the read-ahead bytes and the
    // next read overwrites them.
    copy.bytes.append(chunk);
    copy.sizes.push_back(chunk.size());
    if (copy.bytes.size() >= kCopyLimit || copy.sizes.size() >= kCopyChunksLimit)
      copying = writeChunks(run, out, copy, group, file, path);
    if (pace.due()) draw();
  }
  // Writes the remainder, also after a chunk could not be read, so that everything before the
  // damage can still be offered as a partial restore.
  if (copying) writeChunks(run, out, copy, group, file, path);
  draw();
  const double restored = number(restoreState(file), kRestBytes);
  // Takes the missing bytes out of the total so that the display can still reach its end: 1000
  // stored and 600 restored lower the total by 400.
  run.total -= number(file, kFileStored) - restored;
  // The copy goes to the medium before it can take the place of the target.
  (void)out.sync();
  (void)out.close();
  const rt::Value& date = member(file, kFileDate);
  const std::string time = text(file, kFileTime);
  // The time stamp is set after closing, since writing would change it again. The time must have
  // the eight characters of HH:MM:SS: 13:05:09 gives 13 * 3600 + 5 * 60 + 9 = 47109 seconds.
  // Without a date or such a time the file keeps the stamp of its making.
  if (date.isDate() && time.size() == 8)
    os::setFileTime(temporary, date.date(),
                    std::atoi(time.substr(0, 2).c_str()) * 3600 + std::atoi(time.substr(3, 2).c_str()) * 60 +
                        std::atoi(time.substr(6, 2).c_str()));
  // After an abort the target is not touched, however much of the copy was finished.
  if (aborted(run.control)) return;
  bool replace = true;
  // The length is held against the original size. A shorter or longer copy replaces the target
  // when the user says yes, and any other answer keeps the old file.
  if (restored != number(file, kFileSize)) {
    replace = ask("UWAGA!;Zbiór: "_cp852 + path + ";z grupy: " + text(group, kGrpName) +
                      ";nie został odtworzony w całości.;Odtworzyć część ("_cp852 + digits(restored) +
                      "B z " + digits(number(file, kFileStored)) + "B) zbioru ?",
                  {rt::Value("Nie"), rt::Value("Tak")}) == 2;
  }
  // The indexes go first, because they describe the old contents and would not match the new file.
  // If one cannot be removed, the target is not replaced.
  if (replace && ERASENTX(run.control, directory, member(file, kFileIndexes), path))
    BACKRENAME(run.control, temporary, path, directory + run.backup);
  // After a successful rename there is nothing left under this name; in the other cases this
  // removes the unused copy.
  os::eraseFile(temporary);
}

}  // namespace

// Covers the file and its indexes together, as ERASENTX deletes by the index names. Having no
// indexes is allowed, but a value that is neither nil nor an array, or a single bad index name,
// refuses the whole entry.
bool plainNames(const rt::Value& entry) {
  rt::ArrayRef file = arrayOf(entry);
  if (!plainFileName(rt::ALLTRIM(text(file, kFileName)))) return false;
  const rt::Value& indexes = member(file, kFileIndexes);
  if (indexes.isNil()) return true;
  if (!indexes.isArray()) return false;
  for (const rt::Value& index : indexes.array()->items())
    if (!index.isText() || !plainFileName(rt::ALLTRIM(index.text()))) return false;
  return true;
}

// Keeps a name from leading out of the directory it is joined to: "DANE.DBF" passes, while
// "..\X.DBF", "C:X.DBF", "." and an empty name are refused.
bool plainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The cast matters where char is signed: letters above 127 would be negative and fail the test
  // for control characters.
  for (char c : name)
    if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 32 || c == 127) return false;
  return true;
}

// Leaving the drive dialog is the one way to false. A drive that is not ready, an empty listing or
// no choice from the list leads back to that dialog.
bool GETFILE(rt::Value& drive, rt::Value& name, std::string_view extension) {
  for (;;) {
    if (!GETDRIVE(drive, "Odtwarzanie zbioru archiwum.")) return false;
    const std::string letter = std::string(drive.textOr()).substr(0, 1);
    if (!driveReadable(letter)) {
      MYALERT(rt::Value("Napęd: "_cp852 + letter + ": nie jest gotowy!"));
      continue;
    }
    auto listed = os::listDirectory(letter + ":\\*" + std::string(extension));
    rt::ArrayRef lines = rt::Array::make();
    if (listed.ok())
      for (const os::DirEntry& entry : listed.value) {
        // The smaller of the two lengths is taken off, so a name shorter than the extension gives
        // an empty stem instead of wrapping round below zero.
        const std::string stem =
            entry.name.substr(0, entry.name.size() - std::min(entry.name.size(), extension.size()));
        lines->add(rt::Value(rt::PADR(stem, 9) + rt::DTOC(entry.date)));
      }
    if (lines->empty()) {
      MYALERT(rt::Value("Brak katalogu(ów) archiwum na napędzie: "_cp852 + letter + ":"));
      continue;
    }
    AlertOptions options;
    options.fifth = rt::Value(1);
    const int chosen =
        MYALERT(rt::Value("Wybierz zbiór archiwum do odtwarzania:"_cp852), rt::Value(lines), options);
    if (chosen < 1 || chosen > int(lines->size())) continue;
    // The line holds the stem padded to 9 characters and then the date, so its first 8 characters
    // are the name without any of the date.
    name = rt::Value(rt::ALLTRIM(lines->at(size_t(chosen)).text().substr(0, 8)));
    drive = rt::Value(letter);
    return true;
  }
}

// Repeats the choice until a catalogue was read and may be used, or the user gives up. Both
// results are assigned together at the end, so false leaves the caller's values as they were.
bool RESTGETDIR(rt::Value& control, rt::Value& catalogue, const rt::Value& checkRights) {
  const rt::Value screen = SSCREEN();
  // Made once outside the loop, so the drive of a rejected attempt is the one offered next.
  rt::Value made = rt::Value(ARCCONTROL());
  for (;;) {
    rt::Value drive = member(arrayOf(made), kCtlDrive);
    rt::Value name;
    if (!GETFILE(drive, name)) {
      RSCREEN(screen);
      return false;
    }
    setMember(arrayOf(made), kCtlName, name);
    setMember(arrayOf(made), kCtlDrive, drive);
    // The medium can have been taken out while the list was on the screen, so the drive is tested
    // again before reading.
    if (!driveReadable(std::string(drive.textOr()))) {
      MYALERT(rt::Value("Napęd: "_cp852 + std::string(drive.textOr()) + ": nie jest gotowy!"));
      continue;
    }
    rt::Value read;
    if (!readCatalogue(made, read)) continue;
    // An explicit false turns the check off; a missing value or one of another type leaves it on.
    const bool check = !(checkRights.isLogical() && !checkRights.logical());
    const rt::Value module = member(arrayOf(read), kCatModule);
    // A catalogue without a module number reads as -1 and is compared like any other.
    if (check && module.numOr(-1) != USER_SYSTEM()) {
      MYALERT(rt::Value("Brak praw do odtwarzania!.;Archiwum może zostać odtworzone przez moduł: "_cp852 +
                        SYSNAME(module) + ";lub moduł administracyjny."_cp852));
      continue;
    }
    control = made;
    catalogue = read;
    RSCREEN(screen);
    return true;
  }
}

bool RESTORE(const rt::Value& control, const rt::Value& catalogue) {
  if (!controlOf(control) || !arrayOf(catalogue)) return false;
  const rt::Value screen = SSCREEN();
  Restore run;
  run.control = control;
  run.catalogue = catalogue;
  // The time keeps the names short: 43210 seconds give "$43210.$$$" and "$43210.BAK", and even a
  // full day of 86400 stays within eight characters before the dot. One pair of names serves the
  // whole run, as the files are rebuilt one after another.
  const std::string seconds = digits(std::round(rt::SECONDS()));
  run.temporary = "$" + seconds + ".$$$";
  run.backup = "$" + seconds + ".BAK";
  // The control record may come from an earlier run, and a flag left in it would end this one
  // before its first group.
  setMember(controlOf(control), kCtlAborted, false);
  bool any = false;
  // With nothing chosen, the run ends here before any directory is created or locked.
  forEachGroup(catalogue, [&](const rt::ArrayRef& group) { any = any || anyToRestore(group); });
  if (!any) {
    MYALERT(rt::Value("Brak zbiorów do odtwarzania!"_cp852));
    return true;
  }
  // All groups are checked before the first file is copied, so the questions about directories and
  // access come together at the start and the total is complete when the progress is first drawn.
  forEachGroup(catalogue, [&](const rt::ArrayRef& group) {
    if (!aborted(control) && anyToRestore(group)) checkGroup(run, group);
  });
  if (!aborted(control))
    forEachGroup(catalogue, [&](const rt::ArrayRef& group) {
      forEachFileOf(group, [&](const rt::ArrayRef& file) {
        // The three tests leave out files after an abort, files not chosen and files refused by
        // the check. They are made afresh for each file, because copying one can set the abort
        // flag.
        if (!aborted(control) && toRestore(file) && restoreError(file) == 0) copyFile(run, group, file);
      });
    });
  // Runs after an abort too, so no part stays open. The locks are released last, when no target is
  // being replaced any more.
  closePart(control);
  releaseDirectories(run.locks);
  RSCREEN(screen);
  const std::string message = aborted(control) ? "Odtwarzanie wykonane częściowo!;;Wydrukuj raport!"_cp852
                                               : "Odtwarzanie poprawne!"_cp852;
  // The report can be asked for again and again; any other answer ends the loop. It reads the
  // restore records this run has just filled in.
  while (ask(message, {rt::Value("Raport"), rt::Value("Koniec")}) == 1)
    TMPREPORT([&] { return rt::Value(RESTREPORT(control, catalogue)); });
  return !aborted(control);
}

// True does not promise an open part: it is also the result when the user ends the restore.
// Callers have to look at the handle in the control record, as nextRecord does.
bool CFILE(const rt::Value& control, bool silent) {
  rt::ArrayRef ctl = controlOf(control);
  // Opens the part; otherwise `failure` says why.
  auto open = [&](std::string& failure) {
    const std::string drive = text(ctl, kCtlDrive);
    const std::string name = partName(control);
    if (!driveReadable(drive)) {
      failure = "Napęd: "_cp852 + drive + ": nie jest gotowy.";
    } else if (!os::exists(name)) {
      failure = "UWAGA - brak zbioru zbiór: "_cp852 + name + " w napędzie: "_cp852 + drive +
                ";;Wybrałeś zły napęd lub użyłeś innej dyskietki"_cp852;
    } else if (!os::isOrdinaryFile(name)) {
      failure = "Błąd dostępu do zbioru archiwum!;"_cp852 + ERRDOSDESC(os::dos::kAccessDenied);
    } else {
      const int handle = os::openHandle(name, 0);
      if (handle >= 0) {
        // The system may give the new handle the number of one closed before, and the old bytes
        // would then pass for those of this part.
        readAhead().forget();
        setMember(ctl, kCtlHandle, handle);
        return true;
      }
      failure = "Błąd dostępu do zbioru archiwum!;"_cp852 + ERRDOSDESC(os::lastError());
    }
    return false;
  };
  std::string failure;
  // The silent try lets the restore run on without a question when the next part is already at
  // hand; if it fails, the dialog takes over.
  if (silent && open(failure)) return true;
  for (;;) {
    const std::string part = digits(number(ctl, kCtlPart));
    int answer = ask("ODTWARZANIE faza " + part + ";;Dyskietka: " + part + " z napędu: "_cp852 +
                         text(ctl, kCtlDrive) + ":",
                     {rt::Value("Odtwarzaj"), rt::Value("Zmień napęd"_cp852), rt::Value("Przerwij")});
    if (answer == 1) {
      if (open(failure)) return true;
      MYALERT(rt::Value(failure));
    } else if (answer == 2) {
      rt::Value chosen = member(ctl, kCtlDrive);
      // Leaving the drive dialog keeps the old drive. Opening is tried either way, and a failure
      // leads back to the question without a message of its own.
      if (GETDRIVE(chosen, "ODTWARZANIE faza " + part)) setMember(ctl, kCtlDrive, chosen);
      if (open(failure)) return true;
    } else if (confirmAbort(control)) {
      // No handle has been set on this way out, which tells the caller that the restore was ended.
      return true;
    }
  }
}

namespace {

// The next whole record with the archive's identifier, as a view into the part's bytes read ahead
// (valid until the next read); false when the user skipped the file or aborted.
bool nextRecord(std::string_view& record, const rt::Value& control, uint32_t identifier) {
  rt::ArrayRef ctl = controlOf(control);
  ReadAhead& ahead = readAhead();
  // The first opening may go without a question. After a medium of another archive this turns
  // false, as the silent way would just open the same wrong file again.
  bool silent = true;
  for (;;) {
    if (number(ctl, kCtlHandle, -1) < 0) {
      CFILE(control, silent);
      // CFILE returns without a handle when the user has ended the restore.
      if (number(ctl, kCtlHandle, -1) < 0) return false;
    }
    silent = true;
    const int handle = int(number(ctl, kCtlHandle));
    const double position = number(ctl, kCtlPosition);
    // A length no writer makes is damage, read no further: the checksum step refuses the record.
    auto wanted = [](std::string_view bytes) {
      // Works in two stages: until a whole header is at hand, the header is what is wanted, and
      // then the data length it names is added.
      if (bytes.size() < kChunkHeaderSize) return kChunkHeaderSize;
      const ChunkHeader header = decodeChunkHeader(bytes);
      return kChunkHeaderSize + (plausibleChunkHeader(header) ? header.dataLength : 0);
    };
    std::string_view bytes = ahead.from(handle, position);
    if (bytes.size() < wanted(bytes)) {
      // The buffer is filled again from the position of the record, so a record that began near
      // the end of the old bytes is read once more from its start. Forgetting first means that a
      // failed seek or read leaves no stale bytes behind.
      ahead.forget();
      os::File* file = os::fileOfHandle(handle);
      auto at = file ? file->seek(int64_t(position), os::Origin::Begin)
                     : os::Result<uint64_t>{0, os::dos::kInvalidHandle};
      if (!at.ok()) {
        int answer = ask("Błąd pozycjonowania archiwum:"_cp852 + ERRDOSDESC(at.error),
                         {rt::Value("Powtórz"_cp852), rt::Value("Pomiń zbiór"_cp852), rt::Value("Przerwij")});
        if (answer == 2) return false;
        // Going on after the question about aborting repeats the seek on the open part, while the
        // answer to try again closes the part first, so that it is opened anew.
        if (answer == 3 && confirmAbort(control)) return false;
        if (answer != 3) closePart(control);
        continue;
      }
      ahead.bytes.resize(kReadAhead);
      auto got = file->read(ahead.bytes.data(), kReadAhead);
      if (!got.ok()) {
        ahead.forget();
        int answer = ask("Błąd odczytu archiwum:"_cp852 + ERRDOSDESC(got.error),
                         {rt::Value("Powtórz"_cp852), rt::Value("Pomiń zbiór"_cp852), rt::Value("Przerwij")});
        if (answer == 2) return false;
        if (answer == 3) {
          markAborted(control);
          return false;
        }
        continue;
      }
      // These three are set after the read succeeded and together make the bytes valid for from().
      ahead.filled = got.value;
      ahead.handle = handle;
      ahead.start = at.value;
      bytes = ahead.from(handle, position);
    }
    // Worked out again, because the header may have become readable only through the read above.
    const size_t length = wanted(bytes);
    if (bytes.size() < length) {
      // The end of this part, or a record cut there by a full medium: it begins the next part whole.
      closePart(control);
      // The chunks of a file can run on into the next part, so reading resumes at its beginning;
      // the missing handle makes the next turn open it.
      setNumber(ctl, kCtlPosition, 0);
      setNumber(ctl, kCtlPart, number(ctl, kCtlPart) + 1);
      continue;
    }
    // Tested before the checksum, so that a medium from another archive is reported as such and
    // can be changed. Part and position stay the same for the next try.
    if (decodeChunkHeader(bytes).identifier != identifier) {
      MYALERT(
          rt::Value("Katalog archiwum niezgodny z zbiorem archiwum!;Prawdopodobne użycie złej dyskietki (z "
                    "innej archiwacji)."_cp852));
      closePart(control);
      silent = false;
      continue;
    }
    record = bytes.substr(0, length);
    // The position moves past the record before its checksum is tested, so the one shown in
    // nextChunk's message is the end of the damaged record.
    setNumber(ctl, kCtlPosition, position + double(length));
    return true;
  }
}

bool nextChunk(std::string_view& chunk, std::string& scratch, const rt::Value& control, uint32_t identifier) {
  std::string_view record;
  if (!nextRecord(record, control, identifier)) return false;
  const ChunkHeader header = decodeChunkHeader(record);
  // The chunk comes out either as a view of the record's own bytes or unpacked into `scratch`, so
  // both must stay untouched while the caller uses it.
  if (decodeChunkView(header, record.substr(kChunkHeaderSize), scratch, chunk)) return true;
  rt::ArrayRef ctl = controlOf(control);
  MYALERT(rt::Value("Błąd sumy kontrolnej!;Pozycja: "_cp852 + digits(number(ctl, kCtlPosition)) +
                    ", dysk: " + digits(number(ctl, kCtlPart))));
  // copyFile reads the last error to fill the restore record, and without this an older, unrelated
  // error could end up there.
  os::noteError(kDamagedData);
  return false;
}

}  // namespace

bool READFROM2(std::string& record, const rt::Value& control, uint32_t identifier) {
  std::string_view read;
  if (!nextRecord(read, control, identifier)) return false;
  // Hands out header and data as they stand, unchecked, and as a copy, since the view would not
  // outlast the next read.
  record.assign(read);
  return true;
}

bool READFROM(std::string& data, const rt::Value& control, uint32_t identifier) {
  std::string_view chunk;
  if (!nextChunk(chunk, data, control, identifier)) return false;
  // `data` also served as the scratch space. A chunk unpacked there is already in place; one that
  // lies in the read-ahead bytes still has to be copied.
  if (chunk.data() != data.data()) data.assign(chunk);
  return true;
}

// False tells the caller to leave the target alone, whether the user skipped the file or aborted;
// for an abort the control record is marked as well. No index list, or an index that does not
// exist, counts as done.
bool ERASENTX(const rt::Value& control, std::string_view directory, const rt::Value& indexes,
              std::string_view file) {
  if (!indexes.isArray()) return true;
  for (const rt::Value& index : indexes.array()->items()) {
    const std::string path = std::string(directory) + rt::ALLTRIM(index.textOr());
    while (os::exists(path) && os::eraseFile(path) != 0) {
      int answer = ask("Brak dostępu do zbioru: "_cp852 + std::string(file) + "!",
                       {rt::Value("Powtórz"_cp852), rt::Value("Pomiń zbiór"_cp852), rt::Value("Przerwij")});
      if (answer == 3) markAborted(control);
      if (answer == 2 || answer == 3) return false;
    }
  }
  return true;
}

// Moves the target aside, puts the new file in its place and then deletes the old one, so at each
// moment a complete version exists under one of the names.
bool BACKRENAME(const rt::Value& control, std::string_view temporary, std::string_view file,
                std::string_view backup) {
  // 1 done, 0 given up.
  auto renameAsking = [&](std::string_view from, std::string_view to, std::string_view named) {
    for (;;) {
      // A rename can fail because another program holds the file, so the user may try again as
      // often as needed.
      const int error = os::renameFile(from, to);
      if (error == 0) return true;
      int answer = ask("Brak dostępu do zbioru: "_cp852 + std::string(named) + "!;" + ERRDOSDESC(error),
                       {rt::Value("Powtórz"_cp852), rt::Value("Pomiń zbiór"_cp852), rt::Value("Przerwij")});
      if (answer == 3) markAborted(control);
      if (answer == 2 || answer == 3) return false;
    }
  };
  const bool kept = os::exists(file);
  // Giving up here leaves the target under its own name, as nothing has been moved yet.
  if (kept && !renameAsking(file, backup, file)) return false;
  if (!renameAsking(temporary, file, temporary)) {
    // The new file could not take the place, so the old one gets its name back.
    if (kept) os::renameFile(backup, file);
    return false;
  }
  // The old version is deleted last, once the new one stands under the target's name.
  if (kept) os::eraseFile(backup);
  return true;
}

}  // namespace kvor
