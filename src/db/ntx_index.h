// One NTX index file as the table layer drives it: build, open, keep up to date key by key, and move
// a position through the keys in index order.  It knows keys, record numbers and pages, not tables or
// expressions: the caller evaluates the key and FOR texts and holds the index lock around each call
// that reads or changes the file (refresh() first, so pages another process changed are dropped).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/ntx_error.h"
#include "db/ntx_format.h"
#include "db/ntx_page_cache.h"
#include "db/ntx_page_file.h"

namespace db {

// The memory the decoded pages of one open index may take.  A tree of a million ten-byte keys
// decodes to about 25 MB: all of it stays, so seeks in it decode nothing twice.
inline constexpr size_t kNtxCacheBudget = 32 * 1024 * 1024;
// The memory an index build sorts its keys in, whatever the size of the table.
inline constexpr size_t kNtxBuildBudget = 64 * 1024 * 1024;

// What an index is built with.  Scope and FOR filtering happen in the scan the caller supplies.
struct NtxBuildOptions {
  std::string keyText;
  std::string forText;  // stored as the order's condition; empty when none
  uint16_t keySize = 0;
  uint16_t keyDecimals = 0;
  bool unique = false;
  bool descending = false;
  bool partialScope = false;   // built over a WHILE, NEXT or REST scope
  uint64_t progressEvery = 0;  // records scanned between calls of progress (0: never)
  std::function<void(uint64_t scanned)> progress;
  size_t cacheBytes = kNtxCacheBudget;
  // The memory the keys may take while sorted; more keys are sorted in runs on disk and merged.
  size_t memoryBytes = kNtxBuildBudget;  // the page cache's budget once built
  // The keys the scan will likely give (0: not known): their room, within the budget, is taken at
  // once instead of growing by copies.
  size_t expectedKeys = 0;
};

// One record of the scan an index is built from; included is false for a record the FOR condition
// leaves out (it still counts for the progress).
struct NtxScanItem {
  uint32_t recno = 0;
  std::string key;
  bool included = true;
};
// Fills the next record and answers true, or answers false at the end.
using NtxScan = std::function<bool(NtxScanItem&)>;

// An index entry as stored (raw key bytes).
struct NtxEntry {
  std::string key;
  uint32_t recno = 0;
  friend bool operator==(const NtxEntry&, const NtxEntry&) = default;
};

class NtxIndex {
 public:
  // Builds a new index into file (whatever it held is replaced) and opens it.
  static std::unique_ptr<NtxIndex> build(PageFile& file, const NtxBuildOptions& options, const NtxScan& scan);
  // Opens an existing index; throws NtxError(Corrupt) when the header or root page is bad or a change
  // was left half done.
  [[nodiscard]] static std::unique_ptr<NtxIndex> open(PageFile& file, size_t cacheBytes = kNtxCacheBudget);

  NtxIndex(const NtxIndex&) = delete;
  NtxIndex& operator=(const NtxIndex&) = delete;

  const NtxHeader& header() const { return header_; }
  const std::string& keyText() const { return header_.keyText; }
  const std::string& forText() const { return header_.forText; }
  size_t keySize() const { return header_.keySize; }

  // Rereads the header; when another process changed the file since, drops the cached pages and
  // answers true.  Throws NtxError(Corrupt) when a change was left half done.
  bool refresh();
  // Throws NtxError(Corrupt) when a change of ours was abandoned half done: the tree cannot be trusted.
  void checkSound() const {
    if (header_.updating && !changing_) reportUnsound();
  }

  // Runs read(*this), which only reads, without the update lock, and answers true when what it saw
  // was one state of the file.  Pages still cached are the state the header last read stands for:
  // when the header has the same bytes, nothing was changed since (a change moves its counter) or
  // a change is still under way, and the cached pages are what the file held before it.  A page
  // read from the file may be part of a change under way, so before the first one nobody may hold
  // the lock (a change that begins later moves the header's counter while it holds the lock), and
  // after the last one nobody may hold it either and the header must still have the bytes read at
  // the start.  Otherwise, and when read meets a page that does not decode, the header and the
  // position are as before the attempt, the cached pages are dropped (some may be half written)
  // and the answer is false: the caller reads again under the lock, which also reports a change
  // left half done.  Other failures are thrown after the same undoing.
  template <class F>
  bool readUnlocked(F&& read);

  // A change that spans more than one call: the header is marked at once (written), the calls that
  // follow change the tree inside it, and the mark goes when the first of them ends its change or at
  // finishChange.  A record write marks every index it will change before the record reaches the
  // table, so a writer that dies in between leaves each of them marked.
  void beginChange();
  // Clears the mark of a change begun and not yet ended (one that changed nothing in the end).
  void finishChange();
  // Gives a begun change up: the mark stays on the file, and this open reports the index damaged.
  void abandonChange();
  bool changing() const { return changing_; }

  // Reads into the cache the pages replace() with the same keys will need, inside a change begun
  // (so they are current).  Only a hint: a page that cannot be read is reported by the change itself.
  void prepareReplace(std::string_view oldKey, bool oldIn, std::string_view newKey, bool newIn,
                      uint32_t recno);

  // Adds a key (cut or padded with blanks to the key size).  In a unique index a key value already
  // present is not added again and the answer is false.
  bool insert(std::string_view key, uint32_t recno);
  // Removes the entry of key and recno; false when there is none.
  bool remove(std::string_view key, uint32_t recno);
  // A record write as one change of the file: the old key leaves when the record was in the index
  // (oldIn) and the new key enters when it is in now (newIn, the FOR condition's answer); nothing is
  // written when both are in under the same key.
  void replace(std::string_view oldKey, bool oldIn, std::string_view newKey, bool newIn, uint32_t recno);

  // Positions at the first entry whose key, cut to the search key's length, is not below it in index
  // order (at the end when none) and answers whether that entry's key begins with the search key.
  bool seek(std::string_view key);
  // Positions on the entry of key and recno and answers true; when there is none, on the entry that
  // would follow it (at the end when none) and answers false.
  bool locate(std::string_view key, uint32_t recno);
  bool goTop();     // false when the index is empty
  bool goBottom();  // false when the index is empty
  // One entry forwards; false (and at the end) past the last.
  bool next() {
    // Within the position's leaf, the commonest step of a walk, nothing but the index moves.
    if (!path_.empty() && pathGeneration_ == generation_ && positionPage_->leaf() &&
        path_.back().index + 1 < positionPage_->count()) {
      ++path_.back().index;
      takeCurrent();
      return true;
    }
    return nextFurther();
  }
  // One entry backwards; from the end to the last entry; false before the first, staying on it.
  bool previous();

  bool atEnd() const { return path_.empty(); }
  // The record number n entries after the position while the position is on a leaf page and that
  // entry is on it, on the branch entry after it or on the next leaf below that branch page; else 0.
  // A hint for reading records ahead, never a position: it moves nothing and raises nothing.
  uint32_t recnoAhead(size_t n) {
    uint32_t r = 0;
    recnosAhead(n, 1, &r);
    return r;
  }
  // The same for count entries from first ahead on, into out: how many were found one after another
  // from the first (the rest are not filled).
  size_t recnosAhead(size_t first, size_t count, uint32_t* out);
  uint32_t recno() const { return atEnd() ? 0 : current_.recno; }
  std::string key() const;  // raw key bytes, empty at the end

  // The cache, for tests of its bound.
  const NtxPageCache& cache() const { return cache_; }

  // Walks every entry in index order, reading pages through the cache (used by the verifier).
  std::shared_ptr<NtxPage> page(uint32_t offset);

 private:
  struct Frame {
    uint32_t page;  // offset of the page
    size_t index;   // key index in the last frame; child index taken in the frames above it
  };
  using Path = std::vector<Frame>;

  NtxIndex(PageFile& file, NtxHeader header, size_t cacheBytes);

  // What an unlocked read may have to undo.
  struct Snapshot {
    NtxHeader header;
    NtxPageBytes headerBytes;
    uint64_t fileSize;
    bool sizeStale;
    Path path;
    uint64_t pathGeneration;
    NtxEntry current;
    std::shared_ptr<NtxPage> positionPage;
  };
  Snapshot snapshot() const;
  void restore(Snapshot s);
  // Whether the header on the file still has the bytes last read.
  bool headerUnchanged();
  // Runs decode, which checks offsets against fileSize_; when that fails on a size that may be
  // stale, asks for the size and runs it again.  Pages are only ever added at the end while a file
  // is shared, so a size known before another process's change is asked again only when that change
  // went past it, not at every change.
  template <class F>
  auto sized(F&& decode) {
    try {
      return decode();
    } catch (const NtxError&) {
      if (!sizeStale_) throw;
    }
    learnSize();
    return decode();
  }
  void learnSize();

  // Order of two weighted keys in this index (descending turns it round).
  int compare(std::string_view a, std::string_view b) const;
  std::string_view keyAt(const NtxPage& p, size_t i) const {
    return std::string_view(p.keys).substr(i * header_.keySize, header_.keySize);
  }
  // Whether entry i of p sorts before key (cut to the key's length), then before recno when asked.
  bool entryBelow(const NtxPage& p, size_t i, std::string_view key, bool withRecno, uint32_t recno) const;
  // A caller's key weighted: padded to the key size for stored keys, only cut for search keys.
  std::string searchKey(std::string_view key, bool pad) const;

  // The path from the root to the leaf slot where key (and recno) would go.
  Path descend(std::string_view key, bool withRecno, uint32_t recno);
  // Moves a path off slots past the end of their page; false when nothing follows.
  bool settleForward(Path& path);
  bool climbBackward(Path& path);
  bool descendLeftmost(Path& path, uint32_t offset);
  bool descendRightmost(Path& path, uint32_t offset);
  bool stepForward(Path& path);
  bool stepBackward(Path& path);
  bool entryIs(const Path& path, std::string_view key, uint32_t recno);
  void adopt(Path path);
  // Takes the record number of the position's entry from its page; its key is read from the page
  // when asked for (a walk asks for none), unless a change under way may alter the page.
  void takeCurrent() {
    current_.recno = positionPage_->recno[path_.back().index];
    keyOnPage_ = true;
    if (changing_) keepKey();
  }
  // The weighted key of the position (empty at the end).
  std::string_view currentKey() const {
    return keyOnPage_ ? keyAt(*positionPage_, path_.back().index) : std::string_view(current_.key);
  }
  // Finds for recnosAhead the branch entry above the position's leaf and the leaf after it; false
  // when there are none to be had.
  bool lookAhead();
  // Copies the position's key off its page, before the page may change under it.
  void keepKey();
  bool nextFurther();
  [[noreturn]] void reportUnsound() const;
  // Moves within the position's leaf page by one entry; false when that leaves the page.
  bool stepInLeaf(bool forward);
  // One entry forwards through pages already held: within the leaf, from its last entry up to the
  // branch entry after it, and from there into the next leaf, the last two on the pages recnoAhead
  // kept for the position's leaf.  False when that needs another page: the full step then.
  bool stepForwardNearby();
  // Finds the position again after the pages changed; false when its entry is gone (the position
  // is then the entry after it).
  bool relocate();

  template <class F>
  void change(F&& body);
  void writeHeader();
  // Puts the pages a change wrote on the file, each once, in the order of their offsets.
  void writePending();
  // A page as it is now: written by the change under way, or on the file.
  void readRaw(uint32_t offset, NtxPageBytes& out);
  void putRaw(uint32_t offset, const NtxPageBytes& bytes);
  void endChange();
  void writePage(uint32_t offset, const std::shared_ptr<NtxPage>& page);
  uint32_t allocatePage();
  void freePage(uint32_t offset);
  // The steps of insert and remove inside a change; keys weighted and padded.
  bool insertWanted(const std::string& k, uint32_t recno);
  bool insertKey(const std::string& k, uint32_t recno);
  bool removeKey(const std::string& k, uint32_t recno);
  bool findEntry(const std::string& k, uint32_t recno, Path& path);
  void insertAt(Path& path, std::string_view weighted, uint32_t recno);
  void removeAt(Path& path);
  void rebalance(Path& path, size_t level);

  PageFile& file_;
  NtxHeader header_;                // as last read or written
  NtxPageBytes headerBytes_{};      // header_ as it was on the file then
  uint64_t fileSize_;               // file length as we know it, pages we allocated included
  bool sizeStale_ = false;          // another process changed the file since fileSize_ was asked for
  NtxPageCache cache_;              // decoded pages, keys weighted
  std::shared_ptr<NtxPage> spare_;  // a page the cache dropped and nobody holds, to decode into
  bool changing_ = false;           // between beginChange and endChange
  // The pages a change has written so far, as they go to the file when it ends.  A change of one
  // record rewrites some pages more than once (a key out of a leaf, then one into it), and every
  // write is a call made under the index lock; the mark in the header covers them meanwhile.
  std::map<uint32_t, NtxPageBytes> pending_;
  uint64_t generation_ = 0;    // bumped whenever pages may have moved; a path from an older one is stale
  uint64_t pagesRead_ = 0;     // tree pages read from the file so far
  bool lockCheckDue_ = false;  // an unlocked read has yet to see the lock free before a page read
  Path path_;                  // position: root to the current entry; empty at the end
  uint64_t pathGeneration_ = 0;
  NtxEntry current_;  // weighted key and record number of the position
  // current_.key is stale: the key is the one at the position on positionPage_, which nothing may
  // change before keepKey() copies it.
  bool keyOnPage_ = false;
  // The page of the position's entry while the path is of the current generation: steps within a
  // leaf need neither the cache nor a new path.
  std::shared_ptr<NtxPage> positionPage_;
  // For recnoAhead: the branch page above the position's leaf and the leaf that follows it under
  // that page, found once per leaf (aheadOf_) and generation; forward steps go on through them.
  std::shared_ptr<NtxPage> aheadBranch_;
  uint32_t aheadBranchAt_ = 0;
  std::shared_ptr<NtxPage> aheadLeaf_;
  uint32_t aheadLeafAt_ = 0;
  uint32_t aheadOf_ = 0;
  uint32_t aheadBranchRecno_ = 0;
  uint64_t aheadGeneration_ = 0;
};

template <class F>
bool NtxIndex::readUnlocked(F&& read) {
  if (changing_) return false;
  Snapshot before = snapshot();
  const uint64_t pagesBefore = pagesRead_;
  try {
    refresh();
    lockCheckDue_ = true;
    read(*this);
    lockCheckDue_ = false;
    if (pagesRead_ == pagesBefore || (file_.updateLockFree() && headerUnchanged())) return true;
  } catch (const NtxError&) {
    // A page or header read while another process wrote it, or the lock found held; the locked
    // read tells real damage.
  } catch (...) {
    lockCheckDue_ = false;
    restore(std::move(before));
    throw;
  }
  lockCheckDue_ = false;
  restore(std::move(before));
  return false;
}

}  // namespace db
