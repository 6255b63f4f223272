// The suite's shell in a real 80 x 25 terminal, as a new user meets it: the start cycle in mode "M"
// reads the installation's menu script after the login and shows it as the menu; an ACTION item hands
// the terminal to a module (here a helper that keeps its handshake and waits for Enter), and when the
// module ends the menu is back with its submenu open; Esc twice and "Tak" end the work with 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "kvor/archive/mail.h"
#include "kvor/base/current_user.h"
#include "kvor/base/password_mask.h"
#include "kvor/start/parameters.h"
#include "os/path_mapper.h"
#include "rt/cp852_literal.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using namespace rt::cp852_literals;

using ShellInTmux = kvor_test::TmuxTest;

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ShellInTmux, TheScriptMenuHandsTheTerminalToAModuleAndTakesItBack) {
  const fs::path demo = dir_ / "demo";
  ASSERT_EQ(std::system((std::string(KVOR_WTARY_DEMO) + " " + demo.string() + " >/dev/null").c_str()), 0);
  std::ofstream(demo / "wmenu.scr", std::ios::binary) << "SUBMENU;Narzędzia;N;0\r\n"_cp852
                                                      << "ACTION;Pomocnik;H;0;\r\n"
                                                      << ";" << KVOR_HANDSHAKE_HELPER << ";N;N;N\r\n"
                                                      << "END\r\nFUNCTION;;;MODULY\r\nFUNCTION;;;ENDMENU\r\n";

  start("cd " + demo.string() + " && KVOR_ROOT=" + demo.string() + " TERM=xterm-256color " + KVOR_SHELL_DEMO +
        " 2>" + (dir_ / "stderr.txt").string() + "; echo EXIT=\\$?; sleep 60");
  ASSERT_TRUE(waitFor("Podaj identyfikator")) << screen();
  keys("ADMIN Enter");
  ASSERT_TRUE(waitFor("N Narzędzia")) << screen();
  ASSERT_TRUE(waitFor("Otwarte moduły")) << screen();

  keys("Enter");  // the submenu, then its ACTION item by its letter
  ASSERT_TRUE(waitFor("H Pomocnik")) << screen();
  keys("h");
  ASSERT_TRUE(waitFor("HELPER: WIN_KVOR_IF")) << screen();
  ASSERT_TRUE(waitForGone("N Narzędzia")) << screen();  // the module has the terminal

  keys("Enter");  // the module ends; the shell takes the terminal back with the submenu open
  ASSERT_TRUE(waitFor("H Pomocnik")) << screen();
  EXPECT_TRUE(waitFor("N Narzęd")) << screen();
  EXPECT_EQ(screen().find("HELPER:"), std::string::npos) << screen();
  // The helper kept the 27 bytes of the handshake, and its output went to the error log.
  const std::string handshake = fileText(demo / "handshake.txt");
  EXPECT_EQ(handshake.size(), 27u) << handshake;
  EXPECT_EQ(handshake.rfind("WIN_KVOR_IF", 0), 0u) << handshake;
  EXPECT_NE(fileText(demo / "ERROUT.LOG").find("helper ended"), std::string::npos);

  keys("Escape");
  ASSERT_TRUE(waitForGone("H Pomocnik")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("Zakończyć pracę?")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("EXIT=0")) << screen();
}

// The shell on a demo installation whose script holds the mail parameters and the user's own menu.
class ShellMenuInTmux : public kvor_test::TmuxTest {
 protected:
  void TearDown() override {
    kvor::GETKVORMAIL(rt::Value(kvor::defaultMailRecord()));
    kvor::H_SETGET(rt::Value(kvor::noUserRecord()));
    kvor::resetParameters();
    TmuxTest::TearDown();
  }
  // userScripts: the users' own menus, {file name, text}.
  void startShell(const std::vector<std::pair<std::string, std::string>>& userScripts = {}) {
    demo_ = dir_ / "demo";
    ASSERT_EQ(std::system((std::string(KVOR_WTARY_DEMO) + " " + demo_.string() + " >/dev/null").c_str()), 0);
    for (const auto& [name, text] : userScripts)
      std::ofstream(demo_ / "QZ" / "INSTAL" / name, std::ios::binary) << text;
    std::ofstream(demo_ / "wmenu.scr", std::ios::binary)
        << "FUNCTION;Obsługa poczty;P;POCZTA\r\nFUNCTION;Własne;W;DEFUSER\r\nFUNCTION;;;USER\r\n"
           "FUNCTION;;;ENDMENU\r\n"_cp852;
    ASSERT_NO_FATAL_FAILURE(runShell());
  }
  // The shell started on the installation laid out, and the administrator logged in.
  void runShell() {
    kvor_test::runCommand(tmux("kill-session -t t") + " 2>/dev/null");
    start("cd " + demo_.string() + " && KVOR_ROOT=" + demo_.string() + " TERM=xterm-256color " +
          KVOR_SHELL_DEMO + " 2>" + (dir_ / "stderr.txt").string() + "; echo EXIT=\\$?; sleep 60");
    ASSERT_TRUE(waitFor("Podaj identyfikator")) << screen();
    keys("ADMIN Enter");
    ASSERT_TRUE(waitFor("P Obsługa poczty")) << screen();
    ASSERT_TRUE(waitFor("W Własne")) << screen();
  }
  void endShell() {
    keys("Escape");
    ASSERT_TRUE(waitFor("Zakończyć pracę?")) << screen();
    keys("Enter");
    ASSERT_TRUE(waitFor("EXIT=0")) << screen();
  }
  // The administrator's MAIL line of the shared parameter file.
  std::string mailLine() {
    const std::string file = fileText(demo_ / "QZ" / "INSTAL" / "WPARVAL.INI");
    const size_t section = file.find("[UZYTK_ADMIN]");
    const size_t at = file.find("MAIL=", section == std::string::npos ? 0 : section);
    return at == std::string::npos ? "" : file.substr(at, file.find("\r\n", at) - at);
  }
  fs::path demo_;
};

TEST_F(ShellMenuInTmux, MailParametersTypedInTheirDialogAreStored) {
  constexpr const char* kPassword = "Tajne-7";
  ASSERT_NO_FATAL_FAILURE(startShell());
  keys("p");
  ASSERT_TRUE(waitFor("Obsługa poczty aktywna: [ ]")) << screen();
  // The fields wait for the first check box; the server, its password, the sender, the copy check box
  // turned off, the port and the folder.
  keys("Space");
  ASSERT_TRUE(waitFor("Obsługa poczty aktywna: [X]")) << screen();
  keys("Down");
  keys("-l smtp.example.pl");
  keys("Enter Enter");
  ASSERT_TRUE(waitFor("Hasło dostępu do serwera")) << screen();
  keys(std::string("-l ") + kPassword);
  keys("Enter");
  ASSERT_TRUE(waitForGone("Hasło dostępu do serwera")) << screen();
  keys("Down");
  keys("-l admin@example.pl");
  keys("Enter Space");
  ASSERT_TRUE(waitFor("Kopia poczty do nadawcy: [ ]")) << screen();
  keys("Down Down");
  keys("-l 2525");
  keys("Down");
  keys("-l 'C:\\WYDRUKI'");
  ASSERT_TRUE(waitFor("C:\\WYDRUKI")) << screen();
  keys("Enter Enter");  // Enter past the last check box confirms the dialog
  ASSERT_TRUE(waitForGone("Obsługa poczty aktywna")) << screen();
  ASSERT_TRUE(waitFor("P Obsługa poczty")) << screen();

  // Read back as every start reads it: the typed values, the password scrambled.
  const std::string stored = mailLine();
  os::setRoot(demo_.string());
  kvor::resetParameters();
  kvor::INITDEFPRMS();
  rt::ArrayRef user = kvor::noUserRecord();
  user->at(2) = rt::Value("ADMIN");
  kvor::H_SETGET(rt::Value(user));
  kvor::READMAILPARAMS();
  const rt::ArrayRef record = kvor::GETKVORMAIL().array();
  ASSERT_EQ(record->size(), 9u) << stored;
  EXPECT_TRUE(record->get(1).logicalOr(false)) << stored;
  EXPECT_EQ(record->get(2).textOr(), "smtp.example.pl");
  EXPECT_EQ(record->get(3).textOr(), "admin@example.pl");
  EXPECT_EQ(kvor::CODEPASSWD(record->get(4).textOr()), kPassword);
  EXPECT_FALSE(record->get(5).logicalOr(true));
  EXPECT_EQ(record->get(6).numOr(0), 2525);
  EXPECT_EQ(record->get(7).textOr(), "C:\\WYDRUKI");
  EXPECT_TRUE(record->get(8).logicalOr(false));
  EXPECT_FALSE(record->get(9).logicalOr(true));
  EXPECT_EQ(stored.find(kPassword), std::string::npos) << stored;
  // The line is the one the parameter writer makes of that record.
  kvor::GETKVORMAIL(
      rt::Value(rt::Array::of({rt::Value(true), rt::Value("smtp.example.pl"), rt::Value("admin@example.pl"),
                               rt::Value(kvor::CODEPASSWD(kPassword)), rt::Value(false), rt::Value(2525),
                               rt::Value("C:\\WYDRUKI"), rt::Value(true), rt::Value(false)})));
  ASSERT_TRUE(kvor::WRITEMAILPARAMS());
  EXPECT_EQ(stored, mailLine());

  ASSERT_NO_FATAL_FAILURE(endShell());
}

TEST_F(ShellMenuInTmux, AnItemAddedInTheUserMenuEditorIsInTheReloadedMenu) {
  ASSERT_NO_FATAL_FAILURE(startShell());
  keys("w");
  ASSERT_TRUE(waitFor("--- DEFINIOWANIE MENU ---")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Definicja menu")) << screen();
  ASSERT_TRUE(waitFor("--- Nowa pozycja ---")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("[--- Nowa pozycja ---] Wybierz operację")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Podaj opis  1 pozycji menu")) << screen();
  keys("Enter n Enter");
  keys("-l 'Notatki'");
  keys("Enter Enter");
  keys("-l 'echo notatki'");
  keys("PgDn");
  ASSERT_TRUE(waitForGone("Podaj opis")) << screen();
  ASSERT_TRUE(waitFor("Notatki")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("Zapisać zmiany?")) << screen();
  keys("Enter");
  // The script is read again: the user's submenu holds the new item before the editor's entry.
  ASSERT_TRUE(waitForGone("Definicja menu")) << screen();
  ASSERT_TRUE(waitFor("n Notatki")) << screen();
  EXPECT_TRUE(waitFor("--- DEFINIOWANIE MENU ---")) << screen();
  EXPECT_NE(fileText(demo_ / "QZ" / "INSTAL" / "wmenu.scr000.scr").find("ACTION;Notatki;n;0;;\r\n"),
            std::string::npos);

  keys("Escape");
  ASSERT_TRUE(waitForGone("n Notatki")) << screen();
  ASSERT_NO_FATAL_FAILURE(endShell());
  // The next start reads the item from the user's script.
  ASSERT_NO_FATAL_FAILURE(runShell());
  keys("w");
  ASSERT_TRUE(waitFor("n Notatki")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("n Notatki")) << screen();
  ASSERT_NO_FATAL_FAILURE(endShell());
}

TEST_F(ShellMenuInTmux, AnotherUserLogsInAndTheMenuIsReadForThem) {
  ASSERT_NO_FATAL_FAILURE(
      startShell({{"wmenu.scr000.scr", "SHELL;Programy administratora;a;0\r\n;true;N;N;N\r\n"},
                  {"wmenu.scr001.scr", "SHELL;Programy Kasi;k;0\r\n;true;N;N;N\r\n"}}));
  keys("w");
  ASSERT_TRUE(waitFor("a Programy administratora")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("a Programy administratora")) << screen();
  keys("Down Enter");
  ASSERT_TRUE(waitFor("Podaj identyfikator")) << screen();
  keys("-l KASIA");
  keys("Enter");
  ASSERT_TRUE(waitFor("KASIA podaj hasło")) << screen();
  keys("-l cennik");
  keys("Enter");
  // The information box names the new user, and the user's own menu is hers.
  ASSERT_TRUE(waitFor("Kasia Cennikowa (1)")) << screen();
  EXPECT_EQ(screen().find("Administrator (0)"), std::string::npos) << screen();
  keys("w");
  ASSERT_TRUE(waitFor("k Programy Kasi")) << screen();
  EXPECT_EQ(screen().find("Programy administratora"), std::string::npos) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("k Programy Kasi")) << screen();
  ASSERT_NO_FATAL_FAILURE(endShell());
}

}  // namespace
