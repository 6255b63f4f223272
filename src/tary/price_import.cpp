#include "tary/price_import.h"

#include <cctype>
#include <optional>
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
#include "os/handles.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/strings.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

constexpr int kLaterLineSize = 6144;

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

// The price of an import line: digits with a decimal point or comma, nothing when the field does not
// begin with a number.
std::optional<double> priceOf(const std::string& field) {
  std::string text = rt::ALLTRIM(field);
  for (char& c : text)
    if (c == ',') c = '.';
  size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  if (i >= text.size() ||
      !(std::isdigit(static_cast<unsigned char>(text[i])) ||
        (text[i] == '.' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))))
    return std::nullopt;
  return rt::VAL(text).num();
}

bool fitsField(db::Table& t, int index, double value) {
  const db::FieldDesc& f = t.layout().fields()[static_cast<size_t>(index)];
  return static_cast<int>(rt::decimalText(value, f.dec).size()) <= f.len;
}

std::string countsText(const ImportCounts& c) {
  std::string text =
      c.skipped() == 0 ? "Pobrano i zapisano ceny;;"_cp852 : "Pobrano ceny z pominięciami;;"_cp852;
  text +=
      "Odczytane wiersze: "_cp852 + std::to_string(c.read) + ";Zapisane ceny: " + std::to_string(c.written);
  if (c.skipped() == 0) return text;
  text += ";Pominięte wiersze: "_cp852 + std::to_string(c.skipped());
  const std::pair<int, const char*> reasons[] = {{c.unknownIndex, "nieznany indeks"},
                                                 {c.lockRefused, "rekord zajęty przez inne stanowisko"},
                                                 {c.noPrice, "brak ceny lub cena poza zakresem"},
                                                 {c.tooFewFields, "mniej niż dwa pola"}};
  for (const auto& [count, reason] : reasons)
    if (count > 0) text += ";  " + rt::utf8ToCp852(reason) + ": " + std::to_string(count);
  return text;
}

}  // namespace

bool RDTXTFILE(std::string_view fileName, rt::Value& rows, int& count, int firstReadSize, bool report) {
  rt::CallFrame frame("RDTXTFILE");
  auto lines = rt::Array::make();
  rows = rt::Value(lines);
  count = 0;
  int handle = os::openHandle(fileName, 0);
  if (handle < 0) {
    if (report)
      kvor::MYALERT(rt::Value("Brak dostępu do zbioru "_cp852 + std::string(fileName) + ";" +
                              kvor::ERRDOSDESC(os::lastError())));
    return false;
  }
  int size = firstReadSize;
  for (;;) {
    rt::Value raw;
    if (kvor::FREADLINE(handle, raw, size) != 0 || !raw.isText()) break;
    std::string line = rt::ALLTRIM(raw.text());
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
  if (!RDTXTFILE(fileName, rows, counts.read, 300)) {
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
  db::OrderList& orders = areas.orders(area);
  const size_t order = orders.order();
  orders.setOrder(1);
  for (const rt::Value& row : rows.array()->items()) {
    const rt::Array& fields = *row.array();
    const std::string index(fields.empty() ? std::string_view() : fields.get(1).textOr());
    if (index.empty()) continue;
    if (fields.size() < 2) {
      ++counts.tooFewFields;
      continue;
    }
    const std::string wanted = rt::PADR(index, width);
    if (!orders.seek(rt::Value(wanted)) || t.get(indexField).textOr() != wanted) {
      ++counts.unknownIndex;
      continue;
    }
    std::optional<double> price = priceOf(std::string(fields.get(2).textOr()));
    if (!price || !fitsField(t, priceField, rt::roundHalfAway(*price, 2))) {
      ++counts.noPrice;
      continue;
    }
    if (!kvor::LOCKREC(false)) {
      ++counts.lockRefused;
      continue;
    }
    t.put(priceField, rt::Value(rt::roundHalfAway(*price, 2), 2));
    ++counts.written;
  }
  t.unlockAll();
  orders.setOrder(order);
  t.goTo(before);
  return counts;
}

bool POBPLI() {
  rt::CallFrame frame("POBPLI");
  rt::Value name("CenaWal.csv" + std::string(30, ' '));
  auto field = kvor::ALERTGET(rt::makeBlock([&name](rt::Args& a) {
                                if (a.count() > 0) name = a[0];
                                return name;
                              }),
                              rt::Value("NAZWA"), "@S30", nullptr, nullptr, rt::Value("Nazwa zbioru: "));
  if (kvor::MYALERT(rt::Value("Pobranie cen z pliku"), rt::arrayOf({rt::Value(field)})) != 1) return false;
  const std::string file = rt::ALLTRIM(name.textOr());
  ImportCounts counts = importPrices(file);
  if (counts.read < 0) {
    kvor::MYALERT(rt::Value("Nie odczytano pliku " + file));
    return false;
  }
  kvor::MYALERT(rt::Value(countsText(counts)));
  return true;
}

}  // namespace tary
