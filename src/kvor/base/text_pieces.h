// The lines of a text file of any size as the viewer pages through them, by byte offset.  A line
// ends at LF, with a CR just before it belonging to the line end; a line longer than 1024
// characters comes as pieces of 1024 counted from the line's first byte, so a step back always
// lands on the piece a step forward came from.  Every byte of the file is in exactly one piece or
// line end.
#pragma once

#include <cstdint>
#include <string>

#include "os/file.h"

namespace kvor {

inline constexpr uint64_t kPieceLength = 1024;

// One line or piece of a line.
struct FilePiece {
  uint64_t offset = 0;     // its first byte
  uint64_t lineStart = 0;  // the first byte of the line it is a piece of
  uint64_t next = 0;       // where the piece after it starts (past the line end, when it has one)
  std::string text;        // without the line end
};

class TextPieces {
 public:
  // The file stays the caller's and must outlive this object.
  explicit TextPieces(os::File& file) : file_(file) {}

  // The first piece of the file (an empty one for an empty file).
  FilePiece first();
  // The last piece of the file.
  FilePiece last();
  // The piece after / before `piece`; false at the end / the start of the file, `piece` unchanged.
  bool next(FilePiece& piece);
  bool previous(FilePiece& piece);
  // The DOS code of the last read that failed (0 when none did).
  int error() const { return error_; }

 private:
  uint64_t fileSize();
  // The piece starting at `offset` of the line starting at `lineStart`; `backward` when walking
  // toward the file's start (the block read then holds what comes before the piece).
  FilePiece readAt(uint64_t offset, uint64_t lineStart, bool backward = false);
  // The last piece of the line that ends right before `end`.
  FilePiece lastBefore(uint64_t end);
  // Up to `length` bytes from `offset`, through the block kept; `backward` loads the block ending at
  // the bytes wanted rather than starting there.
  std::string_view bytes(uint64_t offset, size_t length, bool backward = false);
  // The offset just after the last LF before `end`, 0 when there is none.
  uint64_t lineStartBefore(uint64_t end);

  os::File& file_;
  std::string block_;        // bytes of the file from blockStart_
  uint64_t blockStart_ = 0;  // where block_ starts in the file
  int error_ = 0;
};

}  // namespace kvor
