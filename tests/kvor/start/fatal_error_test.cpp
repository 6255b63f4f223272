// The fatal-error handler on a head-less terminal: the errors it settles, the printer question with
// the print-file dialog, and the end with its report in the error-log table and ERRORS.TXT.
#include "kvor/start/fatal_error.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../screen/dialog_fixture.h"
#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/base/module_identity.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/dialog_window.h"
#include "kvor/screen/draw.h"
#include "kvor/start/error_report.h"
#include "kvor/start/password_hash.h"
#include "kvor/start/program_end.h"
#include "kvor/start/shell_registry.h"
#include "kvor/start/user_login.h"
#include "os/directory.h"
#include "os/files.h"
#include "os/registry.h"
#include "rt/codepage852.h"
#include "rt/dates.h"
#include "rt/expression.h"
#include "rt/routines.h"
#include "rt/sets.h"
#include "rt/strings.h"
#include "support/child_holder.h"
#include "term/keys.h"

namespace kvor {
namespace {

// The report and ERROUT.LOG hold their Polish text in code page 852, so an expected text with
// Polish letters goes through here before it is compared. Plain ASCII texts are compared as they
// stand.
std::string cp(const char* utf8) { return rt::utf8ToCp852(utf8); }

constexpr const char* kErrorLog = "\\QZ\\INSTAL\\ERRORLOG.DBF";

// Fixture that gives a test a fresh handler, module TARY and nobody logged in. The helpers build
// the installation on the test medium, provoke an error and read back what the end of the program
// left there. Tests that need a login call logIn() after install().
class FatalError : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    resetFatalErrorHandler();
    resetModuleIdentity();
    GCFGNS(rt::Value("TARY"));
    GCFGNSS(rt::Value("TARVIK"));
    setInstanceFlag("", 0);
    SETLOGGEDTIME();
    H_SETGET(rt::Value(noUserRecord()));
    USER_SYSTEM(rt::Value(8));
    // Puts the handler in place once the module, user and system number are set. A test that runs
    // the handler a second time must repeat resetFatalErrorHandler() and ERRORSYS().
    ERRORSYS();
  }
  void TearDown() override {
    // A program that ends from inside the handler's dialog leaves it open: the process would be gone.
    while (dialogDepth() > 0) DLGALERTEPILOG();
    // The error block goes first, so an error raised by the cleanup below does not reach the
    // handler and open its dialog.
    rt::setErrorBlock({});
    workAreas().closeAllExcept({});
    ERASECHECKED();
    H_SETGET(rt::Value(noUserRecord()));
    USER_SYSTEM(rt::Value(0));
    resetModuleIdentity();
    resetFatalErrorHandler();
    rt::resetSettings();
    DialogTest::TearDown();
  }
  // The installation folder with a users table of two rows.
  void install() {
    // A failed ASSERT leaves this helper but not the calling test, which goes on and reports
    // failures of its own.
    ASSERT_EQ(os::makeDirectory("\\QZ"), 0);
    ASSERT_EQ(os::makeDirectory("\\QZ\\INSTAL"), 0);
    ASSERT_TRUE(KVOROPEN(kUsersTable, {}, "AP"));
    db::Table& t = *workAreas().tableIn(kUsersTable);
    for (const char* ident : {"ADAM", "KASIA"}) {
      ASSERT_TRUE(t.appendBlank());
      // User numbers are two characters, right-aligned. ADAM becomes row 1 and KASIA row 2, and
      // the report test relies on that order when it locks row 2.
      std::string number = std::string(ident) == "ADAM" ? " 0" : " 1";
      t.put(t.fieldIndex("NR_UZYTK"), rt::Value(number));
      t.put(t.fieldIndex("IDENT"), rt::Value(ident));
      t.put(t.fieldIndex("NAZWISKO"), rt::Value(std::string("Pan ") + ident));
      t.put(t.fieldIndex("HASLO"), rt::Value(H_CHKSUM("", number)));
      t.put(t.fieldIndex("AKTYWNY"), rt::Value(true));
      t.commit();
    }
    // Gives up the locks held since appendBlank(), so that another process can lock KASIA's row
    // later.
    t.unlockAll();
  }
  // ADAM logged in to module 8, with his login record.
  void logIn() {
    // Member 2 of the user record is the login name. Without this step the handler sees nobody
    // logged in and leaves the login records alone.
    rt::ArrayRef user = noUserRecord();
    user->at(2) = rt::Value("ADAM");
    H_SETGET(rt::Value(user));
    ASSERT_TRUE(REGADDLOGGEDUSER("ADAM", 8));
  }
  // An error with neither canDefault nor canRetry set, so the handler has to end the program. Its
  // values come back in the log row and the report, for example subsystem and subCode as
  // "TABLEENGINE/1001".
  static rt::ErrorRef sampleError() {
    auto e = rt::ErrorObject::make(rt::ErrorCode::NoFunc, "Undefined function", "ZZZ");
    e->subsystem = "TABLEENGINE";
    e->subCode = 1001;
    e->osCode = 5;
    e->filename = "CENNIK.DBF";
    return e;
  }
  // Runs fn, which must end the program.
  static ProgramEnd endOf(const std::function<void()>& fn) {
    try {
      fn();
    } catch (const ProgramEnd& end) {
      return end;
    }
    ADD_FAILURE() << "the program did not end";
    return {};
  }
  struct LogRecord {
    std::string ns, error, location, operation, memo;
  };
  static std::vector<LogRecord> errorLog() {
    std::vector<LogRecord> records;
    auto t = db::Table::open(kErrorLog, db::OpenOptions{});
    // A log table that does not exist reads as no records.
    if (!t) return records;
    // Character fields come back padded with blanks to their width, which is why the expected
    // values are built with PADR.
    auto text = [&t](const char* name) { return std::string(t->get(t->fieldIndex(name)).textOr()); };
    for (t->goTop(); !t->eof(); t->skip(1))
      records.push_back({text("NS"), text("ERROR"), text("LOCATION"), text("OPERATION"), text("MEMO")});
    return records;
  }
  // A change written to a table of its own and not yet committed when the error comes.
  static void pendingChange() {
    ASSERT_NO_THROW(db::Table::create("\\ZMIANY.DBF", {{"POLE", 'C', 10, 0}}));
    ASSERT_TRUE(workAreas().use(20, "\\ZMIANY.DBF", "ZMIANY"));
    db::Table& t = *workAreas().tableIn(20);
    ASSERT_TRUE(t.appendBlank());
    t.put(t.fieldIndex("POLE"), rt::Value("ZAPISANE"));
  }
  // What another program finds of that change on the medium.
  static std::string storedChange() {
    // Opens the table a second time instead of using work area 20, so the answer comes from the
    // file and not from that area's unsaved record.
    auto t = db::Table::open("\\ZMIANY.DBF", db::OpenOptions{});
    if (!t || t->recCount() != 1) return "<no record>";
    t->goTo(1);
    return std::string(t->get(t->fieldIndex("POLE")).textOr());
  }
};

TEST_F(FatalError, DivisionByZeroGivesZeroAndIsNotedInTheErrorOutput) {
  install();
  rt::Value result = rt::evalText("10 / 0");
  // The fallback -1 tells a result that is no number from a true zero.
  EXPECT_EQ(result.numOr(-1), 0);
  EXPECT_NE(slurp("ERROUT.LOG").find("Dzielenie przez zero"), std::string::npos);
  EXPECT_FALSE(os::exists(kErrorLog));
}

TEST_F(FatalError, SharingConflictsFailQuietlyWithTheNetworkFlag) {
  install();
  struct Case {
    const char* name;
    rt::ErrorCode code;
    int osCode;
  };
  // The handler must know a conflict in two ways: an open by its osCode 32, an append lock by the
  // error code alone, with osCode 0.
  const std::vector<Case> cases = {{"open held elsewhere", rt::ErrorCode::Open, 32},
                                   {"append lock refused", rt::ErrorCode::AppendLock, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, since the flag set by the first would otherwise let the second pass.
    networkError() = false;
    auto e = rt::ErrorObject::make(c.code, "refused");
    e->osCode = c.osCode;
    e->canDefault = true;
    rt::ErrorResolution answer = rt::deliverError(e);
    EXPECT_EQ(answer.kind, rt::ErrorResolution::Default);
    EXPECT_TRUE(networkError());
  }
  EXPECT_FALSE(os::exists(kErrorLog));
}

// Follows one error through the whole normal end: dialog, report, log row, commit of open work and
// removal of the login.
TEST_F(FatalError, ReportHoldsItsSectionsAndNoSecretAndTheEndIsClean) {
  install();
  logIn();
  // Secrets of the suite in the registry, and one value that may be shown.
  ASSERT_EQ(os::regWrite("HKCU\\SOFTWARE\\WINKVOR\\PRINTERS\\",
                         {os::RegValue::Type::String, "LPT1;drukarka-tajna"}),
            0);
  ASSERT_EQ(os::regWrite("HKCU\\SOFTWARE\\WINKVOR\\MAIL\\SERWER", {os::RegValue::Type::String, "smtp.tajny"}),
            0);
  ASSERT_EQ(
      os::regWrite("HKCU\\SOFTWARE\\WINKVOR\\INNE\\HASLOPOCZTY", {os::RegValue::Type::String, "haslo-tajne"}),
      0);
  ASSERT_EQ(os::regWrite(KEYWINKVOR() + "USERS\\DATA", {os::RegValue::Type::String, "rekord-tajny"}), 0);
  // This value has to appear in the report. It proves that the registry section was written, so
  // the missing secrets are not due to an empty section.
  ASSERT_EQ(
      os::regWrite("HKCU\\SOFTWARE\\WINKVOR\\WINDOWS\\TARY", {os::RegValue::Type::String, "okno-jawne"}), 0);
  // KASIA works at another workstation.
  kvor_test::Holder kasia([] {
    // Static, so that the table stays open and the lock on row 2 lasts after the lambda has
    // returned.
    static std::unique_ptr<db::Table> t;
    t = db::Table::open("\\QZ\\INSTAL\\UZYTK.DBF", db::OpenOptions{});
    return t && t->lockRecord(2);
  });
  ASSERT_TRUE(kasia.taken());
  // Drawn before the error; the report must carry the screen as it stood then, although the dialog
  // has been shown since.
  scr().put(3, 5, "EKRAN-PRZED-BLEDEM");
  pendingChange();

  rt::ErrorRef e = sampleError();
  // Arguments of different types, with two awkward strings: one has a NUL inside and needs its
  // length given, the other has 500 characters, of which the report is to show 40.
  e->args = rt::arrayOf({rt::Value(), rt::Value(rt::Array::make(3)), rt::Value(std::string("A\0B\"x", 5)),
                         rt::Value(std::string(500, 'z')), rt::Value(true), rt::Value(12.5, 1),
                         rt::Value(rt::STOD("20240131"))});
  // The keys are queued before the error is thrown, because the dialog waits for them inside
  // throwError(). Key k ends without writing ERRORS.TXT; key w in the later tests writes it.
  script().untilScreenShows("przekaż do firmy KvorPlus").key('k');
  ProgramEnd end = endOf([&] { rt::throwError(e); });

  EXPECT_EQ(end.exitCode, kExitFatalError);
  EXPECT_FALSE(ISUSERLOGGED("ADAM"));
  EXPECT_EQ(storedChange(), rt::PADR("ZAPISANE", 10));
  EXPECT_FALSE(os::exists(kErrorsFile));
  std::vector<LogRecord> log = errorLog();
  // ASSERT, because log[0] is read below.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].ns, "TAR");
  // Exactly 20 characters: subsystem, subCode and the start of the bracket with genCode 12. The
  // text is cut there, before the bracket closes.
  EXPECT_EQ(log[0].error, "TABLEENGINE/1001 (12");
  EXPECT_EQ(log[0].operation, rt::PADR("ZZZ Undefined function", 40));
  const std::string& memo = log[0].memo;
  // Each search starts where the last section was found, which checks the order as well. A missing
  // section leaves the position alone, so the later ones are still looked for.
  size_t at = 0;
  for (const std::string& section :
       {std::string(70, '*'),
        std::string("Compiler:    "),
        std::string("Severity:    Error\r\n"),
        std::string("subCode:     1001\r\n"),
        std::string("genCode:     12\r\n"),
        std::string("fileName:     CENNIK.DBF\r\n"),
        "osCode:      5 " + cp("Zabroniony dostęp (np. atrybut read-only)."),
        std::string("Major: "),
        std::string("Desctiption: Undefined function\r\n"),
        std::string("Operation:   ZZZ\r\n"),
        std::string("Arguments:\r\n"),
        std::string("         1       NIL\r\n"),
        std::string("         2     Array  (3)\r\n"),
        std::string("         3 Character: A\0B\"x\r\n", 26),
        "         4 Character: " + std::string(40, 'z') + "\r\n",
        std::string("         5   Logical  (.T.)\r\n"),
        std::string("         6   Numeric: 12.5\r\n"),
        std::string("         7      Date: 20240131\r\n"),
        cp("Pracujący użytkownicy:"),
        std::string(" 1*KASIA*Pan KASIA\r\n"),
        std::string("Databases:    (current: "),
        std::string("curDir:      "),
        std::string("diskSpace:   "),
        std::string("canOpen:     "),
        std::string("cursorPos:   "),
        std::string("EKRAN-PRZED-BLEDEM"),
        std::string("Rjestr\r\n"),
        std::string("HKCU\\SOFTWARE\\WINKVOR\\WINDOWS\\\r\nTARY=okno-jawne\r\n")}) {
    size_t found = memo.find(section, at);
    EXPECT_NE(found, std::string::npos) << "missing or out of order: " << section;
    if (found != std::string::npos) at = found;
  }
  for (const char* secret : {"drukarka-tajna", "smtp.tajny", "haslo-tajne", "rekord-tajny"})
    EXPECT_EQ(memo.find(secret), std::string::npos) << secret;
  // A masked entry keeps its name and loses its value.
  EXPECT_NE(memo.find("HASLOPOCZTY=***"), std::string::npos);
  EXPECT_NE(memo.find("DATA=***"), std::string::npos);
}

// The report names where the error happened: the routine of the program that was running, reached by
// name or from an expression, with the routines outward in the call stack and the dialog.
TEST_F(FatalError, TheReportNamesTheRoutineThatWasRunning) {
  install();
  // The routine must stay on the line directly after this one, in one piece: its throw is expected
  // in the report under that line number.
  const int line = __LINE__ + 1;
  rt::defineRoutine("ZLYKOD", [](rt::Args&) -> rt::Value { rt::throwError(sampleError()); });
  // The name is padded to 11 characters and the line follows in brackets. With a three-digit line
  // that makes 16 characters, which the LOCATION field pads to 20.
  const std::string where = rt::PADR("ZLYKOD", 11) + "(" + std::to_string(line) + ")";
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const Case cases[] = {{"run by name", [] { rt::callRoutine("ZLYKOD"); }},
                        {"run from an expression", [] { rt::evalText("1 + ZLYKOD()"); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetFatalErrorHandler();
    ERRORSYS();
    // The dialog's short stack.
    script().untilScreenShows("przekaż do firmy").untilScreenShows("ZLYKOD").key('k');
    ProgramEnd end = endOf([&c] {
      // An outer frame, expected as entry 1 of the call stack below the failing routine at entry
      // 0.
      rt::CallFrame outer("CENNIK");
      c.run();
    });
    EXPECT_EQ(end.exitCode, kExitFatalError);
    std::vector<LogRecord> log = errorLog();
    ASSERT_FALSE(log.empty());
    // The log grows with each case, so the row of this run is the last one.
    EXPECT_EQ(log.back().location, rt::PADR(where, 20));
    // In the call stack the name takes 12 characters, one more than in LOCATION.
    EXPECT_NE(log.back().memo.find("CallStack:\r\n  0. ZLYKOD      (" + std::to_string(line) + ")"),
              std::string::npos)
        << log.back().memo;
    EXPECT_NE(log.back().memo.find("\r\n  1. CENNIK      ("), std::string::npos) << log.back().memo;
  }
  rt::removeRoutine("ZLYKOD");
}

// Free space is shown as a number however large the disk is.
TEST(ErrorReport, DiskSpaceShowsEveryDigit) {
  struct Case {
    uint64_t bytes;
    const char* shown;
  };
  // Groups of three digits: 999 takes no comma, while 9999999999 takes three. The last three
  // values are too large for 32 bits.
  const Case cases[] = {{0, "0"},
                        {999, "999"},
                        {9999999999ull, "9,999,999,999"},
                        {10737418240ull, "10,737,418,240"},
                        {1234567890123456ull, "1,234,567,890,123,456"}};
  for (const Case& c : cases) EXPECT_EQ(diskSpaceText(c.bytes), c.shown) << c.bytes;
}

TEST_F(FatalError, WydrukAppendsTheReportToErrorsTxtAndKeepsWhatWasThere) {
  install();
  // Ten characters and a form feed, the 11 characters compared below. The form feed closes a
  // report.
  put("ERRORS.TXT", "OLD REPORT\x0C");
  for (int run = 0; run < 2; ++run) {
    resetFatalErrorHandler();
    ERRORSYS();
    script()
        .untilScreenShows("przekaż do firmy")
        .key('w')
        .untilScreenShows("Opis błędu wysłany do: ERRORS.TXT");
    ProgramEnd end = endOf([] { rt::throwError(sampleError()); });
    EXPECT_EQ(end.exitCode, kExitFatalError);
  }
  std::string text = slurp("ERRORS.TXT");
  EXPECT_EQ(text.substr(0, 11), "OLD REPORT\x0C");
  // One form feed from the old text and one from each of the two runs.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\x0C'), 3);
  size_t first = text.find("Compiler:");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(text.find("Compiler:", first + 1), std::string::npos);
  EXPECT_EQ(text.back(), '\x0C');
  EXPECT_EQ(errorLog().size(), 2u);
}

TEST_F(FatalError, ErrorsTxtThatCannotBeOpenedIsNotReplaced) {
  install();
  // A directory of that name makes opening the file fail. The dialog must say so, leave the
  // directory in place and still end the program.
  std::filesystem::create_directory(dir_ + "/ERRORS.TXT");
  script().untilScreenShows("przekaż do firmy").key('w').untilScreenShows("Błąd zapisu.");
  ProgramEnd end = endOf([] { rt::throwError(sampleError()); });
  EXPECT_EQ(end.exitCode, kExitFatalError);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/ERRORS.TXT"));
}

TEST_F(FatalError, AnErrorInsideTheHandlerLeavesThroughTheFallback) {
  install();
  logIn();
  pendingChange();
  // A hot key that fails while the handler's dialog waits.
  keys().hotKeys().set('x', rt::makeBlock([](rt::Args&) -> rt::Value {
                         rt::throwError(rt::ErrorObject::make(rt::ErrorCode::Arg, "inner failure"));
                       }));
  script().untilScreenShows("przekaż do firmy").key('x');
  ProgramEnd end = endOf([] { rt::throwError(sampleError()); });
  keys().hotKeys().remove('x');
  EXPECT_EQ(end.exitCode, kExitFatalError);
  EXPECT_NE(slurp("ERROUT.LOG").find(cp("Błąd w obsłudze błędu: inner failure")), std::string::npos);
  // The fallback owes the same cleanup as the normal end: login record removed, pending row
  // written.
  EXPECT_FALSE(ISUSERLOGGED("ADAM"));
  EXPECT_EQ(storedChange(), rt::PADR("ZAPISANE", 10));
}

TEST_F(FatalError, BeforeTheLoginNoRecordIsRemovedAndALogTableThatCannotBeMadeIsSkipped) {
  install();
  // A directory in place of the log table, so the table can be neither opened nor created.
  std::filesystem::create_directory(dir_ + "/QZ/INSTAL/ERRORLOG.DBF");
  // ADAM has a login record, but the current user is still empty because logIn() was not called.
  // The record therefore does not belong to this run and must survive.
  ASSERT_TRUE(REGADDLOGGEDUSER("ADAM", 8));
  script().untilScreenShows("przekaż do firmy").key(term::K_ENTER);
  ProgramEnd end = endOf([] { rt::throwError(sampleError()); });
  EXPECT_EQ(end.exitCode, kExitFatalError);
  EXPECT_TRUE(ISUSERLOGGED("ADAM"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/QZ/INSTAL/ERRORLOG.DBF"));
  EXPECT_FALSE(script().shows("Opis błędu zapisany"));
}

class PrinterError : public FatalError {
 protected:
  static rt::ErrorRef printerError() {
    auto e = rt::ErrorObject::make(rt::ErrorCode::Print, "Printer error");
    // Makes "try again" a permitted answer, which raiseRetry() reports as true.
    e->canRetry = true;
    return e;
  }
};

TEST_F(PrinterError, RetriesAndThePrintFileQuestion) {
  install();
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::string typed;
    const char* printFile;
  };
  // Retrying with p or Esc leaves the print file empty, and so does Esc in the name field. Enter
  // accepts the preset NUL. A typed name replaces the preset and is put in capitals: wydr1 gives
  // WYDR1, not NULWYDR1.
  const std::vector<Case> cases = {
      {"Powtórzyć", {'p'}, "", ""},
      {"Esc", {term::K_ESC}, "", ""},
      {"Do zbioru, Esc in the name", {'d', term::K_ESC}, "", ""},
      {"Do zbioru, preset NUL", {'d', term::K_ENTER}, "", "NUL"},
      {"Do zbioru, a name", {'d'}, "wydr1", "WYDR1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The settings are global, so the print file chosen in one case would carry over into the
    // next.
    rt::sets().printFile.clear();
    rt::sets().printer = true;
    rt::sets().device = "PRINTER";
    script().untilScreenShows("BŁĄD WYDRUKU");
    for (int key : c.keys) script().key(key);
    if (!c.typed.empty())
      script().untilScreenShows("Podaj nazwę zbioru: NUL").text(c.typed).key(term::K_ENTER);
    EXPECT_TRUE(rt::raiseRetry(printerError()));
    EXPECT_EQ(rt::sets().printFile, c.printFile);
    // The handler's own dialog must not disturb the print settings, or the retried output would go
    // elsewhere.
    EXPECT_TRUE(rt::sets().printer);
    EXPECT_EQ(rt::sets().device, "PRINTER");
    EXPECT_FALSE(script().shows("Podaj nazwę zbioru"));
  }
  EXPECT_TRUE(os::exists("WYDR1"));
  // NUL is taken as the null device and must not turn up as a file on the medium.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/NUL"));
  EXPECT_FALSE(os::exists(kErrorLog));
}

TEST_F(PrinterError, LeavingTheModuleEndsThroughTheOnePath) {
  install();
  logIn();
  pendingChange();
  script().untilScreenShows("BŁĄD WYDRUKU").key('w');
  // With key w raiseRetry() does not return: it ends in ProgramEnd, with the same commit and
  // logout as after a fatal error.
  ProgramEnd end = endOf([] { rt::raiseRetry(printerError()); });
  EXPECT_EQ(end.exitCode, kExitFatalError);
  EXPECT_FALSE(ISUSERLOGGED("ADAM"));
  EXPECT_EQ(storedChange(), rt::PADR("ZAPISANE", 10));
}

}  // namespace
}  // namespace kvor
