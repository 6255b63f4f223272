/*
 * Maps a whole file read-only into memory and unmaps it when the owning view is destroyed or
 * assigned over. Moving empties the source, so each mapping is released once.
 */
#include "os/file_view.h"

#include <sys/mman.h>

#include <cerrno>
#include <utility>

namespace os {

FileView::~FileView() { release(); }

FileView::FileView(FileView&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

FileView& FileView::operator=(FileView&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

Result<FileView> FileView::of(const File& file) {
  if (!file.isOpen()) return {FileView(), dos::kInvalidHandle};
  auto length = file.size();
  if (!length.ok()) return {FileView(), length.error};
  FileView view;
  // mmap refuses a length of zero, so an empty file succeeds with a null pointer and size 0.
  if (length.value == 0) return {std::move(view), dos::kOk};
  void* p = ::mmap(nullptr, size_t(length.value), PROT_READ, MAP_SHARED, file.descriptor(), 0);
  if (p == MAP_FAILED) return {FileView(), dosCodeFromErrno(errno)};
  // The mapping stays valid after the file's descriptor is closed.
  view.data_ = static_cast<const char*>(p);
  view.size_ = length.value;
  return {std::move(view), dos::kOk};
}

void FileView::release() {
  if (data_) ::munmap(const_cast<char*>(data_), size_t(size_));
  data_ = nullptr;
  size_ = 0;
}

}  // namespace os
