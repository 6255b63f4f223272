// A work area's table in its controlling order, as the table cursor of a browse or pick list needs
// it.  Moves go through the table (filter and SET DELETED apply); the key of a record is the
// controlling order's key as the index stores it, so a prefix scope compares what the index compares.
#pragma once

#include <string>
#include <string_view>

#include "db/work_areas.h"
#include "ui/table_cursor.h"

namespace ui {

class WorkAreaTable : public OrderedTable {
 public:
  // area: a used work area with a controlling order (seeks and keys need one).
  WorkAreaTable(db::WorkAreas& areas, int area) : areas_(areas), area_(area) {}

  void goTop() override;
  void goBottom() override;
  long skip(long n) override;
  bool seek(std::string_view key, bool soft) override;
  std::string key() const override;
  long recNo() const override;
  bool eof() const override;
  bool bof() const override;

 private:
  db::Table& table() const;

  db::WorkAreas& areas_;
  int area_;  // the work area whose table is browsed
};

}  // namespace ui
