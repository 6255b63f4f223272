// The Ctrl+Q file: where the program stands, ending with its form feed.
#include <gtest/gtest.h>

#include "../screen/dialog_fixture.h"
#include "kvor/screen/draw.h"
#include "kvor/start/samba.h"
#include "os/files.h"

namespace kvor {
namespace {

class WhereFile : public testing::DialogTest {};

TEST_F(WhereFile, EndsWithItsFormFeedAndReplacesTheOldFile) {
  put("Gdzie.TXT", std::string(5000, 'x'));
  scr().put(0, 0, "Cennik");
  scr().setCursor(3, 7);
  ASSERT_TRUE(FGDZIE());
  const std::string text = slurp("Gdzie.TXT");
  EXPECT_TRUE(text.starts_with("Module: ")) << text;
  EXPECT_NE(text.find("\r\ncursorPos: 3,7\r\nCennik"), std::string::npos) << text;
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\x0C');
  EXPECT_EQ(text.find('x'), std::string::npos);
}

}  // namespace
}  // namespace kvor
