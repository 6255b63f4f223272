// The calculation buffers and the in-memory currency and code tables.
#include <string>

#include "db/order_list.h"
#include "db/table.h"
#include "db/work_areas.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/regions.h"
#include "rt/cp852_literal.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "tary/calculation.h"
#include "tary/pictures.h"
#include "tary/price_formulas.h"
#include "tary/tables.h"
#include "term/terminal.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

// Stands in a buffer's dec for a count known only at run time: decimalsOf asks POZZAOK on each
// use, so a changed precision needs no change in the list below.
constexpr int kMoney = -1;  // decimals of the base currency's precision

// A buffer of the price-list record: its field, and for numbers the decimals it carries.
struct Buffer {
  // The run-time variable that holds the value; field is its counterpart in the price-list record,
  // looked up by name on each load and write.
  const char* name;
  const char* field;
  int width;  // text buffers: the characters kept
  // Shapes only the blank value of a number buffer. The write check goes by the decimals of the
  // table's own field instead.
  int dec;
  bool number;
};

// clang-format off
constexpr Buffer kBuffers[] = {
    {"R_WALUTA", "WALUTA", 3, 0, false},      {"R_KURS", "KURS", 0, 8, true},
    {"R_CENA_WAL", "CENA_WAL", 0, 2, true},   {"R_CENA_ZL", "CENA_ZL", 0, kMoney, true},
    {"R_WAGA", "WAGA", 0, 3, true},           {"R_CLO", "CLO", 0, kMoney, true},
    {"R_GPO", "GPO", 0, kMoney, true},        {"R_TRANSPORT", "TRANSPORT", 0, kMoney, true},
    {"R_INNE", "INNE", 0, kMoney, true},      {"R_CENAZA", "CENAZA", 0, kMoney, true},
    {"R_CENA_SUG", "CENA_SUG", 0, kMoney, true}, {"R_CENADB", "CENADB", 0, kMoney, true},
    {"R_CENAD", "CENAD", 0, kMoney, true},    {"R_CENAHB", "CENAHB", 0, kMoney, true},
    {"R_CENAH", "CENAH", 0, kMoney, true},    {"R_K_CLO", "K_CLO", 2, 0, false},
    {"R_K_GPO", "K_GPO", 2, 0, false},        {"R_K_TRA", "K_TRA", 2, 0, false},
    {"R_K_INN", "K_INN", 2, 0, false},        {"R_K_POB", "K_POB", 2, 0, false},
    {"R_K_VAT", "K_VAT", 2, 0, false},        {"R_K_MAH", "K_MAH", 2, 0, false},
    {"R_K_MAD", "K_MAD", 2, 0, false},        {"R_ZAO", "ZAO", 0, 2, true},
    {"R_CENNIK", "CENNIK", 4, 0, false},      {"R_CENNIKPOZ", "CENNIKPOZ", 4, 0, false},
};
constexpr const char* kPercentages[] = {"P_CLO", "P_GPO", "P_TRA", "P_INN", "P_POB", "P_VAT", "P_MAH", "P_MAD"};
// Amounts that are only computed: they have no field in the list above, so neither a load nor a
// write touches them, and only STARTOBL here sets them to zero.
constexpr const char* kSuggested[] = {"ROBCLO", "ROBGPO", "ROBTRA", "ROBINN", "ROBCEZA", "ROBCEB", "ROBCES"};
// clang-format on

int decimalsOf(const Buffer& b) { return b.dec == kMoney ? POZZAOK() : b.dec; }

// A text buffer starts as spaces of its full width, two for R_K_CLO, the same shape USTOBL0 gives
// it after a load.
rt::Value blank(const Buffer& b) {
  return b.number ? rt::Value(0.0, decimalsOf(b)) : rt::Value(std::string(static_cast<size_t>(b.width), ' '));
}

// The price list's table; nothing when it is not open.
db::Table* priceList() {
  db::WorkAreas& areas = kvor::workAreas();
  int area = areas.aliasArea("CE");
  return area > 0 ? areas.tableIn(area) : nullptr;
}

// One of the tables the in-memory tables load from: the one open in its area, else opened for the
// load and closed again.  Its order and record are put back.
template <typename Load>
bool loadFrom(int area, Load load) {
  // Visits the table's records through load. When the table cannot be opened it returns false
  // without having called load, and the caller's area is selected again.
  db::WorkAreas& areas = kvor::workAreas();
  const int caller = areas.selected();
  const bool opened = !areas.used(area);
  // The opened flag decides the ending too: a table opened here is closed, one found open gets its
  // order and record back.
  if (opened && !kvor::KVOROPEN(area, {}, "OHP")) {
    areas.select(caller);
    return false;
  }
  db::Table& t = *areas.tableIn(area);
  // Both are read before setOrder and the walk move the table off its place.
  const size_t order = areas.orders(area).order();
  const uint32_t record = t.recNo();
  areas.select(area);
  // The records reach load in the sequence of order 1, and the in-memory tables keep that
  // sequence.
  areas.orders(area).setOrder(1);
  for (t.goTop(); !t.eof(); t.skip(1)) load(t);
  if (opened) {
    areas.close(area);
  } else {
    areas.orders(area).setOrder(order);
    t.goTo(record);
  }
  // The loaders end on the price list, where the register works.
  if (areas.aliasArea("CE") > 0)
    areas.select("CE");
  else
    areas.select(caller);
  return true;
}

// A missing field gives an empty value and not an error, so the loaders still add one entry per
// record and their parallel arrays stay in step.
rt::Value fieldOf(db::Table& t, const char* name) {
  int i = t.fieldIndex(name);
  return i < 0 ? rt::Value() : t.get(i);
}

// The message line says what is being loaded, and is put back afterwards.
class LoadingMessage {
 public:
  explicit LoadingMessage(const char* text) {
    if (!term::hasTerminal()) return;
    saved_ = kvor::SSCREEN(rt::Value(24), rt::Value(0), rt::Value(24), rt::Value(79));
    kvor::CMT(text);
  }
  // Putting the line back in the destructor covers the whole loader, whichever way it ends.
  ~LoadingMessage() { kvor::RSCREEN(saved_); }
  LoadingMessage(const LoadingMessage&) = delete;
  LoadingMessage& operator=(const LoadingMessage&) = delete;

 private:
  rt::Value saved_;
};

}  // namespace

// Numbers become zero with their decimals and texts become spaces, so code reading a buffer before
// any record is loaded finds a value of the right type.
void STARTOBL() {
  rt::CallFrame frame("STARTOBL");
  for (const Buffer& b : kBuffers) rt::Variables::assign(b.name, blank(b));
  for (const char* name : kPercentages) rt::Variables::assign(name, rt::Value(0.0, 2));
  for (const char* name : kSuggested) rt::Variables::assign(name, rt::Value(0.0, POZZAOK()));
}

void USTWAL() {
  rt::CallFrame frame("USTWAL");
  LoadingMessage message("Wczytanie tablicy walut...");
  auto codes = rt::Array::make();
  auto rates = rt::Array::make();
  // TABWAL and TABKURS are filled together, so the rate of the currency at one index stands at the
  // same index of the other array. If the load fails, both are assigned empty.
  loadFrom(kCurrencies, [&](db::Table& t) {
    codes->add(fieldOf(t, "WALUTA"));
    rates->add(fieldOf(t, "KURS"));
  });
  rt::Variables::assign("TABWAL", rt::Value(codes));
  rt::Variables::assign("TABKURS", rt::Value(rates));
  // Comes after the new tables are assigned, so nothing decoded from the old ones is kept.
  resetDecodeCaches();
}

// Groups the codes by their first letter. TABPKOD holds, for each letter of TABKKOD, how many
// codes stand before its group, with the total as a closing entry. With two B codes, three C codes
// and no D code it begins 0, 2, 5, 5: a group runs from its own entry up to the next, and equal
// neighbours mean an empty group.
void USTKOD() {
  rt::CallFrame frame("USTKOD");
  LoadingMessage message("Wczytanie tablicy kodów..."_cp852);
  // The records are copied out first because the grouping passes over them once per letter, after
  // the table may already be closed.
  std::vector<std::pair<std::string, rt::Value>> all;
  loadFrom(kCodes, [&](db::Table& t) {
    all.emplace_back(std::string(fieldOf(t, "KOD").textOr()), fieldOf(t, "PROCENT"));
  });
  auto kinds = rt::Array::make();
  auto codes = rt::Array::make();
  auto values = rt::Array::make();
  auto slices = rt::Array::make();
  for (char kind : std::string("BCDGHIPTV")) {
    kinds->add(rt::Value(std::string(1, kind)));
    slices->add(rt::Value(static_cast<int>(codes->size())));
    for (const auto& [code, value] : all) {
      // An empty code, or one whose first letter is not in the list, is left out of the tables.
      // The letter stays part of the code that is stored.
      if (code.empty() || code[0] != kind) continue;
      codes->add(rt::Value(code));
      values->add(value);
    }
  }
  // Without this last entry the V group would have no end.
  slices->add(rt::Value(static_cast<int>(codes->size())));
  rt::Variables::assign("TABKKOD", rt::Value(kinds));
  rt::Variables::assign("TABKOD", rt::Value(codes));
  rt::Variables::assign("TABPROC", rt::Value(values));
  rt::Variables::assign("TABPKOD", rt::Value(slices));
  resetDecodeCaches();
}

// Copies the record's fields as they are. With no price list open, or for a field the table lacks,
// the buffers keep what they held.
void USTOBL0() {
  rt::CallFrame frame("USTOBL0");
  db::Table* t = priceList();
  if (!t) return;
  kvor::workAreas().select("CE");
  for (const Buffer& b : kBuffers) {
    int i = t->fieldIndex(b.field);
    if (i < 0) continue;
    rt::Value v = t->get(i);
    // Cut and padded to exactly the buffer's width, so "A" becomes "A " in a two-character buffer.
    if (!b.number) v = rt::Value(rt::PADR(rt::LEFT(v.textOr(), b.width), b.width));
    rt::Variables::assign(b.name, v);
  }
}

// Works from the R_K_ buffers, not from the record, so they must be loaded or typed first. Each
// pair gives the kind letter that DEKODPR needs beside the two-character code.
void USTOBL1() {
  rt::CallFrame frame("USTOBL1");
  auto text = [](const char* name) { return std::string(rt::Variables::get(name).textOr()); };
  const std::pair<const char*, std::pair<char, const char*>> codes[] = {
      {"P_CLO", {'C', "R_K_CLO"}}, {"P_GPO", {'G', "R_K_GPO"}}, {"P_TRA", {'T', "R_K_TRA"}},
      {"P_INN", {'I', "R_K_INN"}}, {"P_POB", {'P', "R_K_POB"}}, {"P_VAT", {'V', "R_K_VAT"}},
      {"P_MAH", {'H', "R_K_MAH"}}, {"P_MAD", {'D', "R_K_MAD"}}};
  for (const auto& [percentage, code] : codes)
    rt::Variables::assign(percentage, rt::Value(DEKODPR(code.first, text(code.second)), 2));
}

void USTOBL() {
  rt::CallFrame frame("USTOBL");
  // The order matters: USTOBL1 decodes the codes that USTOBL0 has just loaded.
  USTOBL0();
  USTOBL1();
}

// Returns false without a message when the price list is not open, and false after an alert when a
// number does not fit.
bool writeCalculation() {
  db::Table* t = priceList();
  if (!t) return false;
  kvor::workAreas().select("CE");
  const auto& fields = t->layout().fields();
  // Every value is tested before the first is written, so a refused one leaves the record whole.
  for (const Buffer& b : kBuffers) {
    int i = t->fieldIndex(b.field);
    if (!b.number || i < 0) continue;
    const db::FieldDesc& f = fields[static_cast<size_t>(i)];
    // The length is that of the number written out with the field's own decimals, and the point
    // and a minus sign count too: 123456.78 takes 9 characters and is refused by a field of length
    // 8 with 2 decimals.
    const std::string shown = rt::decimalText(rt::Variables::get(b.name).numOr(), f.dec);
    if (static_cast<int>(shown.size()) > f.len) {
      kvor::MYALERT(rt::Value("Wartość "_cp852 + shown + " nie mieści się w polu "_cp852 + f.name +
                              ";Rekord nie został zapisany."_cp852));
      return false;
    }
  }
  for (const Buffer& b : kBuffers) {
    int i = t->fieldIndex(b.field);
    // The weight is the register's own field.
    if (i < 0 || std::string_view(b.name) == "R_WAGA") continue;
    t->put(i, rt::Variables::get(b.name));
  }
  return true;
}

// Drops the result; a caller that must know whether the record was written uses writeCalculation.
void ZAPIOBL() { writeCalculation(); }

}  // namespace tary
