// Opening and writing a print file by handle: the questions about an existing file, a file that
// cannot be opened and a write that fails, each answer's effect on the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "kvor/print/print_files.h"
#include "kvor/print/printer_record.h"
#include "os/fault.h"
#include "os/files.h"
#include "os/handles.h"
#include "printers_fixture.h"
#include "term/keys.h"

namespace kvor {
namespace {

using testing::PrintersTest;

class PrintFileWrites : public PrintersTest {
 protected:
  void SetUp() override {
    PrintersTest::SetUp();
    // The printer parameters dialog ("Inny") leaves the list's default current: a file of its own.
    useList({record("INNY.PRN", true)});
    PRNSSAVECONFIG();  // the dialog's Esc reads the stored list again
    PRNCONFGET(1, rt::Value("RAPORT.PRN"));
  }
  void TearDown() override {
    os::setFaultHook({});
    if (handle_ >= 0) os::closeHandle(handle_);
    PrintersTest::TearDown();
  }
  // The n-th button of the question showing `text`.
  void answer(const char* text, int n) {
    script().untilScreenShows(text);
    for (int i = 1; i < n; ++i) script().key(term::K_RIGHT);
    script().key(term::K_ENTER);
  }
  // "Inny" of the question showing `text` (its n-th button); the printer parameters dialog it opens
  // is left by Esc, which keeps the stored list and its default.
  void answerOther(const char* text, int n) {
    answer(text, n);
    script().untilScreenShows("Parametry wydruków").key(term::K_ESC);
  }
  // Opens, writes "nowe" and closes; what the open gave.
  int openAndWrite() {
    handle_ = OPENPRNFILE("Raport: ");
    if (handle_ >= 0) {
      EXPECT_TRUE(WRITETO(handle_, "nowe", "Raport: "));
      os::closeHandle(handle_);
    }
    const int opened = handle_;
    handle_ = -1;
    return opened;
  }

  int handle_ = -1;
};

TEST_F(PrintFileWrites, AnExistingFile) {
  struct Case {
    const char* name;
    int button;
    bool opened;
    const char* raport;  // RAPORT.PRN afterwards
    const char* inny;    // INNY.PRN afterwards, "-" when there is none
  };
  const Case cases[] = {
      {"erase it", 1, true, "nowe", "-"},
      {"append to it", 2, true, "starenowe", "-"},
      {"another from the printer parameters", 3, true, "stare", "nowe"},
      {"give up", 4, false, "stare", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put("RAPORT.PRN", "stare");
    (void)os::eraseFile("INNY.PRN");
    PRNCONFGET(1, rt::Value("RAPORT.PRN"));
    if (c.button == 3)
      answerOther("Raport: Zbiór RAPORT.PRN istnieje.", c.button);
    else
      answer("Raport: Zbiór RAPORT.PRN istnieje.", c.button);
    EXPECT_EQ(openAndWrite() >= 0, c.opened);
    EXPECT_EQ(slurp("RAPORT.PRN"), c.raport);
    EXPECT_EQ(os::exists("INNY.PRN") ? slurp("INNY.PRN") : "-", c.inny);
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
  // A new file is made without a question.
  (void)os::eraseFile("RAPORT.PRN");
  PRNCONFGET(1, rt::Value("RAPORT.PRN"));
  EXPECT_GE(openAndWrite(), 0);
  EXPECT_EQ(slurp("RAPORT.PRN"), "nowe");
}

// A file that cannot be opened: tried again, another one, or given up.  Only an ordinary file is
// opened: a folder and a pipe of the name are no access.
TEST_F(PrintFileWrites, NoAccess) {
  ASSERT_EQ(os::makeDirectory("\\KATALOG.PRN"), 0);
  ASSERT_EQ(mkfifo((dir_ + "/KOLEJKA.PRN").c_str(), 0600), 0);
  PRNCONFGET(1, rt::Value("BRAK\\RAPORT.PRN"));
  answer("Raport: Brak dostępu do: BRAK\\RAPORT.PRN", 3);
  EXPECT_LT(OPENPRNFILE("Raport: "), 0);

  // The folder appears while the question is on the screen; "Powtórzyć" then opens the file.
  keys().hotKeys().set(term::K_F12, rt::makeBlock([](rt::Args&) {
                         (void)os::makeDirectory("\\BRAK");
                         return rt::Value();
                       }));
  script().untilScreenShows("Raport: Brak dostępu do: BRAK\\RAPORT.PRN").key(term::K_F12).key(term::K_ENTER);
  EXPECT_GE(openAndWrite(), 0);
  EXPECT_EQ(slurp("BRAK/RAPORT.PRN"), "nowe");
  keys().hotKeys().remove(term::K_F12);

  for (const char* name : {"KATALOG.PRN", "KOLEJKA.PRN"}) {
    SCOPED_TRACE(name);
    PRNCONFGET(1, rt::Value(name));
    answer((std::string("Raport: Zbiór ") + name + " istnieje.").c_str(), 2);
    answerOther((std::string("Raport: Brak dostępu do: ") + name).c_str(), 2);
    EXPECT_GE(openAndWrite(), 0);
    EXPECT_EQ(slurp("INNY.PRN"), "nowe");
    (void)os::eraseFile("INNY.PRN");
  }
}

// A write that the medium takes only in part: the rest written again, another file, or given up.
TEST_F(PrintFileWrites, AFailedWrite) {
  struct Case {
    const char* name;
    int button;
    bool written;
    bool handleKept;
    const char* raport;
  };
  const Case cases[] = {
      {"the rest again", 1, true, true, "0123456789"},
      {"another file", 2, false, false, "01234"},
      {"give up", 3, false, true, "01234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)os::eraseFile("RAPORT.PRN");
    PRNCONFGET(1, rt::Value("RAPORT.PRN"));
    handle_ = OPENPRNFILE("Raport: ");
    ASSERT_GE(handle_, 0);
    int writes = 0;
    os::setFaultHook([&writes](os::FaultPoint point, const std::string& host) {
      return point == os::FaultPoint::Write && host.ends_with("RAPORT.PRN") && ++writes == 1
                 ? os::dos::kWriteFault
                 : 0;
    });
    if (c.button == 2)
      answerOther("Raport: Błąd zapisu do: RAPORT.PRN", c.button);
    else
      answer("Raport: Błąd zapisu do: RAPORT.PRN", c.button);
    EXPECT_EQ(WRITETO(handle_, "0123456789", "Raport: "), c.written);
    os::setFaultHook({});
    EXPECT_EQ(handle_ >= 0, c.handleKept);
    if (handle_ >= 0) os::closeHandle(handle_);
    handle_ = -1;
    EXPECT_EQ(slurp("RAPORT.PRN"), c.raport);
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
}

}  // namespace
}  // namespace kvor
