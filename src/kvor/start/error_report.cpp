/*
 * Composes the text of an error report and delivers it to the error log table or to the errors
 * file. takeErrorScene freezes the last key, cursor, screen rows and open databases, so that later
 * dialogs and table openings do not alter what is reported. errorReport joins that scene with
 * sections computed at the moment of the call, among them the call stack, the users and the
 * registry. Each section is a string of complete lines, so they can be joined without separators.
 * The two writers take the finished text and tell the user the outcome in most cases.
 */
#include "kvor/start/error_report.h"

#include <string_view>

#include "db/table.h"
#include "kvor/base/data_set_descriptor.h"
#include "kvor/base/error_texts.h"
#include "kvor/base/module_identity.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/file_checks.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/draw.h"
#include "kvor/start/starter.h"
#include "kvor/start/user_login.h"
#include "os/disk.h"
#include "os/environment.h"
#include "os/file.h"
#include "os/files.h"
#include "os/path_mapper.h"
#include "os/registry.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/text.h"
#include "rt/transform.h"
#include "term/terminal.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

constexpr const char* kEol = "\r\n";
constexpr const char* kRegistryRoot = "HKCU\\SOFTWARE\\WINKVOR\\";
// The run time's own setting reported in the environment section: the root of the home drive.
constexpr const char* kRunTimeVariable = "KVOR_ROOT";
constexpr int kShortStackLevels = 10;
// Registry keys are walked only this deep: a report must end even on a store gone wrong.
constexpr int kRegistryDepth = 32;

std::string stars() { return std::string(70, '*') + kEol; }
std::string line(std::string_view text) { return std::string(text) + kEol; }
std::string num(long long n) { return std::to_string(n); }

std::string informationSection() {
  std::string s = stars() + line(SETDRVRPAR(7).textOr());
  // The first name line is written even when blank, the other two only when they hold something.
  for (int member : {8, 9}) {
    std::string text(SETDRVRPAR(member).textOr());
    if (!rt::TRIM(text).empty()) s += line(text);
  }
  return s;
}

std::string windowsName(int major, int minor) {
  struct Name {
    int major, minor;
    const char* text;
  };
  static constexpr Name kNames[] = {{5, 0, "Windows 2000"},
                                    {5, 1, "Windows XP"},
                                    {5, 2, "Windows XP Pro/2003/"},
                                    {6, 0, "Windows Vista/Server 2008"},
                                    {6, 1, "Windows 7/2008 R2"},
                                    {6, 2, "Windows 8/Server 2012"},
                                    {6, 3, "Windows Server 2012 R2/8.1"}};
  // Only an exact pair matches: 5 and 1 give "Windows XP", while 10 and 0 give an empty text, for
  // which systemSection writes no line.
  for (const Name& n : kNames)
    if (n.major == major && n.minor == minor) return n.text;
  return "";
}

std::string systemSection() {
  os::SystemVersion v = os::systemVersion();
  std::string s =
      stars() + line("Major: " + rt::PADL(num(v.major), 2) + " Minor: " + rt::PADL(num(v.minor), 2));
  // The names are those of the other system's versions; a kernel's numbers must not be read as them.
  std::string name = v.text.starts_with("Windows") ? windowsName(v.major, v.minor) : "";
  if (!name.empty()) s += line(name);
  // The flag only says whether the start looked; the width itself is the system's.
  if (GETARCHOS() != 0) s += line(os::is64BitSystem() ? "64-bity" : "32-bity");
  return s + stars();
}

std::string severityName(int severity) {
  switch (severity) {
    case 1:
      return "Warning";
    case 2:
      return "Error";
    case 3:
      return "Catastrophic Error";
    // Covers 0 and any severity outside 1 to 3.
    default:
      return "Condition";
  }
}

std::string errorSection(const rt::ErrorObject& e) {
  // The labels in this section are padded by hand to 13 characters so that the values line up; a
  // new label should keep that width.
  std::string s = stars();
  s += line(std::string("Compiler:    C++ ") + __VERSION__);
  s += line("Date:        " + rt::DTOC(rt::DATE()) + " " + rt::TIME());
  s += line("Module:      " + std::string(GCFGNS().textOr()) + "/" + std::string(GCFGNSS().textOr()) + "/" +
            std::string(GCFGNSSS().textOr()));
  s += line("Mod.version: " + std::string(GCFGINTERNAL().textOr()) + " " +
            std::string(GCFGDATETIME().textOr()));
  s += line("Lib.version: " + GCFGLIBINTERNAL() + " " + GCFGLIBDATETIME());
  s += line("Severity:    " + severityName(e.severity));
  s += line("Subsystem:   " + e.subsystem);
  s += line("subCode:     " + num(e.subCode));
  s += line("genCode:     " + num(e.genCode));
  s += line("fileName:    " + (e.filename.empty() ? std::string() : " " + e.filename));
  s += line("osCode:      " + num(e.osCode) + " " + ERRDOSDESC(e.osCode));
  s += systemSection();
  s += line("Desctiption: " + e.description);
  s += line("Operation:   " + e.operation);
  return s;
}

std::string argumentText(const rt::Value& v) {
  if (v.isNil()) return "       NIL";
  if (v.isArray()) return "     Array  (" + num(static_cast<long long>(v.array()->size())) + ")";
  if (v.isBlock()) return "     Block";
  // Tested before plain text, so a memo that also counts as text keeps its own label. Both are cut
  // to 40 characters to keep one argument on one line.
  if (v.isMemo()) return "      Memo: " + rt::LEFT(v.text(), 40);
  if (v.isText()) return " Character: " + rt::LEFT(v.text(), 40);
  if (v.isDate()) return "      Date: " + rt::DTOS(v.date());
  if (v.isLogical()) return v.logical() ? "   Logical  (.T.)" : "   Logical  (.F.)";
  if (v.isNumber()) return "   Numeric: " + rt::LTRIM(rt::STR(v));
  if (v.isObject()) return "    Object: " + v.object()->className();
  return "   Unknown";
}

std::string argumentsSection(const rt::ErrorObject& e) {
  // Without an argument array the section is only the line of stars.
  if (!e.args.isArray()) return stars();
  std::string s = line("Arguments:");
  const rt::Array& args = *e.args.array();
  // The number takes ten places and the type label another ten: a numeric 12 as third argument
  // gives nine blanks, "3", then "   Numeric: 12".
  for (size_t i = 1; i <= args.size(); ++i)
    s += line(rt::PADL(num(static_cast<long long>(i)), 10) + argumentText(args.get(i)));
  return s;
}

std::string usersSection() {
  std::string s = stars() + line("Pracujący użytkownicy:"_cp852);
  rt::ArrayRef users = AKTUZ(true);
  // The handle is tested before its size is asked for, so a null list gives just the heading.
  // Entries with fewer than three members are passed over.
  for (size_t i = 1; users && i <= users->size(); ++i) {
    const rt::Value& u = users->get(i);
    if (!u.isArray() || u.array()->size() < 3) continue;
    const rt::Array& a = *u.array();
    s += line(std::string(a.get(1).textOr()) + "*" + std::string(a.get(2).textOr()) + "*" +
              std::string(a.get(3).textOr()));
  }
  return s + stars();
}

std::string environmentSection(const ErrorScene& scene) {
  std::string s = stars();
  s += line("curDir:      " + os::currentDirectory());
  os::Result<uint64_t> space = os::freeSpace();
  // When the free space cannot be determined, 0 is printed and the report goes on.
  s += line("diskSpace:   " + diskSpaceText(space.ok() ? space.value : 0));
  std::string memory;
  // The slash goes before each figure but the first, so 100, 200 and 300 give "100/200/300".
  for (long long figure : os::memoryFiguresKb()) memory += (memory.empty() ? "" : "/") + num(figure);
  s += line("Memory:      " + memory);
  // Padded to 13 characters like the labels typed out around it.
  s += line(rt::PADR(std::string(kRunTimeVariable) + ":", 13) + os::getEnv(kRunTimeVariable));
  s += line("canOpen:     " + num(FILES()));
  s += line("lastKey:     " + num(scene.lastKey));
  // Without a terminal the scene's cursor values remain nil, and the position is given as
  // "Unknown".
  bool known = scene.cursorRow.isNumber() && scene.cursorColumn.isNumber();
  s += line("cursorPos:   " + (known ? num(static_cast<long long>(scene.cursorRow.num())) + "," +
                                           num(static_cast<long long>(scene.cursorColumn.num()))
                                     : std::string("Unknown")));
  return s;
}

std::string screenSection(const ErrorScene& scene) {
  std::string s = stars();
  for (const std::string& row : scene.screenRows) s += line(row);
  return s;
}

std::string upper(std::string_view text) { return rt::upperAscii(std::string(text)); }

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// `path` must end with a backslash, because value and subkey names are appended to it directly;
// the recursion adds one for each level.
void registryKey(const std::string& path, int depth, std::string& out) {
  out += line(path);
  auto values = os::regValueNames(path);
  // The list is a copy that lives as long as the loop. A key whose values cannot be listed counts
  // as having none, so its subkeys are still visited.
  for (const std::string& name : values.ok() ? values.value : std::vector<std::string>{}) {
    // Stays "?" for a value that cannot be read or is not a string. The secrecy test comes before
    // the others, so a secret value shows "***" whatever its type.
    std::string data = "?";
    auto stored = os::regRead(path + name);
    if (isSecretRegistryValue(path, name))
      data = "***";
    else if (stored.ok() && stored.value.type == os::RegValue::Type::String)
      data = stored.value.text;
    out += line(name + "=" + data);
  }
  // The root is depth 0, so the values of a key at depth 32 are still listed, but its subkeys are
  // not followed.
  if (depth >= kRegistryDepth) return;
  auto keys = os::regSubkeys(path);
  for (const std::string& name : keys.ok() ? keys.value : std::vector<std::string>{})
    registryKey(path + name + "\\", depth + 1, out);
}

std::string registrySection() {
  std::string s = stars() + line("Rjestr");
  registryKey(kRegistryRoot, 0, s);
  return s;
}

}  // namespace

bool isSecretRegistryValue(const std::string& keyPath, const std::string& valueName) {
  // Key and name are compared in upper case, so the spelling in the registry does not matter.
  std::string key = upper(keyPath);
  std::string name = upper(valueName);
  // The backslashes on both sides demand a whole key part: "\Mail\" matches, "\Mailbox\" does not.
  // The path must therefore end with a backslash, as registryKey passes it.
  if (contains(key, "\\PRINTERS\\") || contains(key, "\\MAIL\\")) return true;
  if (contains(key, "\\USERS\\") && name == "DATA") return true;
  // A part of the name is enough: "UserPassword" contains PASSW and is masked.
  for (std::string_view secret : {"HASLO", "PASSW", "HASH", "PWD"})
    if (contains(name, secret)) return true;
  return false;
}

std::string diskSpaceText(uint64_t bytes) {
  // Grouped from the whole number: today's disks pass both the old picture's ten digits (which
  // showed asterisks) and the digits a double holds exactly.
  const std::string digits = std::to_string(bytes);
  std::string s;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits left are a multiple of three. For 1234567 that
    // is at i = 1 (six left) and i = 4 (three left), giving "1,234,567". The test i > 0 keeps
    // 123456 from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) s += ',';
    s += digits[i];
  }
  return s;
}

std::string callStackSection() {
  // With no routine on the stack a line of stars takes the place of the section.
  if (rt::procName(0).empty()) return stars();
  std::string s = line("CallStack:");
  // An empty name marks the end of the stack. The stack is read live, so it shows the routines
  // active when the report is built.
  for (int level = 0; !rt::procName(level).empty(); ++level)
    s += line(rt::PADL(num(level), 3) + ". " + rt::PADR(rt::procName(level), 12) +
              rt::PADR("(" + num(rt::procLine(level)) + ")", 6));
  return s;
}

std::string shortCallStack() {
  std::string s;
  for (int level = 0; level < kShortStackLevels && !rt::procName(level).empty(); ++level)
    s += ";" + rt::PADR(rt::procName(level), 22) + rt::PADR("(" + num(rt::procLine(level)) + ")", 6);
  return s;
}

std::string workAreaLines() {
  db::WorkAreas& areas = workAreas();
  std::string s;
  // The areas are queried by number and none is selected, so the arrow marks the area that was
  // current on entry.
  for (int area = 1; area <= 255; ++area) {
    rt::Value name = ERRRETFILE(area);
    if (!name.isText() || name.text().empty()) continue;
    db::Table* t = areas.tableIn(area);
    std::string alias = areas.alias(area);
    // Alias KLI on record 12 of 340 under order 2 gives "KLI 12/340[2]", filled to 25 places.
    // Blanks of the same width stand in when alias or table is missing, so the file names stay in
    // one column.
    std::string where = alias.empty() || !t
                            ? rt::SPACE(25)
                            : rt::PADR(alias + " " + num(t->recNo()) + "/" + num(t->recCount()) + "[" +
                                           num(static_cast<long long>(areas.orders(area).order())) + "]",
                                       25);
    s += line(std::string(area == areas.selected() ? "-->" : "   ") + rt::PADL(num(area), 3) + ". " + where +
              rt::ALLTRIM(name.text()));
  }
  return s;
}

std::string databasesSection() {
  return stars() + line("Databases:    (current: " + num(workAreas().selected()) + ")") + workAreaLines();
}

ErrorScene takeErrorScene() {
  ErrorScene scene;
  // Without a terminal the key, cursor and rows keep their initial values; the databases are noted
  // either way.
  if (term::hasTerminal()) {
    scene.lastKey = keys().lastKey();
    scene.cursorRow = rt::Value(scr().cursorRow());
    scene.cursorColumn = rt::Value(scr().cursorCol());
    // Composed from all windows, so the rows hold the picture as a whole and not the content of
    // one window.
    term::Frame frame = term::terminal().windows().compose(false);
    for (int row = 0; row < frame.cells.rows(); ++row) {
      std::string text;
      for (int col = 0; col < frame.cells.cols(); ++col)
        text += static_cast<char>(frame.cells.at(row, col).ch);
      scene.screenRows.push_back(text);
    }
  }
  // Turned into text now, because writeErrorLog opens and closes a table of its own later.
  scene.databases = databasesSection();
  return scene;
}

std::string errorReport(const rt::ErrorObject& e, const ErrorScene& scene) {
  // Only the databases, environment and screen sections use the scene. The environment section
  // also asks the system for its directory, disk space and memory at this moment.
  return informationSection() + errorSection(e) + argumentsSection(e) + usersSection() + callStackSection() +
         scene.databases + environmentSection(scene) + screenSection(scene) + registrySection();
}

std::string errorLogErrorField(const rt::ErrorObject& e) {
  std::string s = e.subsystem.empty() ? "" : e.subsystem + "/";
  // Subsystem BASE with subCode 1003, genCode 14 and no system error gives "BASE/1003 (14)". The
  // whole is cut to 20 characters.
  s += num(e.subCode) + " (" + num(e.genCode) + ")";
  if (e.osCode != 0) s += num(e.osCode) + " DOS(" + ERRDOSDESC(e.osCode) + ")";
  return rt::LEFT(s, 20);
}

std::string errorLogLocationField() {
  // Names the routine at level 0 at the time of the call, not a place stored in the error object.
  return rt::LEFT(rt::PADR(rt::procName(0), 11) + "(" + num(rt::procLine(0)) + ")", 20);
}

std::string errorLogOperationField(const rt::ErrorObject& e) {
  // With an operation present its text comes first, so the cut at 40 characters falls on the
  // description.
  return rt::LEFT(e.operation.empty() ? e.description : e.operation + " " + e.description, 40);
}

bool writeErrorLog(const rt::ErrorObject& e, const std::string& report) {
  // Remembered before the log table is opened, since the report must not leave the program in
  // another work area; both ways out select it again.
  int previous = workAreas().selected();
  if (!KVOROPEN(kErrorLogTable, {}, "AHELP")) {
    workAreas().select(previous);
    return false;
  }
  db::Table& t = *workAreas().tableIn(0);
  bool written = t.appendBlank();
  // When no row could be added, nothing is put, but the table is still closed and the area
  // restored; the answer is false without a message.
  if (written) {
    t.put(t.fieldIndex("NS"), rt::Value(rt::LEFT(moduleId(), 3)));
    t.put(t.fieldIndex("DATE"), rt::Value(rt::DATE()));
    t.put(t.fieldIndex("TIME"), rt::Value(rt::TIME()));
    t.put(t.fieldIndex("ERROR"), rt::Value(errorLogErrorField(e)));
    t.put(t.fieldIndex("LOCATION"), rt::Value(errorLogLocationField()));
    t.put(t.fieldIndex("OPERATION"), rt::Value(errorLogOperationField(e)));
    t.put(t.fieldIndex("MEMO"), rt::Value(report));
    t.commit();
  }
  workAreas().close(0);
  workAreas().select(previous);
  // Shown only after the log is closed and the former area is selected again.
  if (written) MYALERT(rt::Value("Opis błędu zapisany w ERRORLOG"_cp852), rt::Value(2));
  return written;
}

bool appendErrorsFile(const std::string& report) {
  // An existing file is only ever opened to append: a copy that cannot be opened stays untouched.
  auto f = os::exists(kErrorsFile) ? os::File::open(kErrorsFile, os::Access::Write)
                                   : os::File::createNew(kErrorsFile);
  // The position is moved to the end before writing, since a file opened for writing does not by
  // itself append.
  bool ok = f.ok() && f.value.seek(0, os::Origin::End).ok();
  if (ok) {
    auto written = f.value.write(report + "\x0C");
    // The form feed counts as one byte more: a report of 500 bytes must give 501 written, and a
    // shorter count is a failure.
    ok = written.ok() && written.value == report.size() + 1;
    // close() stands first so that it is called after a failed write too; with `ok` in front, the
    // short circuit would skip it. A failing close also makes the result false.
    ok = f.value.close() == 0 && ok;
  }
  if (!ok) {
    MYALERT(rt::Value("Błąd zapisu."_cp852), rt::Value(2));
    return false;
  }
  MYALERT(rt::Value("Opis błędu wysłany do: "_cp852 + std::string(kErrorsFile)), rt::Value(2));
  return true;
}

}  // namespace kvor
