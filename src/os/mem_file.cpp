/*
 * Joins the run time's encoding and decoding of memory variables to the whole-file read and
 * rewrite, and turns failures into DOS codes.
 */
#include "os/mem_file.h"

#include <string>
#include <vector>

#include "os/atomic_write.h"
#include "os/files.h"
#include "rt/memfile.h"

namespace os {

int saveMemFile(std::string_view dosPath, std::string_view mask) {
  std::string bytes = rt::encodeMem(mask);
  return noteError(rewriteFile(dosPath, bytes));
}

int restoreMemFile(std::string_view dosPath, bool additive, std::string_view mask, rt::ErrorRef* damage) {
  Result<std::string> content = readFile(dosPath, kMemFileLimit);
  if (!content.ok()) return noteError(content.error);
  std::vector<rt::MemVariable> decoded;
  // Decoding fills a separate list, so an error stops here before restoreMem has touched a
  // variable.
  rt::ErrorRef error = rt::guarded([&] { decoded = rt::decodeMem(content.value, dosPath); });
  if (error) {
    if (damage) *damage = error;
    return noteError(kMemFileDamaged);
  }
  rt::restoreMem(decoded, additive, mask);
  return noteError(0);
}

}  // namespace os
