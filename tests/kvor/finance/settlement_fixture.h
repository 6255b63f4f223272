// The settlement tables (58, 64 to 67, 69, 245) made empty in a temporary root under a head-less
// screen and a virtual clock, with the routines their keys and initial values call registered.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "db/table.h"
#include "db/work_areas.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/data_routines.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/finance/document_kinds.h"
#include "kvor/finance/rates.h"
#include "kvor/finance/service_table.h"
#include "kvor/finance/settlement_routines.h"
#include "kvor/screen/dialog_fixture.h"
#include "rt/dates.h"
#include "rt/sets.h"
#include "rt/variables.h"

namespace kvor::testing {

using Row = std::vector<std::pair<const char*, rt::Value>>;

inline rt::Value day(const char* yyyymmdd) { return rt::Value(rt::STOD(yyyymmdd)); }
inline std::string id(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

class SettlementTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    rt::sets().century = true;
    rt::sets().dateFormat = "yyyy.mm.dd";
    registerDataRoutines();
    registerRateRoutines();
    registerSettlementRoutines();
    EMPTYDRDLIST();
    resetPrintCurrency();
  }
  void TearDown() override {
    workAreas().closeAllExcept({});
    ERASECHECKED();
    EMPTYDRDLIST();
    DialogTest::TearDown();
  }
  // Opens (making it when missing) a catalogue table shared.
  static void open(int number) { ASSERT_TRUE(KVOROPEN(number, {}, "AEPH")) << number; }
  static void openAll(std::initializer_list<int> numbers) {
    for (int n : numbers) open(n);
  }
  // Appends a written, unlocked record; its number.
  static uint32_t add(int number, const Row& row) {
    db::Table& t = *workAreas().tableIn(number);
    EXPECT_TRUE(t.appendBlank());
    for (const auto& [name, value] : row) {
      EXPECT_GE(t.fieldIndex(name), 0) << name;
      putField(t, name, value);
    }
    t.commit();
    t.unlockAll();
    return t.recNo();
  }
  static rt::Value field(int number, uint32_t record, const char* name) {
    db::Table& t = *workAreas().tableIn(number);
    t.goTo(record);
    return fieldOf(t, name);
  }
  // The values of a field over every live record in record order.
  static std::vector<std::string> texts(int number, const char* name) {
    db::Table& t = *workAreas().tableIn(number);
    std::vector<std::string> out;
    for (uint32_t r = 1; r <= t.recCount(); ++r) {
      t.goTo(r);
      if (!t.deleted()) out.emplace_back(fieldOf(t, name).textOr());
    }
    return out;
  }
};

}  // namespace kvor::testing
