// The page printer: the report is laid out in rows and columns on pages of the chosen paper and
// drawn into a PDF document in a monospace font that has every Polish letter.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kvor/print/bitmap.h"
#include "kvor/print/printer_object.h"

namespace kvor {

class PdfCanvas;

class Win_StdPrn final : public PrinterObject {
 public:
  // `output` is the PDF file the pages are drawn into.
  Win_StdPrn(std::string output, PrinterSettings settings);
  ~Win_StdPrn() override;
  Win_StdPrn(const Win_StdPrn&) = delete;
  Win_StdPrn& operator=(const Win_StdPrn&) = delete;

  // Device units (dots at the print quality) of the printable area, set by Create.
  double MinLeftMargin = 0, MaxRightMargin = 0, MinTopMargin = 0, MaxBottomMargin = 0;

  bool Create();
  bool StartDoc(const std::string& name = {});
  bool EndDoc();
  // Where the finished document goes (a print server's queue): given the PDF file and the
  // document's title, it answers "" or why it failed.
  using Delivery = std::function<std::string(const std::string& file, const std::string& title)>;
  void deliverTo(Delivery deliver) { deliver_ = std::move(deliver); }

  bool IsStd() const override { return true; }
  bool TextOut(std::string_view text) override;
  bool NewLine() override;
  bool NewPage() override;
  void SetPrc(int row, int col) override;
  void SetDensity(int cpi) override;
  void Bold(bool on) override;
  void DblWidth(bool on) override;
  void Italic(bool on) override;
  void Underline(bool on) override;
  void SuperScript(bool on) override;
  void SubScript(bool on) override;
  void PrintQuality(int dpi) override { settings_.quality = dpi; }
  std::string CharPrnWidth(int n) const override;
  // Draws a picture scaled into a rectangle of device units; false once the printer has failed.
  bool DrawBitmap(const Bitmap& bitmap, double left, double top, double width, double height);

  int MaxCol() const;
  int MaxRow() const;
  // The margins in millimetres (left, right, top, bottom) move the text area on the page; a right or
  // bottom margin that would leave no room is taken as none.
  void SetMargins(const double (&mm)[4]);
  const double (&margins() const)[4] { return settings_.margins; }
  double pageWidth() const { return pageW_; }  // device units
  double pageHeight() const { return pageH_; }
  double dpi() const { return dpi_; }
  // Page width in inches: the page width in characters over the density, cut to one decimal.
  double pageInches() const;
  double charWidth() const;  // device units
  double lineHeight() const { return lineHeight_; }
  const std::string& fontFamily() const { return family_; }
  int cpi() const { return cpi_; }

 private:
  void selectFont();
  bool closeOutput();
  // The first failure of the drawing library, reported as `what` with the library's reason.
  bool drawingFailed(const std::string& what);
  double dotsFromMm(double mm) const { return mm * dpi_ / 25.4; }

  std::string output_;
  std::string title_;
  Delivery deliver_;
  // Where the document's bytes go, and the first reason a write failed.
  struct Output {
    int fd = -1;
    int writeErrno = 0;
  } out_;
  PrinterSettings settings_;
  std::unique_ptr<PdfCanvas> canvas_;
  bool drawing_ = false;  // between Create and EndDoc
  double dpi_ = 300;
  double pageW_ = 0, pageH_ = 0;  // device units
  double left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
  std::string family_;
  int cpi_ = 10;
  double pointSize_ = 14;
  double lineHeight_ = 0, ascent_ = 0;
  double x_ = 0;  // drawing position across, device units
  double rise_ = 0;
  bool bold_ = false, italic_ = false, underline_ = false, dblWidth_ = false;
  bool superScript_ = false, subScript_ = false;
  bool pageUsed_ = false;
  bool docUsed_ = false;  // something was drawn since the document started
  bool docOpen_ = false;
};

// A new empty file of the system's temporary folder, readable by its owner only, for a document on
// its way to the print server; "" when none can be made.
std::string makeSpoolFile();

// The family the page printer draws in for a wanted font: the wanted one when it is monospaced and
// has every Polish letter, else the standard monospace one.
std::string monospaceFamily(const std::string& wanted);

}  // namespace kvor
