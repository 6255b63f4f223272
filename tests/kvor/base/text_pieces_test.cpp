// The viewer's lines and pieces: every byte of a file in exactly one piece or line end, in the
// file's order, the same pieces walking back from the end as walking forward from the start.
#include "kvor/base/text_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/temp_root.h"

namespace kvor {
namespace {

class TextPiecesTest : public os::testing::TempRoot {
 protected:
  // The pieces of the file, forward from the first.
  static std::vector<FilePiece> forward(TextPieces& pieces) {
    std::vector<FilePiece> out{pieces.first()};
    for (FilePiece p = out.back(); pieces.next(p);) out.push_back(p);
    return out;
  }
  // The pieces of the file, backward from the last, put in the file's order.
  static std::vector<FilePiece> backward(TextPieces& pieces) {
    std::vector<FilePiece> out{pieces.last()};
    for (FilePiece p = out.back(); pieces.previous(p);) out.push_back(p);
    return {out.rbegin(), out.rend()};
  }
};

std::string line(size_t length, char fill = 'a') {
  std::string s;
  for (size_t i = 0; i < length; ++i) s += char(fill + i % 26);
  return s;
}

TEST_F(TextPiecesTest, EveryByteOnceInOrderBothWays) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<size_t> lengths;  // of the pieces' texts, in order
  };
  std::string shortLines;
  for (int i = 0; i < 20000; ++i) shortLines += "linia " + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
  std::vector<size_t> shortLengths;
  for (int i = 0; i < 20000; ++i) shortLengths.push_back(6 + std::to_string(i).size());
  std::vector<size_t> longLine(68, 1024);
  longLine.push_back(70000 - 68 * 1024);
  longLine.push_back(1);
  const std::vector<Case> cases = {
      {"CR LF", "ab\r\ncd\r\n", {2, 2}},
      {"LF alone", "ab\ncd\n", {2, 2}},
      {"mixed ends, last line without end", "ab\r\ncd\nef", {2, 2, 2}},
      {"no line end at all", line(2500), {1024, 1024, 452}},
      {"1023 then CR LF", line(1023) + "\r\nx", {1023, 1}},
      {"1024 then CR LF", line(1024) + "\r\nx", {1024, 1}},
      {"1024 then LF", line(1024) + "\ny\n", {1024, 1}},
      {"1025 then CR LF", line(1025) + "\r\n", {1024, 1}},
      {"1025 then LF", line(1025) + "\n", {1024, 1}},
      {"2047 then CR LF", line(2047) + "\r\nq", {1024, 1023, 1}},
      {"2048 then CR LF", line(2048) + "\r\n", {1024, 1024}},
      {"3000 then CR LF", line(3000) + "\r\nz", {1024, 1024, 952, 1}},
      {"empty lines", "\r\n\n\r\n", {0, 0, 0}},
      {"NUL and 0xFF", std::string("a\0b\xFF\r\n\xFF", 7), {4, 1}},
      {"CR inside a line and at the end", "a\rb\r\nc\r", {3, 2}},
      {"empty file", "", {0}},
      {"a line longer than a read block", line(70000) + "\nq", longLine},
      {"short lines across read blocks", shortLines, shortLengths},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put("V.TXT", c.content);
    os::Result<os::File> f = os::File::openOrdinary("V.TXT");
    ASSERT_TRUE(f.ok());
    TextPieces pieces(f.value);
    const std::vector<FilePiece> ahead = forward(pieces);
    std::vector<size_t> lengths;
    uint64_t at = 0;
    for (const FilePiece& p : ahead) {
      lengths.push_back(p.text.size());
      ASSERT_EQ(p.offset, at);  // nothing lost, nothing repeated
      ASSERT_EQ(c.content.substr(p.offset, p.text.size()), p.text);
      const std::string end = c.content.substr(p.offset + p.text.size(), p.next - p.offset - p.text.size());
      ASSERT_TRUE(end.empty() || end == "\n" || end == "\r\n") << p.offset;
      at = p.next;
    }
    EXPECT_EQ(at, c.content.size());
    EXPECT_EQ(lengths, c.lengths);
    const std::vector<FilePiece> back = backward(pieces);
    ASSERT_EQ(back.size(), ahead.size());
    for (size_t i = 0; i < back.size(); ++i) {
      ASSERT_EQ(back[i].offset, ahead[i].offset) << i;
      ASSERT_EQ(back[i].text, ahead[i].text) << i;
      ASSERT_EQ(back[i].next, ahead[i].next) << i;
    }
    EXPECT_EQ(pieces.error(), 0);
    (void)f.value.close();
  }
}

}  // namespace
}  // namespace kvor
