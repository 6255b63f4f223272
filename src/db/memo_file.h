// The .DBT memo file of one open table: memo texts read and written by their first block number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "os/file.h"

namespace db {

class MemoFile {
 public:
  // Creates an empty memo file (block 0 only); throws the Create error on failure.
  static void create(std::string_view dosPath);

  MemoFile(os::File file, std::string name, bool shared)
      : file_(std::move(file)), name_(std::move(name)), shared_(shared) {}
  MemoFile(const MemoFile&) = delete;
  MemoFile& operator=(const MemoFile&) = delete;

  // The text of the memo starting at block (empty for 0).  A block outside the file or a memo without
  // its terminator raises the Corruption error.
  std::string read(uint32_t block);
  // Stores text and gives the block a field pointing at it holds: 0 for empty text.  ownBlock, when
  // not 0, is a memo no record on the file points at (written for a change not yet written): the
  // text goes over it when it fits its blocks.  Otherwise it goes to new blocks at the end.
  [[nodiscard]] uint32_t write(uint32_t ownBlock, std::string_view text);
  void sync();
  // Closes the file: 0, or the DOS code of a failed close (the file is released all the same).
  [[nodiscard]] int close() { return file_.close(); }
  // Empties the memo file (the table was zapped).
  void reset();
  const std::string& name() const { return name_; }

 private:
  // Writes a memo's blocks at the end of the file and moves the next-free pointer past them; answers
  // the first block.
  uint32_t append(std::string_view bytes);
  size_t storedLength(uint32_t block);
  void writeBytes(uint64_t offset, std::string_view bytes);

  os::File file_;
  std::string name_;  // file name for error reports
  bool shared_;       // other openers may append blocks too, so appending takes the memo lock
};

}  // namespace db
