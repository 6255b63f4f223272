/*
 * Drives the Keyboard of a head-less terminal through scripted keys, mouse events and pastes. The
 * tests queue steps on script_ or stuff keys directly, then read them back with the different
 * waits and check order, filtering and hot keys. Time is virtual, so timed waits can be compared
 * exactly with the clock.
 */
#include "term/keyboard.h"

#include "headless_fixture.h"
#include "rt/cp852_literal.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace {

using namespace term;

class KeyboardTest : public HeadlessTerminal {};

// The argument of inkey matters: without one it returns 0 at once when there is no key, with 0 it
// waits without a limit, and a positive number is a limit in seconds. nextKey only looks, so
// K_ENTER is seen twice before inkey takes it.
TEST_F(KeyboardTest, QueueStuffNextAndLastKey) {
  script_->key(K_F2).text(
      "\xC5\xBC"
      "a");  // F2, then "ża" typed
  keys().stuff(K_ENTER);
  EXPECT_EQ(keys().nextKey(), K_ENTER);  // stuffed keys come before what is typed later
  EXPECT_EQ(keys().nextKey(), K_ENTER);  // and stay until read
  EXPECT_EQ(keys().inkey(0), K_ENTER);
  EXPECT_EQ(keys().lastKey(), K_ENTER);
  EXPECT_EQ(keys().inkey(0), K_F2);
  EXPECT_EQ(keys().inkey(0), 0xBE);  // code page 852
  keys().stuffText("xy");
  EXPECT_EQ(keys().inkey(), 'x');
  // Drops the y still left from "xy".
  keys().clear();
  EXPECT_EQ(keys().inkey(), 'a');  // typed after the clear: the script is not typed ahead
  EXPECT_EQ(keys().inkey(), 0);
  EXPECT_EQ(keys().lastKey(), 'a');  // a wait that gets nothing leaves the last key
}

TEST_F(KeyboardTest, TimedWaitsPassOnTheClock) {
  double start = clock_->monotonic();
  EXPECT_EQ(keys().inkey(2.5), 0);
  EXPECT_DOUBLE_EQ(clock_->monotonic() - start, 2.5);
  script_->key('q');
  // The key is already there, so this wait takes no time and the total since start stays 2.5.
  EXPECT_EQ(keys().inkey(2.5), 'q');
  EXPECT_DOUBLE_EQ(clock_->monotonic() - start, 2.5);
}

TEST_F(KeyboardTest, WaitingWithoutTimeOutOnAnEndedScriptFailsWithTheScreen) {
  screen().put(2, 0, "Zestaw danych:");
  term_->openWindow({-1, -1, 3, 20, "Pytanie", true, kDialogTag});
  try {
    keys().inkey(0);
    FAIL() << "expected the script to run out";
  } catch (const ScriptExhausted& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("Zestaw danych:"), std::string::npos) << what;
    EXPECT_NE(what.find("ID_W_DLG"), std::string::npos) << what;
    EXPECT_NE(what.find("Pytanie"), std::string::npos) << what;
  }
}

TEST_F(KeyboardTest, StepsWaitUntilTheScreenShowsAText) {
  script_->untilScreenShows("Gotowe").key('k');
  EXPECT_EQ(keys().inkey(1), 0);  // not shown yet: the timed wait just passes
  // The wait for the text and the key after it are two steps, and neither is used up by the timed
  // wait.
  EXPECT_EQ(script_->pendingSteps(), 2u);
  screen().put(0, 0, "Gotowe");
  EXPECT_EQ(keys().inkey(0), 'k');

  script_->untilScreenShows("Nigdy");
  EXPECT_THROW(keys().inkey(0), ScriptExhausted);
  // The wait stays in the script until the screen shows its text.
  EXPECT_EQ(script_->pendingSteps(), 1u);
  screen().put(1, 0, "Nigdy");
  EXPECT_EQ(keys().inkey(1), 0);
}

TEST_F(KeyboardTest, EventMaskFiltersMouseEvents) {
  script_->mouse(K_LBUTTONDOWN, 1, 1).mouse(K_MWFORWARD, 1, 1).key('a');
  EXPECT_EQ(keys().eventMask(), kMaskKeyboard);
  EXPECT_EQ(keys().inkey(0), 'a');  // mouse events are dropped while only keys are asked for
  // Returns the mask that was in force before. With the new one the left press is still dropped,
  // and the wheel event gets through with its position.
  EXPECT_EQ(keys().setEventMask(kMaskWheel | kMaskKeyboard), kMaskKeyboard);
  script_->mouse(K_LBUTTONDOWN, 1, 1).mouse(K_MWBACKWARD, 3, 4);
  Event e = keys().waitEvent(0);
  EXPECT_EQ(e.key, K_MWBACKWARD);
  EXPECT_EQ(e.row, 3);
  EXPECT_EQ(e.col, 4);
  EXPECT_EQ(keys().lastEvent().col, 4);
}

// The script holds the hot key twice. The first one runs the block, whose stuffed K_ENTER ends the
// hot wait; the second is left for the plain wait, which must not run the block.
TEST_F(KeyboardTest, HotKeysRunInsideTheHotWaitOnly) {
  std::vector<std::string> ran;
  auto handler = rt::makeBlock([&](rt::Args& a) {
    ran.push_back(a[0].text());
    terminal().keyboard().stuff(K_ENTER);  // as the screen-changing hot keys do
    return rt::Value();
  });
  EXPECT_EQ(keys().hotKeys().set(K_CTRL_F10, handler), nullptr);
  script_->key(K_CTRL_F10, kCtrl).key(K_CTRL_F10, kCtrl);
  EXPECT_EQ(keys().inkeyHot(0, {rt::Value(std::string("menu"))}), K_ENTER);
  EXPECT_EQ(ran, std::vector<std::string>{"menu"});
  EXPECT_EQ(keys().inkey(0), K_CTRL_F10);  // the plain wait hands every key over
  EXPECT_EQ(ran.size(), 1u);
}

TEST_F(KeyboardTest, HotKeyTableSetGetRemoveAndRanges) {
  auto a = rt::makeBlock([](rt::Args&) { return rt::Value(); });
  auto b = rt::makeBlock([](rt::Args&) { return rt::Value(); });
  HotKeys& t = keys().hotKeys();
  t.set(K_F1, a);
  t.set(K_F2, a);
  t.set(K_ALT_S, b);
  EXPECT_EQ(t.set(K_F2, b), a);
  EXPECT_EQ(t.get(K_F2), b);
  // The bounds are inclusive and the result is sorted by code, so K_F2 comes before K_F1. K_ALT_S
  // lies outside this range, but is counted in the wide one below.
  auto range = t.inRange(K_F10, K_F1);  // -9 .. 28
  ASSERT_EQ(range.size(), 2u);
  EXPECT_EQ(range[0].first, K_F2);
  EXPECT_EQ(range[1].first, K_F1);
  EXPECT_EQ(t.remove(K_F2), b);
  EXPECT_EQ(t.get(K_F2), nullptr);
  EXPECT_EQ(t.inRange(-100, 1000).size(), 2u);
}

TEST_F(KeyboardTest, PasteFillsTheClipboardAndArrivesAsCtrlV) {
  // The literal is split because the c that follows would be read as another hex digit of \x85.
  script_->paste(
      "Cena \xC5\x82\xC4\x85"
      "cznie");
  Event e = keys().waitEvent(0);
  EXPECT_EQ(e.key, K_CTRL_V);
  EXPECT_EQ(e.modifiers, kCtrl);
  EXPECT_EQ(keys().clipboard(), "Cena łącznie"_cp852);
  keys().setClipboard("abc");
  EXPECT_EQ(keys().clipboard(), "abc");
}

TEST_F(KeyboardTest, TonesGoThroughTheClock) {
  term_->tone(3000, 5.1);
  ASSERT_EQ(clock_->tones().size(), 1u);
  EXPECT_EQ(clock_->tones()[0].frequency, 3000);
  EXPECT_DOUBLE_EQ(clock_->tones()[0].ticks, 5.1);
}

}  // namespace
