// A work-area fixture for the index tests: a table of names, quantities and dates made by the test,
// and helpers that read the records back in the controlling order.
#pragma once

#include <string>
#include <vector>

#include "db/index_create.h"
#include "db/order_check.h"
#include "db/work_areas.h"
#include "db_fixture.h"
#include "rt/dates.h"

namespace db::testing {

struct Row {
  std::string name;
  double qty = 0;
  int day = 1;  // day of March 2024
};

class OrdersTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    previous_ = rt::installFieldAccess(&areas_);
  }
  void TearDown() override {
    areas_.closeAllExcept();
    rt::installFieldAccess(previous_);
    DbTest::TearDown();
  }

  // Creates T.DBF with the rows and opens it in area 1.
  void makeTable(const std::vector<Row>& rows, bool shared = false) {
    Table::create("T.DBF", {{"NAME", 'C', 10, 0}, {"QTY", 'N', 6, 1}, {"DAY", 'D', 8, 0}});
    ASSERT_TRUE(areas_.use(1, "T.DBF", {}, {.shared = shared}));
    for (const Row& r : rows) append(r);
    table().goTop();
  }
  void append(const Row& r) {
    EXPECT_TRUE(table().appendBlank());
    put(r);
  }
  void put(const Row& r) {
    table().put(0, rt::Value(r.name));
    table().put(1, rt::Value(r.qty, 1));
    table().put(2, rt::Value(rt::Date{rt::dayNumber(2024, 3, r.day)}));
    table().flush();
  }
  Table& table() { return areas_.current(); }
  OrderList& orders() { return areas_.orders(); }

  void index(const std::string& key, const std::string& forText = {}, bool descending = false) {
    IndexSpec s;
    s.path = "I.NTX";
    s.keyText = key;
    s.forText = forText;
    s.descending = descending;
    createIndex(orders(), s);
  }

  // Record numbers from top to bottom, and from bottom to top given back in top-to-bottom order.
  std::vector<uint32_t> walk() {
    std::vector<uint32_t> out;
    for (table().goTop(); !table().eof(); table().skip(1)) out.push_back(table().recNo());
    return out;
  }
  std::vector<uint32_t> walkBack() {
    std::vector<uint32_t> out;
    for (table().goBottom(); !table().bof() && !table().eof(); table().skip(-1))
      out.insert(out.begin(), table().recNo());
    return out;
  }
  std::string name() { return table().get(0).text(); }

  void expectSound(size_t n = 0) {
    NtxVerifyResult r = checkOrder(orders(), n);
    EXPECT_TRUE(r.ok()) << r.problems.front();
  }

  WorkAreas areas_;
  rt::FieldAccess* previous_ = nullptr;
};

}  // namespace db::testing
