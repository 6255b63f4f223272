// Text of the multi-line editor as lines.  In the stored text a hard line break is CR LF and a soft
// break, made by word wrap, is the byte 141 followed by LF (only that pair; a lone LF also ends a
// line on reading).  A paragraph is a run of lines joined by soft breaks; word wrap breaks it after
// the last blank that still fits the line length (the blank stays on the line), or cuts a word
// longer than the line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ui {

inline constexpr char kSoftBreak = '\x8D';

struct MemoLine {
  std::string text;
  bool soft = false;  // ends with a soft break: the paragraph goes on on the next line
};

// The lines of a paragraph wrapped at width (at least 1); an empty paragraph is one empty line.
std::vector<std::string> wrapParagraph(std::string_view paragraph, int width);

// Reads a stored text into paragraphs (soft breaks dropped) and wraps them at width.
std::vector<MemoLine> splitMemo(std::string_view text, int width);
// The stored form: soft breaks as 141 LF, hard ones as CR LF, nothing after the last line.
std::string joinMemo(const std::vector<MemoLine>& lines);

// For callers that split text into lines of a width: the count of lines, and line n (1-based)
// padded with blanks to the width ("" past the last line).
int memoLineCount(std::string_view text, int width);
std::string memoLine(std::string_view text, int width, int n);

}  // namespace ui
