/*
 * Keeps decoded pages in a list ordered by last use, with a map from file offset to list node. A
 * hit or a put moves the page to the front, and put drops from the back. List, map and byte total
 * must change together.
 */
#include "db/ntx_page_cache.h"

namespace db {

size_t NtxPageCache::footprint(const NtxPage& page) {
  // The page's own storage, its shared control block, the list node and the map's node and bucket.
  constexpr size_t kBookkeeping = sizeof(NtxPage) + 16 + sizeof(Entry) + 16 + 2 * sizeof(void*) + 32;
  return kBookkeeping + page.keys.capacity() +
         (page.recno.capacity() + page.child.capacity()) * sizeof(uint32_t);
}

std::shared_ptr<NtxPage> NtxPageCache::find(uint32_t offset) {
  auto it = map_.find(offset);
  if (it == map_.end()) return nullptr;
  // Splicing relinks the node without moving it, so the iterator in map_ stays valid.
  if (it->second != order_.begin()) order_.splice(order_.begin(), order_, it->second);
  return it->second->page;
}

std::shared_ptr<NtxPage> NtxPageCache::put(uint32_t offset, std::shared_ptr<NtxPage> page) {
  const size_t cost = footprint(*page);
  auto it = map_.find(offset);
  if (it != map_.end()) {
    bytes_ = bytes_ - it->second->bytes + cost;
    it->second->page = std::move(page);
    it->second->bytes = cost;
    order_.splice(order_.begin(), order_, it->second);
  } else {
    order_.push_front({offset, std::move(page), cost});
    map_.emplace(offset, order_.begin());
    bytes_ += cost;
  }
  std::shared_ptr<NtxPage> dropped;
  // The page just put is in front, so stopping at kMinPages keeps it even when it alone exceeds
  // the budget.
  while (bytes_ > budget_ && map_.size() > kMinPages) {
    Entry& last = order_.back();
    bytes_ -= last.bytes;
    map_.erase(last.offset);
    // Each round overwrites dropped: the caller gets the last page evicted.
    dropped = std::move(last.page);
    order_.pop_back();
  }
  return dropped;
}

void NtxPageCache::erase(uint32_t offset) {
  auto it = map_.find(offset);
  if (it == map_.end()) return;
  bytes_ -= it->second->bytes;
  order_.erase(it->second);
  map_.erase(it);
}

void NtxPageCache::clear() {
  map_.clear();
  order_.clear();
  bytes_ = 0;
}

}  // namespace db
