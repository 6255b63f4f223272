/*
 * Answers questions about file names and handles before a table or export is opened. IS_FILE
 * completes a name through EXTENSION and writes it back to the caller, while CAN_CREATE takes its
 * name as given and tests the disk by really opening or creating the file. CAN_OPEN and FILES both
 * ask the system for free handles, so their answers hold just for the moment of the call.
 */
#include "kvor/data/file_checks.h"

#include "kvor/screen/alert.h"
#include "os/file.h"
#include "os/files.h"
#include "rt/strings.h"

namespace kvor {

std::string EXTENSION(std::string_view name, const rt::Value& ext) {
  std::string trimmed = rt::RTRIM(name);
  if (trimmed.empty()) return std::string(name);
  // Only the last four characters are searched, enough for a dot and three letters: "A.DBF" stays
  // as it is, but "A.HTML" becomes "A.HTML.DBF".
  std::string tail = trimmed.size() > 4 ? trimmed.substr(trimmed.size() - 4) : trimmed;
  size_t slash = tail.rfind('\\');
  if (slash != std::string::npos) tail = tail.substr(slash + 1);
  if (tail.find('.') != std::string::npos) return std::string(name);
  std::string extension = ext.isText() ? ext.text() : "DBF";
  // "KRST" with two trailing blanks becomes "KRST.DBF" with the same two blanks, so the text grows
  // by the extension and its dot.
  return trimmed + "." + extension + std::string(name.size() - trimmed.size(), ' ');
}

bool IS_FILE(std::string& name, const rt::Value& ext) {
  name = EXTENSION(name, ext);
  return os::exists(rt::TRIM(name));
}

bool CAN_CREATE(std::string_view nameArg, bool show) {
  std::string name = rt::ALLTRIM(nameArg);
  // Returns false with or without a dialog, so each failure can be told and returned in one
  // statement.
  auto tell = [&](const std::string& text) {
    if (show) MYALERT(rt::Value(text));
    return false;
  };
  if (name.empty())
    return tell(
        "Nazwa zbioru nie mo\xBE"
        "e by\x86 pusta");
  if (name.find_first_of("?*") != std::string::npos)
    return tell("Nazwa zbioru;" + name +
                ";nie mo\xBE"
                "e zawiera\x86 znak\xA2w;\"*\" i \"?\"");
  std::string failure = "Utworzenie zbioru;" + name + ";nie jest mo\xBEliwe!!!";
  if (os::exists(name)) {
    // A file that is there already is someone's data: it is only opened, never emptied or erased.
    auto opened = os::File::open(name, os::Access::ReadWrite);
    return opened.ok() ? true : tell(failure);
  }
  auto created = os::File::createNew(name);
  if (!created.ok()) return tell(failure);
  // The handle is closed before erasing, because an open file may not be erasable. A probe file
  // that cannot be erased counts as a failure.
  created.value.close();
  if (os::eraseFile(name) != 0) return tell(failure);
  return true;
}

bool CAN_OPEN(const rt::Value& n) {
  // A value that is not a positive number becomes 0, which any count of free handles satisfies.
  int wanted = n.isNumber() && n.num() > 0 ? static_cast<int>(n.num()) : 0;
  return os::freeFileHandles(wanted) >= wanted;
}

int FILES() { return os::freeFileHandles(255); }

std::string CHKGENFNAME(const rt::Value& name, const rt::Value& replacement) {
  if (!name.isText() || name.text().empty()) return "";
  char with = replacement.isText() && !replacement.text().empty() ? replacement.text()[0] : '_';
  std::string out = name.text();
  for (char& c : out)
    if (std::string_view("*?/\\:\"<>|").find(c) != std::string_view::npos) c = with;
  return out;
}

}  // namespace kvor
