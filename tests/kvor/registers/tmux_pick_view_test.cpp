// The multi-select pick list and the text viewer in a real 80 x 25 terminal, driven as a user
// would: records marked with Space, then a generated 5 MB file with a 3000-byte line paged through
// and compared, row by row, with the file itself.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/tmux_session.h"

namespace {

class PickAndViewInTmux : public kvor_test::TmuxTest {
 protected:
  // The text between the frame's left and right lines of a viewer row.
  std::string inside(int row) {
    const std::string bar = "│";
    std::string s = line(row);
    size_t from = s.find(bar), to = s.rfind(bar);
    if (from == std::string::npos || to == from) return "<no frame: " + s + ">";
    return s.substr(from + bar.size(), to - from - bar.size());
  }
  // What a row of 78 cells shows of a text from its `start`th byte: tmux drops trailing blanks.
  static std::string cells(const std::string& text, size_t start) {
    std::string s = start < text.size() ? text.substr(start, 78) : "";
    return s + std::string(78 - s.size(), ' ');
  }
  bool waitForRow(int row, const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (inside(row) == text) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
};

TEST_F(PickAndViewInTmux, MarksRecordsThenShowsAFiveMegabyteFile) {
  const std::string data = (dir_ / "data").string();
  std::filesystem::create_directories(data);
  // Short numbered lines around one line of 3000 bytes (the third), about 5 MB in all.
  std::vector<std::string> lines;
  std::string longLine;
  for (int i = 0; i < 3000; ++i) longLine += char('A' + (i / 7) % 26);
  for (int i = 1; lines.size() < 75000; ++i) {
    if (i == 3) {
      lines.push_back(longLine);
      continue;
    }
    lines.push_back("Wiersz " + std::to_string(i) + " " + std::string(55, char('a' + i % 26)));
  }
  {
    std::ofstream out(data + "/DUZY.TXT", std::ios::binary);
    for (const std::string& l : lines) out << l << "\r\n";
  }
  ASSERT_GT(std::filesystem::file_size(data + "/DUZY.TXT"), 5'000'000u);

  start(std::string(KVOR_REGISTER_DEMO) + " " + data + " marks DUZY.TXT");
  ASSERT_TRUE(waitFor("Towary")) << screen();
  ASSERT_TRUE(waitFor("Spacja zaznacz/ odwołaj")) << screen();
  keys("Down Space Down Space Down Space");
  ASSERT_TRUE(waitFor("> B02")) << screen();
  EXPECT_NE(screen().find("> A02"), std::string::npos) << screen();
  keys("Up Space");  // Space on a marked record takes its mark back
  ASSERT_TRUE(waitForGone("> B01")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Zaznaczone: A02 B02")) << screen();

  keys("Enter");
  ASSERT_TRUE(waitFor("Przeglądanie zbioru: DUZY.TXT")) << screen();
  // Rows 3-22: the first two lines, the long one in three pieces of 1024, then the lines after it.
  ASSERT_TRUE(waitForRow(3, cells(lines[0], 0))) << screen();
  EXPECT_EQ(inside(4), cells(lines[1], 0));
  EXPECT_EQ(inside(5), cells(longLine, 0));
  EXPECT_EQ(inside(6), cells(longLine, 1024));
  EXPECT_EQ(inside(7), cells(longLine, 2048));
  for (int row = 8; row <= 22; ++row) EXPECT_EQ(inside(row), cells(lines[size_t(row - 5)], 0)) << row;

  keys("Down Down Right");  // ten characters to the right on the long line's first piece
  ASSERT_TRUE(waitForRow(5, cells(longLine, 10))) << screen();
  keys("Left");
  ASSERT_TRUE(waitForRow(5, cells(longLine, 0))) << screen();

  // A page down starts with the line after the last one shown (the 21st row of the file's pieces),
  // and a page up comes back to the first page.
  keys("Up Up PageDown");
  ASSERT_TRUE(waitForRow(3, cells(lines[18], 0))) << screen();
  for (int row = 3; row <= 22; ++row) EXPECT_EQ(inside(row), cells(lines[size_t(row + 15)], 0)) << row;
  keys("PageUp");
  ASSERT_TRUE(waitForRow(3, cells(lines[0], 0))) << screen();
  EXPECT_EQ(inside(22), cells(lines[17], 0));

  // Line by line up from the second page: the long line comes back in the same three pieces.
  keys("PageDown");
  ASSERT_TRUE(waitForRow(3, cells(lines[18], 0))) << screen();
  for (int i = 0; i < 18; ++i) keys("Up");
  ASSERT_TRUE(waitForRow(3, cells(longLine, 0))) << screen();
  EXPECT_EQ(inside(4), cells(longLine, 1024));
  EXPECT_EQ(inside(5), cells(longLine, 2048));
  for (int row = 6; row <= 22; ++row) EXPECT_EQ(inside(row), cells(lines[size_t(row - 3)], 0)) << row;

  keys("End");  // the file's last twenty lines
  ASSERT_TRUE(waitForRow(22, cells(lines.back(), 0))) << screen();
  for (int row = 3; row <= 22; ++row)
    EXPECT_EQ(inside(row), cells(lines[lines.size() - size_t(23 - row)], 0));

  keys("Home");  // and back to the top
  ASSERT_TRUE(waitForRow(3, cells(lines[0], 0))) << screen();
  EXPECT_EQ(inside(7), cells(longLine, 2048));
  keys("Escape");
  ASSERT_TRUE(waitForGone("Przeglądanie zbioru")) << screen();
}

}  // namespace
