// INI files as the parameter store keeps them: sections of "key=value" lines with comment lines
// (";") among them, read whole into a list of entries and written back whole.  Lines may end in CR LF,
// LF or CR and have any length; the last line counts also without a line end.  Keys before the first
// section stay at the top level beside the sections, and a section's keys after a comment stay in the
// section, so a file read and written again keeps every key.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/value.h"

namespace kvor {

// One entry of an INI file: a key {name, value}, a comment (the whole line in value), or a section
// {name, its entries}.
struct IniEntry {
  enum class Kind { Key, Comment, Section };
  Kind kind = Kind::Key;
  std::string name;
  std::string value;
  std::vector<IniEntry> entries;
};

class TIniFile {
 public:
  // Reads the file (nothing is created when it is missing).  An empty name is reported on the error
  // output and gives nothing.
  static std::optional<TIniFile> New(std::string_view fileName);
  // An object over text already at hand, for a writer that read the file under its own lock.
  static TIniFile fromText(std::string fileName, std::string_view text);

  // Section and key names are compared ignoring letter case; an empty section means the keys before
  // the first section.  The first match counts.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view dflt) const;
  // An empty key name is reported on the error output and changes nothing.  A missing key is added at
  // the end of its section (a missing section at the end of the file; a top-level key at the start).
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  double ReadNumber(std::string_view section, std::string_view key, double dflt) const;
  void WriteNumber(std::string_view section, std::string_view key, double value);
  // Dates as yyyymmdd.
  rt::Date ReadDate(std::string_view section, std::string_view key, rt::Date dflt) const;
  void WriteDate(std::string_view section, std::string_view key, rt::Date value);
  // ".t." and ".f."; only exactly ".t." reads as true.
  bool ReadBool(std::string_view section, std::string_view key, bool dflt) const;
  void WriteBool(std::string_view section, std::string_view key, bool value);
  // The key names of a section (comments left out); the section names in file order.
  std::vector<std::string> ReadSection(std::string_view section) const;
  std::vector<std::string> ReadSections() const;
  void DeleteKey(std::string_view section, std::string_view key);
  // Removes the first section of that name; an empty name removes every top-level key.
  void EraseSection(std::string_view section);
  // Writes the whole file anew (CR LF lines), replacing it atomically; 0 or the DOS code.
  int UpdateFile() const;
  // The file's text as UpdateFile writes it.
  std::string text() const;

  std::string FileName;
  std::vector<IniEntry> Contents;

 protected:
  TIniFile() = default;
  void parse(std::string_view text);
  const IniEntry* findKey(std::string_view section, std::string_view key) const;
};

// Adds array values, stored as typed text.
class TExtIniFile : public TIniFile {
 public:
  static std::optional<TExtIniFile> New(std::string_view fileName);
  static TExtIniFile fromText(std::string fileName, std::string_view text);
  // The typed text of the key read back; the default's typed text stands for a missing key, and a key
  // that is there but empty reads as nothing.
  rt::Value ReadArray(std::string_view section, std::string_view key, const rt::Value& dflt) const;
  void WriteArray(std::string_view section, std::string_view key, const rt::Value& value);
};

}  // namespace kvor
