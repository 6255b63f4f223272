// What every printer object offers the device output: a position in rows and columns, text, line
// and page ends, a density and the type styles.  A raw printer acts only on the first four; the
// style operations do nothing there, because its driver's real codes reach it as text instead.
#pragma once

#include <string>
#include <string_view>

namespace kvor {

// The settings a printer object is opened with, taken from the current printer's record.
struct PrinterSettings {
  int pageLength = 66;  // lines
  int pageWidth = 80;   // characters
  bool ejectAtEnd = true;
  int charSet = 238;
  std::string fontName = "Courier New CE";
  int fontSize = 14;  // points
  int cpi = 10;
  int paperForm = 9;
  bool landscape = false;
  int quality = 300;                 // dots per inch
  double margins[4] = {0, 0, 0, 0};  // left, right, top, bottom in millimetres
};

class PrinterObject {
 public:
  virtual ~PrinterObject() = default;

  virtual bool IsStd() const = 0;
  virtual bool TextOut(std::string_view text) = 0;
  virtual bool NewLine() = 0;
  virtual bool NewPage() = 0;
  virtual void SetPrc(int row, int col) = 0;
  // The font's density changed, its name and size kept.
  virtual void SetDensity(int cpi) = 0;
  virtual void Bold(bool) {}
  virtual void DblWidth(bool) {}
  virtual void Italic(bool) {}
  virtual void Underline(bool) {}
  virtual void SuperScript(bool) {}
  virtual void SubScript(bool) {}
  virtual void PrintQuality(int) {}
  // The code a report writes before a line of n characters so that it fits, or "".
  virtual std::string CharPrnWidth(int n) const = 0;

  int PRow() const { return row_; }
  int PCol() const { return col_; }
  int CharSet() const { return charSet_; }
  void setCharSet(int charSet) { charSet_ = charSet; }

  // The first failure of this printer, as a user reads it; empty while all went well.  A printer
  // that failed takes no more output, so a printout never goes on with pieces missing.
  const std::string& failure() const { return failure_; }
  bool failed() const { return !failure_.empty(); }

 protected:
  // Keeps the first failure only: what follows it is a consequence.  A failure always has a text,
  // so that it cannot pass for success.
  bool fail(std::string text) {
    if (failure_.empty()) failure_ = text.empty() ? std::string("Drukarka nie jest gotowa") : std::move(text);
    return false;
  }

  int row_ = 0;
  int col_ = 0;
  int charSet_ = 238;
  std::string failure_;
};

}  // namespace kvor
