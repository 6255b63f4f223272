/*
 * Places report text at columns of a screen row or a printer row and turns the current record's
 * fields into the texts that several layouts show. A ReportRow remembers where its last output
 * ended, so relative columns follow the length actually written. Sale prices and markups are
 * looked up through the variables ROBC2 and ROBCC, which must be set before a line runs.
 * defineReportCallbacks binds a layout to the names the print run calls, and on paper the row
 * passes between those callbacks in LW.
 */
#include "tary/printouts_layout.h"

#include "kvor/print/device_output.h"
#include "kvor/print/report_run.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/title_lines.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "tary/price_formulas.h"
#include "tary/printouts.h"
#include "tary/register_kit.h"

namespace tary {

ReportRow ReportRow::printed() { return ReportRow(false, kvor::runNumber("LW")); }
ReportRow ReportRow::printedAt(int row) { return ReportRow(false, row); }
ReportRow ReportRow::onScreen(int row) { return ReportRow(true, row); }

void ReportRow::at(int column, std::string_view text) {
  if (screen_) {
    kvor::scr().put(row_, column, text);
  } else {
    kvor::WINDEVPOS(row_, column);
    kvor::WINDEVOUT(text);
  }
  // The length in bytes counts as columns, which holds for single-byte CP852 text; an empty text
  // only moves the end.
  end_ = column + static_cast<int>(text.size());
}

int reportInt(std::string_view name) {
  const rt::Value v = rt::Variables::get(name);
  return v.isNumber() ? static_cast<int>(v.num()) : 0;
}
void setReportInt(std::string_view name, int value) { rt::Variables::assign(name, rt::Value(value)); }
std::string reportText(std::string_view name) { return std::string(rt::Variables::get(name).textOr()); }

void pageHeading(int width, const rt::Value& title, const rt::Value& subtitle) {
  kvor::N_POCZ(width, title, subtitle);
}

void captionsRuled(int width) {
  // LW still holds the captions' row, so it moves on before the rule is written.
  kvor::setRunNumber("LW", kvor::runNumber("LW") + 1);
  kvor::writeReportLine(rt::REPLICATE("-", width));
}

ReportRow screenHeading(const rt::Value& title) {
  kvor::RAMA0(title);
  return ReportRow::onScreen(4);
}

std::string fieldIn(std::string_view field, std::string_view pictureName) {
  return pictured(fieldValue(field), pictureVariable(pictureName));
}

std::string indexText() { return fieldIn("SWW", "MKCPICIND"); }

std::string nameText(int width) {
  const std::string name =
      rt::TRIM(fieldValue("NAZWA").textOr()) + " " + std::string(fieldValue("NAZWA1").textOr());
  return rt::LEFT(name, width);
}

// ROBC2 completes the field name: "D", "H", "DB" or "HB" gives CENAD, CENAH, CENADB or CENAHB.
double salePrice() { return fieldValue("CENA" + reportText("ROBC2")).numOr(); }

std::string salePriceText() { return pictured(rt::Value(salePrice(), 2), pictureVariable("PICCENA")); }

std::string markupText() {
  const std::string kind = reportText("ROBCC");
  const std::string code(fieldValue("K_MA" + kind).textOr());
  return pictured(rt::Value(DEKODPR(kind.empty() ? 'D' : kind[0], code), 2), pictureVariable("PICPROC"));
}

std::string commissionText(bool screen) {
  const double commission = OBLPMAD1();
  // 1234.5 is shown without decimals, while 999.9 still goes through PICPROCP.
  if (commission >= 1000 || commission <= -100)
    return pictured(rt::Value(commission, 1), screen ? "99999" : "999999");
  return pictured(rt::Value(commission, 1), pictureVariable("PICPROCP"));
}

void defineReportCallbacks(const std::string& code, std::function<void()> screenHeading,
                           std::function<void(int row)> screenLine, std::function<void()> paperHeading,
                           std::function<void()> paperLine) {
  const auto define = [](const std::string& name, std::function<void(rt::Args&)> fn) {
    rt::defineRoutine(name, [fn](rt::Args& a) {
      fn(a);
      return rt::Value();
    });
  };
  // A report shown only on the screen, or only printed, has no callbacks for the other device.
  if (screenHeading) {
    // The heading decides for both callbacks, so a layout passes its line together with it; an
    // empty std::function would throw when called.
    define("ENAG" + code, [screenHeading](rt::Args&) { screenHeading(); });
    define("ELIN" + code,
           [screenLine](rt::Args& a) { screenLine(a[0].isNumber() ? static_cast<int>(a[0].num()) : 0); });
  }
  if (paperHeading) {
    define("WGLO" + code, [](rt::Args&) {});
    define("WNAG" + code, [paperHeading](rt::Args&) { paperHeading(); });
    define("WLIN" + code, [paperLine](rt::Args&) {
      paperLine();
      // The row is counted here, so a line callback keeps to one row and leaves LW alone.
      kvor::setRunNumber("LW", kvor::runNumber("LW") + 1);
    });
  }
}

}  // namespace tary
