// The workstation options file DODPAR.MEM: read at start whatever it holds, written whole by the
// dialog of additional parameters.
#include <gtest/gtest.h>

#include "kvor/print/printer_definitions.h"
#include "os/files.h"
#include "os/mem_file.h"
#include "print_fixture.h"
#include "rt/memfile.h"
#include "rt/variables.h"
#include "term/keys.h"

namespace kvor {
namespace {

using testing::PrintTest;

class WorkstationOptions : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    for (const char* name : {"PRNBELL", "PRNPRZER", "PRNTF", "PRNTR"})
      rt::Variables::assign(name, rt::Value(7));
    rt::Variables::assign("FLAGMTEWID", rt::Value(false));
  }
  // A file holding these variables, written as any program of the suite would.
  void writeOptions(const std::vector<std::pair<std::string, rt::Value>>& variables) {
    rt::Variables::clearGlobals();
    for (const auto& [name, value] : variables) rt::Variables::assign(name, value);
    ASSERT_EQ(os::saveMemFile("DODPAR.MEM"), 0);
    rt::Variables::clearGlobals();
    composeColourVariables(colourRoles());
    for (const char* name : {"PRNBELL", "PRNPRZER", "PRNTF", "PRNTR"})
      rt::Variables::assign(name, rt::Value(7));
  }
  static double num(const char* name) { return rt::Variables::get(name).numOr(-1); }
};

TEST_F(WorkstationOptions, NoFileGivesTheDefaultsAndKeepsTheTimings) {
  CZYT_DOD_PAR();
  EXPECT_EQ(num("DODMOUSEBTN"), 1002);
  EXPECT_EQ(num("DODMOUSEDBLREV"), 1007);
  EXPECT_EQ(num("PRNTF"), 7);
  EXPECT_EQ(rt::Variables::get("DODXMLPAR").textOr(), "%F%");
}

TEST_F(WorkstationOptions, RightButtonChoosesAndTheTimingsAreTakenOver) {
  writeOptions({{"DODMOUSEBTN", rt::Value(1004)},
                {"DODTF", rt::Value(30)},
                {"DODBELL", rt::Value(3)},
                {"DODMTEWID", rt::Value(true)}});
  CZYT_DOD_PAR();
  EXPECT_EQ(num("DODMOUSEBTN"), 1004);
  EXPECT_EQ(num("DODMOUSEBTNREV"), 1002);
  EXPECT_EQ(num("DODMOUSEDBL"), 1007);
  EXPECT_EQ(num("DODMOUSEDBLREV"), 1006);
  EXPECT_EQ(num("PRNTF"), 30);
  EXPECT_EQ(num("PRNBELL"), 3);
  EXPECT_EQ(num("PRNTR"), 5);  // not in the file: its default
  EXPECT_TRUE(rt::Variables::get("FLAGMTEWID").logicalOr(false));
}

// The file may have been written by anything: only the options themselves, with the kind of value
// each must have, are taken; a damaged file changes nothing.
TEST_F(WorkstationOptions, HostileFiles) {
  struct Case {
    const char* name;
    std::string bytes;  // written as they are when not empty
    std::vector<std::pair<std::string, rt::Value>> variables;
  };
  const Case cases[] = {
      {"wrong kinds",
       "",
       {{"DODTF", rt::Value("30")}, {"DODMOUSEBTN", rt::Value(true)}, {"DODXMLEXE", rt::Value(5)}}},
      {"foreign variables", "", {{"DIRINST", rt::Value("\\ZLY\\")}, {"PRNTF", rt::Value(99)}}},
      {"NUL bytes and quotes in texts", "", {{"DODEXCDIR", rt::Value(std::string("a\0\"b'", 5))}}},
      {"cut short", std::string("DODTF\0\0\0\0\0\0N", 12), {}},
      {"garbage", std::string(300, '\xff'), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::Variables::assign("PRNTF", rt::Value(7));
    if (c.bytes.empty()) {
      writeOptions(c.variables);
    } else {
      put("DODPAR.MEM", c.bytes);
    }
    CZYT_DOD_PAR();
    EXPECT_EQ(num("PRNTF"), c.bytes.empty() ? 5 : 7);
    EXPECT_EQ(num("DODMOUSEBTN"), 1002);
    EXPECT_TRUE(rt::Variables::get("DODXMLEXE").isText());
    EXPECT_FALSE(rt::Variables::exists("DIRINST"));
    const rt::Value dir = rt::Variables::get("DODEXCDIR");
    EXPECT_TRUE(dir.isText());
    if (std::string(c.name).starts_with("NUL")) {
      EXPECT_EQ(dir.text(), std::string("a\0\"b'", 5));
    }
  }
}

TEST_F(WorkstationOptions, ConfirmedDialogWritesAllFifteen) {
  writeOptions({{"DODMOUSEBTN", rt::Value(1004)}, {"DODXMLEXE", rt::Value("viewer")}});
  CZYT_DOD_PAR();
  script()
      .untilScreenShows("Podaj parametry dodatkowe")
      .key('4')
      .key(term::K_ENTER)
      .key(term::K_ENTER)
      .key('1')
      .key('5')
      .key(term::K_ENTER)
      .key(term::K_ENTER);
  SETUPN();
  EXPECT_EQ(num("PRNBELL"), 4);
  EXPECT_EQ(num("PRNTF"), 15);
  EXPECT_EQ(script().pendingSteps(), 0u);

  const os::Result<std::string> bytes = os::readFile("DODPAR.MEM");
  ASSERT_TRUE(bytes.ok());
  std::vector<std::string> names;
  for (const rt::MemVariable& v : rt::decodeMem(bytes.value)) names.push_back(v.first);
  EXPECT_EQ(names,
            (std::vector<std::string>{"DODBELL", "DODEXCDIR", "DODEXCOPEN", "DODMOUSEBTN", "DODMOUSEBTNREV",
                                      "DODMOUSEDBL", "DODMOUSEDBLREV", "DODMOUSEMOVE", "DODMTEWID",
                                      "DODPRZER", "DODTF", "DODTR", "DODXMLEXE", "DODXMLOPEN", "DODXMLPAR"}));
  rt::Variables::clearGlobals();
  CZYT_DOD_PAR();
  EXPECT_EQ(num("PRNTF"), 15);
  EXPECT_EQ(num("DODMOUSEBTN"), 1004);
  EXPECT_EQ(rt::Variables::get("DODXMLEXE").textOr(), "viewer");
}

TEST_F(WorkstationOptions, EscapedDialogWritesNothing) {
  script().untilScreenShows("Podaj parametry dodatkowe").key(term::K_ESC);
  SETUPN();
  EXPECT_FALSE(os::exists("DODPAR.MEM"));
  EXPECT_EQ(num("PRNBELL"), 7);
}

}  // namespace
}  // namespace kvor
