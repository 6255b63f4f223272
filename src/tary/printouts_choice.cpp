// The choice of report before a run over one of the registers, the condition forms of the price
// list and the groups, and the preview's "Grupa".  What a user types into a condition is compared
// in code; the filter's text only describes it (values quoted, so that text compiled again keeps
// them values).
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/data/work_area_access.h"
#include "kvor/print/report_run.h"
#include "kvor/registers/list_variables.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "kvor/screen/menus.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/title_lines.h"
#include "rt/compare.h"
#include "rt/cp852_literal.h"
#include "rt/numbers.h"
#include "rt/picture.h"
#include "rt/quote.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "rt/variables.h"
#include "tary/price_formulas.h"
#include "tary/printouts.h"
#include "tary/printouts_layout.h"
#include "tary/register_kit.h"
#include "tary/registers.h"
#include "tary/tables.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

bool escaped() { return kvor::keys().lastKey() == term::K_ESC; }
void giveUp() { rt::Variables::assign("TWYB", rt::Value("R")); }
void appendToCode(int digit) {
  rt::Variables::assign("NZ", rt::Value(kvor::reportCode() + std::to_string(digit)));
}

std::string textOf(const rt::Value& v) { return std::string(v.textOr()); }
std::string blanks(int width) { return std::string(size_t(std::max(0, width)), ' '); }

int fieldWidth(int area, std::string_view field) {
  db::Table* t = kvor::workAreas().tableIn(area);
  const int i = t ? t->fieldIndex(field) : -1;
  return i < 0 ? 0 : t->layout().fields()[size_t(i)].len;
}

rt::Value priceListField(std::string_view field, const rt::Value& blank) {
  db::Table* t = kvor::workAreas().tableIn(kPriceList);
  const int i = t ? t->fieldIndex(field) : -1;
  return i < 0 ? blank : t->get(i);
}

// ROBCC, ROBC2 and the widths of the index and the sale price.
void setReportVariables() {
  const std::string kind = rt::Variables::get("MEMCZYD").logicalOr(true) ? "D" : "H";
  rt::Variables::assign("ROBCC", rt::Value(kind));
  rt::Variables::assign("ROBC2",
                        rt::Value(rt::Variables::get("MEMCZYP").logicalOr(true) ? kind : kind + "B"));
  setReportInt("DSWW", LEN1(priceListField("SWW", rt::Value(""))));
  setReportInt("DCEN",
               static_cast<int>(
                   pictured(priceListField("CENAD", rt::Value(0.0, 2)), pictureVariable("PICCENA")).size()));
}

rt::BlockRef variableBlock(const std::string& name) {
  return rt::makeBlock([name](rt::Args& a) {
    if (a.count() > 0) rt::Variables::assign(name, a[0]);
    return rt::Variables::get(name);
  });
}

// A condition form over variables: the values before it, put back when it is left by Esc.
// The picture shown in a field of this many columns, the text scrolling inside it.
std::string scrolling(const std::string& picture, int columns) {
  const rt::Picture p = rt::parsePicture(picture);
  std::string functions;
  for (char f : p.functions)
    if (f != 'S') functions += f;
  return "@" + functions + "S" + std::to_string(columns) + (p.tmpl.empty() ? "" : " " + p.tmpl);
}

class ConditionForm {
 public:
  ConditionForm(int top, int left, int bottom, int right, std::vector<std::string> names)
      : top_(top), left_(left), bottom_(bottom), right_(right), names_(std::move(names)) {
    for (const std::string& n : names_) before_.push_back(rt::Variables::get(n));
    screen_ = kvor::scr().save(top, left, bottom, right);
    kvor::scr().clear(top, left, bottom, right, kvor::variablePair("C_S"));
    kvor::scr().box(top, left, bottom, right, term::kFrameDouble, kvor::variablePair("C_S"));
  }
  ~ConditionForm() { kvor::scr().restore(top_, left_, bottom_, right_, screen_); }
  ConditionForm(const ConditionForm&) = delete;
  ConditionForm& operator=(const ConditionForm&) = delete;

  // The label at the column (or one column after the previous field), its field one column after it.
  void field(int row, std::optional<int> column, const std::string& label, const std::string& name,
             const std::string& picture) {
    const int at = column.value_or(end_ + 1);
    kvor::scr().put(row, at, label, kvor::variablePair("C_S"));
    const int fieldColumn = at + static_cast<int>(label.size()) + 1;
    // The field ends one blank before the frame, as the labels start one after it.
    const int room = right_ - 1 - fieldColumn;
    const int width = static_cast<int>(pictured(rt::Variables::get(name), picture).size());
    const std::string shown = width > room ? scrolling(picture, room) : picture;
    fields_.push_back(kvor::GETNEW(row, fieldColumn, variableBlock(name), name, shown));
    end_ = fieldColumn + std::min(width, room);
  }

  // Reads the form; false (every value as before) when it was left by Esc.
  bool read() {
    kvor::READMODAL(fields_);
    if (!escaped()) return true;
    for (size_t i = 0; i < names_.size(); ++i) rt::Variables::assign(names_[i], before_[i]);
    return false;
  }

 private:
  int top_, left_, bottom_, right_;
  std::vector<std::string> names_;
  std::vector<rt::Value> before_;
  std::string screen_;
  std::vector<ui::GetRef> fields_;
  int end_ = 0;
};

// A filter of conditions joined by ".and.": checked in code, described by the text.
struct Filter {
  std::vector<std::function<bool()>> tests;
  std::vector<std::string> texts;
  void add(std::string text, std::function<bool()> test) {
    texts.push_back(std::move(text));
    tests.push_back(std::move(test));
  }
  // Sets it on the current table, or clears the table's filter when it holds no condition.
  void apply() const {
    if (tests.empty()) {
      kvor::workAreas().setFilter(std::string_view());
      kvor::KOMENT("");
      return;
    }
    std::string text;
    for (const std::string& t : texts) text += (text.empty() ? "" : ".and.") + t;
    kvor::workAreas().setFilter(
        [tests = tests] {
          for (const auto& test : tests)
            if (!test()) return false;
          return true;
        },
        text);
    kvor::KOMENT("GRUPA!!!");
  }
};

std::string fieldText(std::string_view field) { return std::string(fieldValue(field).textOr()); }

// "=" with exact comparison off: the field begins with the value.
std::function<bool()> beginsWith(std::string field, std::string value) {
  return [field, value] { return rt::textEquals(fieldText(field), value, false); };
}

// --- the price list's conditions ---

const char* const kPriceConditions[] = {"ROBSWW0",  "ROBSWW1",  "ROBNAZ", "ROBWAL",
                                        "ROBPROW0", "ROBPROW1", "ROBRODZ"};

// The condition variables, empty, in the scope (only those missing unless `fresh`).
void declarePriceConditions(rt::Scope& scope, bool fresh) {
  const rt::Value blankValues[] = {rt::Value(blanks(reportInt("DSWW"))),
                                   rt::Value(blanks(reportInt("DSWW"))),
                                   rt::Value(blanks(40)),
                                   rt::Value(blanks(3)),
                                   rt::Value(0.0, 1),
                                   rt::Value(0.0, 1),
                                   rt::Value(blanks(fieldWidth(kPriceList, "RODZT")))};
  for (size_t i = 0; i < std::size(kPriceConditions); ++i)
    if (fresh || !rt::Variables::exists(kPriceConditions[i]))
      scope.declare(kPriceConditions[i], blankValues[i]);
}

// The part of a typed index before its first blank.
std::string indexBound(std::string_view name) {
  const std::string typed = textOf(rt::Variables::get(name));
  return typed.substr(0, typed.find(' '));
}

std::string numberText(double v) { return rt::ALLTRIM(rt::decimalText(v, 2)); }

Filter priceListFilter() {
  Filter f;
  if (const std::string from = indexBound("ROBSWW0"); !from.empty())
    f.add("SWW>=" + rt::quoteText(from),
          [from] { return rt::compareText(fieldText("SWW"), from, false) >= 0; });
  if (const std::string to = indexBound("ROBSWW1"); !to.empty())
    f.add("SWW<=" + rt::quoteText(to), [to] { return rt::compareText(fieldText("SWW"), to, false) <= 0; });
  if (const std::string name = rt::TRIM(textOf(rt::Variables::get("ROBNAZ"))); !name.empty())
    f.add(rt::quoteText(name) + "$(NAZWA+NAZWA1)",
          [name] { return (fieldText("NAZWA") + fieldText("NAZWA1")).find(name) != std::string::npos; });
  if (const std::string currency = textOf(rt::Variables::get("ROBWAL")); !rt::TRIM(currency).empty())
    f.add("WALUTA=" + rt::quoteText(currency), beginsWith("WALUTA", currency));
  // The bounds are numbers, whatever decimal sign their picture shows; 0 is no bound.
  if (const double from = rt::Variables::get("ROBPROW0").numOr(); from != 0)
    f.add("oblpmad1()>=" + numberText(from), [from] { return OBLPMAD1() >= from; });
  if (const double to = rt::Variables::get("ROBPROW1").numOr(); to != 0)
    f.add("oblpmad1()<=" + numberText(to), [to] { return OBLPMAD1() <= to; });
  if (const std::string kind = rt::TRIM(textOf(rt::Variables::get("ROBRODZ"))); !kind.empty())
    f.add("RODZT=" + rt::quoteText(kind), beginsWith("RODZT", kind));
  return f;
}

// --- the group conditions ---

Filter groupFilter() {
  Filter f;
  const std::string lower = textOf(rt::Variables::get("ROBGR1"));
  const std::string upper = textOf(rt::Variables::get("ROBGR2"));
  const std::string from = rt::TRIM(lower), to = rt::TRIM(upper);
  if (!from.empty()) {
    if (lower == upper)
      f.add("GC->GRUPA=" + rt::quoteText(from), beginsWith("GRUPA", from));
    else
      f.add("GC->GRUPA>=" + rt::quoteText(from),
            [from] { return rt::compareText(fieldText("GRUPA"), from, false) >= 0; });
  }
  if (!to.empty() && upper != lower)
    f.add("GC->GRUPA<=" + rt::quoteText(to),
          [to] { return rt::compareText(fieldText("GRUPA"), to, false) <= 0; });
  return f;
}

// --- the report menus ---

// The price list's report menu lives for the whole run; the first entry only for those who may see
// purchase prices.
rt::Value& priceListMenu() {
  static rt::Value menu;
  return menu;
}

rt::Value buildPriceListMenu() {
  const char* const reports[] = {".Wydruk cen zakupu", ".Wydruk cen sprzedaży"_cp852,
                                 ".Wydruk cen sugerowanych", ".Wydruk cennika w/g indeksów"_cp852,
                                 ".Wydruk kodów dla indeksów"_cp852};
  const bool costs = kvor::USER_RIGHT(4);
  rt::ArrayRef items = rt::Array::make();
  int shown = 0;
  for (const char* report : reports) {
    const bool visible = costs || report != reports[0];
    items->add(rt::Value(visible ? std::to_string(++shown) + report : std::string()));
  }
  items->add(rt::Value("Kolejność w/g indeksów produktów"_cp852));
  items->add(rt::Value("Ustawianie warunków"_cp852));
  return rt::Value(items);
}

// Entry 6 names the order the price list is in and switches it.
void switchOrder(rt::Array& menu) {
  const std::string entry(menu.at(6).textOr());
  const std::string head = entry.substr(0, 14);
  const bool byIndex = entry.size() > 14 && entry.compare(14, 4, "inde") == 0;
  menu.at(6) = rt::Value(head + (byIndex ? "nazw produktów    "_cp852 : "indeksów produktów"_cp852));
  kvor::workAreas().orders().setOrder(byIndex ? 2 : 1);
}

// The reports that show purchase prices, costs or the actual commission.
bool showsCosts(int report) { return report != 4; }

bool choosePriceListReport(rt::Value& choice) {
  rt::Value& menu = priceListMenu();
  if (!menu.isArray()) menu = buildPriceListMenu();
  rt::Scope conditions;
  declarePriceConditions(conditions, true);
  while (choice.numOr() > 5) {
    const int picked = kvor::VACHOICE(11, 43, menu, choice);
    choice = rt::Value(picked);
    if (picked == 0) {
      giveUp();
      return false;
    }
    if (picked == 6) switchOrder(*menu.array());
    if (picked == 7) FILTRCE();
  }
  const int report = static_cast<int>(choice.num());
  if (showsCosts(report) && !kvor::USER_RIGHT(4)) {
    kvor::MYALERT(rt::Value(
        "Nie posiadasz uprawnień do tego wydruku!;Pokazuje ceny zakupu, koszty lub prowizję."_cp852));
    giveUp();
    return false;
  }
  appendToCode(report);
  return true;
}

bool chooseGroupReport() {
  const rt::Value menu(
      rt::Array::of({rt::Value("1 Grupy cennika"), rt::Value("2 Cennik w/g grup"),
                     rt::Value("3 Cennik w/g definicji"), rt::Value("4 Ustawianie_warunków"_cp852)}));
  const int groupArea = kvor::workAreas().selected();
  int picked = 0;
  for (;;) {
    picked = kvor::VACHOICE(11, 54, menu, rt::Value(3));
    if (picked != 4 || escaped()) break;
    FILTRGC();
    if (escaped()) break;
  }
  if (escaped() || picked == 0) {
    giveUp();
    return false;
  }
  appendToCode(picked);
  if (kvor::workAreas().used(kPriceList) && picked != 1)
    kvor::workAreas().orders(kPriceList).setOrder(picked == 3 ? 3 : 1);
  kvor::workAreas().select(groupArea);
  return true;
}

}  // namespace

void STARTWYDR() {
  rt::CallFrame frame("STARTWYDR");
  rt::Scope scope;
  rt::Value& choice = scope.declare("WYB1", rt::Value(15));
  const std::string code = kvor::reportCode();
  const bool priceList = code == "CE";
  if (priceList) {
    // The preview then routes "Grupa" to STARTGR and "Szukaj" to WYDSZUK.
    kvor::listVar("GR") = rt::Value(true);
    kvor::listVar("SZUKEKR") = rt::Value(true);
  }
  if (!priceList && code != "GC") return;
  setReportVariables();
  if (priceList && !choosePriceListReport(choice)) return;
  if (!priceList) {
    scope.declare("ROBGR1", rt::Value(blanks(fieldWidth(kGroups, "GRUPA"))));
    scope.declare("ROBGR2", rt::Value(blanks(fieldWidth(kGroups, "GRUPA"))));
    setReportInt("DLG", fieldWidth(kGroups, "GRUPA"));
  }
  const bool screen = reportText("T") == "E";
  if (screen) kvor::RAMA();
  if (!priceList && !screen && !chooseGroupReport()) return;
  if (kvor::workAreas().used()) kvor::workAreas().current().goTop();
}

void FILTRCE() {
  rt::CallFrame frame("FILTRCE");
  rt::Scope scope;
  declarePriceConditions(scope, false);
  const std::vector<std::string> names(std::begin(kPriceConditions), std::end(kPriceConditions));
  ConditionForm form(16, 10, 23, 70, names);
  const std::string commission = pictureVariable("PICPROCP");
  form.field(17, 12, "Indeks     od ", "ROBSWW0", pictureVariable("MKCPICIND"));
  form.field(17, {}, " do ", "ROBSWW1", pictureVariable("MKCPICIND"));
  form.field(18, 12, "Nazwa zawiera ", "ROBNAZ", pictureVariable("MKCPICN"));
  form.field(19, 12, "Waluta        ", "ROBWAL", "!!!");
  form.field(20, 12, "Prowizja   >= ", "ROBPROW0", commission);
  form.field(20, {}, " <= ", "ROBPROW1", commission);
  form.field(21, 12, "Rodzaj        ", "ROBRODZ", "");
  if (!form.read()) return;
  priceListFilter().apply();
}

void FILTRGC() {
  rt::CallFrame frame("FILTRGC");
  rt::Scope scope;
  for (const char* name : {"ROBGR1", "ROBGR2"})
    if (!rt::Variables::exists(name)) scope.declare(name, rt::Value(blanks(reportInt("DLG"))));
  ConditionForm form(20, 10, 23, 50, {"ROBGR1", "ROBGR2"});
  form.field(21, 12, "Grupa od ", "ROBGR1", "@!");
  form.field(21, {}, " do ", "ROBGR2", "@!");
  if (!form.read()) return;
  groupFilter().apply();
  if (kvor::workAreas().used()) kvor::workAreas().current().goTop();
}

void STARTGR() {
  rt::CallFrame frame("STARTGR");
  if (!kvor::workAreas().used()) return;
  db::Table& t = kvor::workAreas().current();
  db::OrderList& orders = kvor::workAreas().orders();
  const std::string key = orders.count() ? rt::UPPER(orders.keyText()) : std::string();
  const bool byIndex = key.starts_with("FIELD->SWW");
  const int field = byIndex ? t.fieldIndex("SWW") : 0;
  if (field < 0 || t.layout().fields().empty()) return;
  const db::FieldDesc& desc = t.layout().fields()[size_t(field)];
  const std::string prompt =
      byIndex ? std::string("Podaj zakres pola indeks") : "Podaj zakres pola " + desc.name;
  rt::Scope scope;
  rt::Value& typed = scope.declare("WW_WART", rt::Value(blanks(desc.len)));
  auto block = rt::makeBlock([&typed](rt::Args& a) {
    if (a.count() > 0 && a[0].isText()) typed = a[0];
    return typed;
  });
  kvor::BGetRef get =
      kvor::ALERTGET(block, rt::Value("WW_WART"), "@!", nullptr, nullptr, {}, {}, rt::Value("_WYDRZAKR"));
  if (kvor::MYALERT(rt::Value(prompt), rt::arrayOf({rt::Value(get)})) != 1 || escaped()) return;
  const std::string wanted = rt::TRIM(typed.textOr());
  const std::string name = desc.name;
  // Whatever the field's type, its shown value is what the typed text is compared with.
  kvor::workAreas().setFilter(
      [name, wanted] {
        const rt::Value v = fieldValue(name);
        const std::string shown = v.isText() ? v.text() : rt::ALLTRIM(rt::TRANSFORM(v, ""));
        return rt::textEquals(shown, wanted, false);
      },
      name + "=" + rt::quoteText(wanted));
}

void registerPrintoutRoutines() {
  priceListMenu() = rt::Value();
  const auto none = [](void (*fn)()) {
    return [fn](rt::Args&) {
      fn();
      return rt::Value();
    };
  };
  rt::defineRoutine("STARTWYDR", none(STARTWYDR));
  rt::defineRoutine("FILTRCE", none(FILTRCE));
  rt::defineRoutine("FILTRGC", none(FILTRGC));
  rt::defineRoutine("STARTGR", none(STARTGR));
  rt::defineRoutine("KONWYDR", none(KONWYDR));
  // Price-list filters name it in their text, which may be compiled again as a stored expression.
  rt::defineRoutine(
      "OBLPMAD1", [](rt::Args&) { return rt::Value(OBLPMAD1(), 1); }, rt::kRoutinePure);
  registerPriceListReports();
  registerTableReports();
}

}  // namespace tary
