// The user's printer list: stored and read back, completed, the default printer, the first start
// that copies the server's printers, and the look-ups by name.
#include "kvor/print/printer_list.h"

#include <gtest/gtest.h>

#include <optional>

#include "kvor/base/typed_text.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_dialogs.h"
#include "kvor/print/report_run.h"
#include "kvor/start/shell_registry.h"
#include "printers_fixture.h"
#include "rt/routines.h"
#include "term/keys.h"

namespace kvor {
namespace {

using testing::PrintersTest;

rt::Value field(const rt::Value& list, std::size_t n, std::size_t f) {
  return list.array()->get(n).array()->get(f);
}

TEST_F(PrintersTest, ListIsStoredAndReadBack) {
  server_.printers = {"Biuro", "Magazyn"};
  rt::Value raw = record("Magazyn", false, 1);
  raw.array()->at(2) = rt::Value("EPSON");
  raw.array()->at(23) = rt::Value::number(12.5);
  useList({record("Biuro", true), raw});
  ASSERT_TRUE(PRNSSAVECONFIG());
  const std::string saved = A2S(printerList());
  EXPECT_EQ(REGREADKEY("PRINTERS"), saved);

  // Another start of the program reads the same list.
  resetPrinters();
  resetParameters();
  INITDEFPRMS();
  CZYT_PAR_DRUK();
  EXPECT_EQ(A2S(printerList()), saved);
  EXPECT_EQ(GETDEFPRINTERNAME(), "Biuro");
  EXPECT_EQ(PRNCONFGET(11).text(), "Biuro");

  // Unsaved changes are dropped when the list is read again.
  printerList().array()->at(2).array()->at(2) = rt::Value("INNY");
  WINUPDATEPRN();
  EXPECT_EQ(A2S(printerList()), saved);
  // An entry takes the current record, and is stored when asked.
  PRNCONFGET(15, rt::Value(9));
  WINUPDATEPRN(rt::Value(1), rt::Value(1));
  WINUPDATEPRN();
  EXPECT_EQ(field(printerList(), 1, 15).num(), 9);
}

// The start reads the stored list without asking the server: its printers are read at the first
// look-up, once, and again at the first look-up after the next start.
TEST_F(PrintersTest, TheServerIsAskedAtTheFirstLookUpNotAtTheStart) {
  server_.printers = {"Biuro"};
  useList({record("Biuro", true)});
  ASSERT_TRUE(PRNSSAVECONFIG());
  resetPrinters();
  resetParameters();
  INITDEFPRMS();
  CZYT_PAR_DRUK();
  EXPECT_EQ(GETDEFPRINTERNAME(), "Biuro");
  server_.printers = {"Biuro", "Magazyn"};
  EXPECT_EQ(serverPrinters(), (std::vector<std::string>{"Biuro", "Magazyn"}));
  server_.printers = {"Biuro"};
  EXPECT_EQ(ISPRNDEVICE("Magazyn"), 2);
  CZYT_PAR_DRUK();
  EXPECT_EQ(ISPRNDEVICE("Magazyn"), 0);
}

TEST_F(PrintersTest, ShortRecordsAreCompletedAndASingleOneIsTheDefault) {
  rt::ArrayRef old = rt::Array::make(20);
  for (std::size_t i = 1; i <= 20; ++i) old->at(i) = record("Stara").array()->get(i);
  old->at(12) = rt::Value(false);
  ASSERT_TRUE(UPDATEVALPRM("PRINTERS", {}, rt::arrayOf({rt::Value(old)})));
  CZYT_PAR_DRUK();
  ASSERT_EQ(printerList().array()->size(), 1u);
  EXPECT_EQ(printerList().array()->get(1).array()->size(), 26u);
  EXPECT_EQ(field(printerList(), 1, 21).text(), "Courier New");
  EXPECT_TRUE(field(printerList(), 1, 12).logical());
  EXPECT_EQ(GETDEFPRINTERNAME(), "Stara");
}

// Keeps a routine out of the registry for one test and puts back what was there.
class WithoutRoutine {
 public:
  explicit WithoutRoutine(const char* name) {
    if (const rt::Routine* r = rt::findRoutine(name)) saved_ = *r;
    rt::removeRoutine(name);
  }
  ~WithoutRoutine() {
    if (saved_) rt::defineRoutine(saved_->name, saved_->fn, saved_->flags, saved_->line);
  }
  WithoutRoutine(const WithoutRoutine&) = delete;
  WithoutRoutine& operator=(const WithoutRoutine&) = delete;

 private:
  std::optional<rt::Routine> saved_;
};

// The load sets the destination menu's switches whatever an earlier run left in them, and by itself:
// the routines of those names, which other tests register, are kept out of the way.
TEST_F(PrintersTest, LoadSetsTheDestinationSwitches) {
  WithoutRoutine changePrinter("SETCHANGEPRN"), choiceScreen("SETCHOICESCRN");
  useList({record("Biuro", true)});
  ASSERT_TRUE(PRNSSAVECONFIG());
  SETCHANGEPRN(false);
  SETCHOICESCRN(true);
  CZYT_PAR_DRUK();
  EXPECT_TRUE(GETCHANGEPRN());
  EXPECT_FALSE(GETCHOICESCRN());
}

TEST_F(PrintersTest, FirstStartCopiesTheServersPrinters) {
  server_.printers = {"Biuro", "Faktury"};
  server_.defaultPrinter = "Faktury";
  server_.properties["Biuro"] = PrinterProperties{5, true, 1200};
  CZYT_PAR_DRUK();
  const rt::Value& list = printerList();
  ASSERT_EQ(list.array()->size(), 2u);
  struct Case {
    std::size_t n;
    const char* name;
    int paper;
    bool landscape;
    int quality;
    bool isDefault;
  };
  const Case cases[] = {{1, "Biuro", 5, true, 1200, false}, {2, "Faktury", 9, false, 600, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(field(list, c.n, 1).text(), c.name);
    EXPECT_EQ(field(list, c.n, 11).text(), c.name);
    EXPECT_EQ(field(list, c.n, 18).num(), c.paper);
    EXPECT_EQ(field(list, c.n, 19).logical(), c.landscape);
    EXPECT_EQ(field(list, c.n, 20).num(), c.quality);
    EXPECT_EQ(field(list, c.n, 12).logical(), c.isDefault);
    EXPECT_FALSE(field(list, c.n, 6).logical());
    EXPECT_EQ(field(list, c.n, 14).num(), 238);
  }
  EXPECT_EQ(GETDEFPRINTERNAME(), "Faktury");
  EXPECT_EQ(A2S(GETPARVAL("PRINTERS")), A2S(list));
}

TEST_F(PrintersTest, NoPrintersAnywhere) {
  script().untilScreenShows("Brak drukarek zainstalowanych w systemie.").key(term::K_ENTER);
  script().untilScreenShows("Nie zdefiniowano drukarki domyślnej").key(term::K_ENTER);
  CZYT_PAR_DRUK();
  EXPECT_EQ(printerList().array()->size(), 0u);
  EXPECT_EQ(GETDEFPRINTERNAME(), "");
  EXPECT_EQ(PRNCONFGET(11).text(), "");
}

TEST_F(PrintersTest, NoDefaultPrinterQuestion) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    bool askedAgain;  // the printer parameters end without a default and say so
    std::string current;
  };
  const Case cases[] = {
      {"continue", {term::K_ENTER}, false, ""},
      {"printer parameters", {term::K_RIGHT, term::K_ENTER}, true, ""},
      {"take the server's default", {term::K_RIGHT, term::K_RIGHT, term::K_ENTER}, false, "Faktury"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetPrinters();
    server_.printers = {"Biuro", "Faktury"};
    server_.defaultPrinter = "Faktury";
    ASSERT_TRUE(UPDATEVALPRM("PRINTERS", {}, rt::arrayOf({record("Biuro"), record("Faktury")})));
    script().untilScreenShows("Przyjąć domyślną drukarkę z systemu Windows ?");
    for (int k : c.keys) script().key(k);
    if (c.askedAgain) {
      // The printer list dialog left by Esc keeps the list without a default.
      script().untilScreenShows("Parametry wydruków").key(term::K_ESC);
      script().untilScreenShows("Nie zdefiniowano drukarki domyślnej").key(term::K_ENTER);
    }
    CZYT_PAR_DRUK();
    EXPECT_EQ(GETDEFPRINTERNAME(), c.current);
    EXPECT_EQ(PRNCONFGET(11).text(), c.current);
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
}

TEST_F(PrintersTest, LookUpsByName) {
  useList({record("Biuro"), record("Magazyn.PRN")});
  struct Case {
    const char* name;
    int position;
  };
  const Case cases[] = {{"biuro", 1}, {"BIURO", 1},     {"magazyn", 2}, {"Magazyn.prn", 2},
                        {"biur", 0},  {"biuro.prn", 0}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(WINPRNSSCAN(c.name), c.position) << c.name;

  server_.printers = {"Biuro", "Faktury"};
  readServerPrinters();
  EXPECT_EQ(ISPRNDEVICE(" faktury "), 2);
  EXPECT_EQ(ISPRNINWIN("Biuro"), "[X]");
  EXPECT_EQ(ISPRNINWIN("Magazyn"), "[ ]");
  const rt::Value offered = WINNEWPRNS();
  EXPECT_EQ(A2S(offered.array()->get(1)), A2S(rt::arrayOf({rt::Value("Faktury")})));
  EXPECT_EQ(A2S(offered.array()->get(2)), A2S(rt::arrayOf({rt::Value("Faktury")})));
  WINPRNADDWIN();
  ASSERT_EQ(printerList().array()->size(), 3u);
  EXPECT_EQ(field(printerList(), 3, 11).text(), "Faktury");
}

TEST_F(PrintersTest, DefaultMarkMoves) {
  useList({record("A", true), record("B"), record("C")});
  EXPECT_EQ(PRNSSETDEFAULT(3), 1);
  EXPECT_FALSE(field(printerList(), 1, 12).logical());
  EXPECT_TRUE(field(printerList(), 3, 12).logical());
  EXPECT_EQ(PRNCONFGET(11).text(), "C");
  EXPECT_EQ(GETDEFPRINTERNAME(), "C");
  EXPECT_EQ(PRNSSETDEFAULT(4), 0);
  EXPECT_EQ(PRNSSETDEFAULT(0), 0);
  useList({record("A")});
  EXPECT_EQ(PRNSSETDEFAULT(1), 0);
  EXPECT_FALSE(field(printerList(), 1, 12).logical());
}

// A record's printer name and position are added after what the two lists already hold.
TEST_F(PrintersTest, NameAndPositionAppended) {
  rt::Value named = record("Biuro");
  named.array()->at(1) = rt::Value("BIURO.PRN");  // the device is not the name
  rt::ArrayRef stored = rt::Array::make(5);       // an older program's record, without a name
  struct Case {
    const char* name;
    rt::Value record;
    rt::Value name11;
  };
  const Case cases[] = {
      {"a record of the list", named, rt::Value("Biuro")},
      {"a record stored short", rt::Value(stored), rt::Value("")},
      {"no record", rt::Value(7), rt::Value("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::ArrayRef names = rt::arrayOf({rt::Value("Magazyn")}).array();
    rt::ArrayRef positions = rt::arrayOf({rt::Value(1)}).array();
    TMP(c.record, rt::Value(4), *names, *positions);
    EXPECT_EQ(A2S(rt::Value(names)), A2S(rt::arrayOf({rt::Value("Magazyn"), c.name11})));
    EXPECT_EQ(A2S(rt::Value(positions)), A2S(rt::arrayOf({rt::Value(1), rt::Value(4)})));
  }
}

}  // namespace
}  // namespace kvor
