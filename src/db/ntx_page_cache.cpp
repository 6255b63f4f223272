#include "db/ntx_page_cache.h"

namespace db {

std::shared_ptr<NtxPage> NtxPageCache::find(uint32_t offset) {
  auto it = map_.find(offset);
  if (it == map_.end()) return nullptr;
  if (it->second != order_.begin()) order_.splice(order_.begin(), order_, it->second);
  return it->second->second;
}

std::shared_ptr<NtxPage> NtxPageCache::put(uint32_t offset, std::shared_ptr<NtxPage> page) {
  auto it = map_.find(offset);
  if (it != map_.end()) {
    it->second->second = std::move(page);
    order_.splice(order_.begin(), order_, it->second);
    return nullptr;
  }
  if (map_.size() < capacity_) {
    order_.emplace_front(offset, std::move(page));
    map_[offset] = order_.begin();
    return nullptr;
  }
  // Full: the least recently used entry's list node and map slot are taken over by the new page.
  auto last = std::prev(order_.end());
  auto slot = map_.extract(last->first);
  std::shared_ptr<NtxPage> dropped = std::move(last->second);
  *last = Entry(offset, std::move(page));
  order_.splice(order_.begin(), order_, last);
  slot.key() = offset;
  slot.mapped() = order_.begin();
  map_.insert(std::move(slot));
  return dropped;
}

void NtxPageCache::erase(uint32_t offset) {
  auto it = map_.find(offset);
  if (it == map_.end()) return;
  order_.erase(it->second);
  map_.erase(it);
}

void NtxPageCache::clear() {
  map_.clear();
  order_.clear();
}

}  // namespace db
