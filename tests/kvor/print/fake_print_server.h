// A print server of the test's own: its printers, its default one, and a record of what was sent
// to it.  Raw jobs go to scripted spools, which can fail at any step; a PDF job can be refused with
// the server's own words.
#pragma once

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kvor/print/print_server.h"
#include "print_fixture.h"
#include "rt/cp852_literal.h"

namespace kvor::testing {

using namespace rt::cp852_literals;

struct ServerLog {
  std::vector<std::string> printers;
  std::string defaultPrinter;
  std::map<std::string, PrinterProperties> properties;
  SpoolLog raw;
  SpoolStep rawFailsAt = SpoolStep::None;
  std::string refusePdf;  // the server's words when it refuses a PDF job
  std::string pdfPrinter, pdfTitle, pdfBytes;
};

class FakePrintServer final : public PrintServer {
 public:
  explicit FakePrintServer(ServerLog& log) : log_(log) {}
  std::vector<std::string> printers() override { return log_.printers; }
  std::string defaultPrinter() override { return log_.defaultPrinter; }
  bool setDefaultPrinter(const std::string& name) override {
    log_.defaultPrinter = name;
    return true;
  }
  std::optional<PrinterProperties> properties(const std::string& name) override {
    for (const std::string& p : log_.printers) {
      if (p == name) return log_.properties.count(name) ? log_.properties[name] : PrinterProperties{};
    }
    error_ = "unknown printer";
    return std::nullopt;
  }
  std::unique_ptr<RawSpool> rawSpool() override {
    return std::make_unique<ScriptedSpool>(log_.raw, log_.rawFailsAt);
  }
  bool printPdf(const std::string& printer, const std::string& file, const std::string& title) override {
    if (!log_.refusePdf.empty()) {
      error_ = log_.refusePdf;
      return false;
    }
    // As a real server: a job for a printer it does not have is refused.
    if (std::find(log_.printers.begin(), log_.printers.end(), printer) == log_.printers.end()) {
      error_ = "Serwer wydruków nie zna drukarki "_cp852 + printer;
      return false;
    }
    log_.pdfPrinter = printer;
    log_.pdfTitle = title;
    std::ifstream in(file, std::ios::binary);
    log_.pdfBytes.assign(std::istreambuf_iterator<char>(in), {});
    return true;
  }

 private:
  ServerLog& log_;
};

}  // namespace kvor::testing
