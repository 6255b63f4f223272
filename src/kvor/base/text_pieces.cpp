#include "kvor/base/text_pieces.h"

#include <algorithm>
#include <cstring>

namespace kvor {

namespace {

// Big enough that paging and searching read the file in few calls, small enough to move nothing
// the screen does not need.
constexpr size_t kBlockLength = 64 * 1024;

}  // namespace

uint64_t TextPieces::fileSize() {
  os::Result<uint64_t> size = file_.size();
  if (!size.ok()) error_ = size.error;
  return size.ok() ? size.value : 0;
}

std::string_view TextPieces::bytes(uint64_t offset, size_t length, bool backward) {
  if (offset < blockStart_ || offset + length > blockStart_ + block_.size()) {
    const uint64_t end = offset + length;
    blockStart_ = backward ? (end > kBlockLength ? end - kBlockLength : 0) : offset;
    block_.resize(std::max(kBlockLength, length));
    os::Result<size_t> got = file_.readAt(blockStart_, block_.data(), block_.size());
    if (!got.ok()) error_ = got.error;
    block_.resize(got.value);
  }
  if (offset < blockStart_ || offset - blockStart_ >= block_.size()) return {};
  return std::string_view(block_).substr(size_t(offset - blockStart_), length);
}

FilePiece TextPieces::readAt(uint64_t offset, uint64_t lineStart, bool backward) {
  // A line end may follow a full piece: look two bytes past it, so that a CR LF is never split.
  std::string_view b = bytes(offset, kPieceLength + 2, backward);
  FilePiece p;
  p.offset = offset;
  p.lineStart = lineStart;
  const void* lf = b.empty() ? nullptr : std::memchr(b.data(), '\n', b.size());
  if (lf != nullptr) {
    const size_t at = size_t(static_cast<const char*>(lf) - b.data());
    const size_t contentEnd = at > 0 && b[at - 1] == '\r' ? at - 1 : at;
    if (contentEnd <= kPieceLength) {
      p.text.assign(b.substr(0, contentEnd));
      p.next = offset + at + 1;
      return p;
    }
  }
  p.text.assign(b.substr(0, std::min<size_t>(b.size(), kPieceLength)));
  p.next = offset + p.text.size();
  return p;
}

uint64_t TextPieces::lineStartBefore(uint64_t end) {
  while (end > 0) {
    if (end <= blockStart_ || end > blockStart_ + block_.size()) {
      const size_t length = size_t(std::min<uint64_t>(end, kBlockLength));
      if (bytes(end - length, length, true).size() < length) return 0;  // the file got shorter under us
    }
    // The block covers the bytes from its start up to `end`: look there before reading more.
    const size_t covered = size_t(end - blockStart_);
    const void* lf = memrchr(block_.data(), '\n', covered);
    if (lf != nullptr) return blockStart_ + uint64_t(static_cast<const char*>(lf) - block_.data()) + 1;
    end = blockStart_;
  }
  return 0;
}

FilePiece TextPieces::lastBefore(uint64_t end) {
  uint64_t contentEnd = end;
  std::string_view tail = bytes(end >= 2 ? end - 2 : 0, end >= 2 ? 2 : size_t(end), true);
  if (!tail.empty() && tail.back() == '\n') {
    contentEnd -= 1;
    if (tail.size() == 2 && tail[0] == '\r') contentEnd -= 1;
  }
  const uint64_t start = lineStartBefore(contentEnd);
  const uint64_t length = contentEnd - start;
  const uint64_t offset = length == 0 ? start : start + (length - 1) / kPieceLength * kPieceLength;
  return readAt(offset, start, true);
}

FilePiece TextPieces::first() { return readAt(0, 0); }

FilePiece TextPieces::last() {
  const uint64_t size = fileSize();
  return size == 0 ? readAt(0, 0) : lastBefore(size);
}

bool TextPieces::next(FilePiece& piece) {
  // A byte already in the block is there; only past it is the file asked how long it is now, so a
  // search does not ask the system once a line.
  const bool inBlock = piece.next >= blockStart_ && piece.next < blockStart_ + block_.size();
  if (!inBlock && piece.next >= fileSize()) return false;
  // A piece that ended without a line end is followed by the next piece of the same line.
  const bool sameLine = piece.next == piece.offset + piece.text.size() && !piece.text.empty();
  piece = readAt(piece.next, sameLine ? piece.lineStart : piece.next);
  return true;
}

bool TextPieces::previous(FilePiece& piece) {
  if (piece.offset == 0) return false;
  if (piece.offset > piece.lineStart) {
    piece = readAt(piece.offset - kPieceLength, piece.lineStart, true);
    return true;
  }
  piece = lastBefore(piece.offset);
  return true;
}

}  // namespace kvor
