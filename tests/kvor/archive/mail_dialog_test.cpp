// The mail dialogs head-less: the choice of files to send (start folder, filters, marks, folders,
// the current folder left alone) and the ways the message dialog stops before anything is sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/table.h"
#include "kvor/archive/mail.h"
#include "kvor/base/data_set_descriptor.h"
#include "kvor/base/module_identity.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/dialog_fixture.h"
#include "kvor/screen/draw.h"
#include "os/directory.h"
#include "os/path_mapper.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"
#include "term/hot_keys.h"
#include "term/keys.h"

namespace kvor {
namespace {

using term::K_DOWN;
using term::K_ENTER;
using term::K_ESC;
using term::K_SPACE;
using term::K_UP;
using namespace rt::cp852_literals;

// These tests run the file choice and the message dialog of the mail module by queuing keystrokes
// first and then calling the blocking routine, which consumes them from the script. Waits for
// screen text hold later keys back until the right dialog is up, and a count of zero pending steps
// shows that the script and the dialogs stayed in step. The mail record, the data set descriptor,
// the hot keys and the work areas are shared by the whole program, so the fixtures set them before
// a run and put back what later tests could notice. A derived fixture adds two address tables for
// the picker.
class MailDialogs : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The files are made out of name order, so a list that kept the order of creation would miss
    // the rows the tests count on.
    for (const char* name : {"D.PRN", "B.TXT", "A.PRN", "C.PDF", "SUB/E.PRN"})
      put(std::string("WYDRUKI/") + name, "x");
    // Members 1 and 4 get no numbers here, so a test that needs a chosen data set has to install
    // its own descriptor.
    SETDRVRNEW(rt::Value(emptyDescriptor()));
  }
  void TearDown() override {
    GETKVORMAIL(rt::Value(defaultMailRecord()));
    SETDRVRNEW(rt::Value(emptyDescriptor()));
    DialogTest::TearDown();
  }
  // F12, pressed in the message dialog, keeps the recipients' row of the screen in `row`.
  void noteRecipientsRowOnF12(std::string& row) {
    // The block keeps a reference to `row`, so the caller's string must live as long as F12 can be
    // pressed. The screen has to be read from inside the key press because the dialog is gone once
    // the tested call returns.
    keys().hotKeys().set(term::K_F12, rt::makeBlock([this, &row](rt::Args&) {
                           // When no row matches, `row` keeps its old text, which is why callers
                           // clear it before each run.
                           for (int r = 0; r < 25; ++r)
                             if (script().rowText(r).find("Adresat:") != std::string::npos)
                               row = script().rowText(r);
                           return rt::Value();
                         }));
  }
  // Stores a full record of nine members in which only member 1 (active) and member 7 (folder)
  // vary.
  void record(bool active, const std::string& folder) {
    GETKVORMAIL(rt::Value(rt::Array::of(
        {rt::Value(active), rt::Value("127.0.0.1"), rt::Value("jan@example.pl"), rt::Value(""),
         rt::Value(false), rt::Value(25), rt::Value(folder), rt::Value(true), rt::Value(true)})));
  }
};

TEST_F(MailDialogs, FilesToSendAreChosenInTheFolderOfTheParameters) {
  struct Case {
    const char* name;
    const char* folder;  // member 7
    // The highlight starts on the filter row: three Downs pass ".." and [SUB] and reach A.PRN, and
    // two more reach C.PDF. Under the print files' filter only A.PRN and D.PRN remain, so the
    // fourth Down lands on D.PRN. From the root there is no ".." row, so one Down is enough to
    // reach [WYDRUKI].
    std::vector<int> keys;
    std::vector<std::string> chosen;
  };
  // The rows: the filter, "..", [SUB], then the files by name.
  const Case cases[] = {
      {"two files marked with Space",
       "C:\\WYDRUKI",
       {K_DOWN, K_DOWN, K_DOWN, K_SPACE, K_DOWN, K_DOWN, K_SPACE, K_ENTER},
       {"C:\\WYDRUKI\\A.PRN", "C:\\WYDRUKI\\C.PDF"}},
      {"a mark taken back",
       "C:\\WYDRUKI",
       {K_DOWN, K_DOWN, K_DOWN, K_SPACE, K_SPACE, K_DOWN, K_ENTER},
       {"C:\\WYDRUKI\\B.TXT"}},
      {"without marks the highlighted file",
       "C:\\WYDRUKI",
       {K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_ENTER},
       {"C:\\WYDRUKI\\B.TXT"}},
      {"the print files' filter",
       "C:\\WYDRUKI",
       {K_ENTER, K_DOWN, K_ENTER, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_ENTER},
       {"C:\\WYDRUKI\\D.PRN"}},
      {"into a folder",
       "C:\\WYDRUKI",
       {K_DOWN, K_DOWN, K_ENTER, K_DOWN, K_DOWN, K_ENTER},
       {"C:\\WYDRUKI\\SUB\\E.PRN"}},
      {"a missing folder starts in the current one",
       "C:\\NIEMA",
       {K_DOWN, K_ENTER, K_DOWN, K_DOWN, K_DOWN, K_ENTER},
       {"C:\\WYDRUKI\\A.PRN"}},
      {"Esc after a mark gives none", "C:\\WYDRUKI", {K_DOWN, K_DOWN, K_DOWN, K_SPACE, K_ESC}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record(true, c.folder);
    for (int k : c.keys) script().key(k);
    EXPECT_EQ(GETFILETOSEND(), c.chosen);
    // Checked after every case, also those that walk into SUB or start from a missing folder:
    // browsing must not move the process's own current directory.
    EXPECT_EQ(os::currentDirectory(), "");
    // A key left over here would be typed into the next case's dialog.
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
}

TEST_F(MailDialogs, TheMessageDialogStopsBeforeSending) {
  // A marker in Alt+S's place: the dialog takes it away while it is open and puts it back.
  auto marker = rt::makeBlock([](rt::Args&) { return rt::Value(); });
  // The same block is compared by identity after each case, so a different handler left in its
  // place would fail too.
  keys().hotKeys().set(term::K_ALT_S, marker);
  bool altSWhileOpen = true;
  // F12, pressed inside a dialog, notes whether Alt+S had a handler then.
  keys().hotKeys().set(term::K_F12, rt::makeBlock([&](rt::Args&) {
                         altSWhileOpen = keys().hotKeys().get(term::K_ALT_S) != nullptr;
                         return rt::Value();
                       }));
  struct Step {
    // An empty text means no wait: the key follows directly on the one before, in the same dialog.
    const char* until;  // the screen shows this, then the key is typed
    int key;
  };
  struct Case {
    const char* name;
    rt::Value record;  // an array: the record itself; a logical: member 1 of the folder's record
    std::vector<int> keys;
    std::vector<Step> steps;
  };
  // An array of the wrong length, two members instead of nine, to reach the first refusal.
  const rt::Value noRecord(rt::Array::of({rt::Value(true), rt::Value("x")}));
  const std::vector<int> pickB = {K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_ENTER};
  const Case cases[] = {
      {"no record of nine members", noRecord, {}, {{"Brak parametrów poczty.", K_ENTER}}},
      {"mail not active", rt::Value(false), {}, {{"Obsługa poczty nieaktywna.", term::K_F12}, {"", K_ENTER}}},
      {"no file chosen",
       rt::Value(true),
       {term::K_F12, K_ESC},
       {{"Nie wybrano plików do wysłania.", K_ENTER}}},
      {"Esc in the dialog",
       rt::Value(true),
       pickB,
       {{"Adresat:", term::K_F12}, {"", K_ESC}, {"Rezygnacja z wysłania poczty.", K_ENTER}}},
      {"the recipients must be filled",
       rt::Value(true),
       pickB,
       {{"Adresat:", term::K_F12},
        {"", term::K_PGDN},
        {"Pole musi być wypełnione!", K_ENTER},
        {"Adresat:", K_ESC},
        {"Rezygnacja z wysłania poczty.", K_ENTER}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.record.isArray())
      GETKVORMAIL(c.record);
    else
      record(c.record.logical(), "C:\\WYDRUKI");
    // F12 is pressed in every case but the first, which ends before Alt+S is taken away.
    altSWhileOpen = true;
    for (int k : c.keys) script().key(k);
    for (const Step& step : c.steps) {
      if (*step.until) script().untilScreenShows(step.until);
      script().key(step.key);
    }
    EXPECT_TRUE(KVORSENDMAIL().isNil());
    EXPECT_EQ(script().pendingSteps(), 0u);
    // In the array case F12 is never pressed, so the flag keeps its preset true. In the others it
    // must have turned false, which proves both that F12 ran and that Alt+S had no handler at that
    // moment.
    EXPECT_EQ(altSWhileOpen, c.record.isArray());
    EXPECT_EQ(keys().hotKeys().get(term::K_ALT_S), marker);
  }
}

TEST_F(MailDialogs, TheChoiceButtonOnlyWithADataSet) {
  record(true, "C:\\WYDRUKI");
  std::string row;
  noteRecipientsRowOnF12(row);
  for (bool chosen : {false, true}) {
    SCOPED_TRACE(chosen ? "department and data set chosen" : "none chosen");
    rt::ArrayRef descriptor = emptyDescriptor();
    // Members 1 and 4 are the data set and the department; zero in both stands for none chosen.
    descriptor->at(1) = rt::Value(chosen ? 2 : 0);
    descriptor->at(4) = rt::Value(chosen ? 3 : 0);
    SETDRVRNEW(rt::Value(descriptor));
    // Without this, the second round could pass on the row noted in the first.
    row.clear();
    for (int k : {K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_ENTER}) script().key(k);
    script().untilScreenShows("Adresat:").key(term::K_F12).key(K_ESC);
    script().untilScreenShows("Rezygnacja z wysłania poczty.").key(K_ENTER);
    KVORSENDMAIL();
    EXPECT_NE(row.find("Adresat:"), std::string::npos);
    EXPECT_EQ(row.find("[Wybór]") != std::string::npos, chosen) << row;
  }
}

// The address picker behind "Wybór": the contractors (table 33) or, in the HR module, the employees
// (table 150), their marked rows' addresses appended to the recipients; the table opened for the
// picker is closed again, one the module had open stays open on its record.
class AddressPicker : public MailDialogs {
 protected:
  void SetUp() override {
    MailDialogs::SetUp();
    // Called without an argument it reads the module, with one it sets it; the value is kept
    // because the tests switch modules.
    moduleBefore_ = GCFGNS();
    record(true, "C:\\WYDRUKI");
    rt::ArrayRef descriptor = emptyDescriptor();
    descriptor->at(1) = rt::Value(2);
    descriptor->at(4) = rt::Value(3);
    rt::HashRef classes = rt::Hash::make();
    // Each entry holds directory, number, name and code in that order, and both classes lead to
    // the directory made below.
    for (const char* dataClass : {"04_BA0", "00_ZA2"})
      classes->put(rt::Value(dataClass), rt::Value(rt::Array::of({"\\DATA\\", 1, "", dataClass})));
    descriptor->at(6) = rt::Value(classes);
    SETDRVRNEW(rt::Value(descriptor));
    // Has to precede the filling, which creates the table files in this directory.
    ASSERT_EQ(os::makeDirectory("\\DATA"), 0);
    // The suite's other programs make these tables; the opener adds the fields this program needs.
    fill(33, "KLIENCI.DBF", {{"KLIENT", 'C', 15, 0}, {"MIASTO", 'C', 20, 0}, {"NAZWA1", 'C', 45, 0}},
         {"KLIENT", "NAZWA1", "TELEX"},
         {{"HURT", "Hurtownia Żak"_cp852, "hurt@firma.pl"},
          {"NIKT", "Bez adresu", ""},
          {"SKLEP", "Sklep", "  sklep@firma.pl  "}});
    fill(150, "PERSONEL.DBF",
         {{"NAZWISKO", 'C', 30, 0},
          {"IMIE", 'C', 20, 0},
          {"ZWOLN", 'C', 1, 0},
          {"NREWID", 'C', 6, 0},
          {"DZIAL", 'C', 4, 0},
          {"AKTYWNY", 'C', 1, 0}},
         {"NAZWISKO", "IMIE", "EMAIL"},
         {{"KOWALSKA", "Anna", "anna@firma.pl"}, {"NOWAK", "Jan", "jan@firma.pl"}});
  }
  // The module and the work areas go back first, while the base fixture's surroundings still
  // exist.
  void TearDown() override {
    GCFGNS(moduleBefore_);
    workAreas().closeAllExcept({});
    ERASECHECKED();
    MailDialogs::TearDown();
  }
  // Creates a table with the bare structure, opens it through the program so that missing fields
  // such as TELEX and EMAIL are added, and only then writes the rows. It returns void because the
  // ASSERT macros leave the function with a plain return.
  static void fill(int number, const std::string& file, const std::vector<db::FieldDesc>& structure,
                   const std::vector<const char*>& fields,
                   const std::vector<std::vector<std::string>>& rows) {
    db::Table::create("\\DATA\\" + file, structure);
    ASSERT_TRUE(KVOROPEN(number, {}, "AP"));
    // The reference is good only until the table is closed at the end.
    db::Table& table = *workAreas().tableIn(number);
    for (const auto& row : rows) {
      ASSERT_TRUE(table.appendBlank());
      // Values pair with field names by position, so each row needs as many strings as `fields`
      // has names.
      for (size_t i = 0; i < fields.size(); ++i) table.put(table.fieldIndex(fields[i]), rt::Value(row[i]));
    }
    table.commit();
    table.unlockAll();
    KVORCLOSE(rt::Value(number));
  }
  rt::Value moduleBefore_;
};

TEST_F(AddressPicker, MarkedAddressesAreAppendedInMarkingOrder) {
  const std::vector<int> pickB = {K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_ENTER};
  struct Case {
    const char* name;
    const char* module;  // GCFGNS
    bool openBefore;     // the module has the table open, on its second record
    const char* heading;
    // The list starts on its first row even when the table stood on record 2: with the employees
    // already open, a lone Space marks KOWALSKA, not NOWAK. In the first case two Downs reach
    // SKLEP and two Ups return to HURT, so sklep's address comes first.
    std::vector<int> listKeys;
    // The address is typed without a semicolon, yet one follows it in the expected row even when
    // the list adds nothing. The blanks stored around sklep's address are gone.
    const char* recipients;  // the recipients' row afterwards
  };
  const Case cases[] = {
      {"contractors, the last marked first",
       "TARY",
       false,
       "Symbol",
       {K_DOWN, K_DOWN, K_SPACE, K_UP, K_UP, K_SPACE, K_ENTER},
       "Adresat: ala@example.pl;sklep@firma.pl;hurt@firma.pl;"},
      {"a row without an address adds nothing",
       "TARY",
       true,
       "Symbol",
       {K_DOWN, K_SPACE, K_ENTER},
       "Adresat: ala@example.pl;"},
      {"Esc in the list marks nothing",
       "TARY",
       false,
       "Symbol",
       {K_SPACE, K_ESC},
       "Adresat: ala@example.pl;"},
      {"employees in the HR module",
       "HRMO",
       false,
       "Nazwisko",
       {K_DOWN, K_SPACE, K_ENTER},
       "Adresat: ala@example.pl;jan@firma.pl;"},
      {"employees already open",
       "HRMO",
       true,
       "Imię",
       {K_SPACE, K_ENTER},
       "Adresat: ala@example.pl;anna@firma.pl;"},
  };
  std::string row;
  noteRecipientsRowOnF12(row);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GCFGNS(rt::Value(c.module));
    const int table = std::string(c.module) == "HRMO" ? 150 : 33;
    if (c.openBefore) {
      ASSERT_TRUE(KVOROPEN(table));
      workAreas().tableIn(table)->goTo(2);
    }
    // An area other than 33 and 150, selected after any opening, so that a picker which leaves its
    // own table selected is noticed.
    workAreas().select(7);
    row.clear();
    for (int k : pickB) script().key(k);
    // The first Enter leaves the recipients field for the button, the second presses it.
    script().untilScreenShows("Adresat:").text("ala@example.pl").key(K_ENTER).key(K_ENTER);
    script().untilScreenShows(c.heading).untilScreenShows("Zaz:");
    for (int k : c.listKeys) script().key(k);
    script().untilScreenShows("Adresat:").key(term::K_F12).key(K_ESC);
    script().untilScreenShows("Rezygnacja z wysłania poczty.").key(K_ENTER);
    EXPECT_TRUE(KVORSENDMAIL().isNil());
    EXPECT_EQ(script().pendingSteps(), 0u);
    const size_t field = row.find("Adresat:");
    ASSERT_NE(field, std::string::npos);
    // Cuts the field out between its label and the button, then drops the blanks that fill it up.
    EXPECT_EQ(rt::TRIM(row.substr(field, row.find("[Wybór]") - field)), c.recipients);
    // The module's tables and its selected area are as they were.
    EXPECT_EQ(workAreas().selected(), 7);
    EXPECT_EQ(workAreas().used(table), c.openBefore);
    if (c.openBefore) {
      EXPECT_EQ(workAreas().tableIn(table)->recNo(), 2u);
    }
    // A table left open would break the next case that expects the picker to open and close it by
    // itself.
    workAreas().closeAllExcept({});
  }
}

}  // namespace
}  // namespace kvor
