// A small price list (table 170 under CE) with its percentage codes and currencies in a temporary
// root, the module's parameters and pictures, and a head-less terminal for the sheet and dialogs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/table.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/dialog_fixture.h"
#include "os/directory.h"
#include "rt/variables.h"
#include "support/child_holder.h"
#include "tary/calculation.h"
#include "tary/pictures.h"
#include "tary/price_formulas.h"

namespace tary::testing {

// The price list's text fields other than the prices, the index `indexWidth` wide; the table
// opener completes the table from its definition.
inline std::vector<db::FieldDesc> priceListTextFields(int indexWidth) {
  return {{"SWW", 'C', indexWidth, 0}, {"NAZWA", 'C', 40, 0}, {"NAZWA1", 'C', 40, 0},   {"RODZT", 'C', 10, 0},
          {"WALUTA", 'C', 3, 0},       {"CENNIK", 'C', 4, 0}, {"CENNIKPOZ", 'C', 4, 0}, {"K_CLO", 'C', 2, 0},
          {"K_GPO", 'C', 2, 0},        {"K_TRA", 'C', 2, 0},  {"K_INN", 'C', 2, 0},     {"K_MAH", 'C', 2, 0},
          {"K_MAD", 'C', 2, 0},        {"K_POB", 'C', 2, 0}};
}

using Row = std::vector<std::pair<const char*, rt::Value>>;

class CalculationTest : public kvor::testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    for (const char* dir : {"\\QZ", "\\QZ\\TARVIK", "\\QZ\\GM"}) ASSERT_EQ(os::makeDirectory(dir), 0);
    const std::pair<const char*, rt::Value> parameters[] = {{"PICPROC", rt::Value("@E 999.9")},
                                                            {"PICPROCP", rt::Value("@E 999.9")},
                                                            {"PICCENAS", rt::Value("999,999,999")},
                                                            {"PICCENAN", rt::Value("@E 9999,999.99")},
                                                            {"PICCENAWA", rt::Value("@E 999,999.99")},
                                                            {"MEMCZYD", rt::Value(true)},
                                                            {"MEMCZYP", rt::Value(true)},
                                                            {"MEMWAL", rt::Value("ZLN")},
                                                            {"FGRUPA", rt::Value("")}};
    for (const auto& [name, value] : parameters) rt::Variables::assign(name, value);
    USTPIC();
    STARTOBL();
    resetDecodeCaches();
  }
  void TearDown() override {
    kvor::workAreas().closeAllExcept({});
    kvor::ERASECHECKED();
    resetDecodeCaches();
    DialogTest::TearDown();
  }

  // A product row of the price list: index, currency, price in it, rate, weight and codes.
  static Row product(const char* index, const char* currency, double price, double rate, double weight = 0) {
    return {{"SWW", rt::Value(index)},       {"NAZWA", rt::Value(std::string("Produkt ") + index)},
            {"WALUTA", rt::Value(currency)}, {"CENA_WAL", rt::Value(price, 2)},
            {"KURS", rt::Value(rate, 8)},    {"WAGA", rt::Value(weight, 3)},
            {"K_CLO", rt::Value("10")},      {"K_GPO", rt::Value("05")},
            {"K_TRA", rt::Value("02")},      {"K_INN", rt::Value("03")},
            {"K_MAD", rt::Value("20")},      {"K_MAH", rt::Value("15")},
            {"K_VAT", rt::Value("23")}};
  }

  // The price list with the rows, the codes of the worked example and the currencies, all open as
  // the register holds them, the in-memory tables loaded and the price list selected.
  void openTables(const std::vector<Row>& products) {
    make(170, priceListTextFields(6), products);
    std::vector<Row> codes;
    const std::pair<const char*, double> percentages[] = {{"C10", 10}, {"G05", 5}, {"T02", 2},   {"I03", 3},
                                                          {"D20", 20}, {"D00", 0}, {"D99", 100}, {"H15", 15},
                                                          {"V23", 23}, {"V08", 8}, {"P01", 1},   {"B01", 7}};
    for (const auto& [code, value] : percentages)
      codes.push_back({{"KOD", rt::Value(code)}, {"PROCENT", rt::Value(value, 2)}});
    make(75, {{"KOD", 'C', 3, 0}, {"OPIS", 'C', 30, 0}}, codes);
    make(15, {},
         {{{"WALUTA", rt::Value("USD")}, {"KURS", rt::Value(4.0, 4)}},
          {{"WALUTA", rt::Value("EUR")}, {"KURS", rt::Value(4.5, 4)}}});
    ASSERT_TRUE(kvor::KVOROPEN(15, "WA", "OHP"));
    ASSERT_TRUE(kvor::KVOROPEN(75, "KP", "OHP"));
    ASSERT_TRUE(kvor::KVOROPEN(170, "CE", "OHP"));
    USTWAL();
    USTKOD();
    kvor::workAreas().select("CE");
  }

  static void make(int number, const std::vector<db::FieldDesc>& mustExist, const std::vector<Row>& rows) {
    std::optional<kvor::TableDefinition> def = kvor::KVORFILE(number);
    ASSERT_TRUE(def);
    kvor::KVORPREPARE(*def);
    if (!mustExist.empty()) db::Table::create(kvor::dbfPathOf(*def), mustExist);
    ASSERT_TRUE(kvor::KVOROPEN(number, {}, "AEP"));
    db::Table& t = kvor::workAreas().current();
    for (const Row& row : rows) {
      ASSERT_TRUE(t.appendBlank());
      for (const auto& [name, value] : row) t.put(t.fieldIndex(name), value);
      t.commit();
    }
    kvor::workAreas().close(number);
  }

  // A field of the price list's record of that index, as the file holds it.
  static rt::Value stored(const char* index, const char* field) {
    db::Table& t = *kvor::workAreas().tableIn(170);
    const uint32_t at = t.recNo();
    rt::Value found;
    for (t.goTop(); !t.eof(); t.skip(1))
      if (rt::Value(t.get(t.fieldIndex("SWW"))).textOr().starts_with(index)) {
        t.goTo(t.recNo());
        found = t.get(t.fieldIndex(field));
        break;
      }
    t.goTo(at);
    return found;
  }

  static double number(const char* name) { return rt::Variables::get(name).numOr(); }

  // Holds a record of the price list from another process, by the table's own path.
  static kvor_test::Holder holdRecord(uint32_t record) {
    const std::string path = kvor::workAreas().tableIn(170)->path();
    return kvor_test::Holder([record, path] {
      // Kept open in the child until the parent lets it go.
      static std::unique_ptr<db::Table> t;
      t = db::Table::open(path);
      return t && t->lockRecord(record);
    });
  }
};

}  // namespace tary::testing
