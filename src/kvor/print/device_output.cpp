/*
 * Sends report output to one of four places: the installed printer object, a running export, the
 * print target or the screen. The device name, the printer pointer and the target's state are
 * shared by all the routines, and most WIN routines test for the printer object first, then the
 * export, then the rest. Text for the printer object is split into pieces, whose text is printed
 * before their tokens are carried out by KS2METHOD. Failures are remembered, so that one alert is
 * shown for an installed printer and a failed target is not written to again.
 */
#include "kvor/print/device_output.h"

#include <cmath>

#include "kvor/base/code_page.h"
#include "kvor/print/bitmap.h"
#include "kvor/print/page_printer.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/draw.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/numbers.h"
#include "rt/transform.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// Not owned: nothing here frees it, so the object must outlive its time as the installed printer.
PrinterObject* printer = nullptr;
// Only compared with the installed printer, never followed.
const PrinterObject* reportedFailure = nullptr;
std::string device = "SCREEN";
std::function<bool(std::string_view)> printTarget;
// The print target refused a write (and said why): it takes no more text.
bool targetFailed = false;
// Where the print target's head stands, counted from 0; WINDEVPOS works out line ends and blanks
// from it.
int targetRow = 0;
int targetCol = 0;

// With the device set to "PRINTER" but no object installed, output falls through to the export or
// the print target.
bool toPrinterObject() { return device == "PRINTER" && printer != nullptr; }
bool toScreen() { return device != "PRINTER"; }

// A printer that failed says so once, and the output of the rest of the run goes nowhere.
void reportFailure() {
  if (printer == nullptr || !printer->failed() || reportedFailure == printer) return;
  reportedFailure = printer;
  MYALERT(rt::Value("Błąd drukarki:;"_cp852 + printer->failure()));
}

bool noPrinter() {
  if (printer != nullptr) return false;
  MYALERT(rt::Value("Brak zdefiniowanej drukarki"_cp852));
  return true;
}

std::optional<term::Attr> colourOf(const rt::Value& colour) {
  if (!colour.isText() || colour.text().empty()) return {};
  return term::parseColourPair(colour.text(), scr().standard());
}

void toTarget(std::string_view text) {
  if (text.empty()) return;
  // The column moves on even when there is no target or it has failed, so the positions a report
  // asks for stay consistent.
  if (printTarget && !targetFailed && !printTarget(text)) targetFailed = true;
  targetCol += static_cast<int>(text.size());
}

void platformOut(std::string_view text, const rt::Value& colour) {
  if (toScreen()) {
    scr().print(scr().cursorRow(), scr().cursorCol(), text, colourOf(colour));
  } else {
    toTarget(text);
  }
}

// The density of a "~~W" token: the four standard ones match even cut short, any other carries its
// number in its fourth and fifth characters.
int tokenDensity(std::string_view token) {
  for (const int cpi : {10, 12, 17, 20}) {
    // The order of the list decides for a token cut short: "~~W1" gives 10 and "~~W2" gives 20.
    if (densityToken(cpi).starts_with(token)) return cpi;
  }
  // "~~W15   " gives 15. A token of fewer than three characters that KS2METHOD sends here begins
  // "~~W10" and has already returned, so substr never starts past the end.
  return static_cast<int>(rt::VAL(token.substr(3, 2)).num());
}

void writePieces(std::string_view text) {
  for (const TextPiece& piece : WINCONVERT(text)) ADEVOUT(piece);
  reportFailure();
}

}  // namespace

void SETLOCALPRINTER(PrinterObject* object) {
  printer = object;
  // Forgotten on each installation, so that the same object put in again can report a failure
  // again.
  reportedFailure = nullptr;
}
PrinterObject* installedPrinter() { return printer; }

bool reportPrinterFailure() {
  reportFailure();
  return printer != nullptr && printer->failed();
}

std::string SETDEVICE(std::string_view name) {
  std::string before = device;
  device = std::string(name);
  return before;
}
const std::string& outputDevice() { return device; }

void setPrintTarget(std::function<bool(std::string_view)> target) {
  printTarget = std::move(target);
  targetFailed = false;
  targetRow = targetCol = 0;
}

bool printTargetFailed() { return targetFailed; }

// Together with restorePrintTarget this lets a caller print elsewhere for a while; position and
// failure travel with the target, since setPrintTarget resets them.
SavedPrintTarget savePrintTarget() { return {printTarget, targetFailed, targetRow, targetCol}; }

void restorePrintTarget(SavedPrintTarget saved) {
  printTarget = std::move(saved.target);
  targetFailed = saved.failed;
  targetRow = saved.row;
  targetCol = saved.col;
}

std::string toPrinterCharSet(std::string_view text, int charSet) {
  // 255 leaves the text as it is; 256 selects one conversion and any other number the other.
  if (charSet == 255) return std::string(text);
  return CPXCHANGE(text, 2, charSet == 256 ? 6 : 1);
}

void WINDEVOUT(std::string_view text, const rt::Value& colour) {
  if (toPrinterObject()) {
    PRNDEVOUT(text);
  } else if (ISPRNEXCEL()) {
    EXCELDEVOUT(rt::Value(text));
  } else {
    platformOut(text, colour);
  }
}

void WINDEVOUTPICT(const rt::Value& value, std::string_view picture, const rt::Value& colour) {
  if (toPrinterObject()) {
    PRNDEVOUTPICT(value, picture);
  } else if (ISPRNEXCEL()) {
    EXCELDEVOUT(value);
  } else {
    platformOut(rt::TRANSFORM(value, picture), colour);
  }
}

void WINDEVPOS(int row, int col) {
  if (toPrinterObject()) {
    // Paper does not go back: a row above the head needs a new page, a column left of it a new
    // line. From row 10, column 40, a request for row 12, column 5 calls NewLine and then sets the
    // position to 12, 5.
    if (row < printer->PRow()) {
      printer->NewPage();
    } else if (col < printer->PCol()) {
      printer->NewLine();
    }
    printer->SetPrc(row, col);
    reportFailure();
  } else if (ISPRNEXCEL()) {
  } else if (toScreen()) {
    scr().setCursor(row, col);
  } else {
    // WINEJECT sets the row to 0, so the loop below counts down the new page: from row 20 to row 3
    // means a form feed and three line ends.
    if (row < targetRow) WINEJECT();
    while (targetRow < row) {
      toTarget("\r\n");
      ++targetRow;
      // Needed because toTarget has counted the two characters of the line end as columns.
      targetCol = 0;
    }
    if (col < targetCol) {
      // A return without a line end, so that the text to come is written over the same line.
      toTarget("\r");
      targetCol = 0;
    }
    toTarget(std::string(static_cast<std::size_t>(std::max(0, col - targetCol)), ' '));
  }
}

// Changes only the position; nothing is written to the target.
void WINSETPRC(int row, int col) {
  if (toPrinterObject()) {
    printer->SetPrc(row, col);
    reportFailure();
  } else if (!ISPRNEXCEL()) {
    targetRow = row;
    targetCol = col;
  }
}

// Nothing while an export runs, as it has no rows to count. With the screen as device this is
// still the print target's row, not the cursor's.
std::optional<int> WINPROW() {
  if (toPrinterObject()) return printer->PRow();
  if (ISPRNEXCEL()) return {};
  return targetRow;
}

std::optional<int> WINPCOL() {
  if (toPrinterObject()) return printer->PCol();
  if (ISPRNEXCEL()) return {};
  return targetCol;
}

void WINEJECT() {
  if (toPrinterObject()) {
    printer->NewPage();
    reportFailure();
  } else if (!ISPRNEXCEL() && !toScreen()) {
    toTarget("\f");
    // Must follow the write, which moved the column on by one for the form feed.
    targetRow = targetCol = 0;
  }
}

// Form text skips the export branch and the character set conversion that WINDEVOUT applies.
void FORMDEVOUT(std::string_view text, const rt::Value& colour) {
  if (toPrinterObject()) {
    FRMPRNDEVOUT(text);
  } else {
    platformOut(text, colour);
  }
}

void PRNDEVOUT(std::string_view text) {
  if (noPrinter()) return;
  // Blanks need no conversion, but they still move the head along.
  const bool blank = text.find_first_not_of(' ') == std::string_view::npos;
  writePieces(blank ? std::string(text) : toPrinterCharSet(text, printer->CharSet()));
}

void PRNDRAWBMP(std::string_view file, double column, double row, double width, double height) {
  // The cast gives null both for no printer and for one of another kind, so the picture is then
  // left out without an alert.
  auto* page = dynamic_cast<Win_StdPrn*>(printer);
  if (page == nullptr || !os::exists(file)) return;
  const double w = page->charWidth(), h = page->lineHeight();
  // Columns and rows count from 1: at a character width of 60, column 11 starts at (11 - 1) * 60 =
  // 600.
  const double left = std::floor((column - 1) * w), top = std::floor((row - 1) * h);
  const double across = std::floor(width * w), down = std::floor(height * h);
  if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(across) || !std::isfinite(down)) return;
  if (const std::optional<Bitmap> bitmap = loadBmp(file)) {
    page->DrawBitmap(*bitmap, left, top, across, down);
    reportFailure();
  }
}

void PRNDEVOUTPICT(const rt::Value& value, std::string_view picture) {
  if (noPrinter()) return;
  if (value.isText()) {
    // Converted before the picture is applied, so characters that come from the picture itself are
    // not converted.
    writePieces(rt::TRANSFORM(rt::Value(toPrinterCharSet(value.text(), printer->CharSet())), picture));
  } else {
    // A value that is no text goes out directly and is not searched for tokens.
    printer->TextOut(rt::TRANSFORM(value, picture));
    reportFailure();
  }
}

void FRMPRNDEVOUT(std::string_view text) {
  if (noPrinter()) return;
  writePieces(text);
}

void ADEVOUT(const TextPiece& piece) {
  if (printer == nullptr) return;
  printer->TextOut(piece.text);
  for (const std::string& token : piece.tokens) KS2METHOD(token);
}

void KS2METHOD(std::string_view token) {
  if (token.empty() || printer == nullptr) return;
  // Asks whether the full token begins with the one given, so a token cut short still matches, and
  // the first match wins: "~~B" turns bold on. An empty token would match everything, hence the
  // test above.
  const auto is = [&](std::string_view row) { return row.starts_with(token); };
  if (is("~~NL    ") || is("\r\n")) {
    printer->NewLine();
  } else if (is("~~NP    ") || is("\f\r")) {
    printer->NewPage();
    // The new page starts at row 1 with the column kept.
    WINSETPRC(1, printer->PCol());
  } else if (token.starts_with("~~W") || std::string_view("~~W").starts_with(token)) {
    // A token with no number in it names no density.
    if (const int cpi = tokenDensity(token); cpi > 0) printer->SetDensity(cpi);
  } else if (is("~~BON   ") || is("~~BOFF  ")) {
    // True only for the "on" token; the pairs below work the same way.
    printer->Bold(is("~~BON   "));
  } else if (is("~~DWON  ") || is("~~DWOFF ")) {
    printer->DblWidth(is("~~DWON  "));
  } else if (is("~~ION   ") || is("~~IOFF  ")) {
    printer->Italic(is("~~ION   "));
  } else if (is("~~ULON  ") || is("~~ULOFF ")) {
    printer->Underline(is("~~ULON  "));
  } else if (is("~~SPSON ") || is("~~SPSOFF")) {
    printer->SuperScript(is("~~SPSON "));
  } else if (is("~~SBSON ") || is("~~SBSOFF")) {
    printer->SubScript(is("~~SBSON "));
  } else if (is("~~DRAFT ")) {
    printer->PrintQuality(300);
  }
}

// Asks the printer object first and makes sure its alert has been shown; a failed target is only
// reported back to the caller.
bool printerOutputFailed() {
  if (printer != nullptr && printer->failed()) {
    reportFailure();
    return true;
  }
  return targetFailed;
}

}  // namespace kvor
