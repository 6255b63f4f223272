// Test helpers for the index files: building from a list of entries and reading an index back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/ntx_error.h"
#include "db/ntx_index.h"

namespace db::testing {

inline NtxScan scanOf(const std::vector<NtxEntry>& entries) {
  auto at = std::make_shared<size_t>(0);
  return [&entries, at](NtxScanItem& item) {
    if (*at == entries.size()) return false;
    item.key = entries[*at].key;
    item.recno = entries[*at].recno;
    ++*at;
    return true;
  };
}

inline NtxBuildOptions options(uint16_t keySize, bool descending = false, bool unique = false) {
  NtxBuildOptions o;
  o.keyText = "FIELD->KEY";
  o.keySize = keySize;
  o.descending = descending;
  o.unique = unique;
  return o;
}

// Every entry from top to bottom.
inline std::vector<NtxEntry> forwards(NtxIndex& index) {
  std::vector<NtxEntry> out;
  for (bool ok = index.goTop(); ok; ok = index.next()) out.push_back({index.key(), index.recno()});
  return out;
}

// Every entry from bottom to top, given back in top-to-bottom order.
inline std::vector<NtxEntry> backwards(NtxIndex& index) {
  std::vector<NtxEntry> out;
  for (bool ok = index.goBottom(); ok; ok = index.previous())
    out.insert(out.begin(), {index.key(), index.recno()});
  return out;
}

// A page file whose writes start failing after a number of them: a writer stopped half way.
class FailingPageFile : public PageFile {
 public:
  FailingPageFile(PageFile& inner, int writesLeft) : inner_(inner), writesLeft_(writesLeft) {}
  void readPage(uint32_t offset, std::span<uint8_t, kNtxPageSize> out) override {
    inner_.readPage(offset, out);
  }
  void writePage(uint32_t offset, std::span<const uint8_t, kNtxPageSize> page) override {
    if (writesLeft_-- <= 0) throw NtxError(NtxError::Kind::Io, "write failed", 29);
    inner_.writePage(offset, page);
  }
  uint64_t size() override { return inner_.size(); }
  void truncate(uint64_t length) override { inner_.truncate(length); }
  void sync() override {}

 private:
  PageFile& inner_;
  int writesLeft_;  // writes that still succeed
};

}  // namespace db::testing
