/*
 * Turns a reason for not starting into a dialog, a one-line report and the end of the program, and
 * composes that reason when the installation is missing. A reason is code page 852 text with ";"
 * between lines, so host paths, which arrive as UTF-8, are converted before they are joined in.
 */
#include "kvor/start/start_failure.h"

#include "kvor/screen/alert.h"
#include "kvor/start/program_end.h"
#include "os/environment.h"
#include "os/files.h"
#include "os/path_mapper.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"
#include "term/terminal.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {
// The folder every program of the suite finds its users, data sets and help in.
constexpr const char* kInstallationFolder = "\\QZ\\INSTAL";
}  // namespace

// A run of ";" gives one blank, and none at the start or end: "A:;;B;" becomes "A: B".
std::string reportLine(const std::string& reason) {
  std::string line;
  for (char c : reason) {
    if (c != ';') {
      line += c;
    } else if (!line.empty() && line.back() != ' ') {
      line += ' ';
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

void failStart(const std::string& reason) {
  // Without a terminal the dialog is skipped and the reason travels only in the exception.
  if (term::hasTerminal()) {
    MYALERT(rt::Value(reason));
    term::Screen& s = term::terminal().screen();
    s.setColour("W/N");
    s.clearAll();
  }
  throw ProgramEnd{kExitStartFailed, reportLine(reason)};
}

std::string pathForUser(const std::string& dosPath) {
  auto host = os::hostPath(dosPath);
  return host.ok() ? rt::utf8ToCp852(host.value) : dosPath;
}

std::string missingInstallation() {
  if (os::exists(kInstallationFolder)) return {};
  std::string root = rt::utf8ToCp852(os::root());
  std::string named = os::getEnv("KVOR_ROOT").empty()
                          ? "(bieżący folder, bo KVOR_ROOT nie jest ustawiona)"_cp852
                          : "(wskazany zmienną KVOR_ROOT)"_cp852;
  // The root itself is tested here, to tell a wrong folder from one that merely lacks QZ\INSTAL.
  std::string lacks = os::exists("\\")
                          ? "Brakuje w nim folderu QZ/INSTAL z użytkownikami i zestawami danych.;"_cp852
                          : "Taki folder nie istnieje.;"_cp852;
  return "Nie znaleziono instalacji programu w folderze:;"_cp852 + root + ";" + named + ";;" + lacks +
         "Wskaż folder instalacji zmienną środowiskową KVOR_ROOT,;"_cp852 +
         "a instalację pokazową załóż poleceniem: wtary-demo FOLDER"_cp852;
}

}  // namespace kvor
