// Temporary tables of rewrites and index builds: what a killed program left behind goes at the next
// rewrite in that folder, while the files of a program still at work (in this process or another)
// stay untouched.
#include "kvor/data/temp_stem.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data_fixture.h"
#include "kvor/data/opener.h"
#include "os/files.h"
#include "support/child_wait.h"

namespace kvor {
namespace {

using testing::DataTest;

// A program in another process that claims a temporary name in \DATA\ and starts its new table
// there, then works on until it is killed.  The parent learns the stem's name.
class StemOwner {
 public:
  explicit StemOwner(const std::string& dataDir) {
    int up[2];
    if (pipe(up) != 0) ADD_FAILURE() << "pipe";
    pid_ = fork();
    if (pid_ == 0) {
      close(up[0]);
      auto stem = TempStem::claim("\\DATA\\");
      std::string name = stem ? stem->path().substr(6) : "";  // past "\DATA\"
      if (stem) std::ofstream(dataDir + "/" + name + ".DBF") << std::string(100000, 'x');
      name += '\n';
      if (write(up[1], name.data(), name.size()) != static_cast<ssize_t>(name.size())) _exit(2);
      sleep(kvor_test::kChildSecondsLimit);
      _exit(0);
    }
    close(up[1]);
    char c = 0;
    while (kvor_test::readFromChild(up[0], &c, 1) && c != '\n') stem_ += c;
    close(up[0]);
  }
  ~StemOwner() { kill(); }
  StemOwner(const StemOwner&) = delete;
  StemOwner& operator=(const StemOwner&) = delete;

  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    EXPECT_EQ(kvor_test::waitChild(pid_), -1);
    pid_ = -1;
  }
  const std::string& stem() const { return stem_; }  // "$" and a number

 private:
  pid_t pid_ = -1;
  std::string stem_;
};

class TemporaryTables : public DataTest {
 protected:
  bool inData(const std::string& name) { return std::filesystem::exists(dir_ + "/DATA/" + name); }
};

TEST_F(TemporaryTables, TheNextRewriteRemovesWhatAKilledOwnerLeftAndNothingInUse) {
  makeTable("DEMO.DBF", {{"CODE", 'C', 5, 0}, {"PRICE", 'N', 10, 2}, {"NOTE", 'M', 10, 0}},
            {{rt::Value("A")}});
  StemOwner killed(dir_ + "/DATA");
  StemOwner working(dir_ + "/DATA");
  ASSERT_FALSE(killed.stem().empty());
  ASSERT_FALSE(working.stem().empty());
  auto ours = TempStem::claim("\\DATA\\");  // a rewrite of this process still under way
  ASSERT_TRUE(ours);
  const std::string ourStem = ours->path().substr(6);
  std::ofstream(dir_ + "/DATA/" + ourStem + ".DBF") << "new table";
  killed.kill();
  ASSERT_TRUE(inData(killed.stem() + ".DBF"));

  ASSERT_TRUE(DBFOPEN(demo(), "R"));

  EXPECT_FALSE(inData(killed.stem()));
  EXPECT_FALSE(inData(killed.stem() + ".DBF"));
  EXPECT_TRUE(inData(working.stem()));
  EXPECT_TRUE(inData(working.stem() + ".DBF"));
  EXPECT_TRUE(inData(ourStem));
  EXPECT_TRUE(inData(ourStem + ".DBF"));
  // Once its owner is gone too, the second one goes at the next clean-up.
  working.kill();
  EXPECT_EQ(removeAbandonedStems("\\DATA\\"), 1);
  EXPECT_FALSE(inData(working.stem() + ".DBF"));
  EXPECT_TRUE(inData(ourStem + ".DBF"));
}

TEST_F(TemporaryTables, LeftoversOfOlderProgramsGoButSetAsideOriginalsStay) {
  // A claim file nobody locks (left by a program that made claims without a lock) and its table.
  put("DATA/$4711", "");
  put("DATA/$4711.DBF", "half a table");
  put("DATA/$4711.NTX", "half an index");
  // A rewrite killed while the original stood aside: that may be the only copy of the table.
  put("DATA/$4712", "");
  put("DATA/$4712.DBF", "new table");
  put("DATA/$4712.$$F", "the original");
  // Names that only look alike are not temporary tables.
  put("DATA/$47A", "");
  put("DATA/$4713.TXT", "");
  EXPECT_EQ(removeAbandonedStems("\\DATA\\"), 1);
  EXPECT_EQ(dataFiles(), (std::vector<std::string>{"$4712", "$4712.$$F", "$4712.DBF", "$4713.TXT", "$47A"}));
}

TEST_F(TemporaryTables, AClaimIsLockedForAsLongAsItLivesAndGoesWithIt) {
  auto stem = TempStem::claim("\\DATA\\");
  ASSERT_TRUE(stem);
  const std::string name = stem->path().substr(6);
  EXPECT_FALSE(
      os::ClaimFile::clearAbandoned(stem->path(), [] { ADD_FAILURE() << "a living claim cleared"; }));
  EXPECT_TRUE(inData(name));
  stem.reset();
  EXPECT_FALSE(inData(name));
}

}  // namespace
}  // namespace kvor
