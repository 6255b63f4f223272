// The name of a print file: completed with its extension, checked for writing, and made the print
// target from the dialog.
#include "kvor/print/print_files.h"

#include <gtest/gtest.h>

#include "kvor/print/device_output.h"
#include "kvor/print/printer_definitions.h"
#include "os/directory.h"
#include "os/files.h"
#include "printers_fixture.h"
#include "term/keys.h"

namespace kvor {
namespace {

using testing::PrintersTest;

class PrintFileName : public PrintersTest {
 protected:
  void TearDown() override {
    USTAW_SETPRN("LPT1");
    PrintersTest::TearDown();
  }
};

TEST_F(PrintFileName, ValidDevice) {
  ASSERT_EQ(os::makeDirectory("\\ZAJETY.PRN"), 0);
  struct Case {
    std::string field;
    bool valid;
    std::string after;    // the field afterwards
    std::string message;  // what the user is told, if anything
  };
  const Case cases[] = {
      {"RAPORT      ", true, "RAPORT.PRN  ", ""},
      {"RAPORT.TXT  ", true, "RAPORT.TXT  ", ""},
      {"A.LONGEXT   ", true, "A.LONGEXT.PRN", ""},
      {"            ", false, "            ", "Zbiór wyjściowy musi zostać podany !"},
      {"ZAJETY      ", false, "ZAJETY.PRN  ", "Brak dostępu do zbioru: ZAJETY.PRN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    if (!c.message.empty()) script().untilScreenShows(c.message).key(term::K_ENTER);
    std::string field = c.field;
    EXPECT_EQ(VALIDDEVICE(field), c.valid);
    EXPECT_EQ(field, c.after);
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
  // The check leaves no file behind.
  EXPECT_FALSE(os::exists("RAPORT.PRN"));
  EXPECT_FALSE(os::exists("RAPORT.TXT"));
}

TEST_F(PrintFileName, DialogMakesThePrintTarget) {
  script()
      .untilScreenShows("chcesz skierować wydruk:")
      .key('k')
      .key('o')
      .key('s')
      .key('z')
      .key('t')
      .key('y')
      .key(term::K_ENTER);
  ASSERT_TRUE(PRNSETOUTFILE());
  EXPECT_EQ(PRNCONFGET(1).text(), "KOSZTY.PRN");
  EXPECT_EQ(script().pendingSteps(), 0u);
  SETDEVICE("PRINTER");
  WINDEVOUT("wiersz");
  SETDEVICE("SCREEN");
  EXPECT_EQ(slurp("KOSZTY.PRN"), "wiersz");

  script().untilScreenShows("chcesz skierować wydruk:").key(term::K_ESC);
  EXPECT_FALSE(PRNSETOUTFILE());
}

}  // namespace
}  // namespace kvor
