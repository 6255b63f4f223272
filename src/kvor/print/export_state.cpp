/*
 * Holds the state of the running export: the spreadsheet driver, its current row and the XML
 * driver. An entry point installs a driver, the queries tell callers where report text belongs,
 * and EXCELDEVOUT turns a report line into a row of cells. The export functions are also offered
 * to callers by routine name.
 */
#include "kvor/print/export_state.h"

#include "db/work_areas.h"
#include "kvor/data/work_area_access.h"
#include "kvor/print/device_output.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/print/spreadsheet_export.h"
#include "kvor/print/xml_export.h"
#include "kvor/screen/save_dialog.h"
#include "rt/routines.h"

namespace kvor {

namespace {

// Both driver pointers are borrowed: nothing here deletes them, so the installer must put nullptr
// back before its object goes.
TOleDrvr* spreadsheet = nullptr;
int row = 0;
TXMLDrvr* xml = nullptr;

}  // namespace

TOleDrvr* GETPRNEXCEL() { return spreadsheet; }
bool ISPUREEXCEL() { return spreadsheet != nullptr; }
TXMLDrvr* GETPRNXML() { return xml; }
bool ISXML() { return xml != nullptr; }
bool ISACTIVEXML() { return xml != nullptr && !xml->Hide; }
bool ISEXCEL() { return ISPUREEXCEL() || ISXML(); }
// Only the start of the device name counts, so a longer name beginning with PRINTER qualifies too.
bool ISPRNEXCEL() { return (ISPUREEXCEL() || ISACTIVEXML()) && outputDevice().starts_with("PRINTER"); }

void installSpreadsheetExport(TOleDrvr* driver) { spreadsheet = driver; }
void installXmlExport(TXMLDrvr* driver) { xml = driver; }
int spreadsheetRow() { return row; }
void setSpreadsheetRow(int value) { row = value; }

// If both drivers are installed, the spreadsheet takes the cells. At row 1, an array of three
// texts fills columns 1 to 3 and leaves the row at 2; an empty array, or a value that is no array,
// still uses up a row.
void EXCELDEVOUT(const rt::Value& cells) {
  if (cells.isArray()) {
    const rt::Array& texts = *cells.array();
    for (size_t i = 1; i <= texts.size(); ++i) {
      const std::string text = cellTextUtf8(texts.get(i).textOr());
      if (spreadsheet != nullptr) {
        spreadsheet->SetCell(row, static_cast<int>(i), text);
      } else if (xml != nullptr) {
        xml->SetCell(text);
      }
    }
  }
  if (spreadsheet != nullptr) {
    ++row;
  } else if (xml != nullptr) {
    xml->NewRow();
  }
}

std::string ALIASES() {
  std::string aliases;
  db::WorkAreas& areas = workAreas();
  for (int area = 1; area <= 255; ++area) {
    if (areas.used(area)) aliases += areas.alias(area) + ";";
  }
  // With only areas 1 and 3 occupied, under the aliases A and B, this is "A;B;"; with none
  // occupied it is empty.
  return aliases;
}

void registerExportRoutines() {
  // Wraps a yes/no function as a routine that ignores its arguments. The function pointer is
  // captured by value, so the wrapper stays valid after this call ends.
  const auto query = [](bool (*fn)()) { return [fn](rt::Args&) { return rt::Value(fn()); }; };
  rt::defineRoutine("ISPUREEXCEL", query(ISPUREEXCEL));
  rt::defineRoutine("ISXML", query(ISXML));
  rt::defineRoutine("ISACTIVEXML", query(ISACTIVEXML));
  rt::defineRoutine("ISEXCEL", query(ISEXCEL));
  rt::defineRoutine("ISPRNEXCEL", query(ISPRNEXCEL));
  rt::defineRoutine("EXCELDEVOUT", [](rt::Args& a) {
    EXCELDEVOUT(a[0]);
    return rt::Value();
  });
  rt::defineRoutine("PRNTOEXCEL", [](rt::Args& a) { return rt::Value(PRNTOEXCEL(a[0])); });
  rt::defineRoutine("PRNTOXML", [](rt::Args& a) {
    PRNTOXML(a[0]);
    return rt::Value();
  });
  rt::defineRoutine("ISVALUENUMERIC", [](rt::Args& a) { return rt::Value(ISVALUENUMERIC(a[0].textOr())); });
  rt::defineRoutine("COMADOT", [](rt::Args& a) { return rt::Value(COMADOT(a[0].textOr())); });
  rt::defineRoutine("PREDEFENT", [](rt::Args& a) { return rt::Value(PREDEFENT(a[0].textOr())); });
  rt::defineRoutine("GETFILETOSAVE", [](rt::Args& a) { return GETFILETOSAVE(a[0]); });
  rt::defineRoutine("OPENXML", [](rt::Args& a) { return rt::Value(OPENXML(std::string(a[0].textOr()))); });
  rt::defineRoutine("KVORPARSEXC", [](rt::Args&) {
    KVORPARSEXC();
    return rt::Value();
  });
  rt::defineRoutine("ALIASES", [](rt::Args&) { return rt::Value(ALIASES()); });
}

}  // namespace kvor
