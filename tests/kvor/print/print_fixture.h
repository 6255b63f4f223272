// A head-less terminal for the printer's messages, and a spool that keeps what it is sent and can be
// told to fail at any one step.
#pragma once

#include <memory>
#include <string>

#include "../screen/dialog_fixture.h"
#include "kvor/print/device_output.h"
#include "kvor/print/raw_spool.h"

namespace kvor::testing {

enum class SpoolStep { None, Open, StartDoc, Write, ShortWrite, EndDoc, Close };

struct SpoolLog {
  std::string bytes;
  bool opened = false, closed = false;
};

class ScriptedSpool final : public RawSpool {
 public:
  ScriptedSpool(SpoolLog& log, SpoolStep failAt = SpoolStep::None) : log_(log), failAt_(failAt) {}
  bool open(const std::string&) override {
    if (failing(SpoolStep::Open)) return false;
    open_ = log_.opened = true;
    return true;
  }
  bool startDoc(const std::string&) override { return !failing(SpoolStep::StartDoc); }
  bool write(std::string_view bytes, std::size_t& written) override {
    written = 0;
    // The document's first bytes go through, so the failure comes in the middle of a printout.
    if (writes_++ == 0) {
      written = bytes.size();
      log_.bytes.append(bytes);
      return true;
    }
    if (failing(SpoolStep::Write)) return false;
    if (failAt_ == SpoolStep::ShortWrite && bytes.size() > 1) {
      written = bytes.size() / 2;
      log_.bytes.append(bytes.substr(0, written));
      error_ = "short";
      return true;  // the call itself succeeds; the count tells
    }
    written = bytes.size();
    log_.bytes.append(bytes);
    return true;
  }
  bool endDoc() override { return !failing(SpoolStep::EndDoc); }
  bool close() override {
    open_ = false;
    log_.closed = true;
    return !failing(SpoolStep::Close);
  }
  bool isOpen() const override { return open_; }

 private:
  bool failing(SpoolStep step) {
    if (failAt_ != step) return false;
    error_ = "failed step";
    return true;
  }
  SpoolLog& log_;
  SpoolStep failAt_;
  bool open_ = false;
  int writes_ = 0;
};

class PrintTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    SETDEVICE("SCREEN");
  }
  void TearDown() override {
    SETLOCALPRINTER(nullptr);
    SETDEVICE("SCREEN");
    DialogTest::TearDown();
  }
};

}  // namespace kvor::testing
