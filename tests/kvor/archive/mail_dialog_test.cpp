// The mail dialogs head-less: the choice of files to send (start folder, filters, marks, folders,
// the current folder left alone) and the ways the message dialog stops before anything is sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvor/archive/mail.h"
#include "kvor/base/data_set_descriptor.h"
#include "kvor/screen/dialog_fixture.h"
#include "kvor/screen/draw.h"
#include "os/path_mapper.h"
#include "term/hot_keys.h"
#include "term/keys.h"

namespace kvor {
namespace {

using term::K_DOWN;
using term::K_ENTER;
using term::K_ESC;
using term::K_SPACE;

class MailDialogs : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    for (const char* name : {"D.PRN", "B.TXT", "A.PRN", "C.PDF", "SUB/E.PRN"})
      put(std::string("WYDRUKI/") + name, "x");
    SETDRVRNEW(rt::Value(emptyDescriptor()));
  }
  void TearDown() override {
    GETKVORMAIL(rt::Value(defaultMailRecord()));
    SETDRVRNEW(rt::Value(emptyDescriptor()));
    DialogTest::TearDown();
  }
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
    EXPECT_EQ(os::currentDirectory(), "");
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
}

TEST_F(MailDialogs, TheMessageDialogStopsBeforeSending) {
  // A marker in Alt+S's place: the dialog takes it away while it is open and puts it back.
  auto marker = rt::makeBlock([](rt::Args&) { return rt::Value(); });
  keys().hotKeys().set(term::K_ALT_S, marker);
  bool altSWhileOpen = true;
  // F12, pressed inside a dialog, notes whether Alt+S had a handler then.
  keys().hotKeys().set(term::K_F12, rt::makeBlock([&](rt::Args&) {
                         altSWhileOpen = keys().hotKeys().get(term::K_ALT_S) != nullptr;
                         return rt::Value();
                       }));
  struct Step {
    const char* until;  // the screen shows this, then the key is typed
    int key;
  };
  struct Case {
    const char* name;
    rt::Value record;  // an array: the record itself; a logical: member 1 of the folder's record
    std::vector<int> keys;
    std::vector<Step> steps;
  };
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
    EXPECT_EQ(altSWhileOpen, c.record.isArray());
    EXPECT_EQ(keys().hotKeys().get(term::K_ALT_S), marker);
  }
}

TEST_F(MailDialogs, TheChoiceButtonOnlyWithADataSet) {
  record(true, "C:\\WYDRUKI");
  std::string row;
  keys().hotKeys().set(term::K_F12, rt::makeBlock([&](rt::Args&) {
                         for (int r = 0; r < 25; ++r)
                           if (script().rowText(r).find("Adresat:") != std::string::npos)
                             row = script().rowText(r);
                         return rt::Value();
                       }));
  for (bool chosen : {false, true}) {
    SCOPED_TRACE(chosen ? "department and data set chosen" : "none chosen");
    rt::ArrayRef descriptor = emptyDescriptor();
    descriptor->at(1) = rt::Value(chosen ? 2 : 0);
    descriptor->at(4) = rt::Value(chosen ? 3 : 0);
    SETDRVRNEW(rt::Value(descriptor));
    row.clear();
    for (int k : {K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_ENTER}) script().key(k);
    script().untilScreenShows("Adresat:").key(term::K_F12).key(K_ESC);
    script().untilScreenShows("Rezygnacja z wysłania poczty.").key(K_ENTER);
    KVORSENDMAIL();
    EXPECT_NE(row.find("Adresat:"), std::string::npos);
    EXPECT_EQ(row.find("[Wybór]") != std::string::npos, chosen) << row;
  }
}

}  // namespace
}  // namespace kvor
