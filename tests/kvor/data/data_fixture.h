// A temporary home drive with a virtual clock for the catalogue and opener tests; every work area is
// closed and every check forgotten between tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/table.h"
#include "kvor/data/opener.h"
#include "kvor/data/table_definition.h"
#include "kvor/data/work_area_access.h"
#include "os/clock.h"
#include "os/directory.h"
#include "os/temp_root.h"
#include "os/virtual_clock.h"
#include "rt/sets.h"
#include "rt/variables.h"
#include "support/change_register_table.h"
#include "support/script_check.h"
#include "term/headless/headless_backend.h"
#include "term/terminal.h"

namespace kvor::testing {

class DataTest : public os::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    rt::resetSettings();
    clock_ = std::make_shared<os::VirtualClock>();
    os::installClock(clock_);
    ASSERT_EQ(os::makeDirectory("\\DATA"), 0);
  }
  void TearDown() override {
    workAreas().closeAllExcept({});
    ERASECHECKED();
    kvor_test::expectScriptPlayedOut();
    os::installClock(nullptr);
    TempRoot::TearDown();
  }

  // A table in \DATA\ of area 30: a key, a price and a memo, indexed by the key.
  static TableDefinition demo() {
    TableDefinition d;
    d.number = 30;
    d.alias = "DEMO";
    d.directory = "\\DATA\\";
    d.dbf = "DEMO.DBF";
    d.indexes = {{"DEMO.NTX", "FIELD->CODE"}};
    d.fields = {{"CODE", 'C', 5, 0}, {"PRICE", 'N', 10, 2}, {"NOTE", 'M', 10, 0}};
    return d;
  }

  // Creates \DATA\<name> with the fields and one record per row of values.
  void makeTable(const std::string& name, const std::vector<db::FieldDesc>& fields,
                 const std::vector<std::vector<rt::Value>>& rows, const std::vector<size_t>& deleted = {}) {
    std::string path = "\\DATA\\" + name;
    db::Table::create(path, fields);
    auto t = db::Table::open(path, db::OpenOptions{false, false});
    for (size_t r = 0; r < rows.size(); ++r) {
      EXPECT_TRUE(t->appendBlank());
      for (size_t i = 0; i < rows[r].size(); ++i) t->put(static_cast<int>(i), rows[r][i]);
      for (size_t d : deleted)
        if (d == r) t->markDeleted();
    }
    t->close();
  }

  // The suite's empty change register "\\QZ\\INSTAL\\REJZMIA.dbf".
  static void makeChangeRegister() {
    ASSERT_EQ(os::makeDirectory("\\QZ"), 0);
    ASSERT_EQ(os::makeDirectory("\\QZ\\INSTAL"), 0);
    kvor_test::createChangeRegisterTable();
  }

  std::vector<std::string> dataFiles() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_ + "/DATA"))
      names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Installs a head-less screen for a test whose operation asks a question or shows a message.
  term::HeadlessBackend& headless() {
    auto backend = std::make_unique<term::HeadlessBackend>();
    term::HeadlessBackend& screen = *backend;
    term::installTerminal(std::move(backend));
    return screen;
  }

  std::shared_ptr<os::VirtualClock> clock_;
};

}  // namespace kvor::testing
