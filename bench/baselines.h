// What the engine is measured against when it is measured against plain code: the file read whole
// with read(), and keys sorted with std::sort and written in index-sized pages.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "db/ntx_page_file.h"

namespace bench {

// Reads the whole file in 64 kB pieces; returns a checksum so the reads are not dropped.
inline size_t readWholeFile(const std::string& host) {
  int fd = ::open(host.c_str(), O_RDONLY);
  static char buf[64 * 1024];
  size_t sum = 0;
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) sum += size_t(uint8_t(buf[n - 1]));
  ::close(fd);
  return sum;
}

// Sorts the keys (record numbers from 1) and writes them, key and record number, in 1024-byte
// pages to a file, flushed.
inline void sortAndWrite(const std::vector<std::string>& keys, size_t keySize, const std::string& host) {
  std::vector<std::pair<std::string, uint32_t>> items;
  items.reserve(keys.size());
  for (uint32_t r = 0; r < keys.size(); ++r) items.emplace_back(keys[r], r + 1);
  std::sort(items.begin(), items.end());
  int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::array<uint8_t, db::kNtxPageSize> page{};
  size_t used = 0;
  off_t offset = 0;
  for (const auto& [key, recno] : items) {
    if (used + keySize + 4 > page.size()) {
      benchmark::DoNotOptimize(::pwrite(fd, page.data(), page.size(), offset));
      offset += db::kNtxPageSize;
      used = 0;
    }
    std::memcpy(&page[used], key.data(), keySize);
    std::memcpy(&page[used + keySize], &recno, 4);
    used += keySize + 4;
  }
  benchmark::DoNotOptimize(::pwrite(fd, page.data(), page.size(), offset));
  ::fsync(fd);
  ::close(fd);
}

}  // namespace bench
