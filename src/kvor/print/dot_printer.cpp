/*
 * Sends report text and driver codes to a raw spool while keeping its own count of rows and
 * columns. Create opens the spool, StartDoc begins the document, text and movement follow, then
 * EndDoc finishes it and Destroy closes the spool. Text and driver codes alike pass through
 * TextOut, where a refused or short write becomes a failure.
 */
#include "kvor/print/dot_printer.h"

#include <unistd.h>

#include "kvor/base/code_page.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"

namespace kvor {

using namespace rt::cp852_literals;

std::string defaultDocumentName() {
  char path[4096];
  // readlink adds no terminator, so the returned length sets the end of the text; on failure the
  // program part stays empty.
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  const std::string program = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
  return program + " [" + rt::DTOC(rt::DATE()) + " - " + rt::TIME() + "]";
}

Win_DOTPrn::Win_DOTPrn(std::string name, PrinterSettings settings, std::unique_ptr<RawSpool> spool)
    : PrinterName(std::move(name)), settings_(std::move(settings)), spool_(std::move(spool)) {
  charSet_ = settings_.charSet;
}

Win_DOTPrn::~Win_DOTPrn() {
  if (spool_->isOpen()) spool_->close();
}

bool Win_DOTPrn::Create() {
  Destroy();
  if (PrinterName.empty()) return fail("Brak nazwy drukarki"_cp852);
  if (!spool_->open(PrinterName)) return fail(spool_->error());
  return true;
}

bool Win_DOTPrn::Destroy() {
  if (!spool_->isOpen()) return true;
  return spool_->close() || fail(spool_->error());
}

bool Win_DOTPrn::StartDoc(const std::string& name) {
  DocName = CPXCHANGE(name.empty() ? defaultDocumentName() : name, 2, 1);
  const bool started = !failed() && spool_->isOpen() && (spool_->startDoc(DocName) || fail(spool_->error()));
  const bool ok = started && TextOut(slot(3));
  // Cleared only after slot(3) has gone out, since TextOut counts its bytes as columns.
  row_ = col_ = 0;
  return ok;
}

bool Win_DOTPrn::EndDoc() {
  TextOut(slot(7));
  TextOut(slot(4));
  if (settings_.ejectAtEnd) NewPage();
  if (failed()) return false;
  if (!spool_->endDoc()) return fail(spool_->error());
  return true;
}

bool Win_DOTPrn::TextOut(std::string_view text) {
  if (failed() || !spool_->isOpen()) return fail(spool_->error());
  if (text.empty()) return true;
  std::size_t written = 0;
  const bool ok = spool_->write(text, written);
  col_ += static_cast<int>(written);
  if (!ok || written != text.size()) return fail(spool_->error());
  return true;
}

bool Win_DOTPrn::NewLine() {
  TextOut(slot(5));
  ++row_;
  col_ = 0;
  return true;
}

bool Win_DOTPrn::NewPage() {
  TextOut(slot(6));
  row_ = col_ = 0;
  return true;
}

// Moves forward only, by line ends and spaces; a target above or to the left sends nothing and
// just resets the counters.
void Win_DOTPrn::SetPrc(int row, int col) {
  while (row_ < row && !failed()) NewLine();
  if (col > col_) TextOut(std::string(static_cast<std::size_t>(col - col_), ' '));
  row_ = row;
  col_ = col;
}

void Win_DOTPrn::SetDensity(int cpi) {
  switch (cpi) {
    case 10:
      TextOut(slot(7));
      break;
    case 12:
      TextOut(slot(8));
      break;
    case 17:
      TextOut(slot(9));
      break;
    case 20:
      TextOut(slot(10));
      break;
    default:
      break;
  }
}

// An empty slot falls through to the next wider density. With a page width of 80, lengths from 137
// take slot 10, 97 to 136 slot 9, 81 to 96 slot 8 and the rest slot 7.
std::string Win_DOTPrn::CharPrnWidth(int n) const {
  const int width = settings_.pageWidth;
  if (!slot(10).empty() && n > static_cast<int>(1.7 * width)) return slot(10);
  if (!slot(9).empty() && n > static_cast<int>(1.2 * width)) return slot(9);
  if (!slot(8).empty() && n > width) return slot(8);
  return slot(7);
}

}  // namespace kvor
