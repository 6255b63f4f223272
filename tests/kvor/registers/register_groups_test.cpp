// A group of three registers (prices, product groups, and the prices of group C) over small tables:
// the return stack as the user moves
// between the registers with their keys, the actions menu and "Aktywne ewidencje", hot keys with and
// without labels, conditions and levels, the padding of labels, the help text of the keys and the
// key switch with and without a group.
#include "kvor/registers/register_groups.h"

#include <gtest/gtest.h>

#include "kvor/base/dictionary.h"
#include "kvor/registers/engine.h"
#include "kvor/registers/register_list.h"
#include "kvor/screen/dialog_window.h"
#include "kvor/start/help.h"
#include "register_fixture.h"
#include "rt/cp852_literal.h"
#include "term/keys.h"

namespace kvor {
namespace {

using namespace rt::cp852_literals;
using term::K_ESC;

// The first three keys start registers of the group. The other four are hot keys that each
// register's action enters, so pressing F8 in different registers runs the same report about
// whichever one is on top.
constexpr int kPrices = term::K_F5, kGroups = term::K_F6, kCodes = term::K_F7;
constexpr int kWhere = term::K_F8, kUnlabelled = term::K_F9, kGuarded = term::K_F3, kHighLevel = term::K_F4;

// SetUp enters three registers whose actions come from runs(). A test scripts its keys first and
// then calls runGroup(), which starts the price register and returns when the last register has
// ended. What happened is read from log_: the NAG routines write "+" and the key of the register
// on top, both when it starts and when it is returned to, and the hot keys write their own lines.
// So a log of "+F5", "+F6", "+F5" means prices, groups, and back to prices.
class RegisterGroups : public testing::RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    // A smaller number is the higher right: this user may run entries of level 3 but is refused
    // those of level 2.
    userOfLevel(3);
    // The light path of the environment set-up: the program-wide set-up has been done.
    rt::Variables::assign("S", rt::Value("KvorPlus"));
    HLPINIT();
    // Area 41 holds the codes G1 to G6. The index sorts them as text, so the codes stay in numeric
    // order only while the count is below ten.
    openSmallTable(41, "GR", "G", 6);
    // Draws one row of the groups register: the argument is the screen row, X_KP gives the column,
    // and the code is taken from the current record.
    defineRoutine("DS_G", [](rt::Args& a) {
      scr().put(static_cast<int>(a[0].num()), listInt("X_KP"), rt::TRIM(workAreas().current().get(0).text()));
      return rt::Value();
    });
    for (const char* code : {"T", "G"}) {
      // Reads the top frame when it is called, so one routine serves both the price register and
      // the register of group C, which share the code T but have different keys.
      defineRoutine(std::string("NAG") + code, [this](rt::Args&) {
        log_.push_back("+" + FKEYDESC(groupFrames().back().key));
        return rt::Value();
      });
      defineRoutine(std::string("STR_") + code, [](rt::Args&) { return rt::Value(); });
    }
    // Entries and the common label width are reached through free functions and outlast a test
    // object. Both are reset, because a width left over from longer labels would change the
    // padding.
    EWGRCLEAR();
    resetLabelWidth();
    EWGRADD(rt::Value(kPrices), runs(40, "T"), rt::Value("Cennik"));
    EWGRADD(rt::Value(kGroups), runs(41, "G"), rt::Value("Grupy"));
    // The third register moves the first one's table: returning must put it back.
    EWGRADD(rt::Value(kCodes), runs(40, "T", rt::Value("\"C\"")));
  }
  // The register entries hold blocks that capture this fixture, so they have to go before the
  // object does. Some tests also push a group frame by hand and never pop it.
  void TearDown() override {
    EWGRCLEAR();
    resetLabelWidth();
    CLEARPOWROT();
    RegisterTest::TearDown();
  }

  // A table of `count` codes prefix1.. in the area, indexed on its code.
  void openSmallTable(int area, const std::string& alias, const std::string& prefix, int count) {
    std::vector<std::vector<rt::Value>> rows;
    for (int i = 1; i <= count; ++i) rows.push_back({rt::Value(prefix + std::to_string(i))});
    makeTable(alias + ".DBF", {{"KOD", 'C', 4, 0}}, rows);
    TableDefinition d;
    d.number = area;
    d.alias = alias;
    d.directory = "\\DATA\\";
    d.dbf = alias + ".DBF";
    d.indexes = {{alias + ".NTX", "KOD"}};
    d.fields = {{"KOD", 'C', 4, 0}};
    // A failed ASSERT in a helper leaves only the helper: SetUp would go on, and the test would be
    // reported as failed by this line.
    ASSERT_TRUE(DBFOPEN(d));
  }

  // The action of a register entry: enters the hot keys, the actions menu as F-spec, and runs the
  // register of the area over the scope.
  rt::Value runs(int area, const std::string& code, const rt::Value& scopeText = {}) {
    // The block runs each time the register is started, so the hot keys are entered anew for that
    // run. Area, code and scope text are copied into it, while the fixture is captured by pointer
    // to reach log_ and guardOpen_.
    return rt::Value(rt::makeBlock([this, area, code, scopeText](rt::Args&) {
      // The arguments are key, action, label, level and condition. Leaving out the label keeps a
      // hot key out of the actions menu but not from working as a key.
      HKEYADD(rt::Value(kWhere), logs([this] { return where(); }), rt::Value("Gdzie"));
      HKEYADD(rt::Value(kUnlabelled), logs([] { return std::string("bez etykiety"); }));
      // The condition is a block and not a value, so guardOpen_ is read when the key is pressed
      // rather than when it is entered.
      HKEYADD(rt::Value(kGuarded), logs([] { return std::string("warunek"); }), rt::Value("Warunkowy"), {},
              rt::Value(rt::makeBlock([this](rt::Args&) { return rt::Value(guardOpen_); })));
      HKEYADD(rt::Value(kHighLevel), logs([] { return std::string("poziom 2"); }), rt::Value("Kierownik"),
              rt::Value(2));
      // The scope must stay open until EWIDENGR returns, since FUNSPECX is looked up by name while
      // the register runs.
      rt::Scope scope;
      scope.declare("FUNSPECX",
                    rt::Value(rt::makeBlock([](rt::Args&) { return rt::Value(EWGRMACTIONS()); })));
      RegisterSetup setup;
      setup.area = area;
      setup.code = code;
      setup.scope = scopeText;
      EWIDENGR(5, 2, 12, 40, setup);
      return rt::Value();
    }));
  }
  // Calls the function when the hot key is pressed, not when it is entered, so where() sees the
  // register as the user left it.
  rt::Value logs(std::function<std::string()> what) {
    return rt::Value(rt::makeBlock([this, what](rt::Args&) {
      log_.push_back(what());
      return rt::Value();
    }));
  }
  // The running register's key, current record and highlighted row.
  std::string where() {
    // Needs a running register, since it reads the last group frame. Three times Down from the
    // first price gives "F5 A04 3": key F5, record A04, row 3 counted from 0.
    return FKEYDESC(groupFrames().back().key) + " " + rt::TRIM(workAreas().current().get(0).text()) + " " +
           std::to_string(listInt("PR"));
  }

  // The keys must be in the script before this call, because it returns only when the group has
  // ended. No frame may be left on the stack then.
  void runGroup() {
    EWGRDO(rt::Value(kPrices));
    EXPECT_TRUE(groupFrames().empty());
  }

  std::vector<std::string> log_;
  // No test here opens it, so the guarded hot key is tried only with a condition that fails.
  bool guardOpen_ = false;
};

// A key script and the log it must give, in order and complete: an extra start or return of a
// register fails the case too.
struct GroupCase {
  const char* name;
  std::vector<int> keys;  // 'F' opens the actions menu, a letter moves to the item it begins
  std::vector<std::string> log;
};

// In the first case three Downs reach A04 on row 3, F6 starts the groups and one Down gives G2 on
// row 1. Esc logs "+F5" again, and F8 finds A04 on row 3 as before. Pressing the key of a stacked
// register and resuming it from the menu differ: the first begins at A01 on row 0, the second
// keeps A03 on row 2. In both, the register moves to the top instead of standing in the stack
// twice, so one Esc leads to the groups and the next ends the group.
TEST_F(RegisterGroups, MovesBetweenRegistersKeepTheirPlaces) {
  const int down = term::K_DOWN, enter = term::K_ENTER, home = term::K_HOME;
  const GroupCase cases[] = {
      {"Esc returns to the previous register at its record and row",
       {down, down, down, kGroups, down, kWhere, K_ESC, kWhere, K_ESC},
       {"+F5", "+F6", "F6 G2 1", "+F5", "F5 A04 3"}},
      {"Esc returns to a register whose table the next one moved",
       {down, down, down, kCodes, down, kWhere, K_ESC, kWhere, K_ESC},
       {"+F5", "+F7", "F7 C02 1", "+F5", "F5 A04 3"}},
      {"Esc in the first register ends the group", {kWhere, K_ESC}, {"+F5", "F5 A01 0"}},
      {"the key of a register in the stack restarts it on top afresh",
       {down, down, kGroups, down, kPrices, kWhere, K_ESC, kWhere, K_ESC},
       {"+F5", "+F6", "+F5", "F5 A01 0", "+F6", "F6 G2 1"}},
      {"a register chosen in the actions menu starts, Esc comes back",
       {down, 'F', 'G', enter, kWhere, K_ESC, kWhere, K_ESC},
       {"+F5", "+F6", "F6 G1 0", "+F5", "F5 A02 1"}},
      {"\"Aktywne ewidencje\" resumes a register where it stood",
       {down, down, kGroups, down, 'F', 'A', enter, home, enter, kWhere, K_ESC, kWhere, K_ESC},
       {"+F5", "+F6", "+F5", "F5 A03 2", "+F6", "F6 G2 1"}},
      {"a labelled hot key runs from the actions menu, an unlabelled one only as a key",
       {'F', enter, kUnlabelled, K_ESC},
       {"+F5", "F5 A01 0", "bez etykiety"}},
      {"the actions menu leaves out unlabelled hot keys and skips what may not be chosen",
       {'F', down, enter, kWhere, K_ESC, K_ESC},
       {"+F5", "+F6", "F6 G1 0", "+F5"}},
      {"a hot key whose condition fails does nothing, silently",
       {kGuarded, kWhere, K_ESC},
       {"+F5", "F5 A01 0"}},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    // Both tables go back to their first record, as a case leaves them where it last moved. Area
    // 41 stays current although the group begins on area 40, so the price register has to select
    // its own area.
    workAreas().select(40);
    workAreas().current().goTop();
    workAreas().select(41);
    workAreas().current().goTop();
    for (int k : c.keys) script_->key(k);
    runGroup();
    EXPECT_EQ(log_, c.log);
    // The hot keys entered by the registers are gone after the group and the label width is 0
    // again. The register entries themselves stay, since the next case starts from them.
    EXPECT_EQ(HKEYGET()->size(), 0u);
    EXPECT_EQ(commonLabelWidth(), 0u);
    // A key left in the script would mean that the group ended sooner than the case intends.
    EXPECT_EQ(script_->pendingSteps(), 0u);
  }
}

// The stack holds eight registers. Starting the ninth drops the frame of F5, so the way back ends
// at F6.
TEST_F(RegisterGroups, ANinthRegisterDropsTheOldest) {
  // Six more registers over the price table under Ctrl+F2 .. Ctrl+F7.
  constexpr int kCtrlF2 = -21;
  // The key codes count downwards: i = 0 gives -21 for Ctrl+F2 and i = 5 gives -26 for Ctrl+F7.
  for (int i = 0; i < 6; ++i) EWGRADD(rt::Value(kCtrlF2 - i), runs(40, "T"));
  script_->key(kGroups).key(kCodes);
  for (int i = 0; i < 6; ++i) script_->key(kCtrlF2 - i);
  // Seven of these return to an earlier register and the eighth ends the group.
  for (int i = 0; i < 8; ++i) script_->key(K_ESC);
  runGroup();
  // Nine starts are followed by seven returns. The last is "+F6", and "+F5" does not come a second
  // time.
  const std::vector<std::string> expected = {
      "+F5",      "+F6",      "+F7",      "+Ctrl+F2", "+Ctrl+F3", "+Ctrl+F4", "+Ctrl+F5", "+Ctrl+F6",
      "+Ctrl+F7", "+Ctrl+F6", "+Ctrl+F5", "+Ctrl+F4", "+Ctrl+F3", "+Ctrl+F2", "+F7",      "+F6"};
  EXPECT_EQ(log_, expected);
  EXPECT_EQ(script_->pendingSteps(), 0u);
}

// The Esc after each message closes only the message. That F8 still answers "F5 A01 0" afterwards,
// with a single "+F5" in the log, shows that the price register ran on without being started
// again.
TEST_F(RegisterGroups, RefusalsShowTheirMessagesAndKeepTheRegister) {
  // The key is already entered, so this replaces its entry with one that asks for level 2, above
  // the user's 3.
  EWGRADD(rt::Value(kCodes), runs(40, "T", rt::Value("\"C\"")), rt::Value("Grupa C"), rt::Value(2));
  script_->key(kHighLevel).untilScreenShows("Brak uprawnień do wykonania funkcji").key(K_ESC);
  script_->key(kCodes).untilScreenShows("Brak uprawnień do wykonania funkcji").key(K_ESC);
  script_->key(kWhere).key(K_ESC);
  runGroup();
  EXPECT_EQ(log_, (std::vector<std::string>{"+F5", "F5 A01 0"}));

  // A key without an entry.
  script_->untilScreenShows("Błędny opis ewidencji/funkcji").key(K_ESC);
  EXPECT_FALSE(CONDRIGHT(rt::Value(term::K_F12), *EWGRGET()));
  EXPECT_EQ(script_->pendingSteps(), 0u);
}

// All labels share one width, that of the longest, and are filled with dots. "Cennik" makes it 6,
// so "Gdzie" gets one dot; "Grupy towarów" raises it to 13, and the labels entered before are
// padded again.
TEST_F(RegisterGroups, ALongerLabelPadsEveryLabelAgain) {
  EWGRCLEAR();
  resetLabelWidth();
  const rt::Value none;
  EWGRADD(rt::Value(kPrices), none, rt::Value("Cennik"));
  HKEYADD(rt::Value(kWhere), none, rt::Value("Gdzie"));
  HKEYADD(rt::Value(kUnlabelled), none);
  EWGRADD(rt::Value(kCodes), none);
  EXPECT_EQ(GETLABELEWID(rt::Value(kPrices)).textOr(), "Cennik");
  EXPECT_EQ(GETLABELFUNC(rt::Value(kWhere)).textOr(), "Gdzie.");
  // A register without a label gets a label of dots only, whereas a hot key without one keeps nil.
  EXPECT_EQ(GETLABELEWID(rt::Value(kCodes)).textOr(), "......");
  // The text must be in code page 852, where "ó" is one byte. In UTF-8 it takes two, and the width
  // would come out as 14 if counted in bytes.
  EWGRADD(rt::Value(kGroups), none, rt::Value("Grupy towarów"_cp852));
  EXPECT_EQ(GETLABELEWID(rt::Value(kPrices)).textOr(), "Cennik.......");
  EXPECT_EQ(GETLABELFUNC(rt::Value(kWhere)).textOr(), "Gdzie........");
  EXPECT_EQ(GETLABELEWID(rt::Value(kCodes)).textOr(), ".............");
  EXPECT_TRUE(GETLABELFUNC(rt::Value(kUnlabelled)).isNil());
  EXPECT_TRUE(GETFUNC(rt::Value(kUnlabelled)).isArray());

  // A change keeps the old entry's value as its result and pads the new label.
  rt::Value old = HKEYCHANGE(rt::Value(kWhere), rt::Value(term::K_F11), none, rt::Value("Tutaj"));
  EXPECT_EQ(old.array()->get(2).textOr(), "Gdzie........");
  EXPECT_TRUE(GETFUNC(rt::Value(kWhere)).isNil());
  EXPECT_EQ(GETLABELFUNC(rt::Value(term::K_F11)).textOr(), "Tutaj........");
  EXPECT_TRUE(HKEYCHANGE(rt::Value(kWhere), rt::Value(kWhere), none).isNil());
  // An entry without a condition counts as fulfilled, but a key without an entry does not.
  EXPECT_TRUE(EVALCONDFUNC(rt::Value(term::K_F11)));
  EXPECT_FALSE(EVALCONDFUNC(rt::Value(kWhere)));
}

// Hot keys are listed first and registers after them, with a rule between. F9 and F7 have no label
// and are left out, and F6 stands only among the hot keys, as "Inne..", because it was listed
// there before the registers' turn.
TEST_F(RegisterGroups, TheHelpTextListsLabelledKeys) {
  EWGRCLEAR();
  resetLabelWidth();
  const rt::Value none;
  HKEYADD(rt::Value(kWhere), none, rt::Value("Gdzie"));
  HKEYADD(rt::Value(kUnlabelled), none);
  EWGRADD(rt::Value(kPrices), none, rt::Value("Cennik"));
  EWGRADD(rt::Value(kGroups), none, rt::Value("Grupy"));
  EWGRADD(rt::Value(kCodes), none);
  // A key listed once is not listed again.
  HKEYADD(rt::Value(kGroups), none, rt::Value("Inne"));
  EWGRDESCRIPT();
  // Byte C4 is the horizontal line of code page 852.
  const std::string line(76, '\xC4');
  EXPECT_EQ(HLPGET("KLAWISZEFUNKCYJNE"), "Klawisze funkcyjne\r\n" + line +
                                             "\r\nF8        Gdzie.\r\nF6        Inne..\r\n" + line +
                                             "\r\nF5        Cennik\r\n");
  // The argument names the help entry to write. Without it the text goes to KLAWISZEFUNKCYJNE.
  EWGRDESCRIPT(rt::Value("INNYKLUCZ"));
  EXPECT_EQ(HLPGET("INNYKLUCZ"), HLPGET("KLAWISZEFUNKCYJNE"));
}

TEST_F(RegisterGroups, SetTBindsTheGroupKeysOnlyWhileAGroupRuns) {
  int localSets = 0, localUnsets = 0;
  // The two counters show which way SET_T and UNSET_T went. The routines hold references to locals
  // of this test, so they may be called only while it runs.
  defineRoutine("LOCALSET", [&](rt::Args&) {
    ++localSets;
    return rt::Value();
  });
  defineRoutine("LOCALUNSET", [&](rt::Args&) {
    ++localUnsets;
    return rt::Value();
  });
  HKEYADD(rt::Value(kWhere), rt::Value());
  term::HotKeys& hot = keys().hotKeys();
  // With no frame on the stack the call goes to LOCALSET and binds none of the group's keys.
  SET_T();
  EXPECT_EQ(localSets, 1);
  EXPECT_EQ(hot.get(kPrices), nullptr);
  UNSET_T();
  EXPECT_EQ(localUnsets, 1);

  // A frame pushed by hand is enough to count as a running group; no register needs to be started.
  // The counters then stay at 1 while register keys and hot keys are bound, even those entered
  // without an action.
  groupFrames().push_back(INITACTPOWROT(rt::Value(kPrices)));
  SET_T();
  EXPECT_EQ(localSets, 1);
  for (int key : {kPrices, kGroups, kCodes, kWhere}) EXPECT_NE(hot.get(key), nullptr) << key;
  UNSET_T();
  EXPECT_EQ(localUnsets, 1);
  for (int key : {kPrices, kGroups, kCodes, kWhere}) EXPECT_EQ(hot.get(key), nullptr) << key;
}

TEST_F(RegisterGroups, SettingADictionaryReplacesItsEntriesAndBoundKeys) {
  EWGRCLEAR();
  resetLabelWidth();
  const rt::Value none;
  // The dictionaries to set, made the ordinary way.
  EWGRADD(rt::Value(kCodes), none, rt::Value("Kody"));
  HKEYADD(rt::Value(kWhere), none, rt::Value("Gdzie"));
  HKEYADD(rt::Value(kUnlabelled), none);
  // Taken before the clearing below, these dictionaries keep their entries while the program's own
  // are emptied and filled with other keys.
  rt::Value groups = GETACTIONS();
  rt::Value hot = GETHOTKEYS();
  EWGRCLEAR();
  resetLabelWidth();
  EWGRADD(rt::Value(kPrices), none, rt::Value("Cennik"));
  HKEYADD(rt::Value(kGuarded), none, rt::Value("Warunkowy"));
  // The keys are bound only while a group runs, so without this frame the checks of bound keys
  // would have nothing to compare.
  groupFrames().push_back(INITACTPOWROT(rt::Value(kPrices)));
  SET_T();
  term::HotKeys& bound = keys().hotKeys();

  // Setting a dictionary during a group also moves the bindings: F5 and F3 are released, and F7,
  // F8 and F9 take effect without another SET_T.
  EWGRSET(groups);
  HKEYSET(hot);
  for (int key : {kPrices, kGuarded}) EXPECT_EQ(bound.get(key), nullptr) << key;
  for (int key : {kCodes, kWhere, kUnlabelled}) EXPECT_NE(bound.get(key), nullptr) << key;
  EXPECT_TRUE(GETEWID(rt::Value(kPrices)).isNil());
  EXPECT_TRUE(GETFUNC(rt::Value(kGuarded)).isNil());
  // The width is 5, from "Gdzie". The nine characters of "Warunkowy", which was replaced, no
  // longer count.
  EXPECT_EQ(GETLABELEWID(rt::Value(kCodes)).textOr(), "Kody.");
  EXPECT_EQ(GETLABELFUNC(rt::Value(kWhere)).textOr(), "Gdzie");
  EXPECT_TRUE(GETLABELFUNC(rt::Value(kUnlabelled)).isNil());
  EXPECT_TRUE(EVALCONDFUNC(rt::Value(kUnlabelled)));

  // A copy was taken: what the caller does to its dictionary afterwards changes nothing.
  groups.array()->at(1).array()->at(2).array()->at(2) = rt::Value("Inna");
  // The line above changes a label deep inside the caller's array, and this one adds a key to it.
  // Together they show that the copy covers the nested entries as well as the list of keys.
  DICTPUT(*hot.array(), rt::Value(kHighLevel), GETFUNC(rt::Value(kWhere)));
  EXPECT_EQ(GETLABELEWID(rt::Value(kCodes)).textOr(), "Kody.");
  EXPECT_TRUE(GETFUNC(rt::Value(kHighLevel)).isNil());

  // A longer label entered later pads the labels that came in a set dictionary too.
  HKEYADD(rt::Value(kHighLevel), none, rt::Value("Kierownik działu"_cp852));
  EXPECT_EQ(GETLABELEWID(rt::Value(kCodes)).textOr(), "Kody............");
  EXPECT_EQ(GETLABELFUNC(rt::Value(kWhere)).textOr(), "Gdzie...........");
  EXPECT_TRUE(GETLABELFUNC(rt::Value(kUnlabelled)).isNil());

  // Nothing given empties the dictionary and frees its keys.
  EWGRSET(none);
  HKEYSET(none);
  EXPECT_EQ(EWGRGET()->size(), 0u);
  EXPECT_EQ(HKEYGET()->size(), 0u);
  for (int key : {kCodes, kWhere, kUnlabelled, kHighLevel}) EXPECT_EQ(bound.get(key), nullptr) << key;
}

// The group remembers how many dialogs were open when it began. With one from the caller and one
// from the register the depth is 2, and the end of the group brings it back to 1, not to 0.
TEST_F(RegisterGroups, TheEndOfAGroupClosesOnlyTheDialogItOpened) {
  struct Case {
    const char* name;
    bool callerDialog;
    bool registerOpensDialog;
    int dialogsAfter;
  };
  const Case cases[] = {
      {"a group started from a dialog leaves the caller's dialog open", true, false, 1},
      {"a dialog the group's register left open is closed", false, true, 0},
      {"from a dialog, the register's dialog is closed and the caller's stays", true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EWGRCLEAR();
    const bool opens = c.registerOpensDialog;
    // This action opens its dialog and returns at once without closing it or starting a register,
    // so the group ends without a scripted key.
    EWGRADD(rt::Value(kPrices), rt::Value(rt::makeBlock([opens](rt::Args&) {
              if (opens) DLGALERTPROLOG(3, 3, 8, 40);
              return rt::Value();
            })));
    // The depth must be 0 here, or the counts of this case would include dialogs of the one
    // before.
    ASSERT_EQ(dialogDepth(), 0);
    if (c.callerDialog) DLGALERTPROLOG(2, 2, 10, 50);
    runGroup();
    EXPECT_EQ(dialogDepth(), c.dialogsAfter);
    while (dialogDepth() > 0) DLGALERTEPILOG();
  }
}

// Positions count from 1 and a refused action becomes 0 in the bar, so {1, 3} turns 11, 12, 13, 14
// into 0, 12, 0, 14. In the list {0, 4, 5, "2", -1} only 4 is a number within the bar.
TEST_F(RegisterGroups, OffModiTakesActionsAwayFromAUserWithoutTheLevel) {
  struct Case {
    const char* name;
    int level;
    rt::Value items;
    std::vector<int> bar;
  };
  const Case cases[] = {
      {"the user has the level", 3, rt::arrayOf({1, 3}), {11, 12, 13, 14}},
      {"the user lacks the level", 2, rt::arrayOf({1, 3}), {0, 12, 0, 14}},
      {"numbers outside the bar and non-numbers are passed over",
       2,
       rt::arrayOf({0, 4, 5, "2", -1}),
       {11, 12, 13, 0}},
      {"no list changes nothing", 2, rt::Value(), {11, 12, 13, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::Scope scope;
    // OFF_MODI finds the bar by its name, so it is declared in a scope of its own, with fresh
    // numbers for each case.
    scope.declare("AM_K", rt::arrayOf({11, 12, 13, 14}));
    OFF_MODI(c.level, c.items);
    const rt::Array& bar = *rt::Variables::find("AM_K")->array();
    std::vector<int> got;
    for (const rt::Value& v : bar.items()) got.push_back(static_cast<int>(v.num()));
    EXPECT_EQ(got, c.bar);
  }
}

// The refusals differ in what the user sees: a level or a missing entry gives a message, while a
// false condition shows nothing and only leaves Esc as the last key.
TEST_F(RegisterGroups, RunActionRunsAnEntryOnlyWithItsConditionAndLevel) {
  struct Case {
    const char* name;
    int userLevel;
    rt::Value level;
    bool condition;
    bool entry;
    bool runs;
    const char* message;  // nullptr: none
  };
  const char* noRight = "Brak uprawnień do wykonania funkcji";
  const Case cases[] = {
      {"condition and level hold", 3, rt::Value(3), true, true, true, nullptr},
      {"a level above the user's is refused", 3, rt::Value(2), true, true, false, noRight},
      {"level 6 lets no one through who lacks it", 6, rt::Value(6), true, true, false, noRight},
      {"a false condition ends quietly through Esc", 3, rt::Value(3), false, true, false, nullptr},
      {"no entry", 3, rt::Value(3), true, false, false, "Błędny opis ewidencji/funkcji"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    userOfLevel(c.userLevel);
    bool ran = false;
    const bool holds = c.condition;
    // The order inside an entry is action, label, level, condition.
    const rt::Value entry =
        c.entry ? rt::arrayOf({rt::Value(rt::makeBlock([&ran](rt::Args&) {
                                 ran = true;
                                 return rt::Value();
                               })),
                               rt::Value("Akcja"), c.level,
                               rt::Value(rt::makeBlock([holds](rt::Args&) { return rt::Value(holds); }))})
                : rt::Value();
    // Reading an 'x' first makes it the last key. Otherwise an Esc from the case before would
    // still stand there and pass for one of this case.
    keys().stuff('x');
    keys().inkey();
    if (c.message) script_->untilScreenShows(c.message).key(K_ESC);
    RUN_ACTION(entry);
    EXPECT_EQ(ran, c.runs);
    EXPECT_EQ(keys().nextKey(), 0);
    // Esc is the last key when it closed a message or when the condition was false. After an
    // action that ran, the last key is still 'x'. The check above makes sure that no Esc is left
    // waiting for the next reader.
    EXPECT_EQ(keys().lastKey() == K_ESC, !c.condition || c.message != nullptr);
    EXPECT_EQ(script_->pendingSteps(), 0u);
  }
}

}  // namespace
}  // namespace kvor
