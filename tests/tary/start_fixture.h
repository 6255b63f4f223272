// A demo installation in a temporary root with a head-less terminal on a virtual clock, and every
// piece of program-wide state of the start cycle put back between tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kvor/base/current_user.h"
#include "kvor/base/module_identity.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/menus.h"
#include "kvor/start/data_set.h"
#include "kvor/start/help.h"
#include "kvor/start/starter.h"
#include "os/temp_root.h"
#include "os/virtual_clock.h"
#include "rt/error.h"
#include "rt/sets.h"
#include "rt/variables.h"
#include "support/script_check.h"
#include "tary/demo/demo_installation.h"
#include "tary/program.h"
#include "term/headless/headless_backend.h"
#include "term/keys.h"
#include "term/terminal.h"

namespace tary::testing {

// Makes the given user (number and rights as the users table holds them) the logged-in one of
// this module.
inline void becomeUser(const std::string& number, const std::string& rights) {
  rt::ArrayRef r = kvor::noUserRecord();
  r->at(1) = rt::Value(number);
  r->at(5) = rt::Value(rights);
  kvor::H_SETGET(rt::Value(r));
  kvor::USER_SYSTEM(rt::Value(8));
}

class StartTest : public os::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    resetState();
    clock_ = std::make_shared<os::VirtualClock>();
    os::installClock(clock_);
    ASSERT_EQ(layOutDemo(dir_), "");
    auto backend = std::make_unique<term::HeadlessBackend>();
    script_ = backend.get();
    term::installTerminal(std::move(backend));
  }
  void TearDown() override {
    resetState();
    kvor_test::expectScriptPlayedOut();
    os::installClock(nullptr);
    TempRoot::TearDown();
  }
  static void resetState() {
    kvor::workAreas().closeAllExcept({});
    kvor::ERASECHECKED();
    rt::setErrorBlock({});
    rt::Variables::clearGlobals();
    rt::resetSettings();
    kvor::resetStarter();
    kvor::resetModuleIdentity();
    // A run without the help table turns help off for the rest of its process.
    kvor::resetHelp();
    kvor::H_SETGET(rt::Value(kvor::noUserRecord()));
    kvor::USER_SYSTEM(rt::Value(0));
    kvor::SETDRVRNEW(rt::Value(kvor::emptyDescriptor()));
    kvor::SETKBUFFER(rt::Value(""));
    if (term::hasTerminal()) term::terminal().keyboard().hotKeys() = term::HotKeys();
  }
  term::HeadlessBackend& script() { return *script_; }
  // The login dialog's answers for the demo's administrator, who has no password.
  term::HeadlessBackend& loginAsAdmin() {
    return script().untilScreenShows("Podaj identyfikator").text("ADMIN").key(term::K_ENTER);
  }
  // The login dialog's answers for the demo's clerk (level 5) with her password.
  term::HeadlessBackend& clerkInTheLogin() {
    return script()
        .untilScreenShows("Podaj identyfikator")
        .text(kDemoClerk)
        .key(term::K_ENTER)
        .untilScreenShows("KASIA podaj hasło")
        .text(kDemoClerkPassword)
        .key(term::K_ENTER);
  }
  // The clerk's login, up to the main menu.
  term::HeadlessBackend& loginAsClerk() {
    return clerkInTheLogin().untilScreenShows("0 Zakończenie pracy modułu");
  }
  // The login, then the first of the demo's two data sets.
  term::HeadlessBackend& startAsAdmin() {
    return loginAsAdmin().untilScreenShows("Wybierz zestaw danych").key(term::K_ENTER);
  }

  // A key that the menus hand to a hot-key handler, which keeps the whole screen (code page 852).
  static constexpr int kSnapshotKey = 900;
  void snapshotsOn() {
    term::terminal().keyboard().hotKeys().set(kSnapshotKey, rt::makeBlock([this](rt::Args&) {
                                                std::string screen;
                                                for (int row = 0; row < term::kScreenRows; ++row)
                                                  screen += script().rowBytes(row) + "\n";
                                                snapshots_.push_back(screen);
                                                return rt::Value();
                                              }));
  }
  std::vector<std::string> snapshots_;

  // Runs the program with the script standing in the main menu: keeps its screen, leaves it by Esc
  // and confirms the end; the screen kept.
  std::string mainMenuAtTheEnd() {
    snapshotsOn();
    script().key(kSnapshotKey).key(term::K_ESC).untilScreenShows("Tak  Nie").key('T');
    EXPECT_EQ(runProgram(rt::Value()), 0);
    return snapshots_.size() == 1 ? snapshots_[0] : "";
  }

  std::shared_ptr<os::VirtualClock> clock_;
  term::HeadlessBackend* script_ = nullptr;  // owned by the terminal
};

}  // namespace tary::testing
