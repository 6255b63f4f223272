// A cache of decoded index pages (keys already weighted), least recently used dropped first, bounded
// by the memory the pages take rather than by their number: pages of long keys cost more than pages
// of short ones, and the bound holds whatever the key size.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "db/ntx_format.h"

namespace db {

class NtxPageCache {
 public:
  // A walk from the root holds a page of every level: fewer than this many are kept whatever the
  // budget says.
  static constexpr size_t kMinPages = 8;

  explicit NtxPageCache(size_t budgetBytes) : budget_(budgetBytes) {}

  // The bytes a decoded page takes in the cache, its bookkeeping included.
  static size_t footprint(const NtxPage& page);

  // The cached page at offset, or nullptr.
  std::shared_ptr<NtxPage> find(uint32_t offset);
  // Keeps a page; answers one of the least recently used pages it dropped to stay in the budget, or
  // nullptr.
  std::shared_ptr<NtxPage> put(uint32_t offset, std::shared_ptr<NtxPage> page);
  void erase(uint32_t offset);
  void clear();
  size_t size() const { return map_.size(); }
  size_t bytes() const { return bytes_; }
  size_t budget() const { return budget_; }

 private:
  struct Entry {
    uint32_t offset;
    std::shared_ptr<NtxPage> page;
    size_t bytes;  // footprint when it was put
  };
  size_t budget_;
  size_t bytes_ = 0;
  std::list<Entry> order_;                                        // most recently used first
  std::unordered_map<uint32_t, std::list<Entry>::iterator> map_;  // offset -> its entry in order_
};

}  // namespace db
