// The printer parameters of the administration menu in the real program, on a fresh demo
// installation with a private print server of two printers: the second printer is added, its paper
// and left margin set, its test page and the installation's test form printed, the list kept after a
// restart, and the destination menu's "Drukarki..." then prints on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "db/table.h"
#include "os/files.h"
#include "os/path_mapper.h"
#include "rt/memfile.h"
#include "rt/variables.h"
#include "support/private_cups.h"
#include "support/tmux_session.h"

namespace {

class PrinterDialogsInTmux : public kvor_test::TmuxTest {
 protected:
  // The program on the demo installation as the administrator, at its main menu.
  // The first start asks for the data set; later ones take the one chosen before.
  void startProgram(const std::string& cupsServer, bool first) {
    kvor_test::runCommand(tmux("kill-session -t t") + " 2>/dev/null");
    const std::string demo = (dir_ / "demo").string();
    // Fontconfig keeps its configuration for the life of the process, which the test build's leak
    // checker would call lost at the exit (and change the exit code for).
    const std::string suppressions = (dir_ / "lsan.supp").string();
    std::ofstream(suppressions) << "leak:libfontconfig.so\n";
    start("cd " + demo + " && CUPS_SERVER=" + cupsServer + " LSAN_OPTIONS=suppressions=" + suppressions +
          " KVOR_ROOT=" + demo + " TERM=xterm-256color " + KVOR_WTARY + " 2>" +
          (dir_ / "stderr.txt").string() + "; echo EXIT=\\$?; sleep 60");
    ASSERT_TRUE(waitFor("Podaj identyfikator")) << screen();
    keys("ADMIN Enter");
    if (first) {
      ASSERT_TRUE(waitFor("Wybierz zestaw danych")) << screen();
      keys("Enter");
    }
    ASSERT_TRUE(waitFor("0 Zakończenie pracy modułu")) << screen();
  }
  void openPrinterParameters() {
    keys("A");
    ASSERT_TRUE(waitFor("3 Parametry drukarki")) << screen();
    keys("3");
    ASSERT_TRUE(waitFor("Zastąp systemowymi")) << screen();
  }
  void endProgram() {
    keys("Escape");
    ASSERT_TRUE(waitFor("Koniec pracy modułu TARVIK ?")) << screen();
    keys("T");
    ASSERT_TRUE(waitFor("EXIT=0")) << screen()
                                   << kvor_test::PrivateCups::slurp((dir_ / "stderr.txt").string());
  }
  // The jobs that arrived in a folder, waiting (bounded) until `count` are there.
  static std::vector<std::string> jobsIn(const std::filesystem::path& folder, std::size_t count) {
    std::vector<std::string> found;
    for (int i = 0; i < 200 && found.size() < count; ++i) {
      found.clear();
      for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().starts_with("job")) found.push_back(e.path().string());
      if (found.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::sort(found.begin(), found.end());
    return found;
  }
};

// The installation's test form, as a user would add it: four lines 30 wide and three fields, each
// filled from an expression whose text differs from its value (the printer the form is printed on,
// a date a week on, a literal through the "@!" picture), so that a field printed as its text shows.
void layOutTestForm(const std::string& demo) {
  os::setRoot(demo);
  const std::string lines = "\\QZ\\INSTAL\\{frmtest.dbf";
  db::Table::create(lines, {{"LINIA", 'C', 30, 0}, {"NRLINII", 'N', 4, 0}, {"ZNAKI", 'C', 42, 0}});
  auto t = db::Table::open(lines, db::OpenOptions{false, false});
  const char* const texts[] = {"Formularz testowy", "Drukarka:", "Termin:", "Stan:"};
  for (int n = 1; n <= 4; ++n) {
    ASSERT_TRUE(t->appendBlank());
    t->put(0, rt::Value(texts[n - 1]));
    t->put(1, rt::Value(n));
  }
  t->close();
  rt::Scope scope;
  scope.declare("F_ZMMAX", rt::Value("3"));
  scope.declare("F_ZM", rt::Value("UPPER(ALLTRIM(FOPRN))\x01"
                                  "DTOS(STOD(\"20251224\")+7)\x01"
                                  "\"sprawna \"+\"i gotowa\"\x01"));
  scope.declare("F_PI", rt::Value("\x01\x01@!\x01"));
  scope.declare("F_WI", rt::Value("002003004"));
  scope.declare("F_KO", rt::Value("011011011"));
  ASSERT_EQ(os::writeFile("\\QZ\\INSTAL\\{frmtest.mem", rt::encodeMem("F_*")), 0);
}

TEST_F(PrinterDialogsInTmux, TheSecondPrinterIsAddedSetTestedKeptAndChosen) {
  if (!std::filesystem::exists(kvor_test::kCupsd))
    GTEST_SKIP() << "cupsd is not installed (Debian package cups-daemon)";
  kvor_test::PrivateCups cups;
  ASSERT_EQ(cups.error(), "");
  // The demo's list names "Drukarka", the default; "Laser" is the server's second printer, whose
  // jobs land in a folder of their own.
  const std::filesystem::path laserJobs = dir_ / "laser";
  std::filesystem::create_directories(laserJobs);
  ASSERT_TRUE(cups.addPrinter("Drukarka")) << cups.log();
  ASSERT_TRUE(cups.run("/usr/sbin/lpadmin -p Laser -E -v testfile:" + laserJobs.string())) << cups.log();
  ASSERT_TRUE(cups.run("/usr/sbin/lpadmin -d Drukarka")) << cups.log();
  ASSERT_EQ(std::system((std::string(KVOR_WTARY_DEMO) + " " + (dir_ / "demo").string()).c_str()), 0);
  ASSERT_NO_FATAL_FAILURE(layOutTestForm((dir_ / "demo").string()));

  ASSERT_NO_FATAL_FAILURE(startProgram(cups.socket(), true));
  ASSERT_NO_FATAL_FAILURE(openPrinterParameters());
  EXPECT_NE(screen().find("Drukarka: [Drukarka]v"), std::string::npos) << screen();
  // "Dopisz" offers the printer the list lacks; it takes the shown place.
  keys("Down Down Down Down Down Down Down Down Enter");
  ASSERT_TRUE(waitFor("Nowa drukarka")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Drukarka: [Laser   ]v")) << screen();
  EXPECT_NE(screen().find("Zainstalowana w systemie: [X]"), std::string::npos) << screen();

  // "Konfiguracja": paper A5 and a left margin of 15 mm, the page size following them.
  keys("Up Up Up Up Enter");
  ASSERT_TRUE(waitFor("Drukarka standardowa: Laser")) << screen();
  ASSERT_TRUE(waitFor("wyliczona szer. str. w znakach: 82")) << screen();
  keys("Down Down Down Down Down Space");
  ASSERT_TRUE(waitFor("LETTERSMALL")) << screen();
  keys("Down Down Enter");
  ASSERT_TRUE(waitFor("Rodzaj papieru: [A5")) << screen();
  EXPECT_TRUE(waitFor("wyliczona szer. str. w znakach: 58")) << screen();
  keys("Down Down Down Down 1 5 Enter");
  ASSERT_TRUE(waitFor("wyliczona szer. str. w znakach: 52")) << screen();
  keys("PgDn");
  ASSERT_TRUE(waitForGone("Rodzaj papieru")) << screen();

  // "Test raportu" prints the test page on Laser.
  keys("Down Enter");
  const std::vector<std::string> pages = jobsIn(laserJobs, 1);
  ASSERT_EQ(pages.size(), 1u) << screen() << cups.log();
  const std::string page = kvor_test::PrivateCups::pdfText(pages[0]);
  for (const char* wanted :
       {"001) Początek testu", "003) Drukarka: Laser, użytkownik: ADMIN",
        "014) Wyliczona maksymalna szerokość strony: 52", "015) Wyliczona maksymalna wysokość strony: 36"})
    EXPECT_NE(page.find(wanted), std::string::npos) << wanted << "\n" << page;

  // "Test formularza" prints the test form on Laser with its fields filled in.
  keys("Down Enter");
  const std::vector<std::string> forms = jobsIn(laserJobs, 2);
  ASSERT_EQ(forms.size(), 2u) << screen() << cups.log();
  const std::string form = kvor_test::PrivateCups::pdfText(forms[1]);
  for (const char* wanted :
       {"Formularz testowy", "Drukarka: LASER", "Termin:   20251231", "Stan:     SPRAWNA I GOTOWA"})
    EXPECT_NE(form.find(wanted), std::string::npos) << wanted << "\n" << form;
  EXPECT_TRUE(waitFor("Zastąp systemowymi")) << screen();

  // "Zapisz" stores the list.
  keys("Down Down Down Down Enter");
  ASSERT_TRUE(waitForGone("Zastąp systemowymi")) << screen();
  ASSERT_TRUE(waitFor("3 Parametry drukarki")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("3 Parametry drukarki")) << screen();
  ASSERT_NO_FATAL_FAILURE(endProgram());

  // After a restart the list holds both, Laser with its paper and margin.
  ASSERT_NO_FATAL_FAILURE(startProgram(cups.socket(), false));
  ASSERT_NO_FATAL_FAILURE(openPrinterParameters());
  EXPECT_NE(screen().find("Drukarka: [Laser   ]v"), std::string::npos) << screen();
  keys("Down Down Down Down Enter");
  ASSERT_TRUE(waitFor("Drukarka standardowa: Laser")) << screen();
  EXPECT_NE(screen().find("Rodzaj papieru: [A5"), std::string::npos) << screen();
  EXPECT_NE(screen().find("Lewy:   15"), std::string::npos) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("Rodzaj papieru")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("Zastąp systemowymi")) << screen();
  ASSERT_TRUE(waitFor("3 Parametry drukarki")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("3 Parametry drukarki")) << screen();

  // The destination menu's "Drukarki..." chooses Laser, and "Drukarka" then prints on it.
  keys("1");
  ASSERT_TRUE(waitFor("Wydrukuj")) << screen();
  keys("W");
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();
  keys("Right Right Right Enter");
  ASSERT_TRUE(waitFor("Wybór drukarki")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Proszę wybrać drukarkę.")) << screen();
  EXPECT_NE(screen().find("■ Drukarka"), std::string::npos) << screen();
  EXPECT_NE(screen().find("  Laser"), std::string::npos) << screen();
  keys("Up Enter");
  ASSERT_TRUE(waitForGone("Proszę wybrać drukarkę.")) << screen();
  // The menu names the current printer above its choices, and offers "Drukarki..." again.
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();
  EXPECT_TRUE(waitFor("Laser")) << screen();
  keys("Left Left Enter");
  ASSERT_TRUE(waitFor("Ustawianie warunków")) << screen();
  keys("4");
  const std::vector<std::string> jobs = jobsIn(laserJobs, 3);
  ASSERT_EQ(jobs.size(), 3u) << screen() << cups.log();
  EXPECT_NE(kvor_test::PrivateCups::pdfText(jobs[2]).find("Cennik detaliczny"), std::string::npos);
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("Drukarki...")) << screen();
  keys("Z");
  ASSERT_TRUE(waitFor("0 Zakończenie pracy modułu")) << screen();
  ASSERT_NO_FATAL_FAILURE(endProgram());
}

}  // namespace
