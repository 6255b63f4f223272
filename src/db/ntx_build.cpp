// Building an index: the scan's keys are sorted under the collation (in memory, or in runs on disk
// merged back when they pass the memory budget) and the tree is written bottom-up, children before
// their parent, as one sequential pass over the file in index order.  Only one page per tree level is
// held while writing.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "db/ntx_error.h"
#include "db/ntx_index.h"
#include "db/ntx_key.h"
#include "rt/cp852_literal.h"

using namespace rt::cp852_literals;

namespace db {
namespace {

// The entries of a build in index order, one at a time: the tree is written in that order.
class EntrySource {
 public:
  virtual ~EntrySource() = default;
  // How many entries there are: the tree's shape depends on it before the first is taken.
  virtual size_t count() const = 0;
  // The next entry's weighted key (valid until the next call) and record number.
  virtual const char* next(uint32_t& recno) = 0;
};

class TreeWriter {
 public:
  TreeWriter(PageFile& file, const NtxHeader& h, EntrySource& entries)
      : file_(file), h_(h), entries_(entries) {
    capacity_.push_back(0);
    capacity_.push_back(h.maxItems);
    while (capacity_.back() < entries.count())
      capacity_.push_back(h.maxItems + (uint64_t(h.maxItems) + 1) * capacity_.back());
  }

  // Writes the whole tree and answers the root's offset.
  uint32_t write() { return subtree(capacity_.size() - 1, entries_.count()); }

 private:
  // Writes a subtree of the given height over the next n entries.
  uint32_t subtree(size_t height, size_t n) {
    NtxPage page;
    if (height <= 1) {
      for (size_t i = 0; i < n; ++i) add(page, 0);
      page.child.push_back(0);
    } else {
      // As few children as fit, the entries spread evenly so every page starts well filled.
      const uint64_t below = capacity_[height - 1];
      const size_t k = std::max<size_t>(2, size_t((n + 1 + below) / (below + 1)));
      const size_t inChildren = n - (k - 1);
      for (size_t j = 0; j < k; ++j) {
        const size_t count = inChildren / k + (j < inChildren % k ? 1 : 0);
        const uint32_t child = subtree(height - 1, count);
        if (j + 1 < k)
          add(page, child);
        else
          page.child.push_back(child);
      }
    }
    unweighInPlace(page.keys.data(), page.keys.size());
    const uint64_t offset = next_;
    if (offset + kNtxPageSize > UINT32_MAX)
      throw NtxError(NtxError::Kind::Io, "zbiór indeksowy jest pełny"_cp852, 29);
    file_.writePage(uint32_t(offset), encodePage(h_, page));
    next_ += kNtxPageSize;
    return uint32_t(offset);
  }

  void add(NtxPage& page, uint32_t child) {
    uint32_t recno = 0;
    page.keys.append(entries_.next(recno), h_.keySize);
    page.recno.push_back(recno);
    page.child.push_back(child);
  }

  PageFile& file_;
  const NtxHeader& h_;
  EntrySource& entries_;
  std::vector<uint64_t> capacity_;  // keys a tree of each height holds at most
  uint64_t next_ = kNtxPageSize;    // where the next page goes
};

// Keys gathered in memory, weighted: sorted there, or spilled to disk as sorted runs when they would
// pass the build's memory budget.  The sort moves small items that hold the key's first eight weighted
// bytes as one number beside the entry: the order comes mostly from those numbers, and the rest of a
// key (kept apart, in the order the keys came) is read only when two beginnings are equal.  Comparing
// whole keys through their entry numbers read two scattered keys at every step.
class KeyBatch {
 public:
  // expected: the keys the scan will likely give, room for which is taken at once (0: not known).
  KeyBatch(size_t keySize, bool descending, size_t limit, size_t expected)
      : ks_(keySize),
        head_(std::min(keySize, kHead)),
        tail_(keySize - head_),
        descending_(descending),
        limit_(limit),
        key_(keySize, '\0') {
    if (expected != 0) reserve(std::min(limit_, expected));
  }

  bool full() const { return items_.size() == limit_; }
  void add(const std::string& key, uint32_t recno) {
    // Grown by doubling as usual, except that the last step stops at the limit: never twice the budget.
    if (items_.size() == items_.capacity())
      reserve(std::min(limit_, std::max<size_t>(1024, 2 * items_.capacity())));
    const size_t given = std::min(ks_, key.size());
    std::memcpy(key_.data(), key.data(), given);
    std::memset(key_.data() + given, ' ', ks_ - given);
    weighInPlace(key_.data(), ks_);
    uint64_t head = 0;
    std::memcpy(&head, key_.data(), head_);
    head = __builtin_bswap64(head);  // byte order is number order
    if (tail_ == 0) {
      items_.push_back({head, recno});
    } else {
      items_.push_back({head, uint32_t(recnos_.size())});
      recnos_.push_back(recno);
      tails_.append(key_.data() + head_, tail_);
    }
  }
  // Bytes the batch takes per entry: the sorted item, and for a longer key the rest of it and the
  // record number.
  static size_t bytesPerEntry(size_t keySize) {
    return keySize <= kHead ? sizeof(Item) : sizeof(Item) + keySize - kHead + sizeof(uint32_t);
  }

  // Sorts; with unique, keeps only the first record of each key value.
  void sort(bool unique) {
    if (descending_)
      sortAs<true>();
    else
      sortAs<false>();
    if (unique) {
      // Equal keys are adjacent, lowest record first.
      auto same = [&](const Item& a, const Item& b) {
        return a.head == b.head && (tail_ == 0 || std::memcmp(tail(a), tail(b), tail_) == 0);
      };
      items_.erase(std::unique(items_.begin(), items_.end(), same), items_.end());
    }
  }
  size_t count() const { return items_.size(); }
  // The i-th entry in index order: its weighted key (valid until the next call) and record number.
  const char* entry(size_t i, uint32_t& recno) {
    const Item& item = items_[i];
    const uint64_t head = __builtin_bswap64(item.head);
    std::memcpy(key_.data(), &head, head_);
    if (tail_ == 0) {
      recno = item.tag;
    } else {
      std::memcpy(key_.data() + head_, tail(item), tail_);
      recno = recnos_[item.tag];
    }
    return key_.data();
  }
  // Empties the batch for the next run, keeping its storage.
  void clear() {
    items_.clear();
    recnos_.clear();
    tails_.clear();
  }
  // Gives the storage back (the runs' merge takes the budget next).
  void release() {
    items_ = {};
    recnos_ = {};
    tails_ = {};
  }

 private:
  static constexpr size_t kHead = sizeof(uint64_t);
  // A key's first weighted bytes as a number (zeros past a shorter key) and, for a key of at most
  // those bytes, its record number, else the entry's place among the tails and record numbers.
  struct __attribute__((packed, aligned(4))) Item {
    uint64_t head;
    uint32_t tag;
  };
  static_assert(sizeof(Item) == 12);
  const char* tail(const Item& item) const { return tails_.data() + size_t(item.tag) * tail_; }

  void reserve(size_t n) {
    items_.reserve(n);
    if (tail_ != 0) {
      recnos_.reserve(n);
      tails_.reserve(n * tail_);
    }
  }

  template <bool kDescending>
  bool before(const Item& a, const Item& b) const {
    if (a.head != b.head) return kDescending ? a.head > b.head : a.head < b.head;
    if (tail_ == 0) return a.tag < b.tag;
    const int c = std::memcmp(tail(a), tail(b), tail_);
    if (c != 0) return kDescending ? c > 0 : c < 0;
    return recnos_[a.tag] < recnos_[b.tag];
  }

  template <bool kDescending>
  void sortAs() {
    sortFrom<kDescending>(items_.data(), items_.data() + items_.size(), 0);
  }

  // Sorts items whose heads agree in their first `byte` bytes: the items are dealt in place into one
  // group per value of the next byte, in index order, and each group is sorted alike.  A pass reads
  // each item twice, in the order it lies, where comparison sorting jumps about a range many times
  // larger than the processor's caches.  Small groups, and items whose heads are all equal, are left
  // to comparing whole entries, which alone decides between equal beginnings.
  template <bool kDescending>
  void sortFrom(Item* first, Item* last, size_t byte) {
    constexpr ptrdiff_t kSmall = 64;
    for (;;) {
      if (last - first <= kSmall || byte == head_) {
        std::sort(first, last, [this](const Item& a, const Item& b) { return before<kDescending>(a, b); });
        return;
      }
      const unsigned shift = unsigned(56 - 8 * byte);
      auto digit = [shift](const Item& item) { return unsigned(item.head >> shift) & 0xff; };
      std::array<size_t, 256> count{};
      for (const Item* p = first; p != last; ++p) ++count[digit(*p)];
      ++byte;
      if (count[digit(*first)] == size_t(last - first)) continue;  // one group: on to the next byte
      std::array<size_t, 256> begin, end;
      size_t at = 0;
      for (unsigned k = 0; k < 256; ++k) {
        const unsigned d = kDescending ? 255 - k : k;
        begin[d] = at;
        at += count[d];
        end[d] = at;
      }
      std::array<size_t, 256> next = begin;
      for (unsigned d = 0; d < 256; ++d) {
        while (next[d] < end[d]) {
          // The item at the group's next free place travels to its own group, the one it displaces
          // goes on, until one belonging here comes back.
          Item moving = first[next[d]];
          for (unsigned to = digit(moving); to != d; to = digit(moving)) std::swap(moving, first[next[to]++]);
          first[next[d]++] = moving;
        }
      }
      for (unsigned d = 0; d < 256; ++d)
        if (count[d] > 1) sortFrom<kDescending>(first + begin[d], first + end[d], byte);
      return;
    }
  }

  size_t ks_;
  size_t head_;  // key bytes held in an item
  size_t tail_;  // key bytes held apart
  bool descending_;
  size_t limit_;                  // entries at most
  std::vector<Item> items_;       // the entries, in index order once sorted
  std::vector<uint32_t> recnos_;  // record number of each entry whose key has a tail
  std::string tails_;             // the weighted rest of each such key, back to back
  std::string key_;               // one key put together
};

class SortedBatch : public EntrySource {
 public:
  explicit SortedBatch(KeyBatch& batch) : batch_(batch) {}
  size_t count() const override { return batch_.count(); }
  const char* next(uint32_t& recno) override { return batch_.entry(at_++, recno); }

 private:
  KeyBatch& batch_;
  size_t at_ = 0;
};

[[noreturn]] void spillFailed() {
  throw NtxError(NtxError::Kind::Io, "błąd zapisu pliku roboczego sortowania"_cp852, 29);
}

// Sorted runs in one anonymous scratch file (gone when closed, or when the process dies), each run
// its entries as weighted key + record number; merged back in index order.  A run is written only
// when the batch reaches the memory budget, so an index that fits never touches the scratch file.
class RunFile {
  static constexpr size_t kWriteChunk = 256 * 1024;

 public:
  RunFile(size_t keySize, bool descending) : ks_(keySize), descending_(descending), file_(std::tmpfile()) {
    if (!file_) spillFailed();
  }
  ~RunFile() { std::fclose(file_); }
  RunFile(const RunFile&) = delete;
  RunFile& operator=(const RunFile&) = delete;

  size_t itemSize() const { return ks_ + sizeof(uint32_t); }

  // Appends the batch as one run, through a buffer of a few hundred kilobytes.
  void write(KeyBatch& batch) {
    if (std::fseek(file_, long(end_ * itemSize()), SEEK_SET) != 0) spillFailed();
    const size_t chunk = std::max<size_t>(1, kWriteChunk / itemSize()) * itemSize();
    std::string bytes;
    bytes.reserve(std::min(batch.count() * itemSize(), chunk));
    auto flush = [&] {
      if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) spillFailed();
      bytes.clear();
    };
    for (size_t i = 0; i < batch.count(); ++i) {
      uint32_t r = 0;
      bytes.append(batch.entry(i, r), ks_);
      bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
      if (bytes.size() == chunk) flush();
    }
    flush();
    runs_.push_back({end_, end_ + batch.count()});
    end_ += batch.count();
  }
  bool empty() const { return runs_.empty(); }

  // The runs merged: each read through a buffer of its share of the budget.
  class Merge : public EntrySource {
   public:
    Merge(RunFile& runs, size_t budget, bool unique) : runs_(runs), unique_(unique) {
      if (std::fflush(runs.file_) != 0) spillFailed();
      const size_t item = runs.itemSize();
      const size_t perRun = std::max<size_t>(1, budget / item / runs.runs_.size());
      for (const auto& [first, end] : runs.runs_)
        readers_.push_back({first, end, size_t(std::min<uint64_t>(perRun, end - first)), nullptr, 0, 0});
      for (size_t i = 0; i < readers_.size(); ++i)
        if (fill(readers_[i])) heap_.push_back(i);
      std::make_heap(heap_.begin(), heap_.end(), later());
      count_ = unique ? countUnique() : runs.end_;
    }
    size_t count() const override { return count_; }
    const char* next(uint32_t& recno) override {
      for (;;) {
        const char* item = pop();
        std::memcpy(&recno, item + runs_.ks_, sizeof recno);
        if (unique_) {
          if (!last_.empty() && std::memcmp(last_.data(), item, runs_.ks_) == 0) continue;
          last_.assign(item, runs_.ks_);
        }
        return item;
      }
    }

   private:
    struct Reader {
      uint64_t at, end;  // items still to read from the file
      size_t bufferItems;
      // Taken at the first fill and never cleared: every byte of it is read from the file first.
      std::unique_ptr<char[]> buffer;
      size_t filled;  // items in the buffer
      size_t used;    // items of the buffer taken
    };
    bool fill(Reader& r) {
      const size_t item = runs_.itemSize();
      const size_t n = size_t(std::min<uint64_t>(r.bufferItems, r.end - r.at));
      if (n == 0) return false;
      if (!r.buffer) r.buffer = std::make_unique_for_overwrite<char[]>(r.bufferItems * item);
      if (std::fseek(runs_.file_, long(r.at * item), SEEK_SET) != 0 ||
          std::fread(r.buffer.get(), 1, n * item, runs_.file_) != n * item)
        spillFailed();
      r.at += n;
      r.filled = n;
      r.used = 0;
      return true;
    }
    const char* head(size_t i) const {
      return readers_[i].buffer.get() + readers_[i].used * runs_.itemSize();
    }
    // True when run a's head comes after run b's in index order.
    bool after(size_t a, size_t b) const {
      const char* x = head(a);
      const char* y = head(b);
      int c = std::memcmp(x, y, runs_.ks_);
      if (c != 0) return runs_.descending_ ? c < 0 : c > 0;
      uint32_t rx, ry;
      std::memcpy(&rx, x + runs_.ks_, sizeof rx);
      std::memcpy(&ry, y + runs_.ks_, sizeof ry);
      return rx > ry;
    }
    // The heap's comparison: the run whose head comes first is on top.
    struct Later {
      const Merge* merge;
      bool operator()(size_t a, size_t b) const { return merge->after(a, b); }
    };
    Later later() const { return Later{this}; }
    // Takes the first entry of all runs, where it lies in its run's buffer: the run moves past it
    // only at the next pop, so it stays valid until then.
    const char* pop() {
      moveOn();
      std::pop_heap(heap_.begin(), heap_.end(), later());
      taken_ = heap_.back();
      return head(*taken_);
    }
    // The run whose head was taken last moves to its next entry and back into the heap.
    void moveOn() {
      if (!taken_) return;
      Reader& r = readers_[*taken_];
      taken_.reset();
      if (++r.used < r.filled || fill(r))
        std::push_heap(heap_.begin(), heap_.end(), later());
      else
        heap_.pop_back();
    }
    // A unique index's size needs one merge pass of its own, after which the merge starts again.
    size_t countUnique() {
      size_t n = 0;
      std::string previous;
      for (uint64_t left = runs_.end_; left > 0; --left) {
        const char* item = pop();
        if (previous.empty() || std::memcmp(previous.data(), item, runs_.ks_) != 0) ++n;
        previous.assign(item, runs_.ks_);
      }
      heap_.clear();
      taken_.reset();
      for (size_t i = 0; i < readers_.size(); ++i) {
        readers_[i].at = runs_.runs_[i].first;
        if (fill(readers_[i])) heap_.push_back(i);
      }
      std::make_heap(heap_.begin(), heap_.end(), later());
      return n;
    }

    RunFile& runs_;
    bool unique_;
    std::vector<Reader> readers_;
    std::vector<size_t> heap_;     // readers with entries left, the one with the first head on top
    std::optional<size_t> taken_;  // the reader whose head the last pop gave, still to move on
    std::string last_;             // a unique index's last key given
    size_t count_ = 0;
  };

 private:
  size_t ks_;
  bool descending_;
  std::FILE* file_;
  std::vector<std::pair<uint64_t, uint64_t>> runs_;  // [first, end) items of each run
  uint64_t end_ = 0;                                 // items written
};

NtxHeader headerFor(const NtxBuildOptions& o) {
  NtxHeader h = ntxGeometry(o.keySize);
  h.keyDecimals = o.keyDecimals;
  h.keyText = o.keyText;
  h.forText = o.forText;
  h.unique = o.unique;
  h.descending = o.descending;
  h.signature = uint16_t(kNtxSignature | (o.forText.empty() ? 0 : kNtxSignatureFor) |
                         (o.partialScope ? kNtxSignaturePartial : 0));
  if (h.keyText.empty()) throw NtxError(NtxError::Kind::BadKey, "indeks wymaga wyrażenia klucza"_cp852);
  encodeHeader(h);  // refuses texts that do not fit before the file is touched
  return h;
}

// The counter the new file starts from: past the old file's, so that a process still holding pages
// of the old tree sees a change.
uint16_t nextUpdateCount(PageFile& file) {
  try {
    if (file.size() < kNtxPageSize) return 0;
    NtxPageBytes b;
    file.readPage(0, b);
    return uint16_t(decodeHeader(b, file.size()).updateCount + 1);
  } catch (const NtxError&) {
    return 0;
  }
}

}  // namespace

std::unique_ptr<NtxIndex> NtxIndex::build(PageFile& file, const NtxBuildOptions& options,
                                          const NtxScan& scan) {
  NtxHeader h = headerFor(options);
  const size_t ks = h.keySize;

  // Keys beyond the budget go to sorted runs on disk; an index that fits is sorted in memory alone.
  const size_t batchLimit = std::max<size_t>(1, options.memoryBytes / KeyBatch::bytesPerEntry(ks));
  KeyBatch batch(ks, h.descending, batchLimit, options.expectedKeys);
  std::optional<RunFile> runs;
  uint64_t scanned = 0, included = 0;
  NtxScanItem item;
  while (scan(item)) {
    ++scanned;
    if (item.included) {
      if (item.recno == 0)
        throw NtxError(NtxError::Kind::BadKey, "rekordu numer 0 nie można indeksować"_cp852);
      if (++included >= UINT32_MAX)
        throw NtxError(NtxError::Kind::BadKey, "za dużo kluczy w jednym indeksie"_cp852);
      if (batch.full()) {
        if (!runs) runs.emplace(ks, h.descending);
        batch.sort(false);
        runs->write(batch);
        batch.clear();
      }
      batch.add(item.key, item.recno);
    }
    if (options.progressEvery != 0 && options.progress && scanned % options.progressEvery == 0)
      options.progress(scanned);
    item = NtxScanItem{};
  }
  batch.sort(h.unique && !runs);
  std::optional<SortedBatch> inMemory;
  std::optional<RunFile::Merge> merged;
  EntrySource* entries = nullptr;
  if (runs) {
    runs->write(batch);
    batch.release();
    entries = &merged.emplace(*runs, options.memoryBytes, h.unique);
  } else {
    entries = &inMemory.emplace(batch);
  }

  h.updateCount = nextUpdateCount(file);
  // Built in place (a damaged index repaired), the file keeps at every moment a header that decodes,
  // marked, with a root inside the file: a builder that dies leaves an index known to be damaged,
  // texts and all, never one that cannot be opened and repaired.
  h.updating = true;
  h.root = kNtxPageSize;
  NtxPage empty;
  empty.child.push_back(0);
  file.writePage(0, encodeHeader(h));
  file.writePage(kNtxPageSize, encodePage(h, empty));
  file.truncate(2 * kNtxPageSize);
  h.root = TreeWriter(file, h, *entries).write();
  h.updating = false;
  file.writePage(0, encodeHeader(h));
  file.sync();
  return open(file, options.cacheBytes);
}

}  // namespace db
