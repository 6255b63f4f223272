// A head-less terminal over a temporary drive with an indexed price table "CE" (SWW, NAZWA, CENA) in
// work area 40, the built-in colours, and row callbacks registered by the test.  The table holds
// A01..A10, B01..B15 and C01..C05 unless a test asks for other rows.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../data/data_fixture.h"
#include "db/order_list.h"
#include "kvor/base/current_user.h"
#include "kvor/registers/callbacks.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_routines.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "rt/routines.h"
#include "rt/strings.h"

namespace kvor::testing {

class RegisterTest : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    rt::Variables::clearGlobals();
    script_ = &headless();
    colourRoles() = defaultColourRoles();
    composeColourVariables(colourRoles());
    registerRegisterRoutines();
    rt::Variables::assign("PRNPRZER", rt::Value(0.1, 1));
    std::vector<std::vector<rt::Value>>& rows = defaultRows_;
    rows.clear();
    for (const char* group : {"A", "B", "C"}) {
      int count = group[0] == 'A' ? 10 : group[0] == 'B' ? 15 : 5;
      for (int i = 1; i <= count; ++i) {
        std::string code = std::string(group) + (i < 10 ? "0" : "") + std::to_string(i);
        rows.push_back({rt::Value(code), rt::Value("Nazwa " + code), rt::Value(i * 1.5, 2)});
      }
    }
    openPrices(rows);
    // The row callback writes the code and the name of the current record.
    defineRoutine("DS_T", [this](rt::Args& a) {
      const int row = static_cast<int>(a[0].num());
      std::string text =
          rt::TRIM(workAreas().current().get(0).text()) + " " + rt::TRIM(workAreas().current().get(1).text());
      scr().put(row, listInt("X_KP"), rt::PADR(text, listInt("X_KK") - listInt("X_KP") + 1));
      rowCalls_.push_back(std::string(a[1].textOr()));
      return rt::Value();
    });
  }
  void TearDown() override {
    // A routine the program registered and the test replaced is put back, so later tests meet it.
    for (auto it = routines_.rbegin(); it != routines_.rend(); ++it) {
      if (it->second)
        rt::defineRoutine(it->first, it->second->fn, it->second->flags);
      else
        rt::removeRoutine(it->first);
    }
    rt::Variables::clearGlobals();
    DataTest::TearDown();
  }

  // byName: a second index, on NAZWA (CEN.NTX).
  void openPrices(const std::vector<std::vector<rt::Value>>& rows, bool byName = false) {
    workAreas().closeAllExcept({});
    std::filesystem::remove(dir_ + "/DATA/CE.DBF");
    std::filesystem::remove(dir_ + "/DATA/CE.NTX");
    std::filesystem::remove(dir_ + "/DATA/CEN.NTX");
    makeTable("CE.DBF", {{"SWW", 'C', 6, 0}, {"NAZWA", 'C', 14, 0}, {"CENA", 'N', 10, 2}}, rows);
    TableDefinition d = pricesDefinition(byName);
    d.directory = "\\DATA\\";
    ASSERT_TRUE(DBFOPEN(d));
    workAreas().select(40);
  }

  // The price table of area 40 in \DATA\ (the directory by default, for the catalogue).
  static TableDefinition pricesDefinition(bool byName = false) {
    TableDefinition d;
    d.number = 40;
    d.alias = "CE";
    d.defaultDirectory = "\\DATA\\";
    d.dbf = "CE.DBF";
    d.indexes = {{"CE.NTX", "SWW"}};
    if (byName) d.indexes.push_back({"CEN.NTX", "NAZWA"});
    d.fields = {{"SWW", 'C', 6, 0}, {"NAZWA", 'C', 14, 0}, {"CENA", 'N', 10, 2}};
    return d;
  }

  // Registers a routine for this test only.
  void defineRoutine(const std::string& name, rt::RoutineFn fn) {
    const rt::Routine* before = rt::findRoutine(name);
    routines_.emplace_back(name, before ? std::optional<rt::Routine>(*before) : std::nullopt);
    rt::defineRoutine(name, std::move(fn));
  }

  // A user whose level for the running module is `level` (0 the highest, 6 no access).
  static void userOfLevel(int level) {
    rt::ArrayRef user = noUserRecord();
    user->at(5) = rt::Value(std::string(25, static_cast<char>('0' + level)));
    H_SETGET(rt::Value(user));
    USER_SYSTEM(rt::Value(1));
  }

  std::string code() { return rt::TRIM(workAreas().current().get(0).text()); }
  // The UTF-8 text of `count` cells of a row from `col` on.
  std::string cells(int row, int col, int count) {
    const std::string text = script_->rowText(row);
    auto width = [&](size_t i) {
      unsigned char b = static_cast<unsigned char>(text[i]);
      return size_t(b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4);
    };
    size_t i = 0;
    for (int c = 0; c < col && i < text.size(); ++c) i += width(i);
    size_t end = i;
    for (int c = 0; c < count && end < text.size(); ++c) end += width(end);
    return text.substr(i, end - i);
  }
  std::string cell(int row, int col) { return cells(row, col, 1); }
  // The trimmed text of a row between two columns.
  std::string screenRow(int row, int left, int right) { return rt::TRIM(cells(row, left, right - left + 1)); }

  term::HeadlessBackend* script_ = nullptr;
  std::vector<std::pair<std::string, std::optional<rt::Routine>>> routines_;
  std::vector<std::string> rowCalls_;                // the modes the row callback was called with
  std::vector<std::vector<rt::Value>> defaultRows_;  // A01..A10, B01..B15, C01..C05
};

}  // namespace kvor::testing
