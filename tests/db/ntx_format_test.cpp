/*
 * Checks how index headers and pages turn into bytes and back, wholly in memory. Two builders
 * supply valid samples; the tests encode them, then compare bytes at fixed offsets, decode them
 * again, or damage a few bytes and expect NtxError. Page tests need a header first, since its
 * geometry fixes the item size and the room for offsets.
 */
#include "db/ntx_format.h"

#include <gtest/gtest.h>

#include <functional>

#include "db/ntx_error.h"

namespace db {
namespace {

// The values suit the checks: 513 is 0x0201, so swapped bytes would show, and pages 1024 and 2048
// both lie inside the three-page file size given to decodeHeader.
NtxHeader sampleHeader() {
  NtxHeader h = ntxGeometry(10);
  h.signature = kNtxSignature | kNtxSignatureFor;
  h.updateCount = 513;
  h.root = 2048;
  h.freeList = 1024;
  h.keyDecimals = 2;
  h.keyText = "UPPER(FIELD->NAZWA)";
  h.forText = "!EMPTY(FIELD->WSK_OP)";
  h.unique = true;
  h.descending = true;
  return h;
}

// An item is the key plus 8 bytes. Fifty keys need 2 bytes of count, 51 offsets of 2 bytes and 51
// items of 18, together 1022 of the page's 1024 bytes; one key more would need 1042.
TEST(NtxFormat, GeometryFollowsTheKeySize) {
  NtxHeader h = ntxGeometry(10);
  EXPECT_EQ(h.itemSize, 18);
  EXPECT_EQ(h.maxItems, 50);
  EXPECT_EQ(h.halfPage, 25);
  EXPECT_EQ(ntxGeometry(256).maxItems, 2);
  EXPECT_THROW(ntxGeometry(0), NtxError);
  EXPECT_THROW(ntxGeometry(257), NtxError);
}

TEST(NtxFormat, HeaderFieldsSitAtThePublicOffsets) {
  NtxPageBytes b = encodeHeader(sampleHeader());
  EXPECT_EQ(b[0], 7);
  EXPECT_EQ(b[2] | b[3] << 8, 513);
  EXPECT_EQ(b[4] | b[5] << 8, 2048);
  EXPECT_EQ(b[8] | b[9] << 8, 1024);
  EXPECT_EQ(b[12], 18);
  EXPECT_EQ(b[14], 10);
  EXPECT_EQ(b[16], 2);
  EXPECT_EQ(b[18], 50);
  EXPECT_EQ(b[20], 25);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[22])), "UPPER(FIELD->NAZWA)");
  EXPECT_EQ(b[278], 1);
  EXPECT_EQ(b[280], 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[282])), "!EMPTY(FIELD->WSK_OP)");
  EXPECT_EQ(b[1023], 0);

  NtxHeader back = decodeHeader(b, 3 * 1024);
  EXPECT_EQ(back.keyText, "UPPER(FIELD->NAZWA)");
  EXPECT_EQ(back.forText, "!EMPTY(FIELD->WSK_OP)");
  EXPECT_TRUE(back.unique);
  EXPECT_TRUE(back.descending);
  EXPECT_EQ(back.updateCount, 513);
  EXPECT_EQ(back.root, 2048u);
  EXPECT_EQ(back.freeList, 1024u);
  EXPECT_FALSE(back.updating);
}

TEST(NtxFormat, DamagedHeadersAreRefused) {
  struct Case {
    const char* name;
    std::function<void(NtxPageBytes&)> damage;
  } cases[] = {
      {"signature", [](NtxPageBytes& b) { b[0] = 3; }},
      {"key size zero", [](NtxPageBytes& b) { b[14] = 0; }},
      {"item size not key size + 8", [](NtxPageBytes& b) { b[12] = 20; }},
      {"more keys than a page holds", [](NtxPageBytes& b) { b[18] = 60; }},
      {"half page above half", [](NtxPageBytes& b) { b[20] = 26; }},
      {"root past the end", [](NtxPageBytes& b) { b[5] = 0x10; }},
      {"root not on a page", [](NtxPageBytes& b) { b[4] = 1; }},
      {"unused chain past the end", [](NtxPageBytes& b) { b[9] = 0x20; }},
      {"key text not terminated", [](NtxPageBytes& b) { std::fill(b.begin() + 22, b.begin() + 278, 'A'); }},
      {"key text empty", [](NtxPageBytes& b) { b[22] = 0; }},
  };
  // Each case starts from a fresh valid header, so a refusal comes from its own damage. A root
  // high byte of 0x10 gives 4096, past 3072; a low byte of 1 gives 2049, off the page grid.
  for (const auto& c : cases) {
    NtxPageBytes b = encodeHeader(sampleHeader());
    c.damage(b);
    EXPECT_THROW(decodeHeader(b, 3 * 1024), NtxError) << c.name;
  }
}

TEST(NtxFormat, TextsThatDoNotFitAreRefusedBeforeWriting) {
  NtxHeader h = sampleHeader();
  h.forText = std::string(256, 'X');
  try {
    encodeHeader(h);
    FAIL();
  } catch (const NtxError& e) {
    EXPECT_EQ(e.kind(), NtxError::Kind::BadKey);
  }
}

// Keys lie end to end, ten bytes each. There is one child more than there are records, and in a
// leaf the children are zero.
NtxPage samplePage(bool leaf) {
  NtxPage p;
  p.keys = "AAAAAAAAAABBBBBBBBBB";
  p.recno = {7, 9};
  p.child = leaf ? std::vector<uint32_t>{0, 0, 0} : std::vector<uint32_t>{1024, 2048, 3072};
  return p;
}

TEST(NtxFormat, PagesRoundTripThroughTheOffsetArray) {
  NtxHeader h = ntxGeometry(10);
  for (bool leaf : {true, false}) {
    NtxPageBytes b = encodePage(h, samplePage(leaf));
    EXPECT_EQ(b[0], 2);
    NtxPage back = decodePage(h, b, 4 * 1024, 1024);
    EXPECT_EQ(back.keys, samplePage(leaf).keys);
    EXPECT_EQ(back.recno, samplePage(leaf).recno);
    EXPECT_EQ(back.child, samplePage(leaf).child);
  }
  // Another writer may keep its items in any slots: swap the first two and read the same page.
  NtxPageBytes b = encodePage(h, samplePage(true));
  // Bytes 2 to 5 hold the first two item offsets. Exchanging them changes the order in which the
  // items are read, and the record numbers follow their keys.
  std::swap(b[2], b[4]);
  std::swap(b[3], b[5]);
  NtxPage swapped = decodePage(h, b, 4 * 1024, 1024);
  EXPECT_EQ(swapped.keys, "BBBBBBBBBBAAAAAAAAAA");
  EXPECT_EQ(swapped.recno, (std::vector<uint32_t>{9, 7}));
}

// The offset array ends before byte 104, where the first item starts with its child, followed by
// the record number at 108. Setting byte 105 to 5 turns child 1024 into 1280, off the page grid;
// setting byte 106 to 1 adds 65,536, past the 4096-byte file.
TEST(NtxFormat, DamagedPagesAreRefused) {
  NtxHeader h = ntxGeometry(10);
  struct Case {
    const char* name;
    bool leaf;
    std::function<void(NtxPageBytes&)> damage;
  } cases[] = {
      {"too many keys", true, [](NtxPageBytes& b) { b[0] = 51; }},
      {"two keys in one slot", true, [](NtxPageBytes& b) { b[4] = b[2], b[5] = b[3]; }},
      {"item offset inside the offset array", true, [](NtxPageBytes& b) { b[2] = 4, b[3] = 0; }},
      {"child not on a page", false, [](NtxPageBytes& b) { b[104 + 1] = 0x05; }},
      {"child past the end", false, [](NtxPageBytes& b) { b[104 + 2] = 0x01; }},
      {"leaf and branch items mixed", false, [](NtxPageBytes& b) { b[104] = b[105] = 0; }},
      {"record number zero", true, [](NtxPageBytes& b) { b[108] = 0; }},
  };
  for (const auto& c : cases) {
    NtxPageBytes b = encodePage(h, samplePage(c.leaf));
    c.damage(b);
    EXPECT_THROW(decodePage(h, b, 4 * 1024, 1024), NtxError) << c.name;
  }
}

}  // namespace
}  // namespace db
