// What the printouts' layouts share: a report row written at absolute columns or one column after
// the previous output, the report variables, and the price-list values several layouts show.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "rt/value.h"
#include "tary/tables.h"

namespace tary {

// One row of a report on the screen or on the printer.  "After" columns are counted from where the
// previous output on this row ended, so every device puts them in the same place.
class ReportRow {
 public:
  // The printer's row LW.
  static ReportRow printed();
  static ReportRow printedAt(int row);
  static ReportRow onScreen(int row);

  void at(int column, std::string_view text);
  // One blank after the previous output.
  void after(std::string_view text) { at(end_ + 1, text); }
  void twoAfter(std::string_view text) { at(end_ + 2, text); }
  void directlyAfter(std::string_view text) { at(end_, text); }
  // The column that follows the last output.
  int end() const { return end_; }

 private:
  ReportRow(bool screen, int row) : screen_(screen), row_(row) {}
  bool screen_;
  int row_;
  int end_ = 0;
};

// A report variable as a whole number (DSWW, DCEN, DNAZ, DLG, MEMMARG ...).
int reportInt(std::string_view name);
void setReportInt(std::string_view name, int value);
std::string reportText(std::string_view name);

// The printed heading: the page heading, the captions' row and a row of "-" of the width.
template <typename Captions>
void printedHeading(int width, const rt::Value& title, const rt::Value& subtitle, Captions captions);
void pageHeading(int width, const rt::Value& title, const rt::Value& subtitle);
void captionsRuled(int width);
// The screen heading: the title lines and the captions on row 4.
ReportRow screenHeading(const rt::Value& title);

// A field of the current record in a picture held in a variable (or a literal picture).
std::string fieldIn(std::string_view field, std::string_view pictureName);
// The index in the card file's index picture.
std::string indexText();
// NAME(n): the trimmed name, a blank and the second name line, cut to n.
std::string nameText(int width);
// The sale price shown (CENA + ROBC2) and in PICCENA.
double salePrice();
std::string salePriceText();
// The list's own markup percentage (K_MA + ROBCC) in PICPROC.
std::string markupText();
// The commission in PICPROCP, or plainly when it is far out (paper has one place more).
std::string commissionText(bool screen);

template <typename Captions>
void printedHeading(int width, const rt::Value& title, const rt::Value& subtitle, Captions captions) {
  pageHeading(width, title, subtitle);
  ReportRow row = ReportRow::printed();
  captions(row);
  captionsRuled(width);
}

// A report's callbacks by name: the empty start, the heading and the line on paper (the line at LW,
// which then moves on) and on the screen (at the row given).
void defineReportCallbacks(const std::string& code, std::function<void()> screenHeading,
                           std::function<void(int row)> screenLine, std::function<void()> paperHeading,
                           std::function<void()> paperLine);

// Registration of the layouts' callbacks.
void registerPriceListReports();
void registerTableReports();

}  // namespace tary
