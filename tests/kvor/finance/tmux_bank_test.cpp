// The bank dictionary's editor and the transfer-order editor in a real 80 x 25 terminal, driven as a
// user would through the bank demo program.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "rt/codepage852.h"
#include "support/tmux_session.h"
#include "transfer_fixture.h"

namespace {

using BankInTmux = kvor_test::TmuxTest;

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST_F(BankInTmux, TheEditorAddsChangesAndRemovesBanksAndWritesThemOnEnter) {
  const std::string data = (dir_ / "data").string();
  std::filesystem::create_directories(data);
  start(std::string(KVOR_BANK_DEMO) + " " + data + " slownik; echo EXIT=\\$?; sleep 60");
  ASSERT_TRUE(waitFor("Standardy konwersji")) << screen();
  EXPECT_NE(screen().find("Ins-dopisanie Del-usunięcie Alt+P-zmiana   Enter-wyjście z zapisem"),
            std::string::npos)
      << screen();
  EXPECT_NE(screen().find("Bez              konwersji"), std::string::npos) << screen();

  // A bank of Multicash with an export directory.
  keys("Insert");
  ASSERT_TRUE(waitFor("Przypisanie standardu")) << screen();
  keys("102010 Enter Space");
  ASSERT_TRUE(waitFor("MultiCash\"PL\"")) << screen();
  keys("Down Enter Down 'C:\\EKSPORT' Enter Enter");
  ASSERT_TRUE(waitFor("102010           Multicash C:\\EKSPORT")) << screen();
  EXPECT_EQ(screen().find("Bez "), std::string::npos) << screen();  // the placeholder went

  // INTEGRUM, the 23rd standard, without a directory.
  keys("Insert");
  ASSERT_TRUE(waitFor("Przypisanie standardu")) << screen();
  keys("105000 Enter Space");
  ASSERT_TRUE(waitFor("NOVUM-Bank")) << screen();
  for (int i = 0; i < 22; ++i) keys("Down");
  keys("Enter Down Enter Enter");
  ASSERT_TRUE(waitFor("105000            INTEGRUM")) << screen();

  // The same bank again is questioned; declined, the field cannot be left, so the dialog is left.
  keys("Insert");
  ASSERT_TRUE(waitFor("Przypisanie standardu")) << screen();
  keys("102010 Enter");
  ASSERT_TRUE(waitFor("Bank o numerze: 102010 ma już przypisany standard")) << screen();
  EXPECT_NE(screen().find("standard konwersji: Multicash."), std::string::npos) << screen();
  keys("Right Enter");
  ASSERT_TRUE(waitForGone("Bank o numerze")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("Przypisanie standardu")) << screen();

  // Alt+P on the first bank: the number is a label, the standard becomes MultiCash"PL".
  keys("Home M-p");
  ASSERT_TRUE(waitFor("Przypisanie standardu")) << screen();
  keys("Space");
  ASSERT_TRUE(waitFor("SoloCorporate")) << screen();
  keys("Down Enter Down Enter Enter");
  ASSERT_TRUE(waitFor("102010       MultiCash\"PL\" C:\\EKSPORT")) << screen();

  // A third bank, removed again at once with Del.
  keys("Insert");
  ASSERT_TRUE(waitFor("Przypisanie standardu")) << screen();
  keys("116000 Enter Space");
  ASSERT_TRUE(waitFor("NOVUM-Bank")) << screen();
  for (int i = 0; i < 18; ++i) keys("Down");
  keys("Enter Down Enter Enter");
  ASSERT_TRUE(waitFor("116000                BETA")) << screen();
  keys("Down Down Delete");
  ASSERT_TRUE(waitForGone("116000")) << screen();

  keys("Enter");
  ASSERT_TRUE(waitFor("EXIT=0")) << screen();
  EXPECT_EQ(slurp(dir_ / "data" / "QZ" / "INSTAL" / "STDBANK.CFG"),
            "A2 A2 C6 102010A2 C13 MultiCash\"PL\"C64 C:\\EKSPORT" + std::string(54, ' ') +
                "A2 C6 105000A2 C8 INTEGRUMC0 ");
}

TEST_F(BankInTmux, TheOrderEditorLooksUpBothSidesAndSpellsTheAmount) {
  const std::string data = (dir_ / "data").string();
  std::filesystem::create_directories(data);
  start(std::string(KVOR_BANK_DEMO) + " " + data + " przelew; echo EXIT=\\$?; sleep 60");
  ASSERT_TRUE(waitFor("Czy chcesz zmienić zawartość przelewu?")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("W ciężar rachunku             Na dobro rachunku")) << screen();
  EXPECT_NE(screen().find("Słownie: jeden tysiąc dwieście trzydzieści cztery    56/100"), std::string::npos)
      << screen();

  keys("Down Down Down Down Down Down Tab");  // the firm's accounts on its bank lines
  ASSERT_TRUE(waitFor("Wybierz rachunek bankowy:")) << screen();
  EXPECT_NE(screen().find("Nazwa banku                              Nr rachunku bankowego"),
            std::string::npos)
      << screen();
  keys("Down Enter");
  ASSERT_TRUE(waitFor("Bank: >Bank Śląski")) << screen();
  EXPECT_NE(screen().find("Konto:>10501445-55556666"), std::string::npos) << screen();

  keys("Down Down Down Down Tab");  // the contractors, from the payee's first name line
  ASSERT_TRUE(waitFor("Wykaz kontrahentów")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Hurtownia Żak Sp. z o.o.")) << screen();
  EXPECT_NE(screen().find("ING O/Katowice"), std::string::npos) << screen();

  // A new amount is spelt anew when its field is left.
  keys("Down Down Down Down Down Down Down Down Down Down Down");
  keys("C-y 15 Enter");
  ASSERT_TRUE(waitFor("Słownie: piętnaście    00/100")) << screen();
  keys("Up PageDown");  // from the amount: the button under the cursor would take PgDn as a press
  ASSERT_TRUE(waitFor("EXIT=0")) << screen();

  const std::string record = slurp(dir_ / "data" / "PRZELEW.TXT");
  EXPECT_EQ(record.substr(0, 3), "OK\n") << record;
  EXPECT_NE(record.find("Bank Śląski"), std::string::npos) << record;
  EXPECT_NE(record.find("10501445-55556666"), std::string::npos) << record;
  EXPECT_NE(record.find("Hurtownia Żak Sp. z o.o."), std::string::npos) << record;
  EXPECT_NE(record.find("\n15"), std::string::npos) << record;
}

// The three orders of one payer the e-banking writers are tested with, through the print-destination
// menu: the box form in the preview and in a print file, and "Eksport" to the payer's bank of
// STDBANK.CFG, whose MultiCash file equals the writer's golden file.
TEST_F(BankInTmux, TheOrdersGoToThePreviewToAPrintFileAndToTheirBank) {
  const std::string data = (dir_ / "data").string();
  std::filesystem::create_directories(dir_ / "data" / "QZ" / "INSTAL");
  std::filesystem::create_directories(dir_ / "data" / "EXP");
  std::ofstream(dir_ / "data" / "QZ" / "INSTAL" / "STDBANK.CFG", std::ios::binary)
      << "A1 A2 C6 12 109A2 C9 MulticashC7 C:\\EXP\\";
  start(std::string(KVOR_BANK_DEMO) + " " + data + " wydruk; echo EXIT=\\$?; sleep 60");
  ASSERT_TRUE(waitFor("Drukarki...  Eksport")) << screen();

  keys("Enter");  // "Ekran"
  ASSERT_TRUE(waitFor("P O L E C E N I E    P R Z E L E W U            [A] │  │         P")) << screen();
  EXPECT_NE(line(6).find("│  │     W ciężar rachunku        │     Na dobro rachunku        │  │     W cię│"),
            std::string::npos)
      << screen();
  EXPECT_NE(line(8).find("│  │Przedsiębiorstwo Handlowe     │Zakład Energetyczny           │  │Przedsiębi│"),
            std::string::npos)
      << screen();
  EXPECT_NE(line(20).find("│  │                               Kwota:       1234.56          │  │          │"),
            std::string::npos)
      << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("P O L E C E N I E")) << screen();
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();

  keys("Right Right Enter");  // "Zbiór"
  ASSERT_TRUE(waitFor("chcesz skierować wydruk:")) << screen();
  keys("Enter");  // the name offered, WYDRUK
  ASSERT_TRUE(waitFor("Obsługa zbiorów wydrukowych")) << screen();
  kvor::testing::expectGolden(slurp(dir_ / "data" / "WYDRUK.PRN"), "demo-three-orders.prn");

  keys("Right Right Right Right Enter");  // "Eksport"
  ASSERT_TRUE(waitFor("Adres zbioru tekstowego")) << screen();
  EXPECT_NE(screen().find("Podaj nośnik i ścieżkę:C:\\EXP\\"), std::string::npos) << screen();
  keys("Enter MTC Enter Enter");
  ASSERT_TRUE(waitFor("Poprawnie przepisano     3 przelewów.")) << screen();
  EXPECT_NE(screen().find("Zakończono eksport przelewów."), std::string::npos) << screen();
  keys("Enter");
  ASSERT_TRUE(waitForGone("Poprawnie przepisano")) << screen();
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("EXIT=0")) << screen();
  kvor::testing::expectGolden(slurp(dir_ / "data" / "EXP" / "MTC.PLI"), "multicash.pli");
}

// The same orders exported for a bank whose standard is DeutscheBank: the XML file equals the
// writer's golden file and xmllint accepts it.
TEST_F(BankInTmux, TheOrdersExportToTheDeutscheBankFile) {
  const std::string data = (dir_ / "data").string();
  std::filesystem::create_directories(dir_ / "data" / "QZ" / "INSTAL");
  std::filesystem::create_directories(dir_ / "data" / "EXP");
  std::ofstream(dir_ / "data" / "QZ" / "INSTAL" / "STDBANK.CFG", std::ios::binary)
      << "A1 A2 C6 12 109A2 C12 DeutscheBankC7 C:\\EXP\\";
  start(std::string(KVOR_BANK_DEMO) + " " + data + " wydruk; echo EXIT=\\$?; sleep 60");
  ASSERT_TRUE(waitFor("Drukarki...  Eksport")) << screen();
  keys("Right Right Right Right Right Right Enter");  // "Eksport"
  ASSERT_TRUE(waitFor("Adres zbioru tekstowego")) << screen();
  keys("Enter DB Enter Enter");
  ASSERT_TRUE(waitFor("Poprawnie przepisano     3 przelewów.")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitForGone("Poprawnie przepisano")) << screen();
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("EXIT=0")) << screen();
  const std::filesystem::path file = dir_ / "data" / "EXP" / "DB.xml";
  kvor::testing::expectGolden(slurp(file), "deutsche_bank.xml");
  EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "'").c_str()), 0);
}

}  // namespace
