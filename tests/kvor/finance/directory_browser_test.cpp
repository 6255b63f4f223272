// Choosing a file by walking through directories, in a head-less terminal: the list of a directory,
// going down and up, the root of a drive, the last directory remembered and a missing start.
#include "kvor/finance/directory_browser.h"

#include <gtest/gtest.h>

#include "kvor/screen/dialog_fixture.h"
#include "term/keys.h"

namespace kvor {
namespace {

class DirectoryBrowser : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    forgetLastBrowsedDirectory();
    put("EXP/a.dat", "a");
    put("EXP/b.txt", "b");
    put("EXP/A/x.txt", "x");
    put("EXP/Z/y.dat", "y");
    put("r.txt", "r");
  }
  void TearDown() override {
    forgetLastBrowsedDirectory();
    DialogTest::TearDown();
  }
};

// The list of C:\EXP\ is "..", "A", "Z", "b.txt": directories first, then the files of the mask.
TEST_F(DirectoryBrowser, ListsDirectoriesThenMatchingFiles) {
  script().untilScreenShows("Katalog : C:\\EXP\\").key(term::K_DOWN).key(term::K_DOWN).key(term::K_DOWN);
  script().key(term::K_ENTER);
  EXPECT_EQ(SZPERACZ("*.txt", "C:\\EXP", false), "C:\\EXP\\b.txt");
}

TEST_F(DirectoryBrowser, GoesDownAndUpAndRemembersTheLastDirectory) {
  script().untilScreenShows("Katalog : C:\\EXP\\").key(term::K_DOWN).key(term::K_ENTER);  // "A"
  script().untilScreenShows("Katalog : C:\\EXP\\A\\").key(term::K_ENTER);                 // ".."
  script().untilScreenShows("Katalog : C:\\EXP\\").key(term::K_DOWN).key(term::K_ENTER);  // "A"
  script().untilScreenShows("Katalog : C:\\EXP\\A\\").key(term::K_DOWN).key(term::K_ENTER);
  EXPECT_EQ(SZPERACZ("*.txt", "C:\\EXP\\", false), "C:\\EXP\\A\\x.txt");

  script().untilScreenShows("Katalog : C:\\EXP\\A\\").key(term::K_ESC);
  EXPECT_EQ(SZPERACZ("*.txt", "C:\\", true), "");
}

// At a drive's root there is no "..": the first item is the directory, the file follows.
TEST_F(DirectoryBrowser, TheRootOfADriveHasNoWayUp) {
  script().untilScreenShows("Katalog : C:\\").key(term::K_DOWN).key(term::K_ENTER);
  EXPECT_EQ(SZPERACZ("*.txt", "C:\\", false), "C:\\r.txt");
  put("drives/D/d.txt", "d");
  script().untilScreenShows("Katalog : D:\\").key(term::K_ENTER);
  EXPECT_EQ(SZPERACZ("*.txt", "D:\\", false), "D:\\d.txt");
}

TEST_F(DirectoryBrowser, AMissingStartComesBackWithoutAList) {
  EXPECT_EQ(SZPERACZ("*.txt", "C:\\NOPE", false), "C:\\NOPE\\");
  // Nothing chosen yet: the last directory is the current one.
  script().untilScreenShows("Katalog : C:\\").key(term::K_ESC);
  EXPECT_EQ(SZPERACZ("*.txt", "", true), "");
}

}  // namespace
}  // namespace kvor
