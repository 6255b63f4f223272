// The workstation options file DODPAR.MEM: read at start whatever it holds, written whole by the
// dialog of additional parameters.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <map>

#include "kvor/base/current_user.h"
#include "kvor/print/printer_definitions.h"
#include "os/files.h"
#include "os/mem_file.h"
#include "print_fixture.h"
#include "rt/compare.h"
#include "rt/cp852_literal.h"
#include "rt/memfile.h"
#include "rt/variables.h"
#include "term/keys.h"

namespace kvor {
namespace {

using namespace rt::cp852_literals;

using testing::PrintTest;

// Four timings start at 7, which is the default of none of them (1, 2, 5 and 5), so a test can
// tell a timing left alone from one set to its default. CZYT_DOD_PAR loads the options, while
// SETUPN, SETMOUSEPAR and KVORPARSEXC run the dialogs that change and write them.
class WorkstationOptions : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    for (const char* name : {"PRNBELL", "PRNPRZER", "PRNTF", "PRNTR"})
      rt::Variables::assign(name, rt::Value(7));
    rt::Variables::assign("FLAGMTEWID", rt::Value(false));
  }
  void TearDown() override {
    // The register windows test sets other module numbers; going back to 0 keeps them from
    // reaching a later test.
    USER_SYSTEM(rt::Value(0));
    PrintTest::TearDown();
  }
  // A file holding these variables, written as any program of the suite would.
  void writeOptions(const std::vector<std::pair<std::string, rt::Value>>& variables) {
    // Globals are cleared before the save so that the file holds just the given variables, and
    // again after it so that a value seen later can only have come from loading the file. The
    // second clearing also drops the colours and the timings, which are therefore set up again.
    rt::Variables::clearGlobals();
    for (const auto& [name, value] : variables) rt::Variables::assign(name, value);
    ASSERT_EQ(os::saveMemFile("DODPAR.MEM"), 0);
    rt::Variables::clearGlobals();
    composeColourVariables(colourRoles());
    for (const char* name : {"PRNBELL", "PRNPRZER", "PRNTF", "PRNTR"})
      rt::Variables::assign(name, rt::Value(7));
  }
  // A variable that is missing or holds no number gives -1, which no test expects, so the
  // comparison fails instead of passing by chance.
  static double num(const char* name) { return rt::Variables::get(name).numOr(-1); }
  // The options as the file holds them now, read back by a fresh start.
  static std::map<std::string, rt::Value> saved() {
    // An unreadable or absent file gives an empty map. Names are the keys, so size() counts
    // distinct options, not records.
    std::map<std::string, rt::Value> out;
    const os::Result<std::string> bytes = os::readFile("DODPAR.MEM", 1u << 30);
    if (!bytes.ok()) return out;
    for (const rt::MemVariable& v : rt::decodeMem(bytes.value)) out[v.first] = v.second;
    return out;
  }
};

TEST_F(WorkstationOptions, NoFileGivesTheDefaultsAndKeepsTheTimings) {
  CZYT_DOD_PAR();
  EXPECT_EQ(num("DODMOUSEBTN"), 1002);
  EXPECT_EQ(num("DODMOUSEDBLREV"), 1007);
  // The default of DODTF is 5, yet PRNTF stays 7: without a file the defaults go into the DOD
  // variables but are not carried over to the PRN timings.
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
  // The file names just the choosing button. The other button and both double clicks are derived
  // from it: 1004 makes 1002 the other one and swaps the default double clicks 1006 and 1007.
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
  // Texts with NUL bytes need their length given, or the literal would end at the first NUL. The
  // cut-short file is 12 bytes: the 5 letters of DODTF, 6 NULs and the type letter N, with no
  // value after them.
  const Case cases[] = {
      {"wrong kinds",
       "",
       {{"DODTF", rt::Value("30")}, {"DODMOUSEBTN", rt::Value(true)}, {"DODXMLEXE", rt::Value(5)}}},
      {"foreign variables", "", {{"DIRINST", rt::Value("\\ZLY\\")}, {"PRNTF", rt::Value(99)}}},
      {"NUL bytes in texts", "", {{"DODEXCDIR", rt::Value(std::string("a\0\"b'", 5))}}},
      {"quotes in texts", "", {{"DODEXCDIR", rt::Value(std::string("a\"b'"))}}},
      {"cut short", std::string("DODTF\0\0\0\0\0\0N", 12), {}},
      {"garbage", std::string(300, char(0xFF)), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The damaged files need this reset, because they do not go through writeOptions: the cases
    // before them leave PRNTF at 5, and "cut short" expects to find 7 untouched.
    rt::Variables::assign("PRNTF", rt::Value(7));
    if (c.bytes.empty()) {
      writeOptions(c.variables);
    } else {
      put("DODPAR.MEM", c.bytes);
    }
    CZYT_DOD_PAR();
    // A file that can be decoded carries its timings over even when it offers no usable one. DODTF
    // as the text "30" is refused, so PRNTF becomes the default 5; a PRNTF of 99 in the file is
    // ignored with the same result. A damaged file carries nothing over and leaves 7.
    EXPECT_EQ(num("PRNTF"), c.bytes.empty() ? 5 : 7);
    EXPECT_EQ(num("DODMOUSEBTN"), 1002);
    EXPECT_TRUE(rt::Variables::get("DODXMLEXE").isText());
    // writeOptions has cleared the globals, so DIRINST could exist here only if the load had taken
    // it from the file.
    EXPECT_FALSE(rt::Variables::exists("DIRINST"));
    const rt::Value dir = rt::Variables::get("DODEXCDIR");
    EXPECT_TRUE(dir.isText());
    // No field of the dialog takes a NUL byte; quotes it takes.
    if (std::string(c.name).starts_with("NUL")) {
      EXPECT_EQ(dir.text(), "");
    }
    if (std::string(c.name).starts_with("quotes")) {
      EXPECT_EQ(dir.text(), "a\"b'");
    }
  }
}

// Each option is taken only within what its dialog can give (a beep count of a billion held the
// program in its beep loop); one out of range keeps its default and is reported.
TEST_F(WorkstationOptions, ValuesOutOfTheirDialogsRangesKeepTheirDefaults) {
  struct Case {
    const char* name;
    rt::Value value;
    bool taken;
  };
  // Most limits are tested from both sides: 9 and 10 for DODBELL, 99 and 100 for DODPRZER, 60 and
  // 61 characters for DODXMLEXE. Being in range is not enough: 2.5 is refused for its fraction,
  // and 1006, a double click's event, is refused as the other button's single click.
  const Case cases[] = {
      {"DODBELL", rt::Value::number(1e9), false},
      {"DODBELL", rt::Value(9), true},
      {"DODBELL", rt::Value(10), false},
      {"DODBELL", rt::Value(-1), false},
      {"DODBELL", rt::Value(2.5, 1), false},
      {"DODPRZER", rt::Value(99), true},
      {"DODPRZER", rt::Value(100), false},
      {"DODTF", rt::Value(0), true},
      {"DODTR", rt::Value::number(1e300), false},
      {"DODMOUSEBTN", rt::Value(1003), true},
      {"DODMOUSEBTN", rt::Value(999), false},
      {"DODMOUSEBTNREV", rt::Value(1006), false},
      {"DODMOUSEDBL", rt::Value(1007), true},
      {"DODMOUSEDBLREV", rt::Value(1008), false},
      {"DODXMLEXE", rt::Value(std::string(60, 'x')), true},
      {"DODXMLEXE", rt::Value(std::string(61, 'x')), false},
      {"DODXMLPAR", rt::Value("%F%\x01"), false},
      {"DODEXCDIR", rt::Value("C:\\ARKUSZE"), true},
  };
  // A refused value is compared with the entry here, and at() throws for a missing name, so an
  // option added to the cases with a refused value needs its default in this table.
  const std::map<std::string, rt::Value> defaults = {
      {"DODBELL", rt::Value(1)},        {"DODPRZER", rt::Value(2)},
      {"DODTF", rt::Value(5)},          {"DODTR", rt::Value(5)},
      {"DODMOUSEBTN", rt::Value(1002)}, {"DODMOUSEBTNREV", rt::Value(1004)},
      {"DODMOUSEDBL", rt::Value(1006)}, {"DODMOUSEDBLREV", rt::Value(1007)},
      {"DODXMLEXE", rt::Value("")},     {"DODXMLPAR", rt::Value("%F%")},
      {"DODEXCDIR", rt::Value("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::string(c.value.textOr("(number)")));
    // Reports are looked for by option name, so the log must start empty for each case. The
    // refused 1e9 leaves DODBELL in it, and the next case, the accepted 9, expects not to find
    // that name.
    std::filesystem::remove(dir_ + "/ERROUT.LOG");
    writeOptions({{c.name, c.value}});
    CZYT_DOD_PAR();
    const rt::Value now = rt::Variables::get(c.name);
    EXPECT_TRUE(rt::valuesEqual(now, c.taken ? c.value : defaults.at(c.name), true));
    if (std::string(c.name) == "DODBELL") {
      // PRNBELL follows the option even when the value is refused: it becomes the default 1, not
      // the 7 it held before the load.
      EXPECT_EQ(num("PRNBELL"), c.taken ? c.value.num() : 1);
    }
    const std::string log = std::filesystem::exists(dir_ + "/ERROUT.LOG") ? slurp("ERROUT.LOG") : "";
    EXPECT_EQ(log.find(c.name) != std::string::npos, !c.taken) << log;
  }
}

// A pipe where the file belongs is not read (nor waited on): the defaults stay, and the error
// output says why.
TEST_F(WorkstationOptions, APipeInPlaceOfTheFileIsNamedAndNotRead) {
  ASSERT_EQ(mkfifo((dir_ + "/DODPAR.MEM").c_str(), 0600), 0);
  // Opening for both reading and writing gives the pipe a reader and a writer at once, so neither
  // this open nor the write below waits for another process. It stays open during the load, so the
  // byte is still there to be read.
  const int writer = ::open((dir_ + "/DODPAR.MEM").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "x", 1), 1);  // a reader that took pipes would get it at once
  CZYT_DOD_PAR();
  ::close(writer);
  EXPECT_EQ(num("DODMOUSEBTN"), 1002);
  EXPECT_EQ(num("PRNTF"), 7);
  const std::string log = slurp("ERROUT.LOG");
  // The log is written in code page 852, so the text looked for has to be in it too.
  EXPECT_NE(log.find("DODPAR.MEM nie jest zwykłym zbiorem"_cp852), std::string::npos) << log;
}

TEST_F(WorkstationOptions, ConfirmedDialogWritesAllFifteen) {
  writeOptions({{"DODMOUSEBTN", rt::Value(1004)}, {"DODXMLEXE", rt::Value("viewer")}});
  CZYT_DOD_PAR();
  // Steps are queued before SETUPN runs, since the dialog takes its keys from them. Each Enter
  // leaves one field: 4 goes into the beep count, the second field is passed unchanged, 15 goes
  // into DODTF, and the Enter on the fourth field confirms the dialog.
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
  // Steps left over would mean that the dialog closed before it had taken all its keys.
  EXPECT_EQ(script().pendingSteps(), 0u);

  const os::Result<std::string> bytes = os::readFile("DODPAR.MEM", 1u << 30);
  ASSERT_TRUE(bytes.ok());
  std::vector<std::string> names;
  for (const rt::MemVariable& v : rt::decodeMem(bytes.value)) names.push_back(v.first);
  // Comparing vectors checks the order of the records and rules out duplicates, besides checking
  // that options the test never touched are written as well.
  EXPECT_EQ(names,
            (std::vector<std::string>{"DODBELL", "DODEXCDIR", "DODEXCOPEN", "DODMOUSEBTN", "DODMOUSEBTNREV",
                                      "DODMOUSEDBL", "DODMOUSEDBLREV", "DODMOUSEMOVE", "DODMTEWID",
                                      "DODPRZER", "DODTF", "DODTR", "DODXMLEXE", "DODXMLOPEN", "DODXMLPAR"}));
  // Without this clearing the checks below could pass on values still in memory from the dialog.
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

// The check box for registers in windows of their own belongs to the modules that have such
// registers, never to this one.
TEST_F(WorkstationOptions, RegisterWindowsBoxOnlyForTheModulesThatHaveThem) {
  // The flag is set to "before" ahead of the dialog, "toggle" presses Space on the box, "shown"
  // tells whether the box is expected at all, and "after" is the flag expected both in memory and
  // in the file.
  struct Case {
    const char* name;
    int module;
    bool before;
    bool toggle;
    bool shown;
    bool after;
  };
  const Case cases[] = {
      {"this module", 8, false, false, false, false},
      {"this module keeps a flag set elsewhere", 8, true, false, false, true},
      {"module 3, ticked", 3, false, true, true, true},
      {"module 4, left as it was", 4, true, false, true, true},
      {"module 13, cleared", 13, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)os::eraseFile("DODPAR.MEM");
    USER_SYSTEM(rt::Value(c.module));
    rt::Variables::assign("FLAGMTEWID", rt::Value(c.before));
    // No load runs in this loop, so the option and the program's flag are set to the same value by
    // hand.
    rt::Variables::assign("DODMTEWID", rt::Value(c.before));
    bool shown = false;
    // F10 serves as a probe: its block runs while the dialog is open and notes whether the box's
    // label is on the screen. This lets the cases without the box be checked too, where waiting
    // for a text would not work.
    keys().hotKeys().set(term::K_F10, rt::makeBlock([&](rt::Args&) {
                           shown = script().shows("Ewidencje wielowątkowe ");
                           return rt::Value();
                         }));
    script().untilScreenShows("Podaj parametry dodatkowe").key(term::K_F10);
    if (c.shown) {
      script().untilScreenShows(std::string("Ewidencje wielowątkowe ") + (c.before ? "[X]" : "[ ]"));
      // Four Enters pass the four timing fields and reach the box. Space then flips it: module 3
      // goes from [ ] to true, module 13 from [X] to false.
      for (int field = 0; field < 4; ++field) script().key(term::K_ENTER);
      if (c.toggle) script().key(term::K_SPACE);
    }
    script().key(term::K_PGDN);
    SETUPN();
    // The block refers to the local "shown", so it must be removed before this pass of the loop
    // ends.
    keys().hotKeys().set(term::K_F10, nullptr);
    EXPECT_EQ(shown, c.shown);
    // The fallback is the opposite of the expected value, so a missing or non-logical variable
    // fails the check.
    EXPECT_EQ(rt::Variables::get("FLAGMTEWID").logicalOr(!c.after), c.after);
    const std::map<std::string, rt::Value> file = saved();
    ASSERT_TRUE(file.contains("DODMTEWID"));
    EXPECT_EQ(file.at("DODMTEWID").logicalOr(!c.after), c.after);
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
}

TEST_F(WorkstationOptions, MouseDialog) {
  // The choosing button's event, the other button's, and their double clicks.
  using Events = std::array<int, 4>;
  // Choosing the right button swaps the two single clicks with each other and the two double
  // clicks with each other.
  const Events left = {1003, 1005, 1006, 1007}, right = {1005, 1003, 1007, 1006};
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, rt::Value>> file;  // DODPAR.MEM before; none when empty
    const char* shownBefore;                              // what the dialog shows at first
    std::vector<int> keys;
    const char* shownAfter;  // what it shows before it is confirmed
    Events events;
    bool move;
  };
  // Both 1004 and 1005 in the file show as the right button. The dialog writes 1003 or 1005 even
  // when nothing is changed: "left kept" starts from the default 1002 and reads back 1003.
  const Case cases[] = {
      {"left kept", {}, " Lewy: (■)", {}, " Lewy: (■)", left, true},
      {"right chosen", {}, "Prawy: ( )", {term::K_DOWN, term::K_SPACE}, "Prawy: (■)", right, true},
      {"movement switched off",
       {},
       "Obsługa ruchu myszki: [X]",
       {term::K_DOWN, term::K_DOWN, term::K_SPACE},
       "Obsługa ruchu myszki: [ ]",
       left,
       false},
      {"right shown for a right button, chosen back to left",
       {{"DODMOUSEBTN", rt::Value(1004)}, {"DODMOUSEMOVE", rt::Value(false)}},
       "Prawy: (■)",
       {term::K_SPACE},
       " Lewy: (■)",
       left,
       false},
      {"right kept after an earlier choice",
       {{"DODMOUSEBTN", rt::Value(1005)}},
       "Prawy: (■)",
       {},
       "Prawy: (■)",
       right,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)os::eraseFile("DODPAR.MEM");
    if (!c.file.empty()) writeOptions(c.file);
    // With no file this load must put the defaults back: "movement switched off" follows the case
    // that chose the right button and still expects the left one.
    CZYT_DOD_PAR();
    script().untilScreenShows("Parametry obsługi myszki").untilScreenShows("Aktywny przycisk myszki");
    script().untilScreenShows(c.shownBefore);
    for (const int key : c.keys) script().key(key);
    script().untilScreenShows(c.shownAfter).key(term::K_PGDN);
    SETMOUSEPAR();
    EXPECT_EQ(script().pendingSteps(), 0u);
    // What the dialog chose is what the next start reads.
    rt::Variables::clearGlobals();
    CZYT_DOD_PAR();
    const Events read = {static_cast<int>(num("DODMOUSEBTN")), static_cast<int>(num("DODMOUSEBTNREV")),
                         static_cast<int>(num("DODMOUSEDBL")), static_cast<int>(num("DODMOUSEDBLREV"))};
    EXPECT_EQ(read, c.events);
    EXPECT_EQ(rt::Variables::get("DODMOUSEMOVE").logicalOr(!c.move), c.move);
    EXPECT_EQ(saved().size(), 15u);
    // clearGlobals has dropped the colours as well, and a case without a file opens the next
    // dialog without passing through writeOptions, which would restore them.
    composeColourVariables(colourRoles());
  }
}

TEST_F(WorkstationOptions, EscapedMouseDialogChangesNothing) {
  CZYT_DOD_PAR();
  // The right button is already chosen on the screen when Esc is pressed, so the variables checked
  // below show that the choice is stored only on confirmation.
  script().untilScreenShows("Parametry obsługi myszki").key(term::K_DOWN).key(term::K_SPACE).key(term::K_ESC);
  SETMOUSEPAR();
  EXPECT_FALSE(os::exists("DODPAR.MEM"));
  EXPECT_EQ(num("DODMOUSEBTN"), 1002);
  EXPECT_EQ(num("DODMOUSEBTNREV"), 1004);
}

// The export settings dialog: the check boxes change their variables, the typed texts are stored
// trimmed, and the file then holds all fifteen options with the timings the program holds now.
TEST_F(WorkstationOptions, ExportSettingsDialogWritesAllFifteen) {
  CZYT_DOD_PAR();
  // Space clears the first box, ticked by default, and sets the XML box, which starts empty. Down
  // moves one field at a time: the sheet box, its folder, the XML box, the program and its
  // parameters, where the typed text replaces the default %F%.
  script()
      .untilScreenShows("Parametry wydruków do Excela i XML")
      .untilScreenShows("%F% symbolizuje nazwę pliku wraz ze ścieżką")
      .untilScreenShows("  Otwierać arkusz po wydruku: [X]")
      .key(term::K_SPACE)
      .key(term::K_DOWN)
      .text("C:\\ARKUSZE")
      .key(term::K_DOWN)
      .key(term::K_SPACE)
      .key(term::K_DOWN)
      .text("pokaz")
      .key(term::K_DOWN)
      .text("%F% /x")
      .untilScreenShows("Otwierać plik XML po wydruku: [X]")
      .key(term::K_PGDN);
  KVORPARSEXC();
  EXPECT_EQ(script().pendingSteps(), 0u);
  const std::map<std::string, rt::Value> file = saved();
  EXPECT_EQ(file.size(), 15u);
  ASSERT_TRUE(file.contains("DODXMLPAR") && file.contains("DODBELL"));
  EXPECT_FALSE(file.at("DODEXCOPEN").logicalOr(true));
  EXPECT_EQ(file.at("DODEXCDIR").textOr(), "C:\\ARKUSZE");
  EXPECT_TRUE(file.at("DODXMLOPEN").logicalOr(false));
  EXPECT_EQ(file.at("DODXMLEXE").textOr(), "pokaz");
  EXPECT_EQ(file.at("DODXMLPAR").textOr(), "%F% /x");
  // With no file loaded the PRN timings are still 7, and the dialog writes those rather than the
  // DOD defaults 1, 2, 5 and 5.
  for (const char* timing : {"DODBELL", "DODPRZER", "DODTF", "DODTR"})
    EXPECT_EQ(file.at(timing).numOr(0), 7) << timing;
  // A dialog left by Esc keeps the ticks it showed but stores no text and writes nothing.
  (void)os::eraseFile("DODPAR.MEM");
  script()
      .untilScreenShows("Otwierać plik XML po wydruku: [X]")
      .key(term::K_SPACE)
      .key(term::K_DOWN)
      .key(term::K_DOWN)
      .key(term::K_DOWN)
      .key(term::K_SPACE)
      .key(term::K_DOWN)
      .text("inny")
      .key(term::K_ESC);
  KVORPARSEXC();
  EXPECT_EQ(script().pendingSteps(), 0u);
  EXPECT_FALSE(os::exists("DODPAR.MEM"));
  // The confirmed dialog left this option false. Space ticked it in the second one, and the tick
  // outlasts Esc in memory although no file was written.
  EXPECT_TRUE(rt::Variables::get("DODEXCOPEN").logicalOr(false));
  EXPECT_EQ(rt::Variables::get("DODXMLEXE").textOr(), "pokaz");
}

}  // namespace
}  // namespace kvor
