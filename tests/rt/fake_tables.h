// Work areas for expression tests: a few tables of one record each, in memory.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "rt/fields.h"
#include "rt/text.h"

namespace rt::testing {

class FakeTables : public FieldAccess {
 public:
  struct Table {
    std::string alias;
    std::vector<std::pair<std::string, Value>> fields;  // name (upper case) and value of the record
  };

  FakeTables() { previous_ = installFieldAccess(this); }
  ~FakeTables() override { installFieldAccess(previous_); }
  FakeTables(const FakeTables&) = delete;
  FakeTables& operator=(const FakeTables&) = delete;

  // Opens a table in an area and selects it.
  void open(int area, Table t) {
    tables_[area] = std::move(t);
    ++opened_[area];
    current_ = area;
  }
  Value& field(int area, const std::string& name) {
    for (auto& [n, v] : tables_.at(area).fields)
      if (n == name) return v;
    throw std::out_of_range(name);
  }
  int lookups() const { return lookups_; }

  uint64_t areaStamp() const override {
    if (!tables_.count(current_)) return 0;
    // Unique per area and per opening, across every FakeTables of the test program.
    return (static_cast<uint64_t>(instance_) << 40) | (static_cast<uint64_t>(current_) << 20) |
           opened_.at(current_);
  }
  int fieldIndex(std::string_view name) const override {
    ++lookups_;
    const auto& f = tables_.at(current_).fields;
    for (size_t i = 0; i < f.size(); ++i)
      if (f[i].first == name) return static_cast<int>(i);
    return -1;
  }
  Value getField(int index) const override { return tables_.at(current_).fields.at(index).second; }
  void putField(int index, const Value& v) override { tables_.at(current_).fields.at(index).second = v; }
  int aliasArea(std::string_view alias) const override {
    for (const auto& [area, t] : tables_)
      if (t.alias == alias) return area;
    return 0;
  }
  int currentArea() const override { return current_; }
  void selectArea(int area) override { current_ = area; }

 private:
  static uint64_t nextInstance() {
    static uint64_t n = 0;
    return ++n;
  }
  FieldAccess* previous_;
  uint64_t instance_ = nextInstance();
  std::map<int, Table> tables_;
  std::map<int, uint64_t> opened_;  // how often each area was opened
  int current_ = 1;
  mutable int lookups_ = 0;  // calls of fieldIndex
};

}  // namespace rt::testing
