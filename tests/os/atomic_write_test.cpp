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
  // Temporary files (".name.~pid-n") in a folder below the root.
  size_t temporaries(const std::string& folder) {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_ + "/" + folder))
      n += e.path().filename().string()[0] == '.';
    return n;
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

// Administrators link tables to other disks: the rewrite must leave the link a link and put the new
// content where it leads, with no temporary file left on either side.
TEST_F(AtomicWriteTest, ALinkedFileIsRewrittenAtItsTargetAndStaysALink) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::string target;    // the file the link leads to at the end, below the root
    std::string linkText;  // what Cfg/A.CFG holds as a link
    std::string between;   // a second link the first one leads to, when not empty
  } cases[] = {
      {"link with a relative target", "Other/A.CFG", "../Other/A.CFG", ""},
      {"link with an absolute target", "Other/A.CFG", dir_ + "/Other/A.CFG", ""},
      {"link to a link", "Far/A.CFG", "../Other/Hop.CFG", "Other/Hop.CFG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ + "/Cfg");
    fs::remove_all(dir_ + "/Other");
    fs::remove_all(dir_ + "/Far");
    put(c.target, "old");
    fs::create_directories(dir_ + "/Cfg");
    if (!c.between.empty()) {
      fs::create_directories(fs::path(dir_ + "/" + c.between).parent_path());
      fs::create_symlink(dir_ + "/" + c.target, dir_ + "/" + c.between);
    }
    fs::create_symlink(c.linkText, dir_ + "/Cfg/A.CFG");

    ASSERT_EQ(rewriteFile("\\CFG\\A.CFG", "new content"), 0);
    EXPECT_TRUE(fs::is_symlink(dir_ + "/Cfg/A.CFG"));
    EXPECT_EQ(fs::read_symlink(dir_ + "/Cfg/A.CFG").string(), c.linkText);
    if (!c.between.empty()) {
      EXPECT_TRUE(fs::is_symlink(dir_ + "/" + c.between));
    }
    EXPECT_EQ(slurp(c.target), "new content");
    EXPECT_EQ(entries(), std::vector<std::string>{"A.CFG"});
    EXPECT_EQ(temporaries(fs::path(c.target).parent_path()), 0u);
  }
}

TEST_F(AtomicWriteTest, LinksThatLeadNowhereOrInCircles) {
  namespace fs = std::filesystem;
  fs::create_directories(dir_ + "/Cfg");
  fs::create_directories(dir_ + "/Other");
  // A link to a missing file: the file is made where the link leads.
  fs::create_symlink("../Other/NEW.CFG", dir_ + "/Cfg/NEW.CFG");
  ASSERT_EQ(rewriteFile("\\CFG\\NEW.CFG", "made"), 0);
  EXPECT_TRUE(fs::is_symlink(dir_ + "/Cfg/NEW.CFG"));
  EXPECT_EQ(slurp("Other/NEW.CFG"), "made");
  // Links leading round in a circle: refused, nothing written.
  fs::create_symlink("B.CFG", dir_ + "/Cfg/A.CFG");
  fs::create_symlink("A.CFG", dir_ + "/Cfg/B.CFG");
  EXPECT_EQ(rewriteFile("\\CFG\\A.CFG", "x"), dos::kNoPath);
  EXPECT_TRUE(fs::is_symlink(dir_ + "/Cfg/A.CFG"));
  EXPECT_EQ(entries().size(), 3u);
  // A failed rewrite through a link leaves the target as it was, and no temporary file beside it.
  put("Other/T.CFG", "old");
  fs::create_symlink("../Other/T.CFG", dir_ + "/Cfg/T.CFG");
  setFaultHook(
      [](FaultPoint p, const std::string&) { return p == FaultPoint::Rename ? dos::kAccessDenied : 0; });
  EXPECT_EQ(rewriteFile("\\CFG\\T.CFG", "new"), dos::kAccessDenied);
  setFaultHook({});
  EXPECT_EQ(slurp("Other/T.CFG"), "old");
  EXPECT_EQ(temporaries("Other"), 0u);
}

}  // namespace
}  // namespace os
