/*
 * Searches, walks and changes the B-tree of an NTX index through a page cache. A position is a
 * path of pages and entry numbers from the root down; generation_ grows when pages may have
 * changed, and a position of an older generation is found again by its key before a step uses it.
 * A change marks the header unfinished, gathers the altered pages in pending_, and writes them
 * before the header that clears the mark. Keys are held weighed in memory and turned back when a
 * page is encoded. The cache stays valid only while refresh finds the header unchanged.
 */
#include "db/ntx_index.h"

#include <algorithm>
#include <cstring>

#include "db/ntx_error.h"
#include "db/ntx_key.h"
#include "os/dos_error.h"
#include "rt/cp852_literal.h"

using namespace rt::cp852_literals;

namespace db {
namespace {

// Deeper than any real tree of 1024-byte pages; a walk that goes further has met a cycle.
constexpr size_t kMaxDepth = 40;

[[noreturn]] void failUnfinished() {
  throw NtxError(NtxError::Kind::Unfinished, "zmiana indeksu została rozpoczęta i nie zakończona"_cp852);
}

// A set mark means some pages of a change may be on disk and others not, so the tree cannot be
// walked.
void checkFinished(const NtxHeader& h) {
  if (h.updating) failUnfinished();
}

}  // namespace

NtxIndex::NtxIndex(PageFile& file, NtxHeader header, size_t cacheBytes)
    : file_(file), header_(std::move(header)), fileSize_(file.size()), cache_(cacheBytes) {}

// Checks the header before an index object exists, so a file that is damaged or half changed
// yields an exception and no index.
std::unique_ptr<NtxIndex> NtxIndex::open(PageFile& file, size_t cacheBytes) {
  NtxPageBytes b;
  file.readPage(0, b);
  NtxHeader h = decodeHeader(b, file.size());
  checkFinished(h);
  std::unique_ptr<NtxIndex> index(new NtxIndex(file, std::move(h), cacheBytes));
  index->headerBytes_ = b;
  // The root is read now so that a damaged one fails the open and not the first search; it also
  // stays in the cache for that search.
  index->page(index->header_.root);
  return index;
}

// Compares the header on disk with the bytes last seen and returns true when the cached pages had
// to be dropped. The position is not moved here: the new generation makes the next step search for
// its entry again.
bool NtxIndex::refresh() {
  NtxPageBytes b;
  file_.readPage(0, b);
  // Every change rewrites the header (mark, then count): the same bytes mean nothing changed since.
  if (b == headerBytes_) {
    checkSound();
    return false;
  }
  // Another process changed the file, and may have made it longer: see sized().
  sizeStale_ = true;
  NtxHeader h = sized([&] { return decodeHeader(b, fileSize_); });
  checkFinished(h);
  // Stored only after the header was decoded and found finished. If either check throws, the old
  // bytes stay, and the next call sees a difference and checks again.
  headerBytes_ = b;
  const bool moved = h.updateCount != header_.updateCount || h.root != header_.root ||
                     h.freeList != header_.freeList || h.keySize != header_.keySize;
  header_ = std::move(h);
  if (moved) {
    cache_.clear();
    ++generation_;
  }
  return moved;
}

// The key is copied out as a string, because the page it lies on is shared and a change may alter
// it in place.
NtxIndex::Snapshot NtxIndex::snapshot() const {
  return {header_,
          headerBytes_,
          fileSize_,
          sizeStale_,
          path_,
          pathGeneration_,
          NtxEntry{std::string(currentKey()), current_.recno},
          positionPage_};
}

void NtxIndex::restore(Snapshot s) {
  header_ = std::move(s.header);
  headerBytes_ = s.headerBytes;
  fileSize_ = s.fileSize;
  sizeStale_ = s.sizeStale;
  // Cached pages may hold the state being undone, so none is kept and each is read from the file
  // again.
  cache_.clear();
  spare_.reset();
  ++generation_;
  // The position is the entry it was on, found again by its key at the next step.
  path_ = std::move(s.path);
  // This generation is older than the one just counted up, which is what makes relocate search for
  // the entry.
  pathGeneration_ = s.pathGeneration;
  current_ = std::move(s.current);
  keyOnPage_ = false;
  positionPage_ = std::move(s.positionPage);
}

bool NtxIndex::headerUnchanged() {
  NtxPageBytes b;
  file_.readPage(0, b);
  return b == headerBytes_;
}

void NtxIndex::reportUnsound() const { failUnfinished(); }

// Returns the page from the cache, or reads, checks and caches it. The object is shared with the
// cache: code that alters it in place changes what later calls see, and has to hand it to
// writePage for the file to follow.
std::shared_ptr<NtxPage> NtxIndex::page(uint32_t offset) {
  if (auto cached = cache_.find(offset)) return cached;
  if (lockCheckDue_) {
    lockCheckDue_ = false;
    if (!file_.updateLockFree())
      throw NtxError(NtxError::Kind::Io, "indeks zablokowany przez innego użytkownika"_cp852, os::dos::kLock);
  }
  NtxPageBytes b;
  try {
    readRaw(offset, b);
  } catch (const NtxError&) {
    // Past the end of a file that another process built again shorter: a bad offset, not a failed read.
    if (!sizeStale_) throw;
    learnSize();
    // The size is learnt afresh before the two cases are told apart: an offset past the new end is
    // a damaged tree, while one inside the file means that the read itself failed and keeps its
    // own error.
    if (uint64_t(offset) + kNtxPageSize > fileSize_)
      throw NtxError(NtxError::Kind::Corrupt, "błędne położenie strony "_cp852 + std::to_string(offset));
    throw;
  }
  ++pagesRead_;
  // A walk through the tree drops one page for each it reads: the dropped one, when nothing else
  // holds it, lends its storage to the next page read.
  std::shared_ptr<NtxPage> p = std::move(spare_);
  if (!p) p = std::make_shared<NtxPage>();
  sized([&] { decodePageInto(header_, b, fileSize_, offset, *p); });
  // From here on the keys in memory are in weighed form, the form searchKey gives to the keys
  // looked for, so that both sides of a comparison match. writePage undoes it.
  weighInPlace(p->keys);
  std::shared_ptr<NtxPage> dropped = cache_.put(offset, p);
  // A count of 1 means that no position, hint or caller still holds the page. Reusing one that is
  // held would overwrite keys in use elsewhere.
  if (dropped && dropped.use_count() == 1) spare_ = std::move(dropped);
  return p;
}

// --- comparison ---

int NtxIndex::compare(std::string_view a, std::string_view b) const {
  // Bytes compare as unsigned values, and a key that is the beginning of a longer one comes first.
  // For a descending index the sign is turned, so below means earlier in the index in both
  // directions.
  int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (c == 0 && a.size() != b.size()) c = a.size() < b.size() ? -1 : 1;
  return header_.descending ? -c : c;
}

bool NtxIndex::entryBelow(const NtxPage& p, size_t i, std::string_view key, bool withRecno,
                          uint32_t recno) const {
  // The stored key is cut to the length sought, so a partial key equals every entry that begins
  // with it. Without a record number an equal entry is not below, which leads the search to the
  // first of them; with one, equal keys are ordered by record number, ascending even in a
  // descending index.
  int c = compare(keyAt(p, i).substr(0, key.size()), key);
  if (c != 0) return c < 0;
  return withRecno && p.recno[i] < recno;
}

// With pad the key takes the full stored length, as an exact match needs; without it a short key
// stays short and matches as a prefix. Either way it comes back weighed.
std::string NtxIndex::searchKey(std::string_view key, bool pad) const {
  std::string k = pad ? characterKey(key, header_.keySize) : std::string(key.substr(0, header_.keySize));
  weighInPlace(k);
  return k;
}

// --- positions ---

NtxIndex::Path NtxIndex::descend(std::string_view key, bool withRecno, uint32_t recno) {
  // Each frame holds a page and the first entry in it that is not below the key. In a branch page
  // that number is also the child to go down into, since child n lies left of entry n. The path
  // always ends at a leaf, where the number may equal the key count, so callers settle it before
  // reading an entry.
  Path path;
  uint32_t offset = header_.root;
  for (;;) {
    if (path.size() == kMaxDepth) throw NtxError(NtxError::Kind::Corrupt, "drzewo indeksu zawiera cykl");
    auto p = page(offset);
    // Halving keeps entries before lo below the key and those from hi on not below it. With 5
    // entries of which 3 are below, mid goes 2, 4, 3 and lo ends at 3.
    size_t lo = 0, hi = p->count();
    while (lo < hi) {
      size_t mid = (lo + hi) / 2;
      if (entryBelow(*p, mid, key, withRecno, recno))
        lo = mid + 1;
      else
        hi = mid;
    }
    path.push_back({offset, lo});
    if (p->leaf()) return path;
    offset = p->child[lo];
  }
}

// Climbs while the index is past the last key of its page. The parent's index names the child just
// left and so also the entry right after that child, which is why it needs no adding. An empty
// path means the end of the index.
bool NtxIndex::settleForward(Path& path) {
  while (!path.empty() && path.back().index >= page(path.back().page)->count()) path.pop_back();
  return !path.empty();
}

// Moves to the entry before the index in the last frame, climbing while there is none on that
// page. The entry left of child n in the parent is n - 1, hence the decrement at whichever level
// stops the climb.
bool NtxIndex::climbBackward(Path& path) {
  while (!path.empty()) {
    if (path.back().index > 0) {
      --path.back().index;
      return true;
    }
    path.pop_back();
  }
  return false;
}

// Ends on the first entry of the subtree. The closing settle matters for an empty leaf, such as
// the root of an empty index: the path then climbs or becomes empty.
bool NtxIndex::descendLeftmost(Path& path, uint32_t offset) {
  for (;;) {
    if (path.size() >= kMaxDepth) throw NtxError(NtxError::Kind::Corrupt, "drzewo indeksu zawiera cykl");
    auto p = page(offset);
    path.push_back({offset, 0});
    if (p->leaf()) return settleForward(path);
    offset = p->child[0];
  }
}

bool NtxIndex::descendRightmost(Path& path, uint32_t offset) {
  for (;;) {
    if (path.size() >= kMaxDepth) throw NtxError(NtxError::Kind::Corrupt, "drzewo indeksu zawiera cykl");
    auto p = page(offset);
    // The index is one past the last key, which in a branch page is the rightmost child; in the
    // leaf climbBackward takes it back to a real entry.
    path.push_back({offset, p->count()});
    if (p->leaf()) return climbBackward(path);
    offset = p->child[p->count()];
  }
}

// The successor of a leaf entry is next to it or above it; that of a branch entry is the first
// entry of the child on its right. Raising the index first makes the frame name that child.
bool NtxIndex::stepForward(Path& path) {
  auto p = page(path.back().page);
  ++path.back().index;
  if (p->leaf()) return settleForward(path);
  return descendLeftmost(path, p->child[path.back().index]);
}

// From a branch entry the index already names the child on its left, so it stays as it is on the
// way down.
bool NtxIndex::stepBackward(Path& path) {
  auto p = page(path.back().page);
  if (p->leaf()) return climbBackward(path);
  return descendRightmost(path, p->child[path.back().index]);
}

// The path must be empty or settled on a real entry, because the index is used without a check.
bool NtxIndex::entryIs(const Path& path, std::string_view key, uint32_t recno) {
  if (path.empty()) return false;
  auto p = page(path.back().page);
  return p->recno[path.back().index] == recno && keyAt(*p, path.back().index) == key;
}

// Makes path the current position under the present generation. An empty path is the position past
// the end and clears everything that belonged to an entry.
void NtxIndex::adopt(Path path) {
  if (path.empty()) {
    path_.clear();
    pathGeneration_ = generation_;
    current_ = {};
    keyOnPage_ = false;
    positionPage_.reset();
    return;
  }
  // The page first: when it cannot be read, the position stays whole where it was.
  std::shared_ptr<NtxPage> p = page(path.back().page);
  path_ = std::move(path);
  pathGeneration_ = generation_;
  positionPage_ = std::move(p);
  takeCurrent();
}

// Copies the key off the position's page while that page still holds it. Once keyOnPage_ is false
// the copy stands for the position.
void NtxIndex::keepKey() {
  if (!keyOnPage_) return;
  current_.key.assign(keyAt(*positionPage_, path_.back().index));
  keyOnPage_ = false;
}

// Fills out with record numbers that follow the position, beginning first entries on, and returns
// how many it got. It reaches no further than the next leaf under the same branch page, so fewer
// than count does not mean the index ends there.
size_t NtxIndex::recnosAhead(size_t first, size_t count, uint32_t* out) {
  if (path_.empty() || pathGeneration_ != generation_ || !positionPage_->leaf()) return 0;
  const NtxPage& leaf = *positionPage_;
  if (aheadOf_ != path_.back().page || aheadGeneration_ != generation_) {
    // The first hint asked on this leaf: the next leaf is found now and its record numbers asked
    // for, so that the hints that reach them some steps on do not wait for them.
    if (lookAhead()) {
      const char* at = reinterpret_cast<const char*>(aheadLeaf_->recno.data());
      const char* end = at + aheadLeaf_->recno.size() * sizeof(uint32_t);
      for (; at < end; at += 64) __builtin_prefetch(at);
    }
  }
  size_t i = path_.back().index + first;  // entry index counted on from the position's leaf
  size_t got = 0;
  for (; got < count && i < leaf.count(); ++got, ++i) out[got] = leaf.recno[i];
  if (got == count || !lookAhead()) return got;
  if (i == leaf.count() && got < count) {
    out[got++] = aheadBranchRecno_;
    ++i;
  }
  const NtxPage& next = *aheadLeaf_;
  // The leaf's own entries and the one branch entry between the leaves are counted off. With 10
  // entries in the leaf, the position at 8, first 1 and count 4, the result is leaf entry 9, the
  // branch entry, then entries 0 and 1 of the next leaf.
  for (size_t j = i - leaf.count() - 1; got < count && j < next.count(); ++got, ++j) out[got] = next.recno[j];
  return got;
}

// Finds the leaf after the position's leaf and the branch entry between them, once per leaf and
// generation. A miss is remembered too: aheadOf_ is set before the search, so later calls for this
// leaf return false without reading again.
bool NtxIndex::lookAhead() {
  if (path_.size() < 2) return false;
  const Frame& here = path_.back();
  if (aheadOf_ != here.page || aheadGeneration_ != generation_) {
    const Frame& up = path_[path_.size() - 2];
    // The leaves under one branch page share it: it is looked up once for all of them.
    const bool sameBranch = aheadGeneration_ == generation_ && aheadBranch_ && aheadBranchAt_ == up.page;
    aheadLeaf_.reset();
    aheadOf_ = here.page;
    aheadGeneration_ = generation_;
    try {
      if (!sameBranch) {
        aheadBranch_.reset();
        aheadBranch_ = page(up.page);
        aheadBranchAt_ = up.page;
      }
      // The last child of a branch page has no entry to its right here; its successor lies higher
      // up, and no hint is made.
      if (up.index < aheadBranch_->count()) {
        aheadBranchRecno_ = aheadBranch_->recno[up.index];
        aheadLeafAt_ = aheadBranch_->child[up.index + 1];
        auto next = page(aheadLeafAt_);
        if (next->leaf()) aheadLeaf_ = std::move(next);
      }
    } catch (const NtxError&) {
      // Only a hint: the step that reaches the page reports what is wrong with it.
      aheadBranch_.reset();
    }
  }
  return aheadLeaf_ != nullptr;
}

// Takes a step using pages already held, without a search or a read. False says nothing about the
// end of the index, only that nextFurther has to take the long way.
bool NtxIndex::stepForwardNearby() {
  if (path_.empty() || pathGeneration_ != generation_) return false;
  Frame& here = path_.back();
  if (positionPage_->leaf()) {
    if (here.index + 1 < positionPage_->count()) {
      ++here.index;
      takeCurrent();
      return true;
    }
    // Past the leaf's last entry: the branch entry above it, on the page the hint kept for this leaf.
    if (path_.size() < 2 || aheadOf_ != here.page || aheadGeneration_ != generation_ || !aheadBranch_ ||
        path_[path_.size() - 2].index >= aheadBranch_->count())
      return false;
    // Dropping the leaf's frame leaves the parent frame, whose index already names the entry after
    // that leaf.
    path_.pop_back();
    positionPage_ = aheadBranch_;
    takeCurrent();
    return true;
  }
  // On a branch entry: the first entry of the leaf after it, when the hint kept that leaf.
  if (aheadGeneration_ != generation_ || !aheadLeaf_ || positionPage_ != aheadBranch_ ||
      here.index + 1 >= positionPage_->child.size() || positionPage_->child[here.index + 1] != aheadLeafAt_ ||
      aheadLeaf_->count() == 0)
    return false;
  // The branch index moves to the child on the right before the leaf's frame is added, so that a
  // later climb out of this leaf finds the entry after it.
  ++here.index;
  path_.push_back({aheadLeafAt_, 0});
  positionPage_ = aheadLeaf_;
  takeCurrent();
  return true;
}

// Handles a step that stays inside the current leaf. When it returns false the position is
// untouched.
bool NtxIndex::stepInLeaf(bool forward) {
  if (path_.empty() || pathGeneration_ != generation_ || !positionPage_->leaf()) return false;
  size_t& i = path_.back().index;
  if (forward ? i + 1 >= positionPage_->count() : i == 0) return false;
  forward ? ++i : --i;
  takeCurrent();
  return true;
}

// Finds the position again when its generation is old. True means that the path is usable as it
// stands, or empty; false means that the position now is on another entry, or past the end.
bool NtxIndex::relocate() {
  if (path_.empty() || pathGeneration_ == generation_) return true;
  // A copy is needed because adopt replaces the page and the current entry that these values come
  // from.
  const NtxEntry was{std::string(currentKey()), current_.recno};
  Path path = descend(was.key, true, was.recno);
  settleForward(path);
  adopt(std::move(path));
  return entryIs(path_, was.key, was.recno);
}

std::string NtxIndex::key() const {
  if (atEnd()) return {};
  return unweighKey(currentKey());
}

// Without a match the position is still set, on the first entry that sorts after the key, or past
// the end when there is none.
bool NtxIndex::seek(std::string_view key) {
  const std::string k = searchKey(key, false);
  Path path = descend(k, false, 0);
  settleForward(path);
  adopt(std::move(path));
  return !path_.empty() && compare(currentKey().substr(0, k.size()), k) == 0;
}

bool NtxIndex::locate(std::string_view key, uint32_t recno) {
  const std::string k = searchKey(key, true);
  Path path;
  if (findEntry(k, recno, path)) {
    adopt(std::move(path));
    return true;
  }
  // No such entry: the position goes to the first one not below the key and record number.
  path = descend(k, true, recno);
  settleForward(path);
  adopt(std::move(path));
  return false;
}

bool NtxIndex::goTop() {
  Path path;
  descendLeftmost(path, header_.root);
  adopt(std::move(path));
  return !path_.empty();
}

bool NtxIndex::goBottom() {
  Path path;
  descendRightmost(path, header_.root);
  adopt(std::move(path));
  return !path_.empty();
}

bool NtxIndex::nextFurther() {
  if (stepForwardNearby()) return true;
  if (path_.empty()) return false;
  // When the entry we stood on is gone, the position already is the one after it.
  if (!relocate()) return !path_.empty();
  // The step works on a copy, so a page that cannot be read leaves the position where it was.
  Path path = path_;
  stepForward(path);
  adopt(std::move(path));
  return !path_.empty();
}

bool NtxIndex::previous() {
  if (stepInLeaf(false)) return true;
  if (path_.empty()) return goBottom();
  // The result is not needed: if the old entry is gone the position is on the one after it, and
  // one step back gives the right predecessor either way.
  relocate();
  if (path_.empty()) return goBottom();
  Path path = path_;
  // At the first entry the position stays on it, unlike a step past the last one, which clears it.
  if (!stepBackward(path)) return false;
  adopt(std::move(path));
  return true;
}

// --- changes ---

void NtxIndex::beginChange() {
  // An open change is joined and not begun again, so the mark is written once.
  if (changing_) return;
  // The change alters pages in place, the position's among them, and the position is found again
  // afterwards by the key it had.
  keepKey();
  header_.updating = true;
  // The mark must reach the file before any page of the change does; otherwise a writer that dies
  // in between would leave a mixed tree that looks finished.
  writeHeader();
  changing_ = true;
  ++generation_;
}

// Keeping the written bytes lets refresh recognise this program's own header and leave the cache
// alone.
void NtxIndex::writeHeader() {
  const NtxPageBytes b = encodeHeader(header_);
  file_.writePage(0, b);
  headerBytes_ = b;
}

// Pages altered in the open change are not in the file yet, so pending_ is asked first; reading
// the file would bring back their old content.
void NtxIndex::readRaw(uint32_t offset, NtxPageBytes& out) {
  if (auto it = pending_.find(offset); it != pending_.end()) {
    out = it->second;
    return;
  }
  file_.readPage(offset, out);
}

void NtxIndex::putRaw(uint32_t offset, const NtxPageBytes& bytes) {
  if (changing_)
    pending_[offset] = bytes;
  else
    file_.writePage(offset, bytes);
}

void NtxIndex::writePending() {
  // Taken out first: a write that fails leaves nothing to be written again by a later change.
  std::map<uint32_t, NtxPageBytes> pages = std::move(pending_);
  pending_.clear();
  for (const auto& [offset, bytes] : pages) file_.writePage(offset, bytes);
}

void NtxIndex::endChange() {
  // Pages go out first and the header last. A failure between them leaves the mark in the file,
  // and the raised count tells other processes to drop their pages.
  writePending();
  header_.updating = false;
  ++header_.updateCount;
  writeHeader();
  changing_ = false;
  ++generation_;
}

void NtxIndex::finishChange() {
  if (changing_) endChange();
}

void NtxIndex::abandonChange() {
  // The file may hold part of the change; what we cached may hold more.  Trust neither: the mark
  // left in the header (and in header_) makes every later use here, and the next open, report the
  // index as damaged.
  if (!changing_) return;
  changing_ = false;
  pending_.clear();
  cache_.clear();
  ++generation_;
  path_.clear();
  positionPage_.reset();
  current_ = {};
  keyOnPage_ = false;
}

// Runs body as one change. If anything throws, the cached and pending pages are dropped and the
// error goes on to the caller; pages that were already written are not taken back.
template <class F>
void NtxIndex::change(F&& body) {
  try {
    beginChange();
    body();
    endChange();
  } catch (...) {
    abandonChange();
    throw;
  }
}

void NtxIndex::writePage(uint32_t offset, const std::shared_ptr<NtxPage>& p) {
  // The keys are turned back on a copy, because the cached page has to stay weighed for the
  // searches that follow.
  NtxPage raw = *p;
  unweighInPlace(raw.keys.data(), raw.keys.size());
  putRaw(offset, encodePage(header_, raw));
  cache_.put(offset, p);
}

void NtxIndex::learnSize() {
  fileSize_ = file_.size();
  sizeStale_ = false;
}

// Takes the first page of the chain of unused ones, or else a place past the end. Only the offset
// is reserved: the caller has to write the page, and the changed chain reaches the file with the
// header at endChange.
uint32_t NtxIndex::allocatePage() {
  if (sizeStale_) learnSize();
  if (header_.freeList != 0) {
    const uint32_t offset = header_.freeList;
    NtxPageBytes b;
    readRaw(offset, b);
    const uint32_t next = decodeFreePage(b);
    // The next offset becomes the head of the chain and will be written over one day, so it has to
    // be a whole page inside the file and not this same page.
    if (next != 0 &&
        (next % kNtxPageSize != 0 || uint64_t(next) + kNtxPageSize > fileSize_ || next == offset))
      throw NtxError(NtxError::Kind::Corrupt,
                     "błędny łańcuch wolnych stron w pozycji "_cp852 + std::to_string(offset));
    header_.freeList = next;
    cache_.erase(offset);
    return offset;
  }
  // Rounds up to a page boundary: a size of 5000 gives 5120, and fileSize_ becomes 6144. Raising
  // it at once keeps a second allocation in the same change from getting the same offset.
  const uint64_t offset = (fileSize_ + kNtxPageSize - 1) / kNtxPageSize * kNtxPageSize;
  if (offset + kNtxPageSize > UINT32_MAX)
    throw NtxError(NtxError::Kind::Io, "zbiór indeksowy jest pełny"_cp852, 29);
  fileSize_ = offset + kNtxPageSize;
  return uint32_t(offset);
}

// The page is linked in front of the chain: its first bytes take the old head before the header
// names this page as the new one.
void NtxIndex::freePage(uint32_t offset) {
  putRaw(offset, encodeFreePage(header_.freeList));
  header_.freeList = offset;
  cache_.erase(offset);
}

bool NtxIndex::insert(std::string_view key, uint32_t recno) {
  bool added = false;
  const std::string k = searchKey(key, true);
  // The question is asked before the change begins, so a key that a unique index already has costs
  // no header write.
  if (insertWanted(k, recno)) change([&] { added = insertKey(k, recno); });
  return added;
}

// Throws for record 0, which decodePageInto rejects as damage. A unique index refuses a key that
// is already present under whatever record number.
bool NtxIndex::insertWanted(const std::string& k, uint32_t recno) {
  if (recno == 0) throw NtxError(NtxError::Kind::BadKey, "rekordu numer 0 nie można indeksować"_cp852);
  if (!header_.unique) return true;
  Path found = descend(k, false, 0);
  return !(settleForward(found) && compare(keyAt(*page(found.back().page), found.back().index), k) == 0);
}

bool NtxIndex::insertKey(const std::string& k, uint32_t recno) {
  if (!insertWanted(k, recno)) return false;
  Path path = descend(k, true, recno);
  insertAt(path, k, recno);
  return true;
}

void NtxIndex::replace(std::string_view oldKey, bool oldIn, std::string_view newKey, bool newIn,
                       uint32_t recno) {
  const std::string before = searchKey(oldKey, true), after = searchKey(newKey, true);
  // When the key stays the same nothing is written, and other processes keep their cached pages.
  if (oldIn && newIn && before == after) return;
  if (!oldIn && !newIn) return;
  change([&] {
    // The old entry goes first: insertKey looks for the key again in the tree as it then stands.
    // Both steps share one change, so the mark covers them together.
    if (oldIn) removeKey(before, recno);
    if (newIn) insertKey(after, recno);
  });
}

void NtxIndex::prepareReplace(std::string_view oldKey, bool oldIn, std::string_view newKey, bool newIn,
                              uint32_t recno) {
  if (!changing_) return;
  try {
    // The paths found are thrown away; what remains is that the pages the replacement will walk
    // through have been read into the cache.
    Path path;
    if (oldIn) findEntry(searchKey(oldKey, true), recno, path);
    if (newIn) descend(searchKey(newKey, true), true, recno);
  } catch (const NtxError&) {
    // The change meets the same page and reports it.
  }
}

// Expects a path from descend, ending at the leaf and place where the entry belongs. The leaf
// takes it even when full and is split afterwards, so a page may hold one key too many in memory,
// but never when it is written.
void NtxIndex::insertAt(Path& path, std::string_view key, uint32_t recno) {
  const size_t ks = header_.keySize;
  size_t level = path.size() - 1;
  uint32_t offset = path[level].page;
  auto p = page(offset);
  const size_t i = path[level].index;
  p->keys.insert(i * ks, key);
  p->recno.insert(p->recno.begin() + i, recno);
  // Children in a leaf are all 0, so it does not matter where the extra one goes.
  p->child.push_back(0);
  while (p->count() > header_.maxItems) {
    // Split: the middle key moves up, the keys after it go to a new page on the right.
    const size_t mid = p->count() / 2;
    auto right = std::make_shared<NtxPage>();
    right->keys = p->keys.substr((mid + 1) * ks);
    right->recno.assign(p->recno.begin() + mid + 1, p->recno.end());
    right->child.assign(p->child.begin() + mid + 1, p->child.end());
    const std::string upKey = p->keys.substr(mid * ks, ks);
    const uint32_t upRecno = p->recno[mid];
    p->keys.resize(mid * ks);
    p->recno.resize(mid);
    p->child.resize(mid + 1);
    const uint32_t rightOffset = allocatePage();
    writePage(rightOffset, right);
    // The root was split, so the tree grows by a level at the top. The old root keeps its offset
    // as the left child, and the header gets the new root at endChange.
    if (level == 0) {
      writePage(offset, p);
      auto root = std::make_shared<NtxPage>();
      root->keys = upKey;
      root->recno = {upRecno};
      root->child = {offset, rightOffset};
      const uint32_t rootOffset = allocatePage();
      writePage(rootOffset, root);
      header_.root = rootOffset;
      return;
    }
    writePage(offset, p);
    --level;
    offset = path[level].page;
    p = page(offset);
    // This index names the child that was split. The key moved up goes in at the same number and
    // the new page right after the child, which keeps both halves around that key.
    const size_t c = path[level].index;
    p->keys.insert(c * ks, upKey);
    p->recno.insert(p->recno.begin() + c, upRecno);
    p->child.insert(p->child.begin() + c + 1, rightOffset);
  }
  writePage(offset, p);
}

bool NtxIndex::remove(std::string_view key, uint32_t recno) {
  bool removed = false;
  const std::string k = searchKey(key, true);
  Path path;
  // An entry that is not there starts no change and leaves the file as it was.
  if (findEntry(k, recno, path)) change([&] { removed = removeKey(k, recno); });
  return removed;
}

bool NtxIndex::removeKey(const std::string& k, uint32_t recno) {
  Path path;
  if (!findEntry(k, recno, path)) return false;
  removeAt(path);
  return true;
}

bool NtxIndex::findEntry(const std::string& k, uint32_t recno, Path& path) {
  // The quick search relies on equal keys being in record order; only when it misses are all
  // entries with this key walked through.
  path = descend(k, true, recno);
  settleForward(path);
  if (!entryIs(path, k, recno)) {
    // Files from other programs need not keep equal keys in record order: look through them all.
    path = descend(k, false, 0);
    settleForward(path);
    while (!path.empty() && !entryIs(path, k, recno) &&
           compare(keyAt(*page(path.back().page), path.back().index), k) == 0)
      stepForward(path);
    if (!entryIs(path, k, recno)) return false;
  }
  return true;
}

void NtxIndex::removeAt(Path& path) {
  const size_t ks = header_.keySize;
  const uint32_t offset = path.back().page;
  const size_t i = path.back().index;
  auto p = page(offset);
  if (p->leaf()) {
    p->keys.erase(i * ks, ks);
    p->recno.erase(p->recno.begin() + i);
    p->child.pop_back();
    writePage(offset, p);
  } else {
    // A key in a branch page is replaced by the last key of its left subtree, taken from a leaf.
    uint32_t down = p->child[i];
    for (;;) {
      if (path.size() >= kMaxDepth) throw NtxError(NtxError::Kind::Corrupt, "drzewo indeksu zawiera cykl");
      auto q = page(down);
      // The index is the rightmost child taken on the way down. The frames are kept because
      // rebalance climbs from the leaf along this same path.
      path.push_back({down, q->count()});
      if (q->leaf()) break;
      down = q->child[q->count()];
    }
    auto leaf = page(path.back().page);
    if (leaf->count() == 0) throw NtxError(NtxError::Kind::Corrupt, "pusta strona liści w indeksie"_cp852);
    const size_t last = leaf->count() - 1;
    p->keys.replace(i * ks, ks, leaf->keys, last * ks, ks);
    p->recno[i] = leaf->recno[last];
    leaf->keys.resize(last * ks);
    leaf->recno.pop_back();
    leaf->child.pop_back();
    writePage(offset, p);
    writePage(path.back().page, leaf);
  }
  rebalance(path, path.size() - 1);
}

// Starts at the page that lost a key and climbs as long as a merge takes a key from the parent.
// Each frame's index has to name the child the path went through, since the siblings are found
// from it.
void NtxIndex::rebalance(Path& path, size_t level) {
  const size_t ks = header_.keySize;
  // At least 1, even when the header says 0, so that a page other than the root is not left empty
  // on this path.
  const size_t half = std::max<size_t>(header_.halfPage, 1);
  for (;; --level) {
    const uint32_t offset = path[level].page;
    auto p = page(offset);
    if (level == 0) {
      // A branch root without keys has a single child, which becomes the root, and the tree loses
      // a level. An empty leaf stays as the root of an empty index.
      if (p->count() == 0 && !p->leaf()) {
        header_.root = p->child[0];
        freePage(offset);
      }
      return;
    }
    if (p->count() >= half) return;
    const uint32_t parentOffset = path[level - 1].page;
    auto parent = page(parentOffset);
    const size_t c = path[level - 1].index;
    if (parent->count() == 0) throw NtxError(NtxError::Kind::Corrupt, "strona gałęzi bez kluczy"_cp852);
    if (c > 0) {
      auto left = page(parent->child[c - 1]);
      if (left->count() > half) {
        // Borrow through the parent from the left sibling.
        p->keys.insert(0, parent->keys, (c - 1) * ks, ks);
        p->recno.insert(p->recno.begin(), parent->recno[c - 1]);
        p->child.insert(p->child.begin(), left->child.back());
        const size_t last = left->count() - 1;
        parent->keys.replace((c - 1) * ks, ks, left->keys, last * ks, ks);
        parent->recno[c - 1] = left->recno[last];
        left->keys.resize(last * ks);
        left->recno.pop_back();
        left->child.pop_back();
        writePage(parent->child[c - 1], left);
        writePage(offset, p);
        writePage(parentOffset, parent);
        return;
      }
    }
    if (c < parent->count()) {
      auto right = page(parent->child[c + 1]);
      if (right->count() > half) {
        // The mirror case: the separating key is appended here, the right page's first key
        // replaces it, and the right page's first child becomes the last child here.
        p->keys.append(parent->keys, c * ks, ks);
        p->recno.push_back(parent->recno[c]);
        p->child.push_back(right->child[0]);
        parent->keys.replace(c * ks, ks, right->keys, 0, ks);
        parent->recno[c] = right->recno[0];
        right->keys.erase(0, ks);
        right->recno.erase(right->recno.begin());
        right->child.erase(right->child.begin());
        writePage(parent->child[c + 1], right);
        writePage(offset, p);
        writePage(parentOffset, parent);
        return;
      }
    }
    // Neither sibling can lend: merge with one of them around the key between them.
    const size_t j = c > 0 ? c - 1 : c;
    const uint32_t leftOffset = parent->child[j], rightOffset = parent->child[j + 1];
    auto left = page(leftOffset);
    auto right = page(rightOffset);
    // The result fits: with 50 keys at most and a half of 25, it is at most 24 + 1 + 25 = 50.
    left->keys.append(parent->keys, j * ks, ks);
    left->keys += right->keys;
    left->recno.push_back(parent->recno[j]);
    left->recno.insert(left->recno.end(), right->recno.begin(), right->recno.end());
    left->child.insert(left->child.end(), right->child.begin(), right->child.end());
    parent->keys.erase(j * ks, ks);
    parent->recno.erase(parent->recno.begin() + j);
    // The left page stays as child j and holds everything now, so the link to the right one goes
    // and its page joins the unused ones. The parent is one key shorter and is checked in the next
    // round.
    parent->child.erase(parent->child.begin() + j + 1);
    writePage(leftOffset, left);
    writePage(parentOffset, parent);
    freePage(rightOffset);
  }
}

}  // namespace db
