/*
 * Converts a notice line by line, so lineEnd itself is never converted.
 */
#include "term/backend.h"

#include "rt/codepage852.h"

namespace term {

std::string noticeText(std::string_view cp852, std::string_view lineEnd) {
  std::string out;
  size_t start = 0;
  for (;;) {
    size_t end = cp852.find('\n', start);
    out += rt::cp852ToUtf8(
        cp852.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    // A final LF leaves an empty last piece, so the result then ends with lineEnd.
    if (end == std::string_view::npos) return out;
    out += lineEnd;
    start = end + 1;
  }
}

}  // namespace term
