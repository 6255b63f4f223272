/*
 * Hands a finished list of cells to the write function of the late-opened module and returns its
 * failure text, converted from UTF-8 to code page 852.
 */
#include "kvor/print/sheet_writer.h"

#include "os/shared_library.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// The object is created on the first call and never deleted, so no destructor runs for it at exit.
os::LateModule& module() {
  static os::LateModule* m = new os::LateModule(kSheetModuleFile, KVOR_SHEET_BUILT, kSheetEntry);
  return *m;
}

}  // namespace

std::string writeSheet(const std::string& path, const std::vector<SheetCell>& cells, const std::string& font,
                       int size) {
  std::string modulePath, reason;
  const auto write = reinterpret_cast<SheetEntry>(module().entry(modulePath, reason));
  if (write == nullptr)
    return "Nie można załadować biblioteki arkuszy "_cp852 + rt::utf8ToCp852(modulePath) + " (" +
           rt::utf8ToCp852(reason) + ")";
  const std::string sheet = "Arkusz1";
  std::string failure;
  write(&path, &sheet, &cells, &font, size, &failure);
  return rt::utf8ToCp852(failure);
}

void useSheetModuleAt(const std::string& path) { module().useAt(path); }

}  // namespace kvor
