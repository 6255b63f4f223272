// A PDF read back as a reader sees it: its words with their boxes in points (pdftotext), and a page
// painted into pixels (pdftoppm).
#pragma once

#include <stdio.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace kvor::testing {

struct PdfWord {
  int page;
  double xMin, yMin, xMax, yMax;
  std::string text;  // UTF-8
};

inline std::vector<PdfWord> readPdfWords(const std::string& file) {
  std::vector<PdfWord> words;
  FILE* pipe = popen(("pdftotext -bbox '" + file + "' - 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return words;
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  pclose(pipe);
  const std::regex item(
      R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  int page = 0;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), item); it != std::sregex_iterator(); ++it) {
    if ((*it)[0].str() == "<page ") {
      ++page;
      continue;
    }
    words.push_back(
        {page, std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
  }
  return words;
}

inline const PdfWord* findPdfWord(const std::vector<PdfWord>& words, const std::string& text) {
  for (const PdfWord& w : words) {
    if (w.text == text) return &w;
  }
  return nullptr;
}

// A page as a PDF reader paints it.
struct PaintedPage {
  int width = 0, height = 0;
  std::string rgb;
  uint32_t at(double x, double y) const {
    const size_t i = 3 * (size_t(y) * size_t(width) + size_t(x));
    return uint32_t(uint8_t(rgb[i])) << 16 | uint32_t(uint8_t(rgb[i + 1])) << 8 | uint8_t(rgb[i + 2]);
  }
  bool blank() const { return rgb.find_first_not_of(char(0xFF)) == std::string::npos; }
};

// Page `page` at `dpi` dots to the inch; an empty page when it cannot be painted.
inline PaintedPage paintPdfPage(const std::string& pdf, int page = 1, int dpi = 100) {
  PaintedPage painted;
  const std::string prefix = pdf + ".page";
  const std::string command = "pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
                              std::to_string(page) + " -singlefile '" + pdf + "' '" + prefix +
                              "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return painted;
  std::ifstream in(prefix + ".ppm", std::ios::binary);
  std::string magic;
  int most = 0;
  in >> magic >> painted.width >> painted.height >> most;
  in.get();
  if (magic != "P6" || most != 255) return {};
  painted.rgb.assign(size_t(painted.width) * size_t(painted.height) * 3, '\0');
  in.read(painted.rgb.data(), std::streamsize(painted.rgb.size()));
  return painted;
}

}  // namespace kvor::testing
