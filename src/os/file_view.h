// A read-only view of an open file's bytes in memory.  It shares the system's file cache, so it shows
// every later write to the bytes it covers (ours and other openers' on this machine) without a read
// call; it covers the length the file had when it was made and is made again to see more.
// Reading a covered byte that the file has since lost faults the process: make views only of files
// nobody else can shorten (opened exclusive).
#pragma once

#include <cstddef>
#include <cstdint>

#include "os/dos_error.h"
#include "os/file.h"

namespace os {

class FileView {
 public:
  FileView() = default;
  ~FileView();
  FileView(FileView&& other) noexcept;
  FileView& operator=(FileView&& other) noexcept;
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;

  // Maps the whole current length of an open file, read-only; an empty file gives an empty view.
  // Failures come back as DOS codes.
  static Result<FileView> of(const File& file);

  const char* data() const { return data_; }
  uint64_t size() const { return size_; }
  bool covers(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }

 private:
  void release();

  const char* data_ = nullptr;  // start of the mapping; nullptr when nothing is mapped
  uint64_t size_ = 0;           // bytes of the file covered
};

}  // namespace os
