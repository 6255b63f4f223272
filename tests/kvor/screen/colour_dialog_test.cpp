#include "kvor/screen/colour_dialog.h"

#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "kvor/screen/directory_check.h"
#include "kvor/screen/draw.h"
#include "term/keys.h"

namespace kvor {
namespace {

using namespace term;
using ColourDialogTest = testing::DialogTest;

TEST_F(ColourDialogTest, ActiveMenuEntryEditsRoleSevenAndIsSaved) {
  // "Aktywne menu" is the fifth entry; the picker starts on N/W and Right takes the next background.
  script().key(K_DOWN).key(K_DOWN).key(K_DOWN).key(K_DOWN).key(K_ENTER);
  script().untilScreenShows("AKTYWNE MENU").key(K_RIGHT).key(K_ENTER);
  script().key(K_ESC).untilScreenShows("Zapisać zmienioną definicję kolorów ?").key('t');
  KOLOR();
  EXPECT_EQ(colourRoles()[6], "N/W*");
  EXPECT_EQ(rt::Variables::get("C_R1").text(), "N/W*, W+/N, N/N, N/N, N/BG*");
  EXPECT_EQ(slurp("COLOR.CFG"), "N+/W*, B+/W*, W+/N, N/BG*, B+/W, B/GR*, N/W*, B+/W, \r\n\x1A");
}

TEST_F(ColourDialogTest, NoAnswerKeepsTheFileAndEscInPickerChangesNothing) {
  script().key(K_ENTER).untilScreenShows("TEKST NORMALNY").key(K_UP).key(K_ENTER);
  script().key(K_ESC).key('n');
  KOLOR();
  EXPECT_EQ(colourRoles()[0], "N/W*");  // in force for the run
  EXPECT_EQ(slurp("COLOR.CFG"), "");

  // One entry without the list: Esc in the picker leaves the role and asks nothing.
  script().untilScreenShows("TEKST KOMUNIKAT").key(K_DOWN).key(K_ESC);
  RUNCOLORS("7");
  EXPECT_EQ(colourRoles()[4], "B+/W");
  EXPECT_EQ(script().pendingSteps(), 0u);
}

TEST_F(ColourDialogTest, PickerResult) {
  scr().setBlink(true);  // eight plain backgrounds
  // Down stops at the last foreground; Up moves to brighter yellow, Right to the next background.
  script().key(K_DOWN).key(K_UP).key(K_UP).key(K_RIGHT).key(K_ENTER);
  EXPECT_EQ(MYCOLOR(3, 0, " w+/b ", "Test"), "GR+/G");
  script().key(K_DOWN).key(K_ESC);
  EXPECT_EQ(MYCOLOR(3, 0, "w+/b", "Test"), "W+/B");
}

TEST_F(ColourDialogTest, DirectoryCheck) {
  put("DANE/x");
  std::string value = "C:\\DANE     ";
  ui::Get field(2, 2, rt::makeBlock([&value](rt::Args& a) {
                  if (a.count() > 0) value = a[0].text();
                  return rt::Value(value);
                }),
                "KAT");
  EXPECT_TRUE(SPR_SC(field, true));
  EXPECT_EQ(value, "C:\\DANE\\    ");  // backslash added, padded back to the field's length

  value = "C:\\BRAK";
  script().untilScreenShows("Brak dostępu do katalogu: C:\\BRAK\\").key(K_ENTER);
  EXPECT_FALSE(SPR_SC(field, true));
  EXPECT_TRUE(SPR_SC(field));  // without a check only the backslash is added
}

}  // namespace
}  // namespace kvor
