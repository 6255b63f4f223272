// The plain INI reader and writer of the exports: a file held open with writing denied to others,
// read into a flat list of entries (sections and comment lines, each with the keys that follow it)
// and written back whole when it is closed.  Names are compared exactly, letter case included.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "os/file.h"
#include "rt/value.h"

namespace kvor {

class PlainIniFile : public rt::Object {
 public:
  enum Mode { kReadOnly = 0, kReadWrite = 1, kNewFile = 2 };
  enum Kind { kComment = 1, kSection = 2 };
  struct Entry {
    int kind = kSection;
    std::string text;  // a section's name, or a comment line as read (padded to 254 characters)
    std::vector<std::pair<std::string, std::string>> keys;  // {key, value} in file order
    std::string note;  // what followed a section's "]" on its line (a comment), written back after it
  };

  PlainIniFile() = default;
  ~PlainIniFile() override;
  PlainIniFile(const PlainIniFile&) = delete;
  PlainIniFile& operator=(const PlainIniFile&) = delete;

  std::string className() const override { return "INI_FILE"; }

  const std::string& NAME() const { return name_; }
  // The open file's handle, nothing while closed.
  rt::Value HANDLE() const;
  int WRITE() const { return mode_; }
  // The DOS code of the last open (or of the rewrite at the close).
  int ERROR() const { return error_; }

  // Opens the file and reads its entries; an open file is closed (and written) first.  Mode 0 reads
  // only; any other mode opens for writing with writing denied to others and creates a missing file
  // empty.  Mode 2 starts from no entries: the old content is replaced only when the file is closed.
  bool OPENFILE(std::string_view fileName, int mode);
  // The value of the key in the first section of exactly that name, else the default.
  std::string GETVALUE(std::string_view section, std::string_view key, std::string_view dflt) const;
  // In a write mode with the file open: sets the key, adding the section and the key when missing.
  // Nothing (and no change) when not allowed, or when a line end in the text or an "=" in the key
  // would make the file read back as something else.
  std::optional<std::string> SETVALUE(std::string_view section, std::string_view key, std::string_view value);
  // In a write mode the file is replaced atomically by the entries; then it is closed and the entries
  // forgotten.  False when the rewrite failed (the old file then stays as it was).
  bool CLOSE();
  bool ISOPEN() const { return file_.isOpen(); }
  // Entries are counted from 1, comments included; past the end "" or 0.
  int SECTIONS() const { return static_cast<int>(entries_.size()); }
  std::string SECNAME(int n) const;
  int PARAMS(int n) const;
  std::string PARNAM(int n, int m) const;
  std::string PARVAL(int n, int m) const;

  // The text CLOSE writes.
  std::string text() const;

 private:
  int read();
  void takeLine(std::string_view line);
  const Entry* entryAt(int n) const;
  const std::pair<std::string, std::string>* keyAt(int n, int m) const;

  std::string name_;  // the file name as given to OPENFILE
  os::File file_;     // held open until CLOSE, so that nobody else writes the file meanwhile
  int mode_ = 0;      // 0 read only, 1 read and write, 2 new file
  int error_ = 0;     // DOS code of the last open or rewrite
  std::vector<Entry> entries_;
  // Keys standing before the first section or comment: no entry owns them, but a rewrite keeps them
  // at the top of the file.
  std::vector<std::pair<std::string, std::string>> leadingKeys_;
};

// A new object with the file opened in the mode.
std::shared_ptr<PlainIniFile> INIFILE(std::string_view fileName, int mode);

}  // namespace kvor
