// The login records under the shell instance's registry key, the registry wrappers and the shell
// handshake, on a registry store in a temporary home drive.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "../screen/dialog_fixture.h"
#include "kvor/start/shell_registry.h"
#include "os/parent_input.h"
#include "os/registry.h"
#include "term/keys.h"

namespace kvor {
namespace {

constexpr const char* kFlag = "2026121704:05:09";
constexpr const char* kOtherFlag = "2026121603:00:00";

class RegistryRecords : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    setInstanceFlag("", 0);
    SETLOGGEDTIME();
  }
  void TearDown() override {
    EXPECT_EQ(script().pendingSteps(), 0u) << "a registry message the test expected was not shown";
    setInstanceFlag("", 0);
    DialogTest::TearDown();
  }
  // The user is told of each failed registry write, n times.
  void expectRegistryMessages(int n) {
    for (int i = 0; i < n; ++i)
      script().untilScreenShows("Wystąpił błąd podczas próby zapisu do rejestru.").key(term::K_ENTER);
  }
  // A second module of the same shell instance, logged in at another time.
  static bool loginAt(const std::string& user, int module, const std::string& time) {
    return os::regWrite("HKCU\\SOFTWARE\\WINKVOR\\SHELL" + GETINSTANCEFLAG() + "\\USERS\\" + user + "\\" +
                            std::to_string(module) + "-" + time,
                        os::RegValue{os::RegValue::Type::String, time, 0}) == 0;
  }
  static bool exists(const std::string& below) {
    return os::regKeyExists("HKCU\\SOFTWARE\\WINKVOR\\" + below);
  }
};

TEST_F(RegistryRecords, WithoutShellTheRecordsLiveUnderShellAndGoAwayUpward) {
  EXPECT_EQ(KEYWINKVOR(), "HKCU\\SOFTWARE\\WINKVOR\\SHELL\\");
  ASSERT_TRUE(REGADDLOGGEDUSER("ADAM", 8));
  EXPECT_TRUE(ISUSERLOGGED("ADAM"));
  auto v = os::regRead("HKCU\\SOFTWARE\\WINKVOR\\SHELL\\USERS\\ADAM\\8-" + GETLOGGEDTIME());
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(v.value.text, GETLOGGEDTIME());

  EXPECT_TRUE(REGCLEARLOGGEDUSER("ADAM", rt::Value(8)));
  EXPECT_FALSE(ISUSERLOGGED("ADAM"));
  EXPECT_FALSE(exists("SHELL"));
  EXPECT_TRUE(exists(""));  // WINKVOR itself stays
}

TEST_F(RegistryRecords, TwoModulesOfOneUserEndingTheFirstKeepsTheSecond) {
  setInstanceFlag(kFlag, 0);
  ASSERT_TRUE(os::regWriteValue(KEYWINKVOR() + "SHELL", rt::Value(1)) == 0);  // the shell runs
  ASSERT_TRUE(REGADDLOGGEDUSER("ADAM", 8));
  ASSERT_TRUE(loginAt("ADAM", 3, "23:59:59"));

  EXPECT_TRUE(REGCLEARLOGGEDUSER("ADAM", rt::Value(8)));
  EXPECT_TRUE(ISUSERLOGGED("ADAM"));
  auto names = os::regValueNames(KEYWINKVOR() + "USERS\\ADAM");
  ASSERT_TRUE(names.ok());
  EXPECT_EQ(names.value, std::vector<std::string>{"3-23:59:59"});

  // The last login record goes: the user's key and USERS go, the instance key stays with its
  // running flag.
  ASSERT_EQ(os::regDeleteTree(KEYWINKVOR() + "USERS\\ADAM"), 0);
  ASSERT_TRUE(REGADDLOGGEDUSER("EWA", 8));
  EXPECT_TRUE(REGCLEARLOGGEDUSER("EWA", rt::Value(8)));
  EXPECT_FALSE(exists("SHELL" + std::string(kFlag) + "\\USERS"));
  EXPECT_TRUE(exists("SHELL" + std::string(kFlag)));
  EXPECT_TRUE(os::regRead(KEYWINKVOR() + "SHELL").ok());
}

TEST_F(RegistryRecords, ClearRefusesWithoutModuleNumberOrIdentifier) {
  ASSERT_TRUE(REGADDLOGGEDUSER("ADAM", 8));
  EXPECT_FALSE(REGCLEARLOGGEDUSER("ADAM", rt::Value()));
  EXPECT_FALSE(REGCLEARLOGGEDUSER("ADAM", rt::Value("8")));
  EXPECT_FALSE(REGCLEARLOGGEDUSER("", rt::Value(8)));
  EXPECT_TRUE(ISUSERLOGGED("ADAM"));
  // Another module's number finds no value of its own and deletes nothing; the user is told.
  expectRegistryMessages(1);
  script().untilScreenShows("Nie udało się usunąć zapisu o użytkowniku.").key(term::K_ENTER);
  EXPECT_FALSE(REGCLEARLOGGEDUSER("ADAM", rt::Value(3)));
  EXPECT_TRUE(ISUSERLOGGED("ADAM"));
}

TEST_F(RegistryRecords, IdentifiersThatWouldLeaveTheirKeyAreRefused) {
  struct Case {
    const char* name;
    std::string identifier;
  };
  const std::vector<Case> cases = {
      {"backslash", "..\\..\\HKLM"},   {"dot dot", ".."},      {"dot", "."},  {"slash", "a/b"},
      {"nul", std::string("A\0B", 3)}, {"line end", "A\r\nB"}, {"empty", ""}, {"huge", std::string(300, 'A')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectRegistryMessages(1);
    EXPECT_FALSE(REGADDLOGGEDUSER(c.identifier, 8));
    EXPECT_FALSE(ISUSERLOGGED(c.identifier));
    EXPECT_FALSE(REGCLEARLOGGEDUSER(c.identifier, rt::Value(8)));
  }
  EXPECT_FALSE(exists("SHELL"));
  EXPECT_FALSE(os::regKeyExists("HKLM\\SOFTWARE"));
  EXPECT_TRUE(isSafeKeyName("ADAM"));
  EXPECT_TRUE(isSafeKeyName("ŁUKASZ"));
}

TEST_F(RegistryRecords, AKeyLeftEmptyByAKilledCleanUpCountsAsNoLogin) {
  // What a module killed between deleting its value and deleting the emptied keys leaves behind.
  pid_t child = fork();
  if (child == 0) {
    REGADDLOGGEDUSER("ADAM", 8);
    os::regDeleteValue(KEYWINKVOR() + "USERS\\ADAM\\8-" + GETLOGGEDTIME());
    kill(getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(exists("SHELL\\USERS\\ADAM"));
  EXPECT_FALSE(ISUSERLOGGED("ADAM"));

  // The next module's clean-up of its own record takes the leftovers with it once they are empty.
  ASSERT_TRUE(REGADDLOGGEDUSER("EWA", 8));
  ASSERT_EQ(os::regDeleteTree(KEYWINKVOR() + "USERS\\ADAM"), 0);
  EXPECT_TRUE(REGCLEARLOGGEDUSER("EWA", rt::Value(8)));
  EXPECT_FALSE(exists("SHELL"));
}

TEST_F(RegistryRecords, ConcurrentLoginsAndClearsLoseNoRecord) {
  // Modules of one instance log in and out at once, each as its own user: a record just written must
  // never be taken by another module's delete of a key it found empty.
  constexpr int kChildren = 4;
  std::vector<pid_t> children;
  for (int i = 0; i < kChildren; ++i) {
    pid_t p = fork();
    if (p == 0) {
      std::string user = "U" + std::to_string(i);
      for (int round = 0; round < 60; ++round) {
        if (!REGADDLOGGEDUSER(user, 8)) _exit(2);
        if (!ISUSERLOGGED(user)) _exit(3);
        if (!REGCLEARLOGGEDUSER(user, rt::Value(8))) _exit(4);
      }
      if (!REGADDLOGGEDUSER(user, 8)) _exit(5);
      _exit(0);
    }
    children.push_back(p);
  }
  for (pid_t p : children) {
    int status = 0;
    ASSERT_EQ(waitpid(p, &status, 0), p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  }
  for (int i = 0; i < kChildren; ++i) EXPECT_TRUE(ISUSERLOGGED("U" + std::to_string(i))) << i;
}

TEST_F(RegistryRecords, WrappersAnswerAsTheirCallersExpect) {
  const std::string base = "HKCU\\SOFTWARE\\WINKVOR\\T\\";
  EXPECT_TRUE(WIN_REGKEYEMPTY(base + "NOWHERE"));
  EXPECT_EQ(WIN_REGCOUNTKEYS(base + "NOWHERE"), 0);
  EXPECT_TRUE(WIN_REGDELETEKEY(base + "NOWHERE\\DEEPER"));  // the parent cannot be opened
  expectRegistryMessages(2);
  EXPECT_FALSE(WIN_REGDELVALUE(base + "NOWHERE\\V"));
  ASSERT_EQ(os::regWriteValue(base + "A\\B\\V", rt::Value(1)), 0);
  EXPECT_FALSE(WIN_REGKEYEMPTY(base + "A"));
  EXPECT_TRUE(WIN_REGKEYEXIST(base + "A\\B"));
  EXPECT_FALSE(WIN_REGDELETEKEY(base + "A"));  // it has a subkey
  std::string name;
  EXPECT_EQ(WIN_REGENUMKEY(base + "A", 0, name), 0);
  EXPECT_EQ(name, "B");
  EXPECT_EQ(WIN_REGENUMKEY(base + "A", 1, name), 259);
  EXPECT_EQ(WIN_REGENUMVALUE(base + "A\\B", 0, name), 0);
  EXPECT_EQ(name, "V");
  EXPECT_TRUE(WIN_REGCLEARKEY(base + "A\\"));
  EXPECT_FALSE(WIN_REGKEYEXIST(base + "A"));
}

TEST_F(RegistryRecords, ClearingOldInstancesSparesTheRunningOne) {
  const std::string root = "HKCU\\SOFTWARE\\WINKVOR\\";
  for (std::string key : {"SHELL" + std::string(kFlag), "SHELL" + std::string(kOtherFlag),
                          std::string("SHELL"), std::string("WINDOWS"), std::string("shellx")})
    ASSERT_EQ(os::regWriteValue(root + key + "\\X", rt::Value(1)), 0);
  EXPECT_EQ(WIN_REGCLEARKVORKEY(root, kFlag, "SHELL"), 2);
  EXPECT_TRUE(os::regKeyExists(root + "SHELL" + kFlag));
  EXPECT_FALSE(os::regKeyExists(root + "SHELL" + kOtherFlag));
  EXPECT_FALSE(os::regKeyExists(root + "SHELL\\"));
  EXPECT_TRUE(os::regKeyExists(root + "WINDOWS"));
  EXPECT_TRUE(os::regKeyExists(root + "shellx"));  // the prefix is case-sensitive
  EXPECT_EQ(WIN_REGCLEARKVORKEY(root + "NOWHERE", kFlag, "SHELL"), 0);
}

TEST(Handshake, OnlyTheExactMessageGivesAFlag) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string flag;
  };
  const std::string good = std::string("WIN_KVOR_IF") + kFlag;
  const std::vector<Case> cases = {
      {"good", good, kFlag},
      {"line end added", good + "\n", ""},
      {"one byte short", good.substr(0, 26), ""},
      {"lower-case prefix", "win_kvor_if" + std::string(kFlag), ""},
      {"other prefix", "WIN_KVOR_XX" + std::string(kFlag), ""},
      {"path in the flag", "WIN_KVOR_IF..\\..\\..\\HKLM\\XY", ""},
      {"no such day", "WIN_KVOR_IF2026023104:05:09", ""},
      {"hour 24", "WIN_KVOR_IF2026121724:05:09", ""},
      {"minute 60", "WIN_KVOR_IF2026121704:60:09", ""},
      {"blanks for digits", "WIN_KVOR_IF20261217  :05:09", ""},
      {"nul inside", std::string("WIN_KVOR_IF2026121704:05\0009", 27), ""},
      {"quotes", "WIN_KVOR_IF\"026121704:05:09", ""},
      {"empty", "", ""},
      {"huge", std::string(100000, 'W'), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(handshakeFlag(c.bytes), c.flag) << c.name;
}

TEST(Handshake, ReaderTakesExactlyTheWaitingBytesFromAPipe) {
  struct Case {
    const char* name;
    std::string written;
    std::string read;
  };
  const std::string good = std::string("WIN_KVOR_IF") + kFlag;
  for (const Case& c :
       std::vector<Case>{{"exact", good, good}, {"longer", good + "X", ""}, {"nothing", "", ""}}) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], c.written.data(), c.written.size()), static_cast<ssize_t>(c.written.size()));
    auto got = os::readWaitingInput(fds[0], 27, 10);
    EXPECT_EQ(got.error, 0) << c.name;
    EXPECT_EQ(got.value, c.read) << c.name;
    close(fds[0]);
    close(fds[1]);
  }
}

TEST_F(RegistryRecords, ShellCountsOnlyWhileItsProcessAndKeyAreThere) {
  EXPECT_FALSE(IS_SHELL());
  setInstanceFlag(kFlag, os::parentProcess());
  EXPECT_FALSE(IS_SHELL());  // no instance key yet
  ASSERT_EQ(os::regWriteValue(KEYWINKVOR() + "SHELL", rt::Value(1)), 0);
  EXPECT_TRUE(IS_SHELL());
  setInstanceFlag(kFlag, getpid());  // a live process, but not the one that started us
  EXPECT_FALSE(IS_SHELL());
  setInstanceFlag("../../x", os::parentProcess());  // a flag that is no flag is not taken
  EXPECT_EQ(GETINSTANCEFLAG(), "");
  EXPECT_FALSE(IS_SHELL());
}

}  // namespace
}  // namespace kvor
