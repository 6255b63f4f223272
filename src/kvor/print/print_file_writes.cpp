// A print file opened and written by handle, with the user asked what to do when the file exists,
// cannot be opened or takes a write only in part.
#include "kvor/base/error_texts.h"
#include "kvor/print/print_files.h"
#include "kvor/print/printer_list.h"
#include "kvor/print/printer_record.h"
#include "kvor/screen/alert.h"
#include "os/files.h"
#include "os/handles.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

std::string device() { return rt::ALLTRIM(PRNCONFGET(1).textOr()); }

int ask(std::string_view prefix, const std::string& question, std::initializer_list<const char*> buttons) {
  rt::ArrayRef captions = rt::Array::make();
  for (const char* b : buttons) captions->add(rt::Value(std::string(b)));
  return MYALERT(rt::Value(std::string(prefix) + question), rt::Value(captions));
}

enum class Existing { Keep, Other, GiveUp };

// The question about an existing file; an answer to erase it that cannot be done is told and asked
// again.
Existing askAboutExisting(std::string_view prefix, const std::string& file) {
  for (;;) {
    switch (ask(prefix, "Zbiór "_cp852 + file + " istnieje.",
                {"Skasować"_cp852, "Dopisać"_cp852, "Inny", "Zaniechać"_cp852})) {
      case 1:
        if (!insidePrintFolder(file)) {
          MYALERT(rt::Value("Nie można skasować zbioru spoza katalogu wydruków: "_cp852 + file));
        } else if (const int code = os::eraseFile(file); code != 0) {
          MYALERT(rt::Value("Nie udało się skasować zbioru "_cp852 + file + ";" + ERRDOSDESC(code)));
        } else {
          return Existing::Keep;
        }
        break;
      case 2:
        return Existing::Keep;
      case 3:
        return Existing::Other;
      default:
        return Existing::GiveUp;
    }
  }
}

// The file open read-write (created when missing) at its end; -1 with the DOS code.  Only an
// ordinary file is a print file: a pipe or a device would hold the writer.
int openAtEnd(const std::string& file, int& code) {
  const bool existing = os::exists(file);
  if (existing && !os::isOrdinaryFile(file)) {
    code = os::dos::kAccessDenied;
    return -1;
  }
  const int handle = existing ? os::openHandle(file, 2) : os::createHandle(file);
  code = os::lastError();
  if (handle >= 0) os::seekHandle(handle, 0, 2);
  return handle;
}

}  // namespace

int OPENPRNFILE(std::string_view prefix) {
  for (;;) {
    const std::string file = device();
    if (ISPRNDEVICE(file) == 0 && os::exists(file)) {
      const Existing answer = askAboutExisting(prefix, file);
      if (answer == Existing::GiveUp) return -1;
      if (answer == Existing::Other) {
        PRNSETCONFIG();
        continue;
      }
    }
    for (;;) {
      int code = 0;
      if (const int handle = openAtEnd(file, code); handle >= 0) return handle;
      const int answer = ask(prefix, "Brak dostępu do: "_cp852 + file + ";" + ERRDOSDESC(code),
                             {"Powtórzyć"_cp852, "Inny", "Zaniechać"_cp852});
      if (answer == 1) continue;
      if (answer != 2) return -1;
      PRNSETCONFIG();
      break;
    }
  }
}

bool WRITETO(int& handle, std::string_view text, std::string_view prefix) {
  while (!text.empty()) {
    const size_t written = os::writeHandle(handle, text);
    const int code = os::lastError();
    text.remove_prefix(std::min(written, text.size()));
    if (text.empty()) break;
    const int answer = ask(
        prefix, "Błąd zapisu do: "_cp852 + device() + ";" + ERRDOSDESC(code ? code : os::dos::kWriteFault),
        {"Powtórzyć"_cp852, "Inny", "Zaniechać"_cp852});
    if (answer == 1) continue;
    if (answer == 2) {
      os::closeHandle(handle);
      handle = -1;
      PRNSETCONFIG();
    }
    return false;
  }
  return true;
}

}  // namespace kvor
