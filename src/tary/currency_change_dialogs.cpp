// The base-currency change as the user sees it: the choice of the currency and of the steps, the
// progress lines and the report.  The conversion itself is currency_change.cpp's.
#include <string>
#include <vector>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/base/data_set_descriptor.h"
#include "kvor/base/error_texts.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/work_area_access.h"
#include "kvor/print/print_loop.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/buttons.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/regions.h"
#include "kvor/screen/title_lines.h"
#include "kvor/start/module_files.h"
#include "kvor/start/module_parameters.h"
#include "os/file.h"
#include "os/files.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/utf8_literal.h"
#include "rt/variables.h"
#include "tary/currency_change.h"
#include "tary/parameters.h"
#include "tary/pictures.h"

using namespace rt::cp852_literals;
using namespace rt::utf8_literals;

namespace tary {

namespace {

constexpr const char* kReportFile = "CEDENOM.prn";

std::string cp(std::string_view literal) { return std::string(literal); }

std::string base() { return rt::ALLTRIM(rt::Variables::get("MEMWAL").textOr()); }

// Changes the variable in memory only; TARYMEM.MEM is written by convertBaseCurrency.
void setBase(const std::string& code) {
  rt::Variables::assign("MEMWAL", rt::Value(code));
  USTPIC();
}

// Closes all three areas whichever of them are open, as the ways out of ZMIANAWAL leave different
// ones open.
void closeTables() {
  for (int area : {kCurrencies, kCodes, kPriceList}) kvor::KVORCLOSE(rt::Value(area));
}

// The currency's name from the register (table 15 open), else the built-in one.
std::string currencyName(const std::string& code) {
  db::WorkAreas& areas = kvor::workAreas();
  if (db::Table* t = areas.tableIn(kCurrencies)) {
    const uint32_t at = t->recNo();
    std::string name;
    // A register without an order or without the code falls through to the built-in name. The seek
    // moves the record, so it is put back either way.
    if (areas.orders(kCurrencies).count() > 0 && areas.orders(kCurrencies).seek(rt::Value(code)))
      name = std::string(t->get(t->fieldIndex("NAZWA")).textOr());
    t->goTo(at);
    if (!name.empty()) return name;
  }
  return rt::PADR(code == "ZLS" ? cp("Złoty stary"_cp852) : cp("Złoty nowy "_cp852), 20);
}

rt::Value alertForm(const std::vector<kvor::BGetRef>& buttons) {
  rt::ArrayRef items = rt::Array::make();
  for (const auto& b : buttons) items->add(b->self());
  return rt::Value(items);
}

// The radio pair "ZLS" / "ZLN"; the chosen code, "" after Esc.
std::string chooseCurrency() {
  // Shared by the caption and action blocks, so a caption drawn again shows the current choice.
  // Any base other than ZLS starts on ZLN.
  auto chosen = std::make_shared<std::string>(base() == "ZLS" ? "ZLS" : "ZLN");
  std::vector<kvor::BGetRef> buttons;
  const char* codes[] = {"ZLS", "ZLN"};
  for (int i = 0; i < 2; ++i) {
    const std::string code = codes[i];
    const std::string described = code + " " + currencyName(code);
    auto caption = rt::makeBlock([chosen, code, described](rt::Args&) {
      return rt::Value((*chosen == code ? cp("(■) "_cp852) : std::string("( ) ")) + described);
    });
    // Choosing one button must clear the mark of the other, so both are drawn again. The list is
    // captured by reference, which holds because the dialog gives its answer before this function
    // returns.
    auto action = rt::makeBlock([chosen, code, &buttons](rt::Args&) {
      *chosen = code;
      for (const auto& b : buttons) b->display();
      return rt::Value(true);
    });
    buttons.push_back(kvor::BUTTONNEW(rt::Value(caption), rt::Value(action), {}, rt::Value(i), rt::Value(10),
                                      kvor::kButtonRadio));
  }
  const rt::Value text(cp("Wybierz walutę podstawową cennika;(Spacja-wybór  Esc-rezygnacja)"_cp852));
  return kvor::MYALERT(text, alertForm(buttons)) == 1 ? *chosen : std::string();
}

// The four steps, all ticked; false after Esc.
bool chooseSteps(const std::string& opening, ConversionSteps& steps) {
  // The buttons write straight into the caller's steps, so after Esc these hold whatever was
  // ticked and must not be used. Unticking all four is accepted: then only the base currency
  // changes and no amount is converted.
  bool* ticks[] = {&steps.rates, &steps.transport, &steps.rounding, &steps.data};
  // In the order of ticks. The leading blanks bring each caption to 26 characters, which lines up
  // the boxes.
  const char* captions[] = {"      Kursy walut cennika ", "Stawki opłat za transport "_utf8,
                            "       Poziomy zaokrągleń "_utf8, "             Dane cennika "};
  std::vector<kvor::BGetRef> buttons;
  for (int i = 0; i < 4; ++i) {
    bool* tick = ticks[i];
    *tick = true;
    const std::string caption = rt::utf8ToCp852(captions[i]);
    auto shown =
        rt::makeBlock([tick, caption](rt::Args&) { return rt::Value(caption + (*tick ? "[X]" : "[ ]")); });
    auto toggle = rt::makeBlock([tick, i, &buttons](rt::Args&) {
      *tick = !*tick;
      buttons[size_t(i)]->display();
      return rt::Value(true);
    });
    buttons.push_back(kvor::BUTTONNEW(rt::Value(shown), rt::Value(toggle), {}, rt::Value(i), rt::Value(0),
                                      kvor::kButtonCheck));
  }
  const rt::Value text(opening + cp("Należy przeliczyć dane w bazach;"_cp852) +
                       cp("Wybierz etapy przeliczeń;(Spacja-przełącza   Esc-rezygnacja)"_cp852));
  return kvor::MYALERT(text, alertForm(buttons)) == 1;
}

// Only what a ticked step needs is taken exclusively; the price list without its indexes.
bool openExclusively(const ConversionSteps& steps) {
  // ZMIANAWAL has this table open for the currency names, and it has to be let go before it is
  // taken exclusively. The chain below stops at the first table refused; those already taken are
  // closed by ZMIANAWAL.
  kvor::KVORCLOSE(rt::Value(kCurrencies));
  return (!steps.rates || kvor::KVOROPEN(kCurrencies, {}, "X")) &&
         (!steps.transport || kvor::KVOROPEN(kCodes, {}, "X")) &&
         (!steps.priceList() || kvor::KVOROPEN(kPriceList, {}, "XN"));
}

// Looks at deleted records too, as planTransport does. Without the codes table open the answer is
// false, which reportSteps ignores when the transport step was not ticked.
bool hasTransportRates() {
  db::Table* t = kvor::workAreas().tableIn(kCodes);
  if (!t) return false;
  const int kod = t->fieldIndex("KOD");
  for (uint32_t r = 1; kod >= 0 && r <= t->recCount(); ++r) {
    t->goTo(r);
    if (std::string(t->get(kod).textOr()).starts_with("T")) return true;
  }
  return false;
}

// The progress lines in the window: a step is announced on the current row, and its outcome
// overwrites it and is kept for the report.
class Progress {
 public:
  // Padding to 55 characters wipes the rest of a longer text left on the row. The row does not
  // advance, so the next line replaces this one.
  void PISZKOM0(const std::string& text) { kvor::scr().print(row_, 15, rt::PADR(text, 55)); }
  void PISZKOM(const std::string& text) {
    PISZKOM0(text);
    kept_.push_back(text);
    ++row_;
  }
  // Four outcome lines from row 7 leave this at 11, where makeReport places its message.
  int row() const { return row_; }
  const std::vector<std::string>& kept() const { return kept_; }

 private:
  int row_ = 7;                    // the row of the next line
  std::vector<std::string> kept_;  // the outcome lines, for the report
};

// Both parts give "zaokrągleń oraz danych cennika "; neither gives an empty string, which
// runChange takes as nothing to announce. The closing blank lets a following word be appended
// directly.
std::string priceListStepName(const ConversionSteps& steps) {
  std::string name;
  if (steps.rounding) name += cp("zaokrągleń "_cp852);
  if (steps.rounding && steps.data) name += "oraz ";
  if (steps.data) name += "danych cennika ";
  return name;
}

// The outcome lines of a change that was done.
void reportSteps(Progress& progress, const ConversionSteps& steps, bool transportRates,
                 const std::string& newBase) {
  const std::string rates = cp("Przeliczenie kursów walut cennika "_cp852);
  progress.PISZKOM(rates + (steps.rates ? " wykonane" : cp("pominięte"_cp852)));
  // An unticked step is reported as skipped whether or not rates exist; missing rates are reported
  // only for a ticked one.
  const std::string transport = "Przeliczenie stawek za transport ";
  if (steps.transport && !transportRates)
    progress.PISZKOM("Brak stawek za transport          ");
  else
    progress.PISZKOM(transport + (steps.transport ? "wykonane" : cp("pominięte"_cp852)));
  progress.PISZKOM("Przeliczenie " + priceListStepName(steps) +
                   (steps.priceList() ? "wykonane" : cp("pominięte"_cp852)));
  progress.PISZKOM(cp("Zapisano nową walutę podstawową cennika (Złoty "_cp852) +
                   (newBase == "ZLS" ? "stary" : "nowy") + ")");
}

// Whether the report file can be written here; the DOS code of the failure otherwise.
int SPRZBIOR(const std::string& name) {
  // Creates the file and erases it again, so an earlier file of that name is lost.
  rt::CallFrame frame("SPRZBIOR");
  os::Result<os::File> made = os::File::create(name);
  if (!made.ok()) return made.error;
  (void)made.value.close();
  os::eraseFile(name);
  // If the erase left the file in place, opening it for writing decides whether the report can
  // still go there.
  if (!os::exists(name)) return 0;
  os::Result<os::File> opened = os::File::open(name, os::Access::Write);
  return opened.ok() ? 0 : opened.error;
}

// A failed probe does not stop the report: it is then made without a file name, and the message
// tells the user to send it to the printer.
void makeReport(const Progress& progress) {
  const std::string name = kReportFile;
  os::eraseFile(name);
  const int error = SPRZBIOR(name);
  if (error)
    kvor::MYALERT(rt::Value(cp("Błąd dostępu do zbioru: "_cp852) + name + ";" + kvor::ERRDOSDESC(error)));
  const std::string text =
      error
          ? cp("Przeprowadzono przeliczenie danych cennika.;Raport z denominacji nie został zapisany do "
               "zbioru.;Po naciśnięciu klawisza należy skierować go na drukarkę."_cp852)
          : cp("Przeprowadzono przeliczenie danych cennika.;Raport z przeliczenia znajdzie się w zbiorze "_cp852) +
                name + ";" + cp("Po naciśnięciu klawisza będzie go można;"_cp852) +
                cp("obejrzeć na ekranie lub wydrukować."_cp852);
  kvor::AlertOptions options;
  options.row = progress.row();
  options.column = 7;
  kvor::MYALERT(rt::Value(text), {}, options);
  const std::vector<std::string> lines = progress.kept();
  kvor::TMPREPORT([lines] { return MYINSERT(lines); }, {}, error ? std::string() : name);
}

// Steps 5 on: the tables taken, the change made and reported; false when it was refused.
bool runChange(const ConversionSteps& steps, const std::string& oldBase, const std::string& newBase) {
  // On a refusal the user has been told and tables may still be open; closing them and putting the
  // old base back is left to ZMIANAWAL.
  if (!openExclusively(steps)) {
    kvor::MYALERT(rt::Value(cp("Przeliczenia nie są możliwe"_cp852)));
    return false;
  }
  kvor::WINDOW(5, 11, 20, 70, rt::Value(1));
  Progress progress;
  const std::string name = priceListStepName(steps);
  if (!name.empty()) progress.PISZKOM0("Kontrola " + name + "...");
  const bool transportRates = hasTransportRates();
  if (!convertBaseCurrency(steps, oldBase, newBase)) return false;
  reportSteps(progress, steps, transportRates, newBase);
  // The exclusive hold ends before the report, which waits for the user.
  closeTables();
  makeReport(progress);
  return true;
}

}  // namespace

void ZMIANAWAL() {
  rt::CallFrame frame("ZMIANAWAL");
  kvor::RAMA0(rt::Value("Zmiana waluty podstawowej Cennika"));
  // A change still in its journal would be overwritten by the next one, whose amounts would then be
  // converted twice.
  if (os::exists(currencyJournalPath())) {
    // Drops the leading ";", which separates lines and would put an empty one on top.
    kvor::MYALERT(rt::Value(pendingChangeText().substr(1)));
    return;
  }
  if (!kvor::KVOROPEN(kCurrencies)) {
    kvor::MYALERT(rt::Value(cp("Brak dostępu do rejestru walut"_cp852)));
    return;
  }
  // Comes before base(), so that the old base is taken after the saved parameters have been read.
  if (os::exists(kvor::PATHMEM(kPriceListClass))) kvor::READCONFIG(kPriceListClass, kvor::SETDRVRTAKE());
  const std::string oldBase = base();
  const std::string newBase = chooseCurrency();
  if (newBase.empty()) {
    closeTables();
    setBase(oldBase);
    return;
  }
  // Set before the change is confirmed, so each later way out other than a completed change has to
  // restore oldBase.
  setBase(newBase);
  const std::string opening = cp("Wybrana waluta - "_cp852) + rt::ALLTRIM(currencyName(newBase)) + ";";
  ConversionSteps steps;
  if (newBase == oldBase) {
    kvor::MYALERT(rt::Value(opening + "(Nie zmieniono waluty)"));
  } else if (!chooseSteps(opening, steps)) {
    kvor::MYALERT(rt::Value(cp("Rezygnacja z przeliczeń"_cp852)));
  } else if (runChange(steps, oldBase, newBase)) {
    // runChange has already closed the tables, and the new base stays.
    return;
  }
  closeTables();
  setBase(oldBase);
}

}  // namespace tary
