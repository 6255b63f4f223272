/*
 * Plays scripted keys against the user-menu editor and checks both the menu array in memory and
 * the bytes of the script file it leaves. Each test queues the screen texts to wait for and the
 * keys to press first, because the call into the editor then runs its dialogs to the end. Items
 * come from item(), and menu() closes them with the entry that holds the file name. The written
 * file is parsed by a small reader of its own, so comparing its result with expected() shows that
 * the items survive the round trip.
 */
#include "kvor/screen/user_menu_editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "kvor/screen/screen_routines.h"
#include "os/fault.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "term/keys.h"

namespace kvor {
namespace {

using namespace term;
using namespace rt::cp852_literals;

// An item as the script menu reads it back: the members the editor writes.
struct ReadItem {
  // A parsed item has kind 2 (ACTION) or 3 (SHELL), so the default 0 cannot pass for one.
  int kind = 0;
  int module = -1;
  // The key is one character; a blank stands for no key, both here and in expected().
  std::string name, key, directory, program;
  bool polish = false, clear = false, pause = false;
  bool operator==(const ReadItem&) const = default;
};

// Starts with one empty field, so an empty line gives one field and a trailing ";" adds an empty
// one: "a;b;" gives "a", "b" and "". Callers resize the result before indexing it.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == ';')
      out.emplace_back();
    else
      out.back().push_back(c);
  }
  return out;
}

// Just the first letter counts: "Tak" is true, while "Nie" and an empty field are false.
bool startsWithT(const std::string& field) { return !field.empty() && (field[0] == 'T' || field[0] == 't'); }

// The top level of a menu script read by its grammar: lines of at most 79 characters (a longer one
// goes on as the next line), left-trimmed, split at ";"; an ACTION or SHELL line takes the next line
// too; empty lines and "#" comments are skipped, END and any other keyword end the reading.
std::vector<ReadItem> readScript(std::string content) {
  // The end mark closes the file and belongs to no line; left in, it would be read as one more
  // line.
  if (!content.empty() && content.back() == '\x1A') content.pop_back();
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < content.size()) {
    size_t end = content.find('\n', at);
    std::string line = content.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? content.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The loop body runs at least once, so an empty line is kept; it may be the second line of an
    // item. A line of 100 characters becomes two, of 79 and 21.
    do {
      lines.push_back(line.substr(0, 79));
      line = line.size() > 79 ? line.substr(79) : std::string();
    } while (!line.empty());
  }
  std::vector<ReadItem> items;
  // The index also moves inside the body, where an item takes its second line.
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string line = rt::LTRIM(lines[i]);
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = fields(line);
    const std::string keyword = rt::UPPER(f[0]);
    if (keyword != "ACTION" && keyword != "SHELL") break;
    // Pads a short line with empty fields and cuts a long one. "ACTION;Stare;S;0;;" splits into
    // six fields, the last one empty, and keeps five.
    f.resize(5);
    // The line after the keyword line is taken whatever it holds, even a "#" or nothing; at the
    // end of the file the item gets empty texts and false switches.
    std::vector<std::string> s =
        i + 1 < lines.size() ? fields(rt::LTRIM(lines[++i])) : std::vector<std::string>{};
    s.resize(5);
    // An empty module field counts as 0, but std::stoi throws on text that is no number, which
    // fails the test. A missing key becomes a blank, and a longer one is cut to its first
    // character.
    items.push_back({keyword == "ACTION" ? 2 : 3, f[3].empty() ? 0 : std::stoi(f[3]), f[1],
                     f[2].empty() ? " " : f[2].substr(0, 1), s[0], s[1], startsWithT(s[2]), startsWithT(s[3]),
                     startsWithT(s[4])});
  }
  return items;
}

// Starts from newUserMenuItem(), so members not set here keep the values the editor gives a new
// item.
rt::ArrayRef item(int kind, const std::string& name, const std::string& key, const std::string& directory,
                  const std::string& program, bool polish = true, bool clear = true, bool pause = true) {
  rt::ArrayRef i = newUserMenuItem();
  i->at(kItemKind) = rt::Value(kind);
  i->at(kItemName) = rt::Value(name);
  i->at(kItemKey) = rt::Value(key);
  i->at(kItemDirectory) = rt::Value(directory);
  i->at(kItemProgram) = rt::Value(program);
  i->at(kItemPolish) = rt::Value(polish);
  i->at(kItemClear) = rt::Value(clear);
  i->at(kItemPause) = rt::Value(pause);
  return i;
}

// Turns an item in memory into the form readScript() returns. The module is 0 because the tests
// expect "0" in that field of the file.
ReadItem expected(const rt::ArrayRef& i) {
  return {static_cast<int>(i->get(kItemKind).numOr(0)) == 2 ? 2 : 3,
          0,
          std::string(i->get(kItemName).textOr()),
          std::string(i->get(kItemKey).textOr(" ")),
          std::string(i->get(kItemDirectory).textOr()),
          std::string(i->get(kItemProgram).textOr()),
          i->get(kItemPolish).logicalOr(false),
          i->get(kItemClear).logicalOr(false),
          i->get(kItemPause).logicalOr(false)};
}

// The same file under its two names: the editor is given the DOS path, while the checks use the
// host path below the test folder.
constexpr const char* kFile = "QZ\\INSTAL\\wmenu.scr001.scr";
constexpr const char* kHostFile = "QZ/INSTAL/wmenu.scr001.scr";
constexpr const char* kFileShown = "do pliku QZ\\INSTAL\\wmenu.scr001.scr";

class UserMenuEditor : public testing::DialogTest {
 protected:
  // The user submenu: the items, then the entry that opens the editor.
  static rt::ArrayRef menu(const std::vector<rt::ArrayRef>& items) {
    // The closing entry has kind 4 and carries the file name as its seventh member. It counts in
    // the size, so two items make an array of three.
    rt::ArrayRef m = rt::Array::make();
    for (const rt::ArrayRef& i : items) m->add(rt::Value(i));
    m->add(rt::arrayOf({rt::Value(4), rt::Value(0), rt::Value("--- DEFINIOWANIE MENU ---"), rt::Value(" "),
                        rt::Value(""), rt::Value(7), rt::Value(kFile)}));
    return m;
  }
  // The closing entry is listed too, so each expected list ends with its name.
  static std::vector<std::string> names(const rt::ArrayRef& m) {
    std::vector<std::string> out;
    for (const rt::Value& v : m->items()) out.push_back(std::string(v.array()->get(kItemName).textOr()));
    return out;
  }
  // Esc in the list and "Tak" to the question.
  void leaveAndSave() { script().key(K_ESC).untilScreenShows("Zapisać zmiany?").key(K_ENTER); }
  void SetUp() override {
    DialogTest::SetUp();
    std::filesystem::create_directories(dir_ + "/QZ/INSTAL");
  }
};

TEST_F(UserMenuEditor, WritesTwoLinesPerItemThatReadBackAsTheItems) {
  // The two items differ in kind, key, directory and switches, so a field written in the wrong
  // place shows in the bytes.
  rt::ArrayRef accounts = item(2, "Księgowość"_cp852, "K", "C:\\FK", "fk.exe /a", true, false, true);
  rt::ArrayRef editor = item(3, "Edytor", " ", "", "vi notatki.txt", false, false, false);
  rt::ArrayRef m = menu({accounts, editor});
  // The operation dialog left by "Przerwij" still leads to the question.
  script().untilScreenShows("Definicja menu").key(K_ENTER);
  // "P" picks "Przerwij" by its letter. Nothing has changed, yet the question comes, because an
  // entry was chosen.
  script().untilScreenShows("[Księgowość] Wybierz operację").key('P');
  leaveAndSave();
  DEF_MENU(m, kFile);

  const std::string written = slurp(kHostFile);
  // Fixes the exact bytes: CR LF after each line, a blank for the missing key, an empty directory
  // as a bare ";", and the end mark. The text is compared in code page 852, not UTF-8.
  EXPECT_EQ(written,
            "ACTION;Księgowość;K;0;;\r\nC:\\FK;fk.exe /a;Tak;Nie;Tak;\r\n"
            "SHELL;Edytor; ;0;;\r\n;vi notatki.txt;Nie;Nie;Nie;\r\n\x1A"_cp852);
  EXPECT_EQ(readScript(written), (std::vector<ReadItem>{expected(accounts), expected(editor)}));
}

TEST_F(UserMenuEditor, NothingChosenAsksNothingAndWritesNothing) {
  put(kHostFile, "ACTION;Stare;S;0;;\r\n;stare;Tak;Tak;Tak;\r\n\x1A");
  // Esc comes before an entry is chosen, so no step for "Zapisać zmiany?" is queued.
  script().untilScreenShows("Definicja menu").key(K_ESC);
  DEF_MENU(menu({item(2, "Stare", "S", "", "stare")}), kFile);
  EXPECT_EQ(slurp(kHostFile), "ACTION;Stare;S;0;;\r\n;stare;Tak;Tak;Tak;\r\n\x1A");
}

TEST_F(UserMenuEditor, NewEntryOffersOnlyInsertAndAppendsTheConfirmedItem) {
  rt::ArrayRef m = menu({item(2, "Pierwszy", "1", "", "a"), item(2, "Drugi", "2", "", "b")});
  // With two items the list still has room, and End lands on the entry for a new one.
  script().untilScreenShows("--- Nowa pozycja ---").key(K_END).key(K_ENTER);
  script().untilScreenShows("Wstaw  Przerwij").key(K_ENTER);
  script().untilScreenShows("Podaj opis  3 pozycji menu");
  // A quick call chosen in the drop-down; the texts are stored trimmed; the pause is switched off.
  script().key(K_TAB).untilScreenShows("Szybkie wywołanie").key(K_DOWN).key(K_ENTER).key(K_ENTER);
  // Blanks before the name and the directory are typed on purpose; the stored texts lack them.
  script().text("q").key(K_ENTER).text("  Notatnik ż").key(K_ENTER).text(" D:\\DOK").key(K_ENTER);
  // After the program, two Enters pass the first two switches unchanged, the blank turns the third
  // one off, and PgDn confirms the form.
  script().text("mc -b").key(K_ENTER).key(K_ENTER).key(K_ENTER).key(' ').key(K_PGDN);
  leaveAndSave();
  DEF_MENU(m, kFile);

  // The new item stands before the closing entry. ASSERT is used because the next lines reach for
  // the third member, counted from 1.
  ASSERT_EQ(names(m),
            (std::vector<std::string>{"Pierwszy", "Drugi", "Notatnik ż"_cp852, "--- DEFINIOWANIE MENU ---"}));
  EXPECT_EQ(expected(m->at(3).array()),
            (ReadItem{3, 0, "Notatnik ż"_cp852, "q", "D:\\DOK", "mc -b", true, true, false}));
  EXPECT_EQ(readScript(slurp(kHostFile)).back(), expected(m->at(3).array()));
}

TEST_F(UserMenuEditor, InsertGoesBeforeTheChosenItemEditChangesItDeleteRemovesIt) {
  // The list goes from Alfa, Beta, Gamma to Alfa, Nowa, Beta, Gamma, then loses Gamma, and finally
  // Alfa becomes Omega. Each step relies on the positions the one before it left.
  rt::ArrayRef m =
      menu({item(2, "Alfa", "A", "", "a"), item(2, "Beta", "B", "", "b"), item(2, "Gamma", "G", "", "g")});
  // Insert before Beta.
  script().untilScreenShows("Definicja menu").key(K_DOWN).key(K_ENTER);
  script().untilScreenShows("[Beta] Wybierz operację").key(K_ENTER);
  // The number is the place the new item will take: 2, ahead of Beta. Two Enters pass the kind and
  // the key and reach the name.
  script().untilScreenShows("Podaj opis  2 pozycji menu").key(K_ENTER).key(K_ENTER);
  script().text("Nowa").key(K_ENTER).key(K_ENTER).text("n").key(K_PGDN);
  // Delete Gamma, now the fourth.
  script().untilScreenShows("Definicja menu").key(K_END).key(K_UP).key(K_ENTER);
  script().untilScreenShows("[Gamma] Wybierz operację").key('U');
  // Edit Alfa: a new name.
  script().untilScreenShows("Definicja menu").key(K_HOME).key(K_ENTER);
  script().untilScreenShows("[Alfa] Wybierz operację").key('E');
  script().untilScreenShows("Podaj opis  1 pozycji menu").key(K_ENTER).key(K_ENTER);
  // Ctrl+Y empties the field first, so that the result is "Omega" alone and not mixed with the old
  // name.
  script().key(ctrlKey('y')).text("Omega").key(K_PGDN);
  leaveAndSave();
  DEF_MENU(m, kFile);

  EXPECT_EQ(names(m), (std::vector<std::string>{"Omega", "Nowa", "Beta", "--- DEFINIOWANIE MENU ---"}));
  std::vector<ReadItem> read = readScript(slurp(kHostFile));
  ASSERT_EQ(read.size(), 3u);
  // Only the name and the program were typed, so the other members show what a new item starts
  // with: kind 2, a blank key and all three switches on.
  EXPECT_EQ(read[1], (ReadItem{2, 0, "Nowa", " ", "", "n", true, true, true}));
}

TEST_F(UserMenuEditor, FourteenItemsOfferNeitherNewEntryNorInsert) {
  std::vector<rt::ArrayRef> items;
  // Fourteen items and the closing entry make the fifteen members checked at the end.
  for (int i = 1; i <= 14; ++i) items.push_back(item(2, "Pozycja " + std::to_string(i), " ", "", "p"));
  rt::ArrayRef m = menu(items);
  // The last entry is the fourteenth item, and the first button edits it.
  script().untilScreenShows("Definicja menu").key(K_END).key(K_ENTER);
  script().untilScreenShows("[Pozycja 14] Wybierz operację").key(K_ENTER);
  script().untilScreenShows("Nazwa opcji Pozycja 14").key(K_ESC);
  // "N" answers the question with no. No file was put there beforehand, so one found afterwards
  // would have been written by the editor.
  script().key(K_ESC).untilScreenShows("Zapisać zmiany?").key('N');
  DEF_MENU(m, kFile);
  EXPECT_EQ(m->size(), 15u);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/" + kHostFile));
}

struct Refusal {
  const char* name;
  rt::ArrayRef item;
  const char* message;  // UTF-8; empty: the form is confirmed
};

TEST_F(UserMenuEditor, FormRefusesWhatTheScriptCouldNotReadBack) {
  // The second line adds 14 characters to the two texts: two ";" and "Tak;Tak;Tak;". A directory
  // of 30 and a program of 36 give 30 + 36 + 14 = 80, one over the limit of 79; a program of 35
  // just fits.
  const std::string dir30 = "C:\\" + std::string(27, 'k');
  const Refusal cases[] = {
      {"empty name", item(2, "", "a", "", "p"), "Proszę określić nazwę pozycji"},
      {"empty program", item(2, "N", "a", "C:\\X", ""), "Proszę określić nazwę programu"},
      {"semicolon in the name", item(2, "a;b", "a", "", "p"), "Nazwa opcji nie może zawierać średnika"},
      {"semicolon in the directory", item(2, "N", "a", "C:\\A;B", "p"), "Katalog nie może zawierać średnika"},
      {"semicolon in the program", item(2, "N", "a", "", "p;rm"), "Program nie może zawierać średnika"},
      {"semicolon as the key", item(2, "N", ";", "", "p"), "Wywołanie nie może być średnikiem"},
      {"second line of 80", item(2, "N", "a", dir30, std::string(36, 'p')),
       "Katalog i program mają razem 66 znaków"},
      {"second line of 79", item(2, "N", "a", dir30, std::string(35, 'p')), ""},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    // Holds copies of the values, since the editor works on the same array the case refers to.
    const ReadItem before = expected(c.item);
    script().untilScreenShows("Podaj opis  7 pozycji menu").key(K_PGDN);
    // Enter closes the message and returns to the form, which Esc then leaves. The accepted case
    // has an empty message and needs no more steps.
    if (*c.message) script().untilScreenShows(c.message).key(K_ENTER).key(K_ESC);
    const bool confirmed = ED_MENU(c.item, 7);
    EXPECT_EQ(confirmed, !*c.message);
    EXPECT_EQ(expected(c.item), before);
    // A step still waiting would mean that an expected text did not appear.
    EXPECT_EQ(script().pendingSteps(), 0u) << script().dump();
  }
}

TEST_F(UserMenuEditor, EscInTheFormLeavesTheItem) {
  rt::ArrayRef i = item(2, "Stara", "s", "", "stary");
  script().untilScreenShows("Podaj opis  1 pozycji menu").key(K_ENTER).key(K_ENTER);
  // The new name is finished with Enter before Esc, so the test covers a completed field and not
  // just one being typed.
  script().key(ctrlKey('y')).text("Nowa").key(K_ENTER).key(K_ESC);
  EXPECT_FALSE(ED_MENU(i, 1));
  EXPECT_EQ(i->at(kItemName).text(), "Stara");
}

TEST_F(UserMenuEditor, FailedWriteKeepsTheOldFileAndTheChangesInMemory) {
  put(kHostFile, "ACTION;Stare;S;0;;\r\n;stare;Tak;Tak;Tak;\r\n\x1A");
  rt::ArrayRef m = menu({item(2, "Stare", "S", "", "stare"), item(2, "Drugie", "D", "", "d")});
  script().untilScreenShows("Definicja menu").key(K_ENTER);
  script().untilScreenShows("[Stare] Wybierz operację").key('U');
  leaveAndSave();
  script()
      .untilScreenShows("Wystapił błąd zapisu menu użytkownika")
      .untilScreenShows(kFileShown)
      .key(K_ENTER);
  // Reports error 39 at the write step and 0 at the others. It is set after the old file has been
  // put in place, so that preparation is not hit by it.
  os::setFaultHook(
      [](os::FaultPoint point, const std::string&) { return point == os::FaultPoint::Write ? 39 : 0; });
  DEF_MENU(m, kFile);
  // Taken off at once, as the hook is global and would reach into later tests.
  os::setFaultHook({});
  EXPECT_EQ(slurp(kHostFile), "ACTION;Stare;S;0;;\r\n;stare;Tak;Tak;Tak;\r\n\x1A");
  // The deletion stays in the menu although the file still lists the deleted item.
  EXPECT_EQ(names(m), (std::vector<std::string>{"Drugie", "--- DEFINIOWANIE MENU ---"}));
}

// Items handed in that the script could not read back as they are (read from a hand-written file
// or made by a caller) are refused as a whole: the old file stays.
TEST_F(UserMenuEditor, ItemsThatWouldBreakTheScriptAreNotWritten) {
  // The NUL case passes its length, 9, because a plain literal would end at the NUL. In the last
  // case "ACTION;" (7), the name (74) and ";n;0;;" (6) make a line of 87 characters.
  const struct {
    const char* name;
    rt::ArrayRef item;
    const char* message;
  } cases[] = {
      {"a NUL byte in the name", item(2, std::string("Zero\0bajt", 9), "z", "", "p"),
       "średnik lub znak sterujący w opisie"},
      {"CR LF in the program", item(2, "Wiersz", "w", "", "p\r\nSHELL;x"),
       "średnik lub znak sterujący w opisie"},
      {"a control byte as the key", item(2, "Klucz", "\x1A", "", "p"),
       "średnik lub znak sterujący jako wywołanie"},
      {"a first line over 79", item(2, std::string(74, 'n'), "n", "", "p"),
       "wiersz skryptu dłuższy niż 79 znaków"},
  };
  // Differs from the items handed in, so even a partly written file would be noticed.
  const std::string old = "SHELL;Stare; ;0;;\r\n;stare;Nie;Nie;Nie;\r\n\x1A";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put(kHostFile, old);
    script().untilScreenShows("Definicja menu").key(K_ENTER).untilScreenShows("Wybierz operację").key('P');
    leaveAndSave();
    script().untilScreenShows(c.message).key(K_ENTER);
    // A valid item comes first; it must not reach the file either.
    DEF_MENU(menu({item(2, "Dobra", "d", "", "d"), c.item}), kFile);
    EXPECT_EQ(slurp(kHostFile), old);
    EXPECT_EQ(script().pendingSteps(), 0u) << script().dump();
  }
}

// What already lies under the file's name is never read nor written through: the new file takes
// its place, or, for a folder, the write fails with the message.
TEST_F(UserMenuEditor, HostileFileUnderTheName) {
  const std::string host = dir_ + "/" + kHostFile;
  // The lambdas capture nothing, so they convert to the plain function pointer and get the path as
  // an argument.
  const struct {
    const char* name;
    void (*make)(const std::string&);
    bool written;
  } cases[] = {
      {"a pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, true},
      {"NUL bytes",
       [](const std::string& p) { std::ofstream(p, std::ios::binary) << std::string(100, '\0'); }, true},
      {"a huge file",
       [](const std::string& p) {
         { std::ofstream made(p); }
         // Sets a length of 2^33 bytes, 8 GiB, without writing data. The file must exist for this,
         // so the stream above creates it and is closed by its own block.
         std::filesystem::resize_file(p, 1ull << 33);
       },
       true},
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case left, which may be the written file or something of another
    // type.
    std::filesystem::remove_all(host);
    c.make(host);
    script().untilScreenShows("Definicja menu").key(K_ENTER).untilScreenShows("Wybierz operację").key('P');
    leaveAndSave();
    if (!c.written)
      script()
          .untilScreenShows("Wystapił błąd zapisu menu użytkownika")
          .untilScreenShows(kFileShown)
          .key(K_ENTER);
    DEF_MENU(menu({item(3, "Jedna", "j", "", "j", false, false, false)}), kFile);
    EXPECT_EQ(script().pendingSteps(), 0u) << script().dump();
    // The exact content shows that nothing of the old object remains. For the folder it is enough
    // that it is still a folder.
    if (c.written)
      EXPECT_EQ(slurp(kHostFile), "SHELL;Jedna;j;0;;\r\n;j;Nie;Nie;Nie;\r\n\x1A");
    else
      EXPECT_TRUE(std::filesystem::is_directory(host));
  }
}

// The script menu, which lives above this folder, opens the editor by name.
TEST_F(UserMenuEditor, FoundByNameWithTheItemsAndTheFile) {
  // Makes the editor known under its name, which the call below depends on.
  registerScreenRoutines();
  rt::ArrayRef m = menu({item(2, "Pierwsza", "p", "", "p"), item(2, "Druga", "d", "", "d")});
  script().untilScreenShows("Definicja menu").key(K_ENTER).untilScreenShows("[Pierwsza] Wybierz").key('U');
  leaveAndSave();
  rt::Args args{rt::Value(m), rt::Value(kFile)};
  rt::callRoutine("DEF_MENU", args);
  // Drops the name again so that it does not stay registered for later tests.
  rt::removeRoutine("DEF_MENU");
  // The argument list shares the array with m, so the deletion made through the call by name is
  // visible here.
  EXPECT_EQ(names(m), (std::vector<std::string>{"Druga", "--- DEFINIOWANIE MENU ---"}));
  EXPECT_EQ(slurp(kHostFile), "ACTION;Druga;d;0;;\r\n;d;Tak;Tak;Tak;\r\n\x1A");
}

}  // namespace
}  // namespace kvor
