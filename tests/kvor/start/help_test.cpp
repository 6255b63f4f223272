// Context help over a small help table: look-up with module and general entries, the hint line,
// references and dictionary names spliced into long texts, the "P O M O C" window and the editor.
#include "kvor/start/help.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../screen/dialog_fixture.h"
#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/dialog_window.h"
#include "kvor/screen/draw.h"
#include "os/directory.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "term/keys.h"

namespace kvor {
namespace {

// Each line ends in CRLF, the last one too, so lines(2, "linia") gives "linia 1\r\nlinia 2\r\n".
// The numbers let a test tell the first line shown from the last.
std::string lines(int count, const char* word) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::string(word) + " " + std::to_string(i) + "\r\n";
  return text;
}

// Fixture with a small help table, filled anew for each test. Records keep the order of the add
// calls in SetUp, so record 3 is the module 8 entry of _OBA. Help settings, the dictionary, the
// current user and the environment are shared by the whole process, which is why both SetUp and
// TearDown reset what the tests touch.
class Help : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    resetHelp();
    HLPINIT();
    // The tests run as module 8, so entries with SYSTEM 8 are the module's own, those with 0 are
    // general, and the one with 5 belongs to a module that is not running.
    USER_SYSTEM(rt::Value(8));
    ASSERT_EQ(os::makeDirectory("\\QZ"), 0);
    ASSERT_EQ(os::makeDirectory("\\QZ\\INSTAL"), 0);
    ASSERT_TRUE(KVOROPEN(kHelpTable, {}, "AP"));
    add("_TYLKOOG", 0, "ogolny tylko", "tekst ogolny");
    add("_OBA", 0, "ogolny oba", "tekst ogolny oba");
    add("_OBA", 8, "modulu oba", "");
    add("_INNY", 5, "innego modulu", "x");
    // A hint that starts with # names another entry. This one leads to _TYLKOOG, the next one to a
    // key that is never added.
    add("_SKOK", 8, "#_TYLKOOG", "");
    add("_SKOKNIC", 0, "#_BRAK", "");
    add("_DLUGI", 0, "trzydziesci", lines(30, "wiersz"));
    add("_KROTKI", 0, "dwa", lines(2, "linia"));
    add("_PUSTY1", 0, "pusta pierwsza", "\r\nreszta");
    // A reference in a long text is # and a name padded to ten characters. _TYLKOOG has eight, so
    // the first two blanks belong to the name and the third one stays in the text.
    add("_ODN", 0, "odnosnik", "poczatek #_TYLKOOG   koniec");
    add("_SAM", 0, "sam do siebie", "A#_SAM      B");
    add("_PING", 0, "ping", "ping>#_PONG     <");
    add("_PONG", 0, "pong", "pong>#_PING     <");
    add("_BEZTEKST", 0, "bez tekstu", "");
    workAreas().tableIn(kHelpTable)->unlockAll();
  }
  void TearDown() override {
    workAreas().closeAllExcept({});
    ERASECHECKED();
    // The editor tests set RMAKE with setenv, which outlives a test. Left set, it would reach
    // tests that expect the editor to stay shut.
    unsetenv("RMAKE");
    H_SETGET(rt::Value(noUserRecord()));
    USER_SYSTEM(rt::Value(0));
    resetHelp();
    HLPINIT();
    DialogTest::TearDown();
  }
  // Appends one entry and needs the help table open in its work area. A failed ASSERT returns from
  // this method only: the test is marked as failed, but SetUp goes on with the next entry.
  void add(const char* key, int system, const char* hint, const std::string& text) {
    db::Table& t = *workAreas().tableIn(kHelpTable);
    ASSERT_TRUE(t.appendBlank());
    t.put(t.fieldIndex("POLE"), rt::Value(key));
    t.put(t.fieldIndex("SYSTEM"), rt::Value(system));
    t.put(t.fieldIndex("LINIA"), rt::Value(hint));
    t.put(t.fieldIndex("TEKST"), rt::Value(text));
    t.commit();
  }
  static std::string hintOf(const rt::Value& item) {
    return item.isArray() ? std::string(item.array()->get(1).textOr()) : "<none>";
  }
  // Gives -1 when there is no item or no number in it. The tests read a value above 0 as "there is
  // a long text to show".
  static int recordOf(const rt::Value& item) {
    return item.isArray() ? static_cast<int>(item.array()->get(2).numOr(-1)) : -1;
  }
  // A user logged in: the administrator or another one.
  static void asAdministrator(bool administrator) {
    rt::ArrayRef user = noUserRecord();
    user->at(1) = rt::Value(administrator ? " 0" : " 1");
    user->at(2) = rt::Value(administrator ? "ADMIN" : "KASIA");
    H_SETGET(rt::Value(user));
  }
};

TEST_F(Help, LookUpPrefersTheModulesEntryAndFallsBackToTheGeneralOne) {
  struct Case {
    const char* name;
    const char* key;
    const char* hint;
    bool longText;
  };
  const std::vector<Case> cases = {
      {"general only", "_TYLKOOG", "ogolny tylko", true},
      {"module entry wins", "_OBA", "modulu oba", false},
      {"another module's entry only", "_INNY", "<none>", false},
      {"no entry", "_NIEMA", "<none>", false},
      {"lower case and padding", "_tylkoog", "ogolny tylko", true},
      {"after the arrow", "ZMIENNA->_TYLKOOG", "ogolny tylko", true},
      {"line breaks and bell dropped", "_TYL\r\nKO\aOG", "ogolny tylko", true},
      {"hint standing for another entry", "_SKOK", "ogolny tylko", true},
      {"standing for a missing entry", "_SKOKNIC", "<none>", false},
  };
  db::Table& t = *workAreas().tableIn(kHelpTable);
  // Any record other than the ones looked up would do. The look-up moves about in the same open
  // table and has to come back to where its caller stood.
  t.goTo(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::Value item = GETHELPITEM(rt::Value(c.key));
    EXPECT_EQ(hintOf(item), c.hint);
    if (item.isArray()) {
      // The record number is positive exactly when the entry has a long text. The module's _OBA
      // has an empty one, so it gives no number although the general _OBA has a text. _SKOK has no
      // text itself but takes both hint and text from _TYLKOOG.
      EXPECT_EQ(recordOf(item) > 0, c.longText);
    }
    EXPECT_EQ(t.recNo(), 3u);
  }
  EXPECT_TRUE(GETHELPITEM(rt::Value(12)).isNil());
}

TEST_F(Help, SwitchedOffHelpAndAHelpTableThatCannotBeOpenedShowNothing) {
  // SETHELPING answers with the setting from before the call, hence true when switching off here
  // and false when switching on again below.
  EXPECT_TRUE(SETHELPING(rt::Value(false)));
  EXPECT_TRUE(GETHELPITEM(rt::Value("_TYLKOOG")).isNil());
  EXPECT_FALSE(SETHELPING(rt::Value(true)));
  EXPECT_EQ(hintOf(GETHELPITEM(rt::Value("_TYLKOOG"))), "ogolny tylko");

  // The table is closed and its directory removed, so the next look-up has to open it again and
  // fails.
  workAreas().closeAllExcept({});
  ERASECHECKED();
  std::filesystem::remove_all(dir_ + "/QZ/INSTAL");
  EXPECT_TRUE(GETHELPITEM(rt::Value("_TYLKOOG")).isNil());
  // Nobody switched help off since the last call that turned it on: the failed opening did, so
  // later look-ups find it off.
  EXPECT_FALSE(SETHELPING());
}

TEST_F(Help, HintLineOnTheLastRowButNotInADialog) {
  rt::Value withText = GETHELPITEM(rt::Value("_TYLKOOG"));
  rt::Value without = GETHELPITEM(rt::Value("_BEZTEKST"));
  // The line fills the 80 columns: 70 for the centred hint and ten for the F1 label. An entry
  // without a long text gets the first 70 only, since F1 would have nothing to show.
  EXPECT_EQ(GETHELPLINE(withText), rt::PADC("ogolny tylko", 70) + " F1-POMOC ");
  EXPECT_EQ(GETHELPLINE(without), rt::PADC("bez tekstu", 70));
  DISPHELPLINE(withText);
  EXPECT_EQ(script().rowText(24), rt::PADC("ogolny tylko", 70) + " F1-POMOC ");
  // A nil item blanks the row, so an old hint does not stay behind when a field has no help.
  DISPHELPLINE({});
  EXPECT_EQ(script().rowText(24), std::string(80, ' '));
  // Between prologue and epilogue the hint must not be drawn. Row 24 is blank beforehand, so a
  // hint written there in spite of the dialog would show in the last check.
  DLGALERTPROLOG(5, 5, 8, 40);
  DISPHELPLINE(withText);
  DLGALERTEPILOG();
  EXPECT_EQ(script().rowText(24), std::string(80, ' '));
}

TEST_F(Help, ReferencesAndDictionaryNamesAreSplicedInAndSelfReferenceEnds) {
  // One name begins with the other, so the longer one has to be matched first. Otherwise
  // "$KLAWISZEGETA." would come out as "[krotka nazwa]GETA.".
  HLPPUT("KLAWISZEGETA", "[klawisze pola]");
  HLPPUT("KLAWISZE", "[krotka nazwa]");
  struct Case {
    const char* name;
    std::string text;
    std::string expanded;
  };
  // A reference is expanded inside the text it brings in, but not again while its own entry is
  // being expanded. From #_PING the text goes to _PONG, whose reference back to _PING stays as
  // written, giving "ping>pong>#_PING     <<". Without that stop the two would call each other
  // without end. References that lead to no text stay in place, too.
  const std::vector<Case> cases = {
      {"reference", "x#_TYLKOOG   y", "xtekst ogolny y"},
      {"the name is always ten characters", "x#_TYLKOOGy", "x#_TYLKOOGy"},
      {"reference inside an entry", "<#_ODN      >", "<poczatek tekst ogolny koniec>"},
      {"missing entry stays", "#_BRAK     ", "#_BRAK     "},
      {"entry without text stays", "#_BEZTEKST ", "#_BEZTEKST "},
      {"refers to itself", "#_SAM      ", "A#_SAM      B"},
      {"two that refer to each other", "#_PING     ", "ping>pong>#_PING     <<"},
      {"dictionary name", "Klawisze: $KLAWISZEGETA.", "Klawisze: [klawisze pola]."},
      {"shorter dictionary name", "$KLAWISZE!", "[krotka nazwa]!"},
      {"hash at the very end", "koniec#", "koniec#"},
  };
  for (const Case& c : cases) EXPECT_EQ(expandHelpText(c.text), c.expanded) << c.name;
}

TEST_F(Help, DictionaryTakesTextsOnly) {
  registerHelpRoutines();
  HLPPUT("A", "pierwszy");
  HLPPUT("a", "drugi");
  HLPPUT("", "bez nazwy");
  // The number goes in as an rt::Value through the routine table, and HLPPUT must ignore it.
  // Reading "B" afterwards gives the empty string, the same answer as for the deleted name.
  rt::Args number{rt::Value("B"), rt::Value(5)};
  rt::callRoutine("HLPPUT", number);
  EXPECT_EQ(HLPGET("a"), "drugi");
  EXPECT_EQ(HLPGET("B"), "");
  HLPDEL("A");
  EXPECT_EQ(HLPGET("A"), "");
}

TEST_F(Help, LongTextWindowTakesItsHeightFromTheText) {
  struct Case {
    const char* name;
    const char* key;
    int top;  // the frame's top row
    const char* firstLine;
    bool scrollBar;
    const char* drawn;  // what shows once the viewer has been idle: the bar's arrow, if any
  };
  // The frame's top is 24 minus the text rows minus 3. Thirty lines are held to 18 rows, so the
  // top is row 3 and the text fills rows 5 to 22. Two lines still get four rows, so the top is row
  // 17 and the text starts at 19.
  const std::vector<Case> cases = {
      {"thirty lines: eighteen rows and a bar", "_DLUGI", 24 - 18 - 3, "wiersz 1", true, "»"},
      {"two lines: four rows", "_KROTKI", 24 - 4 - 3, "linia 1", false, "P O M O C"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Row 10 lies under the tall window and above the low one. In both cases the text has to be
    // there again once the window has closed.
    scr().put(10, 0, "POD OKNEM");
    // Ctrl+O keeps its handler in the window: it notes the screen as the window shows it.
    std::vector<std::string> rows;
    bool bar = false;
    // The block holds references to rows, bar and c, which end with this pass of the loop, so the
    // key is removed right after the window closes.
    keys().hotKeys().set(term::K_CTRL_O, rt::makeBlock([&](rt::Args&) {
                           for (int row = 0; row < 25; ++row) rows.push_back(script().rowText(row));
                           for (int row = c.top + 2; row <= 22; ++row)
                             bar = bar || script().frame().cells.at(row, 79).ch != 0xB3;
                           return rt::Value();
                         }));
    script().untilScreenShows("P O M O C").untilScreenShows(c.drawn).key(term::K_CTRL_O).key(term::K_ESC);
    EXPECT_TRUE(DISPHELPTEXT(GETHELPITEM(rt::Value(c.key))));
    keys().hotKeys().remove(term::K_CTRL_O);
    // Exactly 25 rows means that the handler ran once. The indexing below relies on it.
    ASSERT_EQ(rows.size(), 25u);
    // Six bytes are two characters here, since a box-drawing character takes three bytes in UTF-8.
    EXPECT_EQ(rows[c.top].substr(0, 6), "┌─");
    EXPECT_NE(rows[c.top + 1].find("P O M O C"), std::string::npos);
    EXPECT_NE(rows[c.top + 2].find(c.firstLine), std::string::npos);
    EXPECT_EQ(rows[c.top - 1].find("┌"), std::string::npos);
    EXPECT_NE(rows[24].find("Strzałki - przewijanie, Esc - wyjście"), std::string::npos);
    EXPECT_EQ(bar, c.scrollBar);
    EXPECT_EQ(script().rowText(10).substr(0, 9), "POD OKNEM");
  }
}

TEST_F(Help, LongTextWindowQuietsHotKeysAndEndGoesToTheLastLine) {
  int ran = 0;
  // Unlike Ctrl+O, F9 must not run its block while the window is open. The key is pressed inside
  // the window and the counter has to stay at 0, yet the handler must be in place again
  // afterwards.
  keys().hotKeys().set(term::K_F9, rt::makeBlock([&ran](rt::Args&) {
                         ++ran;
                         return rt::Value();
                       }));
  script()
      .untilScreenShows("P O M O C")
      .key(term::K_F9)
      .key(term::K_END)
      .untilScreenShows("wiersz 30")
      .key(term::K_ESC);
  EXPECT_TRUE(DISPHELPTEXT(GETHELPITEM(rt::Value("_DLUGI"))));
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(keys().hotKeys().get(term::K_F9) != nullptr);
  keys().hotKeys().remove(term::K_F9);
  EXPECT_FALSE(script().shows("P O M O C"));

  // No window opens in these three cases, and none is scripted: a text whose first line is empty
  // counts as no text even if more follows, as do an empty text and a nil item.
  EXPECT_FALSE(DISPHELPTEXT(GETHELPITEM(rt::Value("_PUSTY1"))));
  EXPECT_FALSE(DISPHELPTEXT(GETHELPITEM(rt::Value("_BEZTEKST"))));
  EXPECT_FALSE(DISPHELPTEXT({}));
}

TEST_F(Help, EditorNeedsTheSwitchAndTheAdministrator) {
  struct Case {
    const char* name;
    const char* rmake;  // nullptr: not set
    rt::ArrayRef user;
    bool opens;
  };
  rt::ArrayRef administrator = noUserRecord();
  administrator->at(1) = rt::Value(" 0");
  administrator->at(2) = rt::Value("ADMIN");
  rt::ArrayRef other = noUserRecord();
  other->at(1) = rt::Value(" 1");
  other->at(2) = rt::Value("KASIA");
  const std::vector<Case> cases = {
      {"no switch", nullptr, administrator, false},
      {"empty switch", "", administrator, false},
      {"another user", "1", other, false},
      {"nobody logged in yet", "1", noUserRecord(), false},
      {"the administrator", "1", administrator, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An unset variable and an empty one are separate cases, and both have to keep the editor
    // shut.
    if (c.rmake)
      setenv("RMAKE", c.rmake, 1);
    else
      unsetenv("RMAKE");
    H_SETGET(rt::Value(c.user));
    // An editor that opens waits for a key: with nothing scripted that fails the run.
    if (c.opens) script().untilScreenShows("Help dla pola _TYLKOOG").key(term::K_ESC);
    EXPECT_NO_THROW(EDITHELP(rt::Value("_TYLKOOG")));
    // No steps left over proves that the administrator's editor did open and took its Esc.
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
}

TEST_F(Help, EditorCreatesChangesAndDeletesEntries) {
  setenv("RMAKE", "1", 1);
  asAdministrator(true);
  // Create the module's entry of a new key.
  script()
      .untilScreenShows("Help dla pola _NOWY")
      .key(term::K_ENTER)
      .untilScreenShows("Podaj dolną linię helpa")
      .text("nowa linia")
      .key(term::K_ENTER)
      .untilScreenShows("P O M O C dla _NOWY")
      .text("nowy tekst")
      .key(23);
  // The key is given in lower case, while the editor's title and the stored entry have it in
  // capitals.
  EDITHELP(rt::Value("_nowy"));
  rt::Value item = GETHELPITEM(rt::Value("_NOWY"));
  EXPECT_EQ(hintOf(item), "nowa linia");
  // A positive record number shows that the long text was stored along with the hint.
  EXPECT_GT(recordOf(item), 0);

  // A creation left by Esc in the hint dialog leaves no entry behind.
  script()
      .untilScreenShows("Help dla pola _ZANIECH")
      .key(term::K_ENTER)
      .untilScreenShows("Podaj")
      .key(term::K_ESC);
  EDITHELP(rt::Value("_ZANIECH"));
  EXPECT_TRUE(GETHELPITEM(rt::Value("_ZANIECH")).isNil());

  // Delete the general entry of _TYLKOOG: its choices are "Tworzenie" for the module, then
  // "Modyfikacja" and "Usunięcie" for the general entry.
  script()
      .untilScreenShows("Help dla pola _TYLKOOG")
      .key(term::K_DOWN)
      .key(term::K_DOWN)
      .key(term::K_ENTER)
      .untilScreenShows("Usunąć help: _TYLKOOG")
      .key('t');
  EDITHELP(rt::Value("_TYLKOOG"));
  EXPECT_TRUE(GETHELPITEM(rt::Value("_TYLKOOG")).isNil());

  // An empty key gets a message instead of the list of choices, and EDITHELP still answers true.
  script().untilScreenShows("Brak nazwy dla pozycji helpa").key(term::K_ENTER);
  EXPECT_TRUE(EDITHELP(rt::Value("")));
}

}  // namespace
}  // namespace kvor
