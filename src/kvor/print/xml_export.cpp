/*
 * Writes the current report into a spreadsheet file and, if the workstation options ask for it,
 * hands that file to an outside program. PRNTOXML drives it all: it asks for the file, lets Create
 * turn the printer output to it, runs the report with the driver installed, then closes the file
 * and puts the earlier printer state back. Lines go out through WriteLn to the printer device, and
 * the print target set by Create passes them to writeToFile. Create has to succeed first: lInitXML
 * guards the row and cell calls, and OpenRow keeps Row elements from nesting.
 */
#include "kvor/print/xml_export.h"

#include <regex>

#include "kvor/base/error_texts.h"
#include "kvor/base/module_identity.h"
#include "kvor/print/printer_record.h"
#include "kvor/print/report_run.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/save_dialog.h"
#include "os/files.h"
#include "os/path_mapper.h"
#include "os/process.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"
#include "rt/numbers.h"
#include "rt/sets.h"
#include "rt/strings.h"
#include "rt/variables.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// The head of every file: the declaration, the processing instruction that tells a spreadsheet the
// file is its own, the workbook with its namespaces and the start of the one table.
constexpr const char* kHead[] = {
    R"(<?xml version="1.0" encoding="utf-8"?>)",
    R"(<?mso-application progId="Excel.Sheet" ?>)",
    "<Workbook",
    R"(xmlns:c="urn:schemas-microsoft-com:office:component:spreadsheet")",
    R"(xmlns:html="http://www.w3.org/TR/REC-html40")",
    R"(xmlns:o="urn:schemas-microsoft-com:office:office")",
    R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance")",
    R"(xmlns="urn:schemas-microsoft-com:office:spreadsheet")",
    R"(xmlns:x2="http://schemas.microsoft.com/office/excel/2003/xml")",
    R"(xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet")",
    R"(xmlns:x="urn:schemas-microsoft-com:office:excel">)",
    R"(<OfficeDocumentSettings xmlns="urn:schemas-microsoft-com:office:office" />)",
    R"(<ExcelWorkbook xmlns="urn:schemas-microsoft-com:office:excel" />)",
    R"(<ss:Worksheet ss:Name="Arkusz1">)",
    R"(<Table ss:StyleID="ta1">)",
};

void say(const std::string& text) { MYALERT(rt::Value(text)); }

std::string accessDenied(const std::string& file, int code) {
  return "Brak dostępu do zbioru: "_cp852 + file + ";" + ERRDOSDESC(code);
}

}  // namespace

// The text is judged as written with a decimal comma: "1234,50" becomes "1234.50" and is a number,
// while "1.234,5" becomes "1,234.5" and stays a text. "007" stays a text too, so a code does not
// lose its zeros.
bool ISVALUENUMERIC(std::string_view text) {
  // A leading zero may only stand alone before the point; more digits than a double holds would
  // come back changed, so a long account number stays a text.
  static const std::regex plain(R"([+-]?(0|[1-9][0-9]*)(\.[0-9]+)?)");
  const std::string exchanged = COMADOT(rt::ALLTRIM(text));
  if (!std::regex_match(exchanged, plain)) return false;
  // Digits count from the first one that is not zero up to the end, trailing zeros included: 0,050
  // counts two. A text without such a digit, like 0,00, is plain zero and passes at once.
  const size_t firstSignificant = exchanged.find_first_of("123456789");
  if (firstSignificant == std::string::npos) return true;
  int digits = 0;
  for (size_t i = firstSignificant; i < exchanged.size(); ++i) digits += exchanged[i] != '.';
  return digits <= 15;
}

// Both signs are exchanged in one pass, since two replacements in turn would merge them into one.
// Applying it twice gives the input back.
std::string COMADOT(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = c == ',' ? '.' : c == '.' ? ',' : c;
  return out;
}

// One pass over the input means an ampersand written here is never escaped again: "A&B<C" gives
// "A&amp;B&lt;C".
std::string PREDEFENT(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Each byte is one character of the code page and may become several bytes here. Below 0x20 only
// tab, line feed and carriage return survive.
std::string cellTextUtf8(std::string_view cp852) {
  std::string out;
  for (const char c : cp852) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20) {
      rt::appendUtf8(out, rt::unicodeFromCp852(byte));
    } else if (c == '\t' || c == '\n' || c == '\r') {
      out += c;
    }
  }
  return out;
}

// --- the object ---

bool TXMLDrvr::writeToFile(std::string_view text) {
  // A write may succeed for only part of the text, so the count is compared as well; a short one
  // is told as a write fault.
  const os::Result<size_t> written = file_.write(text);
  if (written.ok() && written.value == text.size()) return true;
  const int code = written.ok() ? os::dos::kWriteFault : written.error;
  say("Błąd zapisu do zbioru "_cp852 + name_ + ";" + ERRDOSDESC(code));
  return false;
}

// The early returns come before any printer setting is replaced, so after a refused file there is
// nothing to put back.
TXMLDrvr& TXMLDrvr::Create(const rt::Value& file) {
  if (!file.isText()) {
    say("Nieokreślono zbioru wyjściowego"_cp852);
    return *this;
  }
  const std::string name(file.text());
  // A pipe or a device would hold the export waiting on it: only an ordinary file is written.
  if (os::exists(name) && !os::isOrdinaryFile(name)) {
    say(accessDenied(name, os::dos::kAccessDenied));
    return *this;
  }
  os::Result<os::File> opened = os::File::create(name);
  if (!opened.ok()) {
    say(accessDenied(name, opened.error));
    return *this;
  }
  file_ = std::move(opened.value);
  name_ = name;
  // The target and the print file name are kept before they are replaced; PRNTOXML restores them
  // from these two members.
  cOldPrintFile = savePrintTarget();
  cOldPrintName = std::exchange(rt::sets().printFile, name);
  // The target holds the address of this object, so the object must neither move nor end before
  // Destroy takes the target away.
  setPrintTarget([this](std::string_view text) { return writeToFile(text); });
  // This has to be set before the first row is opened, because NewRow refuses an uninitialised
  // object.
  lInitXML = true;
  Hide = false;
  for (const char* line : kHead) WriteLn(line);
  NewRow();
  return *this;
}

void TXMLDrvr::WriteLn(std::string_view text) {
  OldDevice = SETDEVICE("PRINTER");
  WINSETPRC(CurrRow++, 0);
  Hide = true;
  WINDEVOUT(std::string(text) + "\r\n");
  Hide = false;
  SETDEVICE(OldDevice);
}

void TXMLDrvr::TmpAlert() { say("Obiekt XML nie został zainicjowany"_cp852); }

void TXMLDrvr::NewRow() {
  if (!lInitXML) return TmpAlert();
  EndRow();
  WriteLn(R"(<Row ss:AutoFitHeight="0" ss:Height="12.8409">)");
  OpenRow = true;
}

void TXMLDrvr::EndRow() {
  if (!lInitXML) return TmpAlert();
  if (!OpenRow) return;
  WriteLn("</Row>");
  OpenRow = false;
}

// The number branch needs no escaping, as a text that passed the test holds only digits, a sign
// and a point. The untrimmed text is kept in the other branch.
void TXMLDrvr::SetCell(std::string_view utf8) {
  if (!lInitXML) return TmpAlert();
  WriteLn("<Cell>");
  if (ISVALUENUMERIC(utf8)) {
    WriteLn(R"(<Data ss:Type="Number">)" + COMADOT(rt::ALLTRIM(utf8)) + "</Data>");
  } else {
    WriteLn(R"(<Data ss:Type="String">)" + PREDEFENT(utf8) + "</Data>");
  }
  WriteLn("</Cell>");
}

// lInitXML stays true afterwards: PRNTOXML still reads it to know whether there is a printer state
// to restore.
void TXMLDrvr::Destroy() {
  if (lInitXML) {
    EndRow();
    for (const char* line : {"</Table>", "</ss:Worksheet>", "</Workbook>"}) WriteLn(line);
    // Only the target this object set is taken away: one it never replaced stays in force.
    setPrintTarget(nullptr);
  } else {
    TmpAlert();
  }
  if (file_.isOpen()) {
    // The system may hold back the last of the file until it is closed: a failure there is a
    // failed write too.
    const bool wasWhole = !printTargetFailed();
    // A failed close is told only when the earlier writes went through, so one broken export does
    // not raise a second message.
    if (const int code = file_.close(); code != 0 && wasWhole)
      say("Błąd zapisu do zbioru "_cp852 + name_ + ";" + ERRDOSDESC(code));
  }
}

// --- the entry point and the opener ---

void PRNTOXML(const rt::Value& documentName) {
  // Leaving here when no name was given comes before any setting is changed.
  const rt::Value file = GETFILETOSAVE(documentName);
  if (!file.isText() || file.text().empty()) return;
  const rt::Value deviceFlag = PRNCONFGET(17);
  PRNCONFGET(17, rt::Value(true));
  TXMLDrvr driver;
  driver.New().Create(file);
  // The installed pointer refers to a local object, so it has to be taken out again before this
  // function returns.
  installXmlExport(&driver);
  bool written = false;
  CMT("");
  if (driver.lInitXML) {
    WYDRUK0(documentName);
    written = !printTargetFailed();
  }
  driver.Destroy();
  installXmlExport(nullptr);
  if (driver.lInitXML) {
    // Destroy has written the closing lines in the meantime, so the failure state is asked once
    // more before the file counts as written.
    written = written && !printTargetFailed();
    restorePrintTarget(driver.cOldPrintFile);
    rt::sets().printFile = driver.cOldPrintName;
  }
  if (written) OPENXML(std::string(file.text()));
  PRNCONFGET(17, deviceFlag);
}

bool startOpener(const std::string& program, const std::string& parameters, const std::string& file) {
  // The program gets the file's name on this system, one argument however it is spelt: no shell
  // ever reads it.
  const os::Result<std::string> host = os::hostPath(file);
  const std::string name = host.ok() ? host.value : file;
  // Splitting comes before the name is put in, so blanks in a file name do not break it apart: "-r
  // %F%" gives two arguments whatever the name holds.
  std::vector<std::string> arguments = os::splitArguments(parameters);
  for (std::string& argument : arguments) {
    // The search goes on behind the inserted name; a name that itself contains %F% would otherwise
    // be replaced without end.
    for (size_t at = argument.find("%F%"); at != std::string::npos;
         at = argument.find("%F%", at + name.size()))
      argument.replace(at, 3, name);
  }
  const int code = os::startDetached(program, arguments);
  if (code == 0) return true;
  // The message shows the name as the user knows it, in quotes, not the system's form that was
  // passed. The two added to the step are those quotes.
  std::string shown = parameters;
  for (size_t at = shown.find("%F%"); at != std::string::npos; at = shown.find("%F%", at + file.size() + 2))
    shown.replace(at, 3, "\"" + file + "\"");
  say("Wywołanie programu:;"_cp852 + program + ";z parametrami:;" + shown +
      ";zakończyło sie błędem o numerze: "_cp852 + rt::STR(code, 3));
  return false;
}

// True also means that the option is off and nothing was started.
bool OPENXML(const std::string& file) {
  if (!rt::Variables::get("DODXMLOPEN").logicalOr(false)) return true;
  return startOpener(rt::ALLTRIM(rt::Variables::get("DODXMLEXE").textOr()),
                     rt::ALLTRIM(rt::Variables::get("DODXMLPAR").textOr()), file);
}

}  // namespace kvor
