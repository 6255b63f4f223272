// The print-file manager: its list lines, the list shown again after each action until Esc, viewing
// and erasing a file, and print files with awkward names or gone before they were chosen.  Its
// viewer is the registers' text viewer, which it reaches by name.
#include <gtest/gtest.h>

#include "../print/printers_fixture.h"
#include "kvor/print/print_files.h"
#include "kvor/registers/register_routines.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/routines.h"
#include "term/keys.h"

namespace kvor {
namespace {

using namespace rt::cp852_literals;
using testing::PrintersTest;

TEST(FileLine, SizesInWholeUnitsRightAligned) {
  struct Case {
    const char* name;
    std::string file;
    uint64_t size;
    std::string line;
  };
  const rt::Date day = rt::STOD("20240305");
  const Case cases[] = {
      {"empty file", "RAPORT.PRN", 0, "RAPORT.PRN      0B  24.03.05 10:20:30"},
      {"bytes below a kilobyte", "RAPORT.PRN", 1023, "RAPORT.PRN   1023B  24.03.05 10:20:30"},
      {"one kilobyte", "RAPORT.PRN", 1024, "RAPORT.PRN      1kB 24.03.05 10:20:30"},
      {"a kilobyte and a half", "RAPORT.PRN", 1536, "RAPORT.PRN      1kB 24.03.05 10:20:30"},
      {"just below a megabyte", "RAPORT.PRN", 1048575, "RAPORT.PRN   1023kB 24.03.05 10:20:30"},
      {"one megabyte", "RAPORT.PRN", 1048576, "RAPORT.PRN      1MB 24.03.05 10:20:30"},
      {"five million bytes", "RAPORT.PRN", 5000000, "RAPORT.PRN      4MB 24.03.05 10:20:30"},
      {"name padded to twelve", "A.PRN", 7, "A.PRN           7B  24.03.05 10:20:30"},
      {"longer name cut at twelve", "A.LONGEXT.PRN", 7, "A.LONGEXT.PR    7B  24.03.05 10:20:30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FILELINE(c.file, c.size, day, "10:20:30"), c.line);
  }
}

class PrintFileManager : public PrintersTest {
 protected:
  void SetUp() override {
    PrintersTest::SetUp();
    // The viewer is the registers' and reached by name, as in the program.
    registerRegisterRoutines();
  }
  void TearDown() override {
    keys().hotKeys().remove(term::K_F12);
    PrintersTest::TearDown();
  }
  // The n-th button of the chosen file's dialog.
  void button(int n) {
    for (int i = 1; i < n; ++i) script().key(term::K_RIGHT);
    script().key(term::K_ENTER);
  }
};

TEST_F(PrintFileManager, NoFilesIsToldWithTheMask) {
  put("INNY.TXT", "x");
  script().untilScreenShows("Brak zbiorów: *.PRN").key(term::K_ENTER);
  PRNVIEWPRN(rt::Value("*.PRN"));
  script().untilScreenShows("Brak zbiorów: *.prn").key(term::K_ENTER);
  PRNVIEWPRN();
}

// "Przerwij" and the viewer come back to the list with the file chosen last highlighted; "Usuń"
// erases; Esc in the list ends.
TEST_F(PrintFileManager, ListViewEraseAndBackToTheList) {
  put("A.PRN", "pierwszy\r\n");
  put("B.PRN", "Linia druga pliku B\r\n\f\rStrona 2\r\n");
  put("C.TXT", "nie wydruk");
  script()
      .untilScreenShows("Wybierz zbiór:")
      .untilScreenShows("A.PRN          10B ")
      .untilScreenShows("B.PRN          33B ")
      .key(term::K_DOWN)
      .key(term::K_ENTER)
      .untilScreenShows("Wybrany zbiór: B.PRN")
      .untilScreenShows("rozmiar: 33");
  button(4);  // Przerwij
  // The list again, B still chosen: Enter takes it.
  script().untilScreenShows("Wybierz zbiór:").key(term::K_ENTER).untilScreenShows("Wybrany zbiór: B.PRN");
  button(1);  // Przeglądaj
  script()
      .untilScreenShows("Przeglądanie zbioru: B.PRN")
      .untilScreenShows("Linia druga pliku B")
      .key(term::K_ESC)
      .untilScreenShows("Wybierz zbiór:")
      .key(term::K_ENTER)
      .untilScreenShows("Wybrany zbiór: B.PRN");
  button(2);  // Usuń
  script().untilScreenShows("Wybierz zbiór:").key(term::K_ESC);
  PRNVIEWPRN(rt::Value("*.PRN"));
  EXPECT_FALSE(os::exists("B.PRN"));
  EXPECT_TRUE(os::exists("A.PRN"));
  EXPECT_FALSE(script().shows("C.TXT"));
}

// The last file erased from the list ends the manager quietly.
TEST_F(PrintFileManager, ErasingTheLastFileEndsTheManager) {
  put("JEDYNY.PRN", "x");
  script()
      .untilScreenShows("Wybierz zbiór:")
      .key(term::K_ENTER)
      .untilScreenShows("Wybrany zbiór: JEDYNY.PRN");
  button(2);
  PRNVIEWPRN(rt::Value("*.PRN"));
  EXPECT_FALSE(os::exists("JEDYNY.PRN"));
}

// Names with quotes, blanks and Polish letters are files like any other.
TEST_F(PrintFileManager, AwkwardNames) {
  put("A \"B\" 'C'.PRN", "cudzysłowy\r\n"_cp852);
  put("ZAŻÓŁĆ.PRN"_cp852, "polskie\r\n");
  script()
      // The list cuts the name at twelve; the dialog shows it whole.
      .untilScreenShows("A \"B\" 'C'.PR   12B")
      .untilScreenShows("ZAŻÓŁĆ.PRN      9B")
      .key(term::K_ENTER)
      .untilScreenShows("Wybrany zbiór: A \"B\" 'C'.PRN");
  button(1);
  script()
      .untilScreenShows("Przeglądanie zbioru: A \"B\" 'C'.PRN")
      .untilScreenShows("cudzysłowy")
      .key(term::K_ESC)
      .untilScreenShows("Wybierz zbiór:")
      .key(term::K_ENTER);
  button(2);
  script().untilScreenShows("ZAŻÓŁĆ.PRN").key(term::K_ENTER).untilScreenShows("Wybrany zbiór: ZAŻÓŁĆ.PRN");
  button(1);
  script()
      .untilScreenShows("Przeglądanie zbioru: ZAŻÓŁĆ.PRN")
      .untilScreenShows("polskie")
      .key(term::K_ESC)
      .untilScreenShows("Wybierz zbiór:")
      .key(term::K_ENTER);
  button(2);
  PRNVIEWPRN(rt::Value("*.PRN"));
  EXPECT_FALSE(os::exists("A \"B\" 'C'.PRN"));
  EXPECT_FALSE(os::exists("ZAŻÓŁĆ.PRN"_cp852));
}

// A file erased by another session after the list was shown: each action says so with the system's
// reason, and the list shown again no longer holds it.
TEST_F(PrintFileManager, AFileGoneAfterListing) {
  struct Case {
    const char* name;
    int button;
    const char* message;
  };
  const Case cases[] = {
      {"view", 1, "Brak dostępu do zbioru: ZNIKNIE.PRN"},
      {"erase", 2, "Nieudane usunięcie zbioru: ZNIKNIE.PRN"},
      {"reprint", 3, "Brak dostępu do zbioru: ZNIKNIE.PRN"},
  };
  keys().hotKeys().set(term::K_F12, rt::makeBlock([](rt::Args&) {
                         (void)os::eraseFile("ZNIKNIE.PRN");
                         return rt::Value();
                       }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put("ZNIKNIE.PRN", "za chwilę\r\n");
    put("ZOSTAJE.PRN", "zostaje\r\n");
    script()
        .untilScreenShows("ZNIKNIE.PRN")
        .key(term::K_F12)
        .key(term::K_ENTER)
        .untilScreenShows("Wybrany zbiór: ZNIKNIE.PRN");
    button(c.button);
    script().untilScreenShows(c.message).untilScreenShows("Nie znaleziono zbioru.").key(term::K_ENTER);
    script().untilScreenShows("Wybierz zbiór:").untilScreenShows("ZOSTAJE.PRN").key(term::K_ESC);
    PRNVIEWPRN(rt::Value("*.PRN"));
    EXPECT_EQ(script().pendingSteps(), 0u);
    EXPECT_TRUE(os::exists("ZOSTAJE.PRN"));
  }
}

}  // namespace
}  // namespace kvor
