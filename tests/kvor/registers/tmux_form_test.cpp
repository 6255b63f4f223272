// The header/items form in a real 80 x 25 terminal, driven as a user would: moves in both parts, F2,
// append, update and delete of items, a filter of the documents under "Różne", "Wydrukuj" to the
// preview and to a print file; afterwards another program's reader of the tables sees the changes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "rt/codepage852.h"
#include "support/tmux_session.h"

namespace {

using FormInTmux = kvor_test::TmuxTest;

std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every record of a table as another program reads it: "NR|POZ|..." per line, deleted records
// left out.
std::string readByDbfread(const std::filesystem::path& table) {
  const std::string script =
      "import sys, dbfread\n"
      "for r in dbfread.DBF(sys.argv[1], encoding=\"cp852\", char_decode_errors=\"strict\"):\n"
      "    print(\"|\".join(str(v).strip() for v in r.values()))\n";
  const std::filesystem::path file = table.parent_path() / "read.py";
  std::ofstream(file) << script;
  return kvor_test::runCommand("/usr/bin/python3 " + file.string() + " " + table.string() + " 2>&1");
}

TEST_F(FormInTmux, DocumentsAndTheirItems) {
  if (std::system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-dbfread is not installed";
  const std::filesystem::path data = dir_ / "data";
  std::filesystem::create_directories(data);
  start("cd " + data.string() + " && " + KVOR_REGISTER_DEMO + " " + data.string() +
        " form WYDRUK.PRN; echo KONIEC=$?; sleep 30");
  ASSERT_TRUE(
      waitForLine(2, "Szukaj Następny Poprzedni Dopisz Aktualizuj Kasuj Różne Wydrukuj F-spec Zakończ"))
      << screen();
  ASSERT_TRUE(waitForLine(4, "Nr: 001")) << screen();
  ASSERT_TRUE(waitForLine(8, "> 01  Jabłka             10")) << screen();

  keys("Down");  // the items
  ASSERT_TRUE(waitForLine(9, "> 02  Gruszki             5")) << screen();
  keys("n");  // "Następny": the next document with its items
  ASSERT_TRUE(waitForLine(4, "Nr: 002")) << screen();
  ASSERT_TRUE(waitForLine(8, "> 01  Buraki             20")) << screen();
  ASSERT_TRUE(waitForLine(9, "  02  Cebula              8")) << screen();
  keys("F2");  // the documents are the active part; the items follow their moves
  ASSERT_TRUE(waitForGone("> 01  Buraki")) << screen();
  keys("Down");
  ASSERT_TRUE(waitForLine(4, "Nr: 003")) << screen();
  ASSERT_TRUE(waitForLine(8, "01  Daktyle             1")) << screen();
  EXPECT_EQ(line(9).find("Cebula"), std::string::npos) << screen();
  keys("F2");
  ASSERT_TRUE(waitForLine(8, "> 01  Daktyle             1")) << screen();

  keys("d");  // "Dopisz": a new item, then Esc ends the appending
  ASSERT_TRUE(waitForLine(2, "Esc - rezygnacja z dopisywania")) << screen();
  keys("C-y 02 Enter C-y Figi Enter C-y 4 Enter");
  ASSERT_TRUE(waitForLine(9, "02  Figi                4")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForLine(2, "Szukaj Następny")) << screen();
  ASSERT_TRUE(waitFor("02  Figi                4")) << screen();

  keys("Home a");  // "Aktualizuj" the first item
  ASSERT_TRUE(waitForLine(2, "Esc - rezygnacja z aktualizacji")) << screen();
  keys("Enter C-y Daktyle\\ suszone Enter C-y 3 Enter");
  ASSERT_TRUE(waitForLine(2, "Szukaj Następny")) << screen();
  ASSERT_TRUE(waitForLine(8, "01  Daktyle suszone     3")) << screen();

  keys("Down k");  // "Kasuj" Figi
  ASSERT_TRUE(waitFor("Kasowanie")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitForGone("Figi")) << screen();
  ASSERT_TRUE(waitForLine(8, "> 01  Daktyle suszone     3")) << screen();

  keys("F2 r");  // "Różne" of the documents: a filter
  ASSERT_TRUE(waitFor("Filtr")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Wprowadź warunek filtru")) << screen();
  keys("C-y");
  keys("-l 'NR<\"002\"'");
  keys("Enter");
  ASSERT_TRUE(waitForLine(4, "Nr: 001")) << screen();
  ASSERT_TRUE(waitForLine(8, "01  Jabłka             10")) << screen();
  keys("F2");
  ASSERT_TRUE(waitForLine(8, "> 01  Jabłka             10")) << screen();

  keys("w");  // "Wydrukuj": the items of the document to the screen
  ASSERT_TRUE(waitFor("Ekran  Drukarka  Zbiór")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Przeglądanie zbioru")) << screen();
  EXPECT_TRUE(waitFor("01 Jabłka             10")) << screen();
  EXPECT_TRUE(waitFor("03 Śliwki              7")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("Przeglądanie zbioru")) << screen();
  ASSERT_TRUE(waitFor("Ekran  Drukarka  Zbiór")) << screen();
  keys("Right Right Enter");  // and into the print file
  std::string printed;
  for (int i = 0; i < 200 && printed.find(rt::utf8ToCp852("03 Śliwki")) == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    printed = fileText(data / "WYDRUK.PRN");
  }
  EXPECT_NE(printed.find(rt::utf8ToCp852("PO NAZWA           ILOSC\r\n01 Jabłka             10\r\n"
                                         "02 Gruszki             5\r\n03 Śliwki              7\r\n")),
            std::string::npos)
      << printed;
  keys("Escape");
  ASSERT_TRUE(waitForGone("Ekran  Drukarka  Zbiór")) << screen();
  ASSERT_TRUE(waitForLine(2, "Szukaj Następny")) << screen();

  keys("z");  // "Zakończ"
  ASSERT_TRUE(waitFor("Formularz zamknięty")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("KONIEC=0")) << screen();

  EXPECT_EQ(readByDbfread(data / "DOK.DBF"), "001|Dostawa owoców\n002|Dostawa warzyw\n003|Zwrot\n");
  EXPECT_EQ(readByDbfread(data / "POZ.DBF"),
            "001|01|Jabłka|10\n001|02|Gruszki|5\n001|03|Śliwki|7\n002|01|Buraki|20\n002|02|Cebula|8\n"
            "003|01|Daktyle suszone|3\n");
}

}  // namespace
