// How expressions reach the fields of tables.  The table engine implements FieldAccess and installs
// it; while none is installed there are no work areas and a bare name is a memory variable.
#pragma once

#include <cstdint>
#include <string_view>

#include "rt/value.h"

namespace rt {

// The work areas as the expression evaluator sees them.  Field positions are resolved once per
// table: a compiled expression keeps the position it found together with the area stamp, and looks
// the name up again only when the stamp changes.
class FieldAccess {
 public:
  virtual ~FieldAccess() = default;

  // Changes whenever the current area holds another table (another area selected, a table opened
  // or closed, a structure rewritten); 0 while the current area holds no table.
  virtual uint64_t areaStamp() const = 0;
  // 0-based position of a field of the current area's table, -1 when it has no such field.
  virtual int fieldIndex(std::string_view name) const = 0;
  virtual Value getField(int index) const = 0;
  // Writes a field of the current record; failures (type, lock) go to the error handler.
  virtual void putField(int index, const Value& value) = 0;

  // The area of an alias (upper case), 0 when no open table has it.
  virtual int aliasArea(std::string_view alias) const = 0;
  virtual int currentArea() const = 0;
  virtual void selectArea(int area) = 0;
};

// The installed access, or nullptr.  Installing returns the previous one.
FieldAccess* fieldAccess();
FieldAccess* installFieldAccess(FieldAccess* access);

// Selects an area for as long as it lives, then selects the area that was current before.
class AreaSelection {
 public:
  AreaSelection(FieldAccess& access, int area) : access_(access), previous_(access.currentArea()) {
    access_.selectArea(area);
  }
  ~AreaSelection() { access_.selectArea(previous_); }
  AreaSelection(const AreaSelection&) = delete;
  AreaSelection& operator=(const AreaSelection&) = delete;

 private:
  FieldAccess& access_;
  int previous_;  // area current before the selection
};

}  // namespace rt
