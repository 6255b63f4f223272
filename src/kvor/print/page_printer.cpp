/*
 * Draws report text on PDF pages by turning rows and columns into device dots. Create opens the
 * output file and fixes page size, margins and font; StartDoc must follow before TextOut or
 * DrawBitmap will draw, and EndDoc finishes the PDF, closes the file and hands it to the delivery
 * function if one is set. The drawing position x_ and the counters row_ and col_ move together,
 * and changes of density or style go through selectFont, underlining excepted. Bytes leave the
 * canvas through writeChunk, which records the reason for a failed write in out_.
 */
#include "kvor/print/page_printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kvor/base/code_page.h"
#include "kvor/print/control_tokens.h"
#include "kvor/print/dot_printer.h"
#include "kvor/print/print_backend.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

constexpr const char* kStandardFamily = "DejaVu Sans Mono";

struct Paper {
  int form;
  double widthMm, heightMm;
};
// The paper forms by their spooler numbers; any other is taken as A4.
constexpr Paper kPapers[] = {
    {1, 215.9, 279.4}, {5, 215.9, 355.6}, {8, 297, 420}, {9, 210, 297}, {11, 148, 210}};

Paper paperFor(int form) {
  for (const Paper& p : kPapers) {
    if (p.form == form) return p;
  }
  // This index is form 9, A4, so that entry must stay fourth in the table.
  return kPapers[3];
}

// What the printer was given, in its character set, as the Unicode text to draw.
std::string drawable(std::string_view text, int charSet) {
  // Character set 255 needs no exchange because its text is already in code page 852; other sets
  // are brought to 852 first, since the last step to UTF-8 starts from there.
  if (charSet == 255) return rt::cp852ToUtf8(text);
  return rt::cp852ToUtf8(CPXCHANGE(text, charSet == 256 ? 6 : 1, 2));
}

}  // namespace

std::string monospaceFamily(const std::string& wanted) {
  std::string error;
  PrintBackend* backend = printBackend(error);
  const std::string family =
      backend != nullptr ? backend->monospaceMatch(wanted, U"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ") : std::string();
  return family.empty() ? kStandardFamily : family;
}

// mkstemp writes the chosen name into path and creates the file, which reserves the name. The
// descriptor is closed at once, because only the path is handed on; removing the file is left to
// the caller.
std::string makeSpoolFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/wydrukXXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return "";
  ::close(fd);
  return path;
}

// Settings that are zero or negative fall back to 10 characters per inch, 14 points and 300 dots
// per inch. dpi_ is set only here, so a later PrintQuality changes the stored setting but not the
// scale of the drawing.
Win_StdPrn::Win_StdPrn(std::string output, PrinterSettings settings)
    : output_(std::move(output)), settings_(std::move(settings)) {
  charSet_ = settings_.charSet;
  cpi_ = settings_.cpi > 0 ? settings_.cpi : 10;
  pointSize_ = settings_.fontSize > 0 ? settings_.fontSize : 14;
  dpi_ = settings_.quality > 0 ? settings_.quality : 300;
}

Win_StdPrn::~Win_StdPrn() {
  // The canvas goes before the descriptor is closed, because it may still write through out_ while
  // it is being destroyed.
  canvas_.reset();
  if (out_.fd >= 0) ::close(out_.fd);
}

// The document goes out through our own writes, so that a full disk or a lost device is noticed:
// the library's own file output does not report a failed write.
namespace {
// A template because Output is a private type of Win_StdPrn and cannot be named here. A short
// write is continued from where it stopped, an interrupted one is repeated, and a write of zero
// bytes is recorded as a full disk so that the loop cannot spin.
template <typename Output>
bool writeChunk(void* closure, const unsigned char* data, unsigned int length) {
  auto* self = static_cast<Output*>(closure);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(self->fd, data + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      self->writeErrno = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

bool Win_StdPrn::closeOutput() {
  if (out_.fd < 0) return true;
  int err = 0;
  // EINVAL and EROFS mean the target cannot be synced, as with a pipe, and are no loss of data.
  if (::fsync(out_.fd) != 0 && errno != EINVAL && errno != EROFS) err = errno;
  if (::close(out_.fd) != 0 && err == 0) err = errno;
  out_.fd = -1;
  // An earlier write error is kept, since it is the first cause.
  if (err != 0 && out_.writeErrno == 0) out_.writeErrno = err;
  return err == 0;
}

bool Win_StdPrn::drawingFailed(const std::string& what) {
  return fail(what + " (" + rt::utf8ToCp852(canvas_->status()) + ")");
}

bool Win_StdPrn::Create() {
  if (canvas_ != nullptr) return fail("Drukarka jest już przygotowana"_cp852);
  std::string unavailable;
  PrintBackend* backend = printBackend(unavailable);
  if (backend == nullptr) return fail(unavailable);
  const Paper paper = paperFor(settings_.paperForm);
  // Millimetres become points, 72 to the inch: A4 gives about 595.3 by 841.9.
  double w = paper.widthMm / 25.4 * 72, h = paper.heightMm / 25.4 * 72;
  if (settings_.landscape) std::swap(w, h);
  out_.fd = ::open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out_.fd < 0) return fail(output_ + ": " + rt::utf8ToCp852(std::strerror(errno)));
  canvas_ = backend->pdfCanvas(&writeChunk<Output>, &out_, w, h);
  if (!canvas_->status().empty()) return drawingFailed("Nie można utworzyć wydruku "_cp852 + output_);
  // Must be set before selectFont below, which does nothing while it is false.
  drawing_ = true;
  // From here on one unit is one dot: at 300 dots per inch a dot is 0.24 points, and A4 is about
  // 2480 dots wide.
  canvas_->scale(72.0 / dpi_);
  pageW_ = w / 72 * dpi_;
  pageH_ = h / 72 * dpi_;
  // A PDF page is printable to its edges; the margins the record asks for are kept inside it.
  MinLeftMargin = MinTopMargin = 0;
  MaxRightMargin = pageW_;
  MaxBottomMargin = pageH_;
  SetMargins(settings_.margins);
  family_ = monospaceFamily(settings_.fontName);
  selectFont();
  const FontExtents fe = canvas_->fontExtents();
  lineHeight_ = fe.height;
  ascent_ = fe.ascent;
  x_ = left_;
  // CharPrnWidth and pageInches measure against this width, so it is taken once the margins are
  // known.
  settings_.pageWidth = MaxCol();
  settings_.pageLength = MaxRow();
  return true;
}

bool Win_StdPrn::StartDoc(const std::string& name) {
  if (!drawing_) return fail("Drukarka nie jest przygotowana"_cp852);
  title_ = name.empty() ? defaultDocumentName() : name;
  canvas_->setTitle(rt::cp852ToUtf8(title_));
  docOpen_ = true;
  docUsed_ = false;
  row_ = col_ = 0;
  x_ = left_;
  return true;
}

bool Win_StdPrn::EndDoc() {
  if (!drawing_) return fail("Drukarka nie jest przygotowana"_cp852);
  // Ejecting comes before drawing_ is cleared, because NewPage ends a page on the canvas only
  // while it is set.
  if (settings_.ejectAtEnd && pageUsed_) NewPage();
  drawing_ = false;
  const std::string status = canvas_->finish();
  docOpen_ = false;
  closeOutput();
  // Checked after finish and closeOutput, as both can still bring up a write error, and before the
  // canvas status, because errno names the actual reason.
  if (out_.writeErrno != 0) {
    return fail("Błąd zapisu wydruku "_cp852 + output_ + ": " +
                rt::utf8ToCp852(std::strerror(out_.writeErrno)));
  }
  if (!status.empty())
    return fail("Błąd zapisu wydruku "_cp852 + output_ + " (" + rt::utf8ToCp852(status) + ")");
  if (failed()) return false;
  // A document that received nothing is dropped, not printed as a blank sheet.
  if (deliver_ && docUsed_) {
    if (std::string error = deliver_(output_, title_); !error.empty()) return fail(std::move(error));
  }
  return true;
}

bool Win_StdPrn::DrawBitmap(const Bitmap& bitmap, double left, double top, double width, double height) {
  if (failed()) return false;
  if (!drawing_ || !docOpen_) return fail("Drukarka nie jest przygotowana"_cp852);
  // A rectangle without area, wholly off the page, or reaching farther than any page reaches (where
  // the drawing library's numbers no longer hold) shows nothing of the picture.
  constexpr double kFarthest = 1 << 22;
  // Written as a negated "within range" test so that a NaN, which fails every comparison, also
  // ends here.
  if (!(std::fabs(left) <= kFarthest && std::fabs(top) <= kFarthest && width <= kFarthest &&
        height <= kFarthest)) {
    return true;
  }
  // The visible part is the rectangle cut to the page, but the full rectangle still sets the
  // scale: a picture at left -50 and 200 wide is clipped to 0 to 150, not squeezed.
  const double x0 = std::max(left, 0.0), y0 = std::max(top, 0.0);
  const double x1 = std::min(left + width, pageW_), y1 = std::min(top + height, pageH_);
  if (bitmap.pixels.empty() || !(x1 > x0 && y1 > y0)) return true;
  const double clip[4] = {x0, y0, x1, y1};
  const std::string status =
      canvas_->drawImage(bitmap.pixels.data(), bitmap.width, bitmap.height, clip, left, top, width, height);
  pageUsed_ = docUsed_ = true;
  if (!status.empty())
    return fail("Błąd zapisu wydruku "_cp852 + output_ + " (" + rt::utf8ToCp852(status) + ")");
  return true;
}

// Needs the page size and maximum margins that Create sets first. On A4 at 300 dots per inch, 10
// mm is about 118 dots, so left_ becomes 118 and right_ about 2362.
void Win_StdPrn::SetMargins(const double (&mm)[4]) {
  std::copy(std::begin(mm), std::end(mm), std::begin(settings_.margins));
  left_ = dotsFromMm(mm[0]);
  top_ = dotsFromMm(mm[2]);
  right_ = MaxRightMargin;
  bottom_ = MaxBottomMargin;
  if (pageW_ - dotsFromMm(mm[1]) > left_) right_ = pageW_ - dotsFromMm(mm[1]);
  if (pageH_ - dotsFromMm(mm[3]) > top_) bottom_ = pageH_ - dotsFromMm(mm[3]);
  // Only a line not yet begun moves to the new margin; text already under way keeps its position.
  if (col_ == 0) x_ = left_;
}

double Win_StdPrn::charWidth() const { return dpi_ / cpi_ * (dblWidth_ ? 2 : 1); }

// The last whole column, counted from 0, at normal width even while double width is on. With 2244
// dots of room and 30 dots a character, 74 columns fit and the result is 73.
int Win_StdPrn::MaxCol() const { return static_cast<int>((right_ - left_) / (dpi_ / cpi_)) - 1; }
int Win_StdPrn::MaxRow() const {
  return lineHeight_ > 0 ? static_cast<int>((bottom_ - top_) / lineHeight_) - 1 : 0;
}

double Win_StdPrn::pageInches() const {
  // A width of 132 at 17 characters per inch gives 7.76, cut to 7.7.
  return std::floor(10.0 * settings_.pageWidth / (settings_.cpi > 0 ? settings_.cpi : 10)) / 10.0;
}

// Picks the density at which n characters fit the page. With width 80 at 10 per inch the page is 8
// inches, so 132 characters need 16.5, rounded up to 17. Capping n at three page widths limits the
// density, and text that already fits gets no token.
std::string Win_StdPrn::CharPrnWidth(int n) const {
  const int width = settings_.pageWidth;
  const double inches = pageInches();
  if (n <= width || inches <= 0) return "";
  n = std::min(n, 3 * width);
  return densityToken(static_cast<int>(std::ceil(n / inches)));
}

void Win_StdPrn::selectFont() {
  if (!drawing_) return;
  // The advance of one letter at size 1 tells how wide to stretch the font for the density.
  const FontExtents unit = canvas_->selectFont(family_, italic_, bold_);
  // Raised and lowered text is half as high but keeps its full column width, so columns stay
  // aligned.
  const double height = pointSize_ * dpi_ / 72 * (superScript_ || subScript_ ? 0.5 : 1);
  // Stretches the font to the column: at 30 dots a column and an advance of 0.6, the horizontal
  // scale is 50. A font that reports no advance is scaled evenly, which avoids a division by zero.
  canvas_->setFontScale(unit.maxXAdvance > 0 ? charWidth() / unit.maxXAdvance : height, height);
}

bool Win_StdPrn::TextOut(std::string_view text) {
  if (failed()) return false;
  if (!drawing_ || !docOpen_) return fail("Drukarka nie jest przygotowana"_cp852);
  if (text.empty()) return true;
  const std::string utf8 = drawable(text, charSet_);
  // This is the baseline: the top of the row plus the ascent, less the rise of superscript.
  const double y = top_ + row_ * lineHeight_ + ascent_ - rise_;
  const double endX = canvas_->showText(x_, y, utf8);
  if (underline_) canvas_->line(x_, endX, y + lineHeight_ / 10, lineHeight_ / 20);
  x_ = endX;
  // Counts the bytes given, not those of the UTF-8 text, where a Polish letter takes two.
  col_ += static_cast<int>(text.size());
  pageUsed_ = docUsed_ = true;
  if (!canvas_->status().empty()) return drawingFailed("Błąd zapisu wydruku "_cp852 + output_);
  return true;
}

bool Win_StdPrn::NewLine() {
  ++row_;
  col_ = 0;
  x_ = left_;
  return true;
}

bool Win_StdPrn::NewPage() {
  if (drawing_) canvas_->showPage();
  row_ = col_ = 0;
  x_ = left_;
  pageUsed_ = false;
  return true;
}

// Sets an absolute position, so it can also move back, and draws nothing. The column is measured
// at the current density and width, so those must be set first.
void Win_StdPrn::SetPrc(int row, int col) {
  row_ = row;
  col_ = col;
  x_ = left_ + col * charWidth();
}

// Affects only text drawn afterwards; the line height stays as Create measured it.
void Win_StdPrn::SetDensity(int cpi) {
  if (cpi <= 0) return;
  cpi_ = cpi;
  selectFont();
}

void Win_StdPrn::Bold(bool on) {
  bold_ = on;
  selectFont();
}
void Win_StdPrn::Italic(bool on) {
  italic_ = on;
  selectFont();
}
void Win_StdPrn::Underline(bool on) { underline_ = on; }
void Win_StdPrn::DblWidth(bool on) {
  dblWidth_ = on;
  selectFont();
}

void Win_StdPrn::SuperScript(bool on) {
  if (on == superScript_) return;
  // Ends subscript first, as the two exclude each other. The calls cannot loop, because switching
  // off never calls the other method.
  if (on && subScript_) SubScript(false);
  superScript_ = on;
  rise_ = on ? std::floor(lineHeight_ / 2) : 0;
  selectFont();
}

// Sets no rise of its own: ending superscript has already put it back to 0, so the half-height
// text sits on the normal baseline.
void Win_StdPrn::SubScript(bool on) {
  if (on == subScript_) return;
  if (on && superScript_) SuperScript(false);
  subScript_ = on;
  selectFont();
}

}  // namespace kvor
