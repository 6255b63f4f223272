// A register over a small price table on the real terminal, for the tmux test that drives it as a
// user would: the table (code, name) is laid out in the directory given as the argument when it is
// missing; "Szukaj" opens a pick list with letter search; append and update edit the record in a
// form on its row; "Zakończ" or Esc ends the program.  The second argument chooses another demo:
// "szukaj" runs the search dialog over a goods table; "grupa" makes the register the first of a
// group of two (prices F5, product groups F6) with the hot key F8 and the actions menu as "F-spec";
// "menu" runs the register with a menu bar, whose "F-Spec" starts the product groups in a window of
// their own; "marks FILE" runs the multi-select pick list over the table, then the text viewer over the file;
// "form FILE" runs a header/items form over a table of documents and their items, whose "Wydrukuj"
// prints the items into FILE ("Zbiór") or the viewer ("Ekran").
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "db/index_create.h"
#include "db/order_list.h"
#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/data_routines.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/print/device_output.h"
#include "kvor/print/printer_handoff.h"
#include "kvor/print/printer_record.h"
#include "kvor/registers/engine.h"
#include "kvor/registers/form_engine.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/pick_lists.h"
#include "kvor/registers/register_groups.h"
#include "kvor/registers/register_list.h"
#include "kvor/registers/register_routines.h"
#include "kvor/registers/search_dialog.h"
#include "kvor/registers/table_list.h"
#include "kvor/registers/text_viewer.h"
#include "kvor/registers/windowed_registers.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "kvor/start/help.h"
#include "os/files.h"
#include "os/path_mapper.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "term/terminal.h"
#include "term/tty/tty_backend.h"
#include "ui/get.h"

namespace {

using namespace rt::cp852_literals;

db::Table& prices() { return kvor::workAreas().current(); }

void layOutTable() {
  if (os::exists("\\CE.DBF")) return;
  db::Table::create("\\CE.DBF", {{"SWW", 'C', 6, 0}, {"NAZWA", 'C', 20, 0}});
  auto t = db::Table::open("\\CE.DBF", {.shared = false});
  const char* rows[][2] = {{"A01", "Jabłka"}, {"A02", "Gruszki"}, {"B01", "Buraki"},  {"B02", "Brukselka"},
                           {"B03", "Bób"},    {"C01", "Cebula"},  {"C02", "Czosnek"}, {"D01", "Daktyle"}};
  for (auto& r : rows) {
    if (!t->appendBlank()) throw std::runtime_error("the demo table refused a record");
    t->put(0, rt::Value(r[0]));
    t->put(1, rt::Value(rt::utf8ToCp852(r[1])));
  }
  t->commit();
}

ui::GetRef field(int row, int col, const std::string& name, const std::string& picture) {
  auto block = std::make_shared<rt::NativeBlock>([name](rt::Args& a) {
    if (a.count() > 0) rt::Variables::assign(name, a[0]);
    return rt::Variables::get(name);
  });
  return std::make_shared<ui::Get>(row, col, block, name, picture);
}

void defineCallbacks() {
  rt::defineRoutine("DS_T", [](rt::Args& a) {
    kvor::scr().put(static_cast<int>(a[0].num()), kvor::listInt("X_KP") + 1,
                    prices().get(0).text() + " " + prices().get(1).text());
    return rt::Value();
  });
  rt::defineRoutine("NAGT", [](rt::Args&) {
    kvor::scr().put(4, 3, "Kod    Nazwa");
    return rt::Value();
  });
  rt::defineRoutine("STR_T", [](rt::Args&) { return rt::Value(); });
  rt::defineRoutine("US_T", [](rt::Args&) {
    rt::Variables::assign("mSWW", prices().get(0));
    rt::Variables::assign("mNAZWA", prices().get(1));
    return rt::Value();
  });
  rt::defineRoutine("GT_T", [](rt::Args& a) {
    const int row = static_cast<int>(a[0].num());
    std::vector<ui::GetRef> fields;
    if (a[1].textOr() == "D") fields.push_back(field(row, 3, "mSWW", "@!"));
    fields.push_back(field(row, 10, "mNAZWA", "@X"));
    kvor::READMODAL(fields);
    return rt::Value();
  });
  rt::defineRoutine(
      "SP_T", [](rt::Args&) { return rt::Value(!rt::TRIM(rt::Variables::get("mSWW").textOr()).empty()); });
  rt::defineRoutine("RP_T", [](rt::Args&) {
    prices().put(0, rt::Variables::get("mSWW"));
    prices().put(1, rt::Variables::get("mNAZWA"));
    return rt::Value();
  });
  rt::defineRoutine("KAS_T", [](rt::Args&) { return rt::Value(true); });
  // The search: a framed pick list of the table with letter search; the chosen record becomes current.
  rt::defineRoutine("DS_W", [](rt::Args& a) {
    kvor::scr().put(static_cast<int>(a[0].num()), kvor::listInt("X_KP"),
                    rt::PADR(prices().get(0).text() + " " + prices().get(1).text(), 27));
    return rt::Value();
  });
  rt::defineRoutine("SZUKT", [](rt::Args&) {
    const uint32_t before = prices().recNo();
    kvor::ListOptions o;
    o.letterSearch = rt::Value(true);
    o.searchLength = rt::Value(6);
    o.heading = rt::Value("Wybierz towar");
    if (kvor::EWIDTAB(8, 40, 15, 66, rt::Value(""), {}, "W", o) != 1) prices().goTo(before);
    return rt::Value();
  });
}

// --- the search dialog: the command-line mode "szukaj" ---
// A goods table whose names hold quotes and brackets; the dialog chooses a record by name (a
// value, with wildcards) or by a price range, in a second copy of the table, and the found record
// is shown on row 22 until the dialog is left by Esc.

db::Table& goods() { return kvor::workAreas().current(); }

void layOutGoods() {
  if (os::exists("\\TW.DBF")) return;
  db::Table::create("\\TW.DBF", {{"KOD", 'C', 6, 0}, {"NAZWA", 'C', 30, 0}, {"CENA", 'N', 10, 2}});
  auto t = db::Table::open("\\TW.DBF", {.shared = false});
  struct Row {
    const char* code;
    const char* name;
    double price;
  };
  const Row rows[] = {{"K01", "Olej \"Kujawski\"", 7.49},
                      {"K02", "Sok O'Hara", 3.2},
                      {"K03", "Mąka [typ 500]", 2.85},
                      {"K04", "Cukier", 4.1},
                      {"K05", "Kawa", 19.9},
                      {"K06", "Herbata", 6.5}};
  for (const Row& r : rows) {
    if (!t->appendBlank()) throw std::runtime_error("the demo table refused a record");
    t->put(0, rt::Value(r.code));
    t->put(1, rt::Value(rt::utf8ToCp852(r.name)));
    t->put(2, rt::Value(r.price, 2));
  }
  t->commit();
}

// --- the register group ---

void layOutGroups() {
  if (os::exists("\\GR.DBF")) return;
  db::Table::create("\\GR.DBF", {{"SWW", 'C', 6, 0}, {"NAZWA", 'C', 20, 0}});
  auto t = db::Table::open("\\GR.DBF", {.shared = false});
  const char* rows[][2] = {{"OW", "Owoce"}, {"WA", "Warzywa"}, {"PR", "Przyprawy"}, {"OR", "Orzechy"}};
  for (auto& r : rows) {
    if (!t->appendBlank()) throw std::runtime_error("the demo table refused a record");
    t->put(0, rt::Value(r[0]));
    t->put(1, rt::Value(rt::utf8ToCp852(r[1])));
  }
  t->commit();
}

kvor::BGetRef searchField(int row, const std::string& name, const std::string& prompt, const rt::Value& value,
                          const std::string& picture) {
  rt::Variables::assign(name, value);
  auto block = rt::makeBlock([name](rt::Args& a) {
    if (a.count() > 0) rt::Variables::assign(name, a[0]);
    return rt::Variables::get(name);
  });
  kvor::BGetRef f = kvor::GETNEW(row, 1, block, name, picture);
  kvor::GETCARGOPREPARE(*f, {}, rt::Value(rt::utf8ToCp852(prompt)));
  return f;
}

int runSearchDemo() {
  layOutGoods();
  if (!kvor::workAreas().use(2, "\\TW.DBF", "TW", {.shared = true})) return 1;
  for (const char* key : {"KOD", "NAZWA", "CENA"}) {
    db::IndexSpec request;
    request.path = std::string("\\TW") + key[0] + ".NTX";
    request.keyText = key;
    db::createIndex(kvor::workAreas().orders(2), request);
  }
  kvor::workAreas().orders(2).setOrder(1);
  auto text = [](const char* s) { return rt::Value(rt::utf8ToCp852(s)); };
  kvor::SearchRequest r;
  r.fields = {searchField(1, "cNAZWA", "Nazwa      ", rt::Value(std::string(30, ' ')), "@S30"),
              searchField(2, "nCENAOD", "Cena od    ", rt::Value(0.0, 2), "9999.99"),
              searchField(3, "nCENADO", "Cena do    ", rt::Value(0.0, 2), "9999.99")};
  auto entry = [](const char* expression, int order, bool rangeStart) {
    return rt::arrayOf({rt::Value(expression), rt::Value(order), rt::Value(rangeStart), rt::Value(1)});
  };
  r.entries = rt::arrayOf({entry("NAZWA", 2, false), entry("CENA", 3, true), entry("CENA", 3, false)});
  r.orderings = rt::arrayOf({rt::arrayOf({text("Kod"), text("Nazwa"), text("Cena")}),
                             rt::arrayOf({rt::Value(1), rt::Value(2), rt::Value(3)}), rt::Value(1)});
  r.orderingKeys = rt::arrayOf({rt::Value("KOD"), rt::Value("NAZWA"), rt::Value("CENA")});
  r.columns = rt::arrayOf({rt::arrayOf({text("Kod"), rt::Value("TW->KOD"), rt::Value("")}),
                           rt::arrayOf({text("Nazwa"), rt::Value("TW->NAZWA"), rt::Value("")}),
                           rt::arrayOf({text("Cena"), rt::Value("TW->CENA"), rt::Value("9999.99")})});
  r.secondArea = true;
  kvor::scr().put(0, 0, "Cennik - demo wyszukiwania");
  rt::Value ordering(1);
  for (;;) {
    rt::Value description;
    if (!kvor::SZUKAJ_OG(r, description, ordering)) break;
    kvor::scr().put(22, 0,
                    rt::PADR("Znaleziono: " + goods().get(0).text() + " " + rt::TRIM(goods().get(1).text()) +
                                 " " + rt::ALLTRIM(rt::STR(goods().get(2))),
                             80));
  }
  kvor::workAreas().closeAllExcept({});
  term::removeTerminal();
  return 0;
}

// The register of an area under its title; F8 and the actions menu as "F-spec" come with it.
rt::Value groupRegister(int area, const std::string& code, const std::string& title) {
  return rt::Value(rt::makeBlock([area, code, title](rt::Args&) {
    kvor::HKEYADD(rt::Value(-7), rt::Value(rt::makeBlock([](rt::Args&) {
                    kvor::MYALERT(rt::Value("Informacja;;" + rt::TRIM(prices().get(0).text()) + " " +
                                            rt::TRIM(prices().get(1).text())));
                    return rt::Value();
                  })),
                  rt::Value("Informacja"));
    rt::Scope scope;
    scope.declare("FUNSPECX",
                  rt::Value(rt::makeBlock([](rt::Args&) { return rt::Value(kvor::EWGRMACTIONS()); })));
    kvor::scr().put(3, 3, rt::PADR("Ewidencja: " + rt::utf8ToCp852(title), 37));
    kvor::scr().put(22, 3, "F5-Cennik  F6-Grupy  F8-Informacja  F-spec: akcje");
    kvor::RegisterSetup setup;
    setup.area = area;
    setup.code = code;
    kvor::EWIDENGR(5, 2, 20, 40, setup);
    return rt::Value();
  }));
}

// The product groups in area 2, with the callbacks of the price register.
bool openGroups() {
  layOutGroups();
  if (!kvor::workAreas().use(2, "\\GR.DBF", "GR", {.shared = true})) return false;
  db::IndexSpec request;
  request.path = "\\GR.NTX";
  request.keyText = "SWW";
  db::createIndex(kvor::workAreas().orders(2), request);
  rt::defineRoutine("DS_G", rt::findRoutine("DS_T")->fn);
  rt::defineRoutine("NAGG", rt::findRoutine("NAGT")->fn);
  rt::defineRoutine("STR_G", rt::findRoutine("STR_T")->fn);
  rt::Variables::assign("S", rt::Value("KvorPlus"));
  return true;
}

int runGroup() {
  if (!openGroups()) return 1;
  kvor::EWGRADD(rt::Value(-4), groupRegister(1, "T", "Cennik"), rt::Value("Cennik"));
  kvor::EWGRADD(rt::Value(-5), groupRegister(2, "G", "Grupy towarów"), rt::Value("Grupy"));
  kvor::EWGRDO(rt::Value(-4));
  kvor::workAreas().closeAllExcept({});
  term::removeTerminal();
  return 0;
}

// The price register with a menu bar: its letters and clicks run the actions; "F-Spec" drops down
// the hot key F8 and the product groups, which start in a window of their own over the prices.
int runMenuBar() {
  if (!openGroups()) return 1;
  // The users table the program keeps open from the login on; a register window uses it.
  if (!os::exists("\\UZYTK.DBF")) db::Table::create("\\UZYTK.DBF", {{"ID", 'C', 8, 0}});
  if (!kvor::workAreas().use(3, "\\UZYTK.DBF", "UZ", {.shared = true})) return 1;
  kvor::workAreas().select(1);
  rt::Variables::assign("FLAGMTEWID", rt::Value(true));
  kvor::HKEYADD(rt::Value(-7), rt::Value(rt::makeBlock([](rt::Args&) {
                  kvor::MYALERT(rt::Value("Informacja;;" + rt::TRIM(prices().get(0).text()) + " " +
                                          rt::TRIM(prices().get(1).text())));
                  return rt::Value();
                })),
                rt::Value("Informacja"));
  kvor::EWGRADD(rt::Value(-5), rt::Value(rt::makeBlock([](rt::Args&) {
                  kvor::scr().put(0, 2, "Ewidencja: Grupy towarów"_cp852);
                  kvor::RegisterSetup setup;
                  setup.area = 2;
                  setup.code = "G";
                  kvor::EWIDENGR(5, 2, 20, 40, setup);
                  return rt::Value();
                })),
                rt::Value("Grupy towarów"_cp852));
  kvor::scr().put(3, 3, "Ewidencja: Cennik");
  kvor::RegisterSetup setup;
  setup.area = 1;
  setup.code = "T";
  kvor::MTAEWIDENGR(5, 2, 20, 40, setup);
  kvor::scr().put(22, 3,
                  rt::PADR("Obszar " + std::to_string(kvor::workAreas().selected()) + ", rekord " +
                               std::to_string(prices().recNo()) + ", " + rt::TRIM(prices().get(0).text()),
                           40));
  kvor::keys().waitEvent(0);
  kvor::workAreas().closeAllExcept({});
  term::removeTerminal();
  return 0;
}

// --- the header/items form: the command-line mode "form" ---
// Documents DOK (NR, OPIS) in area 41 and their items POZ (NR, POZ, NAZWA, ILOSC) in area 42, both
// opened by number as the program's tables are.

constexpr int kDocuments = 41, kItems = 42;

void layOutDocuments() {
  if (os::exists("\\DOK.DBF")) return;
  db::Table::create("\\DOK.DBF", {{"NR", 'C', 3, 0}, {"OPIS", 'C', 20, 0}});
  db::Table::create("\\POZ.DBF",
                    {{"NR", 'C', 3, 0}, {"POZ", 'C', 2, 0}, {"NAZWA", 'C', 15, 0}, {"ILOSC", 'N', 5, 0}});
  auto d = db::Table::open("\\DOK.DBF", {.shared = false});
  for (auto [nr, opis] : {std::pair{"001", "Dostawa owoców"}, {"002", "Dostawa warzyw"}, {"003", "Zwrot"}}) {
    if (!d->appendBlank()) throw std::runtime_error("the demo table refused a record");
    d->put(0, rt::Value(nr));
    d->put(1, rt::Value(rt::utf8ToCp852(opis)));
  }
  d->commit();
  auto i = db::Table::open("\\POZ.DBF", {.shared = false});
  struct Item {
    const char *nr, *poz, *nazwa;
    int ilosc;
  };
  for (const Item& r :
       {Item{"001", "01", "Jabłka", 10}, Item{"001", "02", "Gruszki", 5}, Item{"001", "03", "Śliwki", 7},
        Item{"002", "01", "Buraki", 20}, Item{"002", "02", "Cebula", 8}, Item{"003", "01", "Daktyle", 1}}) {
    if (!i->appendBlank()) throw std::runtime_error("the demo table refused a record");
    i->put(0, rt::Value(r.nr));
    i->put(1, rt::Value(r.poz));
    i->put(2, rt::Value(rt::utf8ToCp852(r.nazwa)));
    i->put(3, rt::Value(r.ilosc, 0));
  }
  i->commit();
}

std::optional<kvor::TableDefinition> documentTables(int number) {
  kvor::TableDefinition d;
  d.number = number;
  d.defaultDirectory = "\\";
  if (number == kDocuments) {
    d.alias = "DOK";
    d.dbf = "DOK.DBF";
    d.indexes = {{"DOK.NTX", "NR"}};
    d.fields = {{"NR", 'C', 3, 0}, {"OPIS", 'C', 20, 0}};
    return d;
  }
  if (number == kItems) {
    d.alias = "POZ";
    d.dbf = "POZ.DBF";
    d.indexes = {{"POZ.NTX", "NR+POZ"}};
    d.fields = {{"NR", 'C', 3, 0}, {"POZ", 'C', 2, 0}, {"NAZWA", 'C', 15, 0}, {"ILOSC", 'N', 5, 0}};
    return d;
  }
  return std::nullopt;
}

// A field of the form: its value block reads the field of the record shown or printed.
rt::Value formField(const char* name, int row, int column, const char* label, const rt::Value& picture = {}) {
  const std::string field = name;
  rt::Value value(rt::makeBlock([field](rt::Args&) {
    db::Table& t = kvor::workAreas().current();
    return t.get(t.fieldIndex(field));
  }));
  return rt::Value(rt::Array::of({rt::Value(), value, rt::Value(), rt::Value(label), picture, rt::Value(row),
                                  rt::Value(column), rt::Value(name), rt::Value(), rt::Value()}));
}

// The printer record of a raw printer 80 columns wide whose output goes into a file: "Zbiór" prints
// into `file`, the preview into its own temporary file.
void printInto(const std::string& file) {
  kvor::PRNCONFSG(kvor::newPrinterRecord());
  kvor::WINCHNG2FILE();
  kvor::PRNCONFGET(3, rt::Value(66));
  kvor::PRNCONFGET(4, rt::Value(80));
  kvor::PRNCONFGET(22, rt::Value(1));
  kvor::PrinterHandOff& h = kvor::printerHandOff();
  h.openPrinter = [] { return true; };
  h.closePrinter = [] {};
  h.askPrintFile = [file] {
    kvor::PRNCONFGET(1, rt::Value(file));
    return true;
  };
  h.selectTarget = [](const std::string& name, bool) {
    kvor::PRNCONFGET(1, rt::Value(name));
    return true;
  };
}

int runForm(const std::string& printFile) {
  layOutDocuments();
  // The module's own tables give way to the demo's.
  kvor::registerDataRoutines();
  kvor::setDefinitionBuilder("KV_CENNIK", documentTables);
  printInto(printFile);
  kvor::scr().clearAll();
  kvor::scr().put(0, 0, "Dokumenty - demo formularza");
  kvor::scr().put(7, 3, "Poz Nazwa           Ilość"_cp852);
  // The items follow the header on the screen, and "Wydrukuj" prints the items of the document.
  kvor::BLCHANGE(rt::Value(4),
                 rt::Value(rt::Array::of({rt::Value(), rt::Value(), rt::Value(rt::makeBlock([](rt::Args&) {
                                            kvor::SETREFRESH(rt::Value(true));
                                            kvor::SETSTDPRINT(rt::Value(true));
                                            return rt::Value();
                                          }))})));
  // NR is not shown: a new item takes it from the item it starts as a copy of.
  kvor::SETPCARGO(rt::Value(
      rt::Array::of({formField("NR", 0, 0, ""), formField("POZ", 0, 3, ""), formField("NAZWA", 0, 7, ""),
                     formField("ILOSC", 0, 23, "", rt::Value("99999"))})));
  kvor::SETNCARGO(
      rt::Value(rt::Array::of({formField("NR", 4, 2, "Nr: "), formField("OPIS", 5, 2, "Opis: ")})));
  std::vector<rt::Value> a(24);
  a[0] = rt::Value(8);
  a[1] = rt::Value(1);
  a[2] = rt::Value(19);
  a[3] = rt::Value(40);
  a[4] = rt::Value(kItems);
  a[5] = rt::Value(1);
  a[6] = rt::Value("DOK->NR");
  a[8] = rt::Value(1);
  a[11] = rt::Value(4);
  a[12] = rt::Value(1);
  a[13] = rt::Value(5);
  a[14] = rt::Value(40);
  a[15] = rt::Value(kDocuments);
  a[16] = rt::Value(1);
  a[17] = rt::Value(".T.");
  kvor::NFORM(rt::Args(a));
  kvor::scr().put(22, 3, rt::PADR("Formularz zamknięty"_cp852, 40));
  kvor::keys().waitEvent(0);
  kvor::workAreas().closeAllExcept({});
  term::removeTerminal();
  return 0;
}

// The marked records' codes on row 0, then the viewer over the file after a key.
int marksAndViewer(const std::string& file) {
  const rt::Value columns(rt::Array::of(
      {rt::Value(rt::Array::of({"Kod", "SWW", ""})), rt::Value(rt::Array::of({"Nazwa", "NAZWA", ""}))}));
  rt::ArrayRef marked = kvor::MYLISTCHOOSE({}, {}, {}, {}, columns, {}, rt::Value("Towary"));
  std::string codes = "Zaznaczone:";
  for (const rt::Value& r : marked->items()) {
    prices().goTo(static_cast<uint32_t>(r.num()));
    codes += " " + rt::TRIM(prices().get(0).text());
  }
  kvor::scr().put(0, 0, rt::PADR(codes, 80));
  kvor::keys().waitEvent(0);
  kvor::VIEWFILE(file);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  os::setRoot(argv[1]);
  term::installTerminal(std::make_unique<term::TtyBackend>());
  kvor::colourRoles() = kvor::defaultColourRoles();
  kvor::composeColourVariables(kvor::colourRoles());
  kvor::KOLORS();
  kvor::scr().clearAll();
  kvor::registerRegisterRoutines();
  rt::ArrayRef user = kvor::noUserRecord();
  user->at(5) = rt::Value(std::string(25, '0'));
  kvor::H_SETGET(rt::Value(user));
  kvor::USER_SYSTEM(rt::Value(1));
  rt::Variables::assign("mSWW", rt::Value(""));
  rt::Variables::assign("mNAZWA", rt::Value(""));
  if (argc > 2 && std::string(argv[2]) == "szukaj") return runSearchDemo();
  if (argc > 3 && std::string(argv[2]) == "form") {
    kvor::MW_LINIA(2);
    return runForm(argv[3]);
  }
  layOutTable();
  if (!kvor::workAreas().use(1, "\\CE.DBF", "CE", {.shared = true})) return 1;
  db::IndexSpec request;
  request.path = "\\CE.NTX";
  request.keyText = "SWW";
  db::createIndex(kvor::workAreas().orders(1), request);
  defineCallbacks();
  kvor::MW_LINIA(2);
  if (argc > 3 && std::string(argv[2]) == "marks") {
    const int code = marksAndViewer(argv[3]);
    term::removeTerminal();
    return code;
  }
  kvor::scr().put(0, 0, "Cennik - demo ewidencji");
  if (argc > 2 && std::string(argv[2]) == "grupa") return runGroup();
  if (argc > 2 && std::string(argv[2]) == "menu") return runMenuBar();
  kvor::RegisterSetup setup;
  setup.area = 1;
  setup.code = "T";
  kvor::EWIDENGR(5, 2, 20, 40, setup);
  kvor::workAreas().closeAllExcept({});
  term::removeTerminal();
  return 0;
}
