/*
 * Filters a memory-variable file in steps: read, decode, match against the declarations, assign.
 * Assignment comes last and takes only the kept list, so a failure in reading or decoding returns
 * before any variable is touched.
 */
#include "kvor/base/declared_variables.h"

#include <algorithm>
#include <set>

#include "kvor/base/error_output.h"
#include "os/files.h"
#include "os/mem_file.h"
#include "rt/cp852_literal.h"
#include "rt/error.h"
#include "rt/memfile.h"
#include "rt/strings.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {

// A file read again and again (every register opens it) would fill the error output with the same
// line; each finding is reported once a run.
void reportOnce(const std::string& line) {
  // The whole line is the key, so a different finding about the same file is still reported.
  static std::set<std::string> reported;
  if (reported.insert(line).second) writeErrorOutput(line);
}

}  // namespace

bool restoreDeclaredVariables(std::string_view dosPath, const std::vector<DeclaredVariable>& declared) {
  const std::string file(dosPath);
  const os::Result<std::string> bytes = os::readFile(file, os::kMemFileLimit);
  if (!bytes.ok()) {
    reportOnce(file + ": zbiór nieczytelny (błąd DOS "_cp852 + std::to_string(bytes.error) +
               "), nic z niego nie przyjęto"_cp852);
    return false;
  }
  std::vector<rt::MemVariable> decoded;
  // A true result means decoding raised an error, so decoded is not used.
  if (rt::guarded([&] { decoded = rt::decodeMem(bytes.value, file); })) {
    reportOnce(file + ": zbiór uszkodzony, nic z niego nie przyjęto"_cp852);
    return false;
  }
  std::vector<rt::MemVariable> kept;
  std::string leftOut;
  for (auto& [name, value] : decoded) {
    // Only the declared name is upper-cased; the file's name is compared as decoded.
    auto match = std::find_if(declared.begin(), declared.end(),
                              [&](const DeclaredVariable& d) { return rt::UPPER(d.name) == name; });
    if (match != declared.end() && match->type == value.typeLetter()) {
      // Both are moved from here, so the code below must not run for this variable.
      kept.emplace_back(std::move(name), std::move(value));
      continue;
    }
    // A number found where text was declared for X1 is listed as "X1(typ N zamiast C)".
    leftOut += " " + name;
    if (match != declared.end())
      leftOut += std::string("(typ ") + value.typeLetter() + " zamiast " + match->type + ")";
  }
  if (!leftOut.empty()) reportOnce(file + ": pominięto"_cp852 + leftOut);
  // Left-out variables do not stop the rest, and the result is still true.
  rt::restoreMem(kept);
  return true;
}

}  // namespace kvor
