/*
 * Keeps one in-memory list of parameter definitions and their current values; lookups are served
 * from it, and the stores are touched just on loading and writing. INITDEFPRMS must run first: it
 * fills the list, then loads the values without a user, and a later READVALPRMS with an identifier
 * lays that user's values over them. Until the list is filled, lookups answer as for an unknown
 * name and writes by name are refused. SETPARVAL changes memory; the WRITE routines carry what
 * memory holds into the INI file, or into the registry for a user-level PRINTERS.
 */
#include "kvor/start/parameters.h"

#include <vector>

#include "kvor/base/error_output.h"
#include "kvor/base/password_mask.h"
#include "kvor/base/typed_text.h"
#include "kvor/start/ini_files.h"
#include "kvor/start/shell_registry.h"
#include "os/atomic_write.h"
#include "os/files.h"
#include "os/registry.h"
#include "rt/dates.h"
#include "rt/numbers.h"
#include "rt/strings.h"

namespace kvor {

namespace {

constexpr std::string_view kSystem = "SYSTEM";
constexpr std::string_view kPrinters = "PRINTERS";
constexpr std::string_view kMail = "MAIL";
constexpr const char* kMachineKey = "HKLM\\SOFTWARE\\WINKVOR\\";
constexpr const char* kMigrationFile = "\\QZ\\INSTAL\\WPARVAL.~MG";

struct Definition {
  std::string name;
  std::string level;   // "S..." one value for the installation, "U..." one per user
  std::string rights;  // access level needed, a digit text
  std::string type;    // C, N, D, A or B
  rt::Value value;
};

std::vector<Definition>& definitions() {
  static std::vector<Definition> defs;
  return defs;
}

// Names match exactly, case included. The pointer stays good until the list is cleared or grown,
// so it must not be kept across INITDEFPRMS or resetParameters.
Definition* find(std::string_view name) {
  for (auto& d : definitions())
    if (d.name == name) return &d;
  return nullptr;
}

bool userLevel(const Definition& d) { return d.level.starts_with("U"); }
bool systemLevel(const Definition& d) { return d.level.starts_with("S"); }

// A user's section name: the identifier must not close the bracket or end the line.
std::string userSection(const rt::Value& identifier) {
  // An unusable identifier gives an empty name, which callers take as no user section: READVALPRMS
  // keeps the SYSTEM value, putValue refuses and migrate skips the entry. Identifier " 12 "
  // becomes UZYTK_12.
  std::string id = identifier.isText() ? rt::ALLTRIM(identifier.text()) : std::string();
  if (!isSafeKeyName(id) || id.find_first_of("[]=;") != std::string::npos) return "";
  return "UZYTK_" + id;
}

rt::Value emptyOf(std::string_view type) {
  if (type == "N") return rt::Value(0);
  if (type == "D") return rt::Value(rt::DATE());
  if (type == "A") return rt::Value(rt::Array::make());
  if (type == "B") return rt::Value(false);
  return rt::Value("");
}

rt::Value readTyped(const TExtIniFile& ini, std::string_view section, std::string_view key,
                    std::string_view type, const rt::Value& dflt) {
  if (type == "C") return rt::Value(ini.ReadString(section, key, dflt.textOr()));
  if (type == "N") return rt::Value::number(ini.ReadNumber(section, key, dflt.numOr(0)));
  if (type == "D") return rt::Value(ini.ReadDate(section, key, dflt.isDate() ? dflt.date() : rt::DATE()));
  if (type == "A") return ini.ReadArray(section, key, dflt);
  if (type == "B") return rt::Value(ini.ReadBool(section, key, dflt.logicalOr(false)));
  return rt::Value("");
}

// Writes by the declared type, not by the value's own: text held by an N parameter is stored as 0.
// An unknown type writes nothing.
void writeTyped(TExtIniFile& ini, std::string_view section, std::string_view key, std::string_view type,
                const rt::Value& v) {
  if (type == "C")
    ini.WriteString(section, key, v.textOr());
  else if (type == "N")
    ini.WriteNumber(section, key, v.numOr(0));
  else if (type == "D")
    ini.WriteDate(section, key, v.isDate() ? v.date() : rt::Date{});
  else if (type == "A")
    ini.WriteArray(section, key, v);
  else if (type == "B")
    ini.WriteBool(section, key, v.logicalOr(false));
}

// The printer list lives in the registry, whatever its level says.
rt::Value printersFromRegistry(std::string_view type) {
  std::string text = REGREADKEY(std::string(kPrinters));
  if (type == "N") return rt::VAL(text);
  if (type == "D") return rt::Value(rt::STOD(text));
  if (type == "A") return S2A(text);
  if (type == "B") return rt::Value(text == "T" || text == "t");
  return rt::Value("");
}

// Puts one parameter's value into the file's contents (PRINTERS into the registry).  False only
// when a registry write failed.
bool putValue(TExtIniFile& ini, const Definition& d, const rt::Value& identifier) {
  // The level is tested before the name, so PRINTERS goes to the registry only as a user-level
  // parameter. That branch comes ahead of the section check because it needs no identifier, which
  // lets VALPRNTOINI pass none.
  if (systemLevel(d)) {
    writeTyped(ini, kSystem, d.name, d.type, d.value);
    return true;
  }
  if (!userLevel(d)) return true;
  if (d.name == kPrinters)
    return REGADDKEY(std::string(kPrinters),
                     d.value.isArray() ? A2S(d.value) : std::string(d.value.textOr()));
  std::string section = userSection(identifier);
  if (section.empty()) return false;
  writeTyped(ini, section, d.name, d.type, d.value);
  return true;
}

bool writeValues(const std::vector<const Definition*>& which, const rt::Value& identifier) {
  bool ok = true;
  // The lambda gets the file's content as it stands under the lock and changes just the listed
  // keys, so what other programs wrote since the last load survives. Writing from an older copy
  // would undo their changes.
  int code = os::updateFileLocked(kParameterValues, [&](std::string& content) {
    TExtIniFile ini = TExtIniFile::fromText(kParameterValues, content);
    // putValue stands left of && so that one failure does not keep the remaining parameters from
    // being written.
    for (const Definition* d : which) ok = putValue(ini, *d, identifier) && ok;
    content = ini.text();
    return true;
  });
  if (code)
    writeErrorOutput(std::string(kParameterValues) + " cannot be written, DOS error " + std::to_string(code));
  return ok && code == 0;
}

void createDefinitions() {
  std::string text;
  for (const char* name : {"CARD", "MENU", "PARAMS", "CALEND", "MAIL", "SHORT", "PRINTERS"})
    text += std::string("[") + name + "]\r\nPOZIOM=U\r\nUPRAWNIENIA=5\r\nTYP_DANYCH=A\r\nWARTOSC=\r\n\r\n";
  if (int code = os::rewriteFile(kParameterDefinitions, text))
    writeErrorOutput(std::string(kParameterDefinitions) + " cannot be created, DOS error " +
                     std::to_string(code));
}

// A registry value of the migration as INI text of the parameter's type.
std::string migratedText(const Definition& d, const os::RegValue& v) {
  if (v.type == os::RegValue::Type::Dword) {
    if (d.type == "B") return v.number ? ".t." : ".f.";
    return std::to_string(v.number);
  }
  if (d.name != kMail) return v.text;
  // The mail record keeps its password masked in the registry and scrambled in the store.
  rt::Value record = S2A(v.text);
  if (record.isArray() && record.array()->size() >= 4 && record.array()->at(4).isText())
    record.array()->at(4) = rt::Value(DBLCODEPASSWD(record.array()->at(4).text()));
  return A2S(record);
}

// The values kept under HKLM before WPARVAL.INI existed become its first content.  The file is
// written complete under another name and only then given its own, so a start killed midway leaves
// no half store behind, and the next start migrates again.
void migrate() {
  TExtIniFile ini = TExtIniFile::fromText(kParameterValues, "");
  for (const auto& d : definitions()) {
    if (!isSafeKeyName(d.name)) continue;
    std::string key = kMachineKey + d.name;
    auto names = os::regValueNames(key);
    if (!names.ok()) continue;
    for (const auto& valueName : names.value) {
      auto v = os::regRead(key + "\\" + valueName);
      if (!v.ok()) continue;
      std::string text = migratedText(d, v.value);
      if (d.name == kPrinters) {
        REGADDKEY(std::string(kPrinters), text);
      } else if (valueName.empty()) {
        // The unnamed value of a parameter's key holds for the installation, a named one for the
        // user it is named after: value 12 under the key MENU becomes MENU in section UZYTK_12.
        ini.WriteString(kSystem, d.name, text);
      } else if (std::string section = userSection(rt::Value(valueName)); !section.empty()) {
        ini.WriteString(section, d.name, text);
      }
    }
  }
  int code = os::rewriteFile(kMigrationFile, ini.text());
  if (code == 0) {
    code = os::renameFile(kMigrationFile, kParameterValues);
    // Another program migrated at the same moment: its file stands.
    if (code == os::dos::kExists) code = 0;
    // Needed when the rename was refused, since the finished copy then still lies under the
    // temporary name; after a rename that worked there is nothing to remove.
    os::eraseFile(kMigrationFile);
  }
  if (code)
    writeErrorOutput(std::string(kParameterValues) + " cannot be created, DOS error " + std::to_string(code));
}

}  // namespace

void INITDEFPRMS() {
  MOVEREG();
  if (!os::exists(kParameterDefinitions)) createDefinitions();
  // Without clearing, a repeated call would find the old entries and skip their sections, so
  // changed definitions would not be picked up.
  definitions().clear();
  auto ini = TExtIniFile::New(kParameterDefinitions);
  if (ini) {
    for (const auto& section : ini->ReadSections()) {
      if (find(section)) continue;  // the first section of a name defines it
      Definition d;
      d.name = section;
      d.level = ini->ReadString(section, "POZIOM", "");
      d.rights = ini->ReadString(section, "UPRAWNIENIA", "9");
      d.type = ini->ReadString(section, "TYP_DANYCH", "C");
      d.value = readTyped(*ini, section, "WARTOSC", d.type, emptyOf(d.type));
      definitions().push_back(std::move(d));
    }
  }
  // Runs last because both migrating and reading walk the definitions just loaded.
  INITVALPRMS();
}

void INITVALPRMS(const rt::Value& identifier) {
  if (!os::exists(kParameterValues)) migrate();
  READVALPRMS(identifier);
}

// Each value starts again from SYSTEM, so nothing of a previously loaded user remains; the user's
// section is then read with that value as default. With MENU set under SYSTEM and no such key in
// UZYTK_12, user 12 gets the SYSTEM value. When the file cannot be opened, the values in memory
// stay as they are.
void READVALPRMS(const rt::Value& identifier) {
  auto ini = TExtIniFile::New(kParameterValues);
  if (!ini) return;
  std::string section = userSection(identifier);
  for (auto& d : definitions()) {
    d.value = readTyped(*ini, kSystem, d.name, d.type, emptyOf(d.type));
    if (!userLevel(d)) continue;
    if (d.name == kPrinters)
      d.value = printersFromRegistry(d.type);
    else if (!section.empty())
      d.value = readTyped(*ini, section, d.name, d.type, d.value);
  }
}

rt::Value GETPARVAL(std::string_view name) {
  const Definition* d = find(name);
  return d ? d->value : rt::Value();
}

int GETPARRIGHT(std::string_view name) {
  const Definition* d = find(name);
  return d ? static_cast<int>(rt::VAL(d->rights).numOr(9)) : 9;
}

std::string GETPARLEVEL(std::string_view name) {
  const Definition* d = find(name);
  return d ? d->level : std::string();
}

// The value's type is not compared with the definition; a mismatch takes effect when writeTyped
// converts it.
bool SETPARVAL(std::string_view name, const rt::Value& value) {
  Definition* d = find(name);
  if (d) d->value = value;
  return d != nullptr;
}

// Memory is changed before the write, so after a failed write GETPARVAL still gives the new value.
bool UPDATEVALPRM(std::string_view name, const rt::Value& identifier, const rt::Value& value) {
  return SETPARVAL(name, value) && WRITEVALPRM(name, identifier);
}

bool WRITEVALPRM(std::string_view name, const rt::Value& identifier) {
  const Definition* d = find(name);
  return d && writeValues({d}, identifier);
}

// Memory holds one user's values at a time, so the identifier should be the one last given to
// READVALPRMS; another user would receive these values as their own.
bool WRITEVALPRMS(const rt::Value& identifier) {
  std::vector<const Definition*> all;
  for (const auto& d : definitions()) all.push_back(&d);
  return writeValues(all, identifier);
}

void VALPRNTOINI() {
  auto old = os::regRead(std::string(kMachineKey) + std::string(kPrinters) + "\\");
  if (!old.ok() || old.value.type != os::RegValue::Type::String || old.value.text.empty()) return;
  rt::Value current = GETPARVAL(kPrinters);
  // Nothing, blank text and an empty array all count as no printers; a list that is already filled
  // is kept, so later calls change nothing.
  bool empty = current.isNil() || (current.isText() && rt::ALLTRIM(current.text()).empty()) ||
               (current.isArray() && current.array()->size() == 0);
  if (!empty || !find(kPrinters)) return;
  SETPARVAL(kPrinters, S2A(old.value.text));
  WRITEVALPRM(kPrinters, {});
}

void resetParameters() { definitions().clear(); }

}  // namespace kvor
