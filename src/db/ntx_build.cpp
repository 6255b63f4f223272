// Building an index: the scan's keys are sorted in memory under the collation and the tree is written
// bottom-up, children before their parent, as one sequential pass over the file.  Only one page per
// tree level is held while writing.
#include <algorithm>
#include <cstring>
#include <numeric>

#include "db/ntx_error.h"
#include "db/ntx_index.h"
#include "db/ntx_key.h"
#include "rt/cp852_literal.h"

using namespace rt::cp852_literals;

namespace db {
namespace {

class TreeWriter {
 public:
  TreeWriter(PageFile& file, const NtxHeader& h, const std::string& keys, const std::vector<uint32_t>& recnos,
             const std::vector<uint32_t>& order)
      : file_(file), h_(h), keys_(keys), recnos_(recnos), order_(order) {
    capacity_.push_back(0);
    capacity_.push_back(h.maxItems);
    while (capacity_.back() < order.size())
      capacity_.push_back(h.maxItems + (uint64_t(h.maxItems) + 1) * capacity_.back());
  }

  // Writes the whole tree and answers the root's offset.
  uint32_t write() { return subtree(capacity_.size() - 1, 0, order_.size()); }

 private:
  // Writes a subtree of the given height over entries [first, first + n) of the order.
  uint32_t subtree(size_t height, size_t first, size_t n) {
    NtxPage page;
    if (height <= 1) {
      for (size_t i = 0; i < n; ++i) add(page, first + i, 0);
      page.child.push_back(0);
    } else {
      // As few children as fit, the entries spread evenly so every page starts well filled.
      const uint64_t below = capacity_[height - 1];
      const size_t k = std::max<size_t>(2, size_t((n + 1 + below) / (below + 1)));
      const size_t inChildren = n - (k - 1);
      size_t at = first;
      for (size_t j = 0; j < k; ++j) {
        const size_t count = inChildren / k + (j < inChildren % k ? 1 : 0);
        const uint32_t child = subtree(height - 1, at, count);
        at += count;
        if (j + 1 < k) {
          add(page, at, child);
          ++at;
        } else {
          page.child.push_back(child);
        }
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

  void add(NtxPage& page, size_t position, uint32_t child) {
    const uint32_t e = order_[position];
    page.keys.append(keys_, size_t(e) * h_.keySize, h_.keySize);
    page.recno.push_back(recnos_[e]);
    page.child.push_back(child);
  }

  PageFile& file_;
  const NtxHeader& h_;
  const std::string& keys_;              // weighted keys of all entries, back to back
  const std::vector<uint32_t>& recnos_;  // record number of each entry
  const std::vector<uint32_t>& order_;   // entries in index order
  std::vector<uint64_t> capacity_;       // keys a tree of each height holds at most
  uint64_t next_ = kNtxPageSize;         // where the next page goes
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

  std::string keys;
  std::vector<uint32_t> recnos;
  uint64_t scanned = 0;
  NtxScanItem item;
  while (scan(item)) {
    ++scanned;
    if (item.included) {
      if (item.recno == 0)
        throw NtxError(NtxError::Kind::BadKey, "rekordu numer 0 nie można indeksować"_cp852);
      const size_t at = keys.size();
      keys.append(item.key, 0, std::min(ks, item.key.size()));
      keys.resize(at + ks, ' ');
      recnos.push_back(item.recno);
    }
    if (options.progressEvery != 0 && options.progress && scanned % options.progressEvery == 0)
      options.progress(scanned);
    item = NtxScanItem{};
  }
  if (recnos.size() >= UINT32_MAX)
    throw NtxError(NtxError::Kind::BadKey, "za dużo kluczy w jednym indeksie"_cp852);
  weighInPlace(keys);

  std::vector<uint32_t> order(recnos.size());
  std::iota(order.begin(), order.end(), 0u);
  const bool descending = h.descending;
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    int c = std::memcmp(keys.data() + size_t(a) * ks, keys.data() + size_t(b) * ks, ks);
    if (c != 0) return descending ? c > 0 : c < 0;
    return recnos[a] < recnos[b];
  });
  if (h.unique) {
    // Only the first record of each key value: equal keys are adjacent, lowest record first.
    auto same = [&](uint32_t a, uint32_t b) {
      return std::memcmp(keys.data() + size_t(a) * ks, keys.data() + size_t(b) * ks, ks) == 0;
    };
    order.erase(std::unique(order.begin(), order.end(), same), order.end());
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
  h.root = TreeWriter(file, h, keys, recnos, order).write();
  h.updating = false;
  file.writePage(0, encodeHeader(h));
  file.sync();
  return open(file, options.cachePages);
}

}  // namespace db
