// The rule of every head-less script test: the script is played to its end.  Steps left over mean the
// program stopped asking before the test meant it to (a "Nie" to the end question that ended the
// program anyway passes a check of the return code alone).
#pragma once

#include <gtest/gtest.h>

#include "term/headless/headless_backend.h"
#include "term/terminal.h"

namespace kvor_test {

// Fails the test when the installed head-less terminal has script steps left, then removes the
// terminal so that the next test starts without it.  For fixtures' tear-downs.
inline void expectScriptPlayedOut() {
  if (!term::hasTerminal()) return;
  auto* script = dynamic_cast<term::HeadlessBackend*>(&term::terminal().backend());
  if (script && !::testing::Test::IsSkipped()) {
    EXPECT_EQ(script->pendingSteps(), 0u) << "script steps were left over; the screen:\n" << script->dump();
  }
  term::removeTerminal();
}

}  // namespace kvor_test
