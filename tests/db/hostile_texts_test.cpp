// Texts read from files and typed by users reach the table engine as index keys, FOR texts and
// filters: written to do harm, they must fail with a clear error and leave the files usable.  Tables
// and indexes linked to another disk stay linked when the engine writes them anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "db/ntx_file.h"
#include "db/ntx_index.h"
#include "orders_support.h"
#include "rt/variables.h"

namespace db {
namespace {

using testing::OrdersTest;
using testing::Row;

class HostileTextsTest : public OrdersTest {
 protected:
  void SetUp() override {
    OrdersTest::SetUp();
    rt::Variables::declareGlobal("V", rt::Value("&V"));
  }
  void TearDown() override {
    rt::Variables::clearGlobals();
    OrdersTest::TearDown();
  }
  // Writes an index file whose header holds the texts, as another program or a hand could.
  static void plantIndex(const std::string& path, const std::string& key, const std::string& forText) {
    NtxBuildOptions o;
    o.keyText = key;
    o.forText = forText;
    o.keySize = 10;
    auto f = os::File::create(path);
    ASSERT_TRUE(f.ok());
    NtxFile file(std::move(f.value));
    NtxIndex::build(file, o, [](NtxScanItem&) { return false; });
  }
};

struct HostileCase {
  const char* name;
  const char* key;
  const char* forText;
  rt::ErrorCode code;
};

const HostileCase kHostile[] = {
    {"chain of + built by a macro", "&(REPLICATE('1+',99999)+'1')", "", rt::ErrorCode::Syntax},
    {"macro naming itself", "&V", "", rt::ErrorCode::Complexity},
    {"huge SPACE", "SPACE(9000000000000000)", "", rt::ErrorCode::StrOverflow},
    {"huge PADR of a field", "PADR(NAME,9000000000000000)", "", rt::ErrorCode::StrOverflow},
    {"chain of .AND. as the FOR text", "NAME", "&(REPLICATE('.T..AND.',30000)+'.T.')", rt::ErrorCode::Syntax},
    {"macro naming itself as the FOR text", "NAME", "&V", rt::ErrorCode::Complexity},
};

TEST_F(HostileTextsTest, TextsPlantedInAnIndexHeaderFailClearly) {
  makeTable({{"B"}, {"A"}});
  for (const HostileCase& c : kHostile) {
    SCOPED_TRACE(c.name);
    plantIndex("BAD.NTX", c.key, c.forText);
    EXPECT_EQ(failureCode([&] {
                orders().add("BAD.NTX");
                append({"C"});
              }),
              int(c.code));
    // The append whose key could not be computed is given up, as a user leaving the record would.
    table().discardChange();
    orders().clear();
  }
  // The table itself is still whole and usable.
  index("NAME");
  EXPECT_EQ(walk().size(), table().recCount());
  expectSound();
}

TEST_F(HostileTextsTest, TextsTypedAsAFilterFailClearly) {
  makeTable({{"B"}, {"A"}});
  for (const HostileCase& c : kHostile) {
    SCOPED_TRACE(c.name);
    const std::string filter = *c.forText ? c.forText : std::string(c.key) + " = ''";
    EXPECT_EQ(failureCode([&] {
                areas_.setFilter(filter);
                walk();
              }),
              int(c.code));
    areas_.setFilter("");
  }
  EXPECT_EQ(walk(), (std::vector<uint32_t>{1, 2}));
}

TEST_F(HostileTextsTest, ALinkedTableAndIndexAreWrittenThroughTheirLinks) {
  namespace fs = std::filesystem;
  // The data lives on "another disk"; the program's folder holds links to it.
  fs::create_directories(host("disk2"));
  Table::create("DISK2\\T.DBF", {{"NAME", 'C', 10, 0}, {"QTY", 'N', 6, 1}, {"DAY", 'D', 8, 0}});
  fs::create_symlink("disk2/T.DBF", host("T.DBF"));
  fs::create_symlink(host("disk2/I.NTX"), host("I.NTX"));  // its index is not built yet
  ASSERT_TRUE(areas_.use(1, "T.DBF", {}, {.shared = false}));
  for (const char* n : {"C", "A", "B"}) append({n});
  index("NAME");
  EXPECT_EQ(walk(), (std::vector<uint32_t>{2, 3, 1}));
  expectSound();
  // Built again (the rebuild replaces the whole file), then zapped and filled anew.
  index("NAME", "", true);
  table().zap();
  append({"Z"});
  areas_.close();

  for (const char* link : {"T.DBF", "I.NTX"}) {
    SCOPED_TRACE(link);
    EXPECT_TRUE(fs::is_symlink(host(link)));
    EXPECT_TRUE(fs::is_regular_file(host(std::string("disk2/") + link)));
  }
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(host("disk2"))) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"I.NTX", "T.DBF"})) << "a temporary file stayed behind";

  // What was written through the links is read back from the other disk.
  ASSERT_TRUE(areas_.use(1, "DISK2\\T.DBF"));
  orders().add("DISK2\\I.NTX");
  EXPECT_EQ(walk(), (std::vector<uint32_t>{1}));
  table().goTop();
  EXPECT_EQ(name(), "Z         ");
  expectSound();
}

}  // namespace
}  // namespace db
