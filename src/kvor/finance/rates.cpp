/*
 * Finds the rate of a currency on a day and converts amounts with it. KURSPOBIERZ is the centre:
 * złoty codes get a fixed rate, other codes are sought in the rates table, and a miss opens a form
 * whose answer is stored and then sought again. The conversions, the printed-form rate and the
 * rate dialog go through it, so they can stop to ask the user; the look-ups of a table number or
 * date do not. Shared state is the print currency kept here and the MEMWAL variable, which decides
 * the base currency at the moment of each call.
 */
#include "kvor/finance/rates.h"

#include <cmath>
#include <vector>

#include "db/order_list.h"
#include "db/table.h"
#include "db/work_areas.h"
#include "kvor/base/data_set_descriptor.h"
#include "kvor/base/money.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/field_checks.h"
#include "kvor/data/locks.h"
#include "kvor/data/work_area_access.h"
#include "kvor/finance/service_table.h"
#include "kvor/registers/register_list.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/regions.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {

constexpr int kCurrencies = 15;
constexpr int kRates = 16;
// Old złoty in one new złoty; the fixed złoty rates and the factor for table rates both come from
// it and so stay consistent.
constexpr double kOldPerNew = 10000.0;

std::string printCurrency;  // empty until the first WALWYDRUKU

bool oldZlotyBase() { return rt::ALLTRIM(rt::Variables::get("MEMWAL").textOr()) == "ZLS"; }

rt::Date dateOrToday(const rt::Value& date) {
  return date.isDate() && !date.date().empty() ? date.date() : rt::DATE();
}

// The currency and rate keys start with a code of exactly three characters, so a shorter one is
// filled with spaces and a longer one cut.
std::string paddedCode(std::string_view code) { return rt::PADR(code, 3); }

// The newest rate row of the currency dated on or before the day, made current.
bool seekRate(ServiceTable& rates, const std::string& code, rt::Date day) {
  // The date part of the key is descending, so a currency's newest rows come first and the soft
  // seek stops at the first one not later than the day. With rows of 10, 20 and 30 March and 25
  // March asked for, it lands on the 20th. When the currency has no such row it lands on another
  // currency or at the end, which the next line rejects.
  rates.orders().seek(rt::Value(code + rt::DESCEND(rt::Value(rt::DTOS(day))).text()), true);
  return !rates.table().eof() && rates.field("WALUTA").textOr() == code;
}

// The rate of the kind from the current row, per one unit of the currency, in new złoty.
double rateOfRow(ServiceTable& rates, std::optional<bool> type) {
  const char* name = !type ? "KURS_SRED" : (*type ? "KURS_SPRZE" : "KURS_ZAKUP");
  double quoted = rates.field(name).numOr();
  double unit = rates.field("JEDNOSTKA").numOr(1);
  // A unit of 0 counts as 1, which avoids dividing by zero. A quote of 2.5 for a unit of 100 gives
  // 0.025.
  if (unit == 1 || unit == 0) return quoted;
  return XROUND(rt::Value(quoted / unit, 8), rt::Value(8)).num();
}

// The values of the missing-rate form.
struct RateEntry {
  rt::Value date;
  rt::Value purchase{0.0, 4};
  rt::Value sale{0.0, 4};
  rt::Value average{0.0, 4};
  rt::Value unit{1};
};

// The block reads the variable when called without an argument and writes it when given one. It
// holds a reference, so the variable must outlive the form that contains the block.
rt::BlockRef bound(rt::Value& variable) {
  return rt::makeBlock([&variable](rt::Args& a) {
    if (a.count() > 0) variable = a[0];
    return variable;
  });
}

// Wraps a test on a value into a check on a form field: the field arrives as the first argument,
// and its current value is tested when NKONTRW evaluates the condition. An argument that is not a
// field fails.
rt::BlockRef mandatory(std::function<bool(const rt::Value&)> test) {
  return rt::makeBlock([test](rt::Args& a) {
    auto field = std::dynamic_pointer_cast<ui::Get>(a[0].object());
    if (!field) return rt::Value(false);
    rt::BlockRef condition =
        rt::makeBlock([field, test](rt::Args&) { return rt::Value(test(field->varGet())); });
    return rt::Value(NKONTRW(*field, rt::Value(condition)));
  });
}

// The fields write straight into entry, which therefore has to live as long as the form. The day
// asked for is copied into its check, because that check runs after this function has returned.
rt::Value rateForm(RateEntry& entry, rt::Date asked) {
  auto positive = [](const rt::Value& v) { return v.numOr() > 0; };
  auto rateField = [&](rt::Value& variable, const char* name, const char* prompt) {
    return rt::Value(ALERTGET(bound(variable), rt::Value(name), "999999.9999", nullptr, mandatory(positive),
                              rt::Value(prompt)));
  };
  return rt::arrayOf({rt::Value(ALERTGET(bound(entry.date), rt::Value("data"), "@D", nullptr,
                                         mandatory([asked](const rt::Value& v) {
                                           // A rate dated after the day asked for would never answer the
                                           // look-up.
                                           return v.isDate() && !v.date().empty() && v.date() <= asked;
                                         }),
                                         rt::Value("kursy na dzień: "_cp852))),
                      rateField(entry.purchase, "kursz", "   kurs zakupu: "),
                      rateField(entry.sale, "kurss", "kurs sprzedaży: "_cp852),
                      rateField(entry.average, "kurs", "   kurs średni: "_cp852),
                      rt::Value(ALERTGET(bound(entry.unit), rt::Value("jedn"), "99999", nullptr,
                                         rt::makeBlock([](rt::Args& a) {
                                           auto field = std::dynamic_pointer_cast<ui::Get>(a[0].object());
                                           return rt::Value(field && SPRAWDZJ(field->varGet()));
                                         }),
                                         rt::Value("     jednostka: ")))});
}

// Pre-fills the form from the currency's oldest stored rate (all of them are later than the day
// asked for, or the look-up would have found one); the hint joins the message.
void prefill(ServiceTable& rates, const std::string& code, RateEntry& entry, std::string& message) {
  // A key of code 255 sorts after every date of the currency, so one step back is its last entry.
  rates.orders().seek(rt::Value(code + char(255)), true);
  rates.table().skip(-1);
  if (rates.table().bof() || rates.table().eof() || rates.field("WALUTA").textOr() != code) return;
  // Reached only with a row of this currency; otherwise the form keeps its zero rates and unit 1.
  // The stored date goes into the hint alone, so entry.date stays the day asked for.
  entry.purchase = rates.field("KURS_ZAKUP");
  entry.sale = rates.field("KURS_SPRZE");
  entry.average = rates.field("KURS_SRED");
  entry.unit = rates.field("JEDNOSTKA");
  message += ";(podpowiedz kursów z dnia: "_cp852 + rt::DTOC(rates.field("DATA").dateOr()) + ")";
}

bool storeRate(ServiceTable& rates, const std::string& code, const RateEntry& entry) {
  // ADDRECALL is given no table, so the rates table has to be the selected one before a row is
  // added.
  rates.select();
  if (!ADDRECALL(true)) return false;
  db::Table& t = rates.table();
  const std::pair<const char*, rt::Value> values[] = {
      {"WALUTA", rt::Value(code)}, {"DATA", entry.date},         {"KURS_ZAKUP", entry.purchase},
      {"KURS_SPRZE", entry.sale},  {"KURS_SRED", entry.average}, {"JEDNOSTKA", entry.unit}};
  for (const auto& [name, value] : values) t.put(t.fieldIndex(name), value);
  t.commit();
  t.unlock(t.recNo());
  return true;
}

// Asks for the missing rate of the currency and stores it; false when the user gave up.
bool ADDKURS(ServiceTable& rates, const std::string& code, rt::Date asked) {
  std::string message = "UWAGA - brak kursu waluty: " + rt::ALLTRIM(code) + ";na dzień: "_cp852 +
                        rt::DTOC(asked) + ";;Podaj kursy tej waluty;w stosunku do nowego złotego!"_cp852;
  RateEntry entry;
  entry.date = rt::Value(asked);
  prefill(rates, code, entry, message);
  // The register's keys would act behind the dialog's back.
  auto held = rt::Array::make();
  for (int key : {1, 3, 5, 6, 9, 18, 24, 28}) held->add(rt::Value(key));
  for (int key = -1; key >= -39; --key) held->add(rt::Value(key));
  // Both ways out of the loop below are breaks, so the saved keys are put back whether or not a
  // rate was stored.
  rt::ArrayRef saved = SAVESETKEY(rt::Value(held), rt::Value());
  rt::Value form = rateForm(entry, asked);
  bool stored = false;
  for (;;) {
    // A cancelled form and a row that could not be added both lead to the warning. Unless its
    // second choice is taken the form comes up again, with the values typed so far still in entry.
    if (MYALERT(rt::Value(message), form) == 1 && storeRate(rates, code, entry)) {
      stored = true;
      break;
    }
    if (MYALERT(rt::Value("UWAGA - brak kursu spowoduje;przeliczenie na nowe złote;może spowodować to "
                          "niepoprawność obliczeń!;;Zaleca się powtórzenie dopisywania!"_cp852),
                rt::arrayOf({rt::Value("Powtórz"_cp852), rt::Value("Zaniechaj")})) == 2)
      break;
  }
  RESTSETKEY(rt::Value(saved));
  rates.select();
  return stored;
}

// A field of the newest rate row on or before the day; nothing when there is none.  Never asks.
rt::Value rateTableInfo(std::string_view code, const rt::Value& date, const char* name) {
  ServiceTable rates(kRates, false);
  if (!rates.ok()) return {};
  return seekRate(rates, paddedCode(code), dateOrToday(date)) ? rates.field(name) : rt::Value();
}

// Anything but a logical value becomes "no type", which rateOfRow answers with the average rate.
std::optional<bool> typeArgument(const rt::Value& v) {
  if (v.isLogical()) return v.logical();
  return std::nullopt;
}

}  // namespace

std::string WALDOKUMENTU(const rt::Value& date) {
  return dateOrToday(date) < rt::STOD("19950101") ? "ZLS" : "ZLN";
}

std::string WALDOMYSLNA() {
  std::string home = rt::ALLTRIM(SETDRVRPAR(21).textOr());
  return home.empty() ? WALDOKUMENTU() : home;
}

std::string WALWYDRUKU(const rt::Value& newCode) {
  // The home currency is taken over on first use and then kept, even if the setting behind it
  // changes, until resetPrintCurrency. Since the previous code is returned, a caller can switch
  // the currency for a while and pass the old one back. Setting an empty text makes the next call
  // start from the home currency again.
  if (printCurrency.empty()) printCurrency = WALDOMYSLNA();
  std::string before = printCurrency;
  if (newCode.isText()) printCurrency = newCode.text();
  return before;
}

void resetPrintCurrency() { printCurrency.clear(); }

// An answer here spares KURSPOBIERZ the rates table and the question to the user. Apart from blank
// codes the match is exact, without trimming.
std::optional<double> zlotyUnitRate(std::string_view code) {
  const bool old = oldZlotyBase();
  if (code.empty() || rt::ALLTRIM(code).empty() || code == "ZLS") return old ? 1.0 : 1.0 / kOldPerNew;
  if (code == "ZLN") return old ? kOldPerNew : 1.0;
  return std::nullopt;
}

// A table rate of 4 new złoty becomes 40,000 under the old-złoty base.
double baseCurrencyFactor() { return oldZlotyBase() ? kOldPerNew : 1.0; }

std::string NAZWAWALUTY(std::string_view code) {
  ServiceTable currencies(kCurrencies, true);
  if (!currencies.ok() || !currencies.orders().seek(rt::Value(paddedCode(code)))) return std::string(code);
  return std::string(currencies.field("SKROT").textOr());
}

double GETEUROP(std::string_view code) {
  ServiceTable currencies(kCurrencies, false);
  if (!currencies.ok() || !currencies.orders().seek(rt::Value(paddedCode(code)))) return 0;
  return currencies.field("P_EURO").numOr();
}

rt::Value WALUTYLISTA(const rt::Value& code, bool builtInOnly) {
  auto items = rt::Array::make();
  auto codes = rt::Array::make();
  // The two arrays run in parallel: the text at a position belongs to the code at the same
  // position, so additions are made to both.
  if (!builtInOnly) {
    ServiceTable currencies(kCurrencies, true);
    if (currencies.ok()) {
      for (currencies.table().goTop(); !currencies.table().eof(); currencies.table().skip(1)) {
        std::string c(currencies.field("WALUTA").textOr());
        items->add(rt::Value(c + " " + std::string(currencies.field("NAZWA").textOr())));
        codes->add(rt::Value(c));
      }
    }
  }
  // The built-in pair also serves when the currencies table could not be opened or has no rows.
  if (items->empty()) {
    items->add(rt::Value("ZLS Stary złoty"_cp852));
    codes->add(rt::Value("ZLS"));
    items->add(rt::Value("ZLN Nowy złoty"_cp852));
    codes->add(rt::Value("ZLN"));
  }
  // Positions count from 1, so 0 is free to mean "not in the list".
  auto position = [&codes](const std::string& wanted) -> size_t {
    for (size_t i = 0; i < codes->size(); ++i)
      if (codes->get(i + 1).textOr() == wanted) return i + 1;
    return 0;
  };
  // A code the list lacks is added with a question mark, so that a value already in use can still
  // be shown and picked.
  if (code.isText() && position(code.text()) == 0) {
    items->add(rt::Value(code.text() + " ?"));
    codes->add(code);
  }
  size_t home = position(WALDOMYSLNA());
  return rt::arrayOf({rt::Value(items), rt::Value(codes), rt::Value(static_cast<int>(home == 0 ? 1 : home))});
}

bool KURSPOBIERZ(double& rate, std::string_view code, const rt::Value& date, std::optional<bool> type) {
  if (std::optional<double> fixed = zlotyUnitRate(code)) {
    rate = *fixed;
    return true;
  }
  // Cleared before the first failure return, so that a false result leaves 0 and not the caller's
  // earlier value.
  rate = 0;
  const rt::Date day = dateOrToday(date);
  const std::string wanted = paddedCode(code);
  ServiceTable rates(kRates, false);
  if (!rates.ok()) return false;
  bool found = seekRate(rates, wanted, day);
  // Storing a row does not by itself show which one answers the day, so the search is repeated.
  // The form accepts no date after that day, so the new row can be found.
  if (!found && ADDKURS(rates, wanted, day)) found = seekRate(rates, wanted, day);
  if (!found) return false;
  rate = rateOfRow(rates, type) * baseCurrencyFactor();
  return true;
}

double VALKURSKURS(const rt::Value& amount, const rt::Value& rate1, const rt::Value& rate2,
                   const rt::Value& unit1, const rt::Value& unit2) {
  auto orOne = [](const rt::Value& v) { return v.isNumber() ? v.num() : 1.0; };
  const double u1 = orOne(unit1), u2 = orOne(unit2);
  // The target rate is worked out first so that a zero in either unit or in the second rate ends
  // in 0 and not in a division by zero. An amount of 100 with rate1 250 for unit1 100 and rate2 5
  // gives 100 × 2.5 / 5 = 50.
  const double target = u2 == 0 ? 0 : orOne(rate2) / u2;
  if (u1 == 0 || target == 0) return 0;
  return amount.numOr() * (orOne(rate1) / u1) / target;
}

double KURS_KURS(const rt::Value& amount, const rt::Value& rate1, const rt::Value& rate2,
                 const rt::Value& unit1, const rt::Value& unit2) {
  return XROUND(rt::Value(VALKURSKURS(amount, rate1, rate2, unit1, unit2), 8), rt::Value(2)).num();
}

bool WALPOLICZ(std::string_view from, double amount, std::string_view to, double& result,
               const rt::Value& date, std::optional<bool> type) {
  result = 0;
  // Equal codes need no rate, so nobody is asked for one and the amount comes back unrounded.
  if (from == to) {
    result = amount;
    return true;
  }
  double fromRate = 0, toRate = 0;
  if (!KURSPOBIERZ(fromRate, from, date, type) || !KURSPOBIERZ(toRate, to, date, type)) return false;
  // The rates are already per one unit, so no units are passed. 10 ZLN in ZLS is 10 × 1 / 0.0001 =
  // 100,000 under the new base and 10 × 10,000 / 1, the same, under the old.
  result = KURS_KURS(rt::Value(amount, 2), rt::Value(fromRate, 8), rt::Value(toRate, 8));
  return true;
}

double WARTDOKUMENTU(double amount, double rate, const rt::Value& date, bool& found) {
  double printRate = 0;
  // Without an argument WALWYDRUKU just reports the print currency. The rate found is the average
  // one, as no type is given.
  found = KURSPOBIERZ(printRate, WALWYDRUKU(), date);
  return KURS_KURS(rt::Value(amount, 2), rt::Value(rate, 8), rt::Value(found ? printRate : 1.0, 8));
}

double FRMKURS(std::string_view code, const rt::Value& date, std::optional<bool> type) {
  double rate = 0;
  return KURSPOBIERZ(rate, code, date, type) ? rate : 0;
}

rt::Value FRMNRTBL(std::string_view code, const rt::Value& date) {
  return rateTableInfo(code, date, "TABELA_KUR");
}

rt::Value FRMDATETBL(std::string_view code, const rt::Value& date) {
  return rateTableInfo(code, date, "DATA");
}

void DISPWALWYDRUKU() {
  const std::string text = "Waluta: " + WALWYDRUKU();
  const int right = scr().maxCol() - 2;
  // With a last column of 79, the 11 characters of "Waluta: ZLN" end in column 77 and so start in
  // 67.
  scr().put(MW_LINIA() + 1, right - static_cast<int>(text.size()) + 1, text, variablePair("C_S"));
}

bool READKURS(ui::Get& field, rt::Value& value, std::string_view code, const rt::Value& date) {
  rt::Value unit(1);
  rt::Value quoted = field.varGet().isNumber() ? field.varGet() : rt::Value(0.0, 4);
  if (!code.empty()) {
    double rate = 0;
    // The rate found is already per one unit, which agrees with the starting unit of 1. If none is
    // found, the field's own value stays as the quote.
    if (KURSPOBIERZ(rate, code, rt::Value(dateOrToday(date)))) quoted = rt::Value(rate, 8);
  }
  rt::Value converted;
  // Works on the variables the form edits: a quote of 250 with unit 100 shows 2.5, and a unit of 0
  // shows 0.
  auto recompute = [&] {
    const double u = unit.numOr();
    converted = u == 0 ? rt::Value(0.0, 8) : XROUND(rt::Value(quoted.numOr() / u, 8), rt::Value(8));
  };
  recompute();
  // The block that returns false keeps the cursor out of this field; it only displays the result.
  BGetRef label = ALERTGET(bound(converted), rt::Value("nKurs"), "9999999.99999999",
                           rt::makeBlock([](rt::Args&) { return rt::Value(false); }), nullptr,
                           rt::Value("Po przeliczeniu: "));
  // Recomputes before displaying, as the label shows converted, and returns true so that it does
  // not hold the user in the field. The references to local variables are valid because the form
  // is used within this call.
  rt::BlockRef redraw = rt::makeBlock([&, label](rt::Args&) {
    recompute();
    label->display();
    return rt::Value(true);
  });
  rt::Value form = rt::arrayOf({rt::Value(ALERTGET(bound(unit), rt::Value("nPrzelicz"), "99999", nullptr,
                                                   redraw, rt::Value("      Jednostka: "))),
                                rt::Value(ALERTGET(bound(quoted), rt::Value("nKursPrz"), "9999999.9999",
                                                   nullptr, redraw, rt::Value("           Kurs: "))),
                                rt::Value(label)});
  if (MYALERT(rt::Value("Kurs"), form) != 1) return false;
  // Computed once more so that the result matches the final unit and quote, whether or not redraw
  // ran after the last edit. Field and value are written from here on, so a cancelled dialog has
  // changed neither.
  recompute();
  field.varPut(converted);
  value = converted;
  return true;
}

bool SPRAWDZJ(const rt::Value& unit) {
  // A value that is not a number becomes -1, which is not among the allowed units. The exact
  // comparison is sound because these whole numbers have exact binary forms.
  const double u = unit.numOr(-1);
  for (double allowed : {1.0, 10.0, 100.0, 1000.0, 10000.0})
    if (u == allowed) return true;
  MYALERT(rt::Value("Wprowadzono złą jednostkę! Jednostka może mieć wartość 1,10,100,1000,10000."_cp852));
  return false;
}

void registerRateRoutines() {
  // Turns a missing argument into an empty value, which the functions treat as their default:
  // KURS_KURS called with three arguments works with both units 1.
  auto arg = [](rt::Args& a, size_t i) { return i < a.count() ? a[i] : rt::Value(); };
  rt::defineRoutine("KURS_KURS", [arg](rt::Args& a) {
    return rt::Value(KURS_KURS(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4)), 2);
  });
  rt::defineRoutine("VALKURSKURS", [arg](rt::Args& a) {
    return rt::Value::number(VALKURSKURS(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4)));
  });
  rt::defineRoutine("FRMKURS", [arg](rt::Args& a) {
    return rt::Value(FRMKURS(arg(a, 0).textOr(), arg(a, 1), typeArgument(arg(a, 2))), 8);
  });
  rt::defineRoutine("FRMNRTBL", [arg](rt::Args& a) { return FRMNRTBL(arg(a, 0).textOr(), arg(a, 1)); });
  rt::defineRoutine("FRMDATETBL", [arg](rt::Args& a) { return FRMDATETBL(arg(a, 0).textOr(), arg(a, 1)); });
  rt::defineRoutine("NAZWAWALUTY", [arg](rt::Args& a) { return rt::Value(NAZWAWALUTY(arg(a, 0).textOr())); });
  rt::defineRoutine("WALDOKUMENTU", [arg](rt::Args& a) { return rt::Value(WALDOKUMENTU(arg(a, 0))); });
  rt::defineRoutine("WALDOMYSLNA", [](rt::Args&) { return rt::Value(WALDOMYSLNA()); });
  rt::defineRoutine("WALWYDRUKU", [arg](rt::Args& a) { return rt::Value(WALWYDRUKU(arg(a, 0))); });
  rt::defineRoutine("WALUTYLISTA", [arg](rt::Args& a) {
    return WALUTYLISTA(arg(a, 0), arg(a, 1).isLogical() && arg(a, 1).logical());
  });
}

}  // namespace kvor
