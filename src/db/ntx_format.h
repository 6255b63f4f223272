// Encoding and checking of the two kinds of page in an NTX index file: the header page and the tree
// pages.  The layout is the public one shared with the other programs of the suite; see the table at
// the top of ntx_format.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "db/ntx_page_file.h"

namespace db {

inline constexpr size_t kNtxExprSize = 256;  // room for the key and the FOR text, NUL included
inline constexpr size_t kNtxMaxKeySize = 256;

// Signature bits: 6 is a plain index, | 1 when it carries a FOR condition, | 8 when it was built over
// a partial scope (WHILE, NEXT, REST) and is not kept up to date by other programs.
inline constexpr uint16_t kNtxSignature = 0x06;
inline constexpr uint16_t kNtxSignatureFor = 0x01;
inline constexpr uint16_t kNtxSignaturePartial = 0x08;

struct NtxHeader {
  uint16_t signature = kNtxSignature;
  uint16_t updateCount = 0;  // grows with every change; tells other processes their pages are stale
  uint32_t root = 0;         // offset of the root page
  uint32_t freeList = 0;     // offset of the first unused page, 0 when none
  uint16_t itemSize = 0;     // keySize + 8
  uint16_t keySize = 0;
  uint16_t keyDecimals = 0;
  uint16_t maxItems = 0;  // keys a page holds at most
  uint16_t halfPage = 0;  // keys a page other than the root should keep at least
  std::string keyText;
  bool unique = false;
  bool descending = false;
  std::string forText;
  bool updating = false;  // our writer's mark that a change is half done (see the table)
};

// A tree page as the index code works on it: count keys and count + 1 child pages (all 0 in a leaf).
struct NtxPage {
  std::vector<uint32_t> child;  // child page offsets, one more than keys
  std::vector<uint32_t> recno;  // record number of each key
  std::string keys;             // the keys back to back, keySize bytes each

  size_t count() const { return recno.size(); }
  bool leaf() const { return child.empty() || child[0] == 0; }
};

using NtxPageBytes = std::array<uint8_t, kNtxPageSize>;

// The page geometry for a key size: item size, keys per page and the half page.
NtxHeader ntxGeometry(uint16_t keySize);

// Header page to bytes and back.  decode checks every field against the file size and throws
// NtxError(Corrupt) naming what is wrong.
NtxPageBytes encodeHeader(const NtxHeader& h);
NtxHeader decodeHeader(std::span<const uint8_t, kNtxPageSize> bytes, uint64_t fileSize);

// Tree page to bytes and back under the header's geometry.  decode checks the key count, the item
// offsets, the child offsets (page aligned, inside the file, all zero or none zero) and record
// numbers, and throws NtxError(Corrupt).
NtxPageBytes encodePage(const NtxHeader& h, const NtxPage& page);
NtxPage decodePage(const NtxHeader& h, std::span<const uint8_t, kNtxPageSize> bytes, uint64_t fileSize,
                   uint32_t offset);
// The same into a page whose storage is reused (every part of it is replaced).
void decodePageInto(const NtxHeader& h, std::span<const uint8_t, kNtxPageSize> bytes, uint64_t fileSize,
                    uint32_t offset, NtxPage& page);

// An unused page: the offset of the next unused page in its first four bytes.
NtxPageBytes encodeFreePage(uint32_t next);
uint32_t decodeFreePage(std::span<const uint8_t, kNtxPageSize> bytes);

}  // namespace db
