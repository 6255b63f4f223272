// The print-file manager: the print files of a folder listed by name, each viewed, erased or
// reprinted by pages from the list, which comes back after every action until Esc.
#include <vector>

#include "kvor/base/error_texts.h"
#include "kvor/base/upward_calls.h"
#include "kvor/print/print_files.h"
#include "kvor/screen/alert.h"
#include "os/directory.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/strings.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

constexpr uint64_t kKilobyte = 1024;
constexpr uint64_t kMegabyte = 1024 * 1024;

std::string fileDate(rt::Date date) { return rt::formatDate(date, "yy.mm.dd", false); }

// The files the mask matches, by name; none when the folder cannot be listed.
std::vector<os::DirEntry> printFiles(const std::string& mask) {
  os::Result<std::vector<os::DirEntry>> listed = os::listDirectory(mask);
  return listed.ok() ? std::move(listed.value) : std::vector<os::DirEntry>{};
}

// The list of files; the position chosen, 0 after Esc.
int chooseFile(const std::vector<os::DirEntry>& files, const std::string& last) {
  rt::ArrayRef lines = rt::Array::make();
  int start = 1;
  for (const os::DirEntry& e : files) {
    lines->add(rt::Value(FILELINE(e.name, e.size, e.date, e.time)));
    if (e.name == last) start = static_cast<int>(lines->size());
  }
  AlertOptions options;
  options.fifth = rt::Value(start);
  const int chosen = MYALERT(rt::Value("Wybierz zbiór:"_cp852), rt::Value(lines), options);
  return chosen >= 1 && chosen <= static_cast<int>(files.size()) ? chosen : 0;
}

void actOn(const os::DirEntry& e, const std::string& path) {
  const int answer =
      MYALERT(rt::Value("Wybrany zbiór: "_cp852 + e.name + ";rozmiar: " + std::to_string(e.size) +
                        ";data: " + fileDate(e.date) + " " + e.time),
              rt::arrayOf({rt::Value("Przeglądaj"_cp852), rt::Value("Usuń"_cp852), rt::Value("Drukuj strony"),
                           rt::Value("Przerwij")}));
  switch (answer) {
    case 1:
      // The text viewer belongs to the registers, above this folder.
      callAbove("VIEWFILE", {rt::Value(path)});
      break;
    case 2:
      if (const int code = os::eraseFile(path); code != 0)
        MYALERT(rt::Value("Nieudane usunięcie zbioru: "_cp852 + e.name + ";" + ERRDOSDESC(code)));
      break;
    case 3:
      PRNPAGES(path);
      break;
    default:
      break;
  }
}

}  // namespace

std::string FILELINE(const std::string& name, uint64_t size, rt::Date date, const std::string& time) {
  std::string amount;
  if (size >= kMegabyte) {
    amount = std::to_string(size / kMegabyte) + "MB";
  } else if (size >= kKilobyte) {
    amount = std::to_string(size / kKilobyte) + "kB";
  } else {
    amount = std::to_string(size) + "B ";
  }
  // A size past four digits (10,000 MB and more) is shown whole rather than cut.
  if (amount.size() < 6) amount = rt::PADL(amount, 6);
  return rt::PADR(name, 12) + " " + amount + " " + fileDate(date) + " " + time;
}

void PRNVIEWPRN(const rt::Value& maskValue) {
  const std::string given = maskValue.isText() ? rt::ALLTRIM(maskValue.text()) : std::string();
  const std::string mask = given.empty() ? std::string("*.prn") : given;
  const std::string folder = mask.substr(0, mask.rfind('\\') + 1);
  std::vector<os::DirEntry> files = printFiles(mask);
  if (files.empty()) {
    MYALERT(rt::Value("Brak zbiorów: "_cp852 + mask));
    return;
  }
  std::string last;
  for (; !files.empty(); files = printFiles(mask)) {
    const int chosen = chooseFile(files, last);
    if (chosen == 0) return;
    const os::DirEntry& e = files[static_cast<size_t>(chosen - 1)];
    last = e.name;
    actOn(e, folder + e.name);
  }
}

}  // namespace kvor
