// Document identifiers: the base-128 counter, issuing through the register of table 64 against
// another workstation's locks, and rebuilding and checking the register.
#include "kvor/finance/document_ids.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/child_process.h"
#include "kvor/data/locks.h"
#include "os/atomic_write.h"
#include "os/directory.h"
#include "os/fault.h"
#include "os/file.h"
#include "os/files.h"
#include "os/virtual_clock.h"
#include "settlement_fixture.h"
#include "support/child_holder.h"
#include "support/child_wait.h"
#include "term/keys.h"

namespace kvor {
namespace {

using testing::id;
using testing::Row;

TEST(IdentifierNumbers, NextAndNumber) {
  struct Case {
    std::string from, next;
    int64_t number;  // of next
  } cases[] = {
      {id({0, 0, 0, 0, 0}), id({0, 0, 0, 0, 1}), 1},  // the first identifier
      {id({0, 0, 0, 0, 31}), id({0, 0, 0, 0, 33}), 33},
      {id({0, 0, 0, 0, 33}), id({0, 0, 0, 0, 35}), 35},
      {id({0, 0, 0, 0, 38}), id({0, 0, 0, 0, 40}), 40},
      {id({0, 0, 0, 0, 127}), id({0, 0, 0, 1, 0}), 128},
      {id({0, 0, 0, 31, 127}), id({0, 0, 0, 33, 0}), 33 * 128},
      {id({0, 0, 127, 127, 127}), id({0, 1, 0, 0, 0}), 128 * 128 * 128},
      {id({1, 0, 0, 0, 0}), id({1, 0, 0, 0, 1}), 268435457},
      // Identifiers made only of tabs, line ends and blanks are passed over.
      {id({9, 9, 9, 9, 8}), id({9, 9, 9, 9, 11}), ((9LL * 128 + 9) * 128 + 9) * 128 * 128 + 9 * 128 + 11},
      {id({13, 13, 13, 13, 12}), id({13, 13, 13, 13, 14}),
       (((13LL * 128 + 13) * 128 + 13) * 128 + 13) * 128 + 14},
      {id({10, 9, 13, 10, 8}), id({10, 9, 13, 10, 11}),
       (((10LL * 128 + 9) * 128 + 13) * 128 + 10) * 128 + 11},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nextIdentifier(c.from), c.next) << KONWERTID(c.from);
    EXPECT_EQ(KONWERTID(c.next), c.number) << KONWERTID(c.from);
  }
  EXPECT_EQ(KONWERTID(id({1, 0, 0, 0, 0})), 268435456);
  EXPECT_EQ(KONWERTID(id({0, 0, 0, 0, 0})), 0);
  EXPECT_EQ(KONWERTID(id({0, 0, 0, 0, 1})), 1);
  EXPECT_EQ(KONWERTID(id({0, 1, 0, 0, 0})), 128 * 128 * 128);
}

class Identifiers : public testing::SettlementTest {
 protected:
  static void fillRegister(const std::vector<std::string>& ids) {
    for (const std::string& i : ids) add(kIdentifiersTable, Row{{"DOKID", rt::Value(i)}});
  }
  static void fillDocuments(const std::vector<std::string>& ids) {
    for (const std::string& i : ids)
      add(kDocumentsTable, Row{{"DOKID", rt::Value(i)}, {"RODZAJ", rt::Value("FU")}});
  }
  static std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  static std::string path(int number) { return workAreas().tableIn(number)->path(); }
};

TEST_F(Identifiers, NextWithoutTheRegisterOpenSaysSo) {
  script().untilScreenShows("Nie udało się wygenerować identyfikatora.").key(term::K_ENTER);
  EXPECT_EQ(NEXTDOKID(id({0, 0, 0, 0, 1})), std::nullopt);
  open(kIdentifiersTable);
  EXPECT_EQ(NEXTDOKID(id({0, 0, 0, 0, 1})), id({0, 0, 0, 0, 2}));
}

TEST_F(Identifiers, NewDocumentsFollowTheHighestIssued) {
  openAll({kIdentifiersTable, kDocumentsTable});
  ASSERT_TRUE(DO_NEW());
  EXPECT_EQ(texts(kDocumentsTable, "DOKID"), std::vector<std::string>{id({0, 0, 0, 0, 1})});
  // Another workstation issued identifiers meanwhile, not in record order.
  fillRegister({id({0, 0, 0, 1, 31}), id({0, 0, 0, 0, 5})});
  ASSERT_TRUE(DO_NEW());
  db::Table& documents = *workAreas().tableIn(kDocumentsTable);
  EXPECT_EQ(std::string(fieldOf(documents, "DOKID").textOr()), id({0, 0, 0, 1, 33}));
  EXPECT_EQ(fieldOf(documents, "NDOKID").num(), 128 + 33);
  EXPECT_TRUE(documents.isLocked(documents.recNo())) << "the new document is the caller's to fill";
  EXPECT_EQ(sorted(texts(kIdentifiersTable, "DOKID")),
            sorted({id({0, 0, 0, 0, 1}), id({0, 0, 0, 1, 31}), id({0, 0, 0, 0, 5}), id({0, 0, 0, 1, 33})}));
  EXPECT_TRUE(workAreas().tableIn(kIdentifiersTable)->lockedRecords().empty());
}

// A process that locks a record of a table and stays until it is killed.
pid_t lockAndStay(const std::string& path, uint32_t record) {
  int up[2];
  if (pipe(up) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    auto t = db::Table::open(path);
    char c = t && t->lockRecord(record) ? 'y' : 'n';
    if (write(up[1], &c, 1) != 1) _exit(2);
    for (;;) pause();
  }
  close(up[1]);
  char c = 0;
  EXPECT_TRUE(kvor_test::readFromChild(up[0], &c, 1));
  EXPECT_EQ(c, 'y');
  close(up[0]);
  return pid;
}

TEST_F(Identifiers, AHolderOfTheHighestIdentifierKeepsNewOnesOutUntilItIsKilled) {
  openAll({kIdentifiersTable, kDocumentsTable});
  fillRegister({id({0, 0, 0, 0, 7}), id({0, 0, 0, 1, 0})});
  pid_t holder = lockAndStay(path(kIdentifiersTable), 2);
  EXPECT_FALSE(DO_NEW());
  // The placeholder went again: nothing was issued and no document added.
  EXPECT_EQ(sorted(texts(kIdentifiersTable, "DOKID")), sorted({id({0, 0, 0, 0, 7}), id({0, 0, 0, 1, 0})}));
  EXPECT_TRUE(texts(kDocumentsTable, "DOKID").empty());
  kill(holder, SIGKILL);
  EXPECT_EQ(kvor_test::waitChild(holder), -1);
  ASSERT_TRUE(DO_NEW());
  EXPECT_EQ(texts(kDocumentsTable, "DOKID"), std::vector<std::string>{id({0, 0, 0, 1, 1})});
}

// A clock whose first sleep runs an action: the other workstation acts while this one waits.
class ActingClock : public os::VirtualClock {
 public:
  explicit ActingClock(std::function<void()> action) : action_(std::move(action)) {}
  void sleep(double seconds) override {
    VirtualClock::sleep(seconds);
    if (++count_ == 1) action_();
  }

 private:
  std::function<void()> action_;
  int count_ = 0;
};

// Another workstation in a child process: it prepares, and finishes once this one's first pause
// for a lock tells it to; this one issues meanwhile.  Whether this one issued, and waited so.
struct Issued {
  bool issued = false;
  bool waited = false;
  int otherExit = -1;
};
Issued issueWhileTheOtherFinishes(const std::function<bool()>& prepare, const std::function<bool()>& finish,
                                  const std::function<bool()>& issue) {
  Issued result;
  int up[2], down[2];
  if (pipe(up) != 0) return result;
  if (pipe(down) != 0) return result;
  pid_t other = fork();
  if (other == 0) {
    close(down[1]);  // so that this process's end of the pipe alone keeps it open
    char c = prepare() ? 'y' : 'n';
    if (write(up[1], &c, 1) != 1 || read(down[0], &c, 1) != 1) _exit(3);
    c = finish() ? 'y' : 'n';
    if (write(up[1], &c, 1) != 1) _exit(2);
    _exit(0);
  }
  char answer = 0;
  EXPECT_TRUE(kvor_test::readFromChild(up[0], &answer, 1));
  EXPECT_EQ(answer, 'y') << "the other workstation prepared";
  os::installClock(std::make_shared<ActingClock>([&] {
    char go = 'g';
    EXPECT_EQ(write(down[1], &go, 1), 1);
    EXPECT_TRUE(kvor_test::readFromChild(up[0], &answer, 1));
    result.waited = answer == 'y';
  }));
  result.issued = issue();
  close(down[1]);  // a workstation never told to go ends now
  result.otherExit = kvor_test::waitChild(other);
  for (int fd : {up[0], up[1], down[0]}) close(fd);
  return result;
}

TEST_F(Identifiers, AnIdentifierIssuedElsewhereDuringTheWaitIsNotIssuedAgain) {
  openAll({kIdentifiersTable, kDocumentsTable});
  fillRegister({id({0, 0, 0, 0, 7}), id({0, 0, 0, 1, 0})});
  workAreas().closeAllExcept({});
  // The other workstation holds the highest identifier; told to, it lets go and issues the next one.
  const Issued got = issueWhileTheOtherFinishes(
      [] {
        return KVOROPEN(kIdentifiersTable, {}, "HP") && KVOROPEN(kDocumentsTable, {}, "HP") &&
               workAreas().tableIn(kIdentifiersTable)->lockRecord(2);
      },
      [] {
        workAreas().tableIn(kIdentifiersTable)->unlock(2);
        return DO_NEW();
      },
      [] {
        openAll({kIdentifiersTable, kDocumentsTable});
        return DO_NEW();
      });
  ASSERT_TRUE(got.issued);
  EXPECT_TRUE(got.waited) << "this workstation waited for the highest identifier's lock";
  EXPECT_EQ(got.otherExit, 0);
  EXPECT_EQ(texts(kDocumentsTable, "DOKID"),
            (std::vector<std::string>{id({0, 0, 0, 1, 1}), id({0, 0, 0, 1, 2})}));
  EXPECT_EQ(sorted(texts(kIdentifiersTable, "DOKID")),
            sorted({id({0, 0, 0, 0, 7}), id({0, 0, 0, 1, 0}), id({0, 0, 0, 1, 1}), id({0, 0, 0, 1, 2})}));
}

// Another workstation appends its placeholder to table 64, does `then` with it and stays while this
// one issues an identifier.  Whether this one issued; the other is killed after.
bool issueBesideAFreshPlaceholder(const std::function<bool(db::Table&)>& then) {
  workAreas().closeAllExcept({});
  int up[2];
  if (pipe(up) != 0) return false;
  pid_t other = fork();
  if (other == 0) {
    const bool ok = KVOROPEN(kIdentifiersTable, {}, "HP") &&
                    workAreas().tableIn(kIdentifiersTable)->appendBlank() &&
                    then(*workAreas().tableIn(kIdentifiersTable));
    char c = ok ? 'y' : 'n';
    if (write(up[1], &c, 1) != 1) _exit(2);
    for (;;) pause();
  }
  char answer = 0;
  EXPECT_TRUE(kvor_test::readFromChild(up[0], &answer, 1));
  EXPECT_EQ(answer, 'y') << "the other workstation appended its placeholder";
  bool issued = false;
  if (answer == 'y') {
    EXPECT_TRUE(KVOROPEN(kIdentifiersTable, {}, "AEPH") && KVOROPEN(kDocumentsTable, {}, "AEPH"));
    issued = DO_NEW();
  }
  kill(other, SIGKILL);
  EXPECT_EQ(kvor_test::waitChild(other), -1);
  for (int fd : up) close(fd);
  return issued;
}

// Another workstation has just appended its placeholder: blank still, it sorts above every
// identifier, and that workstation holds it until it has the highest identifier itself.  It is
// no identifier, so it is neither waited for nor followed.
TEST_F(Identifiers, AnotherWorkstationsPlaceholderNotYetWrittenIsPassedOver) {
  openAll({kIdentifiersTable, kDocumentsTable});
  fillRegister({id({0, 0, 0, 0, 7}), id({0, 0, 0, 1, 0})});
  EXPECT_TRUE(issueBesideAFreshPlaceholder([](db::Table&) { return true; }));
  EXPECT_EQ(texts(kDocumentsTable, "DOKID"), std::vector<std::string>{id({0, 0, 0, 1, 1})});
}

// Another workstation's placeholder as seen between that workstation's two steps of writing it:
// its record holds five characters of code 0 already, its index entry still the blank key of the
// append (a reader that read the index before the write and the record after it sees both).  It
// is no identifier, and identifiers exist: numbering goes on from the highest.
TEST_F(Identifiers, APlaceholderWrittenBeforeItsIndexEntryMovedDoesNotRestartNumbering) {
  openAll({kIdentifiersTable, kDocumentsTable});
  fillRegister({id({0, 0, 0, 0, 7}), id({0, 0, 0, 1, 0})});
  EXPECT_TRUE(issueBesideAFreshPlaceholder([](db::Table& ids) {
    // The record only, as that workstation's write puts it on the file before the index entry.
    auto file = os::File::open(ids.path(), os::Access::ReadWrite);
    unsigned char header[2] = {};
    if (!file.ok() || !file.value.readAt(8, header, 2).ok()) return false;
    const size_t field = ids.layout().offset(size_t(ids.fieldIndex("DOKID")));
    const uint64_t at =
        header[0] + 256u * header[1] + (ids.recNo() - 1) * ids.layout().recordLength() + field;
    return file.value.writeAt(at, noIdentifier().data(), kIdentifierLength).ok();
  }));
  EXPECT_EQ(texts(kDocumentsTable, "DOKID"), std::vector<std::string>{id({0, 0, 0, 1, 1})});
}

// Two workstations issuing the first identifier at once: both placeholders hold five characters of
// code 0, the other's first.  The other one issues the first identifier; this one waits for it and
// issues the second.
TEST_F(Identifiers, TheFirstIdentifierIsIssuedOnceWhenTwoAskAtOnce) {
  openAll({kIdentifiersTable, kDocumentsTable});
  workAreas().closeAllExcept({});
  const auto give = [](const std::string& identifier) {
    db::Table& ids = *workAreas().tableIn(kIdentifiersTable);
    ids.put(ids.fieldIndex("DOKID"), rt::Value(identifier));
    ids.commit();
  };
  const Issued got = issueWhileTheOtherFinishes(
      [&] {
        if (!KVOROPEN(kIdentifiersTable, {}, "HP") || !workAreas().tableIn(kIdentifiersTable)->appendBlank())
          return false;
        give(noIdentifier());
        return true;
      },
      [&] {
        give(id({0, 0, 0, 0, 1}));
        workAreas().tableIn(kIdentifiersTable)->unlockAll();
        return true;
      },
      [] {
        openAll({kIdentifiersTable, kDocumentsTable});
        return DO_NEW();
      });
  ASSERT_TRUE(got.issued);
  EXPECT_TRUE(got.waited) << "this workstation waited for the other's placeholder";
  EXPECT_EQ(got.otherExit, 0);
  EXPECT_EQ(texts(kDocumentsTable, "DOKID"), std::vector<std::string>{id({0, 0, 0, 0, 2})});
  EXPECT_EQ(sorted(texts(kIdentifiersTable, "DOKID")), sorted({id({0, 0, 0, 0, 1}), id({0, 0, 0, 0, 2})}));
}

TEST_F(Identifiers, RemovingFromTheRegister) {
  openAll({kIdentifiersTable});
  fillRegister({id({0, 0, 0, 0, 7}), id({0, 0, 0, 1, 0}), id({0, 0, 0, 2, 0})});
  EXPECT_TRUE(DELIDOBR(id({0, 0, 0, 1, 0})));
  EXPECT_FALSE(DELIDOBR(id({0, 0, 0, 1})));  // a prefix is not the identifier
  EXPECT_FALSE(DELIDOBR(id({0, 0, 0, 3, 0})));
  {
    kvor_test::Holder holder([p = path(kIdentifiersTable)] {
      static std::unique_ptr<db::Table> t = db::Table::open(p);
      return t && t->lockRecord(3);
    });
    ASSERT_TRUE(holder.taken());
    EXPECT_FALSE(DELIDOBR(id({0, 0, 0, 2, 0})));
  }
  EXPECT_EQ(sorted(texts(kIdentifiersTable, "DOKID")), sorted({id({0, 0, 0, 0, 7}), id({0, 0, 0, 2, 0})}));
  workAreas().close(kIdentifiersTable);
  EXPECT_TRUE(DELIDOBR(id({0, 0, 0, 0, 7})));
  EXPECT_FALSE(workAreas().used(kIdentifiersTable)) << "opened for the removal and closed again";
}

TEST_F(Identifiers, CheckOfTheRegister) {
  openAll({kIdentifiersTable, kDocumentsTable});
  const std::string a = id({0, 0, 0, 0, 1}), b = id({0, 0, 0, 0, 2}), c = id({0, 0, 0, 1, 0}),
                    d = id({0, 0, 0, 1, 1});
  fillDocuments({c, a, b});
  fillRegister({a, b, c});
  EXPECT_TRUE(OBSPRCHECKID());
  fillRegister({d});  // issued, its document not added yet
  EXPECT_TRUE(OBSPRCHECKID());
  ASSERT_TRUE(DELIDOBR(b));
  EXPECT_FALSE(OBSPRCHECKID()) << "a gap";
  // In an archive installation only membership counts.
  ASSERT_EQ(os::makeDirectory("\\QZ"), 0);
  ASSERT_EQ(os::makeDirectory("\\QZ\\INSTAL"), 0);
  ASSERT_EQ(os::rewriteFile("\\QZ\\INSTAL\\ARCDEF.DBF", ""), 0);
  EXPECT_TRUE(ISARC());
  EXPECT_FALSE(OBSPRCHECKID());
  fillRegister({b});
  EXPECT_TRUE(OBSPRCHECKID());
  EXPECT_EQ(REBUILDID(), 1);
}

TEST_F(Identifiers, RebuildMakesTheRegisterOfTheDocuments) {
  openAll({kIdentifiersTable, kDocumentsTable});
  const std::string a = id({0, 0, 0, 0, 1}), b = id({0, 0, 0, 1, 0}), c = id({0, 0, 0, 1, 1});
  fillDocuments({b, a});
  fillRegister({a, c});
  EXPECT_FALSE(OBSPRCHECKID());
  EXPECT_EQ(REBUILDID(std::nullopt, true), 0);
  EXPECT_TRUE(workAreas().used(kIdentifiersTable)) << "open again as before";
  EXPECT_EQ(sorted(texts(kIdentifiersTable, "DOKID")), sorted({a, b}));
  EXPECT_TRUE(OBSPRCHECKID());
  // Another workstation holding the register open keeps the rebuild out; nothing changes.
  kvor_test::Holder holder([p = path(kIdentifiersTable)] {
    static std::unique_ptr<db::Table> t = db::Table::open(p);
    return t != nullptr;
  });
  ASSERT_TRUE(holder.taken());
  fillDocuments({c});
  EXPECT_EQ(REBUILDID(), -1);
  EXPECT_EQ(sorted(texts(kIdentifiersTable, "DOKID")), sorted({a, b}));
}

// Every regular file of the root, to put the tables back as they were between two runs.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      files[e.path().filename()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  return files;
}

void restore(const std::string& dir, const std::map<std::string, std::string>& files) {
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file() && !files.count(e.path().filename())) std::filesystem::remove(e.path());
  for (const auto& [name, bytes] : files) std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
}

TEST_F(Identifiers, ARebuildKilledAtAnyStepLeavesAUsableRegister) {
  openAll({kIdentifiersTable, kDocumentsTable});
  const std::string a = id({0, 0, 0, 0, 1}), b = id({0, 0, 0, 0, 2}), c = id({0, 0, 0, 1, 0}),
                    z = id({0, 0, 1, 0, 0});
  const std::vector<std::string> documents = {a, b, c};
  fillDocuments(documents);
  fillRegister({a, c, z});  // z was issued, its document is gone; b is missing
  const std::vector<std::string> oldRegister = sorted({a, c, z}), newRegister = sorted(documents);
  workAreas().closeAllExcept({});
  const auto files = snapshot(dir_);
  int step = 0;
  for (int rc = 9; rc != 0;) {
    ++step;
    restore(dir_, files);
    pid_t child = db::testing::spawnChild([step] {
      int seen = 0;
      os::setFaultHook([&seen, step](os::FaultPoint, const std::string&) {
        if (++seen == step) _exit(9);  // the program is killed here
        return 0;
      });
      return KVOROPEN(kDocumentsTable, {}, "HP") && REBUILDID() == 0;
    });
    rc = db::testing::waitExit(child);
    ASSERT_TRUE(rc == 0 || rc == 9) << "step " << step << " rc " << rc;
    // Whatever the kill left, the register opens with an index that answers its table, holds the old
    // or the new identifiers, and issues one above every document's.
    openAll({kIdentifiersTable, kDocumentsTable});
    const std::vector<std::string> now = sorted(texts(kIdentifiersTable, "DOKID"));
    EXPECT_TRUE(now == oldRegister || now == newRegister) << "step " << step;
    for (const std::string& i : now)
      EXPECT_TRUE(workAreas().orders(kIdentifiersTable).seek(rt::Value(i)))
          << "step " << step << " " << KONWERTID(i);
    ASSERT_TRUE(DO_NEW()) << "step " << step;
    const std::string issued(fieldOf(*workAreas().tableIn(kDocumentsTable), "DOKID").textOr());
    EXPECT_GT(issued, c) << "step " << step;
    EXPECT_EQ(std::count(now.begin(), now.end(), issued), 0) << "step " << step;
    workAreas().closeAllExcept({});
    ERASECHECKED();
  }
  EXPECT_GT(step, 3) << "the rebuild was killed at several steps";
}

}  // namespace
}  // namespace kvor
