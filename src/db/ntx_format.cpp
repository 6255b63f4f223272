// NTX index file layout.  All numbers are little-endian; the file is a sequence of 1024-byte pages.
//
// Header (page at offset 0)
//   offset size  meaning
//      0    2    signature: 6; | 1 with a FOR condition; | 8 when built over a partial scope
//      2    2    update counter: every change adds one, so other processes drop pages they cached
//      4    4    offset of the root page
//      8    4    offset of the first unused page (a chain through the unused pages), 0 when none
//     12    2    item size = key size + 8
//     14    2    key size in bytes
//     16    2    decimals of a numeric key
//     18    2    max items: keys per page
//     20    2    half page: max items / 2, the least a page other than the root keeps
//     22  256    key expression text, NUL terminated
//    278    1    unique flag (1 = only the first record of each key value is indexed)
//    279    1    (unused)
//    280    1    descending flag (later revision)
//    281    1    (unused)
//    282  256    FOR condition text, NUL terminated (later revision; empty when none)
//    538  485    (unused, zero)
//   1023    1    this program's mark that a change was begun and not finished: a writer that dies
//                between the first and the last page of a change leaves it set (others ignore it)
//
// Tree page
//      0    2    count: keys in the page
//      2    2 x (max items + 1)   byte offset inside the page of each item, in key order; the item
//                after the last key holds only the child page right of all keys
//      ...       items, item size each:
//                  0  4  offset of the child page left of this key (0 in a leaf)
//                  4  4  record number
//                  8  key size  key bytes
//
// Unused page: 0 4 offset of the next unused page (0 ends the chain); the rest is unused.
#include "db/ntx_format.h"

#include <algorithm>
#include <bitset>
#include <cstring>

#include "db/ntx_error.h"
#include "rt/cp852_literal.h"
#include "rt/little_endian.h"

using namespace rt::cp852_literals;

namespace db {
namespace {

constexpr size_t kOffSignature = 0, kOffUpdate = 2, kOffRoot = 4, kOffFree = 8, kOffItemSize = 12,
                 kOffKeySize = 14, kOffKeyDec = 16, kOffMaxItems = 18, kOffHalf = 20, kOffKeyText = 22,
                 kOffUnique = 278, kOffDescend = 280, kOffForText = 282, kOffUpdating = 1023;

[[noreturn]] void corrupt(const std::string& what) { throw NtxError(NtxError::Kind::Corrupt, what); }

std::string getText(const uint8_t* p, size_t room, const char* what) {
  const uint8_t* end = std::find(p, p + room, 0);
  if (end == p + room) corrupt(std::string("wyrażenie "_cp852) + what + " nie ma znaku końca"_cp852);
  return std::string(reinterpret_cast<const char*>(p), size_t(end - p));
}

void putText(uint8_t* p, const std::string& text, const char* what) {
  if (text.size() >= kNtxExprSize || text.find('\0') != std::string::npos)
    throw NtxError(NtxError::Kind::BadKey,
                   std::string("wyrażenie "_cp852) + what + " nie mieści się w nagłówku indeksu"_cp852);
  std::memcpy(p, text.data(), text.size());
}

bool pageOffsetValid(uint32_t offset, uint64_t fileSize) {
  return offset != 0 && offset % kNtxPageSize == 0 && uint64_t(offset) + kNtxPageSize <= fileSize;
}

size_t firstItemOffset(const NtxHeader& h) { return 2 + 2 * (size_t(h.maxItems) + 1); }

}  // namespace

NtxHeader ntxGeometry(uint16_t keySize) {
  if (keySize == 0 || keySize > kNtxMaxKeySize)
    throw NtxError(NtxError::Kind::BadKey, "klucz indeksu musi mieć od 1 do 256 bajtów"_cp852);
  NtxHeader h;
  h.keySize = keySize;
  h.itemSize = uint16_t(keySize + 8);
  // count, one offset per item and the items themselves, with one item more than keys
  h.maxItems = uint16_t((kNtxPageSize - 2) / (h.itemSize + 2) - 1);
  h.halfPage = uint16_t(h.maxItems / 2);
  return h;
}

NtxPageBytes encodeHeader(const NtxHeader& h) {
  NtxPageBytes b{};
  rt::storeLE16(&b[kOffSignature], h.signature);
  rt::storeLE16(&b[kOffUpdate], h.updateCount);
  rt::storeLE32(&b[kOffRoot], h.root);
  rt::storeLE32(&b[kOffFree], h.freeList);
  rt::storeLE16(&b[kOffItemSize], h.itemSize);
  rt::storeLE16(&b[kOffKeySize], h.keySize);
  rt::storeLE16(&b[kOffKeyDec], h.keyDecimals);
  rt::storeLE16(&b[kOffMaxItems], h.maxItems);
  rt::storeLE16(&b[kOffHalf], h.halfPage);
  putText(&b[kOffKeyText], h.keyText, "klucza");
  b[kOffUnique] = h.unique ? 1 : 0;
  b[kOffDescend] = h.descending ? 1 : 0;
  putText(&b[kOffForText], h.forText, "warunku FOR");
  b[kOffUpdating] = h.updating ? 1 : 0;
  return b;
}

NtxHeader decodeHeader(std::span<const uint8_t, kNtxPageSize> bytes, uint64_t fileSize) {
  const uint8_t* b = bytes.data();
  NtxHeader h;
  h.signature = rt::loadLE16(b + kOffSignature);
  if ((h.signature & ~uint16_t(kNtxSignatureFor | kNtxSignaturePartial)) != kNtxSignature)
    corrupt("to nie jest zbiór indeksowy (sygnatura "_cp852 + std::to_string(h.signature) + ")");
  h.updateCount = rt::loadLE16(b + kOffUpdate);
  h.root = rt::loadLE32(b + kOffRoot);
  h.freeList = rt::loadLE32(b + kOffFree);
  h.itemSize = rt::loadLE16(b + kOffItemSize);
  h.keySize = rt::loadLE16(b + kOffKeySize);
  h.keyDecimals = rt::loadLE16(b + kOffKeyDec);
  h.maxItems = rt::loadLE16(b + kOffMaxItems);
  h.halfPage = rt::loadLE16(b + kOffHalf);
  if (h.keySize == 0 || h.keySize > kNtxMaxKeySize || h.itemSize != h.keySize + 8)
    corrupt("błędna długość klucza "_cp852 + std::to_string(h.keySize) + " albo pozycji "_cp852 +
            std::to_string(h.itemSize));
  if (h.maxItems < 2 || 2 + (size_t(h.maxItems) + 1) * (h.itemSize + 2) > kNtxPageSize)
    corrupt("błędna liczba kluczy na stronie "_cp852 + std::to_string(h.maxItems));
  if (h.halfPage > h.maxItems / 2) corrupt("błędna połowa strony "_cp852 + std::to_string(h.halfPage));
  if (!pageOffsetValid(h.root, fileSize))
    corrupt("błędne położenie strony głównej "_cp852 + std::to_string(h.root));
  if (h.freeList != 0 && !pageOffsetValid(h.freeList, fileSize))
    corrupt("błędne położenie wolnej strony "_cp852 + std::to_string(h.freeList));
  h.keyText = getText(b + kOffKeyText, kNtxExprSize, "klucza");
  if (h.keyText.empty()) corrupt("puste wyrażenie klucza"_cp852);
  h.unique = b[kOffUnique] != 0;
  h.descending = b[kOffDescend] != 0;
  h.forText = getText(b + kOffForText, kNtxExprSize, "warunku FOR");
  h.updating = b[kOffUpdating] != 0;
  return h;
}

NtxPageBytes encodePage(const NtxHeader& h, const NtxPage& page) {
  const size_t n = page.count();
  if (n > h.maxItems || page.child.size() != n + 1 || page.keys.size() != n * h.keySize)
    throw NtxError(NtxError::Kind::Corrupt, "zapisywana strona indeksu jest błędna"_cp852);
  NtxPageBytes b{};
  rt::storeLE16(&b[0], uint16_t(n));
  const size_t first = firstItemOffset(h);
  for (size_t i = 0; i <= h.maxItems; ++i) rt::storeLE16(&b[2 + 2 * i], uint16_t(first + i * h.itemSize));
  for (size_t i = 0; i <= n; ++i) {
    uint8_t* item = &b[first + i * h.itemSize];
    rt::storeLE32(item, page.child[i]);
    if (i == n) break;
    rt::storeLE32(item + 4, page.recno[i]);
    std::memcpy(item + 8, page.keys.data() + i * h.keySize, h.keySize);
  }
  return b;
}

void decodePageInto(const NtxHeader& h, std::span<const uint8_t, kNtxPageSize> bytes, uint64_t fileSize,
                    uint32_t offset, NtxPage& page) {
  const uint8_t* b = bytes.data();
  // Built only on the way to a failure: a walk decodes a page every few dozen steps.
  auto where = [offset] { return " na stronie w pozycji " + std::to_string(offset); };
  const size_t n = rt::loadLE16(b);
  if (n > h.maxItems) corrupt("liczba kluczy " + std::to_string(n) + where());
  page.child.resize(n + 1);
  page.recno.resize(n);
  page.keys.resize(n * h.keySize);
  const size_t first = firstItemOffset(h);
  std::bitset<kNtxPageSize> used;  // slots taken, one bit per item slot (far fewer than bytes)
  for (size_t i = 0; i <= n; ++i) {
    const size_t at = rt::loadLE16(b + 2 + 2 * i);
    // Items sit in whole slots after the offset array; two keys never share one.
    if (at < first || at + h.itemSize > kNtxPageSize || (at - first) % h.itemSize != 0 ||
        used[(at - first) / h.itemSize])
      corrupt("błędne położenie pozycji "_cp852 + std::to_string(at) + where());
    used[(at - first) / h.itemSize] = true;
    const uint8_t* item = b + at;
    page.child[i] = rt::loadLE32(item);
    if (page.child[i] != 0 && !pageOffsetValid(page.child[i], fileSize))
      corrupt("błędne położenie strony podrzędnej "_cp852 + std::to_string(page.child[i]) + where());
    if ((page.child[i] == 0) != (page.child[0] == 0))
      corrupt("strona łączy pozycje liści i gałęzi"_cp852 + where());
    if (i == n) break;
    page.recno[i] = rt::loadLE32(item + 4);
    if (page.recno[i] == 0) corrupt("numer rekordu 0" + where());
    std::memcpy(page.keys.data() + i * h.keySize, item + 8, h.keySize);
  }
}

NtxPage decodePage(const NtxHeader& h, std::span<const uint8_t, kNtxPageSize> bytes, uint64_t fileSize,
                   uint32_t offset) {
  NtxPage page;
  decodePageInto(h, bytes, fileSize, offset, page);
  return page;
}

NtxPageBytes encodeFreePage(uint32_t next) {
  NtxPageBytes b{};
  rt::storeLE32(&b[0], next);
  return b;
}

uint32_t decodeFreePage(std::span<const uint8_t, kNtxPageSize> bytes) { return rt::loadLE32(bytes.data()); }

}  // namespace db
