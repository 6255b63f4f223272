/*
 * Restores saved module parameters in stages: read, decode, keep the declared names, check types,
 * and only then assign. The start hook must set the names and declare the defaults before
 * READCONFIG runs, since both the filter and the type check depend on them. The name list is the
 * only state kept here.
 */
#include "kvor/start/module_parameters.h"

#include <algorithm>

#include "kvor/base/data_set_descriptor.h"
#include "kvor/base/module_identity.h"
#include "kvor/base/paths.h"
#include "kvor/base/whole_file.h"
#include "kvor/screen/alert.h"
#include "os/files.h"
#include "os/mem_file.h"
#include "rt/cp852_literal.h"
#include "rt/error.h"
#include "rt/memfile.h"
#include "rt/strings.h"
#include "rt/variables.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {
std::vector<std::string>& parameterNames() {
  static std::vector<std::string> names;
  return names;
}

// The comparison is exact; setModuleParameterNames has put the names in upper case, so a variable
// in the file matches only in upper case.
bool isParameter(const std::string& name) {
  const auto& names = parameterNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A parameter whose saved type differs from the declared one would break every screen and
// calculation that reads it later, far from its cause; it is stopped here, naming the file.
void checkTypes(const std::vector<rt::MemVariable>& parameters, const std::string& file) {
  for (const auto& [name, value] : parameters) {
    char declared = rt::Variables::type(name);
    // Type 'U' means that the variable has no declared value yet, so there is no type to compare
    // with.
    if (declared == 'U' || declared == value.typeLetter()) continue;
    auto e =
        rt::ErrorObject::make(rt::ErrorCode::DataType,
                              "Parametr modułu "_cp852 + name + " ma w zbiorze typ " +
                                  std::string(1, value.typeLetter()) + " zamiast " + std::string(1, declared),
                              "READCONFIG");
    e->filename = file;
    rt::throwError(e);
  }
}

// Missing is kept apart from Failed because only a missing file makes READCONFIG turn to the data
// set still in use.
enum class Restore { Done, Missing, Failed };

// Reads the whole file before any variable changes, so a damaged file changes nothing.
Restore restoreParameters(const std::string& file, bool tell) {
  if (!os::exists(file)) return Restore::Missing;
  os::Result<std::string> bytes = os::readFile(file, os::kMemFileLimit);
  if (!bytes.ok()) {
    if (tell)
      MYALERT(rt::Value("Nie można odczytać zbioru parametrów modułu;"_cp852 + file + ";" +
                        wholeFileFailure(file, bytes.error, os::kMemFileLimit) + " (błąd DOS "_cp852 +
                        std::to_string(bytes.error) + ")"));
    return Restore::Failed;
  }
  std::vector<rt::MemVariable> decoded;
  // A decoding error is caught here and becomes an ordinary result, unlike the type error below,
  // which goes on to the caller.
  rt::ErrorRef damage = rt::guarded([&] { decoded = rt::decodeMem(bytes.value, file); });
  if (damage) {
    if (tell) MYALERT(rt::Value("Zbiór parametrów modułu;"_cp852 + file + ";jest uszkodzony."_cp852));
    return Restore::Failed;
  }
  std::vector<rt::MemVariable> parameters;
  // Filtering comes before the type check, so a foreign variable in the file is dropped and cannot
  // raise a type error.
  for (auto& variable : decoded)
    if (isParameter(variable.first)) parameters.push_back(std::move(variable));
  checkTypes(parameters, file);
  rt::restoreMem(parameters);
  return Restore::Done;
}
}  // namespace

void setModuleParameterNames(std::vector<std::string> names) {
  for (auto& name : names) name = rt::UPPER(name);
  parameterNames() = std::move(names);
}

const std::vector<std::string>& moduleParameterNames() { return parameterNames(); }

std::string parameterFileOf(const rt::ArrayRef& descriptor, std::string_view dataClass) {
  // The same file name as PATHMEM builds, but in the directory of the given descriptor, which need
  // not be the one in use.
  return PATHSLASH(descriptorClassPath(descriptor, dataClass)) + (moduleId() + "MEM").substr(0, 8) + ".MEM";
}

bool READCONFIG(std::string_view dataClass, const rt::ArrayRef& descriptor, bool* found) {
  if (found) *found = true;
  if (dataClass.empty()) return true;
  std::string file = parameterFileOf(descriptor, dataClass);
  Restore result = restoreParameters(file, true);
  if (found) *found = result != Restore::Missing;
  if (result != Restore::Missing) return result == Restore::Done;
  MYALERT(rt::Value("Brak zbioru parametrów modułu: "_cp852 + std::string(GCFGNSS().textOr())));
  // This second attempt is silent and its result is dropped: the caller gets false even when it
  // succeeds. A wrong parameter type still raises an error.
  restoreParameters(parameterFileOf(SETDRVRTAKE(), dataClass), false);
  return false;
}

}  // namespace kvor
