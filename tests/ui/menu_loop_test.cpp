/*
 * Checks the menu loop and the first-letter matching, with scripted keys and no terminal. The
 * fixture's run() replaces the loop's wait step with a queue, passes runMenuLoop the texts, the
 * start position and a key table, and demands that the whole script is read. A key goes to the
 * menu's before step, then the key table, then the after step, and last to the choice by first
 * letter; a step can stop it on the way. Going round at the ends also depends on the shared SET
 * WRAP setting, so the fixture resets the settings around each test.
 */
#include "ui/menu_loop.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "rt/sets.h"
#include "term/keys.h"

namespace ui {
namespace {

using namespace term;

TEST(FirstLetter, ComparesTheFirstCharacterInUpperCase) {
  struct Case {
    const char* name;
    // A \x escape takes in as many hex digits as follow, so "\x9D" must be closed before "adunek",
    // whose 'a' and 'd' would otherwise join it.
    std::string text;
    // Key codes go beyond a byte: 'A' + 256 would become 'A' if cut to a char, yet must not match.
    // Nor may 28, even though its text starts with that very byte.
    int key;
    bool matches;
  } cases[] = {
      {"lower key, upper text", "Zapis", 'z', true},
      {"upper key, lower text", "zapis", 'Z', true},
      {"Polish lower key, upper text",
       "\x9D"
       "adunek",
       0x88, true},                                                      // ł / Ł
      {"Polish upper key, lower text", "\xA5la", 0xA4, true},            // Ą / ą
      {"Polish letter is not its base letter", "\x97wiat", 'S', false},  // Ś
      {"digit", "2 Przeniesienie", '2', true},
      {"second character does not count", "Ab", 'b', false},
      {"empty text", "", 'a', false},
      {"a function key is no character", "\x1C", 28, false},
      {"a code above the byte range", "A", 'A' + 256, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(beginsWithKey(c.text, c.key), c.matches);
  }
}

TEST(FirstLetter, FindsTheUpperItemAndSkipsBlanksOnlyWhenAsked) {
  const std::vector<std::string_view> texts = {"Zapis", " Pierwszy", "Poprawka"};
  // Positions count from 1 and 0 means no match. With blanks skipped, " Pierwszy" also begins with
  // 'P' and, standing before "Poprawka", wins as the first match.
  EXPECT_EQ(itemOfKey(texts, 'p'), 3);
  EXPECT_EQ(itemOfKey(texts, 'p', true), 2);
  EXPECT_EQ(itemOfKey(texts, 'x', true), 0);
}

class MenuLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { rt::resetSettings(); }
  void TearDown() override { rt::resetSettings(); }

  // Runs the loop over three items on scripted keys; the wait fails the test when they run out.
  MenuEnd run(std::vector<int> script, int& position, const MenuKeys& keys, MenuSteps steps = {}) {
    std::deque<int> queue(script.begin(), script.end());
    // Replaces the wait only in this call's copy of steps, leaving the test's before and after
    // steps in place. The lambda refers to the local queue, so it must not outlive this call.
    steps.wait = [&queue] {
      if (queue.empty()) {
        ADD_FAILURE() << "the menu waited for more keys";
        // ADD_FAILURE does not stop the test, so Esc, which arrows() binds to Leave, is returned
        // to let the loop end.
        return K_ESC;
      }
      int k = queue.front();
      queue.pop_front();
      return k;
    };
    MenuEnd end = runMenuLoop(texts_, position, keys, steps);
    EXPECT_TRUE(queue.empty()) << "keys left unread";
    return end;
  }

  // With wrapAlways, Up and Down go round the ends even when SET WRAP is off; without it the
  // setting decides.
  static MenuKeys arrows(bool wrapAlways) {
    return {{{K_UP, MenuMove::Previous},
             {K_DOWN, MenuMove::Next},
             {K_HOME, MenuMove::First},
             {K_END, MenuMove::Last},
             {K_ENTER, MenuMove::Choose},
             {K_ESC, MenuMove::Leave}},
            wrapAlways,
            false};
  }

  // Not const, so a test can empty it; googletest builds a new fixture object for each test, so
  // the others still start with three items.
  std::vector<std::string_view> texts_ = {"Jeden", "Dwa", "Trzy"};
};

TEST_F(MenuLoopTest, MovesByTheKeysOfTheMenu) {
  struct Case {
    const char* name;
    bool wrapAlways;
    bool setWrap;
    std::vector<int> keys;
    MenuEnd end;
    int position;
  } cases[] = {
      {"down twice", true, false, {K_DOWN, K_DOWN, K_ENTER}, MenuEnd::Chosen, 3},
      {"up from the first goes round", true, false, {K_UP, K_ENTER}, MenuEnd::Chosen, 3},
      {"down from the last goes round", true, false, {K_END, K_DOWN, K_ENTER}, MenuEnd::Chosen, 1},
      {"without wrap up stops at the first", false, false, {K_UP, K_ENTER}, MenuEnd::Chosen, 1},
      {"without wrap down stops at the last", false, false, {K_END, K_DOWN, K_ENTER}, MenuEnd::Chosen, 3},
      {"SET WRAP lets it go round", false, true, {K_UP, K_ENTER}, MenuEnd::Chosen, 3},
      {"Esc leaves where it stands", true, false, {K_DOWN, K_ESC}, MenuEnd::Left, 2},
      {"a letter chooses at once", true, false, {'t'}, MenuEnd::ChosenByLetter, 3},
      {"a key of no item is ignored", true, false, {'x', K_F2, K_HOME, K_ENTER}, MenuEnd::Chosen, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for each row, so the row that turns SET WRAP on does not affect the rows after it.
    rt::sets().wrap = c.setWrap;
    int position = 1;
    EXPECT_EQ(run(c.keys, position, arrows(c.wrapAlways)), c.end);
    EXPECT_EQ(position, c.position);
  }
}

TEST_F(MenuLoopTest, TheMenusOwnStepsComeBeforeAndAfterTheMoves) {
  std::vector<std::string> heard;
  MenuSteps steps;
  // Before the moves: F2 is answered and Down is taken over; F3 ends the menu.
  steps.before = [&](int key) {
    if (key == K_F2 || key == K_DOWN) {
      heard.push_back("before " + std::to_string(key));
      return MenuKeyAnswer::Handled;
    }
    return key == K_F3 ? MenuKeyAnswer::End : MenuKeyAnswer::NotMine;
  };
  // After the moves: Up never gets here; 'd' is taken before it could choose "Dwa".
  steps.after = [&](int key) {
    heard.push_back("after " + std::to_string(key));
    return key == 'd' ? MenuKeyAnswer::Handled : MenuKeyAnswer::NotMine;
  };
  int position = 1;
  // Up goes round from 1 to 3, Down is stopped before it can move, and F3 ends the loop, so
  // neither Enter nor Esc is needed.
  EXPECT_EQ(run({K_F2, K_DOWN, K_UP, 'd', K_F3}, position, arrows(true), steps), MenuEnd::EndedByStep);
  EXPECT_EQ(position, 3);  // only Up moved
  const std::vector<std::string> expected = {
      "before " + std::to_string(K_F2), "before " + std::to_string(K_DOWN), "after " + std::to_string('d')};
  EXPECT_EQ(heard, expected);
}

TEST_F(MenuLoopTest, AnEmptyMenuEndsWithoutWaiting) {
  texts_.clear();
  int position = 1;
  // With no keys scripted even one wait would fail the test, so Left must be returned before the
  // first.
  EXPECT_EQ(run({}, position, arrows(true)), MenuEnd::Left);
}

}  // namespace
}  // namespace ui
