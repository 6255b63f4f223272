/*
 * POBPLI asks for a name and hands it to importPrices, which has RDTXTFILE read the whole file
 * into an array of rows before the first record is touched. Each row is then tested in turn: an
 * index, two fields, a product found, a price that fits, a lock granted. The first test that fails
 * picks the one counter the row goes to, so after the loop read equals written plus skipped(). The
 * table's order and record are shared with the caller and put back at the end.
 */
#include "tary/price_import.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "db/order_list.h"
#include "db/table.h"
#include "db/work_areas.h"
#include "kvor/base/error_texts.h"
#include "kvor/base/text_files.h"
#include "kvor/data/locks.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "os/dos_error.h"
#include "os/file.h"
#include "os/files.h"
#include "os/handles.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/utf8_literal.h"

using namespace rt::cp852_literals;
using namespace rt::utf8_literals;

namespace tary {

namespace {

// Passed for each line after the first, which takes the caller's firstReadSize (300 from
// importPrices).
constexpr int kLaterLineSize = 6144;
// No price list needs more; a larger file is a mistake, and would be read whole into memory.
constexpr uint64_t kLargestTextFile = 64ull * 1024 * 1024;

// Inner empty fields are kept so that positions hold: "A;;5" gives three fields, the second empty.
// "A;" gives just one, so importPrices counts it under tooFewFields and not noPrice.
rt::ArrayRef splitAtSemicolons(const std::string& line) {
  auto fields = rt::Array::make();
  size_t from = 0;
  for (;;) {
    size_t at = line.find(';', from);
    if (at == std::string::npos) {
      // An empty remainder after the last ";" gives no field.
      if (from < line.size()) fields->add(rt::Value(rt::ALLTRIM(line.substr(from))));
      break;
    }
    fields->add(rt::Value(rt::ALLTRIM(line.substr(from, at - from))));
    from = at + 1;
  }
  return fields;
}

// The count a line is skipped under when its second field gives no price for a field `len` wide with
// `dec` decimals, nullptr when it does; the price is a plain decimal number with a point or a comma.
// Nothing is cut: a price the field cannot hold exactly is refused.
int ImportCounts::*priceFault(std::string_view text, int len, int dec) {
  if (text.empty()) return &ImportCounts::noPrice;
  const bool minus = text.front() == '-';
  if (minus) text.remove_prefix(1);
  // Only the first separator splits the text. A second one stays in the fraction and fails the
  // digit test: "1.234,50" becomes "1" and "234,50", hence notNumber.
  const size_t separator = text.find_first_of(".,");
  const std::string_view whole = text.substr(0, separator);
  const std::string_view fraction =
      separator == std::string_view::npos ? std::string_view() : text.substr(separator + 1);
  auto digits = [](std::string_view part) {
    for (char c : part)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
  };
  // A lone "-" or "," has no digit at all and is refused here, while ",5" and "5," pass.
  if (!digits(whole) || !digits(fraction) || whole.size() + fraction.size() == 0)
    return &ImportCounts::notNumber;
  // Tested after the digits, so "-abc" counts as notNumber and "-5" as negative.
  if (minus) return &ImportCounts::negative;
  // For a whole part of zeros alone, or an empty one, the search gives npos and min turns it into
  // the length.
  const size_t lead = std::min(whole.find_first_not_of('0'), whole.size());
  // Leading zeros take no room, but one digit is always reckoned: "0012" needs 2 places, "000" and
  // "" need 1.
  const size_t wholeDigits = std::max<size_t>(whole.size() - lead, 1);
  const size_t trail = fraction.find_last_not_of('0');
  const size_t places = trail == std::string_view::npos ? 0 : trail + 1;
  // The point and all dec decimals are reckoned even when fewer were typed. With len 8 and dec 2,
  // "99999" needs 5 + 3 = 8 and fits; "100000" needs 9 and is tooWide. Trailing zeros don't count
  // as places, so "1,500" passes with dec 2.
  const size_t width = wholeDigits + (dec > 0 ? 1 + static_cast<size_t>(dec) : 0);
  if (places > static_cast<size_t>(dec) || width > static_cast<size_t>(len)) return &ImportCounts::tooWide;
  return nullptr;
}

// Expects text that priceFault accepted, which holds one separator at most.
double priceValue(std::string text) {
  for (char& c : text)
    if (c == ',') c = '.';
  return rt::VAL(text).num();
}

std::string countsText(const ImportCounts& c) {
  std::string text =
      c.skipped() == 0 ? "Pobrano i zapisano ceny;;"_cp852 : "Pobrano ceny z pominięciami;;"_cp852;
  text +=
      "Odczytane wiersze: "_cp852 + std::to_string(c.read) + ";Zapisane ceny: " + std::to_string(c.written);
  if (c.skipped() == 0) return text;
  text += ";Pominięte wiersze: "_cp852 + std::to_string(c.skipped());
  // The reasons are kept in UTF-8 and converted when added, because the rest of the message is
  // already in CP852.
  const std::pair<int, const char*> reasons[] = {{c.emptyIndex, "pusty indeks"},
                                                 {c.unknownIndex, "nieznany indeks"},
                                                 {c.lockRefused, "rekord zajęty przez inne stanowisko"_utf8},
                                                 {c.noPrice, "brak ceny"},
                                                 {c.notNumber, "cena nie jest liczbą"_utf8},
                                                 {c.negative, "cena ujemna"},
                                                 {c.tooWide, "cena nie mieści się w polu"_utf8},
                                                 {c.tooFewFields, "mniej niż dwa pola"_utf8}};
  for (const auto& [count, reason] : reasons)
    if (count > 0) text += ";  " + rt::utf8ToCp852(reason) + ": " + std::to_string(count);
  return text;
}

// Why the file is not read: empty when it is an ordinary file of a sane size, or when it cannot be
// opened at all (the open says why then).  A FIFO or a device would block or never end, a folder has
// no lines.
std::string refusalOf(std::string_view fileName) {
  if (os::exists(fileName) && !os::isOrdinaryFile(fileName))
    return "Zbiór "_cp852 + std::string(fileName) + " nie jest zwykłym plikiem"_cp852;
  return {};
}

// Asked of the open file, so the size is that of the very file about to be read. A size that can't
// be found out refuses nothing.
std::string sizeRefusalOf(std::string_view fileName, const os::File& file) {
  os::Result<uint64_t> size = file.size();
  if (size.ok() && size.value > kLargestTextFile)
    return "Zbiór "_cp852 + std::string(fileName) + " jest większy niż 64 MB"_cp852;
  return {};
}

}  // namespace

bool RDTXTFILE(std::string_view fileName, rt::Value& rows, int& count, int firstReadSize, bool report,
               std::string* why) {
  rt::CallFrame frame("RDTXTFILE");
  auto lines = rt::Array::make();
  // Set before any refusal, so a caller that gets false still holds an empty array and a count of
  // 0.
  rows = rt::Value(lines);
  count = 0;
  auto refuse = [&](const std::string& text) {
    if (report) kvor::MYALERT(rt::Value(text));
    if (why) *why = text;
    return false;
  };
  // Looked at before the open, which would wait for a FIFO's writer.
  if (std::string refused = refusalOf(fileName); !refused.empty()) return refuse(refused);
  int handle = os::openHandle(fileName, 0);
  if (handle < 0)
    return refuse("Brak dostępu do zbioru "_cp852 + std::string(fileName) + ";" +
                  kvor::ERRDOSDESC(os::lastError()));
  if (const os::File* file = os::fileOfHandle(handle))
    if (std::string refused = sizeRefusalOf(fileName, *file); !refused.empty()) {
      // The close at the end isn't reached from here, so the handle is given back first.
      os::closeHandle(handle);
      return refuse(refused);
    }
  int size = firstReadSize;
  for (;;) {
    rt::Value raw;
    if (kvor::FREADLINE(handle, raw, size) != 0 || !raw.isText()) break;
    std::string line = rt::ALLTRIM(raw.text());
    // The line is trimmed before this test, so one of blanks alone also ends the reading, and what
    // follows it is neither read nor counted.
    if (line.empty()) break;
    rt::ArrayRef fields = splitAtSemicolons(line);
    if (line.back() == '\t') fields->add(rt::Value(""));
    lines->add(rt::Value(fields));
    ++count;
    size = kLaterLineSize;
  }
  os::closeHandle(handle);
  return true;
}

ImportCounts importPrices(std::string_view fileName) {
  ImportCounts counts;
  rt::Value rows;
  if (!RDTXTFILE(fileName, rows, counts.read, 300, false, &counts.failure)) {
    // Tells POBPLI a file that could not be read from an empty one, which gives 0.
    counts.read = -1;
    return counts;
  }
  db::WorkAreas& areas = kvor::workAreas();
  const int area = areas.aliasArea("CE");
  if (area <= 0) return counts;
  areas.select(area);
  db::Table& t = areas.current();
  const uint32_t before = t.recNo();
  const int indexField = t.fieldIndex("SWW");
  const int priceField = t.fieldIndex("CENA_WAL");
  const int width = t.layout().fields()[static_cast<size_t>(indexField)].len;
  const db::FieldDesc& price = t.layout().fields()[static_cast<size_t>(priceField)];
  db::OrderList& orders = areas.orders(area);
  const size_t order = orders.order();
  orders.setOrder(1);
  for (const rt::Value& row : rows.array()->items()) {
    const rt::Array& fields = *row.array();
    const std::string index(fields.empty() ? std::string_view() : fields.get(1).textOr());
    // Comes before the field count, so a line of just ";" is an emptyIndex and not a tooFewFields.
    if (index.empty()) {
      ++counts.emptyIndex;
      continue;
    }
    if (fields.size() < 2) {
      ++counts.tooFewFields;
      continue;
    }
    // An index wider than the field names no product: padding would cut it to another one's.
    const std::string wanted = rt::PADR(index, width);
    // The length is tested before the seek for the reason above. The record's own SWW must then
    // equal the padded index, so a hit in the order alone is not enough to write a price.
    if (static_cast<int>(index.size()) > width || !orders.seek(rt::Value(wanted)) ||
        t.get(indexField).textOr() != wanted) {
      ++counts.unknownIndex;
      continue;
    }
    const std::string text(fields.get(2).textOr());
    if (int ImportCounts::*fault = priceFault(text, price.len, price.dec)) {
      ++(counts.*fault);
      continue;
    }
    // Taken last, so a row refused for its index or price never locks a record.
    if (!kvor::LOCKREC(false)) {
      ++counts.lockRefused;
      continue;
    }
    t.put(priceField, rt::Value(priceValue(text), price.dec));
    ++counts.written;
  }
  t.unlockAll();
  orders.setOrder(order);
  t.goTo(before);
  return counts;
}

bool POBPLI() {
  rt::CallFrame frame("POBPLI");
  // The added blanks leave room to type a longer name; ALLTRIM takes them off again below.
  rt::Value name("CenaWal.csv" + std::string(30, ' '));
  // Called without an argument the block gives the name, with one it stores it first.
  auto field = kvor::ALERTGET(rt::makeBlock([&name](rt::Args& a) {
                                if (a.count() > 0) name = a[0];
                                return name;
                              }),
                              rt::Value("NAZWA"), "@S30", nullptr, nullptr, rt::Value("Nazwa zbioru: "));
  if (kvor::MYALERT(rt::Value("Pobranie cen z pliku"), rt::arrayOf({rt::Value(field)})) != 1) return false;
  const std::string file = rt::ALLTRIM(name.textOr());
  ImportCounts counts = importPrices(file);
  if (counts.read < 0) {
    kvor::MYALERT(rt::Value("Nie odczytano pliku " + file + ";" + counts.failure));
    return false;
  }
  kvor::MYALERT(rt::Value(countsText(counts)));
  return true;
}

}  // namespace tary
