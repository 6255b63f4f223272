/*
 * Checks the memo file's layout: 512-byte blocks, block 0 being the header with the next free
 * block number, and each text closed by two 0x1A bytes and filled up with NULs.
 */
#include "db/dbt_format.h"

#include <gtest/gtest.h>

namespace db {
namespace {

TEST(DbtFormat, MemoBlocksAndTerminator) {
  std::string one = encodeMemo("abc");
  ASSERT_EQ(one.size(), 512u);
  EXPECT_EQ(one.substr(0, 5), "abc\x1A\x1A");
  EXPECT_EQ(one.find_first_not_of('\0', 5), std::string::npos);
  EXPECT_EQ(memoTextEnd(one), 3u);
  EXPECT_EQ(encodeMemo(std::string(510, 'x')).size(), 512u);
  // The two end bytes count: 511 + 2 = 513 spills into a second block.
  EXPECT_EQ(encodeMemo(std::string(511, 'x')).size(), 1024u);
  EXPECT_EQ(memoBlockCount(0), 1u);
  EXPECT_EQ(memoBlockCount(1022), 2u);
  EXPECT_EQ(memoBlockCount(1023), 3u);
  EXPECT_EQ(memoTextEnd(std::string(600, 'y')), std::string::npos);
  // The literal is split because \x1A followed directly by b would be read as one longer hex
  // escape.
  EXPECT_THROW(encodeMemo("a\x1A"
                          "b"),
               FormatError);
}

TEST(DbtFormat, HeaderRoundTripAndDamage) {
  std::string h = encodeMemoHeader(5);
  ASSERT_EQ(h.size(), 512u);
  EXPECT_EQ(std::string(h.data(), 4), std::string("\x05\0\0\0", 4));
  EXPECT_EQ(decodeNextFree(h), 5u);
  // Past the end of a file is where blocks go next, not damage.
  EXPECT_EQ(decodeNextFree(encodeMemoHeader(99)), 99u);
  EXPECT_THROW(decodeNextFree(encodeMemoHeader(0)), FormatError);
  EXPECT_THROW(decodeNextFree("ab"), FormatError);
  EXPECT_EQ(memoBlocksIn(0), 0u);
  EXPECT_EQ(memoBlocksIn(512), 1u);
  EXPECT_EQ(memoBlocksIn(513), 2u);
}

}  // namespace
}  // namespace db
