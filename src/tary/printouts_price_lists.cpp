// The price list's reports CE1 to CE5, on the screen and on paper.
#include <iterator>
#include <string>
#include <vector>

#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "tary/price_formulas.h"
#include "tary/printouts.h"
#include "tary/printouts_layout.h"
#include "tary/register_kit.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

constexpr int kPaperWidth = 96;

int dsww() { return reportInt("DSWW"); }
int dcen() { return reportInt("DCEN"); }
// CE1 to CE4 set DNAZ in their headings, with different totals for screen and paper, so the
// heading has to run before the lines on the same device.
int dnaz() { return reportInt("DNAZ"); }
std::string padl(std::string_view text, int width) { return rt::PADL(text, width); }
// Without a logical value in MEMCZYD the list counts as retail, the same default by which
// setReportVariables chooses ROBCC.
bool retail() { return rt::Variables::get("MEMCZYD").logicalOr(true); }

// --- purchase and sale prices (CE1, CE2) ---

// The captions of the two price columns after the currency: CE1 the home-currency and purchase
// prices, CE2 the purchase and sale prices.
struct PriceColumns {
  const char* first;
  const char* second;
};
const PriceColumns kPurchase = {"Cena zł"_cp852, "Cena zak."};
const PriceColumns kSale = {"Cena zak.", "Cena sprz."};

void purchaseScreenHeading(const char* title, const PriceColumns& columns) {
  // The name takes what the index and two price widths leave of 53 columns. With DSWW 12 and DCEN
  // 9 that is 53 - 18 - 12 = 23, so names fill columns 14 to 36 and the currency price starts at
  // 38.
  setReportInt("DNAZ", 53 - 2 * dcen() - dsww());
  ReportRow row = screenHeading(rt::Value(title));
  row.at(1, "Indeks");
  row.at(4 + dsww(), "Nazwa");
  row.at(dsww() + dnaz() + 2, padl("Cena", dcen()) + " Waluta");
  // Together the two captions take 2 * DCEN - 1 columns, so they end at column 71 for every DCEN
  // and stay clear of the commission at 74.
  row.at(73 - 2 * dcen(), padl(columns.first, dcen() - 2) + padl(columns.second, dcen() + 1));
  row.at(74, "Prow.");
}

void purchasePrintedHeading(const char* title, const PriceColumns& columns, int commissionColumn) {
  setReportInt("DNAZ", 70 - 2 * dcen() - dsww());
  printedHeading(kPaperWidth, rt::Value(title), rt::Value(""), [&](ReportRow& row) {
    row.at(1, "Indeks");
    // The two leading blanks bring the caption to DSWW + 4, where the screen heading has it.
    row.at(2 + dsww(), "  Nazwa");
    row.at(dsww() + dnaz(), padl("Cena", dcen()) + " Waluta");
    // These captions end at column 88 whatever DCEN is: with 9 they start at 70 and take 9 + 10
    // columns.
    row.at(88 - 2 * dcen(), padl(columns.first, dcen()) + padl(columns.second, dcen() + 1));
    row.at(commissionColumn, "Prow.");
  });
}

// Index, name, the price in its currency and the currency, then the two prices; the commission at
// column 74 on the screen, after them on paper.
void purchaseLine(ReportRow row, bool screen, const std::string& first, const std::string& second) {
  row.at(1, indexText());
  row.at(2 + dsww(), nameText(dnaz()));
  // DNAZ was reckoned from the same widths, so this column depends on DCEN alone: 56 - 2 * DCEN on
  // the screen, 73 - 2 * DCEN on paper.
  row.at(3 + dsww() + dnaz(), fieldIn("CENA_WAL", "PICCENAWA"));
  row.after(std::string(fieldValue("WALUTA").textOr()));
  row.after(first);
  row.after(second);
  if (screen)
    row.at(74, commissionText(true));
  else
    row.after(commissionText(false));
}

std::string purchasePrice() { return fieldIn("CENAZA", "PICCENA"); }

void ce1Line(ReportRow row, bool screen) {
  purchaseLine(row, screen, fieldIn("CENA_ZL", "PICCENA"), purchasePrice());
}
// The sale price shown is the field ROBC2 names, for example CENADB, while the commission beside
// it is reckoned by OBLPMAD1 from CENAD or CENAH.
void ce2Line(ReportRow row, bool screen) { purchaseLine(row, screen, purchasePrice(), salePriceText()); }

// --- suggested prices (CE3) ---

void ce3Line(ReportRow row, bool screen) {
  row.at(1, indexText());
  row.at(2 + dsww(), nameText(dnaz()));
  // The markup starts right where the name's DNAZ columns end, with no blank added between them.
  row.at(2 + dsww() + dnaz(), markupText());
  row.after(fieldIn("CENA_SUG", "PICCENA"));
  row.after(salePriceText());
  if (screen)
    row.at(74, commissionText(true));
  else
    row.after(commissionText(false));
}

// --- the price list (CE4) ---

void ce4Line(ReportRow row) {
  // CE4 is the one price-list report that STARTWYDR lets a user without right 4 run, so no
  // purchase price, cost code or commission belongs in this line.
  row.at(1, indexText());
  row.at(2 + dsww(), nameText(dnaz()));
  row.at(3 + dsww() + dnaz(), salePriceText());
}

// --- the codes of each index (CE5) ---

struct CostCode {
  const char* field;
  char kind;
  // The name of the variable that holds the picture, not the picture itself.
  const char* picture;
};
// The order has to stay that of the captions in kCodeCaptions, since the columns are written one
// after another without being matched to a caption.
constexpr CostCode kCostCodes[] = {{"K_CLO", 'C', "PICPROC"},
                                   {"K_GPO", 'G', "PICPROC"},
                                   {"K_TRA", 'T', "PICTRAN"},
                                   {"K_INN", 'I', "PICPROC"},
                                   {"K_VAT", 'V', "PICPROC"}};
constexpr CostCode kWholesaleMarkup = {"K_MAH", 'H', "PICPROC"};
constexpr CostCode kRetailMarkup = {"K_MAD", 'D', "PICPROC"};

// The code after the previous output, its percentage after it and a bar directly at its end.
void codeColumn(ReportRow& row, const CostCode& code) {
  // The row comes by reference because each column starts from the end the previous one left. A
  // two-character code with a five-place percentage takes 1 + 2 + 1 + 5 + 1 = 10 columns, bar
  // included.
  const std::string value(fieldValue(code.field).textOr());
  row.after(value);
  row.after(pictured(rt::Value(DEKODPR(code.kind, value), 2), pictureVariable(code.picture)));
  row.directlyAfter("|");
}

std::vector<CostCode> screenCodes() {
  std::vector<CostCode> codes(std::begin(kCostCodes), std::end(kCostCodes));
  // The screen shows only the markup of the list in use, and its heading names the same one; both
  // must follow retail().
  codes.push_back(retail() ? kRetailMarkup : kWholesaleMarkup);
  return codes;
}

std::vector<CostCode> paperCodes() {
  std::vector<CostCode> codes(std::begin(kCostCodes), std::end(kCostCodes));
  // Paper has room for both markups, wholesale first, as the printed heading has "Prow.H." before
  // "Prow.D.".
  codes.push_back(kWholesaleMarkup);
  codes.push_back(kRetailMarkup);
  return codes;
}

// The first cell is narrower because the captions start at DSWW + 3 but the first code at DSWW +
// 2. With a two-character code and a five-place percentage both bars fall at DSWW + 10.
const std::string kCodeCaptions = " CŁO   | Pod.Imp.| Transport|   Inne  |   VAT   |"_cp852;

void ce5ScreenLine(int screenRow) {
  ReportRow row = ReportRow::onScreen(screenRow);
  row.at(1, indexText());
  // The first code stands one column after the index's width, whatever the index's own length.
  row.at(dsww() + 1, "");
  for (const CostCode& code : screenCodes()) codeColumn(row, code);
  row.at(74, commissionText(true));
}

void ce5PrintedLine() {
  ReportRow row = ReportRow::printed();
  // The codes are placed from the end of this text, so they line up from row to row as long as its
  // length stays the same.
  row.at(1, indexText());
  for (const CostCode& code : paperCodes()) codeColumn(row, code);
  row.after(commissionText(false));
}

}  // namespace

// FILTRCE's conditions also call this for the records they test, and it is registered as pure, so
// it must only read the current record.
double OBLPMAD1() {
  rt::CallFrame frame("OBLPMAD1");
  // Read from the record into values of its own: the register's buffers belong to the highlighted
  // item, whose save would write them back.
  const double cost = fieldValue("CENAZA").numOr();
  const double gross = fieldValue(retailList() ? "CENAD" : "CENAH").numOr();
  // Only the first two characters of K_VAT are decoded here, and the rate is applied to the sale
  // price before OBLP2 sets the result against the cost.
  const double vat = DEKODPR('V', rt::LEFT(fieldValue("K_VAT").textOr(), 2));
  return OBLP2(cost, OBLK3(gross, vat));
}

// The digit of each code is the number of the entry in the price list's menu, which STARTWYDR
// appends to "CE"; the two orders must change together.
void registerPriceListReports() {
  defineReportCallbacks(
      "CE1", [] { purchaseScreenHeading("Przeglądanie cen zakupu"_cp852, kPurchase); },
      [](int row) { ce1Line(ReportRow::onScreen(row), true); },
      [] { purchasePrintedHeading("Cennik - ceny zakupu", kPurchase, 91); },
      [] { ce1Line(ReportRow::printed(), false); });
  defineReportCallbacks(
      "CE2", [] { purchaseScreenHeading("Porównanie cen zakupu z cenami sprzedaży"_cp852, kSale); },
      [](int row) { ce2Line(ReportRow::onScreen(row), true); },
      [] { purchasePrintedHeading("Cennik - ceny sprzedaży"_cp852, kSale, 90); },
      [] { ce2Line(ReportRow::printed(), false); });
  defineReportCallbacks(
      "CE3",
      [] {
        // With DSWW 12 and DCEN 9 the name gets 64 - 18 - 12 = 34 columns. "ProS" then stands at
        // 49, the suggested price ends at 62 and the sale price fills 64 to 72.
        setReportInt("DNAZ", 64 - 2 * dcen() - dsww());
        ReportRow row = screenHeading(rt::Value("Porównanie cen sugerowanych z cenami sprzedaży"_cp852));
        row.at(1, "Indeks");
        row.at(4 + dsww(), "Nazwa");
        row.at(dsww() + dnaz() + 3, "ProS " + padl("Cena sug", dcen()));
        row.at(73 - dcen(), padl("Cena sprz.", dcen()));
        row.at(74, "Prow.");
      },
      [](int row) { ce3Line(ReportRow::onScreen(row), true); },
      [] {
        // The 81 makes the captions fill the paper exactly: for any DCEN "Prow." starts at column
        // 91 and ends at 95, the last of kPaperWidth.
        setReportInt("DNAZ", 81 - 2 * dcen() - dsww());
        printedHeading(kPaperWidth, rt::Value("Porównanie cen sugerowanych z cenami sprzedaży"_cp852),
                       rt::Value(""), [](ReportRow& row) {
                         row.at(1, "Indeks");
                         row.at(2 + dsww(), "  Nazwa");
                         row.at(dsww() + dnaz() + 3, "ProS " + padl("Cena sug.", dcen()));
                         row.after(padl("Cena sprz.", dcen()));
                         row.after("Prow.");
                       });
      },
      [] { ce3Line(ReportRow::printed(), false); });
  defineReportCallbacks(
      "CE4",
      [] {
        // The price starts at 79 - DCEN, so its caption ends at column 78 whatever the index
        // width.
        setReportInt("DNAZ", 76 - dcen() - dsww());
        ReportRow row = screenHeading(rt::Value("Przeglądanie cennika"_cp852));
        row.at(1, "Indeks");
        row.at(dsww() + 4, "Nazwa");
        row.at(dsww() + 3 + dnaz(), padl("Cena sprz.", dcen()));
      },
      [](int row) { ce4Line(ReportRow::onScreen(row)); },
      [] {
        // The price starts at 96 - DCEN, so its caption ends with the ruled line.
        setReportInt("DNAZ", 93 - dcen() - dsww());
        const std::string title = std::string("Cennik ") + (retail() ? "detaliczny" : "hurtowy");
        printedHeading(kPaperWidth, rt::Value(title), rt::Value(""), [](ReportRow& row) {
          row.at(1, "Indeks");
          row.at(dsww() + 2, "  Nazwa");
          row.at(dsww() + 3 + dnaz(), padl("Cena sprz.", dcen()));
        });
      },
      [] { ce4Line(ReportRow::printed()); });
  defineReportCallbacks(
      "CE5",
      [] {
        ReportRow row = screenHeading(rt::Value("Przeglądanie Kodów narzutów"_cp852));
        row.at(1, "Indeks");
        row.at(dsww() + 3, kCodeCaptions + " Prow." + (retail() ? "D" : "H") + ". |");
        row.at(75, "Prow");
      },
      ce5ScreenLine,
      [] {
        // The rule is as long as the captions: 3 columns before them besides the index, 49 for the
        // five codes, 20 for the two markups, then a blank and the 5 of "Prow." make 78.
        const int width = 78 + dsww();
        printedHeading(width, rt::Value("Cennik - Kody narzutów"_cp852), rt::Value(""), [](ReportRow& row) {
          row.at(1, rt::PADR("Indeks", dsww()));
          row.twoAfter(kCodeCaptions + " Prow.H. | Prow.D. |");
          row.after("Prow.");
        });
      },
      ce5PrintedLine);
}

}  // namespace tary
