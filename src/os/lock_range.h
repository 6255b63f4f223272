// The description of a byte range that every lock call of this layer hands to fcntl.
#pragma once

#include <fcntl.h>

#include <cstdint>

namespace os {

inline struct flock lockRange(short type, uint64_t offset, uint64_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  return fl;
}

}  // namespace os
