// The INI classes and the parameter store on a temporary home drive: round trips of files as other
// editors leave them, the look-up order of the values, the migration from HKLM and two programs
// writing WPARVAL.INI at once.
#include "kvor/start/parameters.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kvor/base/password_mask.h"
#include "kvor/base/typed_text.h"
#include "kvor/start/ini_files.h"
#include "os/directory.h"
#include "os/files.h"
#include "os/registry.h"
#include "os/temp_root.h"
#include "rt/dates.h"

namespace kvor {
namespace {

// Adds nothing to TempRoot; the separate name groups the INI class tests, and bare names such as
// A.INI land in the temporary root.
class IniFiles : public os::testing::TempRoot {};

TEST_F(IniFiles, ReadsLfCrLfLongLinesAndTheLastLineWithoutEnd) {
  const std::string longValue(5000, 'x');
  // One file mixes the line ends: top=1 ends in LF, [Mail] in CRLF, and the last line has none.
  // The 5000-character value shows that a long line is neither cut nor split.
  put("A.INI",
      "top=1\n[Mail]\r\n  key = value with blanks  \n\tTAB\t=t\n; a comment\r\nafter=kept\n[long]\nv=" +
          longValue + "\n[last]\nend=no line end");
  auto ini = TIniFile::New("A.INI");
  ASSERT_TRUE(ini);
  EXPECT_EQ(ini->ReadString("", "TOP", "?"), "1");
  // Blanks around the key and before the value are dropped, but the two after the value belong to
  // it and stay.
  EXPECT_EQ(ini->ReadString("MAIL", "key", "?"), "value with blanks  ");
  EXPECT_EQ(ini->ReadString("mail", "TAB", "?"), "t");
  EXPECT_EQ(ini->ReadString("mail", "after", "?"), "kept");
  EXPECT_EQ(ini->ReadString("long", "v", "?"), longValue);
  EXPECT_EQ(ini->ReadString("last", "end", "?"), "no line end");
  EXPECT_EQ(ini->ReadString("last", "missing", "dflt"), "dflt");
  // Section names match without regard to case but are listed as the file spells them. The key
  // above the first header adds no entry to the list.
  EXPECT_EQ(ini->ReadSections(), (std::vector<std::string>{"Mail", "long", "last"}));
  EXPECT_EQ(ini->ReadSection("mail"), (std::vector<std::string>{"key", "TAB", "after"}));

  // Written again, nothing is lost: the comment, the key after it, the long line, the last line.
  ASSERT_EQ(ini->UpdateFile(), 0);
  auto again = TIniFile::New("A.INI");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->text(), ini->text());
  EXPECT_EQ(again->ReadString("mail", "after", "?"), "kept");
  EXPECT_EQ(again->ReadString("last", "end", "?"), "no line end");
  // after=kept ended in a bare LF in the input and ends in CRLF here, so writing evens out the
  // line ends while the comment keeps its place before the key.
  EXPECT_NE(slurp("A.INI").find("; a comment\r\nafter=kept\r\n"), std::string::npos);
}

TEST_F(IniFiles, WritesTypedValuesAndKeepsHostileTextInItsPlace) {
  auto ini = TExtIniFile::New("NEW.INI");
  ASSERT_TRUE(ini);
  EXPECT_FALSE(os::exists("NEW.INI"));  // reading a missing file creates nothing
  ini->WriteNumber("S", "N", 12.5);
  ini->WriteNumber("S", "W", 7);
  ini->WriteBool("S", "B", true);
  ini->WriteDate("S", "D", rt::STOD("20261217"));
  // The explicit length 3 keeps the NUL inside the string; built from the literal alone it would
  // stop at "x". The first element carries characters with a meaning of their own in an INI file:
  // separator, equals sign and section brackets.
  rt::Value arr(rt::Array::of({rt::Value("a;b=c[d]"), rt::Value(std::string("x\0y", 3)), rt::Value(3)}));
  ini->WriteArray("S", "A", arr);
  // Written after the keys of S, yet it has to land above the [S] header, because a line below
  // that header would be read back as a key of S.
  ini->WriteString("", "TOP", "first");
  // A key without a name is refused with a line in ERROUT.LOG, and the values set before it are
  // still saved by UpdateFile.
  ini->WriteString("S", "", "refused");
  ASSERT_EQ(ini->UpdateFile(), 0);

  auto back = TExtIniFile::New("NEW.INI");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ReadNumber("s", "n", 0), 12.5);
  EXPECT_EQ(back->ReadString("s", "w", ""), "7");
  EXPECT_TRUE(back->ReadBool("s", "b", false));
  EXPECT_FALSE(back->ReadBool("s", "missing", false));
  EXPECT_EQ(rt::DTOS(back->ReadDate("s", "d", {})), "20261217");
  rt::Value got = back->ReadArray("s", "a", rt::Value(rt::Array::make()));
  ASSERT_TRUE(got.isArray());
  // Both arrays are compared in their A2S text form, which covers the order, the number of
  // elements and their contents in one check.
  EXPECT_EQ(A2S(got), A2S(arr));
  EXPECT_EQ(back->ReadSection(""), std::vector<std::string>{"TOP"});
  // The 11 characters are TOP=first (9) and CR LF (2), so nothing may precede the sectionless key.
  EXPECT_EQ(slurp("NEW.INI").substr(0, 11), "TOP=first\r\n");
  EXPECT_NE(slurp("ERROUT.LOG").find("Must specify an identifier"), std::string::npos);
}

TEST_F(IniFiles, EmptyFileNameIsReportedToTheLogNotTheScreen) {
  // An empty name gives no object at all, unlike the name of a missing file, which gives an empty
  // INI that can be filled and written.
  EXPECT_FALSE(TIniFile::New(""));
  EXPECT_NE(slurp("ERROUT.LOG").find("No filename passed to TIniFile():New()"), std::string::npos);
}

TEST_F(IniFiles, DeleteAndEraseSections) {
  put("D.INI", "t1=1\n[a]\nk=1\nl=2\n[b]\nk=3\n");
  auto ini = TIniFile::New("D.INI");
  ASSERT_TRUE(ini);
  ini->DeleteKey("A", "K");
  EXPECT_EQ(ini->ReadSection("a"), std::vector<std::string>{"l"});
  ini->EraseSection("b");
  EXPECT_EQ(ini->ReadSections(), std::vector<std::string>{"a"});
  // The empty name stands for the keys above the first header, here t1.
  ini->EraseSection("");
  EXPECT_TRUE(ini->ReadSection("").empty());
}

TEST(PasswordMask, IsItsOwnInverseAndTouchesEveryByte) {
  // Seven bytes: five letters, a NUL and 0xFF. The length is given because the NUL would otherwise
  // end the string early.
  const std::string plain = std::string("haslo\0\xFF", 7);
  std::string masked = DBLCODEPASSWD(plain);
  ASSERT_EQ(masked.size(), plain.size());
  // The casts to unsigned char matter for 0xFF: as a signed char it would widen to -1, and the XOR
  // would not equal the masked byte.
  for (size_t i = 0; i < plain.size(); ++i)
    EXPECT_EQ(static_cast<unsigned char>(masked[i]),
              static_cast<unsigned char>(plain[i]) ^ kMailPasswordMask);
  EXPECT_EQ(DBLCODEPASSWD(masked), plain);
  EXPECT_EQ(DBLCODEPASSWD(""), "");
}

class ParameterStore : public os::testing::TempRoot {
 protected:
  // The parameter functions share loaded state that outlives a single test, so it is reset on both
  // sides of each one. \QZ has to be made before \QZ\INSTAL, its child.
  void SetUp() override {
    TempRoot::SetUp();
    resetParameters();
    ASSERT_EQ(os::makeDirectory("\\QZ"), 0);
    ASSERT_EQ(os::makeDirectory("\\QZ\\INSTAL"), 0);
  }
  void TearDown() override {
    resetParameters();
    TempRoot::TearDown();
  }
  // Must run before INITDEFPRMS, which otherwise creates its own definitions, without FLAG, COUNT
  // and TITLE. In TYP_DANYCH the tests rely on A for an array, B for a logical, C for text and N
  // for a number.
  void definitions(const std::string& extra = "") {
    put("QZ/INSTAL/WPARDEF.INI",
        "[MAIL]\nPOZIOM=U\nUPRAWNIENIA=5\nTYP_DANYCH=A\nWARTOSC=\n[FLAG]\nPOZIOM = S\nTYP_DANYCH=B\n"
        "[COUNT]\nPOZIOM=S\nTYP_DANYCH=N\n[TITLE]\nPOZIOM=U\nTYP_DANYCH=C\n[PRINTERS]\nPOZIOM=U\nTYP_DANYCH="
        "A\n" +
            extra);
  }
};

TEST_F(ParameterStore, MissingDefinitionsAreCreatedWithTheSuitesSeven) {
  INITDEFPRMS();
  auto ini = TIniFile::New(kParameterDefinitions);
  ASSERT_TRUE(ini);
  EXPECT_EQ(ini->ReadSections(),
            (std::vector<std::string>{"CARD", "MENU", "PARAMS", "CALEND", "MAIL", "SHORT", "PRINTERS"}));
  EXPECT_EQ(GETPARLEVEL("MAIL"), "U");
  EXPECT_EQ(GETPARRIGHT("MAIL"), 5);
  EXPECT_TRUE(os::exists(kParameterValues));  // migrated from an empty HKLM
  // An undefined name gives nil, while a defined parameter without a stored value gives the empty
  // value of its type, such as 0 for COUNT.
  EXPECT_TRUE(GETPARVAL("NOSUCH").isNil());
}

TEST_F(ParameterStore, UserValuesWinOverTheInstallationsAndMissingKeysGiveEmptyValues) {
  definitions();
  put("QZ/INSTAL/WPARVAL.INI", "[SYSTEM]\nMAIL=" + A2S(rt::Value(rt::Array::of({rt::Value("sys")}))) +
                                   "\nTITLE=system title\n[UZYTK_ADAM]\nTITLE=adam's title\n");
  INITDEFPRMS();
  EXPECT_FALSE(GETPARVAL("FLAG").logical());  // type B, no key anywhere
  EXPECT_EQ(GETPARVAL("COUNT").num(), 0);
  EXPECT_EQ(GETPARVAL("TITLE").text(), "system title");

  READVALPRMS(rt::Value("ADAM"));
  EXPECT_EQ(GETPARVAL("TITLE").text(), "adam's title");
  // ADAM's section lacks MAIL: he gets the installation's.
  ASSERT_TRUE(GETPARVAL("MAIL").isArray());
  // Array positions count from 1, so at(1) is the first element.
  EXPECT_EQ(GETPARVAL("MAIL").array()->at(1).text(), "sys");

  // A hostile identifier names no section: the installation's values stand.
  READVALPRMS(rt::Value("ADAM]\n[SYSTEM"));
  // ADAM's title from the previous call is gone too: READVALPRMS does not layer a new user over
  // the values of the last one.
  EXPECT_EQ(GETPARVAL("TITLE").text(), "system title");
}

TEST_F(ParameterStore, WritesLockReadAgainAndKeepOtherWritersValues) {
  definitions();
  put("QZ/INSTAL/WPARVAL.INI", "[SYSTEM]\n; kept comment\nCOUNT=1\n");
  INITDEFPRMS();
  // Someone else changes the file after we read it: our write must not undo theirs.
  put("QZ/INSTAL/WPARVAL.INI", "[SYSTEM]\n; kept comment\nCOUNT=1\n[UZYTK_EWA]\nTITLE=ewa\n");
  // The empty user value directs the write to [SYSTEM]; a user name directs it to that user's
  // UZYTK_ section.
  ASSERT_TRUE(UPDATEVALPRM("COUNT", {}, rt::Value(5)));
  auto ini = TIniFile::New(kParameterValues);
  ASSERT_TRUE(ini);
  EXPECT_EQ(ini->ReadString("SYSTEM", "COUNT", ""), "5");
  EXPECT_EQ(ini->ReadString("UZYTK_EWA", "TITLE", ""), "ewa");
  EXPECT_NE(slurp("QZ/INSTAL/WPARVAL.INI").find("; kept comment"), std::string::npos);
  EXPECT_FALSE(UPDATEVALPRM("NOSUCH", {}, rt::Value(1)));
}

TEST_F(ParameterStore, TwoProcessesWritingDifferentParametersAtOnceBothKept) {
  definitions();
  INITDEFPRMS();
  constexpr int kRounds = 30;
  std::vector<pid_t> children;
  for (const char* user : {"ADAM", "EWA"}) {
    // Forked after INITDEFPRMS, so both children start with the same loaded definitions and work
    // on the same file in the temporary root.
    pid_t p = fork();
    if (p == 0) {
      for (int i = 1; i <= kRounds; ++i)
        if (!UPDATEVALPRM("TITLE", rt::Value(user), rt::Value(std::string(user) + std::to_string(i))))
          _exit(2);
      // _exit skips the exit handlers and the fixture's TearDown, which belong to the parent; code
      // 2 above reports a failed write to it.
      _exit(0);
    }
    children.push_back(p);
  }
  for (pid_t p : children) {
    int status = 0;
    ASSERT_EQ(waitpid(p, &status, 0), p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // The children changed only their own memory, so the result is read from the file. A write based
  // on a stale copy could put back an older value of the other user, for example ADAM29 instead of
  // ADAM30.
  auto ini = TIniFile::New(kParameterValues);
  ASSERT_TRUE(ini);
  EXPECT_EQ(ini->ReadString("UZYTK_ADAM", "TITLE", ""), "ADAM" + std::to_string(kRounds));
  EXPECT_EQ(ini->ReadString("UZYTK_EWA", "TITLE", ""), "EWA" + std::to_string(kRounds));
}

TEST_F(ParameterStore, MigrationMovesHklmValuesOnceAndUnmasksTheMailPassword) {
  definitions();
  // The password is the fourth element and is stored masked; at(4) below must give it back in
  // plain form.
  rt::Value mail(rt::Array::of(
      {rt::Value("smtp"), rt::Value(25), rt::Value("adam"), rt::Value(DBLCODEPASSWD("\xE1sekret"))}));
  // The last part of the path is the value name, here the user ADAM. A path ending in a backslash,
  // as for TITLE below, names the key's unnamed value, which becomes the installation's.
  ASSERT_EQ(os::regWrite("HKLM\\SOFTWARE\\WINKVOR\\MAIL\\ADAM",
                         os::RegValue{os::RegValue::Type::String, A2S(mail), 0}),
            0);
  ASSERT_EQ(
      os::regWrite("HKLM\\SOFTWARE\\WINKVOR\\TITLE\\", os::RegValue{os::RegValue::Type::String, "old", 0}),
      0);
  ASSERT_EQ(os::regWriteValue("HKLM\\SOFTWARE\\WINKVOR\\FLAG\\", rt::Value(true)), 0);
  // The bracket in A]B would close a section header too early, so this value must not reach the
  // file.
  ASSERT_EQ(
      os::regWrite("HKLM\\SOFTWARE\\WINKVOR\\TITLE\\A]B", os::RegValue{os::RegValue::Type::String, "no", 0}),
      0);
  ASSERT_EQ(
      os::regWrite("HKLM\\SOFTWARE\\WINKVOR\\PRINTERS\\", os::RegValue{os::RegValue::Type::String, "P", 0}),
      0);
  INITDEFPRMS();
  READVALPRMS(rt::Value("ADAM"));
  EXPECT_EQ(GETPARVAL("TITLE").text(), "old");
  EXPECT_TRUE(GETPARVAL("FLAG").logical());
  rt::Value got = GETPARVAL("MAIL");
  ASSERT_TRUE(got.isArray());
  EXPECT_EQ(got.array()->at(4).text(), "\xE1sekret");
  EXPECT_EQ(got.array()->at(1).text(), "smtp");
  EXPECT_EQ(slurp("QZ/INSTAL/WPARVAL.INI").find("A]B"), std::string::npos);
  EXPECT_FALSE(os::exists("\\QZ\\INSTAL\\WPARVAL.~MG"));
  // The installation's printer text also turns up under HKCU, unchanged.
  auto printers = os::regRead("HKCU\\SOFTWARE\\WINKVOR\\PRINTERS\\");
  ASSERT_TRUE(printers.ok());
  EXPECT_EQ(printers.value.text, "P");

  // Once the file exists, HKLM is never read again.
  ASSERT_EQ(
      os::regWrite("HKLM\\SOFTWARE\\WINKVOR\\TITLE\\", os::RegValue{os::RegValue::Type::String, "new", 0}),
      0);
  INITDEFPRMS();
  EXPECT_EQ(GETPARVAL("TITLE").text(), "old");
}

TEST_F(ParameterStore, PrinterListMovesFromHklmOnlyIntoAnEmptyParameter) {
  definitions();
  // Runs while HKLM is still empty, so WPARVAL.INI exists before the list is written and the
  // migration cannot bring it in; that leaves VALPRNTOINI to do it.
  INITDEFPRMS();
  rt::Value list(rt::Array::of({rt::Value("LPT1")}));
  ASSERT_EQ(os::regWrite("HKLM\\SOFTWARE\\WINKVOR\\PRINTERS\\",
                         os::RegValue{os::RegValue::Type::String, A2S(list), 0}),
            0);
  VALPRNTOINI();
  READVALPRMS(rt::Value("ADAM"));
  ASSERT_TRUE(GETPARVAL("PRINTERS").isArray());
  EXPECT_EQ(GETPARVAL("PRINTERS").array()->at(1).text(), "LPT1");
  ASSERT_EQ(os::regWrite("HKLM\\SOFTWARE\\WINKVOR\\PRINTERS\\",
                         os::RegValue{os::RegValue::Type::String, "other", 0}),
            0);
  // PRINTERS already holds the LPT1 list, so the new text in HKLM is not taken over.
  VALPRNTOINI();
  EXPECT_EQ(GETPARVAL("PRINTERS").array()->at(1).text(), "LPT1");
}

}  // namespace
}  // namespace kvor
