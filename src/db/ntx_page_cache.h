// A bounded cache of decoded index pages (keys already weighted), least recently used dropped first,
// so that the memory an index takes does not grow with the table.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "db/ntx_format.h"

namespace db {

class NtxPageCache {
 public:
  explicit NtxPageCache(size_t capacity) : capacity_(capacity < 8 ? 8 : capacity) {}

  // The cached page at offset, or nullptr.
  std::shared_ptr<NtxPage> find(uint32_t offset);
  // Keeps a page; answers the least recently used one it dropped to make room, or nullptr.
  std::shared_ptr<NtxPage> put(uint32_t offset, std::shared_ptr<NtxPage> page);
  void erase(uint32_t offset);
  void clear();
  size_t size() const { return map_.size(); }
  size_t capacity() const { return capacity_; }

 private:
  using Entry = std::pair<uint32_t, std::shared_ptr<NtxPage>>;
  size_t capacity_;                                               // pages kept at most
  std::list<Entry> order_;                                        // most recently used first
  std::unordered_map<uint32_t, std::list<Entry>::iterator> map_;  // offset -> its entry in order_
};

}  // namespace db
