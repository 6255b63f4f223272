// Print files on a printer: a range of a file's pages printed again, and a whole file printed on a
// printer chosen on the spot.  A print file holds its lines ended by CR LF and its pages by FF CR;
// on the printer those become line and page ends of the printer object.
#include <algorithm>
#include <limits>

#include "kvor/base/error_texts.h"
#include "kvor/base/whole_file.h"
#include "kvor/print/device_output.h"
#include "kvor/print/dot_printer.h"
#include "kvor/print/page_printer.h"
#include "kvor/print/print_files.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_list.h"
#include "kvor/print/printer_record.h"
#include "kvor/print/report_run.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/buttons.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/drop_down.h"
#include "kvor/screen/messages.h"
#include "os/file.h"
#include "os/files.h"
#include "os/mem_file.h"
#include "rt/cp852_literal.h"
#include "rt/numbers.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "term/keys.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kPageEnd = "\f\r";
constexpr std::string_view kNewLineToken = "~~NL    ";
constexpr std::string_view kNewPageToken = "~~NP    ";
constexpr char kEndOfFile = 0x1A;

// The last row the printer object prints on.
int lastRow(const PrinterObject& printer) {
  if (const auto* page = dynamic_cast<const Win_StdPrn*>(&printer)) return page->MaxRow();
  if (const auto* raw = dynamic_cast<const Win_DOTPrn*>(&printer)) return raw->MaxRow();
  return std::numeric_limits<int>::max();
}

// A print file's lines, one at a time.  A line may end in CR LF or in LF alone; a line longer than a
// piece comes in pieces (never split inside a CR LF or an FF CR), so that no line, however long,
// takes more memory than a piece.
class PrintFileLines {
 public:
  explicit PrintFileLines(const PrintFileReader& read) : read_(read) {}

  // The next line or piece into `line`, `ended` true when the line ends with it; false at the end of
  // the file, at the end-of-file byte that begins a line, or after a failed read (error()).
  bool next(std::string& line, bool& ended) {
    for (;;) {
      if (lineStart_ && pos_ < buffer_.size() && buffer_[pos_] == kEndOfFile) return false;
      const size_t lf = buffer_.find('\n', scanned_);
      if (lf != std::string::npos) {
        const size_t end = lf > pos_ && buffer_[lf - 1] == '\r' ? lf - 1 : lf;
        take(end, lf + 1, line);
        return ended = lineStart_ = true;
      }
      scanned_ = buffer_.size();
      const size_t waiting = buffer_.size() - pos_;
      if (waiting >= kPiece || (atEnd_ && waiting > 0)) {
        size_t end = pos_ + std::min(waiting, kPiece);
        // A CR, FF or FF CR at a piece's end may begin a line or page end that the next piece
        // finishes: it goes with the next piece.
        if (!atEnd_ && buffer_[end - 1] == '\r') --end;
        if (!atEnd_ && buffer_[end - 1] == '\f') --end;
        take(end, end, line);
        ended = lineStart_ = atEnd_ && pos_ == buffer_.size();
        return true;
      }
      if (atEnd_ || !fill()) return false;
    }
  }
  int error() const { return error_; }
  // Whether the whole file has been given.
  bool finished() const { return atEnd_ && pos_ == buffer_.size(); }

 private:
  static constexpr size_t kPiece = 256 * 1024;
  static constexpr size_t kChunk = 64 * 1024;

  void take(size_t end, size_t next, std::string& line) {
    line.assign(buffer_, pos_, end - pos_);
    pos_ = next;
    if (pos_ >= kChunk) {
      buffer_.erase(0, pos_);
      pos_ = 0;
    }
    scanned_ = pos_;
  }
  bool fill() {
    const size_t had = buffer_.size();
    buffer_.resize(had + kChunk);
    const os::Result<size_t> got = read_(buffer_.data() + had, kChunk);
    buffer_.resize(had + got.value);
    if (!got.ok()) {
      error_ = got.error;
      return false;
    }
    if (got.value == 0) atEnd_ = true;
    return true;
  }

  const PrintFileReader& read_;
  std::string buffer_;
  size_t pos_ = 0;      // where the next line begins in the buffer
  size_t scanned_ = 0;  // how far the buffer is known to hold no LF
  bool atEnd_ = false;
  bool lineStart_ = true;  // the next piece begins a line
  int error_ = 0;
};

// The message line tells which page is being printed or passed over, once per change.
class PageMessage {
 public:
  void show(bool printing, int page) {
    std::string text = (printing ? "Drukowana strona: " : "Przeglądana strona: "_cp852) +
                       std::to_string(page) + ", Esc-przerwanie";
    if (text == shown_) return;
    KOMENT(text);
    shown_ = std::move(text);
  }

 private:
  std::string shown_;
};

// The pages from..to of the file onto the open document; the DOS code of a failed read, else 0.
int printPages(const PrintFileReader& read, int from, int to) {
  PrintFileLines lines(read);
  PageMessage message;
  std::string line;
  bool ended = false, positioned = false;
  // A page end inside the range starts a new sheet, as the page did in the printout; it is given
  // with the next page's first text, so that the file's last page end feeds no empty sheet.
  bool newSheet = false;
  int page = 1;
  while (page <= to && lines.next(line, ended)) {
    if (keys().inkey() == term::K_ESC || printerOutputFailed()) return 0;
    if (!positioned && !rt::EMPTY(rt::Value(line))) {
      positioned = true;
      WINSETPRC(1, 0);
      if (const std::string density = PRNWIDTH(static_cast<int>(line.size())); !density.empty())
        WINDEVOUT(density);
    }
    std::string_view rest = line;
    for (;;) {
      const size_t pageEnd = rest.find(kPageEnd);
      const bool closesPage = pageEnd != std::string_view::npos;
      const std::string_view part = rest.substr(0, pageEnd);
      const bool inRange = page >= from && page <= to;
      message.show(inRange, page);
      // What follows the file's last page end is nothing to print.
      const bool nothingLeft = rest.data() != line.data() && part.empty() && !closesPage && lines.finished();
      if (inRange && !nothingLeft) {
        std::string text(newSheet ? kPageEnd : "");
        text += part;
        newSheet = closesPage && page < to;
        if (!newSheet && (closesPage || ended)) text += kLineEnd;
        FILEDEVOUT(text);
      }
      if (!closesPage) break;
      ++page;
      rest.remove_prefix(pageEnd + kPageEnd.size());
    }
  }
  return lines.error();
}

// The range of pages to print; false after Esc.
bool askRange(const std::string& file, int& from, int& to) {
  rt::Value first(1), last(9999);
  const auto bound = [](rt::Value& value) {
    return rt::makeBlock([&value](rt::Args& a) {
      if (a.count() > 0 && a[0].isNumber()) value = a[0];
      return value;
    });
  };
  BGetRef fromField = ALERTGET(bound(first), rt::Value("NOD"), "9999", nullptr, nullptr,
                               rt::Value("od strony "), {}, {}, {}, rt::Value(0), rt::Value(0));
  BGetRef toField = ALERTGET(bound(last), rt::Value("NDO"), "9999", nullptr, nullptr, rt::Value("do strony "),
                             {}, {}, {}, rt::Value(1), rt::Value(0));
  if (MYALERT(rt::Value("Wydruk stron zbioru: "_cp852 + file),
              rt::arrayOf({rt::Value(fromField), rt::Value(toField)})) != 1)
    return false;
  from = static_cast<int>(first.numOr(1));
  to = static_cast<int>(last.numOr(9999));
  return true;
}

// The drop-down of the server's printers, preset to its default; the name chosen, "" after Esc.
std::string choosePrinter(const std::vector<std::string>& names) {
  rt::Value list = DDARNEW();
  for (const std::string& name : names) DDARADD(list, rt::Value(name), rt::Value(name));
  const std::string preset = serverDefaultPrinter();
  rt::Value chosen(std::find(names.begin(), names.end(), preset) != names.end() ? preset : names.front());
  rt::BlockRef getSet = rt::makeBlock([&chosen](rt::Args& a) {
    if (a.count() > 0) chosen = a[0];
    return chosen;
  });
  BGetRef drop = BUTTONNEW(
      rt::Value(rt::makeBlock([list, getSet](rt::Args&) { return rt::Value(DDARDISPLAY(list, getSet)); })),
      rt::Value(rt::makeBlock([list, getSet](rt::Args& a) {
        if (auto field = std::dynamic_pointer_cast<ui::Get>(a[0].object())) DDAREDIT(*field, list, getSet);
        return rt::Value();
      })),
      {}, rt::Value(0), rt::Value(0), kButtonDropDown);
  setCargoSlot(*drop, kSlotPrompt, rt::Value("Drukarka: "));
  setCargoSlot(*drop, kSlotButtonValue, chosen);
  if (MYALERT(rt::Value("Wybór drukarki"_cp852), rt::arrayOf({rt::Value(drop)})) != 1) return "";
  return std::string(chosen.textOr());
}

// Whether the printer opened (`opened`) may take the job; otherwise the user has been told and the
// printer is closed.  A job for a page printer the print server does not know would only be refused
// at its end.
bool readyToPrint(bool opened) {
  if (!opened) {
    MYALERT(rt::Value("Błąd podczas przygotowania drukarki do wydruku."_cp852));
    return false;
  }
  if (!pagePrinterReachable()) {
    WINENDPRN();
    return false;
  }
  return true;
}

}  // namespace

void FILEDEVOUT(std::string_view text) {
  // Where the next line and page ends lie, each found again only once passed.
  size_t base = 0;
  size_t line = text.find(kLineEnd), page = text.find(kPageEnd);
  while (base < text.size() && !printerOutputFailed()) {
    if (line != std::string_view::npos && line < base) line = text.find(kLineEnd, base);
    if (page != std::string_view::npos && page < base) page = text.find(kPageEnd, base);
    const bool pageFirst = page != std::string_view::npos && (line == std::string_view::npos || page < line);
    const size_t cut = pageFirst ? page : std::min(line, text.size());
    std::string piece(text.substr(base, cut - base));
    if (cut < text.size()) piece += pageFirst ? kNewPageToken : kNewLineToken;
    // A page full by rows goes on on a new sheet, unless the piece itself begins one.
    PrinterObject* printer = installedPrinter();
    if (printer != nullptr && printer->PRow() > lastRow(*printer) && !piece.starts_with(kNewPageToken)) {
      printer->NewPage();
      printer->NewLine();
    }
    WINDEVOUT(piece);
    base = cut < text.size() ? cut + 2 : cut;
  }
}

void PRNPAGESP(const PrintFileReader& read, int from, int to, const std::string& name) {
  if (!readyToPrint(WININITPRN())) return;
  STARTPRINTDOC(name.empty() ? std::string("Plik wydrukowy") : name);
  const int error = printerFailed() ? 0 : printPages(read, from, to);
  if (error != 0) MYALERT(rt::Value("Błąd odczytu: "_cp852 + ERRDOSDESC(error)));
  ENDPRINTDOC();
  WINENDPRN();
}

void PRNPAGES(const std::string& file, const rt::Value& noQuestion) {
  rt::Scope scope;
  scope.declare("NIEDRUKKOM", rt::Value(true));
  scope.declare("LW", rt::Value(0));
  os::Result<os::File> opened = os::File::openOrdinary(file);
  if (!opened.ok()) {
    MYALERT(rt::Value("Brak dostępu do zbioru: "_cp852 + file + ";" + ERRDOSDESC(opened.error)));
    return;
  }
  os::File& handle = opened.value;
  int from = 1, to = 9999;
  if (rt::EMPTY(noQuestion) && !askRange(file, from, to)) {
    (void)handle.close();
    return;
  }
  if (POCZDR()) {
    PRNPAGESP([&handle](char* buffer, size_t size) { return handle.read(buffer, size); }, from, to, file);
    setRunNumber("LW", WINPROW().value_or(0));
    KONDR();
  }
  SETDEVICE("SCREEN");
  (void)handle.close();
}

bool STARTWINPRN() {
  readServerPrinters();
  const std::vector<std::string> names = serverPrinters();
  if (names.empty()) {
    MYALERT(rt::Value("Brak możliwości wykonania wydruku - brak zainstalowanych drukarek."_cp852));
    return false;
  }
  const std::string chosen = choosePrinter(names);
  if (chosen.empty()) {
    MYALERT(rt::Value("Rezygnacja z wydruku."));
    return false;
  }
  setDefPrinterName(chosen);
  PRNCONFSG(newPrinterRecord());
  return WININITPRN();
}

void PRINTFILE(const std::string& file) {
  if (!os::exists(file)) {
    MYALERT(rt::Value("Brak zbioru: "_cp852 + file));
    return;
  }
  if (!readyToPrint(STARTWINPRN())) return;
  const os::Result<std::string> text = readWholeFile(file, os::kMemFileLimit);
  if (!text.ok()) {
    MYALERT(rt::Value("Brak dostępu do zbioru: "_cp852 + file + ";" +
                      wholeFileFailure(file, text.error, os::kMemFileLimit)));
    WINENDPRN();
    return;
  }
  STARTPRINTDOC(file);
  if (printerFailed()) {
    MYALERT(rt::Value("Błąd podczas przygotowania wydruku pliku: "_cp852 + file));
    WINENDPRN();
    return;
  }
  const std::string device = SETDEVICE("PRINTER");
  FILEDEVOUT(text.value);
  ENDPRINTDOC();
  WINENDPRN();
  SETDEVICE(device);
}

}  // namespace kvor
