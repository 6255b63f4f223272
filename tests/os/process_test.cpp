#include "os/process.h"

#include <gtest/gtest.h>

#include "os/clock.h"
#include "os/environment.h"
#include "temp_root.h"

namespace os {
namespace {

class ProcessTest : public testing::TempRoot {
 protected:
  // Reads the child's output until it ends (the pipes do not wait, so poll with short sleeps); a
  // child still running after a minute fails the test instead of hanging it.
  static std::string outputUntilExit(ChildProcess& child) {
    std::string out;
    const double deadline = clock().monotonic() + 60;
    while (child.status() == ChildProcess::State::Running) {
      if (clock().monotonic() > deadline) {
        ADD_FAILURE() << "the child process did not end";
        break;
      }
      out += child.readOutput();
      clock().sleep(0.005);
    }
    return out + child.readOutput();
  }
};

TEST_F(ProcessTest, ChildIsFedThroughItsInputPipe) {
  ChildProcess child;
  ASSERT_EQ(child.start("cat", {}), 0);
  // The handshake a shell writes: the status query must not wait for the child.
  ASSERT_EQ(child.writeInput("WIN_KVOR_IF2024010112:00:00").value, 27u);
  EXPECT_EQ(child.status(), ChildProcess::State::Running);
  child.closeInput();
  EXPECT_EQ(outputUntilExit(child), "WIN_KVOR_IF2024010112:00:00");
  EXPECT_EQ(child.exitCode(), 0);
}

TEST_F(ProcessTest, StartsInTheCurrentDosDirectoryWithArgumentsAsGiven) {
  put("Work/marker.txt");
  ChildProcess child;
  ASSERT_EQ(child.start("sh", {"-c", "ls; echo \"$1\" >&2; exit 3", "sh", "a b;*"}, "\\WORK"), 0);
  EXPECT_EQ(outputUntilExit(child), "marker.txt\n");
  EXPECT_EQ(child.readError(), "a b;*\n");
  EXPECT_EQ(child.exitCode(), 3);
}

TEST_F(ProcessTest, MissingProgramAndClosedInput) {
  ChildProcess missing;
  EXPECT_EQ(missing.start("no-such-program-kvor", {}), dos::kNotFound);
  EXPECT_EQ(missing.status(), ChildProcess::State::NotStarted);
  EXPECT_EQ(missing.start("\\NONE\\PROG.EXE", {}), dos::kNotFound);

  EXPECT_EQ(startDetached("no-such-program-kvor", {"x"}), dos::kNotFound);
  EXPECT_EQ(startDetached("true", {"file.xml"}), 0);

  ChildProcess quitter;
  ASSERT_EQ(quitter.start("true", {}), 0);
  quitter.wait();
  // Writing to a child that has gone fails with a code and does not end the program.
  EXPECT_NE(quitter.writeInput(std::string(100000, 'x')).error, 0);
}

TEST(SplitArguments, QuotesGroupAndBlanksSeparate) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> args;
  } cases[] = {
      {"plain", "-o out.xml", {"-o", "out.xml"}},
      {"quoted file name", "--view \"C:\\My Files\\a.xml\"", {"--view", "C:\\My Files\\a.xml"}},
      {"extra blanks", "  a   b ", {"a", "b"}},
      {"empty quotes", "\"\"", {""}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitArguments(c.text), c.args) << c.name;
}

TEST(Environment, VariablesAndSystemQuestions) {
  setenv("KVOR_TEST_VAR", "x1", 1);
  EXPECT_EQ(getEnv("KVOR_TEST_VAR"), "x1");
  unsetenv("KVOR_TEST_VAR");
  EXPECT_EQ(getEnv("KVOR_TEST_VAR"), "");
  auto v = systemVersion();
  EXPECT_GT(v.major, 0);
  EXPECT_EQ(v.text.rfind("Linux ", 0), 0u);
  EXPECT_FALSE(isWow64Process());
}

}  // namespace
}  // namespace os
