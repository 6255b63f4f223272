// The printers of a real print server: a private cupsd started for the test, whose printers write
// each job into a folder.  A PDF job and a raw job must arrive whole, and the server's own reason
// for a refusal must reach the user.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "cups_fixture.h"
#include "kvor/print/device_output.h"
#include "kvor/print/print_server.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_list.h"
#include "kvor/print/printer_record.h"
#include "rt/cp852_literal.h"
#include "support/private_cups.h"
#include "term/keys.h"

namespace kvor {
namespace {

using namespace rt::cp852_literals;

class CupsPrinters : public testing::CupsTest {
 protected:
  CupsPrinters() : CupsTest({"Laser", "Igla"}) {}
  static void choose(const std::string& name, int kind) {
    rt::Value r = newPrinterRecord();
    r.array()->at(1) = r.array()->at(11) = rt::Value(name);
    r.array()->at(22) = rt::Value(kind);
    printerList() = rt::arrayOf({r});
    PRNSGETDEFAULT();
  }
};

TEST_F(CupsPrinters, ListAndDefaultComeFromTheServer) {
  PrintServer& server = printServer();
  std::vector<std::string> names = server.printers();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Igla", "Laser"}));
  EXPECT_EQ(server.defaultPrinter(), "Laser");
  EXPECT_TRUE(server.properties("Igla").has_value());
  EXPECT_FALSE(server.properties("Brak").has_value());
}

TEST_F(CupsPrinters, RawJobArrivesWhole) {
  // A printer reset (Esc @), a NUL and a 0xFF byte must all reach the device unchanged.
  std::string bytes{char(27), '@'};
  bytes += "ESC, NUL ";
  bytes += '\0';
  bytes += " i 0xFF ";
  bytes += char(0xFF);
  bytes += "\r\n";
  for (int i = 0; bytes.size() < 300000; ++i) bytes += std::to_string(i) + " linia\r\n";
  std::unique_ptr<RawSpool> spool = printServer().rawSpool();
  ASSERT_TRUE(spool->open("Igla")) << spool->error();
  ASSERT_TRUE(spool->startDoc("Surowy")) << spool->error();
  std::size_t written = 0;
  ASSERT_TRUE(spool->write(bytes, written)) << spool->error();
  EXPECT_EQ(written, bytes.size());
  ASSERT_TRUE(spool->endDoc()) << spool->error();
  ASSERT_TRUE(spool->close());
  const std::vector<std::string> jobs = cups_->jobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(kvor_test::PrivateCups::slurp(jobs[0]), bytes);
}

TEST_F(CupsPrinters, PagePrinterPdfArrivesWhole) {
  choose("Laser", 0);
  ASSERT_TRUE(WININITPRN());
  STARTPRINTDOC("Cennik");
  SETDEVICE("PRINTER");
  WINDEVOUT("Cennik hurtowy~~NL    Zażółć gęślą jaźń~~NL    "_cp852);
  SETDEVICE("SCREEN");
  ENDPRINTDOC();
  EXPECT_FALSE(printerFailed());
  WINENDPRN();
  const std::vector<std::string> jobs = cups_->jobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  const std::string pdf = kvor_test::PrivateCups::slurp(jobs[0]);
  EXPECT_TRUE(pdf.starts_with("%PDF-"));
  EXPECT_NE(pdf.find("%%EOF", pdf.size() - 8), std::string::npos);
  const std::string text = kvor_test::PrivateCups::pdfText(jobs[0]);
  EXPECT_NE(text.find("Cennik hurtowy"), std::string::npos) << text;
  EXPECT_NE(text.find("Zażółć gęślą jaźń"), std::string::npos) << text;
}

// A printer that takes no jobs: the server's own words reach the user and the run stops.
TEST_F(CupsPrinters, RefusedJobsAreToldWithTheServersReason) {
  ASSERT_TRUE(cups_->run("/usr/sbin/cupsreject Laser"));
  ASSERT_TRUE(cups_->run("/usr/sbin/cupsreject Igla"));
  for (const int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    choose(kind == 0 ? "Laser" : "Igla", kind);
    // The raw printer has no driver file here: it says so, and prints plainly.
    if (kind == 1) script().untilScreenShows("U W A G A").key(term::K_ENTER);
    script().untilScreenShows("is not").key(term::K_ENTER);
    ASSERT_TRUE(WININITPRN());
    STARTPRINTDOC("Cennik");
    if (!printerFailed()) {
      SETDEVICE("PRINTER");
      WINDEVOUT("tekst~~NL    ");
      SETDEVICE("SCREEN");
      ENDPRINTDOC();
    }
    EXPECT_TRUE(printerFailed());
    WINENDPRN();
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
  EXPECT_TRUE(cups_->jobs(0).empty());
}

}  // namespace
}  // namespace kvor
