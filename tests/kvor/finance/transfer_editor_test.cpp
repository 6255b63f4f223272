// The transfer-order editor in a head-less terminal: nothing edited without the question, the
// question declined, the form with the amount in words, the look-ups of the firm's bank accounts and
// of contractors, and the title's own dialog.
#include "kvor/finance/transfer_editor.h"

#include <gtest/gtest.h>

#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/data_routines.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/finance/bank_dictionary.h"
#include "kvor/screen/dialog_fixture.h"
#include "os/directory.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/strings.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

using Row = std::vector<rt::Value>;

// Runs PPMODIFY on a transfer order prepared in SetUp, with keystrokes queued in script() before
// the call and played back as the awaited texts appear. Each test checks three things: the
// returned flag, which tells whether the form was confirmed, the flat record built from the order,
// and in places the order's own line arrays. Those arrays are edited in place, so a second
// PPMODIFY call within a test starts from what the first one left. Only the account look-up test
// needs database files, and it makes them through tables().
class TransferEditor : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    registerDataRoutines();
    registerBankRoutines();
    H_SETGET(rt::Value(noUserRecord()));
    order_.ownSide = rt::Value(true);
    // The arrays have fixed sizes: 6 name lines and 4 bank lines a side, 8 title lines. The key
    // counts in the tests depend on them, for example six Downs to pass the name lines.
    order_.nameC = lines(6, {"Firma"});
    order_.bankC = lines(4, {});
    order_.nameD = lines(6, {"Jan Kowalski", "", "", "", "ul. Polna 1"});
    order_.bankD = lines(4, {"ING", "", "1050-0001"});
    order_.title = lines(8, {"Faktura 12"});
    order_.amount = rt::Value(1234.56, 2);
    order_.date = rt::Value(rt::STOD("20240315"));
  }
  void TearDown() override {
    // The work areas opened by tables() are closed before the base fixture is torn down.
    workAreas().closeAllExcept({});
    ERASECHECKED();
    DialogTest::TearDown();
  }
  // Gives an array of n lines, counted from 1, with the texts first and empty strings after them.
  // lines(4, {"ING", "", "1050-0001"}) sets 1 to 3 from the texts and 4 to "". There must be no
  // more than n texts.
  static rt::ArrayRef lines(size_t n, std::initializer_list<const char*> texts) {
    rt::ArrayRef a = rt::Array::make(n);
    size_t i = 1;
    for (const char* t : texts) a->at(i++) = rt::Value(t);
    for (; i <= n; ++i) a->at(i) = rt::Value("");
    return a;
  }
  // Values go in by position, counted from 0, so each row must list them in the order of fields. A
  // failed assertion here only leaves this function, so callers have to check for fatal failures
  // themselves.
  static void makeTable(const std::string& path, const std::vector<db::FieldDesc>& fields,
                        const std::vector<Row>& rows) {
    db::Table::create(path, fields);
    auto t = db::Table::open(path, db::OpenOptions{false, false});
    for (const Row& row : rows) {
      ASSERT_TRUE(t->appendBlank());
      for (size_t i = 0; i < row.size(); ++i) t->put(static_cast<int>(i), row[i]);
    }
    // Closed here so that the rows are in place before KVOROPEN opens the same file.
    t->close();
  }
  // Two bank accounts of the firm (the second closed) and a cash register; two contractors.
  void tables() {
    // The directory has to exist before the two tables can be created in it.
    ASSERT_EQ(os::makeDirectory("\\DATA"), 0);
    // Only B1 has both CZYBANK and AKTYWNY true, which is why the look-up shows a single item.
    makeTable("\\DATA\\KASY.DBF",
              {{"KASA", 'C', 3, 0},
               {"CZYBANK", 'L', 1, 0},
               {"NAZWA", 'C', 40, 0},
               {"NRRACHB", 'C', 40, 0},
               {"AKTYWNY", 'L', 1, 0}},
              {{rt::Value("01"), rt::Value(false), rt::Value("Kasa"), rt::Value(""), rt::Value(true)},
               {rt::Value("B1"), rt::Value(true), rt::Value("PKO BP O/1 Warszawa przy ulicy Długiej"_cp852),
                rt::Value("10201055-00001234"), rt::Value(true)},
               {rt::Value("B2"), rt::Value(true), rt::Value("Zamknięty"_cp852), rt::Value("999"),
                rt::Value(false)}});
    makeTable(
        "\\DATA\\KLIENCI.DBF",
        {{"KLIENT", 'C', 15, 0},
         {"MIASTO", 'C', 20, 0},
         {"NAZWA1", 'C', 40, 0},
         {"NAZWA2", 'C', 40, 0},
         {"NAZWA3", 'C', 40, 0},
         {"NUMER_K", 'C', 13, 0},
         {"KONTO", 'C', 80, 0}},
        {{rt::Value("HURT"), rt::Value("Opole"), rt::Value("Hurtownia Żak"_cp852), rt::Value("Sp. z o.o."),
          rt::Value("Kraków"_cp852), rt::Value("201"), rt::Value("ING O/Katowice 10501234-11112222")},
         {rt::Value("SKLEP"), rt::Value("Opole"), rt::Value("Sklep"), rt::Value(""), rt::Value(""),
          rt::Value("202"), rt::Value("BPH 10600076-00003333")}});
    ASSERT_TRUE(KVOROPEN(58, {}, "AEP", nullptr, std::string("\\DATA\\")));
    ASSERT_TRUE(KVOROPEN(33, {}, "AEP", nullptr, std::string("\\DATA\\")));
  }
  // Record elements count from 1. Trimming hides the padding, so a test that cares about column
  // widths reads the element directly.
  static std::string element(const rt::Value& record, size_t n) {
    return rt::TRIM(record.array()->get(n).textOr());
  }
  TransferOrder order_;
};

// False means the form was not confirmed, yet the record is filled from the order both times:
// first with askFirst unset, then with the question answered by its second choice.
TEST_F(TransferEditor, WithoutTheQuestionNothingIsEdited) {
  TransferEditorOptions options;
  rt::Value record;
  EXPECT_FALSE(PPMODIFY(order_, options, record));
  ASSERT_TRUE(record.isArray());
  EXPECT_EQ(element(record, 2), "Firma");
  EXPECT_EQ(element(record, 6), "Jan Kowalski");
  EXPECT_EQ(element(record, 7), "ul. Polna 1");
  EXPECT_EQ(element(record, 8), "1050-0001");
  EXPECT_EQ(record.array()->get(9).num(), 1234.56);
  EXPECT_EQ(element(record, 10), "Faktura 12");

  options.askFirst = true;
  script().untilScreenShows("Czy chcesz zmienić zawartość przelewu?").key(term::K_RIGHT).key(term::K_ENTER);
  EXPECT_FALSE(PPMODIFY(order_, options, record));
  EXPECT_EQ(element(record, 6), "Jan Kowalski");
}

TEST_F(TransferEditor, TheFormShowsTheAmountInWordsAndKeepsWhatWasTyped) {
  TransferEditorOptions options;
  options.askFirst = true;
  script().untilScreenShows("Czy chcesz zmienić zawartość przelewu?").key(term::K_ENTER);
  // The cursor starts on the first name line, so one Down puts the typed text on the second.
  script().untilScreenShows("jeden tysiąc dwieście trzydzieści cztery").key(term::K_DOWN).text("Sp. z o.o.");
  script().key(term::K_PGDN);
  rt::Value record;
  EXPECT_TRUE(PPMODIFY(order_, options, record));
  // Name lines are joined at a width of 30: "Firma" is padded with 25 spaces before the second
  // line follows.
  EXPECT_EQ(element(record, 2), rt::PADR("Firma", 30) + "Sp. z o.o.");
  // The typed line is also in the order itself, not just in the record.
  EXPECT_EQ(rt::TRIM(order_.nameC->get(2).text()), "Sp. z o.o.");

  // Esc gives false, and the record is built all the same.
  script().untilScreenShows("Czy chcesz zmienić zawartość przelewu?").key(term::K_ENTER);
  script().untilScreenShows("W ciężar rachunku").key(term::K_ESC);
  EXPECT_FALSE(PPMODIFY(order_, options, record));
  EXPECT_EQ(element(record, 6), "Jan Kowalski");
}

// The firm's bank accounts the user may use (the closed one is not offered); the contractor's
// look-up is driven in the real terminal by the bank demo's tmux test.
TEST_F(TransferEditor, TheOwnAccountLookUpFillsTheBankLines) {
  // Stops the test if an assertion inside tables() or makeTable() failed, since those return
  // without ending it.
  ASSERT_NO_FATAL_FAILURE(tables());
  TransferEditorOptions options;
  options.askFirst = true;
  options.lookUps = true;
  script().untilScreenShows("Czy chcesz zmienić zawartość przelewu?").key(term::K_ENTER);
  script().untilScreenShows("W ciężar rachunku");
  // Six Downs from the first of the six name lines reach the first bank line, where Tab opens the
  // account look-up.
  for (int i = 0; i < 6; ++i) script().key(term::K_DOWN);
  script().key(term::K_TAB);
  script().untilScreenShows("Wybierz rachunek bankowy").untilScreenShows("Nr rachunku bankowego");
  script().key(term::K_DOWN).key(term::K_ENTER);  // the only item stays highlighted
  script().key(term::K_PGDN);
  rt::Value record;
  EXPECT_TRUE(PPMODIFY(order_, options, record));
  // The bank's name is split between words over two lines of 30. "PKO BP O/1 Warszawa przy" takes
  // 24 characters; "ulicy" would end exactly at 30 but is expected on the second line. Compared
  // untrimmed, so the padding counts too.
  EXPECT_EQ(record.array()->get(1).text(),
            rt::PADR("PKO BP O/1 Warszawa przy", 30) + rt::PADR("ulicy Długiej"_cp852, 30));
  EXPECT_EQ(element(record, 4), "10201055-00001234");
  // Choosing the firm's own account leaves the other side's name alone.
  EXPECT_EQ(element(record, 6), "Jan Kowalski");
}

TEST_F(TransferEditor, TheTitleIsEditedInItsOwnDialog) {
  TransferEditorOptions options;
  options.askFirst = true;
  script().untilScreenShows("Czy chcesz zmienić zawartość przelewu?").key(term::K_ENTER);
  script().untilScreenShows("W ciężar rachunku").key(term::K_CTRL_END);  // the last field
  // Cancel, OK, "Treść przelewu": back two from the last button.
  script().key(term::K_UP).key(term::K_UP).key(term::K_ENTER);
  // Down moves to the second title line, and PgDn confirms this dialog only; the form behind it
  // still needs its own PgDn.
  script().untilScreenShows("miejsce na").key(term::K_DOWN).text("za towar").key(term::K_PGDN);
  // Back on the button, which takes PgDn as a press: the amount above confirms the form.
  script().untilScreenShows("W ciężar rachunku").key(term::K_UP).key(term::K_PGDN);
  rt::Value record;
  EXPECT_TRUE(PPMODIFY(order_, options, record));
  // Title lines are joined with a single space, unlike the name lines padded to 30.
  EXPECT_EQ(element(record, 10), "Faktura 12 za towar");

  // Cancel in the title's dialog gives the lines back as they were.
  script().untilScreenShows("Czy chcesz zmienić zawartość przelewu?").key(term::K_ENTER);
  script().untilScreenShows("W ciężar rachunku").key(term::K_CTRL_END).key(term::K_UP).key(term::K_UP);
  script().key(term::K_ENTER);
  // Esc drops the typed "X" and closes only the title's dialog. The form is then confirmed, so
  // PPMODIFY still gives true, with the title left by the first call.
  script().untilScreenShows("miejsce na").text("X").key(term::K_ESC);
  script().untilScreenShows("W ciężar rachunku").key(term::K_UP).key(term::K_PGDN);
  EXPECT_TRUE(PPMODIFY(order_, options, record));
  EXPECT_EQ(element(record, 10), "Faktura 12 za towar");
}

}  // namespace
}  // namespace kvor
