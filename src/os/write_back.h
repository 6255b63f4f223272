// Handing written data to the disk early.  A long file written piece by piece and synced at its end
// would otherwise have all of it written out while its writer waits in the sync; handed over piece by
// piece, the disk writes while the writer goes on, and the sync finds only the last pieces left.
#pragma once

#include <cstdint>

#include "os/file.h"

namespace os {

// Starts putting a written range of the file on the medium without waiting for it.  It promises
// nothing: only a sync says that the data are there.  Where the system cannot, nothing happens.
void startWriteBack(const File& file, uint64_t offset, uint64_t length);

}  // namespace os
