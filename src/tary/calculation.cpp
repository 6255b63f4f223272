// The calculation sheet (rows 9 to 22 of the price-list register's left part) and the calculation
// menu over it.
#include "tary/calculation.h"

#include <functional>
#include <string>

#include "db/table.h"
#include "db/work_areas.h"
#include "kvor/base/current_user.h"
#include "kvor/data/locks.h"
#include "kvor/data/work_area_access.h"
#include "kvor/finance/rates.h"
#include "kvor/registers/callbacks.h"
#include "kvor/registers/engine.h"
#include "kvor/registers/list_variables.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "kvor/screen/menus.h"
#include "kvor/screen/regions.h"
#include "kvor/screen/signals.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "rt/variables.h"
#include "tary/pictures.h"
#include "tary/price_formulas.h"
#include "tary/price_import.h"
#include "term/keys.h"
#include "term/terminal.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

using kvor::scr;

// Gives a copy of the visible variable. A missing one, or one of the wrong type, counts as 0 in
// num() and as an empty text in picture().
rt::Value var(std::string_view name) { return rt::Variables::get(name); }
double num(std::string_view name) { return var(name).numOr(); }
std::string picture(std::string_view name) { return std::string(var(name).textOr()); }
term::Attr colour(std::string_view name) { return kvor::variablePair(name); }
bool seesCosts() { return kvor::USER_RIGHT(4); }

// Width of a sale price in PICCENA: the register's DCEN, else measured.
int dcen() {
  // Formatting 0.0 gives a text as wide as the template itself, so a PICCENA of "99999.99" would
  // measure 8.
  if (var("DCEN").isNumber()) return static_cast<int>(num("DCEN"));
  return static_cast<int>(rt::TRANSFORM(rt::Value(0.0, 2), picture("PICCENA")).size());
}

void show(int row, int col, const rt::Value& value, std::string_view pict, term::Attr attr) {
  scr().put(row, col, rt::TRANSFORM(value, pict), attr);
}
void showMoney(int row, int col, double value, term::Attr attr) {
  show(row, col, rt::Value(value, 2), picture("PICCENA"), attr);
}

// Draws 53 rule characters from column 1 and then writes the caption over them at column 15, with
// a blank on either side.
void ruler(int row, const char* caption) {
  term::Attr a = colour("C_S");
  std::string line;
  for (int i = 0; i < 53; ++i) line += "─"_cp852;
  scr().put(row, 1, line, a);
  scr().put(row, 15, std::string(" ") + caption + " ", a);
}

// The actual commission in C_1, wide enough for values far from any sensible one.
void PISZMD() {
  rt::CallFrame frame("PISZMD");
  if (!seesCosts()) return;
  double actual = OBLPMAD();
  // Prices start at column 37 and are dcen() wide, so 38 + dcen() leaves one blank column: with a
  // width of 9 the price ends at 45 and the commission starts at 47. Outside -99.9 to 999.9 the
  // decimals are given up for five whole positions, so 1500 shows as " 1500".
  show(22, 38 + dcen(), rt::Value(actual, 1),
       actual > 999.9 || actual < -99.9 ? "99999" : picture("PICPROCP"), colour("C_1"));
}

bool formOpen = false;  // a sheet form is being read (PISZOBL1 then also redraws the actual total)

// The percentage rows: code buffer, percentage, suggested and actual cost.
struct CostRow {
  int row;
  const char* code;
  const char* percentage;
  const char* suggested;
  const char* actual;
  // The kind letter that is passed to SPRKODPR together with the code.
  char kind;
};
// Drives both the drawing of the rows and the check before saving. The names are tied together:
// SPRKODPR builds the percentage's name from the last three letters of the code buffer, R_K_CLO
// giving P_CLO. sheetFields() repeats the rows, buffers and kinds, so a change here has to be made
// there too.
constexpr CostRow kCostRows[] = {{14, "R_K_CLO", "P_CLO", "ROBCLO", "R_CLO", 'C'},
                                 {15, "R_K_GPO", "P_GPO", "ROBGPO", "R_GPO", 'G'},
                                 {16, "R_K_TRA", "P_TRA", "ROBTRA", "R_TRANSPORT", 'T'},
                                 {17, "R_K_INN", "P_INN", "ROBINN", "R_INNE", 'I'}};

void drawPercentage(int row, const char* name) {
  // The transport row has a picture of its own, and EKROBL puts no % sign beside it.
  show(row, 18, var(name), std::string_view(name) == "P_TRA" ? picture("PICTRAN") : picture("PICPROC"),
       colour("C_1"));
}

void drawSalePrices() {
  term::Attr a = colour("C_1");
  const double net = num(pairNet()), gross = num(pairGross());
  showMoney(20, 37, net, a);
  // The tax row is the difference of the two stored prices, so 100.00 net and 123.00 gross show
  // 23.00.
  showMoney(21, 37, gross - net, a);
  showMoney(22, 37, gross, a);
  PISZMD();
}

// No price has a commission of 100 % or more of itself.
void commissionRefused(double percent) {
  kvor::BLAD();
  kvor::MYALERT(rt::Value("Prowizja " + rt::ALLTRIM(rt::TRANSFORM(rt::Value(percent, 2), "999.99")) +
                          "% - nie można obliczyć ceny;Prowizja musi być mniejsza niż 100%"_cp852));
}

// Records POZZAOK() as the number of decimals to show; the amount itself is not rounded here.
void setMoney(const std::string& name, double value) {
  rt::Variables::assign(name, rt::Value(value, POZZAOK()));
}

// A net sale price changed: its gross follows.  A gross one changed: its net follows.
void OBLCDP() {
  rt::CallFrame frame("OBLCDP");
  // pairNet() and pairGross() return variable names, so the same code serves whichever pair of
  // prices they name. Only the other price is assigned, and the one just typed stays as entered.
  setMoney(pairGross(), OBLCD(num(pairNet())));
  drawSalePrices();
}
void OBLCDB() {
  rt::CallFrame frame("OBLCDB");
  setMoney(pairNet(), OBLCB(num(pairGross())));
  drawSalePrices();
}

// ---- the sheet form ----

rt::BlockRef bufferBlock(const std::string& name) {
  // Serves as both reader and writer of the field: with an argument it stores it first, and either
  // way it returns the current value. The name is captured by copy because the block outlives this
  // call, and it is looked up each time, so a scoped variable of that name is found.
  return rt::makeBlock([name](rt::Args& a) {
    if (a.count() > 0) rt::Variables::assign(name, a[0]);
    return rt::Variables::get(name);
  });
}

rt::BlockRef check(std::function<bool()> test) {
  return rt::makeBlock([test](rt::Args&) { return rt::Value(test()); });
}

struct SheetField {
  std::string name;
  int row;
  int col;
  std::string picture;
  std::function<bool()> check;
  bool suggested, actual, sale;  // menu groups 2, 3 and 4 (5 takes every field)
};

// Built anew for each form, because the pictures, the commission kind and the names of the price
// pair are read at this moment. WCZYTOBL adds the fields in the order of this list.
std::vector<SheetField> sheetFields() {
  auto oblc = [] { return OBLC(); };
  auto code = [](char kind, std::string buffer) {
    // The recalculation runs only once the code is accepted; a refused one stops at the && after
    // its message.
    return [kind, buffer] { return SPRKODPR(kind, buffer) && OBLC(); };
  };
  // Used for the single actual costs: it recalculates, redraws and accepts whatever was typed.
  auto costs = [] {
    OBLCZ();
    PISZOBL1();
    PISZMD();
    return true;
  };
  // A typed total goes through OBLCI instead of OBLCZ. R_INNE is redrawn here by itself because
  // PISZOBL1 draws none of the single actual costs.
  auto total = [] {
    OBLCI();
    PISZOBL1();
    show(17, 37, var("R_INNE"), picture("PICCENA"), colour("C_1"));
    PISZMD();
    return true;
  };
  const std::string money = picture("PICCENA");
  const char kind = commissionKind();
  return {
      {"R_CENA_WAL", 11, 3, picture("PICCENAWA"), oblc, true, false, false},
      {"R_WALUTA", 11, 15, "!!!", [] { return SPRWAL() && OBLC(); }, true, false, false},
      {"R_K_CLO", 14, 15, "!!", code('C', "R_K_CLO"), true, false, false},
      {"R_CLO", 14, 37, money, costs, false, true, false},
      {"R_K_GPO", 15, 15, "!!", code('G', "R_K_GPO"), true, false, false},
      {"R_GPO", 15, 37, money, costs, false, true, false},
      {"R_K_TRA", 16, 15, "!!", code('T', "R_K_TRA"), true, false, false},
      {"R_TRANSPORT", 16, 37, money, costs, false, true, false},
      {"R_K_INN", 17, 15, "!!", code('I', "R_K_INN"), true, false, false},
      {"R_INNE", 17, 37, money, costs, false, true, false},
      {"R_CENAZA", 18, 37, money, total, false, true, false},
      {commissionCode(), 20, 15, "!!", code(kind, commissionCode()), false, false, true},
      {"R_K_VAT", 21, 15, "!!", code('V', "R_K_VAT"), false, false, true},
      {pairNet(), 20, 37, money,
       [] {
         OBLCDP();
         return true;
       },
       false, false, true},
      {pairGross(), 22, 37, money,
       [] {
         OBLCDB();
         return true;
       },
       false, false, true},
  };
}

// ---- the calculation menu ----

// Locks the price list's current record without asking, writes the calculation (with the header
// when asked) and unlocks; false when the lock or the write was refused.
bool saveRecord(bool header = false) {
  db::WorkAreas& areas = kvor::workAreas();
  if (areas.aliasArea("CE") <= 0) return false;
  // An unknown currency or code would be stored with the rate 1 or 0 %.
  if (!header && !calculationCodesAccepted()) return false;
  areas.select("CE");
  if (!kvor::LOCKREC(false)) return false;
  db::Table& t = areas.current();
  bool written = true;
  if (header)
    kvor::CONTROL(6);  // the register's write, the calculation included
  else
    written = writeCalculation();
  t.unlock(t.recNo());
  return written;
}

void headerForm() {
  // WS_WYS and F exist only for this call; the callbacks run below can find them by name, and any
  // outer variables of the same names come back at the end.
  rt::Scope scope;
  scope.declare("WS_WYS", rt::Value(true));
  scope.declare("F", rt::Value("A"));
  // Both callbacks must be there before the form opens: 8 runs the form and 6 is what
  // saveRecord(true) writes with. Otherwise the user could fill in a header that nothing would
  // store.
  if (!kvor::callbackResolves(8) || !kvor::callbackResolves(6)) return;
  kvor::CONTROL(8, rt::Value(kvor::listInt("X_WP") + kvor::listInt("PR")));
  // Leaving the form with Esc skips the write.
  if (kvor::keys().lastKey() != term::K_ESC) saveRecord(true);
}

void sheetForm() {
  std::vector<ui::GetRef> fields;
  WCZYTOBL(fields);
  // The key settings are kept here and put back after the read. formOpen is raised only around
  // READMODAL, whose field checks call PISZOBL1.
  rt::Value savedKeys = kvor::SETTABKLAW();
  formOpen = true;
  kvor::READMODAL(fields);
  formOpen = false;
  kvor::SETTABKLAW(savedKeys);
}

void roundingDialog() {
  // The field edits R_ZAO directly through its block; USTZAO follows only when the alert returns
  // 1.
  auto field = kvor::ALERTGET(bufferBlock("R_ZAO"), rt::Value("R_ZAO"), picture("PICZAOK"));
  if (kvor::MYALERT(rt::Value("Podaj poziom zaokrągleń :"_cp852), rt::arrayOf({rt::Value(field)})) == 1)
    USTZAO();
}

}  // namespace

bool SPRWAL() {
  rt::CallFrame frame("SPRWAL");
  const std::string typed(var("R_WALUTA").textOr());
  // DEKODWAL stands first so that it also runs for a blank currency, which is then accepted
  // without a message.
  const bool known = DEKODWAL() || rt::ALLTRIM(typed).empty();
  if (!known) {
    kvor::BLAD();
    kvor::MYALERT(rt::Value("Brak waluty " + typed));
  }
  return known;
}

bool SPRKODPR(char kind, const std::string& buffer) {
  rt::CallFrame frame("SPRKODPR");
  const std::string typed(var(buffer).textOr());
  const double value = DEKODPR(kind, typed);
  // The percentage is stored before the code is judged, so it follows the typed code even when
  // that is refused. For "R_K_VAT" the name becomes "P_VAT".
  rt::Variables::assign("P_" + rt::RIGHT(buffer, 3), rt::Value(value, 2));
  if (!codeKnown(kind, typed)) {
    kvor::BLAD();
    kvor::MYALERT(rt::Value("Brak kodu " + std::string(1, kind) + typed));
    return false;
  }
  // Only the kinds D and H are held to the commission limit, and a value equal to the limit is
  // refused as well.
  if ((kind == 'D' || kind == 'H') && value >= kCommissionLimit) {
    commissionRefused(value);
    return false;
  }
  return true;
}

// Stops at the first refusal, so the user gets one message at a time. Each code that is checked
// also has its P_ variable set again.
bool calculationCodesAccepted() {
  if (!SPRWAL()) return false;
  for (const CostRow& r : kCostRows)
    if (!SPRKODPR(r.kind, r.code)) return false;
  return SPRKODPR(commissionKind(), commissionCode()) && SPRKODPR('V', "R_K_VAT");
}

bool OBLC() {
  rt::CallFrame frame("OBLC");
  // The form lets a field go on its second try without its check, so the percentages are decoded
  // from the codes here rather than trusted from the last check that ran.
  USTOBL1();
  // The price in the foreign currency times the rate, rounded and shown with the same number of
  // places: 10.55 at 4.2013 with two places gives 44.32.
  rt::Variables::assign(
      "R_CENA_ZL", rt::Value(rt::roundHalfAway(num("R_CENA_WAL") * num("R_KURS"), POZZAOK()), POZZAOK()));
  if (term::hasTerminal() && seesCosts()) show(11, 37, var("R_CENA_ZL"), picture("PICCENA"), colour("C_1"));
  OBLC2();
  OBLC1();
  // Drawn after both calculation steps, so the suggested column shows their results; without a
  // terminal the calculation runs on its own. The result is true in every case, so as a field
  // check OBLC never refuses an entry.
  if (term::hasTerminal()) PISZOBL1();
  return true;
}

// Draws only the fixed captions; the values are put between them by PISZOBL. Captions that belong
// to purchase costs or the commission are left out for a user without the right to see them.
void EKROBL() {
  rt::CallFrame frame("EKROBL");
  term::Attr a = colour("C_S");
  const bool costs = seesCosts();
  const int d = dcen();
  ruler(9, "KOSZTY ZAKUPU");
  scr().put(10, 3, "Cena Wal.", a);
  scr().put(10, 14, "Waluta", a);
  scr().put(10, 30, "Kurs", a);
  if (costs) scr().put(10, 37, "Cena zł("_cp852 + std::string(var("MEMWAL").textOr()) + ")", a);
  ruler(12, "KOSZTY DODATKOWE");
  scr().put(13, 15, "Kod/Stawka", a);
  scr().put(13, 26, "Sugerowane", a);
  scr().put(13, 37, "Rzeczywiste", a);
  // These rows must stay in step with kCostRows, which places the values beside the captions.
  const std::pair<int, const char*> captions[] = {
      {14, "Cło"_cp852}, {15, "Pod.Import."}, {16, "Transport"}, {17, "Inne"}};
  for (const auto& [row, caption] : captions) {
    scr().put(row, 3, caption, a);
    if (row != 16) scr().put(row, 23, "%", a);
  }
  if (costs) scr().put(18, 3, "Łączny koszt zakupu"_cp852, a);
  ruler(19, "CENY SPRZEDAŻY"_cp852);
  if (costs) {
    scr().put(20, 3, "Prow.sug:", a);
    scr().put(20, 23, "%", a);
    scr().put(20, 38 + d, "Prow.", a);
    scr().put(21, 38 + d, "Rzecz.", a);
    scr().put(22, 43 + d, "%", a);
  } else {
    // Without that right row 20 holds prices alone, so it is labelled as the price before tax, and
    // PISZOBL leaves out the commission code.
    scr().put(20, 3, "Cena bez pod.", a);
  }
  scr().put(21, 3, "Podatek VAT", a);
  scr().put(21, 23, "%", a);
  scr().put(22, 3, "Brutto", a);
}

void PISZOBL1() {
  rt::CallFrame frame("PISZOBL1");
  term::Attr a = colour("C_1");
  if (seesCosts()) {
    for (const CostRow& r : kCostRows) show(r.row, 25, var(r.suggested), picture("PICCENA"), a);
    show(18, 25, var("ROBCEZA"), picture("PICCENA"), a);
    if (formOpen) {
      const int choice = static_cast<int>(num("WYBOR"));
      // In groups 3 and 5 the total is itself a field of the open form, so it is redrawn in C_I
      // and not in the plain colour.
      show(18, 37, var("R_CENAZA"), picture("PICCENA"), choice == 3 || choice == 5 ? colour("C_I") : a);
    }
  }
  // The suggested sale prices are drawn for every user; the tax row is again gross less net.
  showMoney(20, 25, num("ROBCEB"), a);
  showMoney(21, 25, num("ROBCES") - num("ROBCEB"), a);
  showMoney(22, 25, num("ROBCES"), a);
}

void PISZOBL() {
  rt::CallFrame frame("PISZOBL");
  term::Attr a = colour("C_1");
  const bool costs = seesCosts();
  if (costs) show(11, 3, var("R_CENA_WAL"), picture("PICCENAWA"), a);
  show(11, 15, var("R_WALUTA"), "!!!", a);
  show(11, 25, var("R_KURS"), picture("PICKURS"), a);
  for (const CostRow& r : kCostRows) {
    show(r.row, 15, var(r.code), "!!", a);
    drawPercentage(r.row, r.percentage);
    if (costs) show(r.row, 37, var(r.actual), picture("PICCENA"), a);
  }
  if (costs) {
    show(18, 37, var("R_CENAZA"), picture("PICCENA"), a);
    show(20, 15, var(commissionCode()), "!!", a);
    // The temporary string lives until the call returns, which is long enough because
    // drawPercentage does not keep the pointer.
    drawPercentage(20, commissionPercent().c_str());
  }
  show(21, 15, var("R_K_VAT"), "!!", a);
  drawPercentage(21, "P_VAT");
  // OBLC recalculates and, with a terminal, draws the suggested column; the sale prices and the
  // actual commission are drawn after it.
  OBLC();
  drawSalePrices();
}

void WCZYTOBL(std::vector<ui::GetRef>& fields) {
  rt::CallFrame frame("WCZYTOBL");
  // Outside the menu there may be no WYBOR. It is then created program-wide as 5, which takes all
  // fields and stays set afterwards. Within FUN_OBL the scoped one is found instead.
  if (!rt::Variables::exists("WYBOR")) rt::Variables::assign("WYBOR", rt::Value(5));
  const int group = static_cast<int>(num("WYBOR"));
  for (const SheetField& f : sheetFields()) {
    // A group outside 2 to 5 adds no field and leaves the vector as it was passed in.
    const bool wanted =
        group == 5 || (group == 2 && f.suggested) || (group == 3 && f.actual) || (group == 4 && f.sale);
    if (!wanted) continue;
    kvor::BGetRef field = kvor::GETNEW(f.row, f.col, bufferBlock(f.name), f.name, f.picture);
    field->postBlock = check(f.check);
    fields.push_back(field);
  }
}

void FUN_OBL() {
  rt::CallFrame frame("FUN_OBL");
  // Row 24 is kept for the whole menu: it is put back before each round and once more on leaving.
  const rt::Value savedRow = kvor::SSCREEN(rt::Value(24), rt::Value(0), rt::Value(24), rt::Value(79));
  const rt::Value items = rt::arrayOf(
      {rt::Value("1 Aktualizacja nagłówka"_cp852), rt::Value("2 Aktualizuj koszty sugerowane"),
       rt::Value("3 Aktualizuj koszty rzeczywiste"), rt::Value("4 Aktualizuj cenę sprzedaży"_cp852),
       rt::Value("5 Aktualizuj wszystkie pola"), rt::Value("6 Koszty suger.->rzeczywiste"),
       rt::Value("7 Cena suger.->cena sprzedaży"_cp852), rt::Value("8 Zaokrąglij cenę sprzedaży"_cp852),
       rt::Value("9 Zapisz do zbioru"), rt::Value("P Pobierz ceny walutowe z pliku"),
       rt::Value("Rezygnacja")});
  rt::Scope scope;
  // choice is the scoped WYBOR itself. Assigning it sets where the next menu starts and also tells
  // WCZYTOBL and PISZOBL1 which group of fields is meant, so it must be set before the switch. An
  // outer WYBOR reappears when the scope ends.
  rt::Value& choice = scope.declare("WYBOR", rt::Value(1));
  bool unsaved = false;  // WSKA
  for (;;) {
    kvor::RSCREEN(savedRow);
    const rt::Value area = kvor::SSCREEN(rt::Value(3), rt::Value(45), rt::Value(16), rt::Value(79));
    const int chosen = kvor::VACHOICE(3, 45, items, choice, {}, rt::Value("_CEN_FSP"));
    kvor::RSCREEN(area);
    kvor::KOLORS();
    scr().clear(24, 0, 24, 79);
    choice = rt::Value(chosen);
    // Leaves without touching unsaved, so changes still pending lead to the question after the
    // loop.
    if (chosen == 0) break;
    // Choices 2 to 8 work on the sheet's variables and not on the record, so they count as unsaved
    // even if the user changed nothing. Choice 1 writes its own record.
    if (chosen >= 2 && chosen <= 8) unsaved = true;
    bool leave = false;
    switch (chosen) {
      case 1:
        headerForm();
        break;
      case 2:
      case 3:
      case 4:
      case 5:
        sheetForm();
        break;
      case 6:
        USTKRZ();
        break;
      case 7:
        USTCE();
        break;
      case 8:
        roundingDialog();
        break;
      case 9:
        // If the lock, a code or the write is refused, the menu stays open and the changes still
        // count as unsaved.
        if (saveRecord()) {
          unsaved = false;
          leave = true;
        }
        break;
      case 10:
        if (POBPLI()) USTOBL();
        break;
      default:
        // The last entry gives the changes up on purpose, so clearing the flag keeps the question
        // below from being asked.
        unsaved = false;
        leave = true;
    }
    // Stands before the test of leave, so the sheet is also redrawn after the round that ends the
    // menu.
    PISZOBL();
    kvor::KOLORS();
    if (leave) break;
  }
  // Only choice 0 gets here with unsaved still set, since a successful save and the last entry
  // both clear it. Answer 1 is the first button, which saves.
  if (unsaved && kvor::MYALERT(rt::Value("UWAGA!!!;;Obliczenia nie zostały zapisane!!"_cp852),
                               rt::arrayOf({rt::Value("Zapisanie"), rt::Value("Rezygnacja")})) == 1)
    saveRecord();
  kvor::RSCREEN(savedRow);
}

}  // namespace tary
