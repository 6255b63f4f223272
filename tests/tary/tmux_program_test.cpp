// The real program in a real 80 x 25 terminal (tmux) on a fresh demo installation: start to the
// data-set choice, main menu, into the administration menu, out through the end question with exit code 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "db/table.h"
#include "os/path_mapper.h"
#include "rt/strings.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

class TmuxProgram : public kvor_test::TmuxTest {
 protected:
  // Lays out a fresh demo installation and starts the program on it; the shell reports its exit code
  // and whether the terminal was put back (the "$" is escaped from the shell that runs tmux).
  void startOnDemo() {
    if (demo_.empty()) layOutDemo();
    startOn(demo_);
  }
  // The administrator's login and the first of the demo's data sets, up to the main menu.
  void enterAsAdministrator() {
    ASSERT_TRUE(waitFor("Podaj identyfikator")) << screen();
    keys("ADMIN Enter");
    ASSERT_TRUE(waitFor("Wybierz zestaw danych")) << screen();
    keys("Enter");
    ASSERT_TRUE(waitFor("A Administracja")) << screen();
  }
  // From a register's action bar: "Zakończ", then the main menu's Esc and the end question, up to
  // the exit code 0.
  void leaveRegisterAndEnd() {
    keys("Z");
    ASSERT_TRUE(waitFor("0 Zakończenie pracy modułu")) << screen();
    keys("Escape");
    ASSERT_TRUE(waitFor("Koniec pracy modułu TARVIK ?")) << screen();
    keys("T");
    ASSERT_TRUE(waitFor("EXIT=0")) << screen();
  }
  void layOutDemo() {
    std::string demo = (dir_ / "demo").string();
    ASSERT_EQ(std::system((std::string(KVOR_WTARY_DEMO) + " " + demo).c_str()), 0);
    demo_ = demo;
  }
  // The exit code is the program's: "$?" is escaped from the shell that hands the command to tmux.
  void startOn(const std::string& root) {
    std::string command =
        "cd " + root + " && KVOR_ROOT=" + root + " TERM=xterm-256color " + KVOR_WTARY + " 2>" +
        (dir_ / "stderr.txt").string() +
        "; echo EXIT=\\$?; stty -a | grep -q -- -icanon && echo TTY=RAW || echo TTY=COOKED; sleep 60";
    start(command);
  }
  bool waitGone(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (screen().find(text) == std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string errorOutput() {
    std::ifstream in(dir_ / "stderr.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string demo_;  // the demo installation's folder
};

TEST_F(TmuxProgram, StartsAdministersAndEndsWithExitCodeZero) {
  startOnDemo();

  ASSERT_TRUE(waitFor("Podaj identyfikator")) << screen();
  keys("ADMIN Enter");
  ASSERT_TRUE(waitFor("Wybierz zestaw danych")) << screen();
  EXPECT_NE(screen().find("Cennik demonstracyjny"), std::string::npos) << screen();
  EXPECT_NE(screen().find("Cennik hurtowy"), std::string::npos) << screen();
  keys("Down Enter");
  ASSERT_TRUE(waitFor("A Administracja")) << screen();
  EXPECT_NE(line(1).find("Cennik hurtowy"), std::string::npos) << screen();
  EXPECT_EQ(line(0).substr(0, 7), "TARVIK ");
  EXPECT_NE(line(0).find("Moduł naliczania cen  wersja 765.003"), std::string::npos) << screen();
  EXPECT_EQ(line(4),
            "  ║ 0 Zakoń"
            "czenie pracy modułu            ║");
  EXPECT_NE(screen().find("Poziom uprawnień: 0"), std::string::npos) << screen();

  keys("A");
  ASSERT_TRUE(waitFor("Administracja systemu")) << screen();
  EXPECT_NE(line(12).find("0 Powrót"), std::string::npos) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("Moduł naliczania cen  wersja")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("Koniec pracy modułu TARVIK ?")) << screen();
  keys("T");
  ASSERT_TRUE(waitFor("EXIT=0")) << screen();
  EXPECT_TRUE(fs::exists(fs::path(demo_) / "LAST_TRC.CFG"));
}

// A bank dictionary added to the installation (its name in any letter case) is read at start
// without a word: the login and the main menu come as always.
TEST_F(TmuxProgram, ABankDictionaryInTheInstallationLoadsWithoutAMessage) {
  layOutDemo();
  std::ofstream(fs::path(demo_) / "QZ" / "INSTAL" / "stdbank.cfg", std::ios::binary)
      << "A2 A2 C6 102010A2 C9 MulticashC0 A2 C6 105000A2 C8 INTEGRUMC0 ";
  startOnDemo();
  ASSERT_NO_FATAL_FAILURE(enterAsAdministrator());
  EXPECT_EQ(screen().find("Naciśnij ENTER"), std::string::npos) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("Koniec pracy modułu TARVIK ?")) << screen();
  keys("T");
  ASSERT_TRUE(waitFor("EXIT=0")) << screen();
  EXPECT_EQ(errorOutput(), "");
}

TEST_F(TmuxProgram, GroupsUstawReordersTheCompositionWithABlockMove) {
  startOnDemo();
  ASSERT_NO_FATAL_FAILURE(enterAsAdministrator());
  keys("4");
  ASSERT_TRUE(waitFor("Definiowanie grup w cenniku")) << screen();
  keys("U");  // "Ustaw" on the first group, A0 (A001, A002)
  ASSERT_TRUE(waitFor("Wg Indeksu")) << screen();
  // The edited group is shown beside the list's key hint, and the highlighted item's name on the
  // bottom row leaves the help key whole.
  EXPECT_TRUE(waitFor("Grupa:A0")) << screen();
  for (int i = 0; i < 200 && line(24).find("Wiertarka") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_NE(line(24).find("Wiertarka udarowa 600W"), std::string::npos) << screen();
  EXPECT_NE(line(24).find("F1-POMOC"), std::string::npos) << screen();
  // Waits until the left window's row shows the index (after its frame and the highlight mark).
  auto waitForRow = [this](int row, const char* index) {
    for (int i = 0; i < 200 && line(row).substr(0, 20).find(index) != 4; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return line(row).substr(0, 20).find(index) == 4;
  };
  keys("Down Down Insert");  // B001 joins at the group's head; the highlight goes on to B002
  keys("Insert");
  ASSERT_TRUE(waitFor("B002          Zestaw")) << screen();
  keys("Tab");
  ASSERT_TRUE(waitForRow(6, "B001")) << screen();
  ASSERT_TRUE(waitForRow(8, "A001")) << screen();
  // A001 and A002 marked as a block and moved before B001.
  keys("Down C-b Down C-b Up Up Up");
  ASSERT_TRUE(waitFor("\u25ba")) << screen();
  keys("Enter Up Up");
  ASSERT_TRUE(waitForRow(6, "A001")) << screen();
  const char* expected[] = {"A001", "A002", "B001", "B002"};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(waitForRow(6 + i, expected[i])) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("Szukaj Następny")) << screen();
  keys("Z");
  ASSERT_TRUE(waitFor("A Administracja")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("Koniec pracy modułu TARVIK ?")) << screen();
  keys("T");
  ASSERT_TRUE(waitFor("EXIT=0")) << screen();
}

TEST_F(TmuxProgram, ClerkIsRefusedAWrongPasswordAndThenSeesLevelFiveMenus) {
  startOnDemo();

  ASSERT_TRUE(waitFor("Podaj identyfikator")) << screen();
  keys("KASIA Enter");
  ASSERT_TRUE(waitFor("KASIA podaj hasło")) << screen();
  keys("zle Enter");
  ASSERT_TRUE(waitFor("Podałeś błędne dane !")) << screen();
  EXPECT_EQ(screen().find("zle"), std::string::npos);  // the password never shows
  keys("Enter");
  ASSERT_TRUE(waitFor("Podaj identyfikator")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("KASIA podaj hasło")) << screen();
  keys("cennik Enter");
  ASSERT_TRUE(waitFor("1 Obsługa cennika")) << screen();
  EXPECT_NE(screen().find("Poziom uprawnień: 5"), std::string::npos) << screen();
  EXPECT_EQ(screen().find("2 Przeniesienie"), std::string::npos) << screen();
  EXPECT_EQ(screen().find("3 Pobranie"), std::string::npos) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("Koniec pracy modułu TARVIK ?")) << screen();
  keys("T");
  ASSERT_TRUE(waitFor("EXIT=0")) << screen();
}

TEST_F(TmuxProgram, APriceEditedInAColumnViewReachesThePriceListFile) {
  startOnDemo();
  ASSERT_NO_FATAL_FAILURE(enterAsAdministrator());
  keys("1");
  ASSERT_TRUE(waitFor("Zakończ")) << screen();
  keys("F2");
  ASSERT_TRUE(waitFor("Podaj grupę indeksów")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Cena wal.")) << screen();
  EXPECT_NE(line(0).find("Ceny zakupu"), std::string::npos) << screen();
  // Nothing of the register's calculation sheet stays under the list.
  EXPECT_EQ(screen().find("KOSZTY DODATKOWE"), std::string::npos) << screen();
  keys("Right");
  ASSERT_TRUE(waitFor("Wprowadź cenę walutową")) << screen();
  keys("Enter C-y 5 0 Enter");
  // Enter leaves the field for the next one.
  ASSERT_TRUE(waitFor("Wprowadź kod waluty")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("Wiertarka udarowa 600W")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("Zakończ")) << screen();
  ASSERT_NO_FATAL_FAILURE(leaveRegisterAndEnd());
  os::setRoot(demo_);
  auto prices = db::Table::open("\\QZ\\TARVIK\\CE.DBF");
  ASSERT_TRUE(prices);
  prices->goTo(1);
  EXPECT_EQ(prices->get(prices->fieldIndex("SWW")).text().substr(0, 4), "A001");
  EXPECT_DOUBLE_EQ(prices->get(prices->fieldIndex("CENA_WAL")).num(), 50);
  // 50 EUR at the rate 4.30.
  EXPECT_DOUBLE_EQ(prices->get(prices->fieldIndex("CENA_ZL")).num(), 215);
}

// The value of a field in the record of the index, read from the demo's file.
rt::Value demoField(const char* path, const char* index, const char* field) {
  auto t = db::Table::open(path);
  for (t->goTop(); !t->eof(); t->skip(1))
    if (std::string(t->get(t->fieldIndex("SWW")).text()).starts_with(index))
      return t->get(t->fieldIndex(field));
  return {};
}

TEST_F(TmuxProgram, SalePricesGoToTheCardFileAndANewCardItemComesIntoThePriceList) {
  layOutDemo();
  os::setRoot(demo_);
  {
    auto prices = db::Table::open("\\QZ\\TARVIK\\CE.DBF", db::OpenOptions{false, false});
    ASSERT_TRUE(prices);
    for (prices->goTop(); !prices->eof(); prices->skip(1))
      if (std::string(prices->get(prices->fieldIndex("SWW")).text()).starts_with("A001"))
        prices->put(prices->fieldIndex("CENAD"), rt::Value(311.0, 2));
    prices->close();
  }
  startOn(demo_);
  enterAsAdministrator();

  // To the card file: the retail price (the tenth pair) chosen, then every item.
  keys("2");
  ASSERT_TRUE(waitFor("3 Wybór pól do przeniesienia")) << screen();
  keys("3");
  ASSERT_TRUE(waitFor("Pole z Cennika")) << screen();
  for (int i = 0; i < 9; ++i) keys("Down");
  keys("Enter Escape");
  ASSERT_TRUE(waitFor("3 Wybór pól do przeniesienia")) << screen();
  keys("1");
  ASSERT_TRUE(waitFor("Podaj grupę indeksów")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Kontynuacja")) << screen();
  EXPECT_NE(screen().find("detaliczna"), std::string::npos) << screen();
  keys("K");
  ASSERT_TRUE(waitFor("Naciśnij dowolny klawisz...")) << screen();
  EXPECT_NE(screen().find("Przeniesiono pozycji     1/5"), std::string::npos) << screen();
  keys("Enter");
  // The main menu stays visible under the transfer's menu: each step waits for the last one to go.
  ASSERT_TRUE(waitForGone("Naciśnij dowolny klawisz...")) << screen();
  ASSERT_TRUE(waitFor("3 Wybór pól do przeniesienia")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("3 Wybór pól do przeniesienia")) << screen();

  // Into the price list: the name (third pair) and the retail price (tenth) of the missing items.
  keys("3");
  ASSERT_TRUE(waitFor("3 Wybór pól do przeniesienia")) << screen();
  keys("3");
  ASSERT_TRUE(waitFor("Pole z Kartoteki")) << screen();
  keys("Down Down Enter");
  for (int i = 0; i < 7; ++i) keys("Down");
  keys("Enter Escape");
  ASSERT_TRUE(waitFor("3 Wybór pól do przeniesienia")) << screen();
  keys("1");
  ASSERT_TRUE(waitFor("Podaj grupę indeksów")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Naciśnij dowolny klawisz...")) << screen();
  EXPECT_NE(screen().find("w tym dopisano     1"), std::string::npos) << screen();
  keys("Enter");
  // The main menu stays visible under the transfer's menu: each step waits for the last one to go.
  ASSERT_TRUE(waitForGone("Naciśnij dowolny klawisz...")) << screen();
  ASSERT_TRUE(waitFor("3 Wybór pól do przeniesienia")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("3 Wybór pól do przeniesienia")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("Koniec pracy modułu TARVIK ?")) << screen();
  keys("T");
  ASSERT_TRUE(waitFor("EXIT=0")) << screen();

  os::setRoot(demo_);
  EXPECT_EQ(demoField("\\QZ\\GM\\KC.DBF", "A001", "CENAD").num(), 311.0);
  EXPECT_EQ(rt::TRIM(demoField("\\QZ\\TARVIK\\CE.DBF", "D001", "NAZWA").textOr()),
            "Poziomica aluminiowa 60cm");
  EXPECT_EQ(demoField("\\QZ\\TARVIK\\CE.DBF", "D001", "CENAD").num(), 39.9);
}

// A damaged copy of the demo: what the real program shows, and the exit code it ends with.
struct DamagedDemo {
  const char* name;
  void (*damage)(const std::string& demo);
  std::vector<const char*> shown;  // UTF-8, each answered by Enter
  const char* errorOutput;         // UTF-8, a part of what the program writes to the error output
};

void deactivateEveryUser(const std::string& demo) {
  os::setRoot(demo);
  auto users = db::Table::open("\\QZ\\INSTAL\\UZYTK.DBF", db::OpenOptions{false, false});
  ASSERT_TRUE(users);
  for (uint32_t r = 1; r <= users->recCount(); ++r) {
    users->goTo(r);
    users->put(users->fieldIndex("AKTYWNY"), rt::Value(false));
  }
  users->close();
}

class TmuxDamagedDemo : public TmuxProgram, public ::testing::WithParamInterface<DamagedDemo> {};

TEST_P(TmuxDamagedDemo, ShowsWhatIsWrongAndEndsWithExitCodeOne) {
  const DamagedDemo& c = GetParam();
  layOutDemo();
  c.damage(demo_);
  startOn(demo_);
  for (const char* text : c.shown) {
    ASSERT_TRUE(waitFor(text)) << screen();
    keys("Enter");
  }
  ASSERT_TRUE(waitFor("EXIT=1")) << screen();
  EXPECT_NE(errorOutput().find(c.errorOutput), std::string::npos) << errorOutput();
}

const DamagedDemo kDamagedDemos[] = {
    {"NoInstallation",
     [](const std::string& demo) { fs::remove_all(fs::path(demo) / "QZ"); },
     {"Nie znaleziono instalacji programu w folderze:"},
     "wtary-demo FOLDER"},
    {"UsersTableMissing",
     [](const std::string& demo) { fs::remove(fs::path(demo) / "QZ" / "INSTAL" / "UZYTK.DBF"); },
     {"UZYTK.DBF", "Brak zbioru użytkowników:"},
     "QZ/INSTAL/UZYTK.DBF"},
    {"NoActiveUser", deactivateEveryUser, {"nie ma żadnego aktywnego użytkownika"}, "QZ/INSTAL/UZYTK.DBF"},
};

INSTANTIATE_TEST_SUITE_P(RealProgram, TmuxDamagedDemo, ::testing::ValuesIn(kDamagedDemos),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TmuxProgram, F1ShowsTheMenusHelpTextFromTheHelpTable) {
  startOnDemo();
  ASSERT_NO_FATAL_FAILURE(enterAsAdministrator());
  keys("Down");
  ASSERT_TRUE(waitFor("Wybierz pozycję strzałkami i naciśnij Enter")) << screen();
  EXPECT_NE(line(24).find(" F1-POMOC"), std::string::npos) << screen();
  keys("F1");
  ASSERT_TRUE(waitFor("P O M O C")) << screen();
  EXPECT_NE(screen().find("Menu modułu cen"), std::string::npos) << screen();
  // The key help of the main menu, spliced in from the help dictionary.
  EXPECT_NE(screen().find("Program TARVIK służ"), std::string::npos) << screen();
  EXPECT_NE(line(24).find("Strzałki - przewijanie, Esc - wyjście"), std::string::npos) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("A Administracja")) << screen();
  EXPECT_EQ(screen().find("P O M O C"), std::string::npos) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("Koniec pracy modułu TARVIK ?")) << screen();
  keys("T");
  ASSERT_TRUE(waitFor("EXIT=0")) << screen();
}

TEST_F(TmuxProgram, DamagedHelpTextEndsWithTheReportAndANonZeroExit) {
  layOutDemo();
  // The help texts' memo file cut back to its header: a help look-up reads past its end.
  fs::resize_file(fs::path(demo_) / "QZ" / "INSTAL" / "KVORHELP.DBT", 512);
  startOnDemo();
  // The login's identifier looks its help text up first: the damage shows there.
  ASSERT_TRUE(waitFor("przekaż do firmy KvorPlus")) << screen();
  EXPECT_NE(screen().find("Blok memo poza końcem zbioru"), std::string::npos) << screen();
  keys("K");
  ASSERT_TRUE(waitFor("EXIT=2")) << screen();
  ASSERT_TRUE(waitFor("TTY=COOKED")) << screen();
  // The report names where it happened: the help look-up the login ran, inside the module's start.
  os::setRoot(demo_);
  auto log = db::Table::open("\\QZ\\INSTAL\\ERRORLOG.DBF", db::OpenOptions{});
  ASSERT_TRUE(log);
  ASSERT_EQ(log->recCount(), 1u);
  log->goTo(1);
  const std::string location(log->get(log->fieldIndex("LOCATION")).textOr());
  EXPECT_TRUE(location.starts_with("GETHELPITEM(")) << location;
  const std::string memo(log->get(log->fieldIndex("MEMO")).textOr());
  EXPECT_NE(memo.find("CallStack:\r\n  0. GETHELPITEM ("), std::string::npos) << memo;
  EXPECT_NE(memo.find("  1. TARY        ("), std::string::npos) << memo;
  log->close();
  std::ifstream err(dir_ / "stderr.txt");
  std::string message((std::istreambuf_iterator<char>(err)), {});
  EXPECT_NE(message.find("Blok memo poza końcem zbioru"), std::string::npos) << message;
}

// The price list's F8 and Shift+F8 over the index group "A" of the demo, then the DBF as the
// formulas give it.  A001: 45.00 EUR at 4.30 = 193.50; duty 10 % 19.35, import tax 5 % of 212.85
// 10.64, transport 2.50 x 2.1 kg 5.25, other 1 % 1.94: 230.68; commission 30 %: net 329.54, gross
// with VAT 23 % 405.33.  A002: 32.50 EUR = 139.75; 13.98, 7.69, 4.75, 1.40: 167.57; net 239.39,
// gross 294.45.  The move puts the suggested (gross) price into CENAD and its net into CENADB.
TEST_F(TmuxProgram, GroupRecalculationAndMoveOfSuggestedPricesWriteTheFormulasPrices) {
  startOnDemo();
  ASSERT_NO_FATAL_FAILURE(enterAsAdministrator());
  keys("1");
  ASSERT_TRUE(waitFor("Zakończ")) << screen();
  keys("F8");
  ASSERT_TRUE(waitFor("Podaj grupę indeksów")) << screen();
  keys("A Enter");
  // The closing messages go by themselves.
  ASSERT_TRUE(waitFor("Przeliczone i zapisane: 2")) << screen();
  ASSERT_TRUE(waitGone("Przeliczone i zapisane")) << screen();
  keys("S-F8");
  ASSERT_TRUE(waitFor("Podaj grupę indeksów")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Czy na pewno chcesz")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Zmienione: 2")) << screen();
  ASSERT_TRUE(waitGone("Zmienione")) << screen();
  ASSERT_NO_FATAL_FAILURE(leaveRegisterAndEnd());

  os::setRoot(demo_);
  auto prices = db::Table::open("\\QZ\\TARVIK\\CE.DBF", db::OpenOptions{false, true});
  ASSERT_TRUE(prices);
  struct Expected {
    const char* index;
    double total, suggested, gross, net;
  };
  const Expected expected[] = {{"A001", 230.68, 405.33, 405.33, 329.54},
                               {"A002", 167.57, 294.45, 294.45, 239.39},
                               {"B001", 18.40, 0, 29.90, 0}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.index);
    bool found = false;
    for (uint32_t r = 1; r <= prices->recCount() && !found; ++r) {
      prices->goTo(r);
      if (rt::Value(prices->get(prices->fieldIndex("SWW"))).textOr().rfind(e.index, 0) != 0) continue;
      found = true;
      auto number = [&](const char* field) { return prices->get(prices->fieldIndex(field)).numOr(); };
      EXPECT_DOUBLE_EQ(number("CENAZA"), e.total);
      EXPECT_DOUBLE_EQ(number("CENA_SUG"), e.suggested);
      EXPECT_DOUBLE_EQ(number("CENAD"), e.gross);
      EXPECT_DOUBLE_EQ(number("CENADB"), e.net);
    }
    EXPECT_TRUE(found);
  }
}

// The sales view's group keys set the list up again over the chosen group: the bottom row then
// carries the highlighted product's name beside the help line's "F1-POMOC", as when the view opened.
TEST_F(TmuxProgram, AColumnViewKeepsItsHelpLineAfterItsGroupKeys) {
  startOnDemo();
  ASSERT_NO_FATAL_FAILURE(enterAsAdministrator());
  keys("1");
  ASSERT_TRUE(waitFor("Zakończ")) << screen();
  keys("F3");
  ASSERT_TRUE(waitFor("Podaj grupę indeksów")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Cena sprz.")) << screen();
  ASSERT_TRUE(waitForLine(24, "F1-POMOC")) << screen();
  struct Case {
    const char* key;
    const char* group;   // typed into the question of the index group
    const char* ending;  // what ends the operation once it shows
    const char* then;    // the key that ends it
    const char* name;    // the first product of the group, highlighted afterwards
  };
  const Case cases[] = {
      {"F8", "A Enter", "Przeliczone i zapisane: 2", "", "Wiertarka udarowa 600W"},
      {"F7", "B Enter", "", "", "Młotek stolarski 500g"},
      {"F6", "C Enter", "Powrót", "Escape", "Latarka LED akumulatorowa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    keys(c.key);
    ASSERT_TRUE(waitFor("Podaj grupę indeksów")) << screen();
    keys(c.group);
    if (*c.ending) {
      ASSERT_TRUE(waitFor(c.ending)) << screen();
      if (*c.then) keys(c.then);
      ASSERT_TRUE(waitForGone(c.ending)) << screen();
    }
    ASSERT_TRUE(waitForLine(24, c.name)) << screen();
    EXPECT_NE(line(24).find("F1-POMOC"), std::string::npos) << screen();
  }
  keys("Escape");
  ASSERT_TRUE(waitFor("Zakończ")) << screen();
  ASSERT_NO_FATAL_FAILURE(leaveRegisterAndEnd());
}

// The demo's clerk in two terminals, then her terminal closed under the program (tmux kill-session)
// as a user closes a window: the second login is refused while the first works; the closed one
// leaves no login record, exits with 3 and lets her log in again at once.  The shell of the first
// terminal outlives the hang-up only to note the exit code.
TEST_F(TmuxProgram, OneUserInTwoTerminalsAndATerminalClosedUnderTheProgram) {
  layOutDemo();
  const fs::path users = fs::path(demo_) / ".registry" / "HKCU" / "SOFTWARE" / "WINKVOR" / "SHELL" / "USERS";
  auto loginRecords = [&users] {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(users, ec))
      if (e.path().filename().string().rfind("=8-", 0) == 0) ++n;
    return n;
  };
  auto program = [this](const std::string& session, const std::string& tail) {
    kvor_test::runCommand(tmux("new-session -d -s " + session + " -x 80 -y 25 \"sh -c '" + "trap : HUP; cd " +
                               demo_ + " && KVOR_ROOT=" + demo_ + " TERM=xterm-256color " + KVOR_WTARY +
                               " 2>" + (dir_ / (session + ".err")).string() + "; " + tail + "'\""));
  };
  auto screenOf = [this](const std::string& session) {
    return kvor_test::runCommand(tmux("capture-pane -p -t " + session));
  };
  auto waitOn = [&screenOf](const std::string& session, const std::string& text) {
    for (int i = 0; i < 300; ++i) {
      if (screenOf(session).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  auto loginAsClerk = [&](const std::string& session) {
    EXPECT_TRUE(waitOn(session, "Podaj identyfikator")) << screenOf(session);
    kvor_test::runCommand(tmux("send-keys -t " + session + " KASIA Enter"));
    EXPECT_TRUE(waitOn(session, "KASIA podaj hasło")) << screenOf(session);
    kvor_test::runCommand(tmux("send-keys -t " + session + " cennik Enter"));
  };

  program("t", "echo \\$? > " + (dir_ / "t.exit").string() + "; sleep 60");
  loginAsClerk("t");
  ASSERT_TRUE(waitOn("t", "0 Zakończenie pracy modułu")) << screenOf("t");
  EXPECT_EQ(loginRecords(), 1);

  program("u", "echo EXIT=\\$?; sleep 60");
  loginAsClerk("u");
  ASSERT_TRUE(waitOn("u", "Błąd podczas logowania. Prawdopodobnie użytkownik już pracuje.")) << screenOf("u");
  kvor_test::runCommand(tmux("send-keys -t u Enter"));
  ASSERT_TRUE(waitOn("u", "Podaj identyfikator")) << screenOf("u");
  kvor_test::runCommand(tmux("send-keys -t u Escape"));
  ASSERT_TRUE(waitOn("u", "Nie zalogowano użytkownika")) << screenOf("u");
  kvor_test::runCommand(tmux("send-keys -t u Enter"));
  ASSERT_TRUE(waitOn("u", "EXIT=1")) << screenOf("u");
  EXPECT_EQ(loginRecords(), 1);

  kvor_test::runCommand(tmux("kill-session -t t"));
  std::string exitCode;
  for (int i = 0; i < 300 && exitCode.empty(); ++i) {
    std::ifstream in(dir_ / "t.exit");
    std::getline(in, exitCode);
    if (exitCode.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(exitCode, "3");
  EXPECT_EQ(loginRecords(), 0);

  program("v", "echo EXIT=\\$?; sleep 60");
  loginAsClerk("v");
  ASSERT_TRUE(waitOn("v", "0 Zakończenie pracy modułu")) << screenOf("v");
  EXPECT_EQ(screenOf("v").find("Prawdopodobnie"), std::string::npos);
  kvor_test::runCommand(tmux("send-keys -t v Escape"));
  ASSERT_TRUE(waitOn("v", "Koniec pracy modułu TARVIK ?")) << screenOf("v");
  kvor_test::runCommand(tmux("send-keys -t v T"));
  ASSERT_TRUE(waitOn("v", "EXIT=0")) << screenOf("v");
  EXPECT_EQ(loginRecords(), 0);
}

}  // namespace
