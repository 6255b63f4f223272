// A head-less terminal on a virtual clock with the start-up settings, for the interactive objects.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "os/clock.h"
#include "os/virtual_clock.h"
#include "rt/sets.h"
#include "support/script_check.h"
#include "term/headless/headless_backend.h"
#include "term/terminal.h"

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::resetSettings();
    clock_ = std::make_shared<os::VirtualClock>();
    os::installClock(clock_);
    auto backend = std::make_unique<term::HeadlessBackend>();
    script_ = backend.get();
    term_ = &term::installTerminal(std::move(backend));
  }
  void TearDown() override {
    kvor_test::expectScriptPlayedOut();
    os::installClock(nullptr);
    rt::resetSettings();
  }

  term::Screen& screen() { return term_->screen(); }
  term::Keyboard& keys() { return term_->keyboard(); }

  std::shared_ptr<os::VirtualClock> clock_;
  term::HeadlessBackend* script_ = nullptr;  // owned by the terminal
  term::Terminal* term_ = nullptr;
};
