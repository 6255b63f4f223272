/*
 * Converts between one stored string and a list of lines. Reading cuts the text into paragraphs at
 * the hard breaks and wraps each of them; writing puts between two lines the break that the first
 * one's soft flag asks for. Wrapping drops no character, so the lines of a paragraph put end to
 * end give it back, which the editor's offsets depend on.
 */
#include "ui/memo_text.h"

#include <algorithm>

namespace ui {

std::vector<std::string> wrapParagraph(std::string_view p, int width) {
  size_t w = static_cast<size_t>(std::max(1, width));
  std::vector<std::string> out;
  while (p.size() > w) {
    size_t cut = w;
    // At width 7 "one two three" gives "one ", "two " and "three": the blank after "two" is the
    // eighth character, so the cut falls back to the one after "one". A cut is at least 1, so the
    // loop ends.
    size_t blank = p.substr(0, w).find_last_of(' ');
    if (blank != std::string_view::npos) cut = blank + 1;
    out.emplace_back(p.substr(0, cut));
    p.remove_prefix(cut);
  }
  out.emplace_back(p);
  return out;
}

namespace {

// The paragraphs of a stored text; soft breaks only join.
std::vector<std::string> paragraphsOf(std::string_view text) {
  std::vector<std::string> paragraphs(1);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Without the LF, a CR or a soft break byte is kept as ordinary text.
    bool pairFollows = i + 1 < text.size() && text[i + 1] == '\n';
    if (c == kSoftBreak && pairFollows) {
      ++i;
    } else if (c == '\r' && pairFollows) {
      ++i;
      paragraphs.emplace_back();
    } else if (c == '\n') {
      paragraphs.emplace_back();
    } else {
      paragraphs.back() += c;
    }
  }
  return paragraphs;
}

}  // namespace

std::vector<MemoLine> splitMemo(std::string_view text, int width) {
  std::vector<MemoLine> lines;
  for (const std::string& p : paragraphsOf(text)) {
    std::vector<std::string> wrapped = wrapParagraph(p, width);
    for (size_t i = 0; i < wrapped.size(); ++i) lines.push_back({wrapped[i], i + 1 < wrapped.size()});
  }
  return lines;
}

std::string joinMemo(const std::vector<MemoLine>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    out += lines[i].text;
    if (i + 1 < lines.size()) out += lines[i].soft ? std::string{kSoftBreak, '\n'} : std::string("\r\n");
  }
  return out;
}

int memoLineCount(std::string_view text, int width) {
  // splitMemo gives one empty line even for an empty text, so zero needs its own case.
  if (text.empty()) return 0;
  return static_cast<int>(splitMemo(text, width).size());
}

std::string memoLine(std::string_view text, int width, int n) {
  std::vector<MemoLine> lines = splitMemo(text, width);
  if (n < 1 || n > static_cast<int>(lines.size())) return {};
  std::string line = lines[size_t(n - 1)].text;
  line.resize(size_t(std::max(0, width)), ' ');
  return line;
}

}  // namespace ui
