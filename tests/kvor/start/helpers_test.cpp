/*
 * Checks small building blocks that other parts of the program lean on: ordered dictionaries, code
 * page conversion, DOS path handling, file names made from the module's name, expression types,
 * and reading and writing files. The first tests work in memory, while those on HelperFiles run in
 * a temporary root where DOS paths such as C:\DANE can be made and removed. The module's name and
 * the global variables are shared by the whole process, so the tests that change them put them
 * back or clear them.
 */
#include <gtest/gtest.h>

#include "kvor/base/binary_file.h"
#include "kvor/base/code_page.h"
#include "kvor/base/dictionary.h"
#include "kvor/base/module_identity.h"
#include "kvor/base/paths.h"
#include "kvor/base/text_files.h"
#include "kvor/screen/xtype.h"
#include "kvor/start/module_files.h"
#include "kvor/start/var_save.h"
#include "os/files.h"
#include "os/handles.h"
#include "os/temp_root.h"
#include "rt/memfile.h"
#include "rt/variables.h"

namespace kvor {
namespace {

TEST(Dictionary, LookUpsHandOutCopiesAndPutKeepsThePosition) {
  rt::ArrayRef dict = DICTNEW();
  DICTPUT(*dict, "a", rt::arrayOf({1}));
  DICTPUT(*dict, "b", 2);
  rt::Value got = DICTSCAN(*dict, "a");
  got.array()->at(1) = 99;
  EXPECT_EQ(DICTSCAN(*dict, "a").array()->at(1).num(), 1);

  // Putting an existing key replaces the value where it stands and hands back the old pair. That
  // pair still holds 1, not the 99 written into the copy above.
  rt::Value old = DICTPUT(*dict, "a", 3);
  EXPECT_EQ(DICTVALUE(old).array()->at(1).num(), 1);
  EXPECT_EQ(DICTKEY(dict->at(1)).text(), "a");
  EXPECT_EQ(DICTVALUE(dict->at(1)).num(), 3);

  EXPECT_TRUE(DICTSCAN(*dict, "A").isNil());   // keys keep their case
  EXPECT_TRUE(DICTSCAN(*dict, "a ").isNil());  // and their blanks
}

TEST(Dictionary, ChangeRemoveAndEval) {
  rt::ArrayRef dict = DICTNEW();
  DICTPUT(*dict, "a", 1);
  DICTPUT(*dict, "b", 2);
  DICTPUT(*dict, "c", 3);
  // Changing a missing key does nothing and adds nothing. A successful change renames the key,
  // sets the value and keeps the place, returning the old pair.
  EXPECT_TRUE(DICTCHANGE(*dict, "x", "y", 0).isNil());
  EXPECT_EQ(DICTVALUE(DICTCHANGE(*dict, "b", "B", 20)).num(), 2);
  EXPECT_EQ(DICTVALUE(DICTREMOVE(*dict, "a")).num(), 1);
  EXPECT_TRUE(DICTREMOVE(*dict, "a").isNil());
  std::string seen;
  DICTEVAL(*dict, rt::Value(rt::makeBlock([&](rt::Args& args) {
    // The block gets the value first and the key second. The order seen is the order in the
    // dictionary, with B where b had been.
    seen += args[1].text() + "=" + std::to_string(static_cast<int>(args[0].num())) + ";";
    return rt::Value();
  })));
  EXPECT_EQ(seen, "B=20;c=3;");
}

TEST(CodePage, ConvertsByTheTable) {
  // The case names give the meaning of the page numbers: 1 Windows, 2 852, 3 overstrike, 4 plain,
  // 5 ISO, 6 Mazovia. The added count is the growth in bytes: in the overstrike case each of two
  // letters becomes letter, backspace and mark, so 2 bytes turn into 6 and 4 are added.
  struct Case {
    const char* name;
    std::string text;
    int from, to;
    std::string expected;
    int added;
  } cases[] = {
      {"852 to overstrike", "\xA5\x88", 2, 3, "\x61\x08\x2C\x6C\x08\x2F", 4},
      {"852 box bar to Windows", "\xB3", 2, 1, "\x7C", 0},
      {"852 box line to Windows", "\xC4", 2, 1, "\x97", 0},
      {"plain z is always z-acute column", "z", 4, 2, "\xAB", 0},
      {"852 to ISO s-acute", "\x98\x97", 2, 5, "\xB6\xA6", 0},
      {"Mazovia to 852 capitals", "\x8F\xA1", 6, 2, "\xA4\xBD", 0},
      {"Windows to plain", "\xB9\xBF x", 1, 4, "az x", 0},
      {"target 0 leaves the text", "\xA5", 2, 0, "\xA5", 0},
      {"other bytes pass", "abc", 2, 1, "abc", 0},
  };
  for (const Case& c : cases) {
    // Starting at -1 shows that the count is set to 0 even when the text does not grow.
    int added = -1;
    EXPECT_EQ(CPXCHANGE(c.text, c.from, c.to, &added), c.expected) << c.name;
    EXPECT_EQ(added, c.added) << c.name;
  }
}

TEST(Paths, TextHelpers) {
  EXPECT_EQ(PATHSLASH(" C:\\QZ "), "C:\\QZ\\");
  EXPECT_EQ(PATHSLASH("C:"), "C:");
  EXPECT_EQ(PATHSLASH(""), "");
  EXPECT_EQ(PATHSLASH("A\\"), "A\\");
  EXPECT_EQ(PATHNOTSLASH("C:\\QZ\\ "), "C:\\QZ");
  // The parts run from the file back to the drive, so the file is at 1 and the drive at the end.
  auto parts = PATHTODIR("C:\\QZ\\INSTAL\\CE.DBF");
  ASSERT_EQ(parts->size(), 4u);
  EXPECT_EQ(parts->at(1).text(), "CE.DBF");
  EXPECT_EQ(parts->at(4).text(), "C:");
  EXPECT_EQ(EXTRACTPATH("C:\\QZ\\INSTAL\\CE.DBF"), "C:\\QZ\\INSTAL\\");
  EXPECT_EQ(EXTRACTPATH("\\QZ\\CE.DBF"), "\\QZ\\");
  EXPECT_EQ(EXTRACTFILE("C:\\QZ\\CE.DBF"), "CE.DBF");
  // The name ends at the first dot, not the last, and a file name without a dot gives an empty
  // name.
  EXPECT_EQ(EXTRACTNAME("CE.DBF.BAK"), "CE");
  EXPECT_EQ(EXTRACTNAME("CE"), "");
}

TEST(ModuleIdentity, SetOnlyBySameType) {
  resetModuleIdentity();
  EXPECT_EQ(GCFGNS("TARY").text(), "TARY");
  // A number does not change the name, it only reads it. An empty text, tried at the end, does
  // replace it.
  EXPECT_EQ(GCFGNS(5).text(), "TARY");
  EXPECT_EQ(PATHDEF(), "TARYDEF.MEM");
  EXPECT_EQ(PATHDIR(), "TARYDIR.MEM");
  EXPECT_EQ(PATHDIR(7), "TARYDIR.007");
  EXPECT_EQ(PATHMEM("00_CEN"), "TARYMEM.MEM");
  rt::Variables::assign("DIRSYS", "X:\\SYS");
  EXPECT_EQ(PATHPASW(), "X:\\SYS\\TARYPASW.MEM");
  rt::Variables::releaseGlobal("DIRSYS");
  // The file name is cut to eight characters before the extension: TARYPASW just fits, but
  // LONGNAMEPASW is left as LONGNAME.
  GCFGNS("LONGNAME");
  EXPECT_EQ(PATHPASW(), "LONGNAME.MEM");
  EXPECT_EQ(GCFGNS("").text(), "");
  resetModuleIdentity();
}

TEST(Xtype, TypesOfExpressions) {
  EXPECT_EQ(XTYPE("1+2"), "N");
  EXPECT_EQ(XTYPE("'a'"), "C");
  EXPECT_EQ(XTYPE("1+"), "U");
  EXPECT_EQ(XTYPE(""), "U");
  EXPECT_EQ(XTYPE(5), "U");
}

class HelperFiles : public os::testing::TempRoot {};

TEST_F(HelperFiles, ReadTextFileSplitsTrimmedFields) {
  // A comment line arrives as plain text with number 0 and is not counted, so the next line is 2.
  // An empty field is dropped at the end of a line but kept at its start, an empty line counts and
  // has no fields, and the closing 0x1A gives no entry.
  put("A.CFG", "  one , two ,three \r\n; a comment \r\na,b,\n,a\r\n\r\nlast\r\n\x1A");
  std::vector<std::string> seen;
  rt::Value block(rt::makeBlock([&](rt::Args& args) {
    std::string entry = std::to_string(static_cast<int>(args[1].num())) + ":";
    if (args[0].isText())
      entry += args[0].text();
    else
      for (const rt::Value& f : args[0].array()->items()) entry += "[" + f.text() + "]";
    seen.push_back(entry);
    return rt::Value();
  }));
  EXPECT_TRUE(READTEXTFILE("A.CFG", block));
  std::vector<std::string> expected = {
      "1:[one][two][three]", "0:; a comment", "2:[a][b]", "3:[][a]", "4:", "5:[last]"};
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(READTEXTFILE("MISSING.CFG", block));
}

TEST_F(HelperFiles, ReadTextFileStopsWhenTheBlockAnswers) {
  put("B.CFG", "a\r\nb\r\nc\r\n");
  int calls = 0;
  // Answering true on the second of three lines ends the reading.
  READTEXTFILE("B.CFG", rt::Value(rt::makeBlock([&](rt::Args&) { return rt::Value(++calls == 2); })));
  EXPECT_EQ(calls, 2);
}

TEST_F(HelperFiles, FreadlineReturnsLongLinesInPieces) {
  put("L.TXT", "abcdef\r\nxy");
  int handle = os::openHandle("L.TXT", 0);
  rt::Value line;
  // With 3 as the limit a piece holds up to four characters, and the rest of the line comes with
  // the next call. The result is 0 even at the end of the file, so a nil line is what tells the
  // caller to stop.
  EXPECT_EQ(FREADLINE(handle, line, 3), 0);
  EXPECT_EQ(line.text(), "abcd");
  EXPECT_EQ(FREADLINE(handle, line, 3), 0);
  EXPECT_EQ(line.text(), "ef");
  EXPECT_EQ(FREADLINE(handle, line, 3), 0);
  EXPECT_EQ(line.text(), "xy");
  EXPECT_EQ(FREADLINE(handle, line, 3), 0);
  EXPECT_TRUE(line.isNil());
  os::closeHandle(handle);
}

TEST_F(HelperFiles, VarsaveWritesOnlyTheMatchingVariables) {
  rt::Variables::clearGlobals();
  rt::Variables::assign("MEMWAL", "ZLN");
  rt::Variables::assign("OTHER", 1);
  ASSERT_TRUE(VARSAVE("TARYMEM.MEM", "MEM*"));
  auto decoded = rt::decodeMem(slurp("TARYMEM.MEM"));
  ASSERT_EQ(decoded.size(), 1u);
  EXPECT_EQ(decoded[0].first, "MEMWAL");
  rt::Variables::clearGlobals();
}

TEST_F(HelperFiles, PathTests) {
  EXPECT_FALSE(PATHEXIST("C:\\DANE\\X"));
  EXPECT_TRUE(PATHPREPARE("C:\\DANE\\X"));
  EXPECT_TRUE(PATHEXIST("C:\\DANE\\X\\"));
  EXPECT_TRUE(PATHEXIST("\\DANE"));
  // Making and testing directories must leave the current directory at the root.
  EXPECT_EQ(os::currentDirectory('C'), "");
  EXPECT_TRUE(PATHACCESIBLE("C:\\DANE\\X"));
  EXPECT_FALSE(PATHACCESIBLE("C:\\NOWHERE"));
  EXPECT_FALSE(PATHEXIST(""));
  EXPECT_FALSE(ISREADABLE("A:"));
  EXPECT_TRUE(ISREADABLE("C:\\ANY"));
}

TEST_F(HelperFiles, BinaryFileKeepsTheStateOfEachOperation) {
  auto f = FILENEW();
  EXPECT_EQ(f->HANDLE(), -1);
  ASSERT_TRUE(f->CREATE(" data.bin "));
  EXPECT_EQ(f->FILENAME(), "DATA.BIN");
  EXPECT_FALSE(f->OPEN("OTHER"));  // one file at a time
  EXPECT_TRUE(f->WRITE("hello"));
  EXPECT_EQ(f->POSITION(), 5);
  EXPECT_TRUE(f->SEEK(1, 0));
  // Asking for 10 bytes with 4 left counts as a failed read, yet BUFFER and COUNT hold what was
  // there.
  EXPECT_FALSE(f->READ(10));
  EXPECT_EQ(f->BUFFER(), "ello");
  EXPECT_EQ(f->COUNT(), 4);
  EXPECT_TRUE(f->CLOSE());
  EXPECT_FALSE(f->CLOSE());
  EXPECT_TRUE(f->APPEND("DATA.BIN"));
  EXPECT_EQ(f->POSITION(), 5);
  EXPECT_TRUE(f->ERASE());
  EXPECT_FALSE(os::exists("DATA.BIN"));
  EXPECT_FALSE(f->OPEN("MISSING.BIN"));
  EXPECT_EQ(f->ERROR(), 2);
}

}  // namespace
}  // namespace kvor
