#include "db/index_create.h"

#include <exception>

#include "db/order_list.h"
#include "db/table_error.h"
#include "os/atomic_write.h"
#include "os/path_mapper.h"
#include "rt/cp852_literal.h"

using namespace rt::cp852_literals;

namespace db {
namespace {

using rt::ErrorCode;

// Where a scan starts and how far it goes.
struct Scope {
  bool partial = false;  // from the current record (WHILE, NEXT or REST given)
  std::function<bool()> whileCondition;
  uint32_t next = 0;
  std::function<bool()> filter;
};

// The records of the scope one by one, each with its key and FOR answer; the list's area is
// selected while the build runs.
NtxScan scanOf(Table& table, const IndexKey& key, const Scope& scope) {
  const uint32_t count = table.recCount();
  const uint32_t first = scope.partial ? (table.eof() ? count + 1 : table.recNo()) : 1;
  auto state = std::make_shared<std::pair<uint32_t, uint32_t>>(first, 0);  // next record, records taken
  const rt::Value::Type type = key.value().type();
  table.dropWindow();
  return [&table, &key, scope, count, state, type](NtxScanItem& item) {
    auto& [recno, taken] = *state;
    if (recno > count || (scope.next != 0 && taken >= scope.next)) return false;
    table.visit(recno);
    if (scope.whileCondition && !scope.whileCondition()) return false;
    rt::Value v = key.value();
    if (v.type() != type) failTable(ErrorCode::DataType, "Klucz indeksu zmienia typ", table.path());
    item.recno = recno;
    item.key = IndexKey::keyBytes(v, key.shape());
    item.included = key.included() && (!scope.filter || scope.filter());
    ++recno;
    ++taken;
    return true;
  };
}

// Every record of a whole table without a condition gives a key: the build takes their room at once.
size_t expectedKeys(Table& table, const IndexKey& key, const Scope& scope) {
  const bool everyRecord = !scope.partial && !scope.filter && key.forText().empty();
  return everyRecord ? table.recCount() : 0;
}

// Writes the index file beside the old one and renames it over; then opens it for the list.
std::unique_ptr<Order> writeIndex(OrderList& list, const std::string& givenPath, const IndexKey& key,
                                  NtxBuildOptions options, const Scope& scope) {
  const std::string path = indexFileName(givenPath);
  Table& table = list.table();
  table.flush();
  auto mapped = os::mapPath(path);
  if (!mapped.ok()) failTable(ErrorCode::Create, "Błąd tworzenia"_cp852, path, mapped.error, "DBCREATEINDEX");
  options.keyText = key.keyText();
  options.forText = key.forText();
  options.keySize = key.shape().size;
  options.keyDecimals = key.shape().decimals;
  options.partialScope = scope.partial;
  options.expectedKeys = expectedKeys(table, key, scope);
  std::exception_ptr failure;
  int code;
  {
    rt::AreaSelection in(list.access(), list.area());
    NtxScan scan = scanOf(table, key, scope);
    code = os::rewriteFile(path, [&](os::File& f) {
      NtxFile pages(std::move(f));
      try {
        NtxIndex::build(pages, options, scan);
      } catch (...) {
        failure = std::current_exception();
      }
      f = std::move(pages.file());
      return failure ? os::dos::kWriteFault : 0;
    });
  }
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const NtxError& e) {
      raiseIndexError(e, mapped.value.dosPath, "DBCREATEINDEX");
    }
  }
  if (code != 0) failTable(ErrorCode::Create, "Błąd tworzenia"_cp852, path, code, "DBCREATEINDEX");
  const OrderTexts texts{key.keyText(), key.forText(), key.mode()};
  return Order::open(path, table.shared(), table.readOnly(), &texts);
}

// The shape of the index's keys, from the key's value on the current record.
KeyShape shapeHere(OrderList& list, const IndexKey& key) {
  rt::AreaSelection in(list.access(), list.area());
  return IndexKey::shapeOf(key.value(), list.table(), key.keyText());
}

}  // namespace

void createIndex(OrderList& list, const IndexSpec& request) {
  if (list.table().readOnly())
    failTable(ErrorCode::ReadOnly, "Zbiór tylko do odczytu"_cp852, list.table().path(), 0, "DBCREATEINDEX");
  list.table().flush();
  IndexKey key(request.keyText, request.forText, request.mode, {});
  key.setShape(shapeHere(list, key));
  NtxBuildOptions options;
  options.unique = request.unique;
  options.descending = request.descending;
  options.progressEvery = request.progressEvery;
  options.progress = request.progress;
  Scope scope{request.whileCondition || request.next != 0 || request.rest, request.whileCondition,
              request.next, request.filter};
  auto mapped = os::mapPath(indexFileName(request.path));
  if (mapped.ok()) list.closeFile(mapped.value.dosPath);
  list.add(writeIndex(list, request.path, key, options, scope));
  list.setOrder(list.count());
  list.table().goTop();
}

std::unique_ptr<Order> rebuildOrder(OrderList& list, const Order& order) {
  NtxBuildOptions options;
  options.unique = order.header().unique;
  options.descending = order.header().descending;
  return writeIndex(list, order.fullPath(), order.key(), options, Scope{});
}

void rebuildInPlace(OrderList& list, NtxFile& file, const IndexKey& key, const NtxHeader& found) {
  Table& table = list.table();
  NtxBuildOptions options;
  options.keyText = key.keyText();
  options.forText = key.forText();
  options.keySize = key.shape().size;
  options.keyDecimals = key.shape().decimals;
  options.unique = found.unique;
  options.descending = found.descending;
  options.expectedKeys = expectedKeys(table, key, Scope{});
  // Met in the middle of a move or of a record's write, the scan must leave the record we stand on
  // (and its change not yet written) as it was.
  table.keepingCurrent([&] {
    rt::AreaSelection in(list.access(), list.area());
    NtxIndex::build(file, options, scanOf(table, key, Scope{}));
  });
}

void repairIndex(OrderList& list, const std::string& path) {
  NtxHeader h;
  try {
    auto f = os::File::open(path, os::Access::Read);
    if (!f.ok()) failTable(ErrorCode::Open, "Błąd otwarcia"_cp852, path, f.error, "DBREINDEX");
    NtxFile file(std::move(f.value));
    NtxPageBytes b;
    file.readPage(0, b);
    h = decodeHeader(b, file.size());
  } catch (const NtxError& e) {
    raiseIndexError(e, path, "DBREINDEX");
  }
  IndexKey key(h.keyText, h.forText, rt::ExprMode::Restricted, {h.keySize, h.keyDecimals});
  NtxBuildOptions options;
  options.unique = h.unique;
  options.descending = h.descending;
  list.add(writeIndex(list, path, key, options, Scope{}));
}

}  // namespace db
