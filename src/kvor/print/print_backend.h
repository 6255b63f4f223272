// The print stack (the print server's client library, the PDF drawing library and the font
// configuration) lives in a module of its own, opened when the first printout, printer or font
// look-up needs it: a user who never prints never waits for those libraries at start-up.  Texts
// crossing this interface are UTF-8, as the libraries take and give them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kvor/print/print_server.h"

namespace kvor {

struct FontExtents {
  double height = 0, ascent = 0, maxXAdvance = 0;
};

// One PDF document drawn page by page; its bytes go to `write` as they are made.
class PdfCanvas {
 public:
  // Writes a piece of the document; false stops the document with a write error.
  using Write = bool (*)(void* closure, const unsigned char* data, unsigned length);
  virtual ~PdfCanvas() = default;
  // "" while all is well, else the library's reason for the first failure.
  virtual std::string status() = 0;
  virtual void scale(double factor) = 0;
  virtual void setTitle(const std::string& title) = 0;
  // Selects the family at size 1 and answers its extents there.
  virtual FontExtents selectFont(const std::string& family, bool italic, bool bold) = 0;
  virtual void setFontScale(double width, double height) = 0;
  virtual FontExtents fontExtents() = 0;
  // Draws the text with its baseline at y; answers where across it ended.
  virtual double showText(double x, double y, const std::string& text) = 0;
  virtual void line(double fromX, double toX, double y, double width) = 0;
  virtual void showPage() = 0;
  // ARGB pixels, `width` to a row, stretched without smoothing over the rectangle, clipped to the
  // clip rectangle (left, top, right, bottom); "" or the library's reason.
  virtual std::string drawImage(const std::uint32_t* pixels, int width, int height, const double (&clip)[4],
                                double left, double top, double boxWidth, double boxHeight) = 0;
  // Ends the drawing and the document: "" or the library's reason.
  virtual std::string finish() = 0;
};

class PrintBackend {
 public:
  virtual ~PrintBackend() = default;
  virtual std::unique_ptr<PrintServer> printServer() = 0;
  virtual std::unique_ptr<PdfCanvas> pdfCanvas(PdfCanvas::Write write, void* closure, double widthPt,
                                               double heightPt) = 0;
  // The family matched for `wanted` when it is monospaced, holds every one of `required` and is the
  // one asked for (case aside); "" otherwise.
  virtual std::string monospaceMatch(const std::string& wanted, const std::u32string& required) = 0;
  // Whether the font configuration matches `name` to a family of that very name.
  virtual bool fontMatches(const std::string& name) = 0;
  // The installed monospaced families holding every one of `required`, each once, in the
  // configuration's order.
  virtual std::vector<std::string> monospacedFamilies(const std::u32string& required) = 0;
};

// The module's one exported entry point.
using PrintBackendEntry = PrintBackend* (*)();
inline constexpr const char* kPrintBackendEntry = "kvor_print_backend";
inline constexpr const char* kPrintBackendFile = "libkvor_print_backend.so";

// The module, opened at the first call; nullptr with the user's message in `error` when it cannot
// be opened (a later call tries again).
PrintBackend* printBackend(std::string& error);
// Where the module is looked for: beside the program, else where the build put it; a test points
// it at another file (empty: the usual places again) and the next call opens afresh.
void usePrintBackendAt(const std::string& path);

}  // namespace kvor
