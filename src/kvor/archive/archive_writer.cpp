// Writing an archive: the measuring pass over the groups' files under their directory locks, the
// writing pass into the data parts, and the catalogue part last.
#include <algorithm>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "kvor/archive/archive.h"
#include "kvor/archive/archive_access.h"
#include "kvor/archive/archive_steps.h"
#include "kvor/archive/chunk_format.h"
#include "kvor/base/error_texts.h"
#include "kvor/base/paths.h"
#include "kvor/base/typed_text.h"
#include "kvor/data/path_lock.h"
#include "kvor/print/print_loop.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/progress.h"
#include "kvor/screen/regions.h"
#include "os/directory.h"
#include "os/disk.h"
#include "os/file.h"
#include "os/files.h"
#include "os/handles.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"

using namespace rt::cp852_literals;

namespace kvor {

using archive::arrayOf;
using archive::ask;
using archive::member;
using archive::number;
using archive::setMember;
using archive::setNumber;
using archive::text;

namespace {

// Shown when closing a data part fails, in flushPending between parts or in ARCHIVE after the last
// one. A failed catalogue part is handled by writeCatalogue, which erases it and tries again.
std::string criticalWriteMessage(const rt::ArrayRef& control) {
  return "ARCHIWACJA PRZERWANA!;;Wystąpił krytyczny błąd zapisu archiwum!;;Dyskietka: "_cp852 +
         text(control, kCtlDrive) +
         ": mogła zostać uszkodzona;i powinna zostać sprawdzona za pomocą CHKDSK;przed ponownym użyciem!"_cp852;
}

// The handle leaves the control record before it is closed, so a second call finds -1 and answers
// true, even after a failed close. Pending records are left alone, unlike in closePart.
bool closeHandleOf(const rt::ArrayRef& control) {
  const int handle = int(number(control, kCtlHandle, -1));
  if (handle < 0) return true;
  setMember(control, kCtlHandle, -1);
  return os::closeHandle(handle);
}

// The next data part, created through its dialog; false when the user gave up.
bool openNextPart(const rt::Value& control) {
  rt::ArrayRef ctl = arrayOf(control);
  setNumber(ctl, kCtlPart, number(ctl, kCtlPart) + 1);
  setMember(ctl, kCtlPosition, 0);
  if (!CFILE(control, "ARCHIWACJA - faza " + archive::digits(number(ctl, kCtlPart)), {}, false, false))
    return false;
  return number(ctl, kCtlHandle, -1) >= 0;
}

// The buttons of a file problem; the answer 1 (and Esc) tries again.
enum FileAnswer { kRetry = 1, kSkip = 2, kAbort = 3 };
FileAnswer fileQuestion(const std::string& message, const char* skip = nullptr) {
  int answer = ask(message, {rt::Value("Powtórz"_cp852),
                             rt::Value(skip ? std::string(skip) : std::string("Pomiń zbiór"_cp852)),
                             rt::Value("Przerwij")});
  return answer == 2 ? kSkip : answer == 3 ? kAbort : kRetry;
}

// Chunk records made but not yet written: they go into the part in large writes, not one by one.
// A write the medium cuts short leaves its cut record behind and moves that record, with every
// record after it, to the next part; the files whose first record moved are pointed there.
constexpr size_t kPendingLimit = size_t{1} << 20;
// The source files are read in blocks of whole chunks.
constexpr size_t kReadBlock = 256 * kChunkSize;

// The sizes add up to the length of `bytes`, and `starts` is in rising order of index because
// writeFile appends to it; flushPending relies on both. With sizes {300, 200}, a start at index 1
// is a file whose first record begins at byte 300.
struct Pending {
  std::string bytes;          // the records one after the other
  std::vector<size_t> sizes;  // the length of each record
  // File entries whose first record is the one at that index (or would be: an empty file's index is
  // that of the next record).
  std::vector<std::pair<size_t, rt::ArrayRef>> starts;
  void clear() {
    bytes.clear();
    sizes.clear();
    starts.clear();
  }
};

// One list for the whole program, not one per control record, so two archives cannot be written
// side by side.
Pending& pending() {
  static Pending p;
  return p;
}

// Writes the pending records into the current part and, when its medium takes only some of them,
// the rest into the next parts; false when the user gave up or a full part could not be closed.
bool flushPending(const rt::Value& control);

bool hasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// Every file entry of the catalogue, group by group.
template <class Visit>
void forEachFile(const rt::ArrayRef& catalogue, Visit visit) {
  rt::ArrayRef groups = arrayOf(member(catalogue, kCatGroups));
  if (!groups) return;
  for (const rt::Value& g : groups->items()) {
    rt::ArrayRef files = arrayOf(member(arrayOf(g), kGrpFiles));
    if (!files) continue;
    // The loop holds iterators into the list, so a visitor must not add or remove entries. The
    // measuring pass does add some and therefore walks by index.
    for (const rt::Value& f : files->items())
      if (f.isArray()) visit(g.array(), f.array());
  }
}

// Files already marked as archived count too and are written again. A nil state or an error code
// is turned down here, which is how the measuring pass keeps a file out of the writing pass.
bool toArchive(const rt::ArrayRef& file) {
  const rt::Value& state = member(file, kFileState);
  return state.isNumber() && (state.num() == kStateToArchive || state.num() == kStateArchived);
}

int flagOf(const rt::ArrayRef& file) { return int(number(file, kFileFlag, kFileRequired)); }

// What a run keeps between its steps.
struct Run {
  rt::ArrayRef catalogue;
  rt::ArrayRef control;
  rt::Value locks = rt::Value(rt::Array::make());
  // `total` is the bytes found by the measuring pass, `done` those handed to WRITETO. A file given
  // up halfway leaves `done` short of `total`.
  double total = 0;
  double done = 0;
};

// The result is always false so that ARCHIVE can return it directly. It also works when no part is
// open, as after a measuring pass that was given up.
bool endRun(Run& run, const rt::Value& screen) {
  releaseDirectories(run.locks);
  closePart(rt::Value(run.control));
  RSCREEN(screen);
  return false;
}

// The measuring pass over one file; false when the archive is to end.
enum class Step { Next, Abort };
// Settles one entry in three steps: whether the file is there, which names it matches, and whether
// it opens. A problem ends the run or leaves a state that toArchive turns down: nil for an
// optional file that is missing or does not open, otherwise an error code that ARCHIVE counts as a
// failure. `at` counts from 1.
Step measureFile(Run& run, const rt::ArrayRef& group, const rt::ArrayRef& files, size_t& at) {
  rt::ArrayRef file = files->at(at).array();
  const std::string directory = text(group, kGrpDirectory);
  std::string path = directory + rt::ALLTRIM(text(file, kFileName));
  const int flag = flagOf(file);
  bool present = os::exists(path);
  // A pattern such as *.DBF is not the name of a file, so a listing that is not empty decides
  // instead.
  if (hasWildcards(path)) {
    auto listed = os::listDirectory(path);
    present = listed.ok() && !listed.value.empty();
  }
  if (!present) {
    if (flag == kFileIfPresent) {
      setMember(file, kFileState, {});
      return Step::Next;
    }
    int answer = ask("Brak zbioru: "_cp852 + path + ";Zbiór nie zostanie zaarchiwowany!"_cp852,
                     {rt::Value("Pomiń zbiór"_cp852), rt::Value("Przerwij")});
    if (answer == 2) return Step::Abort;
    setMember(file, kFileState, os::dos::kNotFound);
    return Step::Next;
  }
  std::vector<os::DirEntry> found;
  for (;;) {
    std::string mask = path;
    // A name without a dot, such as DANE, is listed as DANE.? here. The dot is looked for in the
    // file name alone, as a directory may contain one.
    if (EXTRACTFILE(path).find('.') == std::string::npos) mask += ".?";
    auto listed = os::listDirectory(mask);
    if (listed.ok() && !listed.value.empty()) {
      found = std::move(listed.value);
      break;
    }
    // An empty listing carries no error of its own; kNotFound gives the question a text and a
    // skipped file a code.
    const int error = listed.ok() ? os::dos::kNotFound : listed.error;
    FileAnswer answer =
        fileQuestion("Błąd odczytu parametrów zbioru: "_cp852 + path + ";" + ERRDOSDESC(error));
    if (answer == kAbort) return Step::Abort;
    if (answer == kSkip) {
      setMember(file, kFileState, error);
      return Step::Next;
    }
  }
  // The name found on the disk replaces the pattern, which writeFile could not open.
  setMember(file, kFileName, found.front().name);
  for (size_t i = 1; i < found.size(); ++i) {
    rt::Value copy = rt::Value(file).deepCopy();
    setMember(copy.array(), kFileName, found[i].name);
    files->items().insert(files->items().begin() + long(at + i), copy);
  }
  path = directory + found.front().name;
  for (;;) {
    // This is the call writeFile uses as well, so a file that does not open is usually met before
    // any part has been created.
    auto opened = os::File::openOrdinary(path);
    if (opened.ok()) {
      auto size = opened.value.size();
      (void)opened.value.close();
      auto when = os::fileTime(path);
      const double bytes = double(size.value);
      setNumber(file, kFileSize, bytes);
      setMember(file, kFileDate, when.value.date);
      setMember(file, kFileTime, when.value.time);
      setNumber(group, kGrpBytes, number(group, kGrpBytes) + bytes);
      const rt::Value& latest = member(group, kGrpDate);
      if (!latest.isDate() || latest.date() < when.value.date) setMember(group, kGrpDate, when.value.date);
      run.total += bytes;
      return Step::Next;
    }
    if (flag == kFileIfPresent) {
      setMember(file, kFileState, {});
      return Step::Next;
    }
    FileAnswer answer =
        fileQuestion("Brak dostępu do zbioru: "_cp852 + path + ";" + ERRDOSDESC(opened.error));
    if (answer == kAbort) return Step::Abort;
    if (answer == kSkip) {
      setMember(file, kFileState, opened.error);
      return Step::Next;
    }
  }
}

// Locks the group's directory; false when the archive is to end.  A skipped group's files are
// marked.
bool lockGroup(Run& run, const rt::ArrayRef& group) {
  const std::string directory = text(group, kGrpDirectory);
  int error = 0;
  // Esc counts as "Powtórz": only answers 2 and 3 leave the loop.
  while (!lockDirectory(run.locks, directory, error)) {
    int answer = ask("Brak dostępu do zbiorów grupy: "_cp852 + text(group, kGrpName) +
                         ";w katalogu: " + directory + ";" + ERRDOSDESC(error),
                     {rt::Value("Powtórz"_cp852), rt::Value("Pomiń grupę"_cp852), rt::Value("Przerwij")});
    if (answer == 3) return false;
    // Skipping still answers true, as the run goes on with the other groups. Each file now holds
    // nil or the error code, so both passes leave it out.
    if (answer == 2) {
      rt::ArrayRef files = arrayOf(member(group, kGrpFiles));
      if (files)
        for (const rt::Value& f : files->items())
          if (f.isArray())
            setMember(f.array(), kFileState,
                      flagOf(f.array()) == kFileIfPresent ? rt::Value() : rt::Value(error));
      return true;
    }
  }
  return true;
}

// Runs to its end before the first part is opened, since the progress window needs the total. The
// locks taken here stay held until the catalogue part has been written or the run is given up.
bool measure(Run& run) {
  rt::ArrayRef groups = arrayOf(member(run.catalogue, kCatGroups));
  if (!groups) return true;
  for (const rt::Value& g : groups->items()) {
    rt::ArrayRef group = arrayOf(g);
    rt::ArrayRef files = arrayOf(member(group, kGrpFiles));
    if (!files) continue;
    bool any = std::any_of(files->items().begin(), files->items().end(), [](const rt::Value& f) {
      return f.isArray() && !member(f.array(), kFileState).isNil();
    });
    if (!any) continue;
    // Both are set afresh because measureFile adds to the bytes and keeps the latest date; without
    // this a repeated run would count the group twice.
    setMember(group, kGrpBytes, 0);
    setMember(group, kGrpDate, rt::Date{});
    if (!lockGroup(run, group)) return false;
    // The list can grow during the walk, as a pattern brings in an entry for each further match.
    // So the size is asked for in every round and the entry is fetched by its index.
    for (size_t at = 1; at <= files->size(); ++at) {
      if (!files->at(at).isArray() || !toArchive(files->at(at).array())) continue;
      if (measureFile(run, group, files, at) == Step::Abort) return false;
    }
  }
  return true;
}

// Copies one file into the data parts; false when the archive is to end.
bool writeFile(Run& run, const rt::ArrayRef& group, const rt::ArrayRef& file, std::string& buffer) {
  const std::string path = text(group, kGrpDirectory) + rt::ALLTRIM(text(file, kFileName));
  const uint32_t identifier = uint32_t(number(run.catalogue, kCatId));
  os::File in;
  for (;;) {
    auto opened = os::File::openOrdinary(path);
    if (opened.ok()) {
      in = std::move(opened.value);
      break;
    }
    FileAnswer answer =
        fileQuestion("Brak dostępu do zbioru: "_cp852 + path + ";" + ERRDOSDESC(opened.error));
    if (answer == kAbort) return false;
    if (answer == kSkip) {
      setMember(file, kFileState, opened.error);
      return true;
    }
  }
  // The first file gets here before WRITETO has opened a part; if the number is still 0, it is
  // raised to 1. kCtlPosition already includes the pending records, so it is where this file's
  // first record will go if the medium has room. If not, flushPending corrects the entry.
  setNumber(file, kFilePart, std::max(1.0, number(run.control, kCtlPart)));
  setNumber(file, kFilePosition, number(run.control, kCtlPosition));
  // This must come before the file's first WRITETO, because the index is the number of records
  // pending now. An empty file adds no record and shares its index with the file after it.
  pending().starts.emplace_back(pending().sizes.size(), file);
  setMember(file, kFileStored, 0);
  setMember(file, kFileChunks, 0);
  double stored = 0, chunks = 0;
  const std::string title = "Tworzenie zbioru archiwum: "_cp852 + text(run.control, kCtlName) + ", faza: ";
  // Redrawing the window at every chunk would cost more than packing it.
  ProgressPace pace;
  auto draw = [&] {
    ODOMETER1(title + archive::digits(number(run.control, kCtlPart)), "Archiwacja zbioru: "_cp852 + path,
              run.total, run.done);
  };
  uint64_t offset = 0;
  for (;;) {
    buffer.resize(kReadBlock);
    auto got = in.readAt(offset, buffer.data(), kReadBlock);
    if (!got.ok()) {
      FileAnswer answer = fileQuestion("Błąd odczytu zbioru: "_cp852 + path + ";" + ERRDOSDESC(got.error));
      // `offset` has not moved and nothing of this block was used, so trying again reads the same
      // bytes.
      if (answer == kRetry) continue;
      (void)in.close();
      if (answer == kAbort) return false;
      // Records already made from the file stay in the archive, and the entry keeps their counts
      // next to the error code.
      setMember(file, kFileState, got.error);
      return true;
    }
    if (got.value == 0) break;
    offset += got.value;
    // A block of 2 * kChunkSize + 10 bytes gives three records, the last holding 10 bytes. The
    // counts are stored at each chunk, so they are right even if a later read fails.
    for (size_t at = 0; at < got.value; at += kChunkSize) {
      const size_t size = std::min(kChunkSize, got.value - at);
      stored += double(size);
      chunks += 1;
      setNumber(file, kFileStored, stored);
      setNumber(file, kFileChunks, chunks);
      if (!WRITETO(std::string_view(buffer).substr(at, size), rt::Value(run.control), identifier)) {
        (void)in.close();
        return false;
      }
      run.done += double(size);
      if (pace.due()) draw();
    }
  }
  draw();
  (void)in.close();
  setMember(file, kFileState, kStateArchived);
  return true;
}

bool writeCatalogue(Run& run) {
  rt::ArrayRef control = run.control;
  // The number of data parts has to be taken before kCtlPart is set to 0, the number under which
  // the catalogue itself is written.
  setNumber(run.catalogue, kCatParts, number(control, kCtlPart));
  setMember(run.catalogue, kCatDescription, rt::ALLTRIM(text(control, kCtlDescription)));
  setMember(control, kCtlPart, 0);
  setMember(control, kCtlPosition, 0);
  const std::string title = "ARCHIWACJA - zapis katalogu archiwum.";
  for (;;) {
    // Each round first tries the drive already in the control record without a dialog; CFILE
    // brings the dialog up when that attempt fails.
    if (!CFILE(rt::Value(control), title, {}, false, true)) return false;
    const int handle = int(number(control, kCtlHandle, -1));
    if (handle < 0) return false;
    KOMENT("Zapisywanie katalogu archiwum, proszę czekać..."_cp852);
    int error = A2F(handle, rt::Value(run.catalogue));
    if (error == 0) {
      // The archive's identifier follows the catalogue as decimal digits. A short write without a
      // system error is taken for a full disk, so that an incomplete catalogue does not pass with
      // `error` at 0.
      const std::string digits = archive::digits(number(run.catalogue, kCatId));
      if (os::writeHandle(handle, digits) != digits.size())
        error = os::lastError() ? os::lastError() : os::dos::kDiskFull;
    }
    const std::string name = ARCHIVENAME(member(control, kCtlDrive), rt::Value(control));
    // The catalogue counts as written only when the close succeeds too. After a failed write, the
    // closePart below closes the file before it is erased; after a failed close it finds no
    // handle, and only the erasing is left.
    if (error == 0 && closePart(rt::Value(control))) return true;
    if (error == 0) error = os::lastError();
    closePart(rt::Value(control));
    os::eraseFile(name);
    MYALERT(rt::Value("Błąd zapisu katalogu archiwum!;"_cp852 + ERRDOSDESC(error)));
  }
}

}  // namespace

bool lockDirectory(rt::Value& locks, std::string_view directory, int& error) {
  if (!locks.isArray()) locks = rt::Value(rt::Array::make());
  // The key is in upper case, so groups that spell one directory in different case share a lock. A
  // second LOCKPATH on it could otherwise run into the lock this run already holds.
  const std::string key = rt::UPPER(PATHSLASH(directory));
  for (const rt::Value& held : locks.array()->items())
    if (held.isArray() && text(held.array(), 1) == key) return true;
  rt::Value lock;
  if (!LOCKPATH(directory, lock)) {
    // A failure without a system error is reported as kLock, so lockGroup has a code to show and
    // to store in the files it skips.
    error = os::lastError() ? os::lastError() : os::dos::kLock;
    return false;
  }
  locks.array()->add(rt::arrayOf({rt::Value(key), lock}));
  return true;
}

void releaseDirectories(rt::Value& locks) {
  if (!locks.isArray()) return;
  // Each lock is read as an array with the handle at 1 and the name of the lock file at 2. The
  // handle is closed first, since a system may refuse to erase an open file. Results are not
  // checked, so one failure does not keep the remaining locks from being released.
  for (const rt::Value& held : locks.array()->items()) {
    rt::ArrayRef lock = arrayOf(member(arrayOf(held), 2));
    if (!lock) continue;
    os::closeHandle(int(number(lock, 1, -1)));
    os::eraseFile(text(lock, 2));
  }
  locks = rt::Value(rt::Array::make());
}

// An archive that is to be kept needs flushPending before this call, or its last records are lost.
bool closePart(const rt::Value& control) {
  // Records not yet written belong to a run that is given up.
  pending().clear();
  return closeHandleOf(arrayOf(control));
}

// Esc and "Nie" both count as giving up. The parameter `ask` hides the function of that name here,
// so the dialogs call MYALERT directly.
bool RECOVER(const rt::Value&, const rt::Value& control, const rt::Value& locks, std::string_view message,
             bool ask) {
  int answer =
      ask ? MYALERT(rt::Value(std::string(message)), rt::arrayOf({rt::Value("Tak"), rt::Value("Nie")}))
          : MYALERT(rt::Value(std::string(message)), rt::arrayOf({rt::Value("Przerwij")}));
  if (ask && answer == 1) return true;
  rt::Value held = locks;
  releaseDirectories(held);
  closePart(control);
  return false;
}

bool WRITETO(std::string_view chunk, const rt::Value& control, uint32_t identifier) {
  rt::ArrayRef ctl = arrayOf(control);
  // A part is opened only once there is a record for it, so a run with nothing but empty files
  // creates no data part.
  if (number(ctl, kCtlHandle, -1) < 0 && !openNextPart(control)) return false;
  Pending& p = pending();
  const size_t before = p.bytes.size();
  appendChunkRecord(p.bytes, chunk, identifier, int(number(ctl, kCtlCompression)) == kPackRuns);
  p.sizes.push_back(p.bytes.size() - before);
  // The position moves on at once, ahead of the writing, because writeFile takes the next file's
  // place from it.
  setNumber(ctl, kCtlPosition, number(ctl, kCtlPosition) + double(p.sizes.back()));
  // Below 1 MiB (1048576 bytes) the answer true means that the record is queued, not that it is on
  // the medium.
  return p.bytes.size() < kPendingLimit || flushPending(control);
}

namespace {
// Each round tries to write everything from record `first` on. Say three records of 300 bytes are
// pending in an otherwise empty part and the medium takes 700 bytes. The position goes back from
// 900 to 700, `first` becomes 2 and `from` 600, and the part is closed with 100 bytes of the third
// record at its end. The next round opens a new part and writes the third record whole at position
// 0. A record that does not fit there either moves on to yet another part.
bool flushPending(const rt::Value& control) {
  rt::ArrayRef ctl = arrayOf(control);
  Pending& p = pending();
  size_t first = 0;  // the first record not yet written whole
  size_t from = 0;   // where it begins
  while (first < p.sizes.size()) {
    if (number(ctl, kCtlHandle, -1) < 0) {
      if (!openNextPart(control)) return false;
      // openNextPart has set the position to 0; everything left is counted in ahead of the
      // writing, as WRITETO does.
      setNumber(ctl, kCtlPosition, double(p.bytes.size() - from));
      // A file that begins with the cut record points at its cut copy, where a reader finds it too
      // short and goes on here; files that begin after it begin in this part.
      const double part = number(ctl, kCtlPart);
      size_t offset = from;
      size_t i = first;
      // The rising order of `starts` lets one walk of `i` and `offset` serve all entries. With
      // `first` at 2 and records of 300 bytes, a file that begins at record 4 gets position 600.
      for (const auto& [index, entry] : p.starts) {
        if (index <= first) continue;
        for (; i < index; ++i) offset += p.sizes[i];
        setNumber(entry, kFilePart, part);
        setNumber(entry, kFilePosition, double(offset - from));
      }
    }
    const double end = number(ctl, kCtlPosition);
    const size_t left = p.bytes.size() - from;
    os::File* file = os::fileOfHandle(int(number(ctl, kCtlHandle)));
    const size_t written =
        file ? file->writePieces(std::string_view(p.bytes).substr(from), std::span(p.sizes).subspan(first))
                   .value
             : 0;
    if (written == left) break;
    // The medium is full: the cut copy stays behind, where a reader finds it too short.
    setNumber(ctl, kCtlPosition, end - double(left - written));
    // `written` is less than `left` here, so the loop stops at the cut record and cannot run past
    // the end of `sizes`.
    for (size_t taken = 0; taken + p.sizes[first] <= written; ++first) {
      taken += p.sizes[first];
      from += p.sizes[first];
    }
    // closePart would clear the records still to be moved. The handle, now -1, sends the next
    // round to openNextPart.
    if (!closeHandleOf(ctl)) {
      MYALERT(rt::Value(criticalWriteMessage(ctl)), rt::arrayOf({rt::Value("Przerwij")}));
      return false;
    }
  }
  p.clear();
  return true;
}
}  // namespace

// Goes round until a file is created or the user leaves the dialog. The later steps of a round run
// only while `failure` is empty; otherwise its text is shown and the next round opens the dialog,
// where another drive can be chosen.
bool CFILE(const rt::Value& control, std::string_view title, const rt::Value&, bool noQuestion,
           bool skipDialog) {
  rt::ArrayRef ctl = arrayOf(control);
  const std::string head = std::string(title) + ";;";
  for (bool first = true;; first = false) {
    if (!(skipDialog && first) && !READ(control, title)) {
      if (noQuestion) return true;
      // "Nie" comes first, so Esc, which does not give 2, leads back to the dialog as well.
      int answer = ask(head +
                           "ARCHIWACJA NIE JEST ZAKOŃCZONA!;Przerwanie w tym momencie spowoduje;konieczność "
                           "ponownej archiwacji.;;Przerwać archiwowanie?"_cp852,
                       {rt::Value("Nie"), rt::Value("Tak")});
      if (answer == 2) {
        setMember(ctl, kCtlAborted, true);
        return false;
      }
      first = true;
      skipDialog = false;
      continue;
    }
    const std::string drive = text(ctl, kCtlDrive);
    const std::string name = ARCHIVENAME(rt::Value(drive), control);
    std::string failure;
    // The test for an empty text must come first, because drive[0] is read after it.
    if (drive.empty() || !os::driveReady(drive[0])) {
      failure = "Napęd "_cp852 + drive + ": nie jest gotowy;lub nie masz na nim praw do zapisu.;";
    } else if (os::exists(name) && !member(ctl, kCtlOverwrite).logicalOr(false)) {
      int answer = ask(head + "UWAGA - archiwum w zbiorze: " + drive + ":" + text(ctl, kCtlName) +
                           " już istnieje!;Zawartość istniejącego archiwum zostanie ZNISZCZONA!"_cp852,
                       {rt::Value("Tak"), rt::Value("Nie")});
      if (answer != 1) continue;
      // The consent is kept in the control record, so later rounds and parts do not ask again
      // while it is set.
      setMember(ctl, kCtlOverwrite, true);
    }
    if (failure.empty() && os::exists(name)) {
      if (int error = os::eraseFile(name))
        failure = "Błąd kasowania zbioru "_cp852 + name + ".;" + ERRDOSDESC(error) + ";";
    }
    if (failure.empty()) {
      const int handle = os::createHandle(name);
      if (handle >= 0) {
        setMember(ctl, kCtlHandle, handle);
        return true;
      }
      failure = "Błąd tworzenia zbioru archiwum!;"_cp852 + ERRDOSDESC(os::lastError()) + ";";
    }
    MYALERT(rt::Value(head + failure));
  }
}

// The order matters: measure, write the files, flush, close the last data part, and only then
// write the catalogue. Until the last flush, file entries can still be pointed to another part and
// position, and the catalogue must hold the final ones.
bool ARCHIVE(const rt::Value& catalogueValue, const rt::Value& controlValue) {
  Run run;
  run.catalogue = arrayOf(catalogueValue);
  run.control = arrayOf(controlValue);
  if (!run.catalogue || !run.control) return false;
  const rt::Value screen = SSCREEN();
  bool any = false;
  // Only kStateToArchive counts here, so a catalogue whose files are all archived already ends
  // with the message. Nothing is locked or open yet, hence the plain return without endRun.
  forEachFile(run.catalogue, [&](const rt::ArrayRef&, const rt::ArrayRef& file) {
    any = any || number(file, kFileState, 1) == kStateToArchive;
  });
  if (!any) {
    MYALERT(rt::Value("Brak zbiorów do archiwowania!"_cp852));
    return false;
  }
  if (!measure(run)) return endRun(run, screen);
  // The list outlives a run, so records left from an earlier one must not get into this archive.
  pending().clear();
  std::string buffer;
  bool ended = false;
  forEachFile(run.catalogue, [&](const rt::ArrayRef& group, const rt::ArrayRef& file) {
    // The walk cannot be broken off from inside the visitor; once `ended` is set, the remaining
    // files are passed over.
    if (!ended && toArchive(file) && !writeFile(run, group, file, buffer)) ended = true;
  });
  // Up to this point the last records, less than 1 MiB of them, may exist only in memory.
  if (ended || !flushPending(controlValue)) return endRun(run, screen);
  RSCREEN(screen);
  if (!closePart(controlValue)) {
    MYALERT(rt::Value(criticalWriteMessage(run.control)), rt::arrayOf({rt::Value("Przerwij")}));
    return endRun(run, screen);
  }
  const bool written = writeCatalogue(run);
  RSCREEN(screen);
  releaseDirectories(run.locks);
  if (!written) {
    MYALERT(rt::Value("Katalog archiwum nie został zapisany!;;Archiwację należy powtórzyć!"_cp852));
    return false;
  }
  bool failed = false;
  forEachFile(run.catalogue, [&](const rt::ArrayRef&, const rt::ArrayRef& file) {
    // Error codes are above 0, and a nil state reads as 0, so optional files left out do not count
    // as failures.
    failed = failed || number(file, kFileState, 0) > 0;
  });
  const std::string message = failed
                                  ? "Archiwum wykonane!;W czasie archiwowania wystąpiły błędy (patrz raport);"
                                    "Zaleca się powtórzenie archiwacji!"_cp852
                                  : "Archiwacja zakończona poprawnie!"_cp852;
  // After the report the question comes back; "Koniec" or Esc ends the loop. The result is true
  // even when some files failed, as the archive itself is complete.
  while (ask(message, {rt::Value("Raport"), rt::Value("Koniec")}) == 1)
    TMPREPORT([&] { return rt::Value(ARCREPORT(controlValue, catalogueValue)); });
  return true;
}

}  // namespace kvor
