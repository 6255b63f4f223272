// A head-less terminal on a virtual clock with the built-in colours, for menus and dialogs.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "kvor/screen/colours.h"
#include "os/temp_root.h"
#include "os/virtual_clock.h"
#include "rt/sets.h"
#include "rt/variables.h"
#include "support/script_check.h"
#include "term/headless/headless_backend.h"
#include "term/terminal.h"

namespace kvor::testing {

// Each test gets a fresh head-less terminal, empty globals and default colour roles, so keys or
// colours left by one test can't reach the next.
class DialogTest : public os::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    rt::resetSettings();
    clock_ = std::make_shared<os::VirtualClock>();
    os::installClock(clock_);
    auto backend = std::make_unique<term::HeadlessBackend>();
    // The pointer is taken before the move, because afterwards the terminal owns the backend and
    // the local is empty.
    script_ = backend.get();
    term::installTerminal(std::move(backend));
    rt::Variables::clearGlobals();
    // The roles come first, since the colour variables are composed from them, and both follow
    // clearGlobals, which would wipe the composed variables.
    colourRoles() = defaultColourRoles();
    composeColourVariables(colourRoles());
  }
  void TearDown() override {
    kvor_test::expectScriptPlayedOut();
    os::installClock(nullptr);
    rt::Variables::clearGlobals();
    rt::resetSettings();
    TempRoot::TearDown();
  }
  term::HeadlessBackend& script() { return *script_; }
  term::Keyboard& keys() { return term::terminal().keyboard(); }

  std::shared_ptr<os::VirtualClock> clock_;
  term::HeadlessBackend* script_ = nullptr;  // owned by the terminal
};

}  // namespace kvor::testing
