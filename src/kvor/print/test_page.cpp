// The test page, the margin assistant that reads it back, and the test form.  Each runs on the
// printer of the record shown in the printer dialogs and gives the current printer name back after.
#include <algorithm>
#include <cmath>

#include "kvor/base/current_user.h"
#include "kvor/print/device_output.h"
#include "kvor/print/dot_printer.h"
#include "kvor/print/page_printer.h"
#include "kvor/print/predefined_forms.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_dialogs.h"
#include "kvor/print/printer_list.h"
#include "kvor/print/printer_record.h"
#include "kvor/print/printer_settings.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/buttons.h"
#include "kvor/screen/drop_down.h"
#include "os/environment.h"
#include "os/files.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "rt/variables.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// The order matches the raw printer's slots 7 to 10, which rawDensities picks by index: 17 CPI is
// entry 2 and so slot 9.
constexpr int kDensities[] = {10, 12, 17, 20};

double number(int field) { return PRNCONFGET(field).numOr(0); }
std::string text(int field) { return std::string(PRNCONFGET(field).textOr()); }

// The printer of the shown record is made current for a while; the name before comes back after.
class PrinterOfRecord {
 public:
  // The old name is read before the switch, and functions holding this object can return early
  // because the destructor puts the name back.
  PrinterOfRecord() : kept_(GETDEFPRINTERNAME()) {
    setDefPrinterName(text(1));
    WINCHNG2PRN();
  }
  ~PrinterOfRecord() { setDefPrinterName(kept_); }
  PrinterOfRecord(const PrinterOfRecord&) = delete;
  PrinterOfRecord& operator=(const PrinterOfRecord&) = delete;

 private:
  std::string kept_;
};

std::string station() {
  const std::string name = os::getEnv("COMPUTERNAME");
  return rt::utf8ToCp852(name.empty() ? os::hostName() : name);
}

std::string charSetName(double value) {
  const rt::Value list = pageCharSetList();
  const int at = DDARPOSITION(rt::Value(static_cast<int>(value)), list);
  return at > 0 ? std::string(list.array()->get(1).array()->get(static_cast<std::size_t>(at)).textOr())
                : std::string(17, '*');
}

// The page being printed: its counter is the number of the next line, which is also its row + 1.
class TestPage {
 public:
  // The cast gives null for a printer that is no Win_StdPrn, and the steps below branch on that
  // null.
  TestPage(PrinterObject& printer) : printer_(printer), page_(dynamic_cast<Win_StdPrn*>(&printer)) {}

  void print() {
    heading();
    blank();
    if (page_ != nullptr)
      pageStyles();
    else
      rawDensities();
    blank();
    widths();
    blank();
    polishLetters();
    if (page_ != nullptr) {
      blank();
      withoutMargins();
    }
    ending();
  }

 private:
  void numbered(const std::string& line) { TSTDEVOUT(counter_++, line); }
  void blank() { ++counter_; }
  void plain(const std::string& line) {
    WINDEVPOS(counter_ - 1, 0);
    WINDEVOUT(line);
    ++counter_;
  }
  // A raw printer's width in field 4 is taken at 10 CPI and scaled: 80 columns become 96 at 12 CPI
  // and 136 at 17.
  int columns() const {
    if (page_ != nullptr) return page_->MaxCol() + 1;
    return static_cast<int>(number(4) * cpi_ / 10);
  }
  int lastRow() const { return page_ != nullptr ? page_->MaxRow() : static_cast<int>(number(3)) - 1; }
  void density(int cpi) {
    cpi_ = cpi;
    printer_.SetDensity(cpi);
  }
  void rulerAndLine(bool line) {
    WINTSTPRNWIDTH(counter_, columns());
    if (line) plain(std::string(static_cast<std::size_t>(std::max(0, columns())), '='));
  }

  void heading() {
    numbered("Początek testu"_cp852);
    numbered("Data i godzina: " + rt::DTOC(rt::DATE()) + " " + rt::TIME());
    numbered("Drukarka: " + GETDEFPRINTERNAME() + ", użytkownik: "_cp852 + USER_IDENT() +
             ", stanowisko: " + station());
    // Taken before the line is printed, so it is that line's row: with counter_ at 4 the row is 3,
    // and the four margins go on rows 3 to 6.
    const int charSetRow = counter_ - 1;
    const std::string charSetLine = "Zestaw znaków: "_cp852 + charSetName(number(14));
    numbered(charSetLine);
    numbered("     Czcionka: " + text(13));
    numbered("     Wielkość: "_cp852 + rt::TRANSFORM(PRNCONFGET(15), "99"));
    numbered("    Szerokość: "_cp852 + rt::TRANSFORM(PRNCONFGET(16), "99"));
    if (page_ == nullptr) return;
    // The margins stand beside those lines, from just after the character set's line.
    const int column = static_cast<int>(charSetLine.size()) + 5;
    const char* const names[] = {" Margines lewy: ", "Margines prawy: ", "Margines górny: "_cp852,
                                 "Margines dolny: "};
    for (int m = 0; m < 4; ++m) {
      // The 5 in the column covers the prefix TSTDEVOUT adds: three digits, a bracket and a space.
      // counter_ stays put, so the next numbered line still follows the width line.
      WINSETPRC(charSetRow + m, column);
      WINDEVOUT(std::string(names[m]) + rt::TRANSFORM(PRNCONFGET(23 + m), "9999"));
    }
  }

  void pageStyles() {
    for (const int cpi : kDensities) {
      density(cpi);
      numbered("symulacja wydruku w ~~BON    pogrubionym ~~ION   oraz pochylonym~~IOFF   trybie " +
               std::to_string(cpi) + " CPI~~BOFF  ");
    }
    // Back to the record's density, or the rest of the page would keep the 20 CPI left by the
    // loop.
    density(static_cast<int>(number(16)));
  }

  void rawDensities() {
    numbered("Sterownik: " + text(2));
    auto* raw = dynamic_cast<Win_DOTPrn*>(&printer_);
    for (std::size_t i = 0; i < std::size(kDensities); ++i) {
      numbered(raw->slot(7 + static_cast<int>(i)) + "wydruk w trybie " + std::to_string(kDensities[i]) +
               " CPI");
    }
    // Slot 7 returns to 10 CPI, the value cpi_ still holds here, so the widths computed next agree
    // with the printer.
    WINDEVOUT(raw->slot(7));
  }

  void widths() {
    numbered("Wyliczona maksymalna szerokość strony: "_cp852 + rt::TRANSFORM(rt::Value(columns()), "999"));
    numbered(" Wyliczona maksymalna wysokość strony: "_cp852 +
             rt::TRANSFORM(rt::Value(lastRow() + 1), "999"));
    numbered(" Poniżej widoczna jest szerokość strony dla zdefiniowanych parametrów"_cp852);
    rulerAndLine(true);
    for (const int cpi : kDensities) {
      // Moving to the row first lets a code sent by density() land at its start; TSTDEVOUT then
      // finds the row already reached and does not move again.
      WINDEVPOS(counter_ - 1, 0);
      density(cpi);
      numbered(" Szerokość strony dla trybu "_cp852 + std::to_string(cpi) + " CPI");
      rulerAndLine(cpi != 20);
    }
    WINDEVPOS(counter_ - 1, 0);
    density(static_cast<int>(number(16)));
  }

  void polishLetters() {
    numbered(" Polskie czcionki, tabulacja i wyrównanie"_cp852);
    numbered(std::string(40, '='));
    numbered("|ąćęłńóśżź   |ĄĆĘŁŃÓŚŻŹ   |01234567890 |"_cp852);
    numbered("| 123.123,123|     123,123|       0,123|");
    numbered(std::string(40, '='));
  }

  void withoutMargins() {
    numbered("Poniżej znajduje się fragment wydrukowany bez marginesów (prawy=lewy=0)."_cp852);
    const double(&now)[4] = page_->margins();
    // Copied because now is a reference, whose values may change once SetMargins runs.
    const double kept[4] = {now[0], now[1], now[2], now[3]};
    const double none[4] = {0, 0, kept[2], kept[3]};
    page_->SetMargins(none);
    rulerAndLine(true);
    page_->SetMargins(kept);
  }

  // Numbered empty lines fill the text area, so that the last number printed tells how many rows
  // the page really holds; the closing line shows where the bottom margin lies.
  void ending() {
    if (page_ == nullptr) {
      while (counter_ - 1 < lastRow()) numbered("");
      numbered("Koniec testu");
      return;
    }
    const double(&now)[4] = page_->margins();
    const double kept[4] = {now[0], now[1], now[2], now[3]};
    // With lastRow() at 59 the loop fills rows up to 59 and stops with counter_ at 61. Clearing
    // the bottom margin may let lastRow() grow; if it reaches 65, the marker goes on row 60, the
    // first inside the margin, and the end line on row 65. When no row is gained, one line carries
    // both texts.
    if (kept[3] > 0) {
      while (counter_ - 1 <= lastRow()) numbered("");
      const double noBottom[4] = {kept[0], kept[1], kept[2], 0};
      page_->SetMargins(noBottom);
      if (counter_ - 1 <= lastRow()) {
        numbered(">>>Ustawiony dolny margines");
        while (counter_ - 1 < lastRow()) numbered("");
        numbered("Koniec testu");
      } else {
        numbered("Koniec testu >>> Ustawiony dolny margines");
      }
    } else {
      while (counter_ - 1 < lastRow()) numbered("");
      numbered("Koniec testu >>> Ustawiony dolny margines");
    }
    page_->SetMargins(topMargin_);
    // The body was printed with a top margin of 0, so row 0 marks the record's top margin only now
    // that the margins are set back.
    WINSETPRC(0, 40);
    WINDEVOUT(">>>Ustawiony górny margines"_cp852);
  }

 public:
  // The record's margins, given back to the page at its end.
  double topMargin_[4] = {0, 0, 0, 0};

 private:
  PrinterObject& printer_;
  Win_StdPrn* page_;
  int counter_ = 1;
  int cpi_ = 10;
};

}  // namespace

std::vector<std::string> rulerLines(int columns) {
  std::string tens, units;
  // Minus one differs from the first c / 10, so column 1 gets a "0"; after that a tens digit
  // appears only where it changes. For 12 columns the units read 123456789012, and the tens have 0
  // over column 1 and 1 over column 10. At column 100 the digit wraps to 0, and a width of 0 gives
  // two empty lines.
  int previous = -1;
  for (int c = 1; c <= columns; ++c) {
    tens += c / 10 != previous ? static_cast<char>('0' + (c / 10) % 10) : ' ';
    previous = c / 10;
    units += static_cast<char>('0' + c % 10);
  }
  return {tens, units};
}

void TSTDEVOUT(int n, const std::string& line) {
  // A density code written at the start of the row goes before the number, on the same row.
  if (WINPROW().value_or(-1) != n - 1) WINDEVPOS(n - 1, 0);
  WINDEVOUT(rt::PADL(std::to_string(n), 3, '0') + ") " + line);
}

void WINTSTPRNWIDTH(int& counter, int columns) {
  for (const std::string& line : rulerLines(columns)) {
    WINDEVPOS(counter - 1, 0);
    WINDEVOUT(line);
    ++counter;
  }
}

void WINTSTRPT() {
  PrinterOfRecord current;
  if (!WININITPRN()) return;
  rt::Scope scope;
  scope.declare("LS", rt::Value(1));
  scope.declare("LW", rt::Value(1));
  PrinterObject* printer = GETDEFPRINTER();
  const std::string device = SETDEVICE("PRINTER");
  TestPage page(*printer);
  if (auto* pagePrinter = dynamic_cast<Win_StdPrn*>(printer)) {
    // All four margins are copied before the top one is cleared, since TestPage::ending() sets
    // them back from this copy.
    std::copy(std::begin(pagePrinter->margins()), std::end(pagePrinter->margins()), page.topMargin_);
    const double noTop[4] = {page.topMargin_[0], page.topMargin_[1], 0, page.topMargin_[3]};
    pagePrinter->SetMargins(noTop);
  }
  STARTPRINTDOC("Strona testowa");
  // A failed start skips the body only; the document, the device and the printer are still wound
  // up below.
  if (!printerFailed()) page.print();
  ENDPRINTDOC();
  SETDEVICE(device);
  WINENDPRN();
}

void WINASSISTRPT(const std::string& name) {
  WINTSTRPT();
  PrinterOfRecord current;
  if (!WININITPRN()) return;
  auto* page = dynamic_cast<Win_StdPrn*>(GETDEFPRINTER());
  if (page == nullptr) {
    WINENDPRN();
    return;
  }
  double asked[4] = {1, static_cast<double>(page->MaxCol() + 1), 1, static_cast<double>(page->MaxRow() + 1)};
  const char* const prompts[] = {" Lewa kolumna: ", "Prawa kolumna: ", " Górny wiersz: "_cp852,
                                 " Dolny wiersz: "};
  rt::ArrayRef form = rt::Array::make();
  for (int i = 0; i < 4; ++i) {
    double* value = &asked[i];
    // Called with a number the block stores it, otherwise it only reads; it points into asked,
    // which must outlive the dialog.
    auto block = rt::makeBlock([value](rt::Args& a) {
      if (a.count() > 0 && a[0].isNumber()) *value = a[0].num();
      return rt::Value::number(*value);
    });
    form->add(rt::Value(ALERTGET(block, rt::Value("nAssist" + std::to_string(i)), "999", nullptr, nullptr,
                                 rt::Value(prompts[i]), {}, {}, {}, rt::Value(i), rt::Value(0))));
  }
  const bool answered =
      MYALERT(
          rt::Value("Proszę spojrzeć na wydruk strony testowej i podać numery kolumn,;oraz wierszy, które "
                    "są wyraźnie wydrukowane na stronie."_cp852),
          rt::Value(form)) == 1;
  if (answered) {
    const double cw = page->charWidth(), lh = page->lineHeight(), dpi = page->dpi();
    const double across = std::floor((page->pageWidth() + 1) / cw);
    const double down = std::floor((page->pageHeight() + 1) / lh);
    // A column or row count becomes millimetres, rounded up so that the margin covers the whole
    // unreadable strip. With 60 dots a column at 600 dpi, a first readable column of 3 gives 2 *
    // 60 / 600 * 25.4 = 5.08, so 6 mm. On the right, a pageWidth() of 4799 holds 80 columns, and a
    // last readable one of 78 also gives 6 mm.
    const double mm[4] = {
        std::ceil((asked[0] - 1) * cw / dpi * 25.4), std::ceil((across - asked[1]) * cw / dpi * 25.4),
        std::ceil((asked[2] - 1) * lh / dpi * 25.4), std::ceil((down - asked[3]) * lh / dpi * 25.4)};
    const char* const names[] = {" Lewy margines: ", "Prawy margines: ", "Górny margines: "_cp852,
                                 "Dolny margines: "};
    rt::ArrayRef shown = rt::Array::make();
    for (int i = 0; i < 4; ++i) {
      const std::string line = std::string(names[i]) + rt::TRANSFORM(rt::Value::number(mm[i]), "9999");
      // The text is captured by value because the button outlives this pass of the loop.
      shown->add(labelButton([line] { return line; }, i, 0)->self());
    }
    shown->add(
        BUTTONNEW(rt::Value("Zatwierdź"_cp852), {}, {}, rt::Value(5), rt::Value(0), kButtonOk)->self());
    shown->add(BUTTONCANCEL({}, {}, rt::Value(5), rt::Value(14))->self());
    if (MYALERT(rt::Value("Sugerowane wartości marginesów,;Po zatwierdzeniu proszę zignorować ewentualne "
                          "ostrzeżenia."_cp852),
                rt::Value(shown)) == 1) {
      // The record changes only here, after both dialogs were confirmed; fields 23 to 26 take
      // left, right, top and bottom in the order of mm.
      for (int i = 0; i < 4; ++i) PRNCONFGET(23 + i, rt::Value::number(mm[i]));
      WINREFRESHFONT(true, name, 4, 40, "LRTB");
    }
  }
  WINENDPRN();
}

void WINTSTFRM() {
  PrinterOfRecord current;
  // The form files are found whatever the letter case of their names.
  if (!os::exists("\\QZ\\INSTAL\\{frmtest.DBF")) {
    MYALERT(rt::Value("Brak testowego formularza \\QZ\\INSTAL\\{frmtest.DBF"));
    return;
  }
  // The check above returns before this switch, so the device needs restoring only on the path
  // that prints.
  const std::string device = SETDEVICE("PRINTER");
  W_FORM("\\QZ\\INSTAL\\frmtest");
  SETDEVICE(device);
}

}  // namespace kvor
