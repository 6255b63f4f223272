// Users, access levels, the password hash and box, and the login dialog on a users table of three
// rows, with a second process holding row locks as another workstation would.
#include "kvor/start/login.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../screen/dialog_fixture.h"
#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/base/typed_text.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/start/password_hash.h"
#include "kvor/start/program_end.h"
#include "kvor/start/shell_registry.h"
#include "kvor/start/user_login.h"
#include "os/directory.h"
#include "os/files.h"
#include "os/parent_input.h"
#include "os/registry.h"
#include "os/temp_root.h"
#include "os/virtual_clock.h"
#include "rt/sets.h"
#include "rt/variables.h"
#include "support/child_holder.h"
#include "term/headless/headless_backend.h"
#include "term/keys.h"
#include "term/terminal.h"

namespace kvor {
namespace {

using kvor_test::Holder;

// The rights are a string with one digit for each module, counted from 1. For module 8, "00000005"
// gives level 5. A lower digit means more rights, and whatever is not a digit at a valid position
// gives 6, the level of no access.
TEST(AccessLevel, DigitAtTheModulesPositionElseNoAccess) {
  struct Case {
    const char* name;
    std::string rights;
    int module;
    int level;
    bool right5, right9;
  };
  // Level 5 is the last one that passes, whatever level is asked for: USER_RIGHT(9) still refuses
  // level 6 and level 9.
  const std::vector<Case> cases = {
      {"digit 5", "00000005", 8, 5, true, true},
      {"highest", "00000000", 8, 0, true, true},
      {"six", "66666666", 8, 6, false, false},
      {"nine never passes", "99999999", 8, 9, false, false},
      {"blank at the position", "0000000 ", 8, 6, false, false},
      {"letter at the position", "0000000A", 8, 6, false, false},
      {"past the end", std::string(20, '0'), 21, 6, false, false},
      {"module 0", "00000000", 0, 6, false, false},
      {"empty rights", "", 1, 6, false, false},
      {"level 4 is below 5", "00000004", 8, 4, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(accessLevel(c.rights, c.module), c.level);
    rt::ArrayRef user = noUserRecord();
    // Field 5 of the user record holds the rights, and USER_LEVEL picks the digit for the module
    // set with USER_SYSTEM.
    user->at(5) = rt::Value(c.rights);
    H_SETGET(rt::Value(user));
    USER_SYSTEM(rt::Value(c.module));
    EXPECT_EQ(USER_LEVEL(), c.level);
    EXPECT_EQ(USER_RIGHT(5), c.right5);
    EXPECT_EQ(USER_RIGHT(9), c.right9);
  }
  // No fixture tidies up after a plain TEST, so the user and the module are put back here for the
  // tests that follow.
  H_SETGET(rt::Value(noUserRecord()));
  USER_SYSTEM(rt::Value(0));
}

TEST(PasswordHash, MatchesValuesWorkedOutByHand) {
  struct Case {
    const char* password;
    const char* user;
    long long hash;
  };
  // Offset 31: a blank counts 1, "a" 66, "A" 34; eleven positions weighted 1 to 11.
  const std::vector<Case> cases = {
      {"", " 0", 66},                    // 1+2+...+11
      {"a", " 1", (66 + 65) * 2},        // "a" at 1, blanks at 2..11, user 1
      {"AB", " 0", 34 + 70 + 63},        // blanks at 3..11 sum to 63
      {"abcdefghijkl", " 2", 4796 * 3},  // cut to 11: sum of i*(65+i)
  };
  // The weighted sum is multiplied by the user number plus one: for user 1 the 131 of "a" becomes
  // 262. The same password therefore gives different values for different users, and a row's hash
  // must be made with that row's own number.
  for (const auto& c : cases) EXPECT_EQ(H_CHKSUM(c.password, c.user), c.hash) << c.password;
}

// Fixture with a users table of three rows. A row is the user number plus one: ADMIN (0) has no
// password and full rights, KASIA (1) has level 5 in each module, JAN (2) is inactive. A login is
// marked by a lock on the user's row, so many tests ask whether another process could lock it.
class Login : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    H_SETGET(rt::Value(noUserRecord()));
    USER_SYSTEM(rt::Value(8));
    // Start without a shell instance. Otherwise UZYTKOWNIK could take the user from the shell
    // instead of asking, a path that one test below sets up for itself.
    setInstanceFlag("", 0);
    SETLOGGEDTIME();
    ASSERT_EQ(os::makeDirectory("\\QZ"), 0);
    ASSERT_EQ(os::makeDirectory("\\QZ\\INSTAL"), 0);
    ASSERT_TRUE(KVOROPEN(kUsersTable, {}, "AP"));
    addUser(" 0", "ADMIN", "", std::string(25, '0'), true);
    addUser(" 1", "KASIA", "tajne", std::string(25, '5'), true);
    addUser(" 2", "JAN", "stary", std::string(25, '0'), false);
    // No lock may be left from filling the table: rowFreeElsewhere would take it for a user at
    // work.
    workAreas().tableIn(kUsersTable)->unlockAll();
  }
  void TearDown() override {
    // Closing the table also lets go of the row lock that a login in the test left behind.
    workAreas().closeAllExcept({});
    ERASECHECKED();
    H_SETGET(rt::Value(noUserRecord()));
    USER_SYSTEM(rt::Value(0));
    DialogTest::TearDown();
  }
  void addUser(const char* number, const char* ident, const char* password, const std::string& rights,
               bool active) {
    db::Table& t = *workAreas().tableIn(kUsersTable);
    ASSERT_TRUE(t.appendBlank());
    t.put(t.fieldIndex("NR_UZYTK"), rt::Value(number));
    t.put(t.fieldIndex("IDENT"), rt::Value(ident));
    t.put(t.fieldIndex("NAZWISKO"), rt::Value(std::string("Pan ") + ident));
    // The hash depends on the number too, so the number stored in NR_UZYTK and the one used here
    // must be the same.
    t.put(t.fieldIndex("HASLO"), rt::Value(H_CHKSUM(password, number)));
    t.put(t.fieldIndex("UPR"), rt::Value(rights));
    t.put(t.fieldIndex("WYDRUK"), rt::Value(std::string(26, '1')));
    t.put(t.fieldIndex("AKTYWNY"), rt::Value(active));
    t.commit();
  }
  // The dialog's answers for KASIA with her password.
  term::HeadlessBackend& kasiaInTheDialog() {
    // Returns the script so that a test can add the steps that follow the password.
    return script()
        .untilScreenShows("Podaj identyfikator")
        .text("KASIA")
        .key(term::K_ENTER)
        .untilScreenShows("KASIA podaj hasło")
        .text("tajne")
        .key(term::K_ENTER);
  }
  // Whether another workstation could lock the row now (it lets go again at once).
  bool rowFreeElsewhere(uint32_t row) {
    // The table is opened a second time inside the probe and closes when the lambda returns. The
    // holder object only keeps the answer.
    Holder probe([row] {
      auto t = db::Table::open("\\QZ\\INSTAL\\UZYTK.DBF", db::OpenOptions{});
      return t && t->lockRecord(row);
    });
    return probe.taken();
  }
  // Another workstation holding a row until the returned holder goes.
  static std::unique_ptr<Holder> holdRow(uint32_t row) {
    return std::make_unique<Holder>([row] {
      // Static, so that the table stays open after the lambda has returned. A local pointer would
      // close it, and the row lock would be gone before the test could use it.
      static std::unique_ptr<db::Table> t;
      t = db::Table::open("\\QZ\\INSTAL\\UZYTK.DBF", db::OpenOptions{});
      return t && t->lockRecord(row);
    });
  }
};

TEST_F(Login, PasswordBoxShowsStarsAndDropsBlanksInside) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    rt::Value result;
  };
  const std::vector<Case> cases = {
      {"blank between letters", {'a', ' ', 'b', term::K_ENTER}, rt::Value("ab")},
      {"backspace", {'a', 'b', term::K_BS, 'c', term::K_ENTER}, rt::Value("ac")},
      {"escape", {'a', term::K_ESC}, rt::Value()},
      {"longer than the box", {'1', '2', '3', '4', term::K_ENTER}, rt::Value("123")},
      {"keys that type nothing", {127, term::K_F1 - 100, 'x', term::K_ENTER}, rt::Value("x")},
      {"nothing typed", {term::K_ENTER}, rt::Value("")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last key waits until the box is on the screen, the others are queued before it.
    for (size_t i = 0; i + 1 < c.keys.size(); ++i) script().key(c.keys[i]);
    script().untilScreenShows("podaj").key(c.keys.back());
    // The 3 is the length of the box, so the fourth character of "1234" is lost.
    rt::Value got = H_GETBOXED("ADAM podaj hasło", {}, "_PASSCHECK", 3);
    // Esc gives nil and Enter on an empty box gives an empty text. Comparing the texts alone would
    // not keep the two apart.
    EXPECT_EQ(got.isNil(), c.result.isNil());
    if (c.result.isText()) {
      EXPECT_EQ(got.textOr(), c.result.text());
    }
  }
  // Each character shows as one star, never as itself.
  script().key('z').key('q').untilScreenShows("**").key(term::K_ENTER);
  EXPECT_EQ(H_GETBOXED("ADAM podaj hasło", {}, "_PASSCHECK").textOr(), "zq");
}

TEST_F(Login, UserWithoutPasswordIsNotAskedAndHoldsHisRow) {
  script().untilScreenShows("Aktualna data: ").text("admin").key(term::K_ENTER);
  ASSERT_TRUE(H_CHECK(true, {}, rt::Value(8)));
  EXPECT_EQ(USER_IDENT(), "ADMIN");
  EXPECT_EQ(USER_STR(), " 0");
  // The identifier is written down only for a login that worked, and the next login dialog offers
  // it.
  EXPECT_EQ(slurp("LAST_ID.CFG"), "ADMIN");
  EXPECT_FALSE(rowFreeElsewhere(1));
  // The login locks the user's own row and no other, so others can still log in.
  EXPECT_TRUE(rowFreeElsewhere(2));
  db::Table& t = *workAreas().tableIn(kUsersTable);
  t.goTo(1);
  // The row also notes the module in which the user works.
  EXPECT_EQ(t.get(t.fieldIndex("NRMOD")).num(), 8);
}

TEST_F(Login, PasswordIsAskedAndTheOfferedIdentifierComesFromLastId) {
  // The length is given because the text would otherwise end at the NUL. What follows the NUL must
  // not show up in the identifier that the dialog offers.
  put("LAST_ID.CFG", std::string("KASIA\0garbage that is not an identifier", 40));
  script()
      .untilScreenShows("KASIA")
      .key(term::K_ENTER)
      .untilScreenShows("KASIA podaj hasło")
      .text("tajne")
      .key(term::K_ENTER);
  ASSERT_TRUE(H_CHECK(true, {}, rt::Value(8)));
  EXPECT_EQ(USER_IDENT(), "KASIA");
  EXPECT_EQ(USER_LEVEL(), 5);
}

TEST_F(Login, InactiveUserCannotLogIn) {
  // The password is right and the rights are full, so it is the inactive mark alone that refuses
  // him. With identifier and password both handed in, H_CHECK answers false instead of opening the
  // dialog, which is why nothing is scripted.
  EXPECT_FALSE(H_CHECK(true, {}, rt::Value(8), rt::Value("JAN"), rt::Value("stary")));
  EXPECT_EQ(USER_IDENT(), "");
}

TEST_F(Login, SixthAttemptEndsTheProgramBeforeAskingAgain) {
  for (int i = 0; i < 5; ++i)
    script()
        .untilScreenShows("KASIA podaj hasło")
        .text("zle")
        .key(term::K_ENTER)
        .untilScreenShows("Podałeś błędne dane")
        .key(term::K_ENTER);
  try {
    // The identifier is handed in and the password is not, so each attempt opens the password box.
    // Five wrong answers each get their message, and the sixth attempt ends the program by
    // throwing ProgramEnd before a box appears.
    H_CHECK(true, {}, rt::Value(8), rt::Value("KASIA"));
    ADD_FAILURE() << "the program went on";
  } catch (const ProgramEnd& end) {
    EXPECT_NE(end.exitCode, 0);
  }
  // The five scripted rounds were used up, so the end did not come too early.
  EXPECT_EQ(script().pendingSteps(), 0u);
  ASSERT_FALSE(clock_->tones().empty());
  EXPECT_EQ(clock_->tones().back().frequency, 3000);
  EXPECT_EQ(USER_IDENT(), "");
}

TEST_F(Login, RowLockedElsewhereRefusesTheLogin) {
  // The holder has to live until the end of the test, because its lock goes with it.
  auto other = holdRow(2);
  ASSERT_TRUE(other->taken());
  EXPECT_FALSE(H_CHECK(true, {}, rt::Value(8), rt::Value("KASIA"), rt::Value("tajne")));
  EXPECT_EQ(USER_IDENT(), "");
  // A refused login must not change the identifier offered next time.
  EXPECT_FALSE(os::exists("LAST_ID.CFG"));
}

// A login record under the shell instance never lets anyone past the row lock: a record whose user's
// row is free was left by a program that is gone and is removed; a row held elsewhere refuses.
TEST_F(Login, LoginRecordPresentStillNeedsTheRowLock) {
  // The key of a login record is the user, then the module and the time joined by a dash.
  const std::string abandoned = KEYWINKVOR() + "USERS\\KASIA\\8-01:02:03";
  ASSERT_EQ(os::regWriteValue(abandoned, rt::Value("01:02:03")), 0);
  ASSERT_TRUE(ISUSERLOGGED("KASIA"));
  {
    // The inner block ends the holder's life, which frees row 2 for the second half of the test.
    auto other = holdRow(2);
    ASSERT_TRUE(other->taken());
    // Identifier and password are right, but the row cannot be locked. The dialog tells the user
    // so and starts again at the identifier, where Esc gives up.
    kasiaInTheDialog()
        .untilScreenShows("Błąd podczas logowania. Prawdopodobnie użytkownik już pracuje.")
        .key(term::K_ENTER)
        .untilScreenShows("Podaj identyfikator")
        .key(term::K_ESC);
    EXPECT_FALSE(H_CHECK(true, {}, rt::Value(8)));
    EXPECT_EQ(script().pendingSteps(), 0u);
    EXPECT_EQ(USER_IDENT(), "");
    EXPECT_FALSE(os::exists("LAST_ID.CFG"));
    EXPECT_TRUE(ISUSERLOGGED("KASIA"));  // not ours to remove while its owner works
  }
  // The row is free now: the record is what a killed program left.
  ASSERT_TRUE(H_CHECK(true, {}, rt::Value(8), rt::Value("KASIA"), rt::Value("tajne")));
  EXPECT_EQ(USER_IDENT(), "KASIA");
  EXPECT_FALSE(rowFreeElsewhere(2));
  EXPECT_FALSE(ISUSERLOGGED("KASIA"));
  EXPECT_FALSE(os::regKeyExists(KEYWINKVOR()));  // nothing else was under the instance key
  EXPECT_EQ(slurp("LAST_ID.CFG"), "KASIA");

  // The user's own record stays when he logs in again over the row he holds.
  ASSERT_TRUE(REGADDLOGGEDUSER("KASIA", 8));
  // The row is already held by this very program, so the lock says nothing about an abandoned
  // record. Removing the record here would make a working user look logged out.
  ASSERT_TRUE(H_CHECK(true, {}, rt::Value(8), rt::Value("KASIA"), rt::Value("tajne")));
  EXPECT_TRUE(ISUSERLOGGED("KASIA"));
  EXPECT_TRUE(REGCLEARLOGGEDUSER("KASIA", rt::Value(8)));
}

TEST_F(Login, FailedUserChangeKeepsThePreviousUserAndHisLock) {
  ASSERT_TRUE(H_CHECK(true, {}, rt::Value(8), rt::Value("ADMIN"), rt::Value("")));
  ASSERT_FALSE(rowFreeElsewhere(1));
  {
    auto other = holdRow(2);
    ASSERT_TRUE(other->taken());
    EXPECT_FALSE(H_CHECK(true, {}, rt::Value(8), rt::Value("KASIA"), rt::Value("tajne")));
    EXPECT_EQ(USER_IDENT(), "ADMIN");
    // ADMIN's row must not be given up before KASIA's is held. Otherwise a failed change would
    // leave a user at work without his lock, and someone else could log in as him.
    EXPECT_FALSE(rowFreeElsewhere(1));
    // A wrong password changes nothing either.
    EXPECT_FALSE(H_CHECK(true, {}, rt::Value(8), rt::Value("KASIA"), rt::Value("zle")));
    EXPECT_EQ(USER_IDENT(), "ADMIN");
    EXPECT_FALSE(rowFreeElsewhere(1));
  }
  // Once the change succeeds the old row is let go and the new one held.
  ASSERT_TRUE(H_CHECK(true, {}, rt::Value(8), rt::Value("KASIA"), rt::Value("tajne")));
  EXPECT_EQ(USER_IDENT(), "KASIA");
  EXPECT_TRUE(rowFreeElsewhere(1));
  EXPECT_FALSE(rowFreeElsewhere(2));
}

TEST_F(Login, RightsTestRefusesALevelAboveFive) {
  // Kept to compare with the record after the refusal, which must leave the current user as he
  // was.
  rt::ArrayRef before = H_SETGET();
  workAreas().select(kUsersTable);
  db::Table& t = *workAreas().tableIn(kUsersTable);
  t.goTo(2);
  ASSERT_TRUE(t.lockRecord(2));
  // Sixes throughout put KASIA one level beyond the last one allowed, whatever the module. Her
  // password stays right, so the rights are the only reason to refuse.
  t.put(t.fieldIndex("UPR"), rt::Value(std::string(25, '6')));
  t.commit();
  // The lock taken for writing has to go, or the check at the end would find the row held by the
  // test itself.
  t.unlockAll();
  kasiaInTheDialog()
      .untilScreenShows("Użytkownik nr:1, Pan KASIA (KASIA)")
      .key(term::K_ENTER)
      .untilScreenShows("Podaj identyfikator")
      .key(term::K_ESC);
  EXPECT_FALSE(H_CHECK(false, {}, rt::Value(8)));
  EXPECT_EQ(H_SETGET(), before);
  // A login refused for its rights must not leave the row locked, though the password was
  // accepted.
  EXPECT_TRUE(rowFreeElsewhere(2));
}

TEST_F(Login, ListOfLoggedInUsersShowsOthersAndKeepsOurOwnLock) {
  ASSERT_TRUE(H_CHECK(true, {}, rt::Value(8), rt::Value("ADMIN"), rt::Value("")));
  auto other = holdRow(2);
  ASSERT_TRUE(other->taken());
  // JAN is missing from the list because nobody holds his row: being listed depends on the lock,
  // not on the table alone.
  rt::ArrayRef listed = AKTUZ(true);
  // The user's own row, which the open table stands on, comes first; then whoever works elsewhere.
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ(listed->at(1).array()->at(2).text(), "ADMIN");
  EXPECT_EQ(listed->at(2).array()->at(2).text(), "KASIA");
  EXPECT_FALSE(rowFreeElsewhere(1));
  // Finding out who is at work means trying the locks of the rows. Those tries must neither
  // release the user's own lock nor leave another one behind.
  EXPECT_EQ(workAreas().tableIn(kUsersTable)->lockedRecords(), std::vector<uint32_t>{1});
  EXPECT_EQ(WEZ_UZYT("2"), "JAN");  // over all users, the inactive too
  EXPECT_EQ(WEZ_UZYTN(" 1"), "Pan KASIA");
  EXPECT_EQ(WEZ_UZYT("7"), "");
}

TEST_F(Login, ListOfLoggedInUsersIsNotEnteredAgainFromItsOwnKeyWait) {
  ASSERT_TRUE(H_CHECK(true, {}, rt::Value(8), rt::Value("ADMIN"), rt::Value("")));
  int runs = 0;
  // Stands in for a key that opens the list. The list waits for keys itself, so without being
  // taken out for that time the handler would run on top of the open window.
  auto handler = rt::makeBlock([&runs](rt::Args&) {
    ++runs;
    return rt::Value();
  });
  keys().hotKeys().set(15, handler);
  // The number in the title is the count of users listed, here just ADMIN.
  script()
      .untilScreenShows("Lista zalogowanych użytkowników - 1")
      .key(15)
      .untilScreenShows("ADMIN")
      .key(term::K_ESC);
  rt::ArrayRef listed = AKTUZ();
  EXPECT_EQ(listed->size(), 1u);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(keys().hotKeys().get(15), handler);  // put back afterwards
  keys().hotKeys().remove(15);
}

TEST_F(Login, PasswordChangeStoresTheNewHash) {
  ASSERT_TRUE(H_CHECK(true, {}, rt::Value(8), rt::Value("KASIA"), rt::Value("tajne")));
  script()
      .untilScreenShows("KASIA podaj hasło")
      .text("tajne")
      .key(term::K_ENTER)
      .untilScreenShows("podaj NOWE hasło")
      .text("nowe")
      .key(term::K_ENTER)
      .untilScreenShows("w celu weryfikacji")
      .text("nowe")
      .key(term::K_ENTER)
      .untilScreenShows("masz nowe hasło")
      .key(term::K_ENTER);
  // The old password is asked first, then the new one twice, and the hash is stored when both
  // entries agree.
  USTHASLO();
  EXPECT_TRUE(CHKPASSWD("nowe"));
  EXPECT_FALSE(CHKPASSWD("tajne"));
  db::Table& t = *workAreas().tableIn(kUsersTable);
  t.goTo(2);
  // Hashed with the number of KASIA's own row. With any other number her next login would fail.
  EXPECT_EQ(t.get(t.fieldIndex("HASLO")).num(), H_CHKSUM("nowe", " 1"));
}

TEST_F(Login, PasswordQuestionChecksTheCurrentUsersPassword) {
  struct Case {
    const char* name;
    const char* identifier;
    const char* password;
    std::vector<int> typed;  // empty: no box may open
    bool result;
  };
  // ADMIN's empty list of keys means that no box may open, so a question asked in error would find
  // no answer. JAN's password typed for KASIA shows that the check is made against the current
  // user's hash.
  const std::vector<Case> cases = {
      {"no password: not asked", "ADMIN", "", {}, true},
      {"right password", "KASIA", "tajne", {'t', 'a', 'j', 'n', 'e', term::K_ENTER}, true},
      {"another user's password", "KASIA", "tajne", {'s', 't', 'a', 'r', 'y', term::K_ENTER}, false},
      {"nothing typed", "KASIA", "tajne", {term::K_ENTER}, false},
      {"escape", "KASIA", "tajne", {'t', term::K_ESC}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(H_CHECK(true, {}, rt::Value(8), rt::Value(c.identifier), rt::Value(c.password)));
    if (!c.typed.empty()) script().untilScreenShows(std::string(c.identifier) + " podaj hasło");
    for (int key : c.typed) script().key(key);
    EXPECT_EQ(SPRHASLO(), c.result);
    // One answer settles the question: a wrong one gives false at once, with no message and no
    // second box to answer.
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
}

TEST_F(Login, NewPasswordIsStoredUnderTheRowLockOnly) {
  ASSERT_TRUE(H_CHECK(true, {}, rt::Value(8), rt::Value("KASIA"), rt::Value("tajne")));
  ASSERT_TRUE(H_SETPASSWD("nowe"));
  db::Table& t = *workAreas().tableIn(kUsersTable);
  t.goTo(2);
  EXPECT_EQ(t.get(t.fieldIndex("HASLO")).num(), H_CHKSUM("nowe", " 1"));
  // Field 4 of the current user's record is the hash that goes with the row. Both have to change
  // together, or checks made in memory and at the next login would differ.
  EXPECT_EQ(H_SETGET()->at(4).num(), H_CHKSUM("nowe", " 1"));
  EXPECT_TRUE(CHKPASSWD("nowe"));
  EXPECT_FALSE(rowFreeElsewhere(2));  // the login's lock stays
  t.goTo(1);
  EXPECT_EQ(t.get(t.fieldIndex("HASLO")).num(), H_CHKSUM("", " 0"));  // nobody else's row changed

  // JAN's row, held by another workstation, cannot take his new password.
  workAreas().closeAllExcept({});
  auto other = holdRow(3);
  ASSERT_TRUE(other->taken());
  ASSERT_TRUE(OPENUSER());
  db::Table& users = *workAreas().tableIn(kUsersTable);
  users.goTo(3);
  // JAN is inactive and cannot log in, so his row is made the current user directly. This also
  // means that no login holds his row lock.
  H_SETGET(rt::Value(userRecordOfRow(users)));
  EXPECT_FALSE(H_SETPASSWD("inne"));
  users.goTo(3);
  EXPECT_EQ(users.get(users.fieldIndex("HASLO")).num(), H_CHKSUM("stary", " 2"));
  // When the row cannot be locked, the record in memory keeps the old hash as well and so still
  // agrees with the table.
  EXPECT_EQ(H_SETGET()->at(4).num(), H_CHKSUM("stary", " 2"));
}

TEST_F(Login, LockScreenHoldsUntilThePasswordOrAnotherUser) {
  // Nobody logged in: nothing to lock.
  EXPECT_TRUE(HASLO0());
  // A user without password may not lock.
  ASSERT_TRUE(H_CHECK(true, {}, rt::Value(8), rt::Value("ADMIN"), rt::Value("")));
  // Without a password nobody could be asked for one to unlock. The user gets a message, and the
  // answer true means he goes on working.
  script().untilScreenShows("Nie możesz zablokować programu").key(term::K_ENTER);
  EXPECT_TRUE(HASLO0());

  ASSERT_TRUE(H_CHECK(true, {}, rt::Value(8), rt::Value("KASIA"), rt::Value("tajne")));
  // Some text to cover: the lock hides the screen while it holds, and the text has to be back
  // after the right password.
  scr().put(10, 10, "praca w toku");
  // A wrong password, "Nie" to logging in as another user, the box again, then the right one.
  script()
      .untilScreenShows("BLOKADA - KASIA podaj hasło")
      .text("zle")
      .key(term::K_ENTER)
      .untilScreenShows("Podałeś błędne dane")
      .key(term::K_ENTER)
      .untilScreenShows("BLOKADA - KASIA podaj hasło")
      .text("tajne")
      .key(term::K_ENTER);
  EXPECT_TRUE(HASLO0());
  EXPECT_TRUE(script().shows("praca w toku"));  // the screen put back

  // "Tak": the user gives up the lock screen to log in as someone else.
  script()
      .untilScreenShows("BLOKADA - KASIA podaj hasło")
      .text("zle")
      .key(term::K_ENTER)
      .untilScreenShows("Podałeś błędne dane")
      .key('T');
  // False tells the caller that the lock was left without the password and that a new login has to
  // follow. In the round before, Enter on the same message meant "Nie" and led back to the box.
  EXPECT_FALSE(HASLO0());
}

TEST_F(Login, ModuleLoginWritesItsRecordAndNotesTheUsersScript) {
  struct Case {
    const char* name;
    rt::Value dirinst;
    const char* identifier;
    const char* password;
    std::string script;
  };
  // The script's name is the directory, "wmenu.scr", the user number in three digits and ".scr".
  // User 1 without DIRINST gets \QZ\INSTAL\wmenu.scr001.scr. A DIRINST that is not text counts as
  // not set.
  const std::vector<Case> cases = {
      {"no DIRINST", {}, "KASIA", "tajne", "\\QZ\\INSTAL\\wmenu.scr001.scr"},
      {"DIRINST trimmed", rt::Value("  D:\\KVOR\\  "), "ADMIN", "", "D:\\KVOR\\wmenu.scr000.scr"},
      {"DIRINST not text", rt::Value(7), "ADMIN", "", "\\QZ\\INSTAL\\wmenu.scr000.scr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no DIRINST from the one before. The colour variables go with the rest,
    // so they are composed again before anything is drawn.
    rt::Variables::clearGlobals();
    composeColourVariables(colourRoles());
    if (!c.dirinst.isNil()) rt::Variables::assign("DIRINST", c.dirinst);
    ASSERT_TRUE(UZYTKOWNIK(false, rt::Value(8), {}, rt::Value(c.identifier), rt::Value(c.password)));
    EXPECT_EQ(USER_IDENT(), c.identifier);
    EXPECT_TRUE(ISUSERLOGGED(c.identifier));
    EXPECT_EQ(userScriptFile(), c.script);
    // The record is removed before the next case, since the last two both log in as ADMIN and
    // would otherwise find it already there.
    EXPECT_TRUE(REGCLEARLOGGEDUSER(c.identifier, rt::Value(8)));
  }
}

TEST_F(Login, AdministrationModuleLetsItsAdministratorInWithoutADialogOnlyWithoutPassword) {
  // No identifier and no script: in module 9 user 0 is taken straight from his row because his
  // password is empty.
  ASSERT_TRUE(UZYTKOWNIK(false, rt::Value(9)));
  EXPECT_EQ(USER_STR(), " 0");
  EXPECT_EQ(USER_IDENT(), "ADMIN");
  EXPECT_EQ(H_SETGET()->at(7).num(), 5);
  EXPECT_TRUE(REGCLEARLOGGEDUSER("ADMIN", rt::Value(9)));

  db::Table& t = *workAreas().tableIn(kUsersTable);
  t.goTo(1);
  ASSERT_TRUE(t.lockRecord(1));
  t.put(t.fieldIndex("HASLO"), rt::Value(H_CHKSUM("sekret", " 0")));
  t.commit();
  t.unlockAll();
  // Forget the user from the first half, so that a refused login cannot look like a success. Now
  // that the row has a password, the dialog has to open, and Esc ends it.
  H_SETGET(rt::Value(noUserRecord()));
  script().untilScreenShows("Podaj identyfikator").key(term::K_ESC);
  EXPECT_FALSE(UZYTKOWNIK(false, rt::Value(9)));
  EXPECT_EQ(USER_IDENT(), "");
}

// The shell names the user; what he may do comes from his row, and the shell path takes no lock.
TEST_F(Login, ShellPathBelievesTheSharedRecordOnlyForWhoTheUserIs) {
  setInstanceFlag("2026121704:05:09", os::parentProcess());
  // The instance flag alone is not enough here: the SHELL value under the instance key is set as
  // well before IS_SHELL is asked.
  ASSERT_EQ(os::regWriteValue(KEYWINKVOR() + "SHELL", rt::Value(1)), 0);
  ASSERT_TRUE(IS_SHELL());
  rt::ArrayRef forged = noUserRecord();
  forged->at(1) = rt::Value(" 1");
  forged->at(2) = rt::Value("KASIA");
  // Zeros would mean level 0, while KASIA's row holds fives. The level found after the login shows
  // which of the two was used.
  forged->at(5) = rt::Value(std::string(25, '0'));
  ASSERT_TRUE(REGADDUSER(A2S(rt::Value(forged))));
  ASSERT_TRUE(UZYTKOWNIK(false, rt::Value(8)));
  EXPECT_EQ(USER_IDENT(), "KASIA");
  EXPECT_EQ(USER_LEVEL(), 5);  // the table's rights, not the record's
  // In a direct login the row would be locked now. On the shell path the login record is the mark
  // that the user is working.
  EXPECT_TRUE(rowFreeElsewhere(2));
  EXPECT_TRUE(ISUSERLOGGED("KASIA"));
  EXPECT_TRUE(REGCLEARLOGGEDUSER("KASIA", rt::Value(8)));

  // An inactive user handed over by the shell gets the dialog instead.
  forged->at(1) = rt::Value(" 2");
  forged->at(2) = rt::Value("JAN");
  ASSERT_TRUE(REGADDUSER(A2S(rt::Value(forged))));
  H_SETGET(rt::Value(noUserRecord()));
  script().untilScreenShows("Podaj identyfikator").key(term::K_ESC);
  EXPECT_FALSE(UZYTKOWNIK(false, rt::Value(8)));
  EXPECT_EQ(USER_IDENT(), "");
  // The registry key and the instance flag are taken away again, because other tests look for
  // login records under the same key.
  EXPECT_EQ(os::regDeleteTree(KEYWINKVOR()), 0);
  setInstanceFlag("", 0);
}

}  // namespace
}  // namespace kvor
