// The price list's archive and restore in the real program (tmux) on a fresh demo installation, as a
// user runs them from the file-operations menu: the archive on drive A is checked and unpacked by the
// tests' own reader, and after the tables were damaged the restore brings back what was archived.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TmuxArchive : public kvor_test::TmuxTest {
 protected:
  // What python3-dbfread reads of a table: its records' values, one line per record.
  std::string dbfRecords(const fs::path& table) {
    const fs::path out = dir_ / "records.txt";
    const std::string command =
        "/usr/bin/python3 -c \"import dbfread,sys; "
        "[print(list(r.values())) for r in dbfread.DBF(sys.argv[1], encoding='cp852')]\" '" +
        table.string() + "' > '" + out.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << slurp(out);
    return slurp(out);
  }
};

TEST_F(TmuxArchive, PriceListArchivedOnDriveAAndRestoredAfterDamage) {
  const fs::path demo = dir_ / "demo", medium = dir_ / "medium", unpacked = dir_ / "unpacked";
  ASSERT_EQ(std::system((std::string(KVOR_WTARY_DEMO) + " " + demo.string()).c_str()), 0);
  fs::create_directories(medium);
  const fs::path prices = demo / "QZ" / "TARVIK", stock = demo / "QZ" / "GM";
  const std::string pricesBefore = slurp(prices / "CE.DBF"), groupsBefore = slurp(prices / "GRUPYCEN.DBF"),
                    ratesBefore = slurp(stock / "KURSY.DBF"), recordsBefore = dbfRecords(prices / "CE.DBF");
  start("cd " + demo.string() + " && KVOR_ROOT=" + demo.string() + " KVOR_DRIVE_A=" + medium.string() +
        " TERM=xterm-256color " + KVOR_WTARY + "; echo EXIT=\\$?; sleep 60");
  ASSERT_TRUE(waitFor("Podaj identyfikator")) << screen();
  keys("ADMIN Enter");
  ASSERT_TRUE(waitFor("Wybierz zestaw danych")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("A Administracja")) << screen();
  keys("A");
  ASSERT_TRUE(waitFor("8 Operacje na zbiorach")) << screen();
  keys("8");
  ASSERT_TRUE(waitFor("3 Archiwacja zbiorów")) << screen();
  keys("3");
  ASSERT_TRUE(waitFor("Archiwacja zestawu danych: Centrala, Cennik demonstracyjny")) << screen();
  keys("w");
  // The module's three classes of the data set, each with its description and class name.
  ASSERT_TRUE(waitFor("Wybierz grupy danych do archiwowania")) << screen();
  EXPECT_NE(screen().find("Tarvik               Tarvik"), std::string::npos) << screen();
  EXPECT_NE(screen().find("Informacje walutowe  Informacje walutowe"), std::string::npos) << screen();
  EXPECT_NE(screen().find("Magazyn - Kody       Magazyn - Kody"), std::string::npos) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("Całość")) << screen();
  keys("c");
  ASSERT_TRUE(waitFor("Podaj parametry archiwacji")) << screen();
  EXPECT_NE(screen().find("Nazwa zbioru   ARCH_CEN"), std::string::npos) << screen();
  keys("PgDn");
  ASSERT_TRUE(waitFor("Archiwacja zakończona poprawnie!")) << screen();
  keys("k");
  ASSERT_TRUE(waitForGone("Archiwacja zakończona poprawnie!")) << screen();

  const std::string reader = std::string("/usr/bin/python3 ") + KVOR_ARCHIVE_READER + " '" + medium.string() +
                             "' ARCH_CEN '" + unpacked.string() + "' > '" + (dir_ / "reader.txt").string() +
                             "' 2>&1";
  ASSERT_EQ(std::system(reader.c_str()), 0) << slurp(dir_ / "reader.txt");
  bool pricesFound = false;
  for (const auto& group : fs::directory_iterator(unpacked))
    if (fs::exists(group.path() / "CE.DBF")) {
      pricesFound = true;
      EXPECT_EQ(slurp(group.path() / "CE.DBF"), pricesBefore);
      EXPECT_EQ(slurp(group.path() / "GRUPYCEN.DBF"), groupsBefore);
    }
  EXPECT_TRUE(pricesFound) << slurp(dir_ / "reader.txt");

  // A price list changed under the program and a table gone.
  std::ofstream(prices / "CE.DBF", std::ios::binary) << pricesBefore.substr(0, pricesBefore.size() / 2);
  fs::remove(stock / "KURSY.DBF");
  keys("4");
  ASSERT_TRUE(waitFor("Wybierz napęd:")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Wybierz zbiór archiwum do odtwarzania:")) << screen();
  EXPECT_NE(screen().find("ARCH_CEN"), std::string::npos) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Odtworzyć bieżący zestaw danych?")) << screen();
  keys("t");
  ASSERT_TRUE(waitFor("Czy chcesz odtwarzać tylko niektóre grupy danych?")) << screen();
  keys("n");
  ASSERT_TRUE(waitFor("Odtwarzanie poprawne!")) << screen();
  keys("k");
  ASSERT_TRUE(waitForGone("Odtwarzanie poprawne!")) << screen();
  EXPECT_EQ(slurp(prices / "CE.DBF"), pricesBefore);
  EXPECT_EQ(slurp(stock / "KURSY.DBF"), ratesBefore);
  EXPECT_EQ(dbfRecords(prices / "CE.DBF"), recordsBefore);

  // The price list opens again on the restored table.
  keys("Escape");
  ASSERT_TRUE(waitFor("Administracja systemu")) << screen();
  keys("Escape");
  // The main menu shows behind the administration menu: wait for that one to close, or the next
  // key follows the Escape closely enough to be read as Alt+1.
  ASSERT_TRUE(waitForGone("1 Parametry systemu")) << screen();
  keys("1");
  ASSERT_TRUE(waitFor("Wiertarka udarowa 600W")) << screen();
}

}  // namespace
