/*
 * Gathers a report's cells in memory and turns them into an .xlsx file when the user agrees to
 * save. PRNTOEXCEL installs a driver for the length of the report run, then shows the workbook or
 * lets Quit ask what to do with it. Both routes save through saveWorkbook, which writes a claimed
 * temporary file and then puts it in place of the target. The Saved flag links the steps: a new
 * cell clears it, a successful save sets it, and a workbook with cells closes only while it is
 * set.
 */
#include "kvor/print/spreadsheet_export.h"

#include <charconv>
#include <cstdio>

#include "kvor/base/error_texts.h"
#include "kvor/base/module_identity.h"
#include "kvor/print/export_state.h"
#include "kvor/print/printer_record.h"
#include "kvor/print/report_run.h"
#include "kvor/print/sheet_writer.h"
#include "kvor/print/xml_export.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/save_dialog.h"
#include "os/file.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"
#include "rt/variables.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

void say(const std::string& text) { MYALERT(rt::Value(text)); }

std::string folderOf(const std::string& file) {
  const size_t slash = file.find_last_of("\\/:");
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// A free name beside the target, claimed so that two sessions saving at once never share it.
os::Result<os::File> claimTemporary(const std::string& folder, std::string& name) {
  for (int n = 0; n < 1000; ++n) {
    char tail[16];
    std::snprintf(tail, sizeof tail, "~XLS%03d.TMP", n);
    name = folder + tail;
    os::Result<os::File> claimed = os::File::createNew(name);
    // Only a taken name moves on to the next number; other errors end the search at once and reach
    // the caller.
    if (claimed.ok() || claimed.error != os::dos::kExists) return claimed;
  }
  return {os::File(), os::dos::kExists};
}

// Texts that read as numbers go to the sheet as numbers.
std::vector<SheetCell> sheetCells(const Workbook& book) {
  std::vector<SheetCell> cells;
  for (const auto& [at, text] : book.cells) {
    // The workbook counts from 1 and the sheet from 0, so cell (1, 1) becomes row 0, column 0.
    SheetCell cell{at.first - 1, at.second - 1, false, 0, text};
    const std::string plain = COMADOT(rt::ALLTRIM(text));
    // from_chars accepts no leading plus, so "+12.5" is read from its second character; a text
    // that fails to convert stays a text.
    cell.isNumber =
        ISVALUENUMERIC(text) &&
        std::from_chars(plain.data() + (plain[0] == '+'), plain.data() + plain.size(), cell.number).ec ==
            std::errc();
    cells.push_back(std::move(cell));
  }
  return cells;
}

}  // namespace

int saveWorkbook(const Workbook& cells, const std::string& font, int size, const std::string& file) {
  std::string temporary;
  os::Result<os::File> claimed = claimTemporary(folderOf(file), temporary);
  if (!claimed.ok()) {
    say("Nie udało się zapisać arkusza "_cp852 + file + ";" + ERRDOSDESC(claimed.error));
    return claimed.error;
  }
  const std::string host = claimed.value.hostPath();
  (void)claimed.value.close();
  const std::string failure = writeSheet(host, sheetCells(cells), font, size);
  // The target is touched only after the module reports success; its failure text has no DOS code,
  // so kWriteFault is returned for it.
  int code = failure.empty() ? os::replaceFile(temporary, file) : os::dos::kWriteFault;
  if (code != 0) {
    (void)os::eraseFile(temporary);
    say("Nie udało się zapisać arkusza "_cp852 + file + ";" + (failure.empty() ? ERRDOSDESC(code) : failure));
  }
  return code;
}

TOleDrvr& TOleDrvr::New() {
  oWorkBook.emplace();
  lInitOle = true;
  return *this;
}

bool TOleDrvr::Create() { return lInitOle; }

void TOleDrvr::SetFont(const rt::Value& name) {
  if (lInitOle && name.isText()) cFont = rt::ALLTRIM(name.text());
}

void TOleDrvr::SetSize(const rt::Value& size) {
  if (lInitOle && size.isNumber() && size.num() >= 1 && size.num() <= 409)
    iSize = static_cast<int>(size.num());
}

void TOleDrvr::SetCell(int row, int column, std::string_view utf8) {
  if (!lInitOle || !oWorkBook) return;
  // A report text is never a formula.
  std::string text(utf8);
  if (text.starts_with("=")) text[0] = ' ';
  oWorkBook->cells[{row, column}] = std::move(text);
  oWorkBook->Saved = false;
}

bool TOleDrvr::CloseWorkBook() {
  if (!oWorkBook) return false;
  // An empty workbook closes even when it was never saved, since nothing would be lost.
  if (!oWorkBook->Saved && !oWorkBook->cells.empty()) return false;
  oWorkBook.reset();
  return true;
}

std::optional<std::string> TOleDrvr::save() {
  if (!oWorkBook) return std::nullopt;
  std::string folder = rt::ALLTRIM(rt::Variables::get("DODEXCDIR").textOr());
  // A folder such as "C:\DOC" gains a closing backslash; without it the file name would run into
  // the folder's name.
  if (!folder.empty() && folder.find_last_of("\\/:") != folder.size() - 1) folder += "\\";
  const std::string name = rt::ALLTRIM(documentName).empty() ? std::string(GCFGNS().textOr()) + "_raport"
                                                             : rt::ALLTRIM(documentName);
  const std::string file =
      chooseFileToSave({"Zapis arkusza", "Skoroszyty (*.xlsx)", "*.XLSX", "xlsx"}, folder + name + ".xlsx");
  if (file.empty() || saveWorkbook(*oWorkBook, cFont, iSize, file) != 0) return std::nullopt;
  oWorkBook->Saved = true;
  return file;
}

bool TOleDrvr::SetVisible(const rt::Value& flag) {
  if (!lInitOle || !flag.isLogical() || !flag.logical()) return false;
  const std::optional<std::string> file = save();
  if (!file) return false;
  startOpener("xdg-open", "%F%", *file);
  CloseWorkBook();
  lInitOle = false;
  return true;
}

TOleDrvr& TOleDrvr::Quit() {
  if (!lInitOle) return *this;
  bool closed = CloseWorkBook();
  while (!closed) {
    const int answer = MYALERT(
        rt::Value("Arkusz nie został zapamiętany."_cp852),
        rt::arrayOf({rt::Value("Otwarcie MS Excel"), rt::Value("Zapis"), rt::Value("Porzucenie zmian")}));
    if (answer == 1) {
      closed = SetVisible(rt::Value(true));
    } else if (answer == 2) {
      // CloseWorkBook also returns false when there is no workbook, so that case is tested first,
      // or the loop would go on asking.
      closed = !oWorkBook || (save() && CloseWorkBook());
    } else {
      // Any other answer gives up the changes: setting Saved lets CloseWorkBook discard the cells.
      if (oWorkBook) oWorkBook->Saved = true;
      closed = !oWorkBook || CloseWorkBook();
    }
  }
  lInitOle = false;
  return *this;
}

bool PRNTOEXCEL(const rt::Value& documentName) {
  // Field 17 is forced true for the run and gets its earlier value back at the end, whether or not
  // the driver started.
  const rt::Value deviceFlag = PRNCONFGET(17);
  PRNCONFGET(17, rt::Value(true));
  CMT("Proszę czekać, trwa przygotowanie arkusza..."_cp852);
  TOleDrvr driver;
  driver.documentName = documentName.textOr();
  const bool started = driver.New().Create();
  CMT("");
  if (started) {
    setSpreadsheetRow(1);
    installSpreadsheetExport(&driver);
    WYDRUK0(documentName);
    // The driver is a local object, so it is uninstalled before it goes out of scope.
    installSpreadsheetExport(nullptr);
    bool shown = false;
    // With DODEXCOPEN false the question is skipped and Quit offers the choices instead; a
    // variable without a logical value counts as true.
    if (rt::Variables::get("DODEXCOPEN").logicalOr(true) &&
        MYALERT(rt::Value("Raport został zapisany do arkusza.;Otworzyć MS Excel ?"_cp852),
                rt::arrayOf({rt::Value("Tak"), rt::Value("Nie")})) == 1)
      shown = driver.SetVisible(rt::Value(true));
    if (!shown) driver.Quit();
  }
  setSpreadsheetRow(0);
  PRNCONFGET(17, deviceFlag);
  return started;
}

}  // namespace kvor
