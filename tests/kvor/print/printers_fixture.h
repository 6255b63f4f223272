// A head-less terminal, a home drive with the parameter store, and a print server of the test's
// own in place of the system's.
#pragma once

#include <memory>

#include "fake_print_server.h"
#include "kvor/print/print_server.h"
#include "kvor/print/printer_list.h"
#include "kvor/print/printer_record.h"
#include "kvor/start/parameters.h"
#include "os/directory.h"
#include "print_fixture.h"

namespace kvor::testing {

class PrintersTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    ASSERT_EQ(os::makeDirectory("\\QZ"), 0);
    ASSERT_EQ(os::makeDirectory("\\QZ\\INSTAL"), 0);
    resetParameters();
    INITDEFPRMS();
    installPrintServer(std::make_unique<FakePrintServer>(server_));
    resetPrinters();
  }
  void TearDown() override {
    resetPrinters();
    installPrintServer(nullptr);
    resetParameters();
    PrintTest::TearDown();
  }
  // A record of the list for the printer `name`, marked default or not.
  static rt::Value record(const std::string& name, bool isDefault = false, int kind = 0) {
    rt::Value r = newPrinterRecord();
    r.array()->at(1) = r.array()->at(11) = rt::Value(name);
    r.array()->at(12) = rt::Value(isDefault);
    r.array()->at(22) = rt::Value(kind);
    return r;
  }
  static void useList(std::initializer_list<rt::Value> records) {
    rt::ArrayRef list = rt::Array::make();
    for (const rt::Value& r : records) list->add(r);
    printerList() = rt::Value(list);
  }

  ServerLog server_;
};

}  // namespace kvor::testing
