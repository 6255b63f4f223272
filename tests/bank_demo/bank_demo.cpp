// The bank dictionary's editor and the transfer-order editor on the real terminal, for the tmux test.
// The first argument is the directory made the home drive's root.  "slownik" runs the dictionary
// editor over \QZ\INSTAL\STDBANK.CFG; "przelew" lays out two bank accounts of the firm and two
// contractors in \DATA when missing and edits one transfer order paid from the firm's account, with
// both look-ups and the amount in words, then writes the transfer record it gave into \PRZELEW.TXT
// (one element a line); "wydruk" runs the transfer printout over the three orders of one payer the
// e-banking writers are tested with, its print-destination menu offering the preview, the print file
// and, for a bank of \QZ\INSTAL\STDBANK.CFG, the export.  Each ends when its editor or menu does.
#include <fstream>
#include <memory>
#include <string>

#include "db/table.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/data_routines.h"
#include "kvor/data/work_area_access.h"
#include "kvor/finance/bank_dictionary.h"
#include "kvor/finance/bank_editor.h"
#include "kvor/finance/ebank_records.h"
#include "kvor/finance/transfer_editor.h"
#include "kvor/finance/transfer_print.h"
#include "kvor/print/print_loop.h"
#include "kvor/print/printer_handoff.h"
#include "kvor/print/printer_record.h"
#include "kvor/registers/register_routines.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/screen_routines.h"
#include "kvor/start/parameters.h"
#include "os/directory.h"
#include "os/files.h"
#include "os/path_mapper.h"
#include "rt/codepage852.h"
#include "rt/dates.h"
#include "rt/sets.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "term/terminal.h"
#include "term/tty/tty_backend.h"

namespace {

using Row = std::vector<rt::Value>;

rt::Value pl(const char* utf8) { return rt::Value(rt::utf8ToCp852(utf8)); }

void makeTable(const std::string& path, const std::vector<db::FieldDesc>& fields,
               const std::vector<Row>& rows) {
  if (os::exists(path)) return;
  db::Table::create(path, fields);
  auto t = db::Table::open(path, {.shared = false});
  for (const Row& row : rows) {
    if (!t->appendBlank()) return;
    for (size_t i = 0; i < row.size(); ++i) t->put(static_cast<int>(i), row[i]);
  }
  t->commit();
  t->close();
}

void layOutTables() {
  os::makeDirectory("\\DATA");
  makeTable("\\DATA\\KASY.DBF",
            {{"KASA", 'C', 3, 0},
             {"CZYBANK", 'L', 1, 0},
             {"NAZWA", 'C', 40, 0},
             {"NRRACHB", 'C', 40, 0},
             {"AKTYWNY", 'L', 1, 0}},
            {{rt::Value("01"), rt::Value(false), pl("Kasa główna"), rt::Value(""), rt::Value(true)},
             {rt::Value("B1"), rt::Value(true), rt::Value("PKO BP O/1 Warszawa"),
              rt::Value("10201055-00001234-5678"), rt::Value(true)},
             {rt::Value("B2"), rt::Value(true), pl("Bank Śląski"), rt::Value("10501445-55556666"),
              rt::Value(true)}});
  makeTable("\\DATA\\KLIENCI.DBF",
            {{"KLIENT", 'C', 15, 0},
             {"MIASTO", 'C', 20, 0},
             {"NAZWA1", 'C', 40, 0},
             {"NAZWA2", 'C', 40, 0},
             {"NAZWA3", 'C', 40, 0},
             {"NUMER_K", 'C', 13, 0},
             {"KONTO", 'C', 80, 0}},
            {{rt::Value("HURT"), rt::Value("Opole"), pl("Hurtownia Żak"), rt::Value("Sp. z o.o."),
              pl("Kraków"), rt::Value("201"), rt::Value("ING O/Katowice 10501234-11112222")},
             {rt::Value("SKLEP"), rt::Value("Opole"), rt::Value("Sklep Anna"), rt::Value(""), rt::Value(""),
              rt::Value("202"), rt::Value("BPH 10600076-00003333")}});
}

rt::ArrayRef lines(size_t n) {
  rt::ArrayRef a = rt::Array::make();
  for (size_t i = 0; i < n; ++i) a->add(rt::Value(""));
  return a;
}

int editOrder() {
  layOutTables();
  if (!kvor::KVOROPEN(58, {}, "AEP", nullptr, std::string("\\DATA\\")) ||
      !kvor::KVOROPEN(33, {}, "AEP", nullptr, std::string("\\DATA\\")))
    return 1;
  kvor::TransferOrder order;
  order.ownSide = rt::Value(true);
  order.nameC = lines(6);
  order.nameC->at(1) = pl("Firma Dąb");
  order.bankC = lines(4);
  order.nameD = lines(6);
  order.bankD = lines(4);
  order.title = lines(8);
  order.title->at(1) = rt::Value("Faktura 12/2024");
  order.amount = rt::Value(1234.56, 2);
  order.date = rt::Value(rt::STOD("20240315"));
  kvor::TransferEditorOptions options;
  options.lookUps = true;
  options.askFirst = true;
  rt::Value record;
  bool confirmed = kvor::PPMODIFY(order, options, record);
  std::ofstream out(os::hostPath("\\PRZELEW.TXT").value, std::ios::binary);
  out << (confirmed ? "OK" : "ANULOWANO") << "\n";
  for (const rt::Value& v : record.array()->items())
    out << rt::cp852ToUtf8(v.isText()  ? v.text()
                           : v.isNil() ? std::string()
                                       : rt::ALLTRIM(rt::TRANSFORM(v, "")))
        << "\n";
  return 0;
}

int printOrders() {
  for (const char* folder : {"\\QZ", "\\QZ\\INSTAL"})
    if (!os::exists(folder)) os::makeDirectory(folder);
  kvor::registerPrintLoopRoutines();
  kvor::INITDEFPRMS();
  // A printer record of the program's defaults, no printer behind it: "Zbiór" prints into the file
  // the user names.
  kvor::PRNCONFSG(kvor::newPrinterRecord());
  kvor::WINCHNG2FILE();
  kvor::PrinterHandOff& handOff = kvor::printerHandOff();
  handOff.openPrinter = [] { return true; };
  handOff.closePrinter = [] {};
  kvor::ABANKINIT();
  // The caller's order: by date, which keeps the records as the e-banking writers' tests have them.
  const rt::Value byDate(rt::makeBlock(
      [](rt::Args& a) { return rt::Value(a[0].array()->get(11).date() < a[1].array()->get(11).date()); }));
  kvor::PRZZAPIS(kvor::testing::ebankTransfers(), kvor::TransferPrintOptions{}, byDate);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  os::setRoot(argv[1]);
  term::installTerminal(std::make_unique<term::TtyBackend>());
  kvor::colourRoles() = kvor::defaultColourRoles();
  kvor::composeColourVariables(kvor::colourRoles());
  kvor::KOLORS();
  kvor::scr().clearAll();
  kvor::registerDataRoutines();
  kvor::registerScreenRoutines();
  kvor::registerRegisterRoutines();
  kvor::registerBankRoutines();
  rt::sets().century = true;
  const std::string mode = argv[2];
  int code = 2;
  if (mode == "slownik") {
    os::makeDirectory("\\QZ");
    os::makeDirectory("\\QZ\\INSTAL");
    kvor::ABANKEWID();
    code = 0;
  } else if (mode == "przelew") {
    code = editOrder();
  } else if (mode == "wydruk") {
    code = printOrders();
  }
  kvor::workAreas().closeAllExcept({});
  term::removeTerminal();
  return code;
}
