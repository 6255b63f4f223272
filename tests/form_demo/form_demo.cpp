// A form on the real terminal for the tmux test: a text field, a number with thousands
// separators, a check box, a drop-down list and the OK and Cancel buttons, read by the form reader
// with every field checked on confirmation.  When the form ends the values are written on the
// screen and a key ends the program.
#include <string>

#include "kvor/screen/buttons.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/drop_down.h"
#include "kvor/screen/forms.h"
#include "rt/codepage852.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "term/keys.h"
#include "term/terminal.h"
#include "term/tty/tty_backend.h"

namespace {

rt::BlockRef textVariable(std::string& variable) {
  return rt::makeBlock([&variable](rt::Args& a) {
    if (a.count() > 0) variable = a[0].text();
    return rt::Value(variable);
  });
}

rt::BlockRef valueVariable(rt::Value& variable) {
  return rt::makeBlock([&variable](rt::Args& a) {
    if (a.count() > 0) variable = a[0];
    return variable;
  });
}

}  // namespace

int main() {
  term::Terminal& t = term::installTerminal(std::make_unique<term::TtyBackend>());
  kvor::colourRoles() = kvor::defaultColourRoles();
  kvor::composeColourVariables(kvor::colourRoles());
  term::Screen& s = t.screen();
  s.setColour("W+/B,N/W");
  s.clearAll();
  s.print(0, 0, rt::utf8ToCp852("Formularz próbny"));

  std::string name(20, ' ');
  rt::Value amount(1500.0, 0);
  bool discount = false;
  rt::Value currency("PLN");
  rt::Value currencies = kvor::DDARNEW();
  for (const char* code : {"PLN", "EUR", "USD", "CHF"})
    kvor::DDARADD(currencies, rt::Value(code), rt::Value(code));
  rt::BlockRef currencyBlock = valueVariable(currency);

  auto nameField = kvor::ALERTGET(textVariable(name), rt::Value("NAZWA"), "@!", nullptr,
                                  rt::makeBlock([&name](rt::Args&) { return rt::Value(!rt::EMPTY(name)); }),
                                  rt::Value("Nazwa: "), rt::Value(" (wymagana)"), {}, {}, 2, 2);
  auto amountField = kvor::ALERTGET(valueVariable(amount), rt::Value("ILOSC"), "9,999,999", nullptr, nullptr,
                                    rt::Value(rt::utf8ToCp852("Ilość: ")), {}, {}, {}, 4, 2);
  auto discountBox = kvor::BUTTONNEW(
      rt::Value(rt::makeBlock([&discount](rt::Args&) { return rt::Value(discount ? "[X]" : "[ ]"); })),
      rt::Value(rt::makeBlock([&discount](rt::Args&) {
        discount = !discount;
        return rt::Value();
      })),
      rt::Value("RABAT"), 6, 2, kvor::kButtonCheck);
  auto currencyList = kvor::BUTTONNEW(rt::Value(rt::makeBlock([currencies, currencyBlock](rt::Args&) {
                                        return rt::Value(kvor::DDARDISPLAY(currencies, currencyBlock));
                                      })),
                                      rt::Value(rt::makeBlock([currencies, currencyBlock](rt::Args& a) {
                                        kvor::DDAREDIT(*std::dynamic_pointer_cast<ui::Get>(a[0].object()),
                                                       currencies, currencyBlock);
                                        return rt::Value();
                                      })),
                                      rt::Value("WALUTA"), 8, 10, kvor::kButtonDropDown);
  s.put(6, 6, "Rabat");
  s.put(8, 2, "Waluta:");
  auto ok = kvor::BUTTONOK({}, {}, 10, 2);
  auto cancel = kvor::BUTTONCANCEL({}, {}, 10, 9);

  bool updated =
      kvor::READMODAL({nameField, amountField, discountBox, currencyList, ok, cancel}, 0, 0, {}, true);
  bool escaped = t.keyboard().lastKey() == term::K_ESC;

  s.print(14, 0, "Nazwa=[" + rt::TRIM(name) + "]");
  s.print(15, 0, "Ilosc=" + rt::TRANSFORM(amount, "9999999"));
  s.print(16, 0, std::string("Rabat=") + (discount ? "T" : "N") + " Waluta=" + currency.text());
  s.print(17, 0, std::string("Koniec=") + (escaped ? "ESC" : "OK") + " Zmiany=" + (updated ? "T" : "N"));
  t.keyboard().inkey(0);
  return 0;
}
