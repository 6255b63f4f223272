/*
 * Checks that restoreDeclaredVariables loads from a memory-variable file just the variables on a
 * given list, and just when their types match. Each test writes real files through writeMem, gives
 * the global variables known values, restores, and then compares both the variables and the text
 * added to the error output. The variables are global state, so the fixture clears them before
 * writing a file and again after each test. The error output is a file in the temporary root and
 * is read back as UTF-8.
 */
#include "kvor/base/declared_variables.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kvor/base/error_output.h"
#include "os/files.h"
#include "os/mem_file.h"
#include "os/temp_root.h"
#include "rt/codepage852.h"
#include "rt/variables.h"

namespace kvor {
namespace {

using Variables = std::vector<std::pair<const char*, rt::Value>>;

class DeclaredVariables : public os::testing::TempRoot {
 protected:
  void TearDown() override {
    rt::Variables::clearGlobals();
    TempRoot::TearDown();
  }
  // A memory-variable file holding exactly these variables.
  static void writeMem(const char* path, const Variables& held) {
    // Saving with the mask "*" takes whatever exists, so leftovers from an earlier case would end
    // up in the file.
    rt::Variables::clearGlobals();
    rt::Scope scope;
    for (const auto& [name, value] : held) scope.declare(name, value);
    ASSERT_EQ(os::saveMemFile(path, "*"), 0);
  }
  static std::string errorOutput() {
    // When the file cannot be read, as before the first report, the result is an empty text, so a
    // caller can still measure its length.
    auto bytes = os::readFile(kErrorOutputFile, 1u << 30);
    return bytes.ok() ? rt::cp852ToUtf8(bytes.value) : "";
  }
};

const std::vector<DeclaredVariable> kDeclared = {{"MKCWAL1", 'C'}, {"MKCCENA1", 'C'}};

TEST_F(DeclaredVariables, TakesOnlyTheDeclaredNamesEachWithItsType) {
  struct Case {
    const char* name;
    Variables file;
    const char* wal;       // MKCWAL1 afterwards
    const char* cena;      // MKCCENA1 afterwards
    const char* dirinst;   // DIRINST afterwards
    const char* reported;  // in the error output; nothing: no line
  };
  const Case cases[] = {
      {"declared texts",
       {{"MKCWAL1", rt::Value("EUR")}, {"MKCCENA1", rt::Value("hurt")}},
       "EUR",
       "hurt",
       "\\QZ\\",
       nullptr},
      {"a variable the module does not take",
       {{"DIRINST", rt::Value("\\OBCY\\")}, {"MKCWAL1", rt::Value("EUR")}},
       "EUR",
       "pierwsza",
       "\\QZ\\",
       "pominięto DIRINST"},
      {"a declared name with a number",
       {{"MKCWAL1", rt::Value(5)}, {"MKCCENA1", rt::Value("hurt")}},
       "ZLN",
       "hurt",
       "\\QZ\\",
       "pominięto MKCWAL1(typ N zamiast C)"},
      {"a logical and a date",
       {{"MKCCENA1", rt::Value(true)}, {"MKCWAL1", rt::Value(rt::Date{})}},
       "ZLN",
       "pierwsza",
       "\\QZ\\",
       "pominięto MKCCENA1(typ L zamiast C) MKCWAL1(typ D zamiast C)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's index makes the name, \K0.MEM for the first, so a report can be tied to its own
    // case by path.
    const std::string path = std::string("\\K") + std::to_string(&c - cases) + ".MEM";
    writeMem(path.c_str(), c.file);
    // This must follow writeMem, which clears the globals. Distinct starting values let a variable
    // that was left alone be told from one that was restored.
    rt::Variables::assign("MKCWAL1", rt::Value("ZLN"));
    rt::Variables::assign("MKCCENA1", rt::Value("pierwsza"));
    rt::Variables::assign("DIRINST", rt::Value("\\QZ\\"));
    const std::string before = errorOutput();
    // Skipped variables do not make the restore fail: the result is true in every case, and the
    // skipping shows only in the error output.
    EXPECT_TRUE(restoreDeclaredVariables(path, kDeclared));
    EXPECT_EQ(rt::Variables::get("MKCWAL1").textOr(), c.wal);
    EXPECT_EQ(rt::Variables::get("MKCCENA1").textOr(), c.cena);
    EXPECT_EQ(rt::Variables::get("DIRINST").textOr(), c.dirinst);
    // The log grows from case to case, so only the part beyond the earlier length belongs to this
    // one.
    const std::string added = errorOutput().substr(before.size());
    if (c.reported) {
      EXPECT_NE(added.find(c.reported), std::string::npos) << added;
      EXPECT_NE(added.find(path), std::string::npos) << added;
    } else {
      EXPECT_EQ(added, "");
    }
  }
}

TEST_F(DeclaredVariables, ADamagedOrMissingFileChangesNothingAndIsReportedOnce) {
  writeMem("\\GOOD.MEM", {{"MKCWAL1", rt::Value("EUR")}});
  auto good = os::readFile("\\GOOD.MEM", 1u << 30);
  ASSERT_TRUE(good.ok());
  // Losing the last three bytes leaves a file that opens but ends too early, unlike the missing
  // one below.
  put("CUT.MEM", good.value.substr(0, good.value.size() - 3));
  rt::Variables::assign("MKCWAL1", rt::Value("ZLN"));
  // The second round fails just like the first but must not add a second line to the log.
  for (int round = 0; round < 2; ++round) {
    EXPECT_FALSE(restoreDeclaredVariables("\\CUT.MEM", kDeclared));
    EXPECT_FALSE(restoreDeclaredVariables("\\NONE.MEM", kDeclared));
  }
  EXPECT_EQ(rt::Variables::get("MKCWAL1").textOr(), "ZLN");
  const std::string log = errorOutput();
  for (const char* line : {"\\CUT.MEM: zbiór uszkodzony", "\\NONE.MEM: zbiór nieczytelny (błąd DOS 2)"}) {
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    // If the first search found nothing, at + 1 wraps round to 0, so this search simply covers the
    // whole log again.
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace kvor
