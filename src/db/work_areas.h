// The numbered work areas 1 to 255, each holding at most one open table under an alias.  One area is
// selected; bare field names in expressions read its record (this class is the expressions' field
// access), and alias->field reads another area's.  Filters and the relation to a child area are kept
// here because they are expressions evaluated in an area.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/order_list.h"
#include "db/table.h"
#include "rt/expression.h"
#include "rt/fields.h"

namespace db {

class WorkAreas : public rt::FieldAccess {
 public:
  static constexpr int kAreaCount = 255;

  WorkAreas();
  ~WorkAreas() override;
  WorkAreas(const WorkAreas&) = delete;
  WorkAreas& operator=(const WorkAreas&) = delete;

  // Opens a table in an area (0: the selected one) and selects that area; a table already there is
  // closed first.  The alias defaults to the file name without extension.  False when the open was
  // refused and the error handler let it fail.  An alias held by another area raises DupAlias.
  [[nodiscard]] bool use(int area, std::string_view dosPath, std::string_view alias = {},
                         OpenOptions options = {});
  // Closes the table of an area (0: the selected one).
  void close(int area = 0);
  // Closes every area except the listed ones.
  void closeAllExcept(const std::vector<int>& keep = {});

  // Selects an area (1..255); returns the previously selected one.
  int select(int area);
  // Selects the area of an alias; raises NoAlias when no open table has it.
  int select(std::string_view alias);
  int selected() const { return current_; }
  bool used(int area = 0) const { return tableIn(area) != nullptr; }
  // The alias of an area's table, empty when the area is empty.
  std::string alias(int area = 0) const;
  // The table of an area (0: the selected one), nullptr when empty.
  Table* tableIn(int area = 0) const;
  // The selected area's table; raises NoTable when the area is empty.
  Table& current();

  // The indexes open with an area's table (0: the selected one); raises NoTable when it is empty.
  OrderList& orders(int area = 0);

  // alias->field: raises NoAlias for an unknown alias and NoVar for an unknown field.
  rt::Value field(std::string_view alias, std::string_view name);
  void putField(std::string_view alias, std::string_view name, const rt::Value& value);

  // Filter of the selected area, from text compiled in restricted mode (a compile error raises it);
  // empty text removes the filter.  The record pointer does not move.
  void setFilter(std::string_view text);
  // Filter as a predicate built by the program; text is what filterText() reports.
  void setFilter(std::function<bool()> predicate, std::string text);
  std::string filterText(int area = 0) const;

  // Relation from the selected area to a child area: after each move of the parent, the key
  // expression is evaluated in the parent; a numeric key moves the child to that record number, any
  // other key is looked up by the key seeker: by default a seek in the child's controlling index
  // (NoOrder when it has none).  Empty text removes it.
  void setRelation(int childArea, std::string_view keyText);
  void clearRelation();
  std::string relationText(int area = 0) const;
  using KeySeeker = std::function<void(Table& child, const rt::Value& key)>;
  void setKeySeeker(KeySeeker seeker) { seeker_ = std::move(seeker); }

  // --- rt::FieldAccess ---
  uint64_t areaStamp() const override;
  int fieldIndex(std::string_view name) const override;
  rt::Value getField(int index) const override;
  void putField(int index, const rt::Value& value) override;
  int aliasArea(std::string_view alias) const override;
  int currentArea() const override { return current_; }
  void selectArea(int area) override { select(area); }

 private:
  // One work area.
  struct Area {
    std::unique_ptr<Table> table;
    std::unique_ptr<OrderList> orders;  // made on first use; goes before the table
    std::string alias;                  // upper case
    uint64_t serial = 0;                // unique per opened table, for areaStamp
    std::string filterText;
    int relationChild = 0;  // child area, 0 when no relation
    rt::ExpressionRef relationKey;
  };

  int areaNumber(int area) const;
  void positionChild(int parent);
  void seekInChild(Table& child, const rt::Value& key);
  void installFilter(int area, std::function<bool()> predicate, std::string text);

  std::array<Area, kAreaCount + 1> areas_;  // index 0 unused
  int current_ = 1;
  uint64_t nextSerial_ = 1;
  KeySeeker seeker_;
};

}  // namespace db
