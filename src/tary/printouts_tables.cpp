// The reports of the code table, the currency table and the groups: the group list and the price
// list printed group by group (GC2 by product index, GC3 by the groups' composition).
#include <optional>
#include <string>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/data/work_area_access.h"
#include "kvor/finance/rates.h"
#include "kvor/print/device_output.h"
#include "kvor/print/report_run.h"
#include "kvor/registers/list_variables.h"
#include "kvor/screen/title_lines.h"
#include "rt/compare.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "tary/printouts.h"
#include "tary/printouts_layout.h"
#include "tary/register_kit.h"
#include "tary/tables.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

std::string text(std::string_view field) { return std::string(fieldValue(field).textOr()); }

// --- percentage codes (KP) and currencies (WA) ---

void codeCaptions(ReportRow row) {
  row.at(11, "Kod");
  row.at(18, " Nazwa");
  row.at(50, "Procent");
}

void codeLine(ReportRow row) {
  const std::string code = text("KOD");
  row.at(11, code);
  row.at(18, text("OPIS"));
  row.at(50, fieldIn("PROCENT", code.starts_with("T") ? "PICTRAN" : "PICPROC"));
}

void currencyLine(ReportRow row) {
  row.at(11, text("WALUTA"));
  row.at(18, text("NAZWA"));
  row.at(40, fieldIn("KURS", "PICKURS"));
}

// The preview's sixth action, "Grupa", has nothing to narrow in these views.
void withoutGroupAction() {
  if (rt::Value* actions = rt::Variables::find("WM_P"); actions && actions->isArray())
    actions->array()->at(6) = rt::Value(false);
}

// --- groups (GC, GC1) ---

int dlg() { return reportInt("DLG"); }

void groupCaptions(ReportRow row) {
  row.at(10, "Grupa");
  row.at(dlg() + 13, " Nazwa");
}

void groupLine(ReportRow row, int codeColumn) {
  row.at(codeColumn, text("GRUPA"));
  row.at(dlg() + 13, text("NAZWA"));
}

// --- the price list by groups (GC2, GC3) ---

// The print loop runs over the groups one ahead of the group being printed: each group record
// bounds the items of the one before it, and the closing hook prints the last one, which has no
// upper bound (any bound text would cut off the codes that sort after it).
struct GroupRun {
  bool pending = false;  // a group waits to be printed
};
GroupRun& groupRun() {
  static GroupRun run;
  return run;
}

// The group record the table stands on becomes the group being printed.
void takeGroup() {
  rt::Variables::assign("ROBGR", rt::Value(rt::TRIM(text("GRUPA"))));
  rt::Variables::assign("ROBNAZGR", rt::Value(text("NAZWA")));
}

void seekInPriceList(const std::string& group) {
  db::WorkAreas& areas = kvor::workAreas();
  if (!areas.used(kPriceList)) return;
  db::OrderList& orders = areas.orders(kPriceList);
  const int selected = areas.select(kPriceList);
  if (orders.order() != 0) orders.seek(rt::Value(group));
  areas.select(selected);
}

void WGLOGC2() {
  rt::CallFrame frame("WGLOGC2");
  db::Table& groups = kvor::workAreas().current();
  groupRun().pending = !groups.eof();
  if (groups.eof()) {
    rt::Variables::assign("ROBGR", rt::Value("~"));
    rt::Variables::assign("ROBNAZGR", rt::Value(""));
  } else {
    takeGroup();
    groups.skip(1);
  }
  seekInPriceList(reportText("ROBGR"));
}

bool twoCurrencies() { return rt::Variables::get("MEM2WAL").logicalOr(false); }

int groupListWidth() {
  const int dcen = reportInt("DCEN");
  return reportInt("MEMMARG") + reportInt("DSWW") + reportInt("MEMDLNAZ") + 2 + dcen +
         (twoCurrencies() ? 1 + dcen : 0);
}

std::string priceCaption(std::string_view currency) {
  return "Cena(" + rt::TRIM(kvor::NAZWAWALUTY(currency)) + ")";
}

void WNAGGC2() {
  rt::CallFrame frame("WNAGGC2");
  const int width = groupListWidth();
  const rt::Value date = rt::Variables::get("MEMDATA");
  const std::string subtitle =
      rt::EMPTY(date) ? std::string() : "obowiązuje od dnia: "_cp852 + rt::DTOC(date.date());
  const int dcen = reportInt("DCEN");
  printedHeading(width, rt::Value("Cennik "), rt::Value(subtitle), [&](ReportRow& row) {
    row.at(reportInt("MEMMARG"), "Indeks");
    row.at(reportInt("MEMMARG") + reportInt("DSWW") + 3, "Nazwa");
    if (twoCurrencies()) {
      row.at(width - 1 - 2 * dcen, rt::PADL(priceCaption("ZLS"), dcen));
      row.at(width - dcen, rt::PADL(priceCaption("ZLN"), dcen));
    } else {
      row.at(width - dcen, rt::PADL("Cena", dcen));
    }
  });
}

// The group's name over its items, underlined for a group of one letter.
void groupTitle(const std::string& group) {
  kvor::SPR_STRONY(10);
  const int line = kvor::runNumber("LW");
  const std::string name = reportText("ROBNAZGR");
  ReportRow::printedAt(line + 1).at(20, name);
  if (group.size() == 1) ReportRow::printedAt(line + 2).at(20, rt::REPLICATE("=", rt::TRIM(name).size()));
  kvor::setRunNumber("LW", line + 3);
}

// One item: index, name led by dots to the prices, the price in one currency or in both zloty units.
void groupItem() {
  const int margin = reportInt("MEMMARG");
  const int nameColumn = margin + reportInt("DSWW") + 1;
  const int nameWidth = reportInt("MEMDLNAZ");
  const int priceColumn = nameColumn + nameWidth;
  ReportRow row = ReportRow::printed();
  row.at(margin, indexText());
  row.at(nameColumn, rt::LEFT(rt::TRIM(text("NAZWA")) + rt::TRIM(" " + text("NAZWA1")), nameWidth));
  if (row.end() < priceColumn) row.at(row.end(), rt::REPLICATE(".", priceColumn - row.end()));
  if (!twoCurrencies()) {
    row.at(priceColumn, salePriceText());
    return;
  }
  const double price = salePrice();
  const bool oldBase = rt::ALLTRIM(reportText("MEMWAL")) == "ZLS";
  row.at(priceColumn, pictured(rt::Value(oldBase ? price : price * 10000, 2), pictureVariable("PICCENAS")));
  row.directlyAfter(pictured(rt::Value(oldBase ? price / 10000 : price, 2), pictureVariable("PICCENAN")));
}

// The key of the price list's current record in its order, as text.
std::string currentKey(db::OrderList& orders) {
  const rt::Value key = orders.at().key().value();
  return key.isText() ? key.text() : std::string();
}

void WLINGC2() {
  rt::CallFrame frame("WLINGC2");
  db::WorkAreas& areas = kvor::workAreas();
  const int groupArea = areas.selected();
  db::Table& groups = areas.current();
  const std::optional<std::string> next = groups.eof() ? std::nullopt : std::optional(text("GRUPA"));
  rt::Variables::assign("ROBGR1", rt::Value(next.value_or("~")));
  if (groupRun().pending && areas.used(kPriceList)) {
    const std::string group = reportText("ROBGR");
    areas.select(kPriceList);
    db::OrderList& orders = areas.orders();
    db::Table& prices = areas.current();
    if (orders.order() != 0 && orders.seek(rt::Value(group))) {
      groupTitle(group);
      for (; !prices.eof(); prices.skip(1)) {
        const std::string key = currentKey(orders);
        if (!rt::textEquals(key, group, false)) break;
        if (next && rt::compareText(key, *next, false) >= 0) break;
        if (!kvor::SPR_STRONY() || kvor::printerOutputFailed()) break;
        groupItem();
        kvor::setRunNumber("LW", kvor::runNumber("LW") + 1);
      }
    }
    areas.select(groupArea);
  }
  groupRun().pending = next.has_value();
  takeGroup();
}

void defineCallback(const std::string& name, void (*fn)()) {
  rt::defineRoutine(name, [fn](rt::Args&) {
    fn();
    return rt::Value();
  });
}

}  // namespace

void KONWYDR() {
  rt::CallFrame frame("KONWYDR");
  const std::string code = kvor::reportCode();
  if (code != "GC2" && code != "GC3") return;
  WLINGC2();
  kvor::setRunNumber("LW", kvor::runNumber("LW") + 3);
  if (code == "GC3" && kvor::workAreas().used(kPriceList)) {
    db::WorkAreas& areas = kvor::workAreas();
    areas.orders(kPriceList).setOrder(1);
  }
}

void registerTableReports() {
  defineReportCallbacks(
      "KP",
      [] {
        kvor::RAMA(rt::Value("Przeglądanie kodów"_cp852));
        codeCaptions(ReportRow::onScreen(4));
      },
      [](int row) { codeLine(ReportRow::onScreen(row)); },
      [] { printedHeading(60, rt::Value("Wydruk kodów "_cp852), rt::Value(""), codeCaptions); },
      [] { codeLine(ReportRow::printed()); });
  defineReportCallbacks(
      "WA",
      [] {
        withoutGroupAction();
        ReportRow row = screenHeading(rt::Value("Przeglądanie rejestru walut"_cp852));
        row.at(11, "Waluta");
        row.at(18, "Nazwa");
        row.at(45, " Kurs");
      },
      [](int row) { currencyLine(ReportRow::onScreen(row)); },
      [] {
        printedHeading(70, rt::Value("Wydruk rejestru walut"), rt::Value(""), [](ReportRow& row) {
          row.at(11, "Waluta");
          row.at(18, " Nazwa");
          row.at(45, " Kurs");
        });
      },
      [] { currencyLine(ReportRow::printed()); });
  defineReportCallbacks(
      "GC",
      [] {
        withoutGroupAction();
        kvor::listVar("GR") = rt::Value(true);
        kvor::listVar("SZUKEKR") = rt::Value(true);
        groupCaptions(screenHeading(rt::Value("Przeglądanie grup cennika"_cp852)));
      },
      [](int row) { groupLine(ReportRow::onScreen(row), 11); }, {}, {});
  defineReportCallbacks(
      "GC1", {}, {},
      [] { printedHeading(60, rt::Value("Wydruk grup cennika"), rt::Value(""), groupCaptions); },
      [] { groupLine(ReportRow::printed(), 10); });
  for (const char* code : {"GC2", "GC3"}) {
    defineCallback(std::string("WGLO") + code, WGLOGC2);
    defineCallback(std::string("WNAG") + code, WNAGGC2);
    defineCallback(std::string("WLIN") + code, WLINGC2);
  }
}

}  // namespace tary
