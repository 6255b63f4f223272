#include "kvor/print/print_files.h"

#include <algorithm>

#include "kvor/base/error_texts.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_record.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "os/file.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// A name whose extension is missing or longer than three letters is no print file's name yet.
bool needsExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || name.size() - dot - 1 > 3;
}

// Whether a file of the name can be written: an existing one opened for writing, a new one created
// and erased again.  The DOS code of the failure, else 0.
int writable(const std::string& name) {
  if (os::exists(name)) {
    os::Result<os::File> f = os::File::open(name, os::Access::Write);
    if (f.ok()) (void)f.value.close();
    return f.error;
  }
  os::Result<os::File> f = os::File::createNew(name);
  if (!f.ok()) return f.error;
  (void)f.value.close();
  return os::eraseFile(name);
}

}  // namespace

bool insidePrintFolder(const std::string& file) {
  return file.find_first_of("/\\:") == std::string::npos && file.find("..") == std::string::npos;
}

bool VALIDDEVICE(std::string& field) {
  std::string name = rt::ALLTRIM(field);
  if (name.empty()) {
    MYALERT(rt::Value("Zbiór wyjściowy musi zostać podany !"_cp852));
    return false;
  }
  if (needsExtension(name)) {
    name += ".PRN";
    // Padded to the field's length, but never cut: the name checked is the name used.
    field = rt::PADR(name, static_cast<long long>(std::max(field.size(), name.size())));
  }
  if (const int code = writable(name); code != 0) {
    MYALERT(rt::Value("Brak dostępu do zbioru: "_cp852 + name + ";" + ERRDOSDESC(code)));
    return false;
  }
  return true;
}

bool PRNSETOUTFILE() {
  rt::Value name("WYDRUK");
  auto block = rt::makeBlock([&name](rt::Args& a) {
    if (a.count() > 0 && a[0].isText()) name = a[0];
    return name;
  });
  // The name is checked as the print file it becomes; a name refused goes back as it was typed.
  auto check = rt::makeBlock([](rt::Args& a) {
    auto field = std::dynamic_pointer_cast<ui::Get>(a[0].object());
    if (!field) return rt::Value(false);
    const std::string typed(field->varGet().textOr());
    std::string padded = rt::PADR(typed, 12);
    const bool ok = VALIDDEVICE(padded);
    field->varPut(rt::Value(ok ? padded : typed));
    return rt::Value(ok);
  });
  BGetRef get =
      ALERTGET(block, rt::Value("CPRNFILE"), "@! NNNNNNNN", nullptr, check, {}, {}, rt::Value("_PRNFILE"));
  if (MYALERT(rt::Value("Podaj nazwę zbioru do którego;chcesz skierować wydruk:"_cp852),
              rt::arrayOf({rt::Value(get)})) != 1)
    return false;
  const std::string file = rt::ALLTRIM(name.textOr());
  if (!USTAW_SETPRN(file)) return false;
  PRNCONFGET(1, rt::Value(file));
  return true;
}

}  // namespace kvor
