// A small report over a price table on the real terminal, for the tmux tests that send it through
// the destination menu: the table (code, name, price) is laid out in the directory given as the
// first argument when it is missing; with a second argument the menu's "Zbiór" prints into the file
// it names (the print-file dialog is not part of this program); without one the menu works with the
// program's own printer operations and the print server's printers (CUPS_SERVER names the server).
// Esc in the menu ends the program.  With "--forms" as the second argument it offers the forms of
// the folder \FORMS of the directory instead and prints the chosen one over the table's first
// record into FORM.PRN there, then waits for a key.  With "--obiekty" it prints through the report
// objects instead (see report_objects_demo.h).
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "db/index_create.h"
#include "db/order_list.h"
#include "db/table.h"
#include "kvor/data/work_area_access.h"
#include "kvor/print/device_output.h"
#include "kvor/print/predefined_forms.h"
#include "kvor/print/print_loop.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_handoff.h"
#include "kvor/print/printer_record.h"
#include "kvor/print/report_run.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/start/parameters.h"
#include "os/directory.h"
#include "os/files.h"
#include "os/path_mapper.h"
#include "report_objects_demo.h"
#include "rt/codepage852.h"
#include "rt/memfile.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "rt/variables.h"
#include "term/terminal.h"
#include "term/tty/tty_backend.h"

namespace kvor_demo {
// With KVOR_PRINT_OPTIONS set the report options come first (options_demo.cpp).
void reportOptions();
}  // namespace kvor_demo

namespace {

db::Table& prices() { return kvor::workAreas().current(); }

void layOutTable() {
  if (os::exists("\\CE.DBF")) return;
  db::Table::create("\\CE.DBF", {{"SWW", 'C', 6, 0}, {"NAZWA", 'C', 20, 0}, {"CENA", 'N', 8, 2}});
  auto t = db::Table::open("\\CE.DBF", {.shared = false});
  const char* rows[][2] = {{"A01", "Jabłka"}, {"A02", "Gruszki"}, {"B01", "Buraki"}, {"B02", "Brukselka"},
                           {"B03", "Bób"},    {"C01", "Cebula"},  {"C02", "Czosnek"}};
  double price = 1.25;
  for (auto& r : rows) {
    if (!t->appendBlank()) throw std::runtime_error("the demo table refused a record");
    t->put(0, rt::Value(r[0]));
    t->put(1, rt::Value(rt::utf8ToCp852(r[1])));
    t->put(2, rt::Value(price, 2));
    price += 1.5;
  }
  t->commit();
}

std::string line() {
  return rt::PADR(rt::TRIM(prices().get(0).text()), 7) + prices().get(1).text() + " " +
         rt::TRANSFORM(prices().get(2), "99999.99");
}

void defineReport() {
  rt::defineRoutine("WNAGT", [](rt::Args&) {
    kvor::N_POCZ(40, rt::Value(rt::utf8ToCp852("Cennik towarów")));
    kvor::writeReportLine("Kod    Nazwa                    Cena");
    return rt::Value();
  });
  rt::defineRoutine("WLINT", [](rt::Args&) {
    kvor::writeReportLine(line());
    return rt::Value();
  });
  rt::defineRoutine("ENAGT", [](rt::Args&) {
    kvor::scr().put(4, 2, "Kod    Nazwa                    Cena");
    return rt::Value();
  });
  rt::defineRoutine("ELINT", [](rt::Args& a) {
    kvor::scr().put(static_cast<int>(a[0].num()), 2, line());
    return rt::Value();
  });
}

// "Zbiór" prints into the file of the second argument, as a print file gets it.
void printIntoFile(const std::string& path) {
  auto out = std::make_shared<std::ofstream>();
  kvor::PrinterHandOff& h = kvor::printerHandOff();
  h.openPrinter = [] { return true; };
  h.closePrinter = [] {};
  h.askPrintFile = [out, path] {
    out->open(path, std::ios::binary | std::ios::trunc);
    kvor::WINCHNG2FILE();
    kvor::setPrintTarget([out](std::string_view bytes) {
      out->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      out->flush();
      return bool(*out);
    });
    return out->is_open();
  };
  h.selectTarget = [out](const std::string&, bool) {
    out->close();
    kvor::setPrintTarget(nullptr);
    return true;
  };
}

// The printer list lives in the parameter store of the data directory; its first start copies the
// server's printers into it.
void readPrinters() {
  for (const char* folder : {"\\QZ", "\\QZ\\INSTAL"}) {
    if (!os::exists(folder)) os::makeDirectory(folder);
  }
  kvor::INITDEFPRMS();
  kvor::CZYT_PAR_DRUK();
}

// Two forms in \FORMS when it is missing: an invoice over the table's record, and an order whose
// memory-variable file is missing.
void layOutForms() {
  if (os::exists("\\FORMS")) return;
  os::makeDirectory("\\FORMS");
  for (const char* form : {"\\FORMS\\{faktura.dbf", "\\FORMS\\{zamowienie_hurtowe.dbf"}) {
    db::Table::create(form, {{"LINIA", 'C', 40, 0}, {"NRLINII", 'N', 4, 0}, {"ZNAKI", 'C', 42, 0}});
    auto t = db::Table::open(form, {.shared = false});
    const char* lines[] = {"Faktura nr:", "Towar:", "Cena:"};
    for (int i = 0; i < 3; ++i) {
      if (!t->appendBlank()) throw std::runtime_error("the demo form refused a line");
      t->put(0, rt::Value(lines[i]));
      t->put(1, rt::Value(i + 1));
    }
    t->commit();
  }
  rt::Scope scope;
  scope.declare("F_ZMMAX", rt::Value("3"));
  scope.declare("F_ZM", rt::Value("SWW\x01"
                                  "NAZWA\x01"
                                  "CENA\x01"));
  scope.declare("F_PI", rt::Value("\x01@!\x01"
                                  "999.99\x01"));
  scope.declare("F_WI", rt::Value("001002003"));
  scope.declare("F_KO", rt::Value("013008007"));
  scope.declare("F_MAR", rt::Value(2));
  os::writeFile("\\FORMS\\{faktura.mem", rt::encodeMem("F_*"));
}

// The form the user picks from \FORMS, printed into FORM.PRN.
void printChosenForm() {
  const std::string name = kvor::READFORM("\\FORMS", "{*.dbf");
  if (name.empty()) return;
  std::string printed;
  kvor::WINCHNG2FILE();
  kvor::setPrintTarget([&printed](std::string_view bytes) {
    printed += bytes;
    return true;
  });
  kvor::W_FORM("\\FORMS\\" + name);
  kvor::setPrintTarget(nullptr);
  os::writeFile("\\FORM.PRN", printed);
  // What the form said stays on the message line until a key.
  kvor::keys().inkey(0);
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
  kvor::registerPrintLoopRoutines();
  layOutTable();
  if (!kvor::workAreas().use(1, "\\CE.DBF", "CE", {.shared = true})) return 1;
  db::IndexSpec request;
  request.path = "\\CE.NTX";
  request.keyText = "SWW";
  db::createIndex(kvor::workAreas().orders(1), request);
  defineReport();
  if (argc > 2 && std::string(argv[2]) == "--forms") {
    kvor::registerFormRoutines();
    layOutForms();
    kvor::PRNCONFGET(5, rt::Value(true));
    printChosenForm();
    kvor::workAreas().closeAllExcept({});
    term::removeTerminal();
    return 0;
  }
  // "--obiekty" prints through the report objects instead of the destination menu.
  if (argc > 2 && std::string(argv[2]) == "--obiekty") {
    demo::runReportObjectsDemo();
    kvor::workAreas().closeAllExcept({});
    term::removeTerminal();
    return 0;
  }
  if (argc > 2)
    printIntoFile(argv[2]);
  else
    readPrinters();
  kvor::scr().put(0, 0, "Cennik - demo wydruku");
  rt::Variables::assign("NT", rt::Value("T"));
  if (std::getenv("KVOR_PRINT_OPTIONS")) kvor_demo::reportOptions();
  kvor::WYDRUK({}, {}, rt::Value("Cennik"));
  kvor::workAreas().closeAllExcept({});
  term::removeTerminal();
  return 0;
}
