// A temporary home drive with a fixed date for the table tests, and small helpers to read files back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/table.h"
#include "os/temp_root.h"
#include "rt/clock_source.h"
#include "rt/error.h"
#include "rt/sets.h"

namespace db::testing {

inline const std::vector<FieldDesc>& everyTypeFields() {
  static const std::vector<FieldDesc> f = {
      {"NAME", 'C', 5, 0}, {"PRICE", 'N', 7, 2}, {"DAY", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"NOTE", 'M', 10, 0}};
  return f;
}

class DbTest : public os::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    rt::resetSettings();
    previousTime_ = rt::setTimeSource([] {
      return rt::LocalDateTime{rt::Date{rt::dayNumber(2024, 3, 9)}, 3600};
    });
  }
  void TearDown() override {
    rt::setTimeSource(previousTime_);
    TempRoot::TearDown();
  }
  std::string host(const std::string& name) const { return dir_ + "/" + name; }

  // The generic code an operation fails with (no handler installed, so the error is thrown).
  template <class F>
  int failureCode(F&& f) {
    try {
      f();
    } catch (const rt::ErrorException& e) {
      return e.error()->genCode;
    }
    return 0;
  }

  rt::TimeSource previousTime_;
};

}  // namespace db::testing
