// A head-less terminal over a temporary drive with a small indexed table "LI" (KOD, NAZWA) in work
// area 50, the report routines registered, a fresh printer record and a print target that keeps
// what it is sent (and can be told to refuse writes from some point on).  Callbacks a test registers are
// removed after it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "../data/data_fixture.h"
#include "db/order_list.h"
#include "kvor/print/device_output.h"
#include "kvor/print/print_loop.h"
#include "kvor/print/printer_handoff.h"
#include "kvor/print/printer_record.h"
#include "kvor/print/report_filter.h"
#include "kvor/print/report_run.h"
#include "kvor/print/screen_preview.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/colours.h"
#include "rt/cp852_literal.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/strings.h"

namespace kvor::testing {

class ReportTest : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    rt::Variables::clearGlobals();
    script_ = &headless();
    colourRoles() = defaultColourRoles();
    composeColourVariables(colourRoles());
    rt::Variables::assign("PRNPRZER", rt::Value(0.1, 1));
    registerPrintLoopRoutines();
    SETDEVICE("SCREEN");
    PRNCONFSG(newPrinterRecord());
    WINCHNG2FILE();
    installTarget();
    printCargo() = {};
  }
  void TearDown() override {
    setPrintTarget(nullptr);
    SETLOCALPRINTER(nullptr);
    SETDEVICE("SCREEN");
    WINCHNG2PRN();
    restorePrinterHandOff();
    JAKIFILTR(rt::Value(false));
    for (const std::string& name : routines_) rt::removeRoutine(name);
    rt::Variables::clearGlobals();
    DataTest::TearDown();
  }

  // The print target keeps what it is sent; once it holds `refuseAfter_` it refuses every write.
  void installTarget() {
    printed_.clear();
    setPrintTarget([this](std::string_view bytes) {
      // A target that refuses says why itself, as the print file's writer does.
      if (!refuseAfter_.empty() && printed_.find(refuseAfter_) != std::string::npos) {
        using namespace rt::cp852_literals;
        MYALERT(rt::Value("Błąd zapisu wydruku do zbioru"_cp852));
        return false;
      }
      printed_ += bytes;
      return true;
    });
  }

  // The table LI with the codes given (NAZWA "Nazwa " + code), indexed by KOD, selected.
  void openList(const std::vector<std::string>& codes) {
    workAreas().closeAllExcept({});
    ERASECHECKED();
    std::filesystem::remove(dir_ + "/DATA/LI.DBF");
    std::filesystem::remove(dir_ + "/DATA/LI.NTX");
    std::vector<std::vector<rt::Value>> rows;
    for (const std::string& c : codes) rows.push_back({rt::Value(c), rt::Value("Nazwa " + c)});
    makeTable("LI.DBF", {{"KOD", 'C', 4, 0}, {"NAZWA", 'C', 20, 0}}, rows);
    TableDefinition d;
    d.number = 50;
    d.alias = "LI";
    d.directory = "\\DATA\\";
    d.dbf = "LI.DBF";
    d.indexes = {{"LI.NTX", "KOD"}};
    d.fields = {{"KOD", 'C', 4, 0}, {"NAZWA", 'C', 20, 0}};
    ASSERT_TRUE(DBFOPEN(d));
    workAreas().select(50);
  }

  void define(const std::string& name, rt::RoutineFn fn) {
    rt::defineRoutine(name, std::move(fn));
    routines_.push_back(rt::UPPER(name));
  }

  // Report callbacks of the code: a heading line "NAG <page>" and a line with the record's code;
  // every call is noted ("WNAG <records>/<page>", "-" for nothing).
  void defineReport(const std::string& code) {
    define("WNAG" + code, [this](rt::Args& a) {
      const auto number = [](const rt::Value& v) {
        return v.isNumber() ? std::to_string(static_cast<int>(v.num())) : std::string("-");
      };
      calls_.push_back("WNAG " + number(a[0]) + "/" + number(a[1]));
      writeReportLine("NAG " + rt::ALLTRIM(rt::STR(rt::Variables::get("LS"))));
      return rt::Value();
    });
    define("WLIN" + code, [this](rt::Args&) {
      const std::string kod = rt::TRIM(workAreas().current().get(0).text());
      calls_.push_back("WLIN " + kod);
      writeReportLine(kod);
      return rt::Value();
    });
  }

  term::HeadlessBackend* script_ = nullptr;
  std::string printed_;
  std::string refuseAfter_;
  std::vector<std::string> calls_;
  std::vector<std::string> routines_;
};

}  // namespace kvor::testing
