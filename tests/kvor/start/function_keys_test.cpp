// The function-key texts: loading TARYDEF.MEM, compiling the texts, the keys they type, the dialog
// and the save.
#include "kvor/start/function_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../screen/dialog_fixture.h"
#include "kvor/base/module_identity.h"
#include "os/files.h"
#include "os/mem_file.h"
#include "rt/memfile.h"
#include "rt/routines.h"
#include "rt/variables.h"
#include "term/keys.h"

namespace kvor {
namespace {

class FunctionKeys : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    resetModuleIdentity();
    GCFGNS(rt::Value("TARY"));
    createFunctionKeyArrays();
    ran_ = 0;
    rt::defineRoutine("ODPAL", [](rt::Args&) {
      ++ran_;
      return rt::Value("ODPALONE");
    });
  }
  void TearDown() override {
    rt::removeRoutine("ODPAL");
    ZER_DEF_KLAW();
    resetModuleIdentity();
    DialogTest::TearDown();
  }
  // Writes a memory-variable file holding exactly these variables.
  static void writeMem(const std::string& file, const std::vector<std::pair<std::string, rt::Value>>& vars) {
    for (const auto& [name, value] : vars) rt::Variables::assign(name, value);
    ASSERT_EQ(os::saveMemFile(file, "*"), 0);
    for (const auto& [name, value] : vars) rt::Variables::releaseGlobal(name);
  }
  // What pressing the key of member n types.
  std::string typedBy(int member) {
    while (keys().inkey() != 0) {
    }
    rt::BlockRef handler = keys().hotKeys().get(functionKeyCode(member));
    if (!handler) return "<no handler>";
    (*handler)();
    std::string typed;
    for (int key = keys().inkey(); key != 0; key = keys().inkey()) typed += static_cast<char>(key);
    return typed;
  }
  static std::string member(int n) {
    return std::string(
        rt::Variables::get("TKLAWSTRING").array()->get(static_cast<size_t>(n)).textOr("<none>"));
  }
  static inline int ran_ = 0;
};

TEST_F(FunctionKeys, KeyCodesOfF2ToF12) {
  EXPECT_EQ(functionKeyCode(2), term::K_F2);
  EXPECT_EQ(functionKeyCode(10), term::K_F10);
  EXPECT_EQ(functionKeyCode(11), -40);
  EXPECT_EQ(functionKeyCode(12), -41);
}

TEST_F(FunctionKeys, TextsFromTheFileTypeWhatTheySay) {
  writeMem("TARYDEF.MEM", {{"DEFMEM2", rt::Value("Dzien dobry")},
                           {"DEFMEM3", rt::Value("{|| UPPER('abc') + '-' + LTRIM(STR(12))}")},
                           {"DEFMEM4", rt::Value("{|| ODPAL()}")},
                           {"DEFMEM5", rt::Value("")},
                           {"DEFMEM6", rt::Value("{ 1, 2 }")},
                           {"DEFMEM7", rt::Value("{|| 1 + 'a'}")},
                           {"DEFMEM8", rt::Value(42)},
                           {"DEFMEM99", rt::Value("obca")},
                           {"C_K", rt::Value("R/G")}});
  rt::Variables::assign("C_K", rt::Value("W/N"));
  READTKLAW();
  CZYT_DEF_KLAW();
  struct Case {
    int member;
    std::string typed;
  };
  const std::vector<Case> cases = {
      {2, "Dzien dobry"},   // plain text as it stands
      {3, "ABC-12"},        // a block of pure functions
      {4, "{|| ODPAL()}"},  // a program routine: not compiled, typed as text
      {5, ""},              // empty types nothing
      {6, "{ 1, 2 }"},      // braces that are no block
      {7, ""},              // a block that fails when run types nothing
      {8, ""},              // a number is no key text
      {12, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(typedBy(c.member), c.typed) << "F" << c.member;
  EXPECT_EQ(ran_, 0);
  // Nothing but the key texts comes from the file.
  EXPECT_EQ(rt::Variables::get("C_K").textOr(), "W/N");
  EXPECT_FALSE(rt::Variables::exists("DEFMEM99"));
  EXPECT_FALSE(rt::Variables::exists("DEFMEM2"));
  ZER_DEF_KLAW();
  EXPECT_EQ(typedBy(2), "<no handler>");
}

TEST_F(FunctionKeys, MissingOrDamagedFileGivesEmptyTexts) {
  READTKLAW();
  EXPECT_EQ(member(2), "");
  EXPECT_EQ(member(12), "");
  put("TARYDEF.MEM", std::string("\x44\x45\x46\x4D\x45\x4D\x32\0\0\0\0\xC3\0\0\0\0\xFF\xFF", 18));
  READTKLAW();
  EXPECT_EQ(member(2), "");
  EXPECT_TRUE(rt::Variables::get("TKLAWSTRING").array()->get(1).isNil());
}

TEST_F(FunctionKeys, DialogConfirmedWritesTheFileAndEscDoesNot) {
  READTKLAW();
  // Esc after typing into F2's field: the text stays for the run but nothing is written.
  script().untilScreenShows("Podaj definicje klawiszy").text("raz").key(term::K_DOWN).key(term::K_ESC);
  DEFF();
  EXPECT_EQ(member(2), "raz");
  EXPECT_FALSE(os::exists("TARYDEF.MEM"));

  script().untilScreenShows("F12:").key(term::K_DOWN).text("dwa").key(term::K_PGDN);
  DEFF();
  EXPECT_EQ(member(3), "dwa");
  ASSERT_TRUE(os::exists("TARYDEF.MEM"));
  rt::Variables::get("TKLAWSTRING").array()->at(2) = rt::Value("");
  rt::Variables::get("TKLAWSTRING").array()->at(3) = rt::Value("");
  READTKLAW();
  EXPECT_EQ(member(2), "raz");
  EXPECT_EQ(member(3), "dwa");
  EXPECT_FALSE(rt::Variables::exists("DEFMEM3"));
}

}  // namespace
}  // namespace kvor
