#include "db/ntx_page_cache.h"

namespace db {

std::shared_ptr<NtxPage> NtxPageCache::find(uint32_t offset) {
  auto it = map_.find(offset);
  if (it == map_.end()) return nullptr;
  if (it->second != order_.begin()) order_.splice(order_.begin(), order_, it->second);
  return it->second->second;
}

void NtxPageCache::put(uint32_t offset, std::shared_ptr<NtxPage> page) {
  auto it = map_.find(offset);
  if (it != map_.end()) {
    it->second->second = std::move(page);
    order_.splice(order_.begin(), order_, it->second);
    return;
  }
  order_.emplace_front(offset, std::move(page));
  map_[offset] = order_.begin();
  if (map_.size() > capacity_) {
    map_.erase(order_.back().first);
    order_.pop_back();
  }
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
