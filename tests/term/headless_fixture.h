// A terminal with the head-less back end on a virtual clock, for the tests of the layer.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "os/clock.h"
#include "os/virtual_clock.h"
#include "support/script_check.h"
#include "term/headless/headless_backend.h"
#include "term/terminal.h"

class HeadlessTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_ = std::make_shared<os::VirtualClock>();
    os::installClock(clock_);
    auto backend = std::make_unique<term::HeadlessBackend>();
    script_ = backend.get();
    term_ = &term::installTerminal(std::move(backend));
  }
  void TearDown() override {
    kvor_test::expectScriptPlayedOut();
    os::installClock(nullptr);
  }

  term::Screen& screen() { return term_->screen(); }
  term::Keyboard& keys() { return term_->keyboard(); }

  std::shared_ptr<os::VirtualClock> clock_;
  term::HeadlessBackend* script_ = nullptr;  // owned by the terminal
  term::Terminal* term_ = nullptr;
};
