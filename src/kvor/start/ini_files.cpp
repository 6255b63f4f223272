/*
 * Reads an INI text into a list of entries, lets callers query and change it in memory, and
 * renders it back with CR LF line ends. Keys and comments ahead of the first section sit directly
 * in Contents, the others inside their section's entry, and an empty section name addresses that
 * top level. Reads and writes of typed values go through ReadString and WriteString or the same
 * key search, so values are held as text. Changes reach the disk only when UpdateFile is called.
 */
#include "kvor/start/ini_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kvor/base/error_output.h"
#include "kvor/base/typed_text.h"
#include "kvor/base/whole_file.h"
#include "os/atomic_write.h"
#include "os/files.h"
#include "rt/dates.h"
#include "rt/numbers.h"
#include "rt/strings.h"
#include "rt/text.h"

namespace kvor {

namespace {

bool sameName(std::string_view a, std::string_view b) { return rt::upperAscii(a) == rt::upperAscii(b); }

// The first of several equal sections wins. The pointer leads into the vector and is void once an
// entry is inserted or erased there.
IniEntry* findSection(std::vector<IniEntry>& contents, std::string_view name) {
  for (auto& e : contents)
    if (e.kind == IniEntry::Kind::Section && sameName(e.name, name)) return &e;
  return nullptr;
}

// Checking the kind keeps a section or comment from being taken for a key when the top level is
// searched.
IniEntry* findKeyIn(std::vector<IniEntry>& entries, std::string_view key) {
  for (auto& e : entries)
    if (e.kind == IniEntry::Kind::Key && sameName(e.name, key)) return &e;
  return nullptr;
}

// The lines of the text: CR LF, LF and CR all end a line; text after the last end is a line too.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    out.push_back(text.substr(start, i - start));
    // CR LF counts as one end, so "a", CR LF, LF, "b" gives "a", an empty line and "b". The views
    // point into the caller's text, which must outlive them.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

IniEntry keyEntry(std::string_view line) {
  IniEntry e;
  // Only the first "=" divides: "a = b=c" gives the name "a" and the value "b=c". A line without
  // one becomes a name with no value.
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) {
    e.name = rt::RTRIM(line);
  } else {
    e.name = rt::RTRIM(line.substr(0, eq));
    e.value = rt::LTRIM(line.substr(eq + 1));
  }
  return e;
}

// Comments go out as they were kept, with their semicolon. A line read as "FLAG" is written back
// as "FLAG=".
void renderEntry(const IniEntry& e, std::string& out) {
  if (e.kind == IniEntry::Kind::Comment)
    out += e.value;
  else
    out += e.name + "=" + e.value;
  out += "\r\n";
}

}  // namespace

// The parameter stores of a whole installation stay far below this.
constexpr uint64_t kIniFileLimit = uint64_t{64} << 20;

std::optional<TIniFile> TIniFile::New(std::string_view fileName) {
  if (fileName.empty()) {
    writeErrorOutput("No filename passed to TIniFile():New()");
    return std::nullopt;
  }
  auto content = os::readFile(fileName, kIniFileLimit);
  // An absent file or folder is no error: the object starts without entries and can be filled and
  // written. Other failures are reported, and only an empty file name yields no object.
  if (!content.ok() && content.error != os::dos::kNotFound && content.error != os::dos::kNoPath)
    writeErrorOutput("TIniFile: " + std::string(fileName) + " cannot be read, DOS error " +
                     std::to_string(content.error) + ": " +
                     wholeFileFailure(fileName, content.error, kIniFileLimit));
  return fromText(std::string(fileName), content.ok() ? content.value : std::string());
}

TIniFile TIniFile::fromText(std::string fileName, std::string_view text) {
  TIniFile ini;
  ini.FileName = std::move(fileName);
  ini.parse(text);
  return ini;
}

void TIniFile::parse(std::string_view text) {
  // A whole-file write of the suite ends the file with the end-of-file byte.
  if (!text.empty() && text.back() == '\x1A') text.remove_suffix(1);
  IniEntry* section = nullptr;
  for (std::string_view raw : lines(text)) {
    std::string line;
    // Tabs are dropped anywhere in the line, inside values too, not just at its start.
    for (char c : raw)
      if (c != '\t') line += c;
    line = rt::LTRIM(line);
    if (line.empty()) continue;
    if (line[0] == '[') {
      size_t close = line.find(']', 1);
      IniEntry s;
      s.kind = IniEntry::Kind::Section;
      // For "[abc]x" the bracket is found at 4, so three characters are taken and the rest is
      // dropped. Without a closing bracket the name runs to the end of the line.
      s.name = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
      Contents.push_back(std::move(s));
      // Contents may move its entries when it grows, but once a section is open it grows only by
      // another section, and the pointer is renewed right after that. Adding keys to Contents in
      // between would leave it dangling.
      section = &Contents.back();
      continue;
    }
    IniEntry e;
    if (line[0] == ';') {
      e.kind = IniEntry::Kind::Comment;
      e.value = line;
    } else {
      e = keyEntry(line);
    }
    (section ? section->entries : Contents).push_back(std::move(e));
  }
}

const IniEntry* TIniFile::findKey(std::string_view section, std::string_view key) const {
  // The cast only lets the search helpers serve const callers too; nothing is changed through it
  // here.
  auto& self = const_cast<TIniFile&>(*this);
  if (section.empty()) return findKeyIn(self.Contents, key);
  IniEntry* s = findSection(self.Contents, section);
  return s ? findKeyIn(s->entries, key) : nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view dflt) const {
  const IniEntry* e = findKey(section, key);
  return e ? e->value : std::string(dflt);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  if (key.empty()) {
    writeErrorOutput("Must specify an identifier");
    return;
  }
  // An existing key is changed in place, so its position and the spelling of its name stay.
  if (IniEntry* e = const_cast<IniEntry*>(findKey(section, key))) {
    e->value = value;
    return;
  }
  IniEntry k;
  k.name = key;
  k.value = value;
  if (section.empty()) {
    // A top-level key goes to the front, because written after a section header it would be read
    // back as belonging to that section. Two new keys therefore end up in reverse order.
    Contents.insert(Contents.begin(), std::move(k));
  } else if (IniEntry* s = findSection(Contents, section)) {
    s->entries.push_back(std::move(k));
  } else {
    // An unknown section is created at the end together with its first key.
    IniEntry s2;
    s2.kind = IniEntry::Kind::Section;
    s2.name = section;
    s2.entries.push_back(std::move(k));
    Contents.push_back(std::move(s2));
  }
}

double TIniFile::ReadNumber(std::string_view section, std::string_view key, double dflt) const {
  const IniEntry* e = findKey(section, key);
  // The default stands in for a missing key only; a value that holds no number reads as 0.
  return e ? rt::VAL(e->value).numOr(0) : dflt;
}

void TIniFile::WriteNumber(std::string_view section, std::string_view key, double value) {
  // The number without blanks, and without decimals when it is whole.
  char buffer[64];
  // Thus 5.0 is stored as "5" and 0.25 as "0.25". From 1e15 on the other format takes over, with
  // at most 15 significant digits, which keeps the text well within the buffer.
  if (value == std::floor(value) && std::fabs(value) < 1e15)
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
  else
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
  WriteString(section, key, buffer);
}

rt::Date TIniFile::ReadDate(std::string_view section, std::string_view key, rt::Date dflt) const {
  const IniEntry* e = findKey(section, key);
  return e ? rt::STOD(e->value) : dflt;
}

void TIniFile::WriteDate(std::string_view section, std::string_view key, rt::Date value) {
  // The date is stored as DTOS text, year, month and day in digits, which does not depend on the
  // display format and is what ReadDate hands to STOD.
  WriteString(section, key, rt::DTOS(value));
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool dflt) const {
  const IniEntry* e = findKey(section, key);
  // The comparison is exact, so any value other than lower-case ".t." reads as false, and the
  // default applies only to a missing key.
  return e ? e->value == ".t." : dflt;
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? ".t." : ".f.");
}

// Names come in stored order with their own spelling, and duplicates are listed each time. An
// unknown section gives an empty list.
std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> names;
  const std::vector<IniEntry>* entries = &Contents;
  if (!section.empty()) {
    const IniEntry* s = findSection(const_cast<TIniFile&>(*this).Contents, section);
    if (!s) return names;
    entries = &s->entries;
  }
  for (const auto& e : *entries)
    if (e.kind == IniEntry::Kind::Key) names.push_back(e.name);
  return names;
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const auto& e : Contents)
    if (e.kind == IniEntry::Kind::Section) names.push_back(e.name);
  return names;
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  std::vector<IniEntry>* entries = &Contents;
  if (!section.empty()) {
    IniEntry* s = findSection(Contents, section);
    if (!s) return;
    entries = &s->entries;
  }
  // Removes the first match only; a later key of the same name then becomes the one that reads
  // find.
  auto it = std::find_if(entries->begin(), entries->end(), [&](const IniEntry& e) {
    return e.kind == IniEntry::Kind::Key && sameName(e.name, key);
  });
  if (it != entries->end()) entries->erase(it);
}

void TIniFile::EraseSection(std::string_view section) {
  if (section.empty()) {
    // For the top level just the keys go; its comments and all the sections stay.
    std::erase_if(Contents, [](const IniEntry& e) { return e.kind == IniEntry::Kind::Key; });
    return;
  }
  auto it = std::find_if(Contents.begin(), Contents.end(), [&](const IniEntry& e) {
    return e.kind == IniEntry::Kind::Section && sameName(e.name, section);
  });
  // Erasing the entry takes the section's keys and comments with it. A second section of the same
  // name remains.
  if (it != Contents.end()) Contents.erase(it);
}

// Section "A" with x = 1 becomes "[A]", "x=1" and a blank line. Blank lines of the source were
// dropped by parse, so the spacing comes from here alone and does not pile up over repeated saves.
std::string TIniFile::text() const {
  std::string out;
  for (const auto& e : Contents) {
    if (e.kind != IniEntry::Kind::Section) {
      renderEntry(e, out);
      continue;
    }
    out += "[" + e.name + "]\r\n";
    for (const auto& inner : e.entries) renderEntry(inner, out);
    out += "\r\n";
  }
  return out;
}

// Replaces the whole file with the rendered text and passes on the result of the write, which the
// caller has to check.
int TIniFile::UpdateFile() const { return os::rewriteFile(FileName, text()); }

std::optional<TExtIniFile> TExtIniFile::New(std::string_view fileName) {
  auto base = TIniFile::New(fileName);
  if (!base) return std::nullopt;
  TExtIniFile ext;
  // The base reader returns a TIniFile, so its state is moved into the base part of the new
  // object.
  static_cast<TIniFile&>(ext) = std::move(*base);
  return ext;
}

TExtIniFile TExtIniFile::fromText(std::string fileName, std::string_view text) {
  TExtIniFile ext;
  static_cast<TIniFile&>(ext) = TIniFile::fromText(std::move(fileName), text);
  return ext;
}

rt::Value TExtIniFile::ReadArray(std::string_view section, std::string_view key,
                                 const rt::Value& dflt) const {
  // The default travels as text and is converted back like a stored value, so both cases return
  // what S2A makes of a string.
  return S2A(ReadString(section, key, A2S(dflt)));
}

void TExtIniFile::WriteArray(std::string_view section, std::string_view key, const rt::Value& value) {
  WriteString(section, key, A2S(value));
}

}  // namespace kvor
