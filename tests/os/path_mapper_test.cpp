/*
 * Checks how DOS paths turn into host paths below a root folder, and that paths climbing above it
 * are refused. Existing entries are found in any case and yield the host's spelling, while names
 * not found stay as typed. The root, the current drive and each drive's current directory are
 * state shared by all path calls, so the order of steps within a test matters. The last test sends
 * paths with a zero byte through the other file, directory and process calls as well.
 */
#include "os/path_mapper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "os/directory.h"
#include "os/file.h"
#include "os/files.h"
#include "os/name_case.h"
#include "os/process.h"
#include "rt/cp852_literal.h"
#include "rt/polish_text.h"
#include "temp_root.h"

using namespace rt::cp852_literals;

namespace os {
namespace {

class PathMapperTest : public testing::TempRoot {
 protected:
  void SetUp() override {
    // The base class sets up the temporary root, which has to exist before put() can fill it.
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
    // Dot-dot is judged step by step: in \QZ\..\..\x the first one returns to the root and the
    // second would leave it, so the path is refused. In \QZ\.\INSTAL\..\INSTAL the walk stays
    // inside and resolves.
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
  // The device is recognised in any folder and with any case, and an extension does not hide it.
  // The name before the dot must match in full, so NULL.TXT below is an ordinary file.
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
    // Paths carry these letters as single bytes of code page 852, so the table's letters are
    // converted before use.
    const std::string lower = rt::testing::cp852(p.lower), upper = rt::testing::cp852(p.upper);
    // Folding gives capitals and leaves a capital unchanged, so both spellings meet in the same
    // name.
    EXPECT_EQ(foldName(lower), upper);
    EXPECT_EQ(foldName(upper), upper);
    // The leading U and l keep the two entries apart. Without them both names would fold to one,
    // and a lookup could find either file.
    put("pairs/U" + upper + ".TXT");
    put("pairs/l" + lower + ".txt");
    EXPECT_EQ(hostPath("\\PAIRS\\u" + lower + ".txt").value, dir_ + "/pairs/U" + upper + ".TXT");
    EXPECT_EQ(hostPath("\\PAIRS\\L" + upper + ".TXT").value, dir_ + "/pairs/l" + lower + ".txt");
  }
}

TEST_F(PathMapperTest, DriveEnvironmentOverride) {
  put("elsewhere/F.TXT");
  setenv("KVOR_DRIVE_Q", (dir_ + "/elsewhere").c_str(), 1);
  // The variable replaces the whole folder of the drive, and names below it are still matched in
  // any case.
  EXPECT_EQ(hostPath("Q:\\f.txt").value, dir_ + "/elsewhere/F.TXT");
  unsetenv("KVOR_DRIVE_Q");
  // The variable is looked at again for this call, so drive Q falls back to drives/Q. Nothing
  // exists there, so f.txt keeps the case it was typed in.
  EXPECT_EQ(hostPath("Q:\\f.txt").value, dir_ + "/drives/Q/f.txt");
}

TEST_F(PathMapperTest, CurrentDirectoryPerDrive) {
  EXPECT_EQ(currentDrive(), 'C');
  EXPECT_EQ(currentDirectory(), "");
  ASSERT_EQ(changeDirectory("\\qz\\instal"), 0);
  // The directory is reported in the host's spelling, not as typed, without drive letter or
  // leading backslash.
  EXPECT_EQ(currentDirectory(), "Qz\\Instal");
  EXPECT_EQ(hostPath("ce.dbf").value, dir_ + "/Qz/Instal/Ce.dbf");
  EXPECT_EQ(hostPath("..\\..\\DATA\\X.TXT").value, dir_ + "/data/x.txt");
  // The current directory is two levels deep: two steps up reach the root, as in the line before,
  // and the third would leave it.
  EXPECT_EQ(hostPath("..\\..\\..\\x").error, dos::kNoPath);
  // Changing the directory of another drive leaves the current drive where it is.
  EXPECT_EQ(changeDirectory("A:\\"), 0);
  EXPECT_EQ(currentDrive(), 'C');
  EXPECT_EQ(changeDirectory("\\missing"), dos::kNoPath);
  EXPECT_EQ(changeDirectory("\\QZ\\INSTAL\\CE.DBF"), dos::kNoPath);
  // Neither failed change, to a missing folder or to a file, has moved the current directory.
  EXPECT_EQ(currentDirectory(), "Qz\\Instal");
  EXPECT_EQ(changeDrive('a'), 0);
  EXPECT_EQ(hostPath("arch.000").value, dir_ + "/drives/A/ARCH.000");
  // A drive letter without a backslash starts from that drive's own current directory. Drive C
  // still remembers Qz\Instal while A is the current drive.
  EXPECT_EQ(hostPath("C:CE.DBF").value, dir_ + "/Qz/Instal/Ce.dbf");
  EXPECT_EQ(changeDrive('B'), dos::kInvalidDrive);
  EXPECT_EQ(currentDrive(), 'A');
}

// The host cuts a name at a zero byte: "..\0" would be ".." and reach the folder above the root.
TEST_F(PathMapperTest, ZeroBytesInPathsAreRefusedEverywhere) {
  // The root moves one level down so that a file can lie above it. An escape would reach
  // SECRET.TXT, which slurp() can still read at the end because it works from dir_.
  const std::string root = dir_ + "/root";
  put("root/IN.TXT", "inside");
  put("SECRET.TXT", "above the root");
  setRoot(root);
  // The explicit length keeps the zero byte; a string built from the bare literal would end before
  // it.
  const std::string up("..\0", 3);
  const std::string upFile = up + "\\SECRET.TXT";
  const std::string cut("NEW\0.TXT", 8);
  struct Case {
    const char* name;
    // Each call is reduced to its error code, so one loop can ask the same refusal of them all.
    std::function<int()> run;
  } cases[] = {
      {"map", [&] { return hostPath(up).error; }},
      {"map a name cut short", [&] { return hostPath(cut).error; }},
      // exists() answers only yes or no: a yes is the escape.
      {"existence", [&] { return exists(up) ? dos::kOk : dos::kInvalidParameter; }},
      {"listing", [&] { return listDirectory(up + "\\*.*").error; }},
      {"listing with the zero in the mask", [&] { return listDirectory(std::string("*\0..", 4)).error; }},
      {"change of directory", [&] { return changeDirectory(up); }},
      {"make directory", [&] { return makeDirectory(cut); }},
      {"create", [&] { return File::create(cut).error; }},
      {"open", [&] { return File::open(upFile, Access::Read).error; }},
      {"read", [&] { return readFile(upFile, 1u << 30).error; }},
      {"write", [&] { return writeFile(cut, "x"); }},
      {"erase", [&] { return eraseFile(upFile); }},
      {"rename", [&] { return renameFile("IN.TXT", cut); }},
      {"size", [&] { return fileSize(upFile).error; }},
      {"start a program named by a DOS path", [&] { return ChildProcess().start(cut, {}); }},
      {"start a program looked up on PATH",
       [&] { return ChildProcess().start(std::string("true\0x", 6), {}); }},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run(), dos::kInvalidParameter) << c.name;
  EXPECT_EQ(currentDirectory(), "");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(root)) names.push_back(e.path().filename());
  // A path cut at the zero byte would have left an entry called NEW, or renamed IN.TXT to it.
  EXPECT_EQ(names, std::vector<std::string>{"IN.TXT"});
  EXPECT_EQ(slurp("SECRET.TXT"), "above the root");
}

}  // namespace
}  // namespace os
