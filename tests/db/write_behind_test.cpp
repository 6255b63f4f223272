// Exclusive tables hold written records back and put them on the file together: the files must come
// out byte for byte as when every record is written at once, and a writer killed at any write must
// leave a table that opens as it was at a commit, or that is reported damaged.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "child_process.h"
#include "db/index_create.h"
#include "db/work_areas.h"
#include "db_fixture.h"
#include "os/fault.h"

namespace db {
namespace {

using testing::DbTest;

class WriteBehindTest : public DbTest {
 protected:
  std::string bytesOf(const std::string& name) const {
    std::ifstream in(host(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

const std::vector<FieldDesc> kFields = {
    {"ID", 'N', 6, 0}, {"NAME", 'C', 8, 0}, {"PRICE", 'N', 9, 2}, {"NOTE", 'M', 10, 0}};

// Appends, changes that read what was just written, deletions, a commit, then either the close or an
// index made and kept up to date and appends after it: the paths a held-back record has to be seen on.
void writeEverything(const std::string& name, size_t writeBehind, bool indexed) {
  const std::string table = name + ".DBF";
  WorkAreas areas;
  rt::installFieldAccess(&areas);
  Table::create(table, kFields);
  ASSERT_TRUE(areas.use(1, table, {}, {.shared = false, .writeBehind = writeBehind}));
  Table& t = areas.current();
  for (long i = 1; i <= 40; ++i) {
    ASSERT_TRUE(t.appendBlank());
    t.put(0, rt::Value(i));
    t.put(1, rt::Value("n" + std::to_string((i * 7) % 13)));
    t.put(2, rt::Value(double(i) * 1.25, 2));
    if (i % 9 == 0) t.put(3, rt::Value("memo " + std::to_string(i)));
  }
  // Records still held back, read again and changed: far back, then in one pass.
  for (uint32_t r : {3u, 40u, 17u}) {
    t.goTo(r);
    t.put(2, rt::Value(t.get(2).num() + 100, 2));
  }
  t.goTo(12);
  t.markDeleted();
  t.commit();
  for (t.goTop(); !t.eof(); t.skip(1)) {
    if (t.recNo() % 4 == 0) t.put(1, rt::Value(t.get(1).text().substr(0, 2) + "x"));
  }
  for (long i = 41; i <= 50; ++i) {
    ASSERT_TRUE(t.appendBlank());
    t.put(0, rt::Value(i));
    t.put(2, rt::Value(t.recCount() * 0.5, 2));
  }
  if (!indexed) {
    areas.close(1);
    return;
  }
  IndexSpec order;
  order.path = name + ".NTX";
  order.keyText = "NAME";
  createIndex(areas.orders(), order);
  for (long i = 51; i <= 55; ++i) {
    ASSERT_TRUE(t.appendBlank());
    t.put(0, rt::Value(i));
    t.put(1, rt::Value("a" + std::to_string(i)));
  }
  t.goTo(5);
  t.put(1, rt::Value("zz"));
  areas.close(1);
}

TEST_F(WriteBehindTest, FilesAreTheSameAsWhenEveryRecordIsWrittenAtOnce) {
  struct Case {
    const char* name;
    size_t writeBehind;
  } cases[] = {
      {"the usual buffer", kWriteBehindBytes},
      {"a buffer of three records", 3 * 34},
      {"a buffer smaller than a record", 20},
  };
  for (bool indexed : {false, true}) {
    writeEverything("AT_ONCE", 0, indexed);
    for (const Case& c : cases) {
      writeEverything("BEHIND", c.writeBehind, indexed);
      for (const char* ext : {".DBF", ".DBT", ".NTX"}) {
        EXPECT_EQ(bytesOf(std::string("BEHIND") + ext), bytesOf(std::string("AT_ONCE") + ext))
            << c.name << ext << (indexed ? " indexed" : "");
      }
      for (const char* f : {"BEHIND.DBF", "BEHIND.DBT", "BEHIND.NTX"}) std::filesystem::remove(host(f));
    }
    for (const char* f : {"AT_ONCE.DBF", "AT_ONCE.DBT", "AT_ONCE.NTX"}) std::filesystem::remove(host(f));
  }
}

// Tells the parent through a pipe how far the writer got: 'b' before a commit, 'c' after it.
bool killedWriter(int tell, long killAtWrite) {
  long writes = 0;
  os::setFaultHook([&](os::FaultPoint p, const std::string& host) {
    if (p == os::FaultPoint::Write && host.ends_with(".DBF") && ++writes == killAtWrite) raise(SIGKILL);
    return 0;
  });
  auto t = Table::open("K.DBF", {.shared = false, .writeBehind = 4 * 34});
  auto say = [&](char c) { return write(tell, &c, 1) == 1; };
  for (long phase = 0; phase < 3; ++phase) {
    for (long i = 1; i <= 15; ++i) {
      if (!t->appendBlank()) return false;
      const long id = phase * 15 + i;
      t->put(0, rt::Value(id));
      t->put(2, rt::Value(double(id) / 4, 2));
    }
    if (!say('b')) return false;
    t->commit();
    if (!say('c')) return false;
  }
  t->close();
  return true;
}

TEST_F(WriteBehindTest, KilledAtAnyWriteTheTableIsAsAtACommitOrReportedDamaged) {
  bool finished = false;
  for (long killAt = 1; !finished; ++killAt) {
    Table::create("K.DBF", kFields);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = testing::spawnChild([&] {
      close(fds[0]);
      return killedWriter(fds[1], killAt);
    });
    close(fds[1]);
    const int code = testing::waitExit(child);
    std::string heard;
    char c;
    while (read(fds[0], &c, 1) == 1) heard += c;
    close(fds[0]);
    finished = code == 0;
    ASSERT_TRUE(finished || code == -1) << "kill at write " << killAt;
    // The commits that ended, and the one under way when the writer died.
    const uint32_t done = uint32_t(15 * std::count(heard.begin(), heard.end(), 'c'));
    const uint32_t begun = uint32_t(15 * std::count(heard.begin(), heard.end(), 'b'));
    std::unique_ptr<Table> t;
    try {
      t = Table::open("K.DBF", {.shared = false});
    } catch (const rt::ErrorException& e) {
      EXPECT_EQ(e.error()->genCode, int(rt::ErrorCode::Corruption)) << "kill at write " << killAt;
      continue;
    }
    const uint32_t count = t->recCount();
    EXPECT_TRUE(count == done || count == begun)
        << "kill at write " << killAt << ": " << count << " records, commits ended at " << done;
    for (uint32_t r = 1; r <= count; ++r) {
      t->goTo(r);
      ASSERT_EQ(t->get(0).num(), double(r)) << "kill at write " << killAt;
      ASSERT_EQ(t->get(2).num(), double(r) / 4) << "kill at write " << killAt;
    }
    t.reset();
    std::filesystem::remove(host("K.DBF"));
    std::filesystem::remove(host("K.DBT"));
  }
}

}  // namespace
}  // namespace db
