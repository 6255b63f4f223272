// The mail parameters: the password scrambling both ways, and the MAIL value of a user read from and
// written to WPARVAL.INI as the suite's other programs keep it.
#include <gtest/gtest.h>

#include <string>

#include "kvor/archive/mail.h"
#include "kvor/base/current_user.h"
#include "kvor/base/password_mask.h"
#include "kvor/base/typed_text.h"
#include "kvor/start/parameters.h"
#include "mail_user.h"
#include "os/files.h"
#include "os/temp_root.h"
#include "rt/cp852_literal.h"

namespace kvor {
namespace {

using namespace rt::cp852_literals;

// The scrambled form by the rule itself: byte i exclusive-or'ed with key byte i (the key repeated)
// and with the mask.
std::string scrambledByRule(const std::string& plain) {
  std::string out;
  for (size_t i = 0; i < plain.size(); ++i)
    out += static_cast<char>(static_cast<unsigned char>(plain[i]) ^
                             static_cast<unsigned char>(kMailPasswordKey[i % 20]) ^ kMailPasswordMask);
  return out;
}

TEST(CodePasswd, ScramblesAndGivesBack) {
  struct Case {
    const char* name;
    std::string plain;
  };
  const Case cases[] = {
      {"a short password", "sekret"},
      {"25 characters, the key repeated", "abcdefghijklmnopqrstuvwxy"},
      {"blanks and digits", "ab 12 CD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string scrambled = CODEPASSWD(c.plain);
    EXPECT_EQ(scrambled, scrambledByRule(c.plain));
    EXPECT_TRUE(static_cast<unsigned char>(scrambled[0]) & 0x80);
    EXPECT_EQ(CODEPASSWD(scrambled), c.plain);
  }
  EXPECT_EQ(CODEPASSWD(""), "");
}

TEST(CodePasswd, AFirstByteWithTheHighBitCountsAsScrambled) {
  // "Ą" (code page 852 0xA4) first: the text is unscrambled, not scrambled.
  const std::string text = "Ąbc"_cp852;
  EXPECT_EQ(CODEPASSWD(text), scrambledByRule(text));
  EXPECT_FALSE(static_cast<unsigned char>(CODEPASSWD(text)[0]) & 0x80);
}

class MailValues : public os::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    testing::becomeMailUser(dir_);
  }
  void TearDown() override {
    testing::leaveMailUser();
    TempRoot::TearDown();
  }
  std::string recordText() { return A2S(GETKVORMAIL()); }
};

TEST_F(MailValues, StoredValuesOverTheDefaults) {
  const std::string defaults = "A9 LFC0 C0 C0 LFN2 25C0 LTLT";
  struct Case {
    const char* name;
    const char* stored;  // the MAIL line of the user's section, nothing when missing
    std::string record;  // the record afterwards, typed text
  };
  const Case cases[] = {
      {"missing", nullptr, defaults},
      {"empty", "", defaults},
      {"shorter: the later members keep their defaults", "A3 LTC4 smtpC3 a@b",
       "A9 LTC4 smtpC3 a@bC0 LFN2 25C0 LTLT"},
      {"longer: members past the ninth are left out", "A11 LTC1 sC1 aC1 pLTN3 587C1 fLFLFC1 xN1 1",
       "A9 LTC1 sC1 aC1 pLTN3 587C1 fLFLF"},
      {"wrong types keep their defaults", "A9 C1 TN1 5C3 a@bN1 1LTC2 25N1 0LFC1 F",
       "A9 LFC0 C3 a@bC0 LTN2 25C0 LFLT"},
      {"not an array", "C5 hello", defaults},
      {"damaged typed text", "A9 LTC200 cut", defaults},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GETKVORMAIL(rt::Value(rt::Array::of({rt::Value("left from before")})));
    std::string file = "[UZYTK_JAN]\r\n";
    if (c.stored) file += std::string("MAIL=") + c.stored + "\r\n";
    put("QZ/INSTAL/WPARVAL.INI", file);
    INITDEFPRMS();
    READMAILPARAMS();
    EXPECT_EQ(recordText(), c.record);
  }
}

TEST_F(MailValues, WrittenAsTheSuiteReadsIt) {
  put("QZ/INSTAL/WPARVAL.INI", "[SYSTEM]\r\nX=1\r\n\r\n[UZYTK_EWA]\r\nMAIL=A1 LT\r\n");
  INITDEFPRMS();
  READMAILPARAMS();
  const std::string scrambled = CODEPASSWD("tajne1");
  GETKVORMAIL(rt::Value(rt::Array::of(
      {rt::Value(true), rt::Value("smtp.example.pl"), rt::Value("jan@example.pl"), rt::Value(scrambled),
       rt::Value(false), rt::Value(587), rt::Value("C:\\WYDRUKI"), rt::Value(true), rt::Value(false)})));
  ASSERT_TRUE(WRITEMAILPARAMS());
  EXPECT_EQ(slurp("QZ/INSTAL/WPARVAL.INI"),
            "[SYSTEM]\r\nX=1\r\n\r\n[UZYTK_EWA]\r\nMAIL=A1 LT\r\n\r\n[UZYTK_JAN]\r\n"
            "MAIL=A9 LTC15 smtp.example.plC14 jan@example.plC6 " +
                scrambled + "LFN3 587C10 C:\\WYDRUKILTLF\r\n\r\n");
  // Read back by the next start, the record is the one written.
  const std::string written = recordText();
  GETKVORMAIL(rt::Value(defaultMailRecord()));
  INITDEFPRMS();
  READMAILPARAMS();
  EXPECT_EQ(recordText(), written);
}

TEST_F(MailValues, MembersAreSetOnlyWithTheirType) {
  GETKVORMAIL(rt::Value(defaultMailRecord()));
  struct Case {
    const char* name;
    rt::Value (*routine)(const rt::Value&);
    rt::Value wrong, right;
  };
  const Case cases[] = {
      {"active", SETMAILACTIVE, rt::Value("T"), rt::Value(true)},
      {"server", SETSERVEROUT, rt::Value(1), rt::Value("smtp")},
      {"sender", SETADRESS, rt::Value(true), rt::Value("a@b")},
      {"password", SETPASSWORD, rt::Value(2), rt::Value("\xE1x")},
      {"trace", SETTRACE, rt::Value(0), rt::Value(true)},
      {"port", SETPORT, rt::Value("587"), rt::Value(587)},
      {"folder", SETOUT, rt::Value(false), rt::Value("C:\\OUT")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = A2S(c.routine({}));
    EXPECT_EQ(A2S(c.routine(c.wrong)), before);
    EXPECT_EQ(A2S(c.routine(c.right)), A2S(c.right));
    EXPECT_EQ(A2S(c.routine({})), A2S(c.right));
  }
  // A copy comes back: changing it leaves the record alone.
  rt::Value copy = GETKVORMAIL();
  copy.array()->at(2) = rt::Value("changed");
  EXPECT_EQ(SETSERVEROUT().text(), "smtp");
}

}  // namespace
}  // namespace kvor
