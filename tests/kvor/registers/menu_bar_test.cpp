// The register with a menu bar over the small price table: letters and clicks run the actions, a
// disabled item frees its letter, the rights shape the bar, the program-wide switch chooses the
// ordinary engine; and registers started in windows of their own, with the caller's work areas put
// back after them.
#include "kvor/registers/menu_bar.h"

#include <gtest/gtest.h>

#include "db/table.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/module_definitions.h"
#include "kvor/registers/register_groups.h"
#include "kvor/registers/register_list.h"
#include "kvor/registers/register_windows.h"
#include "kvor/registers/windowed_registers.h"
#include "kvor/start/help.h"
#include "register_fixture.h"
#include "rt/cp852_literal.h"
#include "term/keys.h"

namespace kvor {
namespace {

using namespace rt::cp852_literals;

class MenuBar : public testing::RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    userOfLevel(0);
    rt::Variables::assign("FLAGMTEWID", rt::Value(true));
    MW_LINIA(0);
    defineRoutine("NAGT", [](rt::Args&) { return rt::Value(); });
    defineRoutine("STR_T", [](rt::Args&) { return rt::Value(); });
    defineRoutine("SZUKT", [this](rt::Args&) {
      calls_.push_back("Szuk");
      return rt::Value();
    });
    defineRoutine("US_T", [this](rt::Args& a) {
      calls_.push_back("Us_" + std::string(a[0].textOr()));
      return rt::Value();
    });
    defineRoutine("KAS_T", [this](rt::Args&) {
      calls_.push_back("Kas");
      return rt::Value(false);
    });
    // A users table of its own, so that a register window finds one open.
    makeTable("UZ.DBF", {{"ID", 'C', 8, 0}}, {{rt::Value("ADMIN")}});
    TableDefinition d;
    d.number = 3;
    d.alias = "UZ";
    d.directory = "\\DATA\\";
    d.dbf = "UZ.DBF";
    d.fields = {{"ID", 'C', 8, 0}};
    ASSERT_TRUE(DBFOPEN(d));
    workAreas().select(40);
    EWGRCLEAR();
    resetLabelWidth();
  }
  void TearDown() override {
    EWGRCLEAR();
    resetLabelWidth();
    RegisterTest::TearDown();
  }

  void runMenuRegister(bool withActions = true) {
    RegisterSetup setup;
    setup.area = 40;
    setup.code = "T";
    MTAEWIDENGR(5, 10, 9, 40, setup, withActions);
  }

  int barRow() { return MW_LINIA(); }

  std::vector<std::string> calls_;
};

TEST_F(MenuBar, TheLetterOrAClickOnTheCaptionRunsTheSearch) {
  struct Case {
    const char* name;
    std::function<void(term::HeadlessBackend&, int row)> press;
    int searches;
  };
  const std::vector<Case> cases = {
      {"s", [](term::HeadlessBackend& s, int) { s.key('s'); }, 1},
      {"S", [](term::HeadlessBackend& s, int) { s.key('S'); }, 1},
      {"a click on Szukaj", [](term::HeadlessBackend& s, int row) { s.mouse(term::K_LBUTTONDOWN, row, 3); },
       1},
      // Column 6 is the gap between "Szukaj" and "Następny".
      {"a click between captions",
       [](term::HeadlessBackend& s, int row) { s.mouse(term::K_LBUTTONDOWN, row, 6); }, 0},
      {"a click off the bar",
       [](term::HeadlessBackend& s, int row) { s.mouse(term::K_LBUTTONDOWN, row + 20, 3); }, 0},
      {"a letter of no item", [](term::HeadlessBackend& s, int) { s.key('z'); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.clear();
    c.press(*script_, barRow());
    script_->key(term::K_ESC);
    runMenuRegister();
    EXPECT_EQ(std::count(calls_.begin(), calls_.end(), "Szuk"), c.searches);
  }
  const std::string bar = rt::TRIM(script_->rowText(barRow()));
  // No hot keys and no registers in the group: no "F-Spec" either.
  EXPECT_EQ(bar, "Szukaj Następny Poprzedni Dopisz Aktualizuj Kasuj Grupa Wydrukuj");
  // The marked letter stands out from the rest of its caption.
  EXPECT_NE(script_->colourAt(barRow(), 0), script_->colourAt(barRow(), 1));
  EXPECT_NE(script_->colourAt(barRow(), 7), script_->colourAt(barRow(), 8));
}

TEST_F(MenuBar, ADisabledItemIsDimmedAndFreesItsLetter) {
  struct Case {
    const char* name;
    std::function<void()> atStart;
    int searches;
    std::string bar;
  };
  const std::vector<Case> cases = {
      {"disabled", [] { NMDISABLEMENU(1); }, 0, "Szukaj Następny"},
      {"disabled and enabled again",
       [] {
         NMDISABLEMENU(1);
         NMENABLEMENU(1);
       },
       1, "Szukaj Następny"},
      // After the deletion position 1 holds "Następny": disabling item 1 leaves it alone.
      {"deleted",
       [] {
         NMDELMENU(1);
         NMDISABLEMENU(1);
       },
       0, "Następny Poprzedni"},
      {"a standard caption elsewhere is left alone", [] { NMDISABLEMENU(9); }, 1, "Szukaj Następny"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.clear();
    rt::Scope scope;
    defineRoutine("STARTEWID", [&c](rt::Args&) {
      c.atStart();
      return rt::Value();
    });
    script_->key('s').mouse(term::K_LBUTTONDOWN, barRow(), 1).key(term::K_ESC);
    runMenuRegister();
    EXPECT_EQ(std::count(calls_.begin(), calls_.end(), "Szuk"), 2 * c.searches);
    EXPECT_EQ(rt::TRIM(script_->rowText(barRow())).substr(0, c.bar.size()), c.bar);
  }
  defineRoutine("STARTEWID", [](rt::Args&) {
    NMDISABLEMENU(1);
    return rt::Value();
  });
  script_->key(term::K_ESC);
  runMenuRegister();
  // Dimmed: the letter no longer stands out and the caption differs from an enabled one.
  EXPECT_EQ(script_->colourAt(barRow(), 0), script_->colourAt(barRow(), 1));
  EXPECT_NE(script_->colourAt(barRow(), 1), script_->colourAt(barRow(), 8));
}

TEST_F(MenuBar, AUserWithoutLevelFourGetsNoRecordActionsAndPlainCaptions) {
  userOfLevel(5);
  script_->key('d').key('a').key('k').key('s').key(term::K_ESC);
  runMenuRegister();
  EXPECT_EQ(calls_, (std::vector<std::string>{"Szuk"}));
  EXPECT_EQ(rt::TRIM(script_->rowText(barRow())), "Szukaj Następny Poprzedni Grupa Wydrukuj");
  EXPECT_EQ(script_->colourAt(barRow(), 0), script_->colourAt(barRow(), 1));
}

TEST_F(MenuBar, SpecialFunctionsOfferOnlyTheEntriesTheUsersLevelAllows) {
  struct Case {
    const char* name;
    int level;
    std::string ran;
  };
  const std::vector<Case> cases = {{"level 1 is offered it", 1, "pierwsza"}, {"level 2 gets none", 2, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string ran;
    rt::Scope scope;
    scope.declare("FUNSPECX", rt::Value(rt::Array::of({rt::Value(rt::Array::of(
                                  {rt::Value("Pierwsza"), rt::Value(rt::makeBlock([&ran](rt::Args&) {
                                     ran = "pierwsza";
                                     return rt::Value();
                                   })),
                                   rt::Value(1)}))})));
    userOfLevel(c.level);
    script_->key('f');
    if (c.ran.empty())
      script_->untilScreenShows("Nie posiadasz uprawnień do funkcji specjalnych!").key(term::K_ENTER);
    else
      script_->untilScreenShows("Funkcje specjalne").key(term::K_ENTER);
    script_->key(term::K_ESC);
    runMenuRegister(false);
    EXPECT_EQ(ran, c.ran);
  }
}

TEST_F(MenuBar, TheNumberedHelpersReachTheTextBarWhenTheSwitchIsOff) {
  std::vector<std::string> helperCalls;
  for (const char* name : {"DELMENU", "RESTMENU"})
    defineRoutine(name, [&helperCalls, name](rt::Args& a) {
      helperCalls.push_back(std::string(name) + " " + std::to_string(static_cast<int>(a[0].num())));
      return rt::Value();
    });
  struct Case {
    const char* name;
    bool flag;
    std::vector<std::string> helperCalls;
  };
  const std::vector<Case> cases = {{"switch off", false, {"DELMENU 1", "RESTMENU 2"}},
                                   {"switch on", true, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    helperCalls.clear();
    calls_.clear();
    rt::Variables::assign("FLAGMTEWID", rt::Value(c.flag));
    rt::Scope scope;
    // The register itself is the menu-bar one either way; only the helpers follow the switch.
    RegisterSetup setup;
    setup.area = 40;
    setup.code = "T";
    defineRoutine("STARTEWID", [](rt::Args&) {
      NMADISABLEMENU(1);
      NMAENABLEMENU(2);
      return rt::Value();
    });
    script_->key('s').key(term::K_ESC);
    MTEWIDENGR(5, 10, 9, 40, setup);
    EXPECT_EQ(helperCalls, c.helperCalls);
    // Switch off: the bar's own "Szukaj" stays enabled, so "s" searched.
    EXPECT_EQ(std::count(calls_.begin(), calls_.end(), "Szuk"), c.flag ? 0 : 1);
  }
}

TEST_F(MenuBar, WithTheSwitchOffTheOrdinaryEngineAndGroupRunServe) {
  struct Case {
    const char* name;
    bool flag;
    size_t leftOver;  // keys the register left unread
  };
  // "Z" ends the ordinary engine ("Zakończ") and means nothing to the menu-bar register.
  for (const Case& c : std::vector<Case>{{"off", false, 1}, {"on", true, 0}}) {
    SCOPED_TRACE(c.name);
    rt::Variables::assign("FLAGMTEWID", rt::Value(c.flag));
    script_->key('Z').key(term::K_ESC);
    runMenuRegister();
    EXPECT_EQ(script_->pendingSteps(), c.leftOver);
    if (c.leftOver) keys().inkey(0);
  }
  // The light path of the environment set-up for the group run.
  rt::Variables::assign("S", rt::Value("KvorPlus"));
  HLPINIT();
  std::vector<std::string> seen;
  EWGRADD(rt::Value(term::K_F5), rt::Value(rt::makeBlock([&seen](rt::Args&) {
            const term::WindowStack& stack = term::terminal().windows();
            seen.push_back(std::to_string(stack.depth()) + " " + stack.at(stack.depth() - 1).title);
            return rt::Value();
          })),
          rt::Value("Cennik"));
  EWGRADD(rt::Value(term::K_F6), rt::Value(), rt::Value("Grupy towarów"_cp852));
  for (bool flag : {false, true}) {
    rt::Variables::assign("FLAGMTEWID", rt::Value(flag));
    MTEWGRDO(rt::Value(term::K_F5));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1 ", "2 Cennik"}));
}

TEST_F(MenuBar, ARegisterWindowStillOpenIsNotStartedAgainButAClosedOneIs) {
  int runs = 0;
  std::vector<std::string> openInside;
  EWGRADD(rt::Value(term::K_F5), rt::Value(rt::makeBlock([&](rt::Args&) {
            ++runs;
            const rt::ArrayRef open = CHECKMTEWID();
            for (const rt::Value& t : open->items()) openInside.push_back(std::string(t.text()));
            // Started again from inside its own window: it is still open there.
            if (runs == 1) EWGRDOMT(rt::Value(term::K_F5));
            return rt::Value();
          })),
          rt::Value("Cennik"));
  // A longer label pads "Cennik" with dots; the title is the label without them.
  EWGRADD(rt::Value(term::K_F6), rt::Value(), rt::Value("Grupy towarów"_cp852));
  ASSERT_EQ(std::string(GETLABELEWID(rt::Value(term::K_F5)).text()).substr(0, 8), "Cennik..");
  EWGRDOMT(rt::Value(term::K_F5));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(openInside, (std::vector<std::string>{"Cennik"}));
  EXPECT_TRUE(CHECKMTEWID()->empty());
  EXPECT_EQ(term::terminal().windows().depth(), 1u);
  EWGRDOMT(rt::Value(term::K_F5));
  EXPECT_EQ(runs, 2);
  // An action and a title of the caller's own.
  std::string ran;
  EWGRDOMT(rt::Value(), rt::Value(rt::makeBlock([&ran](rt::Args&) {
             ran = term::terminal().windows().at(1).title;
             return rt::Value();
           })),
           rt::Value("Inna"));
  EXPECT_EQ(ran, "Inna");
  // Without a title nothing starts.
  EWGRDOMT(rt::Value(), rt::Value(rt::makeBlock([&ran](rt::Args&) {
             ran = "bez tytułu";
             return rt::Value();
           })));
  EXPECT_EQ(ran, "Inna");
}

TEST_F(MenuBar, TheCallersWorkAreasAreTheSameAfterARegisterWindow) {
  db::Table& prices = *workAreas().tableIn(40);
  workAreas().orders(40).setOrder(1);
  prices.goTo(7);
  workAreas().select(40);
  // The register in the window moves the table, drops its order, selects the users table and
  // closes the price table altogether.
  setDefinitionBuilder(definitionBuilderOrder().front(), [](int number) -> std::optional<TableDefinition> {
    if (number != 40) return std::nullopt;
    return pricesDefinition();
  });
  struct Case {
    const char* name;
    bool closes;
  };
  for (const Case& c : std::vector<Case>{{"moved", false}, {"closed", true}}) {
    SCOPED_TRACE(c.name);
    EWGRDOMT(rt::Value(), rt::Value(rt::makeBlock([&c](rt::Args&) {
               db::Table& t = *workAreas().tableIn(40);
               t.goTo(20);
               workAreas().orders(40).setOrder(0);
               workAreas().select(3);
               if (c.closes) workAreas().close(40);
               return rt::Value();
             })),
             rt::Value(std::string("Okno ") + c.name));
    ASSERT_TRUE(workAreas().used(40));
    EXPECT_EQ(workAreas().alias(40), "CE");
    EXPECT_EQ(workAreas().tableIn(40)->recNo(), 7u);
    EXPECT_EQ(workAreas().orders(40).order(), 1u);
    EXPECT_EQ(workAreas().selected(), 40);
    EXPECT_TRUE(workAreas().used(3));
  }
  installModuleDefinitions();  // the program's own first family back, for the tests after this one
  // One area put back by alias or number without opening anything.
  MTSAVEAREAS();
  workAreas().tableIn(40)->goTo(2);
  EXPECT_TRUE(MTRESTAREA(rt::Value("ce")));
  EXPECT_EQ(workAreas().tableIn(40)->recNo(), 7u);
  EXPECT_FALSE(MTRESTAREA(rt::Value(41)));
}

TEST_F(MenuBar, FSpecDropsDownTheGroupsHotKeysAndRegisters) {
  std::vector<std::string> ran;
  HKEYADD(rt::Value(term::K_F8), rt::Value(rt::makeBlock([&ran](rt::Args&) {
            ran.push_back("Informacja");
            return rt::Value();
          })),
          rt::Value("Informacja"));
  EWGRADD(rt::Value(term::K_F5), rt::Value(rt::makeBlock([&ran](rt::Args&) {
            const term::WindowStack& stack = term::terminal().windows();
            ran.push_back("Cennik w oknie " + stack.at(stack.depth() - 1).title);
            return rt::Value();
          })),
          rt::Value("Cennik"));
  // Level 1 is more than the user has: the entry is shown dimmed and cannot be chosen.
  EWGRADD(rt::Value(term::K_F6), rt::Value(), rt::Value("Grupy"), rt::Value(1));
  userOfLevel(3);
  // "f" opens the list under "F-Spec"; Down and Enter choose the register, which starts in a
  // window of its own.  A click on "F-Spec" opens it again, where Down twice passes over the
  // dimmed entry back to the first.  F8 runs the hot key.
  script_->key('f').untilScreenShows("Cennik      [F5]").key(term::K_DOWN).key(term::K_ENTER);
  const int fSpecColumn = 65;
  script_->mouse(term::K_LBUTTONDOWN, barRow(), fSpecColumn + 2).key(term::K_DOWN).key(term::K_DOWN);
  script_->key(term::K_ENTER);
  script_->key(term::K_F8).key(term::K_ESC);
  defineRoutine("SZUKT", [](rt::Args&) { return rt::Value(); });
  runMenuRegister();
  EXPECT_EQ(ran, (std::vector<std::string>{"Cennik w oknie Cennik", "Informacja", "Informacja"}));
  EXPECT_EQ(script_->rowText(barRow()).find("F-Spec"), size_t(fSpecColumn + 1));  // "ę" is two bytes
}

// Three hot keys in the special-functions list need five rows with the frame: under a bar too near
// the bottom row the list opens above the bar instead, whole.  A click on the last entry's row
// chooses it.
TEST_F(MenuBar, TheFSpecListOpensWholeAboveABarNearTheBottomRow) {
  struct Case {
    int bar;
    int lastEntry;  // the row of the third entry
  };
  const Case cases[] = {{2, 6}, {19, 23}, {20, 18}, {22, 20}, {24, 22}};
  std::vector<std::string> ran;
  const std::pair<int, const char*> hotKeys[] = {
      {term::K_F7, "Informacja"}, {term::K_F8, "Zestawienie"}, {term::K_F9, "Koniec dnia"}};
  for (const auto& [key, label] : hotKeys)
    HKEYADD(rt::Value(key), rt::Value(rt::makeBlock([&ran, label](rt::Args&) {
              ran.push_back(label);
              return rt::Value();
            })),
            rt::Value(label));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bar);
    ran.clear();
    MW_LINIA(c.bar);
    script_->key('f').untilScreenShows("Koniec dnia");
    script_->mouse(term::K_LBUTTONDOWN, c.lastEntry, 70).key(term::K_ESC);
    runMenuRegister();
    EXPECT_EQ(ran, std::vector<std::string>{"Koniec dnia"});
  }
}

TEST_F(MenuBar, AnEmptyDefinitionMakesNoMenu) {
  script_->untilScreenShows("Błędne parametry.").key(term::K_ENTER);
  EXPECT_EQ(SETMENU(rt::Value(rt::Array::make())), nullptr);
  script_->untilScreenShows("Błędne parametry.").key(term::K_ENTER);
  EXPECT_EQ(SETMENU(rt::Value()), nullptr);
}

TEST_F(MenuBar, ASubmenuHoldingItsOwnDefinitionIsLeftOut) {
  rt::ArrayRef definition = rt::Array::make();
  definition->add(
      rt::Value(rt::Array::of({rt::Value("~Szukaj"), rt::Value(115),
                               rt::Value(rt::makeBlock([](rt::Args&) { return rt::Value(); }))})));
  definition->add(rt::Value(rt::Array::of({rt::Value("~Znowu"), rt::Value(122), rt::Value(definition)})));
  const MenuRef menu = SETMENU(rt::Value(definition));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->FindItembyCaption("~Znowu"), 0u);
  EXPECT_EQ(menu->FindItembyCaption("~Szukaj"), 1u);
  menu->UnSetHotKeys();
  definition->at(2) = rt::Value();  // the cycle would outlive the test
}

TEST_F(MenuBar, RemoveDotTrimsTheLabelPadding) {
  EXPECT_EQ(REMOVEDOT("  Cennik....  "), "Cennik");
  EXPECT_EQ(REMOVEDOT("Grupy"), "Grupy");
  EXPECT_EQ(REMOVEDOT("...."), "");
}

}  // namespace
}  // namespace kvor
