// The opener against other processes (an exclusive holder, a directory lock) and against failures in
// the middle of a rewrite.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "data_fixture.h"
#include "kvor/data/path_lock.h"
#include "os/fault.h"
#include "os/handles.h"
#include "support/child_holder.h"

namespace kvor {
namespace {

using kvor_test::Holder;
using testing::DataTest;

bool holdExclusively() {
  auto t = db::Table::open("\\DATA\\DEMO.DBF", db::OpenOptions{false, false});
  static std::unique_ptr<db::Table> held;
  held = std::move(t);
  return held != nullptr;
}

class OpenerSharing : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    ASSERT_TRUE(DBFOPEN(demo(), "ACE"));
  }
};

TEST_F(OpenerSharing, AnExclusiveHolderElsewhereGivesElevenTriesHalfASecondApart) {
  Holder holder(holdExclusively);
  ASSERT_TRUE(holder.taken());
  EXPECT_FALSE(DBFOPEN(demo(), "E"));
  EXPECT_EQ(clock_->sleeps(), std::vector<double>(11, 0.5));
  EXPECT_FALSE(workAreas().used(30));

  rt::Variables::assign("PRNTF", rt::Value(1));
  EXPECT_FALSE(DBFOPEN(demo(), "E"));
  EXPECT_EQ(clock_->sleeps().size(), 11u + 3u);
  rt::Variables::releaseGlobal("PRNTF");
}

// A clock whose n-th sleep runs an action (the other process lets go of the table).
class ActingClock : public os::VirtualClock {
 public:
  ActingClock(int at, std::function<void()> action) : at_(at), action_(std::move(action)) {}
  void sleep(double seconds) override {
    VirtualClock::sleep(seconds);
    if (++count_ == at_) action_();
  }

 private:
  int at_;
  int count_ = 0;
  std::function<void()> action_;
};

TEST_F(OpenerSharing, TheOpenGoesThroughOnceTheHolderLetsGo) {
  Holder holder(holdExclusively);
  ASSERT_TRUE(holder.taken());
  auto clock = std::make_shared<ActingClock>(3, [&] { holder.release(); });
  os::installClock(clock);
  EXPECT_TRUE(DBFOPEN(demo(), "E"));
  EXPECT_EQ(clock->sleeps().size(), 3u);
  EXPECT_EQ(workAreas().orders(30).count(), 1u);
}

TEST_F(OpenerSharing, AnIndexRebuildWaitsForTheTableToItself) {
  Holder holder([] {
    static std::unique_ptr<db::Table> shared = db::Table::open("\\DATA\\DEMO.DBF");
    return shared != nullptr;
  });
  ASSERT_TRUE(holder.taken());
  std::string before = slurp("DATA/DEMO.NTX");
  // Another workstation has the table open: "I" must not rebuild under its feet.
  EXPECT_FALSE(DBFOPEN(demo(), "IE"));
  EXPECT_EQ(slurp("DATA/DEMO.NTX"), before);
  EXPECT_EQ(clock_->sleeps().size(), 11u);
}

TEST_F(OpenerSharing, ALockedDirectoryStopsOpensUntilItsLockGoes) {
  Holder holder([] {
    static rt::Value lock;
    return LOCKPATH("\\DATA\\", lock);
  });
  ASSERT_TRUE(holder.taken());
  EXPECT_FALSE(ISPATHFREE("\\DATA\\"));
  rt::Value mine;
  EXPECT_FALSE(LOCKPATH("\\DATA\\", mine));
  EXPECT_FALSE(DBFOPEN(demo(), "E"));
  EXPECT_TRUE(clock_->sleeps().empty());  // "E" gives up at once
  EXPECT_TRUE(DBFOPEN(demo(), "LE"));     // "L" does not look
  holder.release();
  // The lock file is left behind by its owner; without its lock it locks nothing and stays.
  EXPECT_TRUE(ISPATHFREE("\\DATA\\"));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/DATA/PATHLOCK.$$$"));
  EXPECT_TRUE(DBFOPEN(demo(), "E"));
  ASSERT_TRUE(LOCKPATH("\\DATA\\", mine));
  EXPECT_EQ(mine.array()->at(2).text(), "\\DATA\\PATHLOCK.$$$");
  EXPECT_TRUE(os::closeHandle(static_cast<int>(mine.array()->at(1).num())));
}

class RewriteFaults : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    makeTable("DEMO.DBF", {{"CODE", 'C', 5, 0}, {"PRICE", 'N', 10, 2}, {"NOTE", 'M', 10, 0}},
              {{rt::Value("A"), rt::Value(1.5, 2), rt::Value("first memo")},
               {rt::Value("B"), rt::Value(2.5, 2), rt::Value("second memo")}});
    dbf_ = slurp("DATA/DEMO.DBF");
    dbt_ = slurp("DATA/DEMO.DBT");
  }
  void TearDown() override {
    os::setFaultHook({});
    DataTest::TearDown();
  }
  // A definition that makes the table grow, so that opening it rewrites it.
  static TableDefinition growing(std::string init = {}) {
    TableDefinition d = demo();
    d.fields.push_back({"EXTRA", 'C', 4, 0, std::move(init)});
    return d;
  }
  std::string dbf_, dbt_;
};

TEST_F(RewriteFaults, AFailureAtEachStepLeavesTheOriginalReadable) {
  struct Case {
    const char* name;
    std::vector<int> failingRenames;  // counted over the table's renames (index files aside)
    bool failWrite;
    std::string init;
    bool originalAside;  // the put-back itself failed: the original is whole under its set-aside name
  } cases[] = {
      {"setting the table aside", {1}, false, "", false},
      {"setting the memo aside", {2}, false, "", false},
      {"moving the new table in", {3}, false, "", false},
      {"moving the new memo in", {4}, false, "", false},
      {"writing the new table", {}, true, "", false},
      {"an initial value that fails", {}, false, "NOSUCHFUNCTION()", false},
      {"the put-back fails too", {3, 5}, false, "", true},
  };
  for (const Case& c : cases) {
    int renames = 0;
    os::setFaultHook([&](os::FaultPoint point, const std::string& host) {
      bool newTable = host.find("/$") != std::string::npos;
      if (point == os::FaultPoint::Write && c.failWrite && newTable) return os::dos::kDiskFull;
      if (point != os::FaultPoint::Rename || host.ends_with(".NTX")) return 0;
      ++renames;
      for (int k : c.failingRenames)
        if (k == renames) return os::dos::kAccessDenied;
      return 0;
    });
    EXPECT_FALSE(DBFOPEN(growing(c.init), "EP")) << c.name;
    os::setFaultHook({});
    std::vector<std::string> files = dataFiles();
    if (c.originalAside) {
      ASSERT_EQ(files.size(), 2u) << c.name;
      EXPECT_TRUE(files[0].ends_with(".$$F")) << c.name;
      EXPECT_EQ(slurp("DATA/" + files[0]), dbf_) << c.name;
      EXPECT_EQ(slurp("DATA/DEMO.DBT"), dbt_) << c.name;
      std::filesystem::rename(dir_ + "/DATA/" + files[0], dir_ + "/DATA/DEMO.DBF");
      continue;
    }
    EXPECT_EQ(files, (std::vector<std::string>{"DEMO.DBF", "DEMO.DBT"})) << c.name;
    EXPECT_EQ(slurp("DATA/DEMO.DBF"), dbf_) << c.name;
    EXPECT_EQ(slurp("DATA/DEMO.DBT"), dbt_) << c.name;
  }
  // With nothing failing the same open goes through and the memo texts come along.
  ASSERT_TRUE(DBFOPEN(growing(), "EP"));
  db::Table& t = *workAreas().tableIn(30);
  EXPECT_EQ(t.layout().fieldCount(), 4u);
  t.goTop();
  t.skip(1);
  EXPECT_EQ(t.get(2).text(), "second memo");
  EXPECT_EQ(dataFiles(), (std::vector<std::string>{"DEMO.DBF", "DEMO.DBT", "DEMO.NTX"}));
}

}  // namespace
}  // namespace kvor
