#include "os/atomic_write.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "os/fault.h"
#include "temp_root.h"

namespace os {
namespace {

class AtomicWriteTest : public testing::TempRoot {
 protected:
  void TearDown() override {
    setFaultHook({});
    TempRoot::TearDown();
  }
  std::vector<std::string> entries() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_ + "/Cfg"))
      out.push_back(e.path().filename());
    return out;
  }
};

TEST_F(AtomicWriteTest, ReplacesContentKeepingTheExistingName) {
  put("Cfg/Last_ID.cfg", "old");
  ASSERT_EQ(rewriteFile("\\CFG\\LAST_ID.CFG", "new content"), 0);
  EXPECT_EQ(slurp("Cfg/Last_ID.cfg"), "new content");
  EXPECT_EQ(entries(), std::vector<std::string>{"Last_ID.cfg"});
}

TEST_F(AtomicWriteTest, FailureAtAnyStepLeavesOldFileUntouched) {
  struct Case {
    const char* name;
    FaultPoint point;
    int code;
  } cases[] = {
      {"disk full halfway through the write", FaultPoint::Write, dos::kDiskFull},
      {"flush fails", FaultPoint::Sync, dos::kWriteFault},
      {"rename refused", FaultPoint::Rename, dos::kAccessDenied},
  };
  for (const auto& c : cases) {
    put("Cfg/A.CFG", "old content");
    setFaultHook([&](FaultPoint p, const std::string&) { return p == c.point ? c.code : 0; });
    EXPECT_EQ(rewriteFile("\\CFG\\A.CFG", std::string(10000, 'n')), c.code) << c.name;
    setFaultHook({});
    EXPECT_EQ(slurp("Cfg/A.CFG"), "old content") << c.name;
    EXPECT_EQ(entries(), std::vector<std::string>{"A.CFG"}) << c.name << ": temporary file left behind";
  }
}

TEST_F(AtomicWriteTest, FillerFailureAndMissingFolder) {
  put("Cfg/A.CFG", "old");
  EXPECT_EQ(rewriteFile("\\CFG\\A.CFG",
                        [](File& f) {
                          f.write("partial");
                          return dos::kWriteFault;
                        }),
            dos::kWriteFault);
  EXPECT_EQ(slurp("Cfg/A.CFG"), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"A.CFG"});
  EXPECT_EQ(rewriteFile("\\NONE\\A.CFG", "x"), dos::kNoPath);
}

}  // namespace
}  // namespace os
