#include "os/path_mapper.h"

#include <gtest/gtest.h>

#include "os/name_case.h"
#include "rt/cp852_literal.h"
#include "rt/polish_text.h"
#include "temp_root.h"

using namespace rt::cp852_literals;

namespace os {
namespace {

class PathMapperTest : public testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    put("Qz/Instal/Ce.dbf");
    put("data/x.txt");
    put("drives/A/ARCH.000");
    // "ą"_cp852 is the code page 852 a-ogonek; the folder holds the upper-case form "Ą"_cp852.
    put("DANEĄ/Plik"_cp852);
  }
};

TEST_F(PathMapperTest, DosPathsMapToHostPaths) {
  struct Case {
    const char* name;
    const char* dos;
    const char* host;  // below the root; nullptr when refused
  } cases[] = {
      {"absolute on current drive, case found", "\\QZ\\INSTAL\\CE.DBF", "/Qz/Instal/Ce.dbf"},
      {"drive letter C is the root", "c:\\qz\\instal\\ce.dbf", "/Qz/Instal/Ce.dbf"},
      {"forward slashes", "C:/QZ/INSTAL/", "/Qz/Instal"},
      {"relative to current directory", "QZ\\instal", "/Qz/Instal"},
      {"new name keeps its case", "\\QZ\\INSTAL\\New.DBF", "/Qz/Instal/New.DBF"},
      {"missing folder and below kept as given", "\\Nowy\\Sub\\F.TXT", "/Nowy/Sub/F.TXT"},
      {"dot and dot-dot inside", "\\QZ\\.\\INSTAL\\..\\INSTAL\\ce.dbf", "/Qz/Instal/Ce.dbf"},
      {"other drive under drives", "A:\\arch.000", "/drives/A/ARCH.000"},
      {"drive root", "a:\\", "/drives/A"},
      {"polish letter folded", "\\daneą\\PLIK"_cp852, "/DANEĄ/Plik"_cp852},
      {"dot-dot above root refused", "\\..\\etc\\passwd", nullptr},
      {"dot-dot from root of other drive refused", "A:..\\x", nullptr},
      {"deep dot-dot escape refused", "\\QZ\\..\\..\\x", nullptr},
  };
  for (const auto& c : cases) {
    auto r = hostPath(c.dos);
    if (c.host) {
      EXPECT_TRUE(r.ok()) << c.name;
      EXPECT_EQ(r.value, dir_ + c.host) << c.name;
    } else {
      EXPECT_EQ(r.error, dos::kNoPath) << c.name;
    }
  }
}

TEST_F(PathMapperTest, NullDeviceAnywhere) {
  for (const char* p : {"NUL", "nul", "\\QZ\\NUL", "C:\\nul.txt"}) {
    auto r = mapPath(p);
    ASSERT_TRUE(r.ok()) << p;
    EXPECT_TRUE(r.value.device) << p;
    EXPECT_EQ(r.value.host, "/dev/null") << p;
  }
  EXPECT_FALSE(mapPath("NULL.TXT").value.device);
}

// Every Polish letter of code page 852 folds to its capital, so that a name typed in either case finds
// an entry stored in the other.
TEST_F(PathMapperTest, EveryPolishLetterFindsItsOtherCase) {
  struct Pair {
    const char* lower;
    const char* upper;
  } pairs[] = {{"ą", "Ą"}, {"ć", "Ć"}, {"ę", "Ę"}, {"ł", "Ł"}, {"ń", "Ń"},
               {"ó", "Ó"}, {"ś", "Ś"}, {"ź", "Ź"}, {"ż", "Ż"}};
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.lower);
    const std::string lower = rt::testing::cp852(p.lower), upper = rt::testing::cp852(p.upper);
    EXPECT_EQ(foldName(lower), upper);
    EXPECT_EQ(foldName(upper), upper);
    put("pairs/U" + upper + ".TXT");
    put("pairs/l" + lower + ".txt");
    EXPECT_EQ(hostPath("\\PAIRS\\u" + lower + ".txt").value, dir_ + "/pairs/U" + upper + ".TXT");
    EXPECT_EQ(hostPath("\\PAIRS\\L" + upper + ".TXT").value, dir_ + "/pairs/l" + lower + ".txt");
  }
}

TEST_F(PathMapperTest, DriveEnvironmentOverride) {
  put("elsewhere/F.TXT");
  setenv("KVOR_DRIVE_Q", (dir_ + "/elsewhere").c_str(), 1);
  EXPECT_EQ(hostPath("Q:\\f.txt").value, dir_ + "/elsewhere/F.TXT");
  unsetenv("KVOR_DRIVE_Q");
  EXPECT_EQ(hostPath("Q:\\f.txt").value, dir_ + "/drives/Q/f.txt");
}

TEST_F(PathMapperTest, CurrentDirectoryPerDrive) {
  EXPECT_EQ(currentDrive(), 'C');
  EXPECT_EQ(currentDirectory(), "");
  ASSERT_EQ(changeDirectory("\\qz\\instal"), 0);
  EXPECT_EQ(currentDirectory(), "Qz\\Instal");
  EXPECT_EQ(hostPath("ce.dbf").value, dir_ + "/Qz/Instal/Ce.dbf");
  EXPECT_EQ(hostPath("..\\..\\DATA\\X.TXT").value, dir_ + "/data/x.txt");
  EXPECT_EQ(hostPath("..\\..\\..\\x").error, dos::kNoPath);
  // Changing the directory of another drive leaves the current drive where it is.
  EXPECT_EQ(changeDirectory("A:\\"), 0);
  EXPECT_EQ(currentDrive(), 'C');
  EXPECT_EQ(changeDirectory("\\missing"), dos::kNoPath);
  EXPECT_EQ(changeDirectory("\\QZ\\INSTAL\\CE.DBF"), dos::kNoPath);
  EXPECT_EQ(currentDirectory(), "Qz\\Instal");
  EXPECT_EQ(changeDrive('a'), 0);
  EXPECT_EQ(hostPath("arch.000").value, dir_ + "/drives/A/ARCH.000");
  EXPECT_EQ(hostPath("C:CE.DBF").value, dir_ + "/Qz/Instal/Ce.dbf");
  EXPECT_EQ(changeDrive('B'), dos::kInvalidDrive);
  EXPECT_EQ(currentDrive(), 'A');
}

}  // namespace
}  // namespace os
