// The module's menus by access level, their placement, the key-help texts and the pictures.
#include "tary/menus.h"

#include <string>

#include "kvor/base/current_user.h"
#include "kvor/base/menu_placement.h"
#include "kvor/start/help.h"
#include "kvor/start/trace_slots.h"
#include "rt/codepage852.h"
#include "start_fixture.h"
#include "tary/help_texts.h"
#include "tary/pictures.h"
#include "term/keys.h"

namespace tary::testing {
namespace {

// The screen snapshots hold code page 852 while the literals here are UTF-8. A letter such as ó is
// two bytes in one and a single byte in the other, so a search without this conversion would miss
// it.
std::string cp(const char* utf8) { return rt::utf8ToCp852(utf8); }

TEST_F(StartTest, MainMenuShowsOnlyTheItemsOfTheUsersLevel) {
  struct Case {
    const char* name;
    const char* number;
    const char* rights;
    std::vector<const char*> shown;
    std::vector<const char*> hidden;
  };
  // The eighth digit of the rights is this module's level, and a lower digit allows more. Level 3
  // hides the two items that need level 2, and 6 leaves only the free item. The rights 3333 have
  // no eighth digit and count as 6, not as 3. User number 0 sees everything whatever the digits
  // say.
  const Case cases[] = {
      {"level 3", " 5", "66666663", {"0 Zako", "1 Obs", "4 Def", "5 Wyb", "A Adm"}, {"2 Prze", "3 Pobr"}},
      {"level 2", " 5", "66666662", {"2 Prze", "3 Pobr", "A Adm"}, {}},
      {"no access", " 5", "66666666", {"0 Zako"}, {"1 Obs", "A Adm"}},
      {"rights too short", " 5", "3333", {"0 Zako"}, {"1 Obs"}},
      {"administrator without rights", " 0", "66666666", {"0 Zako", "2 Prze", "A Adm"}, {}},
  };
  snapshotsOn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    becomeUser(c.number, c.rights);
    // Snapshots pile up over the cases. Emptying the list and then requiring exactly one makes
    // sure that the text searched is from this case's menu.
    snapshots_.clear();
    // Esc chooses item 0, whose end question "Tak" ends the menu.
    script()
        .untilScreenShows("0 Zako")
        .key(kSnapshotKey)
        .key(term::K_ESC)
        .untilScreenShows("Tak  Nie")
        .key('T');
    EXPECT_EQ(MAINMENU(false, -1, 0, 0), 1);
    ASSERT_EQ(snapshots_.size(), 1u);
    const std::string& seen = snapshots_[0];
    for (const char* item : c.shown) EXPECT_NE(seen.find(cp(item)), std::string::npos) << item;
    for (const char* item : c.hidden) EXPECT_EQ(seen.find(cp(item)), std::string::npos) << item;
  }
}

TEST_F(StartTest, AdministrationAndFileMenusShowOnlyTheItemsOfTheUsersLevel) {
  // Items without an access test, items of level 2 and items of level 5 of each menu.
  const std::vector<const char*> adminFree = {"0 Powr", "I Informacja"};
  const std::vector<const char*> adminLevel2 = {"1 Parametry systemu", "2 Zmiana waluty", "7 Parametry dod",
                                                "8 Operacje"};
  const std::vector<const char*> adminLevel5 = {"3 Parametry drukarki", "4 Ustawianie kolor",
                                                "5 Definiowanie klawiszy", "6 Ustawianie has"};
  const std::vector<const char*> filesFree = {"0 Powr"};
  const std::vector<const char*> filesLevel2 = {"1 Indeksowanie", "2 Reorganizacja", "3 Archiwacja",
                                                "4 Odtwarzanie"};
  // Joins the item lists, so that each case can state what it shows and hides in terms of access
  // levels.
  auto all = [](std::initializer_list<std::vector<const char*>> parts) {
    std::vector<const char*> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  struct Case {
    const char* name;
    // Both menus have the same parameters, so one table of cases can drive either of them.
    int (*menu)(bool, int, int, int);
    const char* number;
    const char* rights;
    std::vector<const char*> shown;
    std::vector<const char*> hidden;
  };
  // Level 2 opens the items of level 2 and of level 5, level 3 only those of level 5, and level 6
  // neither. The file menu has no items of level 5, so there level 3 already leaves just the way
  // back.
  const Case cases[] = {
      {"administration, level 2",
       TARYADMIN,
       " 5",
       "66666662",
       all({adminFree, adminLevel2, adminLevel5}),
       {}},
      {"administration, level 3", TARYADMIN, " 5", "66666663", all({adminFree, adminLevel5}), adminLevel2},
      {"administration, no access", TARYADMIN, " 5", "66666666", adminFree, all({adminLevel2, adminLevel5})},
      {"administration, administrator without rights",
       TARYADMIN,
       " 0",
       "66666666",
       all({adminFree, adminLevel2, adminLevel5}),
       {}},
      {"file operations, level 2", TARYONZ, " 5", "66666662", all({filesFree, filesLevel2}), {}},
      {"file operations, level 3", TARYONZ, " 5", "66666663", filesFree, filesLevel2},
      {"file operations, administrator without rights",
       TARYONZ,
       " 0",
       "66666666",
       all({filesFree, filesLevel2}),
       {}},
  };
  snapshotsOn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    becomeUser(c.number, c.rights);
    snapshots_.clear();
    // Esc chooses item 0, "0 Powrót", which leaves the menu.
    script().untilScreenShows("0 Powrót").key(kSnapshotKey).key(term::K_ESC);
    EXPECT_EQ(c.menu(false, -1, 0, 0), 1);
    ASSERT_EQ(snapshots_.size(), 1u);
    const std::string& seen = snapshots_[0];
    for (const char* item : c.shown) EXPECT_NE(seen.find(cp(item)), std::string::npos) << item;
    for (const char* item : c.hidden) EXPECT_EQ(seen.find(cp(item)), std::string::npos) << item;
  }
}

TEST(MenuPlacement, RowsAndColumnsOfMenusAndSubmenus) {
  struct Case {
    const char* name;
    int row, column;
    rt::Value level;
    int wantRow, wantColumn;
  } cases[] = {
      {"main menu", 0, 0, rt::Value(-1), 3, 2},
      {"submenu of item 7", 3, 2, rt::Value(7), 11, 12},
      {"submenu of item 0", 11, 12, rt::Value(0), 12, 22},
      {"no level keeps the place", 5, 6, rt::Value(), 5, 6},
  };
  for (const Case& c : cases) {
    int row = c.row, column = c.column;
    // The row and column are changed in place. A submenu opens one row below its item and ten
    // columns to the right: item 7 of a menu at 3, 2 gives 3 + 7 + 1 = 11 and 2 + 10 = 12. Level
    // -1 gives the fixed place 3, 2 of the main menu, and an empty level leaves both values alone.
    kvor::MENUDATA(row, column, c.level);
    EXPECT_EQ(row, c.wantRow) << c.name;
    EXPECT_EQ(column, c.wantColumn) << c.name;
  }
}

TEST_F(StartTest, MenuIsPulledBackOntoTheScreen) {
  // The number 5 counts as one of the three entries for the height but adds nothing to the width,
  // which comes from the longest text, 30 characters.
  rt::Value texts(rt::Array::of({rt::Value("0 Powrót"), rt::Value(std::string(30, 'x')), rt::Value(5)}));
  int row = 30, column = 70;
  kvor::CHECKMENUPOS(row, column, texts);
  // The place is moved back just far enough to fit: row 24 - 6 = 18 and column 79 - 33 = 46.
  EXPECT_EQ(row, 24 - (3 + 3));
  EXPECT_EQ(column, 79 - (30 + 3));
  // A place where the menu already fits must come back unchanged.
  row = 2, column = 1;
  kvor::CHECKMENUPOS(row, column, texts);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(column, 1);
}

// Positions count from 1, so module 8 reads the last digit of 66666662. Rights that are too short,
// a blank at the position, module 0 and module 21 of twenty digits all give 6, the level without
// access. A digit above 6 is returned as it is.
TEST(AccessLevel, DigitAtTheModulesPosition) {
  struct Case {
    const char* rights;
    int module, level;
  } cases[] = {{"66666662", 8, 2}, {"0000000", 8, 6}, {"6666666 ", 8, 6}, {"12345678901234567890", 21, 6},
               {"9", 1, 9},        {"5", 0, 6}};
  for (const Case& c : cases)
    EXPECT_EQ(kvor::accessLevel(c.rights, c.module), c.level) << c.rights << c.module;
  becomeUser(" 3", "66666669");
  EXPECT_EQ(kvor::USER_LEVEL(), 9);
  EXPECT_FALSE(kvor::USER_RIGHT(9));  // 6 or more never passes
  becomeUser(" 3", "66666664");
  // A right is granted when the user's level is not above the one asked for: level 4 passes 4 but
  // not 3.
  EXPECT_TRUE(kvor::USER_RIGHT(4));
  EXPECT_FALSE(kvor::USER_RIGHT(3));
}

TEST(KeyHelp, ContextsAndTheirTexts) {
  // USTHLP sets the new context and returns the one before it, so each expected value here is the
  // argument of the preceding call. The calls cannot be reordered.
  EXPECT_EQ(USTHLP("0"), "0");
  EXPECT_EQ(kvor::HLPGET("KLAWISZEFUNKCYJNE").substr(0, 24), cp("   Program TARVIK służy "));
  rt::Variables::assign("ZBS", rt::Value("GC"));
  EXPECT_EQ(USTHLP("CE"), "0");
  std::string ce = kvor::HLPGET("KLAWISZEFUNKCYJNE");
  EXPECT_EQ(ce.substr(ce.size() - 2),
            "\r\n");  // an empty last line in place of the calculation-menu key line
  // The text also has a line holding only the byte 0xFF, which is the no-break space in code page
  // 852.
  EXPECT_NE(ce.find("\r\n\xFF\r\n"), std::string::npos);
  rt::Variables::assign("ZBS", rt::Value("CE"));
  // The context is set again after ZBS changes, and the key line for the calculation menu then
  // takes the place of the empty last line.
  USTHLP("CE");
  EXPECT_NE(kvor::HLPGET("KLAWISZEFUNKCYJNE").find("F-spec - Kalkulacja cen"), std::string::npos);
  EXPECT_EQ(USTHLP("XYZ"), "CE");
  // An unknown context has an empty text and is no error, yet it is remembered as the context, as
  // the next call shows.
  EXPECT_EQ(kvor::HLPGET("KLAWISZEFUNKCYJNE"), "");
  EXPECT_EQ(USTHLP("OBLX"), "XYZ");
  // OBLX has no text of its own and gets that of OBL, which its name begins with.
  EXPECT_EQ(helpText("OBL"), kvor::HLPGET("KLAWISZEFUNKCYJNE"));
  // The variables are global and outlast the test, so they are cleared for the tests that follow.
  rt::Variables::clearGlobals();
}

TEST(Pictures, FollowTheHomeCurrency) {
  // USTPIC picks from these three pictures, so they must be set before it is called. For ZLS the
  // price takes PICCENAS and the rate PICCENAWA; for the other currencies the price takes
  // PICCENAN.
  rt::Variables::assign("PICCENAS", rt::Value("999,999,999"));
  rt::Variables::assign("PICCENAN", rt::Value("@E 9999,999.99"));
  rt::Variables::assign("PICCENAWA", rt::Value("@E 999,999.99"));
  struct Case {
    const char* currency;
    const char *price, *rate, *rounding, *transport;
    // The decimal places expected from POZZAOK: none for ZLS, two for the others.
    int precision;
  } cases[] = {{"ZLS", "999,999,999", "@E 999,999.99", "9999999", "999999", 0},
               {"ZLN", "@E 9999,999.99", "@E 99999.9999", "@E 9999.99", "@E 999.99", 2},
               {"EUR", "@E 9999,999.99", "@E 99999.9999", "@E 9999.99", "@E 999.99", 2}};
  for (const Case& c : cases) {
    rt::Variables::assign("MEMWAL", rt::Value(c.currency));
    USTPIC();
    EXPECT_EQ(rt::Variables::get("PICCENA").textOr(), c.price) << c.currency;
    EXPECT_EQ(rt::Variables::get("PICKURS").textOr(), c.rate) << c.currency;
    EXPECT_EQ(rt::Variables::get("PICZAOK").textOr(), c.rounding) << c.currency;
    EXPECT_EQ(rt::Variables::get("PICTRAN").textOr(), c.transport) << c.currency;
    EXPECT_EQ(POZZAOK(), c.precision) << c.currency;
  }
  rt::Variables::clearGlobals();
}

TEST_F(StartTest, TraceSlotsGrowAndAreWrittenWhole) {
  kvor::TRACEINIT();
  // A slot made by TRACEINIT does not exist for TRACEEXIST until a value is set in it.
  EXPECT_FALSE(kvor::TRACEEXIST(rt::Value(3)));
  kvor::TRACESET(rt::Value(60), rt::Value("x"));
  EXPECT_TRUE(kvor::TRACEEXIST(rt::Value(60)));
  EXPECT_FALSE(kvor::TRACEEXIST(rt::Value(61)));
  ASSERT_TRUE(kvor::writeTraceSlots());
  // Setting slot 60 stretches the list to 60 entries. The file gives the count after A, then U for
  // each of the 59 empty slots, then C with the text's length and the text itself.
  EXPECT_EQ(slurp("LAST_TRC.CFG"), "A60 " + std::string(59, 'U') + "C1 x");
  kvor::TRACEINIT();
  ASSERT_TRUE(kvor::writeTraceSlots());
  // A new TRACEINIT drops the value and the added slots, which leaves 49 empty ones.
  EXPECT_EQ(slurp("LAST_TRC.CFG"), "A49 " + std::string(49, 'U'));
}

}  // namespace
}  // namespace tary::testing
