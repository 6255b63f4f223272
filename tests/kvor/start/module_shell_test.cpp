// The shell's children (real processes started with the handshake), the end question and the user
// change while they run, commands run through the command interpreter on the handed-over terminal,
// and the registry cleaning on a registry-store fixture.
#include "kvor/start/module_shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "../screen/dialog_fixture.h"
#include "kvor/base/current_user.h"
#include "kvor/start/shell_registry.h"
#include "os/path_mapper.h"
#include "os/registry.h"
#include "rt/cp852_literal.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

constexpr const char* kFlag = "2026121806:30:00";

class ModuleShell : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    resetShell();
    setInstanceFlag(kFlag, 0);
  }
  void TearDown() override {
    resetShell();
    setInstanceFlag("", 0);
    DialogTest::TearDown();
  }
  // Removes the ended children until none is left; a child that never ends fails the test.
  static bool allChildrenEnded() {
    for (int i = 0; i < 1000 && runningChildren() > 0; ++i) {
      WININTERVAL();
      if (runningChildren() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return runningChildren() == 0;
  }
  // A child that runs until its standard input closes (when the shell forgets it).
  void startWaitingChild(int module, const std::string& ident) {
    put("wait.sh", "cat > /dev/null\n");
    ASSERT_EQ(CTRLRUNPRG(module, ident, "sh wait.sh"), 0);
  }
};

TEST_F(ModuleShell, TheChildReadsTheHandshakeAndEndsWhateverItsExit) {
  // It keeps exactly what arrives on its standard input before the shell closes it.
  put("hand.sh", "head -c 27 > hand.txt\nexit 3\n");
  put("killed.sh", "kill -9 $$\n");
  ASSERT_EQ(CTRLRUNPRG(4, "7", "sh hand.sh"), 0);
  ASSERT_EQ(CTRLRUNPRG(5, "8", "sh", "killed.sh"), 0);
  EXPECT_NE(GETPROCHANDLER("7"), 0);
  ASSERT_TRUE(allChildrenEnded());
  EXPECT_EQ(slurp("hand.txt"), std::string("WIN_KVOR_IF") + kFlag);
  EXPECT_EQ(GETPROCHANDLER("7"), 0);
  EXPECT_EQ(ISACTIVEWINDOW(), "");
}

TEST_F(ModuleShell, TheSameItemTwiceIsAlreadyRunningAndABadProgramFails) {
  startWaitingChild(4, "12");
  EXPECT_EQ(CTRLRUNPRG(4, "12", "sh wait.sh"), 1);
  EXPECT_EQ(CTRLRUNPRG(4, "13", "sh wait.sh"), 0);  // another item of the same module
  EXPECT_EQ(CTRLRUNPRG(4, "14", "no-such-program-here"), 2);
  EXPECT_EQ(CTRLRUNPRG(4, "15", "   "), 2);
  EXPECT_EQ(runningChildren(), 2u);
  // The menu item says so, and starts nothing more.
  script().untilScreenShows(") jest już uruchomiony.").key(term::K_ENTER);
  SETPROGRAM(rt::Value(rt::Array::of({2, 4, "Kasa", " ", "", "", "sh wait.sh", true, true, true, "12"})));
  EXPECT_EQ(runningChildren(), 2u);
  script().untilScreenShows("Błąd wywołania programu: ").key(term::K_ENTER);
  SETPROGRAM(
      rt::Value(rt::Array::of({2, 4, "Zly", " ", "", "", "no-such-program-here", true, true, true, "20"})));
  resetShell();
  EXPECT_EQ(runningChildren(), 0u);
}

TEST_F(ModuleShell, TheEndQuestionAndTheUserChangeRefuseWhileAModuleRuns) {
  startWaitingChild(4, "3");
  const std::string name = ISACTIVEWINDOW();
  ASSERT_FALSE(name.empty());
  script().untilScreenShows("Trwa praca w następujących modułach:").untilScreenShows(name).key(term::K_ENTER);
  EXPECT_FALSE(PYT_KONIEC());
  script().untilScreenShows("Nie można zmienić uzytkownika,").untilScreenShows(name).key(term::K_ENTER);
  EXPECT_FALSE(changeShellUser());
  resetShell();
  // Without children the question is asked.
  script().untilScreenShows("Zakończyć pracę?").key(term::K_ESC);
  EXPECT_FALSE(PYT_KONIEC());
  script().untilScreenShows("Zakończyć pracę?").key(term::K_ENTER);
  EXPECT_TRUE(PYT_KONIEC());
}

TEST_F(ModuleShell, AnActionItemHasTheTerminalUntilItsModuleEnds) {
  put("module.sh", "head -c 27 > got.txt\necho to the log\necho and its error >&2\n");
  SETPROGRAM(rt::Value(rt::Array::of({2, 4, "Kasa", " ", "", "", "sh module.sh", true, true, true, "9"})));
  EXPECT_EQ(runningChildren(), 0u);  // the menu came back only after the module ended
  EXPECT_EQ(slurp("got.txt"), std::string("WIN_KVOR_IF") + kFlag);
  ASSERT_EQ(script().releasedNotices().size(), 1u);
  EXPECT_EQ(script().releasedNotices()[0], "Trwa uruchamianie programu sh \n");
  EXPECT_FALSE(script().released());
  const std::string log = slurp("ERROUT.LOG");
  EXPECT_NE(log.find("to the log"), std::string::npos) << log;
  EXPECT_NE(log.find("and its error"), std::string::npos) << log;
}

TEST_F(ModuleShell, ShellItemsRunInTheirFolderAndWaitForAKeyWhenAsked) {
  put("SUB/keep.txt");
  ASSERT_EQ(os::changeDirectory("\\"), 0);
  script().key('x');
  runCommandItem("C:\\SUB", "pwd > where.txt", false, true);
  EXPECT_EQ(script().pauses(), 1);
  EXPECT_EQ(slurp("SUB/where.txt"), dir_ + "/SUB\n");
  EXPECT_EQ(os::currentDirectory(), "");  // back where it was
  EXPECT_EQ(script().releasedNotices().back(), "Aby powrócić do QZ-KVOR naciśnij dowolny klawisz");

  // Without the wait flag no key is taken; Shift adds one key; a folder that is not there is named.
  runCommandItem("\\SUB", "echo b > b.txt", true, false);
  EXPECT_EQ(script().pauses(), 1);
  EXPECT_EQ(slurp("SUB/b.txt"), "b\n");
  script().key('y');
  runCommandItem("", "echo c > c.txt", false, false, "", true);
  EXPECT_EQ(script().pauses(), 2);
  EXPECT_EQ(slurp("c.txt"), "c\n");
  script().untilScreenShows("Nieudana zmiana katalogu").key(term::K_ENTER);
  runCommandItem("\\NIEMA", "echo d > d.txt", false, false);
  EXPECT_EQ(slurp("d.txt"), "d\n");
}

TEST_F(ModuleShell, RegistryCleaningDeletesWhatWasTicked) {
  const std::string base = "HKCU\\SOFTWARE\\WINKVOR\\";
  auto write = [&](const std::string& value) {
    ASSERT_EQ(os::regWriteValue(base + value, rt::Value("x")), 0) << value;
  };
  write("PRINTERS\\HP\\NAME");
  write("SHELL2026010100:00:00\\SHELL");
  write("SHELL2026010200:00:00\\USERS\\ADAM\\8-10:00:00");
  write(std::string("SHELL") + kFlag + "\\SHELL");
  write("WINDOWS\\TARVIK");
  // Sessions only: the two abandoned instance keys go, the running one and the rest stay.
  script()
      .untilScreenShows(" Usunięcie informacji o zainstalowanych drukarkach[ ]")
      .key(term::K_DOWN)
      .key(term::K_SPACE)
      .untilScreenShows("sesjach Win KVOR[X]")
      .key(term::K_PGDN)
      .untilScreenShows("Usunięto informacje o   2 niepoprawnie zakończonych sesjach Win KVOR.")
      .key(term::K_ENTER);
  REGCLEAR();
  EXPECT_FALSE(os::regKeyExists(base + "SHELL2026010100:00:00"));
  EXPECT_FALSE(os::regKeyExists(base + "SHELL2026010200:00:00"));
  EXPECT_TRUE(os::regKeyExists(base + "SHELL" + kFlag));
  EXPECT_TRUE(os::regKeyExists(base + "PRINTERS\\HP"));
  EXPECT_TRUE(os::regKeyExists(base + "WINDOWS"));

  // All three: nothing more of the sessions, the printers and windows gone.
  script()
      .untilScreenShows("drukarkach[ ]")
      .key(term::K_SPACE)
      .key(term::K_DOWN)
      .key(term::K_SPACE)
      .key(term::K_DOWN)
      .key(term::K_SPACE)
      .untilScreenShows("modułów[X]")
      .key(term::K_PGDN)
      .untilScreenShows("Usunięto informacje o drukarkach.")
      .key(term::K_ENTER)
      .untilScreenShows("Nie usunięto informacji o niepoprawnie zakończonych sesjach Win KVOR.")
      .key(term::K_ENTER)
      .untilScreenShows("Usunięto informacje o pozycjach i wymiarach okien modułów.")
      .key(term::K_ENTER);
  REGCLEAR();
  EXPECT_FALSE(os::regKeyExists(base + "PRINTERS"));
  EXPECT_FALSE(os::regKeyExists(base + "WINDOWS"));
  EXPECT_TRUE(os::regKeyExists(base + "SHELL" + kFlag));

  // Cancelled: nothing happens.
  write("WINDOWS\\TARVIK");
  script().untilScreenShows("modułów[ ]").key(term::K_ESC);
  REGCLEAR();
  EXPECT_TRUE(os::regKeyExists(base + "WINDOWS"));
}

// An entry of the active-module list as text: its members joined by "|", "nil" for nothing.
std::string entryText(const rt::Value& entry) {
  std::string out;
  for (const rt::Value& m : entry.array()->items()) {
    if (!out.empty()) out += "|";
    out += m.isNil() ? "nil" : m.isText() ? m.text() : std::to_string(static_cast<int>(m.numOr(-1)));
  }
  return out;
}

TEST_F(ModuleShell, ActiveModulesAreTheListsEntriesOrAPlaceholder) {
  startWaitingChild(4, "12");
  startWaitingChild(6, "7");
  const rt::Value kadry(rt::Array::of({"Kadry", 1, 2, "12 kadry", "kadry.bmp", 3, 4}));
  const rt::Value list(rt::Array::of({rt::Value(rt::Array::of({"Inne", 1, 2, "99", "x.bmp", 3, 4})), kadry,
                                      rt::Value(rt::Array::of({"Brak", 1, 2, 5, "x.bmp", 3, 4}))}));
  const std::string placeholder = "???|nil|nil|7|produkcja_2.bmp|nil|nil";
  const rt::ArrayRef active = GETACTIVEMODS(list);
  ASSERT_EQ(active->size(), 2u);
  EXPECT_TRUE(active->get(1).identical(kadry)) << entryText(active->get(1));  // the entry itself
  EXPECT_EQ(entryText(active->get(2)), placeholder);
  // Without a list every running module has the placeholder.
  EXPECT_EQ(entryText(GETACTIVEMODS({})->get(2)), placeholder);
  resetShell();
  EXPECT_TRUE(GETACTIVEMODS(list)->empty());
}

TEST_F(ModuleShell, KeysArrivingWhileTheShellSleepsAreDropped) {
  script().key('a').key(term::K_ENTER).key(term::K_ESC);
  const double before = clock_->monotonic();
  KBDSLEEP(1.5);
  EXPECT_EQ(script().pendingSteps(), 0u);
  EXPECT_EQ(keys().inkey(), 0);
  EXPECT_GE(clock_->monotonic() - before, 1.5);
}

}  // namespace
}  // namespace kvor
