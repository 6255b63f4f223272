// What the table engine tells the user when something goes wrong: for each kind of error a short
// Polish description that says what happened (and, where it matters, to which field or file).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "orders_support.h"
#include "rt/codepage852.h"

namespace db::testing {
namespace {

// Overwrites bytes of a host file in place.
void patch(const std::string& hostPath, std::streamoff at, const std::string& bytes) {
  // Opening with both in and out keeps the existing content; out alone would empty the file. A
  // missing file is not created: the open fails, and the seek and write after it do nothing.
  std::fstream f(hostPath, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(at);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Declared ahead because the functions of a case take the fixture by reference, while the
// fixture's parameter type is the case itself.
class EngineErrors;

struct ErrorCase {
  const char* name;
  std::function<void(EngineErrors&)> prepare;  // builds the damaged fixture
  std::function<void(EngineErrors&)> fail;     // the operation that meets the damage
  rt::ErrorCode code;
  const char* description;  // UTF-8, a part of the description
};

class EngineErrors : public OrdersTest, public ::testing::WithParamInterface<ErrorCase> {
 public:
  // The cases reach the fixture's helpers from outside the class.
  void threeRows() { makeTable({{"ALA", 1, 1}, {"OLA", 2, 2}, {"EWA", 3, 3}}); }
  // Closes the areas first, so the table is opened afresh from disk and meets whatever patch()
  // wrote. An exception from use() passes on to the caller, which is how the first two cases fail.
  void reopen(OpenOptions options = {.shared = false}) {
    areas_.closeAllExcept();
    (void)areas_.use(1, "T.DBF", {}, options);
  }
  using OrdersTest::areas_;
  using OrdersTest::host;
  using OrdersTest::index;
  using OrdersTest::orders;
  using OrdersTest::table;
};

const ErrorCase kCases[] = {
    {"HeaderCountsMoreRecordsThanTheFileHolds",
     [](auto& t) {
       t.threeRows();
       t.areas_.closeAllExcept();
       // The count is little-endian, 0x2710 = 10,000, against three rows in the file. The length
       // is given because the literal holds zero bytes; without it the string would end after two.
       patch(t.host("T.DBF"), 4, std::string("\x10\x27\0\0", 4));  // 10,000 records
     },
     [](auto& t) { t.reopen(); }, rt::ErrorCode::Corruption,
     "nagłówek podaje więcej rekordów, niż jest w zbiorze"},
    {"BadFieldDescriptor",
     [](auto& t) {
       t.threeRows();
       t.areas_.closeAllExcept();
       // Field descriptors start at byte 32, and the type letter comes after an 11-byte name, so
       // byte 43 belongs to NAME.
       patch(t.host("T.DBF"), 32 + 11, "X");  // the first field's type
     },
     [](auto& t) { t.reopen(); }, rt::ErrorCode::Corruption, "błędny opis pola: błędny typ pola NAME"},
    {"NumberDoesNotFitTheField",
     [](auto& t) {
       // With two decimals 12345.00 takes eight characters, and the field is six wide.
       Table::create("R.DBF", {{"KURS", 'N', 6, 2}});
       ASSERT_TRUE(t.areas_.use(1, "R.DBF", {}, {.shared = false}));
       ASSERT_TRUE(t.table().appendBlank());
     },
     [](auto& t) { t.table().put(0, rt::Value(12345.0, 2)); }, rt::ErrorCode::DataWidth,
     "liczba nie mieści się w polu KURS"},
    {"IndexFileDamaged",
     [](auto& t) {
       t.threeRows();
       t.index("NAME");
       t.areas_.closeAllExcept();
       patch(t.host("I.NTX"), 0, std::string("\x7F\x7F", 2));  // the signature
       t.reopen();
     },
     [](auto& t) { t.orders().add("I.NTX"); }, rt::ErrorCode::Corruption,
     "Uszkodzony zbiór indeksowy: to nie jest zbiór indeksowy"},
    {"TableMissing", [](auto&) {}, [](auto& t) { (void)t.areas_.use(1, "NONE.DBF"); }, rt::ErrorCode::Open,
     "Błąd otwarcia"},
    {"RecordNotLocked",
     [](auto& t) {
       t.threeRows();
       t.reopen({.shared = true});
     },
     [](auto& t) { t.table().put(0, rt::Value("BASIA")); }, rt::ErrorCode::Unlocked,
     "Rekord nie jest zablokowany"},
    {"TableReadOnly",
     [](auto& t) {
       t.threeRows();
       // No record is locked here either, so the expected code also fixes the order of the checks:
       // read-only is reported before a missing lock.
       t.reopen({.shared = true, .readOnly = true});
     },
     [](auto& t) { t.table().put(0, rt::Value("BASIA")); }, rt::ErrorCode::ReadOnly,
     "Zbiór tylko do odczytu"},
    {"NoSuchIndexOrder", [](auto& t) { t.threeRows(); }, [](auto& t) { t.orders().setOrder(5); },
     rt::ErrorCode::NoOrder, "Brak indeksu o tym numerze"},
    {"ZapOfASharedTable",
     [](auto& t) {
       t.threeRows();
       t.reopen({.shared = true});
     },
     [](auto& t) { t.table().zap(); }, rt::ErrorCode::Shared, "Wymagane otwarcie na wyłączność"},
};

TEST_P(EngineErrors, DescribeTheFaultInPolish) {
  const ErrorCase& c = GetParam();
  c.prepare(*this);
  rt::ErrorRef error;
  try {
    // Only the failing step is inside the try, so an engine error thrown while preparing cannot
    // pass for the expected one.
    c.fail(*this);
  } catch (const rt::ErrorException& e) {
    error = e.error();
  }
  ASSERT_TRUE(error) << "the operation did not fail";
  EXPECT_EQ(error->genCode, int(c.code));
  // The engine's text is in code page 852 and the expected one in UTF-8, so it is converted before
  // the search.
  std::string description = rt::cp852ToUtf8(error->description);
  EXPECT_NE(description.find(c.description), std::string::npos) << description;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, EngineErrors, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace db::testing
