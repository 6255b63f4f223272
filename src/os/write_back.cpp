/*
 * Starts kernel write-out of a file range, ignoring failures.
 */
#include "os/write_back.h"

#include <fcntl.h>

namespace os {

void startWriteBack(const File& file, uint64_t offset, uint64_t length) {
  // To sync_file_range, length zero means through the file's end.
  if (file.isOpen() && length > 0)
    (void)sync_file_range(file.descriptor(), static_cast<off_t>(offset), static_cast<off_t>(length),
                          SYNC_FILE_RANGE_WRITE);
}

}  // namespace os
