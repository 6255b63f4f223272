// Rewriting a whole file safely: the new content goes to a temporary file in the same folder, is put on
// the medium and then renamed over the old file.  Until the rename the old file is untouched; after a
// failure it stays as it was and the temporary file is gone.  A symbolic link stays a link: the file
// it leads to is rewritten, with the temporary file in that file's folder.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "os/file.h"

namespace os {

// Writes the content as the file's new content; returns 0 or the DOS code of the failed step.
int rewriteFile(std::string_view dosPath, std::string_view content);
// The same with the content written by fill into the open temporary file; fill returns 0 or a DOS code.
int rewriteFile(std::string_view dosPath, const std::function<int(File&)>& fill);
// The same for a host path this layer has already mapped.
int rewriteHostFile(const std::string& hostPath, const std::function<int(File&)>& fill);

// A change to a file that several programs change at once.  Takes an exclusive lock on the file
// (creating it empty when missing), reads it again under the lock, hands its content to change and
// writes what change leaves in it as the new content, replacing the file atomically before the lock
// is let go.  A writer that waited on a file replaced meanwhile starts again on the new one, so no
// change is lost.  change answers false to write nothing.  0 or the DOS code of the failed step.
int updateFileLocked(std::string_view dosPath, const std::function<bool(std::string& content)>& change);

}  // namespace os
