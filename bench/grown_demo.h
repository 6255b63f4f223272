// The demo installation with its price list grown to many items, the module started on it and the
// price list open shared, as the program holds it; made once per benchmark program.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "bench_check.h"
#include "bench_root.h"
#include "db/table.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/colours.h"
#include "os/virtual_clock.h"
#include "tary/calculation.h"
#include "tary/demo/demo_installation.h"
#include "tary/start.h"
#include "tary/tables.h"
#include "term/headless/headless_backend.h"
#include "term/terminal.h"

namespace bench {

constexpr int kPriceListArea = 170;

// Items in the demo's currencies with every cost code set, so that each recalculation computes
// duty, import tax, transport, other costs and the commission.
inline void costCodes(db::Table& t, int i) {
  t.put(t.fieldIndex("WALUTA"), rt::Value(i % 3 == 0 ? "USD" : i % 3 == 1 ? "EUR" : "ZLN"));
  t.put(t.fieldIndex("CENA_WAL"), rt::Value(1 + i % 1000 * 0.37, 2));
  for (const char* code : {"K_CLO", "K_GPO", "K_TRA", "K_INN", "K_MAD", "K_MAH"})
    t.put(t.fieldIndex(code), rt::Value("01"));
  t.put(t.fieldIndex("K_VAT"), rt::Value("23"));
}

// Appends `items` products (index, name, unit, weight and retail price made from the number, the
// rest by `fill`), builds the indexes again and opens the price list in its area.
inline void growDemoPriceList(int items, const std::function<void(db::Table&, int)>& fill = {}) {
  root();
  os::installClock(std::make_shared<os::VirtualClock>());
  term::installTerminal(std::make_unique<term::HeadlessBackend>());
  kvor::colourRoles() = kvor::defaultColourRoles();
  kvor::composeColourVariables(kvor::colourRoles());
  mustSucceed(tary::layOutDemo(root().dir).empty(), "demo installation");
  {
    auto t = db::Table::open("\\QZ\\TARVIK\\CE.DBF", {.shared = false});
    for (int i = 1; i <= items; ++i) {
      mustSucceed(t->appendBlank(), "append");
      char code[16];
      snprintf(code, sizeof code, "%c%06d", 'A' + (i * 7919 % 26), i);
      t->put(t->fieldIndex("SWW"), rt::Value(code));
      t->put(t->fieldIndex("NAZWA"), rt::Value("Towar numer " + std::to_string(i)));
      t->put(t->fieldIndex("NAZWA1"), rt::Value("opis"));
      t->put(t->fieldIndex("JEDNMIARY"), rt::Value("szt."));
      t->put(t->fieldIndex("WAGA"), rt::Value(i * 0.001, 3));
      t->put(t->fieldIndex("CENAD"), rt::Value(i * 0.25, 2));
      if (fill) fill(*t, i);
    }
    t->commit();
  }
  // The indexes are built again for the grown table.
  for (const char* ntx : {"CE.NTX", "CEN.NTX", "CEC.NTX"})
    std::filesystem::remove(root().dir + "/QZ/TARVIK/" + ntx);
  tary::registerTaryRoutines();
  tary::TARYSTART();
  const std::string prices(tary::kDemoPriceDir), stock(tary::kDemoStockDir);
  mustSucceed(kvor::KVOROPEN(kPriceListArea, {}, {}, nullptr, prices), "open CE");
  // The tables the register opens beside the price list (from the first data set's directories, the
  // one the program is started on), and the currency rates and cost codes it loads from them: without
  // the rates every item in a foreign currency would be skipped unworked, where the program
  // recalculates and writes it.
  mustSucceed(kvor::KVOROPEN(tary::kCurrencies, "WA", {}, nullptr, stock) &&
                  kvor::KVOROPEN(tary::kRates, {}, {}, nullptr, stock) &&
                  kvor::KVOROPEN(tary::kCodes, "KP", {}, nullptr, stock) &&
                  kvor::KVOROPEN(tary::kGroups, {}, {}, nullptr, prices),
              "open the register's tables");
  tary::USTWAL();
  tary::USTKOD();
  kvor::workAreas().select(kPriceListArea);
}

}  // namespace bench
