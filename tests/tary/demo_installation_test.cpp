// The demo installation laid out in a temporary root and read back through the catalogue.
#include "tary/demo/demo_installation.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "db/table.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/change_register.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/start/password_hash.h"
#include "os/mem_file.h"
#include "os/temp_root.h"
#include "rt/strings.h"
#include "rt/variables.h"

namespace tary {
namespace {

// Lays out the demo installation in a fresh temporary root for each test and checks what
// layOutDemo left there. The helpers read whichever table is current in the shared
// kvor::workAreas(), so each KVOROPEN redirects them to the table just opened. The main test goes
// from the registry to the data sets, joins their classes to directories, and opens the module
// tables and parameter files through those paths. Its order therefore matters: the later checks
// depend on the maps filled by the earlier ones.
class DemoInstallation : public os::testing::TempRoot {
 protected:
  void TearDown() override {
    // The work areas are shared beyond the fixture, so its tables are closed before the base class
    // tears down the root they live in.
    kvor::workAreas().closeAllExcept({});
    kvor::ERASECHECKED();
    TempRoot::TearDown();
  }
  static db::Table& current() { return kvor::workAreas().current(); }
  static rt::Value field(const char* name) { return current().get(current().fieldIndex(name)); }
  static std::string text(const char* name) { return rt::RTRIM(field(name).textOr()); }
  // Counts by walking from the top to the end instead of asking recCount(), so it leaves the table
  // at eof; go to a record again before reading a field.
  static uint32_t liveRecords() {
    uint32_t n = 0;
    for (current().goTop(); !current().eof(); current().skip(1)) ++n;
    return n;
  }
};

TEST_F(DemoInstallation, EveryModuleTableOpensFromTheDataSetsClassDirectories) {
  ASSERT_EQ(layOutDemo(dir_), "");

  // The registry: one department with two data sets for module 8, and their classes with their
  // directories: each set has its own price list and shares the stock and currency classes.
  ASSERT_TRUE(kvor::KVOROPEN(23, {}, "E"));
  ASSERT_EQ(liveRecords(), 1u);
  current().goTop();
  const double department = field("GROUP").num();
  const std::string departmentCode = text("SETGROUP");
  EXPECT_EQ(department, 1);
  ASSERT_TRUE(kvor::KVOROPEN(20, {}, "E"));
  std::vector<double> sets;
  for (current().goTop(); !current().eof(); current().skip(1)) {
    EXPECT_EQ(text("SETGROUP"), departmentCode);
    EXPECT_NE(text("SYSTEMS").find('8'), std::string::npos);
    sets.push_back(field("SET").num());
  }
  ASSERT_EQ(sets, (std::vector<double>{1, 2}));
  ASSERT_TRUE(kvor::KVOROPEN(22, {}, "E"));
  // Filled before table 21 is read, because each link there is resolved through it; at() throws if
  // a link names a class that is not registered.
  std::map<double, std::pair<std::string, std::string>> classes;  // number -> {code, path}
  for (current().goTop(); !current().eof(); current().skip(1))
    classes[field("CLASS").num()] = {text("TYPE"), text("PATH")};
  ASSERT_TRUE(kvor::KVOROPEN(21, {}, "E"));
  std::map<double, std::map<std::string, std::string>> directories;  // set -> class code -> path
  for (current().goTop(); !current().eof(); current().skip(1)) {
    auto c = classes.at(field("CLASS").num());
    EXPECT_EQ(c.first, text("TYPE"));
    directories[field("SET").num()][c.first] = c.second;
  }
  // operator[] yields an empty map for a set without links, so a missing set fails here with size
  // 0 before at() can throw below.
  ASSERT_EQ(directories[1].size(), 4u);
  ASSERT_EQ(directories[2].size(), 4u);
  EXPECT_NE(directories[1].at("00_CEN"), directories[2].at("00_CEN"));
  EXPECT_EQ(directories[1].at("05_BA1"), directories[2].at("05_BA1"));

  struct Expected {
    int number;
    const char* dataClass;
    uint32_t records;
  } tables[] = {{170, "00_CEN", 5}, {172, "00_CEN", 3}, {173, "00_CEN", 0}, {174, "00_CEN", 0},
                {71, "05_BA1", 6},  {75, "08_KPR", 8},  {15, "05_WAL", 3},  {16, "05_WAL", 2}};
  // Two sets times eight tables give sixteen opens; tables expected to have 0 records must still
  // open with every index the catalogue defines.
  for (double set : sets)
    for (const Expected& e : tables) {
      ASSERT_TRUE(kvor::KVOROPEN(e.number, {}, "E", nullptr, directories[set].at(e.dataClass))) << e.number;
      EXPECT_EQ(liveRecords(), e.records) << e.number;
      EXPECT_EQ(kvor::workAreas().orders().count(), kvor::KVORFILE(e.number)->indexes.size()) << e.number;
    }
  ASSERT_TRUE(kvor::KVOROPEN(75, {}, "E", nullptr, directories[1].at("08_KPR")));
  ASSERT_TRUE(kvor::workAreas().orders().seek(rt::Value("V23")));
  EXPECT_TRUE(field("DOMYSLNY").logical());
  ASSERT_TRUE(kvor::KVOROPEN(170, {}, "E", nullptr, directories[1].at("00_CEN")));
  ASSERT_TRUE(kvor::workAreas().orders().seek(rt::Value("A001")));
  EXPECT_EQ(text("WALUTA"), "EUR");

  // The administrator without a password, active.
  ASSERT_TRUE(kvor::KVOROPEN(3, {}, "E"));
  current().goTop();
  EXPECT_EQ(text("IDENT"), "ADMIN");
  EXPECT_EQ(std::string(field("NR_UZYTK").text()), " 0");
  // The user number keeps its leading blank, and the hash is taken over that same two-character
  // text.
  EXPECT_EQ(field("HASLO").num(), kvor::H_CHKSUM("", " 0"));
  EXPECT_TRUE(field("AKTYWNY").logical());

  // The module parameters: the wholesale set's price list is not a retail one.
  rt::Scope scope;
  scope.declare("MEMWAL", {});
  scope.declare("MEMILKOD", {});
  scope.declare("MEMCZYD", {});
  for (double set : sets) {
    // The file name is appended directly, so the class path must already end in a separator.
    ASSERT_EQ(os::restoreMemFile(directories[set].at("00_CEN") + "TARYMEM.MEM"), 0);
    EXPECT_EQ(rt::Variables::get("MEMWAL").text(), "ZLN");
    EXPECT_EQ(rt::Variables::get("MEMILKOD").num(), 300);
    // True for set 1 and false for set 2, so the second restore must replace the value left by the
    // first.
    EXPECT_EQ(rt::Variables::get("MEMCZYD").logical(), set == 1);
  }

  // The suite's change register, empty, with the fields its other programs read.
  auto changes = db::Table::open(kvor::kChangeRegisterDbf);
  EXPECT_EQ(changes->recCount(), 0u);
  for (const char* name : {"NAZWAZB", "UZYTKC", "POLE", "PRZED", "PO", "NRREK"})
    EXPECT_GE(changes->fieldIndex(name), 0) << name;
}

TEST_F(DemoInstallation, AnExistingInstallationIsLeftAlone) {
  ASSERT_EQ(layOutDemo(dir_), "");
  // An empty string means success, so the second call on the same directory must return some text.
  EXPECT_NE(layOutDemo(dir_), "");
}

}  // namespace
}  // namespace tary
