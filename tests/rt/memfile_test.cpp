/*
 * Checks how variables are written to a memory file and read back. encodeMem turns the visible
 * variables, optionally limited by a mask, into bytes; decodeMem turns bytes into a list of names
 * and values; restoreMem then assigns that list. Because decoding and restoring are separate
 * steps, a damaged file can be refused before any variable changes. The tests cover round trips,
 * exact bytes, damage, masks, scopes and long names, and they share the program-wide variables,
 * which are cleared after each test.
 */
#include "rt/memfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "rt/clock_source.h"
#include "rt/cp852_literal.h"
#include "rt/error.h"
#include "rt/variables.h"

using namespace rt::cp852_literals;

namespace rt {
namespace {

class MemFileTest : public ::testing::Test {
 protected:
  void TearDown() override { Variables::clearGlobals(); }

  // Decodes from a heap block of exactly the file's size, so that the sanitizer catches any read
  // past the end.
  static std::vector<MemVariable> decodeExact(const std::string& bytes) {
    std::unique_ptr<char[]> block(new char[bytes.size() + 1]);
    std::memcpy(block.get(), bytes.data(), bytes.size());
    // The name given here comes back as the filename of a decoding error, which the test of
    // damaged files checks.
    return decodeMem(std::string_view(block.get(), bytes.size()), "TEST.MEM");
  }

  // The error a damaged file raises, or nullptr when it decoded.
  static ErrorRef decodeError(const std::string& bytes) {
    // decodeExact finishes before restoreMem starts, so an error in decoding leaves the variables
    // alone. An undamaged file is really restored, which callers can then observe.
    return guarded([&] { restoreMem(decodeExact(bytes)); });
  }

  static void expectSame(const Value& got, const Value& want, const std::string& name) {
    // A failed ASSERT leaves only this helper; the calling test goes on with its next value, which
    // is why name is part of each message.
    ASSERT_EQ(got.typeLetter(), want.typeLetter()) << name;
    EXPECT_TRUE(got.identical(want)) << name;
    if (want.isNumber()) {
      EXPECT_EQ(got.decimals(), want.decimals()) << name;
    }
  }
};

// A header as the public layout describes it, for files the test builds byte by byte.
std::string header(const char* name, unsigned char type, unsigned char length, unsigned char decimals) {
  // The zero fill ends the name and clears the bytes not set below. The name goes at offset 0, the
  // type at 11, and the two length bytes at 16 and 17. A name may have at most ten characters
  // here, to leave a zero before the type.
  std::string h(32, '\0');
  std::memcpy(h.data(), name, std::strlen(name));
  h[11] = static_cast<char>(type);
  h[16] = static_cast<char>(length);
  h[17] = static_cast<char>(decimals);
  return h;
}

std::string bytes(std::initializer_list<unsigned char> list) { return std::string(list.begin(), list.end()); }

TEST_F(MemFileTest, EveryTypeRoundTrips) {
  // The values sit at edges of the format: a text with a zero byte inside, which needs the
  // explicit length 3, a text of 300 characters, whose length does not fit one byte, and empty
  // texts and dates.
  struct Case {
    const char* name;
    Value value;
  } cases[] = {
      {"TPOLISH", Value("Zakąad ŁężąĘćńóśź"_cp852)},  // cp852 letters
      {"TEMPTY", Value("")},
      {"TZERO", Value(std::string("a\0b", 3))},
      {"TLONG", Value(std::string(300, 'x'))},
      {"NDEC", Value(12.345, 3)},
      {"NNEG", Value(-7.25, 2)},
      {"NWHOLE", Value(30)},
      {"NBIG", Value(123456789012.5, 1)},
      {"DDAY", Value(Date{dayNumber(2029, 12, 31)})},
      {"DEMPTY", Value(Date{})},
      {"LTRUE", Value(true)},
      {"LFALSE", Value(false)},
  };
  for (const auto& c : cases) Variables::assign(c.name, c.value);
  std::string file = encodeMem();
  // Without this the comparison would pass on the old values even if nothing were restored.
  Variables::clearGlobals();
  restoreMem(decodeExact(file));
  for (const auto& c : cases) expectSame(Variables::get(c.name), c.value, c.name);
}

TEST_F(MemFileTest, ReadsAFileBuiltFromThePublicLayout) {
  // A text is stored with a closing zero that its length counts: 300 + 1 = 301 = 0x012D, so 0x2D
  // goes into the length byte and 0x01 into the decimals byte. "ZLN" has length 4 for the same
  // reason.
  std::string text300(300, 'q');
  // The type byte is the letter with its high bit set, so 'C' (0x43) becomes 0xC3. Numbers and
  // dates are eight-byte doubles, lowest byte first, and a date holds its day number, here
  // 2451545. The single 0x1A closes the file.
  std::string file = header("MEMDATA", 0xC4, 8, 0) + bytes({0x00, 0x00, 0x00, 0x80, 0x2C, 0xB4, 0x42, 0x41}) +
                     header("MEMILWAL", 0xCE, 10, 0) + bytes({0, 0, 0, 0, 0, 0, 0x3E, 0x40}) +
                     header("MEMMARG", 0xCE, 13, 2) + bytes({0, 0, 0, 0, 0, 0, 0x1D, 0xC0}) +
                     header("MEMNAZ", 0xC3, 0x2D, 0x01) + text300 + std::string(1, '\0') +
                     header("MEMWAL", 0xC3, 4, 0) + "ZLN" + std::string(1, '\0') +
                     header("MEMCZYD", 0xCC, 1, 0) + bytes({1}) + bytes({0x1A});
  auto vars = decodeExact(file);
  ASSERT_EQ(vars.size(), 6u);
  expectSame(vars[0].second, Value(Date{2451545}), "MEMDATA");
  expectSame(vars[1].second, Value(30), "MEMILWAL");
  expectSame(vars[2].second, Value(-7.25, 2), "MEMMARG");
  expectSame(vars[3].second, Value(text300), "MEMNAZ");
  expectSame(vars[4].second, Value("ZLN"), "MEMWAL");
  expectSame(vars[5].second, Value(true), "MEMCZYD");
  EXPECT_EQ(vars[1].first, "MEMILWAL");

  // Written back, the same variables give the same bytes (the saver writes in name order).
  for (const auto& [name, v] : vars) Variables::assign(name, v);
  // The same records as above in name order, so MEMCZYD moves from last to first.
  std::string expected = header("MEMCZYD", 0xCC, 1, 0) + bytes({1}) + header("MEMDATA", 0xC4, 8, 0) +
                         bytes({0x00, 0x00, 0x00, 0x80, 0x2C, 0xB4, 0x42, 0x41}) +
                         header("MEMILWAL", 0xCE, 10, 0) + bytes({0, 0, 0, 0, 0, 0, 0x3E, 0x40}) +
                         header("MEMMARG", 0xCE, 13, 2) + bytes({0, 0, 0, 0, 0, 0, 0x1D, 0xC0}) +
                         header("MEMNAZ", 0xC3, 0x2D, 0x01) + text300 + std::string(1, '\0') +
                         header("MEMWAL", 0xC3, 4, 0) + "ZLN" + std::string(1, '\0') + bytes({0x1A});
  EXPECT_EQ(encodeMem("MEM*"), expected);
}

TEST_F(MemFileTest, DamagedFileRaisesCorruptionAndChangesNoVariable) {
  // One complete variable without the end mark, so each tail below decides whether the file is
  // whole.
  std::string good = header("A", 0xC3, 3, 0) + "ok" + std::string(1, '\0');
  struct Case {
    const char* name;
    // Some tails worked out: length bytes 0xFF and 0x7F claim 32767 bytes where five follow, the
    // fractional date holds 1.5, and the negative one holds -1.
    std::string tail;  // what follows one good variable
  } cases[] = {
      {"no end mark", ""},
      {"header cut short", header("B", 0xCE, 10, 0).substr(0, 20)},
      {"number cut short", header("B", 0xCE, 10, 0) + bytes({0, 0, 0})},
      {"text length beyond the data", header("B", 0xC3, 0xFF, 0x7F) + "abc" + bytes({0, 0x1A})},
      {"text without a length", header("B", 0xC3, 0, 0) + bytes({0x1A})},
      {"unknown type", header("B", 'C', 2, 0) + "x" + bytes({0, 0x1A})},
      {"array type", header("B", 'A' | 0x80, 0, 0) + bytes({0x1A})},
      {"date with a fraction", header("B", 0xC4, 8, 0) + bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0x1A})},
      {"negative date", header("B", 0xC4, 8, 0) + bytes({0, 0, 0, 0, 0, 0, 0xF0, 0xBF, 0x1A})},
      {"name missing", header("", 0xCC, 1, 0) + bytes({1, 0x1A})},
  };
  for (const auto& c : cases) {
    // The file's first record holds a valid A. If variables were assigned while decoding went on,
    // A would already be "ok" when the damage was met.
    Variables::assign("A", Value("before"));
    ErrorRef e = decodeError(good + c.tail);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(e->code(), ErrorCode::Corruption) << c.name;
    EXPECT_EQ(e->filename, "TEST.MEM") << c.name;
    EXPECT_EQ(Variables::get("A").text(), "before") << c.name;
    EXPECT_FALSE(Variables::exists("B")) << c.name;
  }
  EXPECT_NE(decodeError(""), nullptr) << "empty file";
  // The control: with its end mark the same start decodes, so the failures above come from the
  // tails.
  EXPECT_EQ(decodeError(good + bytes({0x1A})), nullptr) << "the same start, undamaged";
  EXPECT_EQ(Variables::get("A").text(), "ok");
}

TEST_F(MemFileTest, EveryCutOfAFileIsDetected) {
  Variables::assign("TXT", Value("Zakąad"_cp852));
  Variables::assign("NUM", Value(-1.5, 1));
  Variables::assign("DAT", Value(Date{dayNumber(1999, 1, 2)}));
  Variables::assign("LOG", Value(false));
  std::string file = encodeMem();
  // n stays below the full size, so the longest cut lacks just the last byte, the end mark. The
  // four types make cuts fall inside headers, texts, doubles and a logical.
  for (size_t n = 0; n < file.size(); ++n) {
    ErrorRef e = decodeError(file.substr(0, n));
    ASSERT_NE(e, nullptr) << "cut at " << n;
    EXPECT_EQ(e->code(), ErrorCode::Corruption) << "cut at " << n;
  }
}

TEST_F(MemFileTest, SaveByMaskAndRestoreLimitedToMask) {
  Variables::assign("MEMWAL", Value("ZLN"));
  Variables::assign("MemMarg", Value(3));
  Variables::assign("DEFMEM2", Value("{|| 1}"));
  Variables::assign("OTHER", Value(true));
  Variables::assign("MEMLIST", arrayOf({1, 2}));  // arrays are not saved

  auto names = [](const std::vector<MemVariable>& vars) {
    std::vector<std::string> out;
    for (const auto& v : vars) out.push_back(v.first);
    return out;
  };
  // Masks match without regard to case, and names come out in upper case and in name order.
  // MEMLIST fits the mask but is an array, so it is missing.
  EXPECT_EQ(names(decodeExact(encodeMem("mem*"))), (std::vector<std::string>{"MEMMARG", "MEMWAL"}));
  auto all = decodeExact(encodeMem());
  EXPECT_EQ(names(all), (std::vector<std::string>{"DEFMEM2", "MEMMARG", "MEMWAL", "OTHER"}));

  // Both variables now differ from the saved list, so the restore shows which of them the mask
  // lets through.
  Variables::assign("MEMWAL", Value("ZLS"));
  Variables::assign("DEFMEM2", Value("changed"));
  restoreMem(all, true, "def*");
  EXPECT_EQ(Variables::get("DEFMEM2").text(), "{|| 1}");
  EXPECT_EQ(Variables::get("MEMWAL").text(), "ZLS") << "outside the mask";
}

TEST_F(MemFileTest, NonAdditiveReleasesOtherProgramWideVariablesUnderTheMask) {
  Variables::assign("MEMA", Value(1));
  // The file holds MEMA alone, so MEMB, created afterwards, is under the mask but not in the file.
  auto file = decodeExact(encodeMem());
  Variables::assign("MEMA", Value(2));
  Variables::assign("MEMB", Value(3));
  Variables::assign("OTHER", Value(4));
  // With false the restore is not additive: MEMB is released, while OTHER lies outside the mask
  // and stays.
  restoreMem(file, false, "MEM*");
  EXPECT_EQ(Variables::get("MEMA").num(), 1);
  EXPECT_FALSE(Variables::exists("MEMB"));
  EXPECT_EQ(Variables::get("OTHER").num(), 4);
  {
    Scope scope;
    scope.declare("MEMC", Value(5));
    restoreMem(file, false, "MEM*");
    EXPECT_EQ(Variables::get("MEMC").num(), 5) << "scoped variables stay";
  }
}

TEST_F(MemFileTest, ScopedVariablesAreSavedAndRestoredInPlace) {
  Variables::assign("DODBELL", Value(1));
  std::string file;
  {
    Scope dialog;
    dialog.declare("DODBELL", Value(3));
    // Saved while the scope is still open, when the scoped 3 hides the program-wide 1.
    file = encodeMem("Dod*");
  }
  auto vars = decodeExact(file);
  ASSERT_EQ(vars.size(), 1u);
  EXPECT_EQ(vars[0].second.num(), 3) << "the visible, scoped value is saved";

  Variables::assign("DODTF", Value(5));
  auto more = decodeExact(encodeMem("DOD*"));
  // Released after saving, so the restore below has to create DODTF anew.
  Variables::releaseGlobal("DODTF");
  {
    Scope caller;
    // The reference leads straight to the scoped variable, so reading 1 through it proves that the
    // variable itself was assigned.
    Value& scoped = caller.declare("DODBELL", Value(9));
    restoreMem(more);
    EXPECT_EQ(scoped.num(), 1) << "a visible scoped variable is assigned";
  }
  EXPECT_EQ(Variables::get("DODBELL").num(), 1);
  EXPECT_EQ(Variables::get("DODTF").num(), 5) << "a new variable is program-wide and outlives the scope";

  // A value unlike the 1 in the file, so that an overwrite of the hidden variable would show.
  Variables::assign("DODBELL", Value(7));
  {
    Scope caller;
    caller.declare("DODBELL", Value(9));
    restoreMem(more);
  }
  EXPECT_EQ(Variables::get("DODBELL").num(), 7) << "the hidden program-wide variable is left alone";
}

TEST_F(MemFileTest, LongNamesStayApartAndShowTheirFirstTenCharacters) {
  // The first two names share DODMOUSEBT and the next two DODMOUSEDB as their first ten
  // characters, so a reader using only ten would merge each pair.
  Variables::assign("DODMOUSEBTN", Value(1002));
  Variables::assign("DODMOUSEBTNREV", Value(1004));
  Variables::assign("DODMOUSEDBL", Value(1006));
  Variables::assign("DODMOUSEDBLREV", Value(1007));
  Variables::assign("ABCDEFGHIJKLMNOPQRSTUVWX", Value(true));
  std::string file = encodeMem();
  // This name sorts first and so opens the file: ten characters and the closing zero.
  EXPECT_EQ(file.substr(0, 11), std::string("ABCDEFGHIJ\0", 11)) << "a reader of ten characters sees these";
  Variables::clearGlobals();
  restoreMem(decodeExact(file));
  EXPECT_EQ(Variables::get("DODMOUSEBTN").num(), 1002);
  EXPECT_EQ(Variables::get("DODMOUSEBTNREV").num(), 1004);
  EXPECT_EQ(Variables::get("DODMOUSEDBL").num(), 1006);
  EXPECT_EQ(Variables::get("DODMOUSEDBLREV").num(), 1007);
  EXPECT_TRUE(Variables::get("ABCDEFGHIJKLMNOPQRSTUVWX").logical());
  // The shortened form must not appear as a variable of its own.
  EXPECT_FALSE(Variables::exists("DODMOUSEBT"));

  // Stray bytes another writer left in the reserved area are not taken for a name.
  std::string stray = header("DODMOUSEBT", 0xCC, 1, 0);
  // Offsets 18 and 19 directly follow the length bytes.
  stray[18] = '\x7f';
  stray[19] = 'Q';
  auto vars = decodeExact(stray + bytes({1, 0x1A}));
  ASSERT_EQ(vars.size(), 1u);
  EXPECT_EQ(vars[0].first, "DODMOUSEBT");

  // One letter more than the 24 restored above. Saving must then fail as a whole rather than cut
  // the name short.
  Variables::assign("ABCDEFGHIJKLMNOPQRSTUVWXY", Value(true));
  ErrorRef e = guarded([] { encodeMem(); });
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->code(), ErrorCode::Limit);
}

}  // namespace
}  // namespace rt
