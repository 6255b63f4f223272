// A print server of the test's own reached through the system's libcups: a private cupsd with the
// printers named, the first its default.  Skipped where cupsd is not installed.
#pragma once

#include <cups/cups.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kvor/print/print_server.h"
#include "kvor/print/printer_list.h"
#include "print_fixture.h"
#include "support/private_cups.h"

namespace kvor::testing {

class CupsTest : public PrintTest {
 protected:
  explicit CupsTest(std::vector<std::string> printers) : printers_(std::move(printers)) {}
  void SetUp() override {
    PrintTest::SetUp();
    if (!std::filesystem::exists(kvor_test::kCupsd))
      GTEST_SKIP() << "cupsd is not installed (Debian package cups-daemon)";
    cups_ = std::make_unique<kvor_test::PrivateCups>();
    ASSERT_EQ(cups_->error(), "");
    for (const std::string& name : printers_) ASSERT_TRUE(cups_->addPrinter(name)) << cups_->log();
    ASSERT_TRUE(cups_->run("/usr/sbin/lpadmin -d " + printers_.front())) << cups_->log();
    // libcups keeps the server it found first; this test's is named outright.
    cupsSetServer(cups_->socket().c_str());
    // The system's server, reached through the print module as the program reaches it.
    installPrintServer(nullptr);
    resetPrinters();
  }
  void TearDown() override {
    resetPrinters();
    installPrintServer(nullptr);
    cupsSetServer(nullptr);
    cups_.reset();
    PrintTest::TearDown();
  }
  // Whether the set-up went through (neither skipped nor failed).
  bool serverUp() const { return !IsSkipped() && !HasFatalFailure(); }

  std::vector<std::string> printers_;
  std::unique_ptr<kvor_test::PrivateCups> cups_;
};

}  // namespace kvor::testing
