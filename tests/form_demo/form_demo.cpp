// A form on the real terminal for the tmux test: a text field, a number with thousands
// separators, a check box, a drop-down list, a drop-down over a small table of units, a combo box
// over the same table and the OK and Cancel buttons, read by the form reader with every field
// checked on confirmation.  The table lives in a temporary folder made the drive's root.  When the
// form ends the values are written on the screen and a key ends the program.
#include <string>

#include "db/table.h"
#include "kvor/data/opener.h"
#include "kvor/data/table_definition.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/combo_boxes.h"
#include "kvor/screen/buttons.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/drop_down.h"
#include "kvor/screen/forms.h"
#include "os/directory.h"
#include "os/path_mapper.h"
#include "rt/codepage852.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "support/demo_root.h"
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

rt::Value field(size_t n) {
  return rt::Value(rt::makeBlock([n](rt::Args&) { return kvor::workAreas().current().get(n); }));
}

// The units table JM (KOD, NAZWA) indexed by KOD, in area 1 of a fresh drive root; false when it
// cannot be made.
bool openUnits(const std::string& root) {
  os::setRoot(root);
  if (os::makeDirectory("\\DATA") != 0) return false;
  db::Table::create("\\DATA\\JM.DBF", {{"KOD", 'C', 3, 0}, {"NAZWA", 'C', 10, 0}});
  {
    auto t = db::Table::open("\\DATA\\JM.DBF", db::OpenOptions{false, false});
    for (auto [code, name] :
         {std::pair{"SZT", "sztuki"}, {"KG", "kilogramy"}, {"M", "metry"}, {"L", "litry"}}) {
      if (!t->appendBlank()) return false;
      t->put(0, rt::Value(code));
      t->put(1, rt::Value(name));
    }
    t->close();
  }
  kvor::TableDefinition d;
  d.number = 1;
  d.alias = "JM";
  d.directory = "\\DATA\\";
  d.dbf = "JM.DBF";
  d.indexes = {{"JM.NTX", "KOD"}};
  d.fields = {{"KOD", 'C', 3, 0}, {"NAZWA", 'C', 10, 0}};
  if (!kvor::DBFOPEN(d)) return false;
  kvor::workAreas().select(1);
  return true;
}

}  // namespace

int main() {
  const kvor_test::DemoRoot demoRoot("kvor-form-demo");
  if (demoRoot.dir().empty()) return 2;
  const std::string& root = demoRoot.dir();
  if (!openUnits(root)) return 2;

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
  // The unit from a drop-down over the table; the purchase unit typed into a combo box, which takes
  // only a unit of the table and shows its name after the separator.
  rt::Value unit("SZT");
  rt::Value unitBlock(valueVariable(unit));
  auto unitList =
      kvor::BUTTONNEW(rt::Value(rt::makeBlock([unitBlock](rt::Args&) {
                        return rt::Value(kvor::DDDBDISPLAY(unitBlock, field(0), field(1), rt::Value(1),
                                                           rt::Value(1), rt::Value("")));
                      })),
                      rt::Value(rt::makeBlock([unitBlock](rt::Args& a) {
                        kvor::DDDBEDIT(*std::dynamic_pointer_cast<ui::Get>(a[0].object()), unitBlock,
                                       field(0), field(1), rt::Value(1), rt::Value(1), rt::Value(""));
                        return rt::Value();
                      })),
                      rt::Value("JEDNOSTKA"), 10, 14, kvor::kButtonDropDown);
  rt::Value purchase("SZT");
  kvor::TableCombo combo;
  combo.valueBlock = rt::Value(valueVariable(purchase));
  combo.keyBlock = combo.textBlock = field(0);
  combo.order = combo.secondOrder = rt::Value(1);
  combo.descriptionBlock = field(1);
  combo.fieldName = rt::Value("ZAKUP");
  combo.browseColumns = rt::arrayOf({rt::arrayOf({rt::Value("Kod"), rt::Value("KOD")}),
                                     rt::arrayOf({rt::Value("Nazwa"), rt::Value("NAZWA")})});
  combo.mustExist = true;
  auto purchaseCombo = kvor::BUTTONNEW(
      rt::Value(rt::makeBlock([combo](rt::Args&) { return rt::Value(kvor::CBDBDISPLAY(combo)); })),
      rt::Value(rt::makeBlock([combo](rt::Args& a) {
        return rt::Value(kvor::CBDBEDIT(*std::dynamic_pointer_cast<ui::Get>(a[0].object()), combo));
      })),
      rt::Value("ZAKUP"), 12, 16, kvor::kButtonCombo, nullptr, nullptr, {}, {}, rt::Value("@!"));
  s.put(6, 6, "Rabat");
  s.put(8, 2, "Waluta:");
  s.put(10, 2, "Jednostka:");
  s.put(12, 2, "Jedn. zakupu:");
  auto ok = kvor::BUTTONOK({}, {}, 14, 2);
  auto cancel = kvor::BUTTONCANCEL({}, {}, 14, 9);

  bool updated = kvor::READMODAL(
      {nameField, amountField, discountBox, currencyList, unitList, purchaseCombo, ok, cancel}, 0, 0, {},
      true);
  bool escaped = t.keyboard().lastKey() == term::K_ESC;

  s.print(16, 0, "Nazwa=[" + rt::TRIM(name) + "]");
  s.print(17, 0, "Ilosc=" + rt::TRANSFORM(amount, "9999999"));
  s.print(18, 0, std::string("Rabat=") + (discount ? "T" : "N") + " Waluta=" + currency.text());
  s.print(19, 0, "Jm=[" + rt::TRIM(unit.text()) + "] Jz=[" + rt::TRIM(purchase.text()) + "]");
  s.print(20, 0, std::string("Koniec=") + (escaped ? "ESC" : "OK") + " Zmiany=" + (updated ? "T" : "N"));
  t.keyboard().inkey(0);
  return 0;
}
