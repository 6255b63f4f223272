#include "kvor/print/print_backend.h"

#include "os/shared_library.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

struct Loaded {
  std::string path;  // set by a test; "" for the usual places
  std::unique_ptr<os::SharedLibrary> library;
  PrintBackend* backend = nullptr;
  // Modules opened before a test pointed elsewhere stay open: objects they made may still live.
  std::vector<std::unique_ptr<os::SharedLibrary>> kept;
};
// Never closed, not even at exit: what the module's libraries still hold then (and the leak
// checker's names for it) stays valid.
Loaded& loaded() {
  static Loaded* l = new Loaded;
  return *l;
}

std::string modulePath() {
  if (!loaded().path.empty()) return loaded().path;
  const std::string beside = os::besideExecutable(kPrintBackendFile);
  return beside.empty() ? KVOR_PRINT_BACKEND_BUILT : beside;
}

}  // namespace

PrintBackend* printBackend(std::string& error) {
  Loaded& l = loaded();
  if (l.backend != nullptr) return l.backend;
  const std::string path = modulePath();
  std::string reason;
  std::unique_ptr<os::SharedLibrary> library = os::SharedLibrary::open(path, reason);
  if (library) {
    if (auto entry = reinterpret_cast<PrintBackendEntry>(library->symbol(kPrintBackendEntry, reason))) {
      l.backend = entry();
      l.library = std::move(library);
      return l.backend;
    }
  }
  error = "Nie można załadować biblioteki wydruków "_cp852 + rt::utf8ToCp852(path) + " (" +
          rt::utf8ToCp852(reason) + "): drukowanie jest niedostępne"_cp852;
  return nullptr;
}

void usePrintBackendAt(const std::string& path) {
  Loaded& l = loaded();
  l.path = path;
  l.backend = nullptr;
  if (l.library) l.kept.push_back(std::move(l.library));
}

}  // namespace kvor
