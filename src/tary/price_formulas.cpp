/*
 * Works out prices from named variables and writes the results back to such variables. DEKODWAL
 * turns the currency price into the home price R_CENA_ZL, and DEKODPR finds the percentage behind
 * a code. OBLC2 puts costs and prices into ROB variables, from which USTKRZ and USTCE take them
 * over, while OBLP4 writes the cost fields directly; USTZAO then gives a price its ending. MEMCZYD
 * picks the retail or wholesale pair, MEMCZYP says whether gross or net leads, and amounts follow
 * the precision of POZZAOK. The decoders keep their last answers, so resetDecodeCaches is needed
 * after their tables change.
 */
#include "tary/price_formulas.h"

#include <array>
#include <cmath>

#include "kvor/finance/rates.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "tary/pictures.h"

namespace tary {

namespace {

// A kind's position here is its index in the caches and in the bounds of TABPKOD, so the order of
// the letters must not change.
constexpr const char* kKinds = "BCDGHIPTV";  // TABKKOD: the kinds in the codes table's order

double num(std::string_view name) { return rt::Variables::get(name).numOr(); }
std::string text(std::string_view name) { return std::string(rt::Variables::get(name).textOr()); }
int prec() { return POZZAOK(); }
double money(double x) { return rt::roundHalfAway(x, prec()); }
void setMoney(std::string_view name, double v) { rt::Variables::assign(name, rt::Value(money(v), prec())); }
// A sum of amounts already rounded, kept as it is but with the precision's decimals.
void setSum(std::string_view name, double v) { rt::Variables::assign(name, rt::Value(v, prec())); }

// The decoders' last answers.
struct Caches {
  std::string currency = "   ";     // AKTWAL
  double rate = 1;                  // AKTKURS
  std::array<std::string, 9> code;  // AKTKOD + kind
  std::array<double, 9> value{};    // AKTPROC + kind
  Caches() { code.fill("   "); }
};
Caches caches;

int kindIndex(char kind) {
  for (int i = 0; kKinds[i]; ++i)
    if (kKinds[i] == kind) return i;
  return -1;
}

// Brings a code to the table's form of three characters: kind D with "5" gives "D5 ", with "123"
// it gives "D12".
std::string wantedCode(char kind, std::string_view code) {
  return std::string(1, kind) + rt::PADR(rt::LEFT(code, 2), 2);
}

}  // namespace

double OBLK1(double x, double p) { return money(x * p / 100); }

// The percentage is taken from the resulting price, not from x: 80 at 20 percent gives 100, of
// which 20 is the commission. From kCommissionLimit upwards there is no price.
std::optional<double> OBLK2(double x, double p) {
  rt::CallFrame frame("OBLK1");
  if (p >= kCommissionLimit) return std::nullopt;
  return money(x * 100 / (100 - p));
}

// Takes a percentage back out of an amount: 122 at 22 percent gives 100. At -100 percent the
// divisor would be zero, so the result is 0.
double OBLK3(double x, double p) { return 100 + p == 0 ? 0 : money(x * 100 / (100 + p)); }

double OBLCD(double net) { return OBLK1(net, num("P_VAT") + 100); }

double OBLCB(double gross) { return OBLK3(gross, num("P_VAT")); }

// The reverse of OBLK2, to one decimal: cost 80 and price 100 give 20.0.
double OBLP2(double cost, double price) {
  rt::CallFrame frame("OBLK3");
  if (price == 0) return 0;
  return rt::roundHalfAway((1 - cost / price) * 100, 1);
}

double OBLPMAD() { return OBLP2(num("R_CENAZA"), OBLCB(num(pairGross()))); }

// Without a logical value in the variable, the list counts as retail; grossPrices falls back to
// gross in the same way.
bool retailList() { return rt::Variables::get("MEMCZYD").logicalOr(true); }
bool grossPrices() { return rt::Variables::get("MEMCZYP").logicalOr(true); }
std::string pairNet() { return retailList() ? "R_CENADB" : "R_CENAHB"; }
std::string pairGross() { return retailList() ? "R_CENAD" : "R_CENAH"; }
std::string commissionCode() { return retailList() ? "R_K_MAD" : "R_K_MAH"; }
char commissionKind() { return retailList() ? 'D' : 'H'; }
std::string commissionPercent() { return retailList() ? "P_MAD" : "P_MAH"; }

void resetDecodeCaches() { caches = Caches(); }

bool DEKODWAL() {
  rt::CallFrame frame("DEKODWAL");
  const std::string code = rt::PADR(text("R_WALUTA"), 3);
  bool known = true;
  // A repeated currency takes the remembered rate without looking at the tables.
  if (code == caches.currency) {
    rt::Variables::assign("R_KURS", rt::Value(caches.rate, 8));
  } else if (std::optional<double> fixed = rt::ALLTRIM(code).empty() ? 1.0 : kvor::zlotyUnitRate(code)) {
    // No currency is the base currency; the złoty units' rates follow the base currency, whatever the
    // currency table says.
    caches.currency = code;
    caches.rate = *fixed;
    rt::Variables::assign("R_KURS", rt::Value(*fixed, 8));
  } else {
    rt::Value codes = rt::Variables::get("TABWAL");
    rt::Value rates = rt::Variables::get("TABKURS");
    double rate = 1;
    // An unknown currency gets rate 1 and false. It is not remembered, so the next call searches
    // again.
    known = false;
    if (codes.isArray() && rates.isArray()) {
      const rt::Array& c = *codes.array();
      for (size_t i = 1; i <= c.size(); ++i) {
        if (rt::PADR(c.get(i).textOr(), 3) != code) continue;
        rate = rates.array()->get(i).numOr();
        caches.currency = code;
        caches.rate = rate;
        known = true;
        break;
      }
    }
    rt::Variables::assign("R_KURS", rt::Value(rate, 8));
  }
  // Done on each path, so R_CENA_ZL is set even when the currency is unknown.
  setMoney("R_CENA_ZL", num("R_CENA_WAL") * num("R_KURS"));
  return known;
}

double DEKODPR(char kind, std::string_view code) {
  rt::CallFrame frame("DEKODPR");
  const int k = kindIndex(kind);
  if (k < 0) return 0;
  const std::string wanted = wantedCode(kind, code);
  if (wanted == caches.code[k]) return caches.value[k];
  rt::Value codes = rt::Variables::get("TABKOD");
  rt::Value values = rt::Variables::get("TABPROC");
  rt::Value slices = rt::Variables::get("TABPKOD");
  if (!codes.isArray() || !values.isArray() || !slices.isArray()) return 0;
  const rt::Array& s = *slices.array();
  // Bounds 0, 4, 7 mean that kind C, index 1, has elements 5 to 7: one past its lower bound up to
  // the next bound.
  const size_t from = static_cast<size_t>(s.get(k + 1).numOr()) + 1;
  const size_t to = static_cast<size_t>(s.get(k + 2).numOr());
  const rt::Array& c = *codes.array();
  for (size_t i = from; i <= to && i <= c.size(); ++i) {
    if (c.get(i).textOr() != wanted) continue;
    caches.code[k] = wanted;
    caches.value[k] = values.array()->get(i).numOr();
    return caches.value[k];
  }
  return 0;
}

bool codeKnown(char kind, std::string_view code) {
  if (rt::ALLTRIM(code).empty()) return true;
  const int k = kindIndex(kind);
  // A result of 0 may be a real percentage, so it cannot tell whether the code exists. The call is
  // made for its effect: a code that was found is in the cache afterwards.
  DEKODPR(kind, code);
  return k >= 0 && caches.code[k] == wantedCode(kind, code);
}

bool OBLC2() {
  rt::CallFrame frame("OBLC2");
  const double home = num("R_CENA_ZL");
  const double duty = OBLK1(home, num("P_CLO"));
  // The import tax is charged on price plus duty. With home 100, duty 10 percent, tax 5 percent,
  // transport 6 and other costs 1, the tax is 5.50 and the total 122.50; a commission of 2 percent
  // makes the net price 125.
  const double importTax = OBLK1(home + duty, num("P_GPO"));
  const double transport = money(num("R_WAGA") * num("P_TRA"));
  const double other = OBLK1(home, num("P_INN"));
  setMoney("ROBCLO", duty);
  setMoney("ROBGPO", importTax);
  setMoney("ROBTRA", transport);
  setMoney("ROBINN", other);
  const double total = money(home + duty + transport + other + importTax);
  setMoney("ROBCEZA", total);
  std::optional<double> net = OBLK2(total, num(commissionPercent()));
  const double gross = net ? OBLCD(*net) : 0;
  // Without a valid commission the prices become 0, while the costs above are still set.
  setMoney("ROBCEB", net.value_or(0));
  setMoney("ROBCES", gross);
  setMoney("R_CENA_SUG", grossPrices() ? gross : net.value_or(0));
  return net.has_value();
}

void OBLC1() {
  rt::CallFrame frame("OBLC1");
  if (grossPrices())
    setMoney("R_CENADB", OBLCB(num("R_CENAD")));
  else
    setMoney("R_CENAD", OBLCD(num("R_CENADB")));
}

bool OBLP4() {
  rt::CallFrame frame("OBLP4");
  // Has to come first, because the duty and the other costs are shares of the R_CENA_ZL it sets.
  DEKODWAL();
  const double home = num("R_CENA_ZL");
  setMoney("R_CLO", OBLK1(home, num("P_CLO")));
  setMoney("R_GPO", OBLK1(home + num("R_CLO"), num("P_GPO")));
  setMoney("R_TRANSPORT", money(num("R_WAGA") * num("P_TRA")));
  setMoney("R_INNE", OBLK1(home, num("P_INN")));
  setSum("R_CENAZA", home + num("R_CLO") + num("R_GPO") + num("R_TRANSPORT") + num("R_INNE"));
  std::optional<double> suggested = OBLK2(num("R_CENAZA"), num(commissionPercent()));
  // Leaves the old R_CENA_SUG in place, though the cost fields are already new.
  if (!suggested) return false;
  setMoney("R_CENA_SUG", grossPrices() ? OBLCD(*suggested) : *suggested);
  return true;
}

void OBLCZ() {
  rt::CallFrame frame("OBLCZ");
  setMoney("R_CENAZA", num("R_CENA_ZL") + num("R_CLO") + num("R_TRANSPORT") + num("R_INNE") + num("R_GPO"));
}

// The other costs take up the difference to a given total: 130 less 100, 10, 5.50 and 6 leaves
// 8.50. The result is negative when the total is below the other parts.
void OBLCI() {
  rt::CallFrame frame("OBLCI");
  setSum("R_INNE", num("R_CENAZA") - num("R_CLO") - num("R_GPO") - num("R_TRANSPORT") - num("R_CENA_ZL"));
}

// Needs the results of OBLC2 for the same R_CENA_ZL, since the total is summed again from it.
void USTKRZ() {
  rt::CallFrame frame("USTKRZ");
  setMoney("R_CLO", num("ROBCLO"));
  setMoney("R_GPO", num("ROBGPO"));
  setMoney("R_TRANSPORT", num("ROBTRA"));
  setMoney("R_INNE", num("ROBINN"));
  setSum("R_CENAZA", num("R_CENA_ZL") + num("R_CLO") + num("R_GPO") + num("R_TRANSPORT") + num("R_INNE"));
}

void USTCE() {
  rt::CallFrame frame("USTCE");
  if (grossPrices()) {
    // ROBCEB is the net price that the suggested gross price was made from, so it is taken over
    // instead of being worked back from gross.
    setMoney(pairNet(), num("ROBCEB"));
    setMoney(pairGross(), num("R_CENA_SUG"));
  } else {
    setMoney(pairNet(), num("R_CENA_SUG"));
    setMoney(pairGross(), OBLCD(num("R_CENA_SUG")));
  }
}

void USTZAO() {
  rt::CallFrame frame("USTZAO");
  // Counted in hundredths, so 0.99 becomes 99 and the steps below work on whole numbers.
  const double level = rt::roundHalfAway(num("R_ZAO") * 100, 0);
  // A level of 0 means no price ending; a negative one has none either.
  if (level <= 0) return;
  const std::string priceName = grossPrices() ? pairGross() : pairNet();
  double p = rt::roundHalfAway(num(priceName) * 100, 0);
  if (p <= level) return;
  // The smallest power of ten not below the level: the step between two prices with that ending.
  double step = std::pow(10.0, static_cast<double>(rt::decimalText(level, 0).size() - 1));
  // For 99 the digit count gives 10, which is too small, so the step becomes 100; for 100 it is
  // 100 at once.
  if (step < level) step *= 10;
  // Goes to the nearest price with the ending: with level 99, 1234 becomes 1199 and 1260 becomes
  // 1299.
  p = rt::roundHalfAway((p + step - level) / step, 0) * step - step + level;
  setMoney(priceName, p / 100);
  // The other price of the pair is derived from the new one, so net and gross still belong
  // together.
  if (grossPrices())
    setMoney(pairNet(), OBLCB(num(pairGross())));
  else
    setMoney(pairGross(), OBLCD(num(pairNet())));
}

}  // namespace tary
