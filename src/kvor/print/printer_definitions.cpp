// Opening the current printer around a print run: the object is made from the current record,
// installed in the device output, and destroyed at the end of the run.
#include "kvor/print/printer_definitions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "kvor/print/device_output.h"
#include "kvor/print/dot_printer.h"
#include "kvor/print/page_printer.h"
#include "kvor/print/print_server.h"
#include "kvor/print/printer_dialogs.h"
#include "kvor/print/printer_record.h"
#include "kvor/screen/alert.h"
#include "rt/cp852_literal.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

struct OpenPrinter {
  std::unique_ptr<PrinterObject> object;
  std::string name;       // the printer's name, as the server knows it
  std::string spoolFile;  // the page printer's PDF on its way to the server
};

OpenPrinter& opened() {
  static OpenPrinter p;
  return p;
}

double number(int field, double fallback) {
  const rt::Value v = PRNCONFGET(field);
  return v.isNumber() ? v.num() : fallback;
}
bool logical(int field, bool fallback) { return PRNCONFGET(field).logicalOr(fallback); }

bool serverKnows(const std::vector<std::string>& printers, const std::string& name) {
  return std::find(printers.begin(), printers.end(), name) != printers.end();
}

void cannotPrepare(const std::string& name, const std::string& reason) {
  std::string text = "Błąd podczas próby przygotowania do wydruku drukarki:;"_cp852 + name;
  if (!reason.empty()) text += ";" + reason;
  MYALERT(rt::Value(text));
}

// The record takes what the page printer really gives: its font, the rows and columns that fit.
void takeFromPagePrinter(const std::string& name, const Win_StdPrn& printer, const PrinterSettings& s) {
  PRNCONFGET(11, rt::Value(name));
  PRNCONFGET(13, rt::Value(printer.fontFamily()));
  PRNCONFGET(15, rt::Value(s.fontSize));
  PRNCONFGET(16, rt::Value(printer.cpi()));
  PRNCONFGET(18, rt::Value(s.paperForm));
  PRNCONFGET(19, rt::Value(s.landscape));
  PRNCONFGET(20, rt::Value(s.quality));
  PRNCONFGET(4, rt::Value(printer.MaxCol()));
  PRNCONFGET(3, rt::Value(printer.MaxRow()));
  for (int m = 0; m < 4; ++m) PRNCONFGET(23 + m, rt::Value::number(s.margins[m]));
  const double cpi = number(16, 10);
  setPageInches(cpi > 0 ? std::floor(10 * number(4, 0) / cpi) / 10 : 0);
}

// A page printer draws into a file of its own; the print server is asked for the printer only when a
// job goes to it (pagePrinterReachable), so that a printout into a print file needs no server.
bool openPagePrinter(const std::string& name) {
  const std::string file = makeSpoolFile();
  if (file.empty()) {
    cannotPrepare(name, "Brak miejsca na zbiór tymczasowy wydruku"_cp852);
    return false;
  }
  const PrinterSettings settings = settingsFromRecord();
  auto printer = std::make_unique<Win_StdPrn>(file, settings);
  opened().spoolFile = file;
  if (!printer->Create()) {
    cannotPrepare(name, printer->failure());
    std::remove(file.c_str());
    opened().spoolFile.clear();
    return false;
  }
  printer->deliverTo([name](const std::string& pdf, const std::string& title) {
    PrintServer& server = printServer();
    return server.printPdf(name, pdf, title) ? std::string() : server.error();
  });
  takeFromPagePrinter(name, *printer, settings);
  opened().object = std::move(printer);
  opened().name = name;
  return true;
}

bool openRawPrinter(const std::string& name) {
  const PrinterSettings settings = settingsFromRecord();
  std::unique_ptr<RawSpool> spool =
      serverKnows(printServer().printers(), name) ? printServer().rawSpool() : makeDeviceSpool();
  auto printer = std::make_unique<Win_DOTPrn>(name, settings, std::move(spool));
  // A printer that cannot be reached is told now: a run must not start on it.
  if (!printer->Create()) {
    cannotPrepare(name, printer->failure());
    return false;
  }
  // A driver that cannot be loaded leaves the codes empty: the text still prints, plainly.
  PRNGETDOTDRIVER(std::string(PRNCONFGET(2).textOr()));
  const std::vector<std::string>& codes = controlCodes();
  for (std::size_t i = 0; i < printer->Driver.size(); ++i)
    printer->Driver[i] = i < codes.size() ? codes[i] : "";
  printer->setCharSet(settings.charSet);
  opened().object = std::move(printer);
  return true;
}

}  // namespace

PrinterSettings settingsFromRecord() {
  PrinterSettings s;
  s.pageLength = static_cast<int>(number(3, 66));
  s.pageWidth = static_cast<int>(number(4, 80));
  s.ejectAtEnd = logical(6, true);
  s.charSet = static_cast<int>(number(14, 238));
  s.fontName = std::string(PRNCONFGET(13).textOr("Courier New CE"));
  s.fontSize = static_cast<int>(number(15, 14));
  s.cpi = static_cast<int>(number(16, 10));
  s.paperForm = static_cast<int>(number(18, 9));
  s.landscape = logical(19, false);
  s.quality = static_cast<int>(number(20, 300));
  for (int m = 0; m < 4; ++m) s.margins[m] = number(23 + m, 0);
  return s;
}

bool pagePrinterReachable() {
  const OpenPrinter& p = opened();
  if (dynamic_cast<Win_StdPrn*>(p.object.get()) == nullptr) return true;
  PrintServer& server = printServer();
  const std::vector<std::string> names = server.printers();
  if (serverKnows(names, p.name)) return true;
  // No answer at all is the server missing; an answer without the printer is a printer not added.
  const std::string reason = names.empty() && !server.error().empty()
                                 ? server.error()
                                 : "Serwer wydruków nie zna tej drukarki"_cp852;
  cannotPrepare(p.name, reason + ";;" +
                            "Drukarkę dodaje się w serwerze wydruków (CUPS) pod tą nazwą, np.:"_cp852 +
                            ";lpadmin -p " + p.name + " -E -v ipp://ADRES-DRUKARKI/ipp/print -m everywhere" +
                            ";(inny serwer niż systemowy wskazuje zmienna CUPS_SERVER)"_cp852);
  return false;
}

bool WININITPRN() {
  if (GETDEFPRINTERNAME().empty()) PRNSLIST();
  const std::string name = GETDEFPRINTERNAME();
  if (name.empty()) {
    MYALERT(rt::Value("Brak drukarki."));
    return false;
  }
  WINENDPRN();
  const bool ok = number(22, 0) == 1 ? openRawPrinter(name) : openPagePrinter(name);
  if (ok) SETLOCALPRINTER(opened().object.get());
  return ok;
}

bool FRMWININITPRN() {
  const rt::Value charSet = PRNCONFGET(14);
  const rt::Value font = PRNCONFGET(13);
  const double set = number(14, 238);
  if (set != 255 && set != 256) PRNCONFGET(14, rt::Value(255));
  PRNCONFGET(13, PRNCONFGET(21));
  const bool ok = WININITPRN();
  PRNCONFGET(14, charSet);
  PRNCONFGET(13, font);
  return ok;
}

void WINENDPRN() {
  OpenPrinter& p = opened();
  if (p.object) {
    if (auto* raw = dynamic_cast<Win_DOTPrn*>(p.object.get())) raw->Destroy();
    if (installedPrinter() == p.object.get()) {
      reportPrinterFailure();
      SETLOCALPRINTER(nullptr);
    }
    p.object.reset();
  }
  p.name.clear();
  if (!p.spoolFile.empty()) std::remove(p.spoolFile.c_str());
  p.spoolFile.clear();
}

void STARTPRINTDOC(const std::string& name) {
  PrinterObject* object = opened().object.get();
  if (auto* page = dynamic_cast<Win_StdPrn*>(object)) {
    page->StartDoc(name);
  } else if (auto* raw = dynamic_cast<Win_DOTPrn*>(object)) {
    raw->StartDoc(name);
  }
  reportPrinterFailure();
}

void ENDPRINTDOC() {
  PrinterObject* object = opened().object.get();
  if (auto* page = dynamic_cast<Win_StdPrn*>(object)) {
    page->EndDoc();
  } else if (auto* raw = dynamic_cast<Win_DOTPrn*>(object)) {
    raw->EndDoc();
  }
  reportPrinterFailure();
}

PrinterObject* GETDEFPRINTER() { return opened().object.get(); }

bool printerFailed() { return opened().object && opened().object->failed(); }

}  // namespace kvor
