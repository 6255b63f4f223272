// The shell's menu script read into its item tree: the grammar, the rights filter, the user's own
// script, the flat reading and hostile files.
#include "kvor/start/script_menu.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../screen/dialog_fixture.h"
#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/user_menu_editor.h"
#include "kvor/start/login.h"
#include "kvor/start/password_hash.h"
#include "kvor/start/shell_registry.h"
#include "kvor/start/user_login.h"
#include "os/directory.h"
#include "os/files.h"
#include "os/mem_file.h"
#include "rt/cp852_literal.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

// An item tree written as text: one entry per item, "kind:text" and for submenus their items in
// brackets, so a whole tree compares in one line.
std::string shape(const rt::ArrayRef& items) {
  // An entry always has at least a digit and a colon, so out is empty only before the first item
  // and the comma test needs no index. Submenus recurse: a submenu A holding one shell item Raz
  // comes out as "1:A[3:Raz]".
  std::string out;
  for (const rt::Value& v : items->items()) {
    const rt::ArrayRef item = v.array();
    if (!out.empty()) out += ",";
    out += std::to_string(static_cast<int>(item->get(1).numOr(0))) + ":" + std::string(item->get(3).textOr());
    if (static_cast<int>(item->get(1).numOr(0)) == kScriptSubmenu)
      out += "[" + shape(item->get(6).array()) + "]";
  }
  return out;
}

// The loaded menu and the current user's record outlive a test, so both are put back to nothing
// before and after each one. Tests set up their expectations against the rights text given here,
// not against a real login.
class ScriptMenu : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    resetScriptMenu();
    rt::ArrayRef user = noUserRecord();
    // The character's place is the module number: the fifth is "6", the other nineteen are "0". A
    // script item naming module 5, or one beyond the twentieth such as 40, is therefore left out
    // of the tree, while 3, 4 and 12 pass.
    user->at(5) = rt::Value("00006000000000000000");  // no access to module 5 and past 20
    H_SETGET(rt::Value(user));
  }
  void TearDown() override {
    resetScriptMenu();
    H_SETGET(rt::Value(noUserRecord()));
    DialogTest::TearDown();
  }
  // The reading must report success even where it stops early at an unknown keyword or yields no
  // item at all. Such scripts differ only in the returned shape, so callers compare that.
  std::string load(const std::string& text) {
    put("wmenu.scr", text);
    EXPECT_TRUE(MAKE_MENU("wmenu.scr"));
    return shape(scriptMenuItems());
  }
};

TEST_F(ScriptMenu, ScriptsReadIntoTheirTrees) {
  const std::string longText(90, 'x');
  struct Case {
    const char* name;
    std::string script;
    std::string tree;
  };
  // The kinds in the trees are 1 submenu, 2 action, 3 shell, 4 function. An END with no submenu
  // open ends the reading, so "Nigdy" never appears; an unknown keyword ends it too, but the open
  // submenu keeps what it had. In the long line, "SHELL;" takes 6 of 79 characters and leaves 73
  // for the name; the other 17 and ";;0" become the item's second line. The real second line,
  // ";ls;;;", then stands where a keyword belongs, and its empty first field is passed over
  // without ending the reading.
  const std::vector<Case> cases = {
      {"submenu, items and comments",
       "# comment\r\n\r\nSUBMENU;Finanse;F;0;\r\nACTION;Kasa;K;3;\r\nC:\\KASA;kasa.exe;T;T;F\r\nEND\r\n"
       "FUNCTION;;;ENDMENU\r\nEND\r\nFUNCTION;Nigdy;;COLORS\r\n",
       "1:Finanse[2:Kasa],4:Koniec pracy"},
      {"an unknown keyword inside a submenu ends the whole reading",
       "SUBMENU;A;;0\nSHELL;Raz;;0\n;ls;;;\nBLAH;x\nSHELL;Dwa;;0\n;ls;;;\nEND\nFUNCTION;;;ENDMENU\n",
       "1:A[3:Raz]"},
      {"a missing second line drops the item", "FUNCTION;;;RETURN\nACTION;Bez;;0", "4:Powrót"_cp852},
      {"a line over 79 characters goes on as the next line, here the item's second",
       "SHELL;" + longText + ";;0\n;ls;;;\nFUNCTION;;;ENDMENU\n",
       "3:" + std::string(73, 'x') + ",4:Koniec pracy"},
      {"a line of 79 characters is one line",
       "SHELL;" + std::string(73, 'y') + "\n;ls;;;\nFUNCTION;;;ENDMENU\n",
       "3:" + std::string(73, 'y') + ",4:Koniec pracy"},
      {"names of functions in any case, unknown ones ignored, user menu without a script",
       "FUNCTION;Kolory;K;colors\nFUNCTION;;;NOSUCH\nFUNCTION;;;USERMENU\nFUNCTION;;;REJESTR\n",
       "4:Kolory,4:Czyszczenie rejestru"},
      {"the clock and the standards only in the shell's window", "FUNCTION;;;CLOCK\nFUNCTION;;;STANDARD\n",
       ""},
      {"keywords in any case, left blanks", "   submenu;S;;0\n  shell;T;;0\n;ls;;;\n end\n", "1:S[3:T]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case with no menu loaded, so a tree left by the case before cannot answer for
    // this one.
    resetScriptMenu();
    EXPECT_EQ(load(c.script), c.tree);
  }
}

TEST_F(ScriptMenu, LongLineCutAtSeventyNineLeavesTheRestAsALineOfItsOwn) {
  // The cut line has no function name; its rest "xxx...;;ENDMENU" is no keyword and ends the reading.
  const std::string script =
      "FUNCTION;;;RETURN\nFUNCTION;" + std::string(80, 'x') + ";;ENDMENU\nFUNCTION;;;COLORS\n";
  EXPECT_EQ(load(script), "4:Powrót"_cp852);
  rt::Value flat = rt::Value(rt::Array::make());
  ASSERT_TRUE(MAKE_MENU("wmenu.scr", {}, flat));
  // The flat reading does not interpret keywords, so it goes on where the tree stopped: RETURN,
  // the cut line, its rest and COLORS make four entries.
  ASSERT_EQ(flat.array()->size(), 4u);
  // "FUNCTION;" takes 9 of the 79 characters, so 70 of the 80 letters stay in this line and 10
  // open the next, where the first field is cut to 5.
  EXPECT_EQ(flat.array()->get(2).array()->get(2).textOr(), std::string(70, 'x'));
  EXPECT_EQ(flat.array()->get(3).array()->get(1).textOr(), "xxxxx");
  EXPECT_EQ(flat.array()->get(3).array()->get(3).textOr(), "ENDMENU");
}

TEST_F(ScriptMenu, ItemMembersFlagsAndLineNumbers) {
  // Flags count as true when they begin with T in either case, so "t" and "TAK" are true while
  // "F", "x" and an empty field are false.
  load("# top\nACTION;Kasa;k;3;K1\nC:\\KASA;kasa.exe -a;t;F;TAK\nSHELL;Lista;;12\n;ls -l;;x;\n");
  const rt::ArrayRef items = scriptMenuItems();
  ASSERT_EQ(items->size(), 2u);
  const rt::ArrayRef action = items->get(1).array();
  EXPECT_EQ(action->size(), 11u);
  EXPECT_EQ(static_cast<int>(action->get(1).numOr(0)), kScriptAction);
  EXPECT_EQ(action->get(2).numOr(0), 3);
  EXPECT_EQ(action->get(4).textOr(), "k");
  EXPECT_EQ(action->get(5).textOr(), "K1");
  EXPECT_EQ(action->get(6).textOr(), "C:\\KASA");
  EXPECT_EQ(action->get(7).textOr(), "kasa.exe -a");
  EXPECT_TRUE(action->get(8).logicalOr(false));
  EXPECT_FALSE(action->get(9).logicalOr(true));
  EXPECT_TRUE(action->get(10).logicalOr(false));
  EXPECT_EQ(action->get(11).textOr(), "2");
  const rt::ArrayRef shell = items->get(2).array();
  EXPECT_EQ(static_cast<int>(shell->get(1).numOr(0)), kScriptShell);
  EXPECT_EQ(shell->get(2).numOr(0), 12);
  EXPECT_EQ(shell->get(4).textOr(), " ");  // an empty key is a blank
  EXPECT_FALSE(shell->get(8).logicalOr(true));
  EXPECT_FALSE(shell->get(9).logicalOr(true));
  EXPECT_EQ(shell->get(11).textOr(), "4");
}

TEST_F(ScriptMenu, PositionAndOffsetSetTheRecordAndTheMenuHelpers) {
  EXPECT_EQ(MENU_Y(rt::Value(2), rt::Value(7)), 7);  // nothing loaded: the default
  load("POSITION;5;20\nOFFSET;2;4\nFUNCTION;;;ENDMENU\n");
  const rt::ArrayRef p = scriptMenuPosition();
  // POSITION fills two pairs of members, 1 and 2 as well as 3 and 4, with the same row and column.
  // OFFSET goes into 5 and 6.
  EXPECT_EQ(p->get(1).numOr(0), 5);
  EXPECT_EQ(p->get(2).numOr(0), 20);
  EXPECT_EQ(p->get(3).numOr(0), 5);
  EXPECT_EQ(p->get(4).numOr(0), 20);
  EXPECT_EQ(p->get(5).numOr(0), 2);
  EXPECT_EQ(p->get(6).numOr(0), 4);
  // With a position loaded the default 7 no longer counts: the row is 5 + 3 * 2 = 11 and the
  // column 20 + 3 * 4 = 32.
  EXPECT_EQ(MENU_Y(rt::Value(3), rt::Value(7)), 11);
  EXPECT_EQ(MENU_X(rt::Value(3), rt::Value(7)), 32);
}

TEST_F(ScriptMenu, AfterABuiltInFunctionTheMenuComesBackOnItsItem) {
  // Both submenus begin with a shell item that would write a file, and the function sits lower
  // down. A menu that came back on its first item would therefore give itself away by running that
  // item at the next Enter.
  load(
      "SUBMENU;Narzedzia;N;0\nSHELL;Lista;L;0\n;echo l > lista.txt;N;N;N\n"
      "SUBMENU;Glebiej;G;0\nSHELL;Pierwsza;P;0\n;echo p > pierwsza.txt;N;N;N\nFUNCTION;Moduly;M;MODULY\n"
      "END\nEND\nFUNCTION;;;ENDMENU\n");
  // Two levels down, the function's item; after its message the levels close and open again on the
  // same choices, so Enter meets the function once more (not the submenus' first items).
  script().untilScreenShows("N Narzedzia").key(term::K_ENTER);
  script().untilScreenShows("L Lista").key(term::K_DOWN).key(term::K_ENTER);
  script().untilScreenShows("M Moduly").key(term::K_DOWN).key(term::K_ENTER);
  script().untilScreenShows("Brak otwartych modułów.").key(term::K_ENTER);
  // No arrow key here: the choice must already be on Moduly.
  script().untilScreenShows("M Moduly").key(term::K_ENTER);
  script().untilScreenShows("Brak otwartych modułów.").key(term::K_ENTER);
  script().untilScreenShows("M Moduly").key(term::K_ESC);
  script().untilScreenShows("L Lista").key(term::K_ESC).key(term::K_ESC);
  script().untilScreenShows("Zakończyć pracę?").key(term::K_ENTER);
  // START_MENU runs until the user leaves, so the whole dialogue has to be queued before this
  // call. It returns false once the question about ending work is confirmed.
  EXPECT_FALSE(START_MENU());
  EXPECT_EQ(script().pendingSteps(), 0u);
  // Neither shell item may have run.
  EXPECT_FALSE(os::exists("\\pierwsza.txt"));
  EXPECT_FALSE(os::exists("\\lista.txt"));
}

// Submenus are judged after their contents: Glebiej loses its only item and goes, which leaves
// Zero empty, so Zero goes too. Zabroniony is refused for its own module 5 and takes its permitted
// item along. Module 0 is not checked against the rights, so "Modul zero" stays.
TEST_F(ScriptMenu, RightsFilterRemovesModulesAndTheSubmenusLeftEmpty) {
  // Level 6 at module 5; modules past the rights text have no access either.
  EXPECT_EQ(load("SUBMENU;Pusty;;0\nSHELL;Zabronione;;5\n;ls;;;\nSHELL;Poza;;40\n;ls;;;\nEND\n"
                 "SUBMENU;Pelny;;0\nSHELL;Wolno;;4\n;ls;;;\nSHELL;Zabronione;;5\n;ls;;;\nEND\n"
                 "SUBMENU;Zabroniony;;5\nFUNCTION;;;ENDMENU\nEND\n"
                 "SUBMENU;Zero;;0\nSUBMENU;Glebiej;;0\nACTION;Zab;;5\n;x;;;\nEND\nEND\n"
                 "SHELL;Modul zero;;0\n;ls;;;\n"),
            "1:Pelny[3:Wolno],3:Modul zero");
}

// Adds a logged-in user to the menu fixture, since the user's own script is found through the
// login. The base class's user record gives way to that of the row written here.
class UserScriptMenu : public ScriptMenu {
 protected:
  void SetUp() override {
    ScriptMenu::SetUp();
    setInstanceFlag("", 0);
    ASSERT_EQ(os::makeDirectory("\\QZ"), 0);
    ASSERT_EQ(os::makeDirectory("\\QZ\\INSTAL"), 0);
    ASSERT_TRUE(KVOROPEN(kUsersTable, {}, "AP"));
    db::Table& t = *workAreas().tableIn(kUsersTable);
    ASSERT_TRUE(t.appendBlank());
    t.put(t.fieldIndex("NR_UZYTK"), rt::Value(" 0"));
    t.put(t.fieldIndex("IDENT"), rt::Value("ADMIN"));
    t.put(t.fieldIndex("HASLO"), rt::Value(H_CHKSUM("", " 0")));
    // Level 6 again stands at the fifth place, so module 5 is closed to this user as well and the
    // own script is filtered by the same rule.
    t.put(t.fieldIndex("UPR"), rt::Value("0000600000"));
    t.put(t.fieldIndex("WYDRUK"), rt::Value(std::string(26, '1')));
    t.put(t.fieldIndex("AKTYWNY"), rt::Value(true));
    // The row is written out and its locks released before the login needs it.
    t.commit();
    t.unlockAll();
    // The administration module logs an administrator without a password in without a dialog.
    ASSERT_TRUE(UZYTKOWNIK(false, rt::Value(9)));
    // The tests write to this path by hand. If the name were formed differently they would all
    // quietly run without a user script, so the set-up stops here instead.
    ASSERT_EQ(userScriptFile(), "\\QZ\\INSTAL\\wmenu.scr000.scr");
  }
  // Undone in reverse: the open tables and the login go first, then the base class drops the menu
  // and the user record.
  void TearDown() override {
    workAreas().closeAllExcept({});
    USER_SYSTEM(rt::Value(0));
    ScriptMenu::TearDown();
  }
};

TEST_F(UserScriptMenu, UserMenuAndDefuserReadTheUsersOwnScript) {
  // The closing 0x1A byte ends the text and must not turn into a line. Cudze names module 5 and is
  // filtered out of both submenus.
  put("QZ/INSTAL/wmenu.scr000.scr",
      "SHELL;Moje;m;0\r\n;ls;Tak;Nie;Tak;\r\nSHELL;Cudze;c;5\r\n;ls;Tak;Nie;Tak;\r\n\x1a");
  EXPECT_EQ(load("FUNCTION;;;USERMENU\nFUNCTION;Wlasne;W;DEFUSER\n"),
            "1:Menu użytkownika[3:Moje],1:Wlasne[3:Moje,4:--- DEFINIOWANIE MENU ---]"_cp852);
  const rt::ArrayRef own = scriptMenuItems()->get(2).array()->get(6).array();
  // What member 6 holds depends on the kind: the item array of a submenu, the directory of an
  // action or shell item, and for a function its number. Member 7 then carries the function's
  // argument, here the script to be edited.
  EXPECT_EQ(static_cast<int>(own->get(2).array()->get(6).numOr(0)), kFunctionDefineMenu);
  EXPECT_EQ(own->get(2).array()->get(7).textOr(), "\\QZ\\INSTAL\\wmenu.scr000.scr");
  EXPECT_TRUE(own->get(1).array()->get(8).logicalOr(false));  // "Tak" begins with "T"
}

// Ties the editor's writer to this reader: a change to the field order or the flag words on one
// side alone fails here.
TEST_F(UserScriptMenu, WhatTheEditorWritesReadsBackAsTheSameItems) {
  struct Item {
    int kind;
    std::string name, key, directory, program;
    bool polish, clear, pause;
  };
  // The two items have opposite values in every flag, and the second has a blank key and an empty
  // directory, so lost fields show up as well as wrong ones.
  const Item written[] = {
      {2, "Księgowość"_cp852, "K", "C:\\FK", "fk -a", true, false, true},
      {3, "Notatnik ż"_cp852, " ", "", "ls -l", false, true, false},
  };
  rt::ArrayRef items = rt::Array::make();
  for (const Item& w : written) {
    rt::ArrayRef item = newUserMenuItem();
    item->at(kItemKind) = rt::Value(w.kind);
    item->at(kItemName) = rt::Value(w.name);
    item->at(kItemKey) = rt::Value(w.key);
    item->at(kItemDirectory) = rt::Value(w.directory);
    item->at(kItemProgram) = rt::Value(w.program);
    item->at(kItemPolish) = rt::Value(w.polish);
    item->at(kItemClear) = rt::Value(w.clear);
    item->at(kItemPause) = rt::Value(w.pause);
    items->add(rt::Value(item));
  }
  items->add(rt::Value(newUserMenuItem()));  // the editor's own entry, which is not written
  put("QZ/INSTAL/wmenu.scr000.scr", userMenuText(items) + "\x1a");
  ASSERT_EQ(load("FUNCTION;;;USERMENU\n"), "1:Menu użytkownika[2:Księgowość,3:Notatnik ż]"_cp852);
  const rt::ArrayRef read = scriptMenuItems()->get(1).array()->get(6).array();
  for (size_t i = 0; i < std::size(written); ++i) {
    SCOPED_TRACE(i);
    const rt::ArrayRef item = read->get(i + 1).array();
    EXPECT_EQ(item->get(kItemName).textOr(), written[i].name);
    EXPECT_EQ(item->get(kItemKey).textOr(), written[i].key);
    EXPECT_EQ(item->get(kItemDirectory).textOr(), written[i].directory);
    EXPECT_EQ(item->get(kItemProgram).textOr(), written[i].program);
    // The fallback is the opposite of the expected value, so a member that is missing or not
    // logical fails instead of passing by luck.
    EXPECT_EQ(item->get(kItemPolish).logicalOr(!written[i].polish), written[i].polish);
    EXPECT_EQ(item->get(kItemClear).logicalOr(!written[i].clear), written[i].clear);
    EXPECT_EQ(item->get(kItemPause).logicalOr(!written[i].pause), written[i].pause);
  }
}

TEST_F(UserScriptMenu, WithoutAUserScriptOnlyTheEditorIsOffered) {
  // USERMENU adds nothing when there is no script, while DEFUSER still makes its submenu, because
  // the editor's entry is how a first script comes about.
  EXPECT_EQ(load("FUNCTION;;;USERMENU\nFUNCTION;;;DEFUSER\n"),
            "1:Menu użytkownika[4:--- DEFINIOWANIE MENU ---]"_cp852);
}

TEST_F(ScriptMenu, FlatReadingGivesEveryLineItsNineMembers) {
  put("wmenu.scr", "ACTION;Kasa;K;3;h\r\nC:\\KASA;kasa.exe;0;T;t;x;y;z;Tak\r\n#\r\n");
  rt::Value flat = rt::Value(rt::Array::make());
  ASSERT_TRUE(MAKE_MENU("wmenu.scr", {}, flat));
  ASSERT_EQ(flat.array()->size(), 3u);
  const rt::ArrayRef first = flat.array()->get(1).array();
  EXPECT_EQ(first->get(1).textOr(), "ACTIO");
  EXPECT_EQ(first->get(2).textOr(), "Kasa");
  EXPECT_EQ(first->get(4).numOr(-1), 3);
  EXPECT_EQ(first->get(5).textOr(), "h");
  // The line has only five fields, yet member 9 is a real false and not an absent value, or the
  // fallback true would come back.
  EXPECT_FALSE(first->get(9).logicalOr(true));
  const rt::ArrayRef second = flat.array()->get(2).array();
  EXPECT_EQ(second->get(1).textOr(), "C:\\KA");  // every first field padded (or cut) to 5
  EXPECT_EQ(second->get(2).textOr(), "kasa.exe");
  EXPECT_EQ(second->get(7).numOr(-1), 0);  // "t" is no number
  EXPECT_TRUE(second->get(9).logicalOr(false));
  // Comment lines are kept in the flat reading, and a short first field is filled with blanks to 5
  // characters.
  EXPECT_EQ(flat.array()->get(3).array()->get(1).textOr(), "#    ");
  // The tree loaded before is left alone, and nothing is said of a missing file.
  EXPECT_FALSE(MAKE_MENU("brak.scr", {}, flat));
  // A failed reading still empties the caller's array, which held three lines before.
  EXPECT_EQ(flat.array()->size(), 0u);
}

TEST_F(ScriptMenu, HostileFilesNeverHangOrLeakZeroBytes) {
  // A zero byte reads as a blank: it would cut a command short where it reaches the system.
  EXPECT_EQ(load(std::string("SHELL;A\0B;;0\n;ls\0-l;;;\n", 22)), "3:A B");
  EXPECT_EQ(scriptMenuItems()->get(1).array()->get(7).textOr(), "ls -l");

  struct Case {
    const char* name;
    std::function<void(const std::string& host)> make;
  };
  // The FIFO has no writer, so a plain blocking open for reading would wait forever. The last file
  // is one byte over the size limit.
  const std::vector<Case> cases = {
      {"missing", [](const std::string&) {}},
      {"a FIFO", [](const std::string& host) { ASSERT_EQ(mkfifo(host.c_str(), 0600), 0); }},
      {"a folder", [](const std::string& host) { ASSERT_EQ(mkdir(host.c_str(), 0700), 0); }},
      {"larger than any script",
       [this](const std::string&) { put("zly.scr", std::string(os::kMemFileLimit + 1, ';')); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The makers get the host path because mkfifo and mkdir work on the real file system, whereas
    // put takes a name on the test drive.
    c.make(dir_ + "/zly.scr");
    // Queued before the call, because MAKE_MENU waits for the key while its message is up. All
    // four cases are reported to the user in the same words.
    script().untilScreenShows("Brak skryptu zawierjącego menu (zly.scr).").key(term::K_ENTER);
    EXPECT_FALSE(MAKE_MENU("zly.scr"));
    // Takes away a file, FIFO or folder alike and accepts that nothing is there. Without it the
    // next mkfifo or mkdir would fail on the existing name.
    std::filesystem::remove_all(dir_ + "/zly.scr");
  }
}

}  // namespace
}  // namespace kvor
