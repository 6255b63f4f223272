/*
 * Reads a whole file within the caller's limit and words the reason when that fails. readWholeFile
 * passes on the result of os::readFile unchanged, error included, and reports just two refusals
 * itself; other failures are left to the caller, who can get their text from wholeFileFailure.
 */
#include "kvor/base/whole_file.h"

#include "kvor/base/error_output.h"
#include "kvor/base/error_texts.h"
#include "os/files.h"
#include "rt/cp852_literal.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {
// A file the reader refused without reading it, as opposed to one it could not read.
bool notAnOrdinaryFile(std::string_view dosPath, int code) {
  // Access denied alone can also come from an ordinary file, so the path itself is checked too.
  return code == os::dos::kAccessDenied && os::exists(dosPath) && !os::isOrdinaryFile(dosPath);
}
}  // namespace

std::string wholeFileFailure(std::string_view dosPath, int code, uint64_t limit) {
  if (code == os::dos::kNotEnoughMemory)
    return "jest większy niż "_cp852 + std::to_string(limit) + " bajtów"_cp852;
  if (notAnOrdinaryFile(dosPath, code))
    return "nie jest zwykłym zbiorem (katalog, urządzenie lub potok)"_cp852;
  return ERRDOSDESC(code);
}

os::Result<std::string> readWholeFile(std::string_view dosPath, uint64_t limit) {
  os::Result<std::string> read = os::readFile(dosPath, limit);
  if (read.error == os::dos::kNotEnoughMemory || notAnOrdinaryFile(dosPath, read.error))
    writeErrorOutput("Zbiór "_cp852 + std::string(dosPath) + " " +
                     wholeFileFailure(dosPath, read.error, limit) + "; nie został odczytany"_cp852);
  return read;
}

}  // namespace kvor
