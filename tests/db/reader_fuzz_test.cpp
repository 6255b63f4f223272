// Damaged tables and memo files: every mutation either opens and reads or fails with an error object;
// AddressSanitizer watches for reads outside the data.
#include <gtest/gtest.h>

#include <random>

#include "db_fixture.h"

namespace db {
namespace {

using testing::DbTest;
using testing::everyTypeFields;

class ReaderFuzzTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    Table::create("F.DBF", everyTypeFields());
    auto t = Table::open("F.DBF", {.shared = false});
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(t->appendBlank());
      t->put(0, rt::Value("abc"));
      t->put(1, rt::Value(i * 1.5, 2));
      t->put(4, rt::Value(std::string(size_t(300 * (i + 1)), char('a' + i))));
    }
    t->close();
    dbf_ = slurp("F.DBF");
    dbt_ = slurp("F.DBT");
  }
  // Opens and reads every field of every record; the generic code of the error, 0 when none.
  int readAll() {
    return failureCode([] {
      auto t = Table::open("F.DBF", {.readOnly = true});
      for (t->goTop(); !t->eof(); t->skip(1)) {
        for (size_t i = 0; i < t->layout().fieldCount(); ++i) t->get(int(i));
      }
    });
  }
  std::string dbf_, dbt_;
};

TEST_F(ReaderFuzzTest, RandomDamageGivesErrorsNotCrashes) {
  std::mt19937 rng(20240309);
  int failures = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string dbf = dbf_, dbt = dbt_;
    std::string& target = round % 3 == 2 ? dbt : dbf;
    int changes = 1 + int(rng() % 4);
    for (int c = 0; c < changes; ++c) {
      // Mostly the header and descriptors, where lengths and counts live.
      size_t span = &target == &dbf && rng() % 4 != 0 ? 200 : target.size();
      target[rng() % std::min(span, target.size())] = char(rng() % 256);
    }
    if (rng() % 5 == 0) target.resize(rng() % target.size());
    put("F.DBF", dbf);
    put("F.DBT", dbt);
    int code = readAll();
    if (code != 0) {
      ++failures;
      EXPECT_TRUE(code == int(rt::ErrorCode::Corruption) || code == int(rt::ErrorCode::Read) ||
                  code == int(rt::ErrorCode::Open))
          << "round " << round << " code " << code;
    }
  }
  EXPECT_GT(failures, 0);
}

TEST_F(ReaderFuzzTest, NamedDamageCases) {
  struct Case {
    const char* name;
    bool memo;
    size_t at;
    std::string bytes;
    size_t truncate;  // 0: keep the length
    int code;
  } cases[] = {
      {"memo pointer beyond the file", false, 32 + 5 * 32 + 1 + 22, "     99999", 0, 32},
      {"last memo without its end mark", true, 4 * 512 + 900, std::string(124, 'z'), 0, 32},
      {"memo file cut inside a memo", true, 0, "", 700, 32},
      {"record count beyond the file", false, 4, "\xFF\x00", 0, 32},
      {"table cut inside a record", false, 0, "", 32 + 5 * 32 + 1 + 40, 32},
      {"intact", false, 0, "", 0, 0},
  };
  for (const Case& c : cases) {
    std::string dbf = dbf_, dbt = dbt_;
    std::string& target = c.memo ? dbt : dbf;
    target.replace(c.at, c.bytes.size(), c.bytes);
    if (c.truncate) target.resize(c.truncate);
    put("F.DBF", dbf);
    put("F.DBT", dbt);
    EXPECT_EQ(readAll(), c.code) << c.name;
  }
}

}  // namespace
}  // namespace db
