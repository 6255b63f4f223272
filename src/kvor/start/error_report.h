// The error report of a fatal error: its sections as text (CR LF lines), the record of the
// error-log table and the file ERRORS.TXT.  Secrets never reach a report: registry values holding
// passwords, hashes, the shell's shared user record and the printer and mail records keep their
// names with "***" for data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rt/error.h"

namespace kvor {

inline constexpr const char* kErrorsFile = "ERRORS.TXT";
inline constexpr int kErrorLogTable = 13;

// What the report shows of the moment of the error, taken before the handler draws or opens
// anything.
struct ErrorScene {
  int lastKey = 0;
  rt::Value cursorRow;
  rt::Value cursorColumn;
  std::vector<std::string> screenRows;  // code page 852, one per screen row
  std::string databases;                // the databases section
};
ErrorScene takeErrorScene();

// Free disk space with thousands separators and no leading blanks, however many digits it has.
std::string diskSpaceText(uint64_t bytes);
// The call-stack lines from the innermost routine outward: "  0. NAME        (12)  ".
std::string callStackSection();
// Up to ten ";" + name padded to 22 + "(line)" padded to 6, for the handler's dialog.
std::string shortCallStack();
// One line per work area with a table file: "-->" for the selected one, the area, alias, record
// number and count and order padded to 25, the file name.
std::string workAreaLines();
// Section 7: its heading and the work-area lines.
std::string databasesSection();
// The report: information, error with system, arguments, users, call stack, databases, environment,
// screen and registry sections.
std::string errorReport(const rt::ErrorObject& e, const ErrorScene& scene);

// The fields of the error-log record.
std::string errorLogErrorField(const rt::ErrorObject& e);
std::string errorLogLocationField();
std::string errorLogOperationField(const rt::ErrorObject& e);
// Appends the record to table 13 in "\QZ\INSTAL\" (created when missing, shared, quietly), commits
// and closes it and tells "Opis błędu zapisany w ERRORLOG".  False, silently, when it cannot be
// opened.
bool writeErrorLog(const rt::ErrorObject& e, const std::string& report);
// Appends the report and a form feed to ERRORS.TXT (never rewriting what is there) and tells where
// it went; "Błąd zapisu." when it cannot be written.
bool appendErrorsFile(const std::string& report);

// Whether a registry value's data is a secret the report must not show.
bool isSecretRegistryValue(const std::string& keyPath, const std::string& valueName);

}  // namespace kvor
