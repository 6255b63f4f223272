#include "tary/currency_change.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>

#include "db/table.h"
#include "db/work_areas.h"
#include "kvor/base/data_set_descriptor.h"
#include "kvor/base/paths.h"
#include "kvor/base/whole_file.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/work_area_access.h"
#include "kvor/print/print_loop.h"
#include "kvor/screen/alert.h"
#include "kvor/start/module_files.h"
#include "kvor/start/var_save.h"
#include "os/atomic_write.h"
#include "os/files.h"
#include "os/mem_file.h"
#include "rt/cp852_literal.h"
#include "rt/error.h"
#include "rt/memfile.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "tary/pictures.h"
#include "tary/register_kit.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

// Beside TARYMEM.MEM, whose MEMWAL tells whether the change it records was finished.
constexpr const char* kJournalName = "TARYWAL.JRN";
// A line of some 40 bytes for each changed field of every price: room for millions of prices.
constexpr uint64_t kJournalLimit = uint64_t{1} << 30;
constexpr const char* kJournalMark = "TARYWAL 1";

// A converted field with the limit its value times the factor must stay below (0: only the field's
// own width), and the name the user knows it by.
struct Limit {
  const char* field;
  double limit;
  const char* caption;
};

constexpr Limit kRoundingLimit = {"ZAO", 1e7, "ZAOKRĄGLENIE"_cp852};
constexpr Limit kDataLimits[] = {
    {"CENAZA", 1e9, "CENA ZAKUPU"_cp852},
    {"CENAHB", 1e9, "CENA HURTOWA BEZ PODATKU"_cp852},
    {"CENAH", 1e9, "CENA HURTOWA Z PODATKIEM"_cp852},
    {"CENADB", 1e9, "CENA DETALICZNA BEZ PODATKU"_cp852},
    {"CENAD", 1e9, "CENA DETALICZNA Z PODATKIEM"_cp852},
    {"KURS", 1e6, "KURS"_cp852},
    {"CENA_ZL", 1e9, "CENA ZAKUPU(ZŁ)"_cp852},
    {"CLO", 1e9, "CŁO"_cp852},
    {"GPO", 1e9, "PODATEK IMPORTOWY"_cp852},
    {"INNE", 1e9, "KOSZTY INNE"_cp852},
    {"TRANSPORT", 1e9, "KOSZTY TRANSPORTU"_cp852},
    {"CENA_SUG", 1e9, "CENA SUGEROWANA"_cp852},
};
// The rates and transport rates have no limit of their own, but a value their field cannot hold
// would be written as stars.
constexpr Limit kRateLimit = {"KURS", 0, "KURS w rejestrze walut"_cp852};
constexpr Limit kTransportLimit = {"PROCENT", 0, "STAWKA ZA TRANSPORT"_cp852};

std::string rangeMessage(const Limit& limit) {
  return std::string("Przekroczenie zakresu pola "_cp852) + limit.caption +
         std::string(";Przeliczenie niemożliwe"_cp852);
}

// One field of one record: the value it has and the one it gets.
struct Change {
  int area = 0;
  uint32_t record = 0;
  std::string field;
  int decimals = 0;
  double before = 0;
  double after = 0;
};

// The new value of the current record's field as its width and decimals store it; nothing when it
// would not fit (the limit tests the exact product, sign ignored, as a negative amount is one too).
std::optional<Change> convertField(int area, const Limit& limit, double factor,
                                   std::optional<double> fixed = std::nullopt) {
  db::Table* table = kvor::workAreas().tableIn(area);
  const int i = table ? table->fieldIndex(limit.field) : -1;
  if (i < 0) return Change{};  // nothing to convert
  db::Table& t = *table;
  const db::FieldDesc& f = t.layout().fields()[size_t(i)];
  const double before = t.get(i).numOr();
  const double exact = fixed ? *fixed : before * factor;
  if (limit.limit > 0 && std::fabs(exact) >= limit.limit) return std::nullopt;
  const double after = rt::roundHalfAway(exact, f.dec);
  kvor::workAreas().select(area);
  if (!numberFitsField(limit.field, rt::Value(after, f.dec)).empty()) return std::nullopt;
  return Change{area, t.recNo(), limit.field, f.dec, before, after};
}

// The plan of a whole change, or the message of the first range test that fails.
struct Plan {
  std::vector<Change> changes;
  std::string failure;
};

bool addChange(Plan& plan, int area, const Limit& limit, double factor,
               std::optional<double> fixed = std::nullopt) {
  std::optional<Change> c = convertField(area, limit, factor, fixed);
  if (!c) {
    plan.failure = rangeMessage(limit);
    return false;
  }
  if (!c->field.empty() && c->before != c->after) plan.changes.push_back(*c);
  return true;
}

// Every record of the table, deleted ones too (a recalled record must not come back in the old
// currency); the visit stops when it answers false.
template <class Visit>
bool eachRecord(int area, Visit visit) {
  db::Table* t = kvor::workAreas().tableIn(area);
  if (!t) return true;
  const uint32_t count = t->recCount();
  for (uint32_t r = 1; r <= count; ++r) {
    t->goTo(r);
    if (!visit(*t)) return false;
  }
  return true;
}

std::string fieldText(db::Table& t, const char* name) {
  const int i = t.fieldIndex(name);
  return i < 0 ? std::string() : std::string(t.get(i).textOr());
}

bool planRates(Plan& plan, double factor, bool toOld) {
  return eachRecord(kCurrencies, [&](db::Table& t) {
    const std::string code = fieldText(t, "WALUTA");
    std::optional<double> fixed;
    if (code == "ZLS") fixed = toOld ? 1.0 : 0.0001;
    if (code == "ZLN") fixed = toOld ? 10000.0 : 1.0;
    return addChange(plan, kCurrencies, kRateLimit, factor, fixed);
  });
}

bool planTransport(Plan& plan, double factor) {
  return eachRecord(kCodes, [&](db::Table& t) {
    return !fieldText(t, "KOD").starts_with("T") || addChange(plan, kCodes, kTransportLimit, factor);
  });
}

bool planRecord(Plan& plan, const ConversionSteps& steps, double factor) {
  if (steps.rounding && !addChange(plan, kPriceList, kRoundingLimit, factor)) return false;
  if (steps.data)
    for (const Limit& limit : kDataLimits)
      if (!addChange(plan, kPriceList, limit, factor)) return false;
  return true;
}

Plan planConversion(const ConversionSteps& steps, double factor) {
  Plan plan;
  const bool toOld = factor > 1;
  if (steps.rates && !planRates(plan, factor, toOld)) return plan;
  if (steps.transport && !planTransport(plan, factor)) return plan;
  if (steps.priceList()) eachRecord(kPriceList, [&](db::Table&) { return planRecord(plan, steps, factor); });
  return plan;
}

// ---- the journal ----
// Text lines: the mark, "OLD " and "NEW " with the two bases, then one line per changed field
// ("V area record field decimals old-value"), and "END".  It is written whole (atomically) before
// the first table is touched, so a journal that exists is complete.

std::string journalText(const std::vector<Change>& changes, const std::string& oldBase,
                        const std::string& newBase) {
  std::string text = std::string(kJournalMark) + "\r\nOLD " + oldBase + "\r\nNEW " + newBase + "\r\n";
  char line[160];
  for (const Change& c : changes) {
    std::snprintf(line, sizeof line, "V %d %u %s %d %.17g\r\n", c.area, c.record, c.field.c_str(), c.decimals,
                  c.before);
    text += line;
  }
  return text + "END\r\n";
}

struct Journal {
  std::string oldBase, newBase;
  std::vector<Change> changes;
};

bool knownField(int area, const std::string& field) {
  if (area == kCurrencies) return field == kRateLimit.field;
  if (area == kCodes) return field == kTransportLimit.field;
  if (area != kPriceList) return false;
  if (field == kRoundingLimit.field) return true;
  for (const Limit& l : kDataLimits)
    if (field == l.field) return true;
  return false;
}

// Only what this program writes is believed: anything else makes the journal unreadable.
std::optional<Journal> parseJournal(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  Journal j;
  auto next = [&] {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  };
  if (!next() || line != kJournalMark) return std::nullopt;
  if (!next() || !line.starts_with("OLD ")) return std::nullopt;
  j.oldBase = line.substr(4);
  if (!next() || !line.starts_with("NEW ")) return std::nullopt;
  j.newBase = line.substr(4);
  while (next()) {
    if (line == "END") return j;
    std::istringstream fields(line);
    std::string tag;
    Change c;
    if (!(fields >> tag >> c.area >> c.record >> c.field >> c.decimals >> c.before) || tag != "V" ||
        !knownField(c.area, c.field) || c.decimals < 0 || c.decimals > 15 || !std::isfinite(c.before))
      return std::nullopt;
    j.changes.push_back(c);
  }
  return std::nullopt;
}

// Writes each change's old or new value into the open tables and puts them on the medium.
void writeValues(const std::vector<Change>& changes, bool newValues) {
  db::WorkAreas& areas = kvor::workAreas();
  for (const Change& c : changes) {
    db::Table* t = areas.tableIn(c.area);
    if (!t || c.record < 1 || c.record > t->recCount()) continue;
    t->goTo(c.record);
    t->put(t->fieldIndex(c.field), rt::Value(newValues ? c.after : c.before, c.decimals));
    t->flush();
  }
  for (int area : {kCurrencies, kCodes, kPriceList})
    if (db::Table* t = areas.tableIn(area)) t->commit();
}

std::string savedBase(const std::string& memFile) {
  os::Result<std::string> bytes = kvor::readWholeFile(memFile, os::kMemFileLimit);
  if (!bytes.ok()) return {};
  std::string base;
  rt::guarded([&] {
    for (const auto& [name, value] : rt::decodeMem(bytes.value, memFile))
      if (name == "MEMWAL") base = rt::ALLTRIM(value.textOr());
  });
  return base;
}

void tell(const std::string& text) { kvor::MYALERT(rt::Value(text)); }

}  // namespace

double conversionFactor(std::string_view newBase) { return newBase == "ZLS" ? 10000 : 0.0001; }

std::string conversionRangeFailure(const ConversionSteps& steps, double factor) {
  return planConversion(steps, factor).failure;
}

std::string currencyJournalPath() {
  return kvor::PATHSLASH(kvor::SETDRVRPATH(kPriceListClass)) + kJournalName;
}

bool convertBaseCurrency(const ConversionSteps& steps, const std::string& oldBase,
                         const std::string& newBase) {
  Plan plan = planConversion(steps, conversionFactor(newBase));
  if (!plan.failure.empty()) {
    tell(plan.failure);
    return false;
  }
  const std::string journal = currencyJournalPath();
  if (int code = os::rewriteFile(journal, journalText(plan.changes, oldBase, newBase))) {
    tell(std::string("Błąd zapisu zbioru: "_cp852) + journal + " (błąd DOS "_cp852 + std::to_string(code) +
         ")");
    return false;
  }
  rt::ErrorRef failed = rt::guarded([&] { writeValues(plan.changes, true); });
  rt::Variables::assign("MEMWAL", rt::Value(newBase));
  if (!failed && kvor::VARSAVE(kvor::PATHMEM(kPriceListClass), "MEM*")) {
    USTPIC();
    os::eraseFile(journal);
    return true;
  }
  rt::Variables::assign("MEMWAL", rt::Value(oldBase));
  USTPIC();
  if (!rt::guarded([&] { writeValues(plan.changes, false); })) {
    os::eraseFile(journal);
    tell(std::string("Waluta podstawowa cennika nie została zmieniona."_cp852));
    return false;
  }
  // The journal stays when even the way back failed: the tables may hold amounts in both
  // currencies until the next start puts the old ones back.
  tell(std::string("Zmiana waluty podstawowej cennika nie powiodła się;"
                   "i nie można było przywrócić danych sprzed niej."_cp852) +
       pendingChangeText());
  return false;
}

std::string pendingChangeText() {
  return std::string(
      ";Ostatnia zmiana waluty podstawowej cennika nie jest rozliczona.;"
      "Rozliczy ją następne uruchomienie modułu."_cp852);
}

bool finishCurrencyChange() {
  const std::string journal = currencyJournalPath();
  if (!os::exists(journal)) return true;
  os::Result<std::string> text = kvor::readWholeFile(journal, kJournalLimit);
  std::optional<Journal> j = text.ok() ? parseJournal(text.value) : std::nullopt;
  auto damaged = [&journal] {
    tell(std::string("Zbiór "_cp852) + journal +
         std::string(" jest uszkodzony;nie można dokończyć zmiany waluty podstawowej cennika."_cp852));
    return false;
  };
  if (!j) return damaged();
  if (savedBase(kvor::PATHMEM(kPriceListClass)) == j->newBase) return os::eraseFile(journal) == 0;
  std::vector<int> areas;
  for (const Change& c : j->changes)
    if (std::find(areas.begin(), areas.end(), c.area) == areas.end()) areas.push_back(c.area);
  bool opened = true;
  for (int area : areas) opened = opened && kvor::KVOROPEN(area, {}, "XNE");
  rt::ErrorRef failed;
  if (opened) failed = rt::guarded([&] { writeValues(j->changes, false); });
  for (int area : areas) kvor::KVORCLOSE(rt::Value(area));
  // A value its field cannot hold was never written by the change: the journal is damaged, and the
  // tables, open and unchanged, are not to blame.
  if (failed && (failed->code() == rt::ErrorCode::DataWidth || failed->code() == rt::ErrorCode::DataType))
    return damaged();
  if (!opened || failed) {
    tell(
        std::string("Nie można przywrócić danych cennika sprzed przerwanej;zmiany waluty podstawowej "
                    "(zbiory zajęte lub niedostępne)."_cp852));
    return false;
  }
  return os::eraseFile(journal) == 0;
}

rt::Value MYINSERT(const std::vector<std::string>& lines) {
  rt::CallFrame frame("MYINSERT");
  // The heading is three texts (title, subtitle, column heading); a plain text would be no heading.
  rt::Variables::assign("TMPHEAD", rt::arrayOf({rt::Value("Raport z przeliczenia danych cennika"),
                                                rt::Value(""), rt::Value("")}));
  kvor::TMPADDLINE("");
  kvor::TMPADDLINE("");
  for (const std::string& line : lines) {
    kvor::TMPADDLINE(line);
    kvor::TMPADDLINE("");
  }
  return rt::Value(true);
}

}  // namespace tary
