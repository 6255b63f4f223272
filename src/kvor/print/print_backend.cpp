/*
 * Reaches the print backend through one late-opened module shared by both functions, and turns a
 * failed load into a code page 852 message whose path and reason are converted from UTF-8.
 */
#include "kvor/print/print_backend.h"

#include "os/shared_library.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// Never deleted, so it outlives the other static objects at exit.
os::LateModule& module() {
  static os::LateModule* m =
      new os::LateModule(kPrintBackendFile, KVOR_PRINT_BACKEND_BUILT, kPrintBackendEntry);
  return *m;
}

}  // namespace

PrintBackend* printBackend(std::string& error) {
  std::string path, reason;
  if (auto entry = reinterpret_cast<PrintBackendEntry>(module().entry(path, reason))) return entry();
  error = "Nie można załadować biblioteki wydruków "_cp852 + rt::utf8ToCp852(path) + " (" +
          rt::utf8ToCp852(reason) + "): drukowanie jest niedostępne"_cp852;
  return nullptr;
}

void usePrintBackendAt(const std::string& path) { module().useAt(path); }

}  // namespace kvor
