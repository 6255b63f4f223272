/*
 * Checks a window onto the bytes of an open file. FileView::of fixes the size when the view is
 * made, data() then shows the file's current bytes within it, and covers() tells whether a range
 * fits. Code that reads past what it knows has to ask covers() first and make the view again after
 * growth.
 */
#include "os/file_view.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "temp_root.h"

namespace os {
namespace {

class FileViewTest : public testing::TempRoot {};

TEST_F(FileViewTest, ShowsTheBytesAndLaterWritesThroughAnyOpener) {
  put("T.DAT", "abcdefgh");
  auto f = File::open("T.DAT", Access::ReadWrite);
  ASSERT_TRUE(f.ok());
  auto v = FileView::of(f.value);
  ASSERT_TRUE(v.ok());
  ASSERT_EQ(v.value.size(), 8u);
  EXPECT_EQ(std::string_view(v.value.data(), 8), "abcdefgh");
  // A write through this handle and one through another open of the file both show at once.
  ASSERT_TRUE(f.value.writeAt(2, "XY", 2).ok());
  auto other = File::open("T.DAT", Access::ReadWrite);
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE(other.value.writeAt(6, "Z", 1).ok());
  EXPECT_EQ(std::string_view(v.value.data(), 8), "abXYefZh");
  // Growth is not covered until the view is made again.
  ASSERT_TRUE(f.value.writeAt(8, "ij", 2).ok());
  // The view was made over 8 bytes, so bytes 8 and 9 stay outside it although the file now has 10.
  EXPECT_FALSE(v.value.covers(8, 2));
  v = FileView::of(f.value);
  ASSERT_TRUE(v.ok());
  EXPECT_TRUE(v.value.covers(8, 2));
  EXPECT_EQ(std::string_view(v.value.data() + 8, 2), "ij");
}

TEST_F(FileViewTest, CoversOnlyWhatTheFileHeld) {
  struct Case {
    const char* name;
    // Offset 1 plus length ~0ULL wraps round to 0, so comparing their plain sum with the size
    // would accept that range.
    uint64_t offset, length;
    bool covered;
  } cases[] = {
      {"whole file", 0, 4, true},        {"tail", 3, 1, true},          {"empty at the end", 4, 0, true},
      {"one past the end", 3, 2, false}, {"past the end", 5, 0, false}, {"huge length", 1, ~0ULL, false},
  };
  put("S.DAT", "wxyz");
  auto f = File::open("S.DAT", Access::Read);
  ASSERT_TRUE(f.ok());
  auto v = FileView::of(f.value);
  ASSERT_TRUE(v.ok());
  for (const auto& c : cases) EXPECT_EQ(v.value.covers(c.offset, c.length), c.covered) << c.name;
}

TEST_F(FileViewTest, EmptyAndClosedFiles) {
  put("E.DAT", "");
  auto f = File::open("E.DAT", Access::Read);
  ASSERT_TRUE(f.ok());
  auto v = FileView::of(f.value);
  ASSERT_TRUE(v.ok());
  // An empty file still gives a valid view, of size 0, while a File that was never opened gives
  // kInvalidHandle.
  EXPECT_EQ(v.value.size(), 0u);
  EXPECT_FALSE(v.value.covers(0, 1));
  File closed;
  EXPECT_EQ(FileView::of(closed).error, dos::kInvalidHandle);
}

}  // namespace
}  // namespace os
