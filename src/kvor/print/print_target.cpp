// The print target: the current printer, or a print file that printed text is appended to.
#include "kvor/base/error_texts.h"
#include "kvor/print/device_output.h"
#include "kvor/print/print_files.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_list.h"
#include "kvor/print/printer_record.h"
#include "kvor/screen/alert.h"
#include "os/file.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/error.h"
#include "rt/sets.h"
#include "rt/strings.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

struct PrintFile {
  os::File file;
  std::string name;
};

PrintFile& printFile() {
  static PrintFile f;
  return f;
}

void closePrintFile() {
  setPrintTarget(nullptr);
  PrintFile& f = printFile();
  if (f.file.isOpen()) (void)f.file.close();
  f.file = os::File();
  f.name.clear();
  rt::sets().printFile.clear();
}

void say(const std::string& text) { MYALERT(rt::Value(text)); }

// The file form of a name: trimmed, upper case, ".prn" added when it has no extension.
std::string fileForm(const std::string& name) {
  std::string file = rt::UPPER(rt::ALLTRIM(name));
  if (file.find('.') == std::string::npos) file += ".prn";
  return file;
}

// Printed text goes to the end of the file, also when another session appended meanwhile.  A
// failed or short write is told once, and the rest of the printout is not written after it.
bool appendToPrintFile(std::string_view text) {
  PrintFile& f = printFile();
  os::Result<uint64_t> end = f.file.seek(0, os::Origin::End);
  os::Result<size_t> written = end.ok() ? f.file.write(text) : os::Result<size_t>{0, end.error};
  if (written.ok() && written.value == text.size()) return true;
  const int code = written.ok() ? os::dos::kWriteFault : written.error;
  say("Błąd zapisu do zbioru wydruków "_cp852 + f.name + ";" + ERRDOSDESC(code));
  return false;
}

// Selecting a printer notes it in field 1 by the file form of its name, and that note is how a
// printout into a file sets the target back afterwards: the file form of a listed printer's name is
// that printer again, never a print file named after it.
bool isPrinter(const std::string& name) {
  if (WINPRNSSCAN(name) > 0 || rt::UPPER(rt::ALLTRIM(name)) == "LPT1") return true;
  const std::string file = rt::UPPER(rt::ALLTRIM(name));
  return file.size() > 4 && file.ends_with(".PRN") && WINPRNSSCAN(file.substr(0, file.size() - 4)) > 0;
}

enum class Existing { Erase, Append, Cancel };

Existing askAboutExisting(const std::string& file, bool quiet) {
  if (quiet) return Existing::Append;
  const int answer =
      MYALERT(rt::Value("Zbiór wydruków "_cp852 + file + " istnieje"),
              rt::arrayOf({rt::Value("Kasowanie"), rt::Value("Dopisywanie"), rt::Value("Rezygnacja")}));
  return answer == 1 ? Existing::Erase : answer == 3 ? Existing::Cancel : Existing::Append;
}

// Until the new file is open the print file in use stays the target: a selection given up or
// refused changes nothing.
bool toFile(const std::string& file, bool quiet) {
  if (os::exists(file)) {
    switch (askAboutExisting(file, quiet)) {
      case Existing::Cancel:
        return false;
      case Existing::Erase:
        if (!insidePrintFolder(file)) {
          say("Nie można skasować zbioru spoza katalogu wydruków: "_cp852 + file);
          return false;
        }
        if (os::eraseFile(file) != 0) {
          say("Nie udało się skasować zbioru "_cp852 + file);
          return false;
        }
        break;
      case Existing::Append:
        break;
    }
  }
  os::Result<os::File> opened =
      os::exists(file) ? os::File::open(file, os::Access::ReadWrite) : os::File::create(file);
  if (!opened.ok()) {
    say("Brak praw dostępu do "_cp852 + file);
    return false;
  }
  closePrintFile();
  WINCHNG2FILE();
  printFile().file = std::move(opened.value);
  printFile().name = file;
  rt::sets().printFile = file;
  setPrintTarget(appendToPrintFile);
  return true;
}

}  // namespace

bool USTAW_SETPRN(const std::string& name, bool quiet) {
  const bool printer = isPrinter(name);
  const std::string file = fileForm(name);
  bool ok = false;
  const rt::ErrorRef error = rt::guarded([&] {
    if (printer) {
      WINCHNG2PRN();
      closePrintFile();
    } else if (!toFile(file, quiet)) {
      return;
    }
    PRNCONFGET(1, rt::Value(file));
    ok = true;
  });
  if (error) {
    say("Wystąpił błąd podczas próby ustawienia zbioru wydrukowego."_cp852);
    return false;
  }
  return ok;
}

}  // namespace kvor
