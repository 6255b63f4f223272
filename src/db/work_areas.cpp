/*
 * Keeps up to 255 open tables in numbered slots and answers the expressions that read or write
 * their fields. An area number or alias is first turned into a slot, with 0 standing for the
 * selected area. Opening a table fills the slot with the table, its alias and a serial; filters
 * and relations are then hung on the table as callbacks that capture the area number and come back
 * here to evaluate an expression in that area. Closing undoes this in a fixed order: relations
 * pointing at the area, the pending change, the indexes, then the table.
 */
#include "db/work_areas.h"

#include <exception>

#include "db/table_error.h"
#include "rt/cp852_literal.h"
#include "rt/text.h"

using namespace rt::cp852_literals;

namespace db {

namespace {

using rt::ErrorCode;

[[noreturn]] void failArea(ErrorCode code, const std::string& description, const std::string& operation) {
  failTable(code, description, {}, 0, operation);
}

// The name runs from the last separator or colon to the first dot after it, in upper case:
// C:\DANE\klient.dbf gives KLIENT, and a.b.dbf gives A.
std::string defaultAlias(std::string_view dosPath) {
  std::string_view name = dosPath;
  size_t slash = name.find_last_of("\\/:");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  size_t dot = name.find('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  return rt::upperAscii(name);
}

rt::ExpressionRef compileRestricted(std::string_view text) {
  rt::ErrorRef error;
  rt::ExpressionRef e = rt::compileExpression(text, rt::ExprMode::Restricted, &error);
  if (!e) rt::throwError(error ? error : rt::ErrorObject::make(ErrorCode::Syntax, "Błąd składni"_cp852));
  return e;
}

}  // namespace

WorkAreas::WorkAreas() {
  seeker_ = [this](Table& child, const rt::Value& key) { seekInChild(child, key); };
}

WorkAreas::~WorkAreas() {
  for (Area& a : areas_) {
    try {
      if (a.table) a.table->flush();
    } catch (...) {
      // Reported to the handler already; the indexes are closed all the same, and the change
      // that could not go through them is not written behind their back.
      a.table->discardChange();
    }
    a.orders.reset();
    a.table.reset();
  }
}

OrderList& WorkAreas::orders(int area) {
  const int n = areaNumber(area);
  Area& a = areas_[size_t(n)];
  if (!a.table) failArea(ErrorCode::NoTable, "Obszar roboczy nie jest używany"_cp852, "ORDLISTADD");
  // Built on first request for this area number and this table, so it must not outlive the table;
  // close() and the destructor drop it first.
  if (!a.orders) a.orders = std::make_unique<OrderList>(*this, n, *a.table);
  return *a.orders;
}

// The seeker gets only the child table, so its area is found by comparing addresses. A table that
// is in no area and one with no controlling index (order 0) both end in the NoOrder error.
void WorkAreas::seekInChild(Table& child, const rt::Value& key) {
  for (int n = 1; n <= kAreaCount; ++n) {
    Area& a = areas_[size_t(n)];
    if (a.table.get() != &child) continue;
    if (!a.orders || a.orders->order() == 0) break;
    a.orders->seek(key, false);
    return;
  }
  failArea(ErrorCode::NoOrder, "Relacja po kluczu wymaga indeksu zbioru podrzędnego"_cp852, "DBSETRELATION");
}

// The strict resolver: 0 becomes the selected area, and anything else outside 1 to 255 raises Arg.
// tableIn() and the text getters resolve the same way but answer with an empty result instead.
int WorkAreas::areaNumber(int area) const {
  int n = area == 0 ? current_ : area;
  if (n < 1 || n > kAreaCount)
    failArea(ErrorCode::Arg, "Numer obszaru roboczego poza zakresem", "DBSELECTAREA");
  return n;
}

Table* WorkAreas::tableIn(int area) const {
  int n = area == 0 ? current_ : area;
  if (n < 1 || n > kAreaCount) return nullptr;
  return areas_[size_t(n)].table.get();
}

Table& WorkAreas::current() {
  Table* t = tableIn(0);
  if (!t) failArea(ErrorCode::NoTable, "Obszar roboczy nie jest używany"_cp852, "DBUSEAREA");
  return *t;
}

bool WorkAreas::use(int area, std::string_view dosPath, std::string_view alias, OpenOptions options) {
  const int n = areaNumber(area);
  // The old table goes before the alias is checked, so a table can be reopened in its own area
  // under the same alias. When the alias is taken or the open fails, the area stays selected but
  // empty.
  close(n);
  current_ = n;
  std::string name = alias.empty() ? defaultAlias(dosPath) : rt::upperAscii(alias);
  if (aliasArea(name) != 0)
    failTable(ErrorCode::DupAlias, "Alias jest już używany"_cp852, std::string(dosPath), 0, "DBUSEAREA");
  std::unique_ptr<Table> t = Table::open(dosPath, options);
  if (!t) return false;
  Area& a = areas_[size_t(n)];
  a.table = std::move(t);
  a.alias = std::move(name);
  // Each opening takes a fresh serial, so reopening the same file in the same area still changes
  // areaStamp().
  a.serial = nextSerial_++;
  return true;
}

void WorkAreas::close(int area) {
  const int n = areaNumber(area);
  Area& a = areas_[size_t(n)];
  if (!a.table) return;
  // Parents related to this area lose the relation and their after-move callback first, so no
  // later move of theirs tries to position a table that is gone.
  for (int p = 1; p <= kAreaCount; ++p) {
    if (areas_[size_t(p)].relationChild == n) {
      areas_[size_t(p)].relationChild = 0;
      areas_[size_t(p)].relationKey.reset();
      if (areas_[size_t(p)].table) areas_[size_t(p)].table->setAfterMove({});
    }
  }
  // A change that cannot be written (an index damaged by another process) must not reach the table
  // once the indexes are closed: it is dropped, the area closed, and the failure reported.
  std::exception_ptr failure;
  try {
    a.table->flush();
  } catch (...) {
    failure = std::current_exception();
    a.table->discardChange();
  }
  a.orders.reset();
  // The slot is emptied before the table is closed, which also drops its alias, filter text and
  // own relation; from here on the area counts as unused.
  std::unique_ptr<Table> t = std::move(a.table);
  a = Area{};
  t->close();
  if (failure) std::rethrow_exception(failure);
}

void WorkAreas::closeAllExcept(const std::vector<int>& keep) {
  for (int n = 1; n <= kAreaCount; ++n) {
    if (std::find(keep.begin(), keep.end(), n) == keep.end()) close(n);
  }
}

int WorkAreas::select(int area) {
  int previous = current_;
  // areaNumber() throws before the assignment, so a bad number leaves the selection as it was.
  current_ = areaNumber(area);
  return previous;
}

int WorkAreas::select(std::string_view alias) {
  int n = aliasArea(rt::upperAscii(alias));
  if (n == 0) failArea(ErrorCode::NoAlias, "Brak aliasu", "DBSELECTAREA");
  return select(n);
}

std::string WorkAreas::alias(int area) const {
  int n = area == 0 ? current_ : area;
  if (n < 1 || n > kAreaCount) return {};
  return areas_[size_t(n)].alias;
}

int WorkAreas::aliasArea(std::string_view alias) const {
  std::string upper = rt::upperAscii(alias);
  for (int n = 1; n <= kAreaCount; ++n) {
    if (areas_[size_t(n)].table && areas_[size_t(n)].alias == upper) return n;
  }
  return 0;
}

rt::Value WorkAreas::field(std::string_view alias, std::string_view name) {
  int n = aliasArea(alias);
  if (n == 0) failArea(ErrorCode::NoAlias, "Brak aliasu", std::string(alias));
  Table& t = *areas_[size_t(n)].table;
  int i = t.fieldIndex(name);
  if (i < 0) failArea(ErrorCode::NoVar, "Brak zmiennej", std::string(name));
  return t.get(i);
}

void WorkAreas::putField(std::string_view alias, std::string_view name, const rt::Value& value) {
  int n = aliasArea(alias);
  if (n == 0) failArea(ErrorCode::NoAlias, "Brak aliasu", std::string(alias));
  Table& t = *areas_[size_t(n)].table;
  int i = t.fieldIndex(name);
  if (i < 0) failArea(ErrorCode::NoVar, "Brak zmiennej", std::string(name));
  t.put(i, value);
}

void WorkAreas::installFilter(int area, std::function<bool()> predicate, std::string text) {
  Area& a = areas_[size_t(area)];
  if (!predicate) {
    a.table->setFilter({});
    a.filterText.clear();
    return;
  }
  // The predicate reads fields of its own area, whichever area is selected while the table moves.
  a.table->setFilter([this, area, p = std::move(predicate)] {
    rt::AreaSelection in(*this, area);
    return p();
  });
  a.filterText = std::move(text);
}

void WorkAreas::setFilter(std::function<bool()> predicate, std::string text) {
  current();
  installFilter(current_, std::move(predicate), std::move(text));
}

void WorkAreas::setFilter(std::string_view text) {
  current();
  if (text.find_first_not_of(' ') == std::string_view::npos) {
    installFilter(current_, {}, {});
    return;
  }
  // Compiled once here and evaluated for each record tested; a syntax error is thrown before the
  // old filter is touched. The result type is checked only at evaluation, so a filter that is not
  // logical raises DataType when a record is tested.
  rt::ExpressionRef e = compileRestricted(text);
  installFilter(
      current_,
      [e] {
        rt::Value v = e->eval();
        if (!v.isLogical())
          failArea(ErrorCode::DataType, "Filtr nie jest wyrażeniem logicznym"_cp852, "DBSETFILTER");
        return v.logical();
      },
      std::string(text));
}

std::string WorkAreas::filterText(int area) const {
  int n = area == 0 ? current_ : area;
  return n >= 1 && n <= kAreaCount ? areas_[size_t(n)].filterText : std::string();
}

void WorkAreas::setRelation(int childArea, std::string_view keyText) {
  Table& parent = current();
  const int p = current_;
  if (keyText.find_first_not_of(' ') == std::string_view::npos) {
    clearRelation();
    return;
  }
  const int c = areaNumber(childArea);
  if (!tableIn(c) || c == p)
    failArea(ErrorCode::NoTable, "Relacja do nieużywanego obszaru roboczego"_cp852, "DBSETRELATION");
  // Compiling comes first, so bad key text throws and leaves an earlier relation as it was. An
  // area has one relation, and a new one replaces it.
  areas_[size_t(p)].relationKey = compileRestricted(keyText);
  areas_[size_t(p)].relationChild = c;
  parent.setAfterMove([this, p] { positionChild(p); });
  // The callback serves later moves only, so the child is placed once now.
  positionChild(p);
}

void WorkAreas::clearRelation() {
  Area& a = areas_[size_t(current_)];
  a.relationChild = 0;
  a.relationKey.reset();
  if (a.table) a.table->setAfterMove({});
}

std::string WorkAreas::relationText(int area) const {
  int n = area == 0 ? current_ : area;
  if (n < 1 || n > kAreaCount || !areas_[size_t(n)].relationKey) return {};
  return areas_[size_t(n)].relationKey->source();
}

void WorkAreas::positionChild(int parent) {
  Area& a = areas_[size_t(parent)];
  Table* child = tableIn(a.relationChild);
  if (!child || !a.relationKey) return;
  // Past the end the parent has no record to take a key from; the child is sent to record 0, as
  // for a numeric key out of range.
  if (a.table->eof()) {
    child->goTo(0);
    return;
  }
  rt::Value key;
  {
    rt::AreaSelection in(*this, parent);
    key = a.relationKey->eval();
  }
  if (key.isNumber()) {
    double r = key.num();
    // The range test keeps the conversion to 32 bits defined, and the fraction is cut: a key of
    // 12.7 goes to record 12, while 0.5, -3 and 5000000000 go to record 0.
    child->goTo(r >= 1 && r <= 4294967295.0 ? uint32_t(r) : 0);
  } else if (seeker_) {
    seeker_(*child, key);
  } else {
    failArea(ErrorCode::NoOrder, "Relacja po kluczu wymaga indeksu zbioru podrzędnego"_cp852,
             "DBSETRELATION");
  }
}

uint64_t WorkAreas::areaStamp() const {
  // Serials start at 1, so 0 can only mean an empty area.
  return areas_[size_t(current_)].table ? areas_[size_t(current_)].serial : 0;
}

int WorkAreas::fieldIndex(std::string_view name) const {
  Table* t = tableIn(0);
  return t ? t->fieldIndex(name) : -1;
}

rt::Value WorkAreas::getField(int index) const {
  Table* t = tableIn(0);
  if (!t) failArea(ErrorCode::NoTable, "Obszar roboczy nie jest używany"_cp852, "FIELDGET");
  return t->get(index);
}

void WorkAreas::putField(int index, const rt::Value& value) {
  Table* t = tableIn(0);
  if (!t) failArea(ErrorCode::NoTable, "Obszar roboczy nie jest używany"_cp852, "FIELDPUT");
  t->put(index, value);
}

}  // namespace db
