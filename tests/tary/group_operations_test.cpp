// The group operations over a small price list on the head-less terminal: the index-group question,
// the assignment of price-list groups from the indexes, the global change of one code, the move of
// suggested prices for each kind of list, rounding with a record held by another process, Esc
// during a run and a run killed between a record and its index.
#include "tary/group_operations.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "db/table.h"
#include "kvor/screen/progress.h"
#include "os/fault.h"
#include "os/path_mapper.h"
#include "rt/strings.h"
#include "support/child_holder.h"
#include "support/child_wait.h"
#include "tary/calculation_fixture.h"
#include "term/keys.h"

namespace tary {
namespace {

using term::K_DOWN;
using term::K_ENTER;
using term::K_ESC;
using term::K_HOME;
using term::K_RIGHT;
using testing::Row;

// Each test builds the price list with openGroups, queues the awaited screen texts and keys in the
// script, and only then calls the operation, which uses them up as it runs. A call queued too late
// would leave the operation waiting for input. Results are read back from work area 170, field by
// field through text and amount, or as raw record bytes where a test must show that nothing else
// was written.
class GroupOperations : public testing::CalculationTest {
 protected:
  // Products of two index groups and one more; each starts in the price-list group X1 at 0007.
  void openGroups(std::vector<std::pair<const char*, Row>> extra = {}) {
    std::vector<Row> rows;
    for (const char* index : kIndexes) {
      Row row = product(index, "ZLN", 100, 1);
      row.push_back({"CENNIK", rt::Value("X1")});
      row.push_back({"CENNIKPOZ", rt::Value("0007")});
      // Extra fields go behind the defaults, and tests count on the extra value being the one
      // stored, such as K_VAT 08 for AB2. An index that kIndexes does not hold matches no row, so
      // its extras are dropped without a message.
      for (const auto& [which, fields] : extra)
        if (std::string(which) == index) row.insert(row.end(), fields.begin(), fields.end());
      rows.push_back(row);
    }
    openTables(rows);
    // Tests that check the record number afterwards count on starting at the first product, AB1.
    kvor::workAreas().current().goTop();
    USTOBL();
  }
  // The indexes are in ascending order and the records are made in the same order, so record n is
  // kIndexes[n - 1]: record 2 is AB2 and record 4 is AC1. Prefix AB covers three products, A four
  // and the empty prefix five. Inserting an index shifts the record numbers and counts that the
  // tests expect.
  static constexpr const char* kIndexes[] = {"AB1", "AB2", "ABC9", "AC1", "B1"};

  static std::string text(const char* index, const char* field) {
    return rt::TRIM(stored(index, field).textOr());
  }
  static double amount(const char* index, const char* field) { return stored(index, field).numOr(); }

  // The record bytes of the price list as the file holds them.
  static std::vector<std::string> recordBytes() {
    db::Table& t = *kvor::workAreas().tableIn(170);
    // The file is read past the table object, so changes still buffered must reach it first.
    t.flush();
    std::ifstream in(os::hostPath(t.path()).value, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), {});
    // A DBF header stores its own length in bytes 8 and 9, low byte first: 0xC1 0x01 gives 0x01C1,
    // or 449. The cast to unsigned char keeps a byte above 0x7F from turning negative and spoiling
    // the sum.
    const size_t header = static_cast<unsigned char>(all[8]) | static_cast<unsigned char>(all[9]) << 8;
    const size_t length = t.layout().recordLength();
    std::vector<std::string> records;
    // Only whole records are taken, so a single end-of-file byte after the last one is left out.
    // Each piece starts with the record's deletion flag, so comparing pieces would show a deletion
    // too.
    for (size_t at = header; at + length <= all.size(); at += length)
      records.push_back(all.substr(at, length));
    return records;
  }
  // Answers the index-group question with the group, typed over what the field held.
  term::HeadlessBackend& group(const char* prefix) {
    constexpr int kCtrlY = 25;  // empties the field
    return script().untilScreenShows("Podaj grupę indeksów").key(kCtrlY).text(prefix).key(K_ENTER);
  }
  // Chooses an item of the operations menu, whose cursor starts on the second item.
  term::HeadlessBackend& operation(int item) {
    // Home comes first because the cursor starts on the second item; without it the Downs would
    // end one item too far. Items count from 1, so operation(5) presses Down four times.
    script().untilScreenShows("Globalna zmiana kodów").key(K_HOME);
    for (int i = 1; i < item; ++i) script().key(K_DOWN);
    return script().key(K_ENTER);
  }
};

// The cases share one open table and run in order: the record and FGRUPA that one case leaves are
// where the next begins, so they cannot be reordered or run alone.
TEST_F(GroupOperations, GroupQuestionPositionsOnTheGroupOrStays) {
  openGroups();
  struct Case {
    const char* name;
    const char* typed;  // nullptr: Esc
    bool answer;
    const char* group;  // FGRUPA afterwards
    uint32_t record;    // the price list's record afterwards
  };
  // AC moves from record 1 to AC1, record 4. A also fits AC1, so the record stays 4 instead of
  // going back to AB1. ZZ fits nothing and ends on 4 again. "B X" is cut to B and finds B1, record
  // 5, which Esc then leaves alone.
  const Case cases[] = {
      {"a group seeks its first product", "AC", true, "AC", 4},
      {"a group inside the current one stays", "A", true, "A", 4},
      {"a group nobody has goes back", "ZZ", true, "ZZ", 4},
      {"typed after a blank is cut", "B X", true, "B", 5},
      {"Esc keeps what was there, cut", nullptr, false, "B", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.typed)
      group(c.typed);
    else
      script().untilScreenShows("Podaj grupę indeksów").key(K_ESC);
    // True means that the question was confirmed, not that the group has products: ZZ gives true
    // as well.
    EXPECT_EQ(USTGRUPY(), c.answer);
    EXPECT_EQ(rt::Variables::get("FGRUPA").textOr(), c.group);
    EXPECT_EQ(kvor::workAreas().tableIn(170)->recNo(), c.record);
  }
}

TEST_F(GroupOperations, EscAtTheGroupQuestionRunsNothing) {
  openGroups();
  // One snapshot serves all three operations, as none of them may change a byte. Each asks the
  // group question itself and so needs its own Esc.
  const std::vector<std::string> before = recordBytes();
  script().untilScreenShows("Podaj grupę indeksów").key(K_ESC);
  OPER_GRUPA();
  script().untilScreenShows("Podaj grupę indeksów").key(K_ESC);
  PRZELICZ_GR();
  script().untilScreenShows("Podaj grupę indeksów").key(K_ESC);
  PRZEN_TARYSUG();
  EXPECT_EQ(recordBytes(), before);
}

// The menu's screen is kept with its title on it; the title must not come back with the screen.
TEST_F(GroupOperations, TheTitleGoesWithTheMenu) {
  openGroups();
  group("AB");
  script().untilScreenShows("Globalna zmiana kodów").key(K_ESC);
  OPER_GRUPA();
  EXPECT_EQ(script().rowText(0).find("Operacje na grupie"), std::string::npos) << script().rowText(0);
}

TEST_F(GroupOperations, PriceListGroupsFromThreeCharactersOfTheIndexesOfGroupAB) {
  openGroups();
  group("AB");
  operation(5).untilScreenShows("Podaj ilość znaków grupy").text("3").key(K_ENTER);
  script().untilScreenShows("Czy kontynuować?").key(K_ENTER);
  // The first Esc closes the result and the second leaves the operations menu, which comes back
  // after an operation; OPER_GRUPA returns only then.
  script().untilScreenShows("Zmienione: 3").key(K_ESC).key(K_ESC);
  OPER_GRUPA();
  // ABC9 is the one index in the group longer than three characters, so it alone shows the cut, to
  // ABC. AC1 and B1 lie outside AB and keep X1.
  const std::pair<const char*, const char*> expected[] = {
      {"AB1", "AB1"}, {"AB2", "AB2"}, {"ABC9", "ABC"}, {"AC1", "X1"}, {"B1", "X1"}};
  for (const auto& [index, group] : expected) {
    SCOPED_TRACE(index);
    EXPECT_EQ(text(index, "CENNIK"), group);
    // A product given a new group also has its position set back, from 0007 to 0000.
    EXPECT_EQ(text(index, "CENNIKPOZ"), std::string(index).starts_with("AB") ? "0000" : "0007");
  }
}

TEST_F(GroupOperations, PriceListGroupLengthOutsideTheCodeOrARefusalWritesNothing) {
  openGroups();
  const std::vector<std::string> before = recordBytes();
  struct Case {
    const char* name;
    const char* typed;
    // True where the range message is expected; false where the length is accepted and the
    // question that follows is answered Nie.
    bool confirmed;
  };
  // 0 and 5 lie just outside the allowed 1 to 4. 3 is a valid length, so in the last case only the
  // answer Nie can prevent the write.
  const Case cases[] = {{"no characters", "0", true},
                        {"more than the group code holds", "5", true},
                        {"the question answered Nie", "3", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    group("AB");
    operation(5).untilScreenShows("Podaj ilość znaków grupy").text(c.typed).key(K_ENTER);
    if (c.confirmed) {
      // Enter closes the message and Esc gives up the entry, which leads back to the operations
      // menu.
      script().untilScreenShows("Podaj liczbę od 1 do 4").key(K_ENTER).key(K_ESC);
    } else {
      // The cursor starts on Tak, so Right is needed before Enter to choose Nie.
      script().untilScreenShows("Czy kontynuować?").key(K_RIGHT).key(K_ENTER);
    }
    script().untilScreenShows("Globalna zmiana kodów").key(K_ESC);
    OPER_GRUPA();
    EXPECT_EQ(recordBytes(), before);
  }
}

TEST_F(GroupOperations, GlobalChangeOfTheVatCodeWritesOnlyKVatOfTheGroup) {
  openGroups();
  const std::vector<std::string> before = recordBytes();
  db::Table& t = *kvor::workAreas().tableIn(170);
  const int vat = t.fieldIndex("K_VAT");
  // The offset is used directly on the pieces cut by recordBytes, so it has to count from the
  // start of the record, deletion flag included.
  const size_t at = t.layout().offset(static_cast<size_t>(vat));
  const size_t width = static_cast<size_t>(t.layout().fields()[static_cast<size_t>(vat)].len);
  group("AB");
  operation(1).untilScreenShows("Zapis Kodów dla grupy");
  // Six Ups bring the form's cursor to the VAT code. After the entry, five Downs and Enter start
  // the change.
  for (int i = 0; i < 6; ++i) script().key(term::K_UP);
  script().key(K_ENTER).text("08").key(K_ENTER);
  for (int i = 0; i < 5; ++i) script().key(K_DOWN);
  script().key(K_ENTER).untilScreenShows("Zmienione: 3").key(K_ESC).key(K_ESC);
  OPER_GRUPA();
  const std::vector<std::string> after = recordBytes();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(kIndexes[i]);
    const bool inGroup = std::string(kIndexes[i]).starts_with("AB");
    EXPECT_EQ(after[i].substr(at, width), inGroup ? "08" : "23");
    // The old code is put back into a copy of the new record; if the copy then equals the old
    // record, no other byte has changed. Outside the group this replaces 23 with 23, so the whole
    // record is compared as it is.
    std::string unchanged = after[i];
    unchanged.replace(at, width, before[i].substr(at, width));
    EXPECT_EQ(unchanged, before[i]);
  }
}

TEST_F(GroupOperations, GlobalChangeRefusesAnUnknownCodeAndAnEmptyChoice) {
  openGroups();
  const std::vector<std::string> before = recordBytes();
  group("AB");
  operation(1).untilScreenShows("Zapis Kodów dla grupy");
  for (int i = 0; i < 6; ++i) script().key(term::K_UP);
  // V77 is no code: refused; the form lets the field go on its second Enter, and the code is
  // refused once more.
  script().key(K_ENTER).text("77").key(K_ENTER).untilScreenShows("Brak kodu V77").key(K_ENTER).key(K_ENTER);
  script().untilScreenShows("Brak kodu V77").key(K_ENTER);
  for (int i = 0; i < 5; ++i) script().key(K_DOWN);
  // The refused 77 is not kept as a choice, so starting the change finds no code to write and says
  // so.
  script().key(K_ENTER).untilScreenShows("Nie wybrano kodów do zmiany").key(K_ENTER);
  script().untilScreenShows("Zapis Kodów dla grupy").key(K_ESC);
  script().untilScreenShows("Globalna zmiana kodów").key(K_ESC);
  OPER_GRUPA();
  EXPECT_EQ(recordBytes(), before);
}

TEST_F(GroupOperations, SuggestedPricesMoveToTheSalePricesOfEachKindOfList) {
  // 12.50 with VAT 23 %: gross 15.375 rounds up to 15.38; net 10.1626 to 10.16.
  openGroups({{"AB1", {{"CENA_SUG", rt::Value(12.5, 2)}}},
              {"AB2", {{"CENA_SUG", rt::Value(100.0, 2)}, {"K_VAT", rt::Value("08")}}}});
  struct Case {
    const char* name;
    bool retail, gross;
    const char* grossField;
    const char* netField;
    double ab1Gross, ab1Net, ab2Gross, ab2Net;
  };
  // The suggested price goes unchanged to the gross or the net field, and the other one is worked
  // out with the product's own VAT. AB2 has 8 %: 100 as gross gives net 100 / 1.08 = 92.59, and
  // 100 as net gives gross 108.
  const Case cases[] = {
      {"gross retail", true, true, "CENAD", "CENADB", 12.5, 10.16, 100, 92.59},
      {"gross wholesale", false, true, "CENAH", "CENAHB", 12.5, 10.16, 100, 92.59},
      {"net retail", true, false, "CENAD", "CENADB", 15.38, 12.5, 108, 100},
      {"net wholesale", false, false, "CENAH", "CENAHB", 15.38, 12.5, 108, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All four prices are set to 1 before each case, so a result of the case before cannot pass
    // for a new one, and the pair that must stay untouched has a known value.
    for (const char* field : {"CENAD", "CENADB", "CENAH", "CENAHB"})
      for (const char* index : {"AB1", "AB2"}) {
        db::Table& t = *kvor::workAreas().tableIn(170);
        t.goTo(std::string(index) == "AB1" ? 1 : 2);
        // The table is shared with other processes, so the record is locked before it is written.
        ASSERT_TRUE(t.lockRecord(t.recNo()));
        t.put(t.fieldIndex(field), rt::Value(1.0, 2));
        t.unlockAll();
      }
    // MEMCZYD chooses the retail or the wholesale pair and MEMCZYP says whether the list is gross.
    // PRZENTARYSUG takes the group from FGRUPA, while PRZEN_TARYSUG asks for it first.
    rt::Variables::assign("MEMCZYD", rt::Value(c.retail));
    rt::Variables::assign("MEMCZYP", rt::Value(c.gross));
    rt::Variables::assign("FGRUPA", rt::Value("AB"));
    // The count covers the whole group: ABC9 is among the three although it was given no suggested
    // price.
    script().untilScreenShows("Czy na pewno chcesz").key(K_ENTER).untilScreenShows("Zmienione: 3");
    PRZENTARYSUG();
    EXPECT_DOUBLE_EQ(amount("AB1", c.grossField), c.ab1Gross);
    EXPECT_DOUBLE_EQ(amount("AB1", c.netField), c.ab1Net);
    EXPECT_DOUBLE_EQ(amount("AB2", c.grossField), c.ab2Gross);
    EXPECT_DOUBLE_EQ(amount("AB2", c.netField), c.ab2Net);
    // The other list's pair is not touched.
    EXPECT_DOUBLE_EQ(amount("AB1", c.retail ? "CENAH" : "CENAD"), 1);
    EXPECT_DOUBLE_EQ(amount("AB1", c.retail ? "CENAHB" : "CENADB"), 1);
    EXPECT_DOUBLE_EQ(amount("AC1", c.grossField), 0);
  }
}

TEST_F(GroupOperations, SuggestedPricesStayWhenTheQuestionIsAnsweredNie) {
  openGroups({{"AB1", {{"CENA_SUG", rt::Value(12.5, 2)}}}});
  rt::Variables::assign("FGRUPA", rt::Value("AB"));
  script().untilScreenShows("Czy na pewno chcesz").key(K_RIGHT).key(K_ENTER);
  PRZENTARYSUG();
  EXPECT_DOUBLE_EQ(amount("AB1", "CENAD"), 0);
}

TEST_F(GroupOperations, RoundingSkipsAHeldRecordReportsItAndRoundsTheOthers) {
  // Levels: .99 endings, prices ending in 9.00, and none (the record is written back as it was).
  openGroups({{"AB1", {{"ZAO", rt::Value(0.99, 2)}, {"CENAD", rt::Value(12.34, 2)}}},
              {"AB2", {{"ZAO", rt::Value(0.99, 2)}, {"CENAD", rt::Value(20.5, 2)}}},
              {"ABC9", {{"ZAO", rt::Value(9.0, 2)}, {"CENAD", rt::Value(123.45, 2)}}},
              {"AC1", {{"ZAO", rt::Value(0.0, 2)}, {"CENAD", rt::Value(7.77, 2)}}}});
  kvor_test::Holder other = holdRecord(2);
  ASSERT_TRUE(other.taken());
  rt::Variables::assign("FGRUPA", rt::Value("A"));
  // The run stops at AB2 with a message that names it and goes on after Enter. The final counts
  // put AB2 among the held records and AC1 among the changed ones, because AC1 is written back
  // even though its price stays 7.77.
  script().untilScreenShows("Brak dostępu do rekordu").untilScreenShows("indeks:AB2").key(K_ENTER);
  script().untilScreenShows("Zmienione: 3").untilScreenShows("zajęte przez inne stanowisko): 1");
  ZAOGR();
  other.release();
  struct Expected {
    const char* index;
    double gross, net;
  };
  // With ending .99 the price 12.34 becomes 11.99, and with 9.00 the price 123.45 becomes 119. The
  // net follows from the rounded gross: 11.99 / 1.23 = 9.75 and 119 / 1.23 = 96.75. AC1 has no
  // level, so its net is not worked out and stays 0, as does that of the held AB2.
  const Expected expected[] = {
      {"AB1", 11.99, 9.75}, {"AB2", 20.5, 0}, {"ABC9", 119, 96.75}, {"AC1", 7.77, 0}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.index);
    EXPECT_DOUBLE_EQ(amount(e.index, "CENAD"), e.gross);
    EXPECT_DOUBLE_EQ(amount(e.index, "CENADB"), e.net);
  }
}

TEST_F(GroupOperations, EscDuringARunCountsTheRecordsLeft) {
  openGroups();
  rt::Variables::assign("FGRUPA", rt::Value(""));
  // Esc comes once the second product is shown: the first two are changed, the other three left.
  // Each product takes longer than a progress interval, so each is shown.
  script().untilScreenShows("AB2").key(K_ESC).untilScreenShows("Niezmienione po przerwaniu (Esc): 3");
  script().untilScreenShows("Przerwano");
  GroupCounts counts = ZMGR(
      [this](db::Table& t) {
        t.put(t.fieldIndex("CENNIKPOZ"), rt::Value("0001"));
        clock_->advance(2 * kvor::ProgressPace::kInterval);
      },
      "", "test");
  // Changed, left and locked add up to the five products, so none is lost from the counts. The
  // product on screen when Esc arrives is still finished.
  EXPECT_EQ(counts.changed, 2);
  EXPECT_EQ(counts.left, 3);
  EXPECT_EQ(counts.locked, 0);
  // The comparison is by character: C sorts after 2, so ABC9 lies behind AB2 and belongs to those
  // left.
  for (const char* index : kIndexes)
    EXPECT_EQ(text(index, "CENNIKPOZ"), std::string(index) <= "AB2" ? "0001" : "0007") << index;
}

TEST_F(GroupOperations, ChangeOfAGroupSkipsAHeldRecordAndGoesOn) {
  openGroups();
  kvor_test::Holder other = holdRecord(1);
  ASSERT_TRUE(other.taken());
  script().untilScreenShows("Zmienione: 2");
  // The change itself takes no lock. ZMGR does that before calling it, and a record it cannot lock
  // is counted and passed over without the change.
  GroupCounts counts =
      ZMGR([](db::Table& t) { t.put(t.fieldIndex("CENNIKPOZ"), rt::Value("0001")); }, "AB", "test");
  other.release();
  EXPECT_EQ(counts.changed, 2);
  EXPECT_EQ(counts.locked, 1);
  EXPECT_EQ(text("AB1", "CENNIKPOZ"), "0007");
  // ABC9 is the last product of the group and AC1 the first one behind it, so these two checks
  // mark where the walk ends.
  EXPECT_EQ(text("ABC9", "CENNIKPOZ"), "0001");
  EXPECT_EQ(text("AC1", "CENNIKPOZ"), "0007");
}

TEST_F(GroupOperations, GroupRecalculationFromItsKeyRecalculatesOnlyTheGroup) {
  openGroups();
  group("AB").untilScreenShows("Przeliczone i zapisane: 3");
  PRZELICZ_GR();
  // 100 × 1: duty 10, import tax 5.50, transport 0, other 3: 118.50; net 148.13, gross 182.20.
  EXPECT_DOUBLE_EQ(amount("AB1", "CENAZA"), 118.5);
  // The gross is taken from the rounded net: 148.13 × 1.23 = 182.1999, stored as 182.20. The
  // unrounded 148.125 would give 182.19.
  EXPECT_DOUBLE_EQ(amount("ABC9", "CENA_SUG"), 182.2);
  EXPECT_DOUBLE_EQ(amount("AC1", "CENA_SUG"), 0);
  EXPECT_EQ(kvor::workAreas().tableIn(170)->recNo(), 1u);
}

TEST_F(GroupOperations, GroupRecalculationSkipsACurrencyWithoutARate) {
  // AB2 in a currency the currencies table does not hold, AB1 with none (the base currency).
  openGroups({{"AB2",
               {{"WALUTA", rt::Value("GBP")},
                {"CENA_WAL", rt::Value(5.2, 2)},
                {"KURS", rt::Value(5, 8)},
                {"CENA_ZL", rt::Value(26.0, 2)}}},
              {"AB1", {{"WALUTA", rt::Value("")}}}});
  group("AB").untilScreenShows("Pominięte (brak kursu waluty): 1");
  script().untilScreenShows("Przeliczone i zapisane: 2");
  PRZELICZ_GR();
  // A skipped product keeps its old rate and its price 5.20 × 5 = 26.00, and gets no suggested
  // price.
  EXPECT_DOUBLE_EQ(amount("AB2", "KURS"), 5);
  EXPECT_DOUBLE_EQ(amount("AB2", "CENA_ZL"), 26);
  EXPECT_DOUBLE_EQ(amount("AB2", "CENA_SUG"), 0);
  // An empty currency gets rate 1, so AB1 reaches the same 182.20 as a product in ZLN.
  EXPECT_DOUBLE_EQ(amount("AB1", "KURS"), 1);
  EXPECT_DOUBLE_EQ(amount("AB1", "CENA_SUG"), 182.2);
}

TEST_F(GroupOperations, AKillDuringARunLeavesEachRecordWholeAndNoneHeld) {
  openGroups();
  // The run is killed on the second record's first write to the index of the price-list groups
  // after a write to the table: between the record and its index.
  kvor::workAreas().closeAllExcept({});
  // The tables were closed before the fork, so the child works on files it opens itself and the
  // parent later sees only what the child left on disk.
  const pid_t child = fork();
  if (child == 0) {
    // The child leaves with _exit so that it does not run the test program's own cleanup. The
    // codes 4 and 5 tell a failed open from a run that was never killed.
    if (!kvor::KVOROPEN(170, "CE", "OHP")) _exit(4);
    int begun = 0, tableWrites = 0, tableWritesWhenSecondBegan = -1;
    os::setFaultHook([&](os::FaultPoint point, const std::string& host) {
      if (point != os::FaultPoint::Write) return 0;
      const std::string name = rt::UPPER(host);
      if (name.ends_with("CE.DBF")) ++tableWrites;
      // If one table write was counted when the second record began, the kill waits for the count
      // to reach 2 and then for the next write to CEC.NTX. Index writes that belong to the first
      // record therefore do not trigger it, and -1 keeps the condition off until the second record
      // begins.
      if (tableWritesWhenSecondBegan >= 0 && tableWrites > tableWritesWhenSecondBegan &&
          name.ends_with("CEC.NTX"))
        raise(SIGKILL);
      return 0;
    });
    ZMGR(
        [&](db::Table& t) {
          // ZMGR calls this once for each record it has locked, so the second call marks the start
          // of the second record.
          if (++begun == 2) tableWritesWhenSecondBegan = tableWrites;
          t.put(t.fieldIndex("CENNIK"), rt::Value("NOWA"));
          t.put(t.fieldIndex("CENNIKPOZ"), rt::Value("0000"));
        },
        "AB", "test");
    _exit(5);  // not reached: the run dies inside its second record
  }
  ASSERT_GT(child, 0);
  // -1 stands for a child that did not exit by itself, which rules out codes 4 and 5.
  ASSERT_EQ(kvor_test::waitChild(child), -1);
  ASSERT_TRUE(kvor::KVOROPEN(170, "CE", "OHP"));
  db::Table* t = kvor::workAreas().tableIn(170);
  ASSERT_TRUE(t);
  for (uint32_t r = 1; r <= t->recCount(); ++r) {
    SCOPED_TRACE(kIndexes[r - 1]);
    t->goTo(r);
    // Both fields are compared as one text, so a half-written record such as NOWA/0007 fails.
    // Record 1 was finished, record 2 may be wholly old or wholly new, and the later ones were not
    // begun.
    const std::string pair = rt::TRIM(t->get(t->fieldIndex("CENNIK")).textOr()) + "/" +
                             std::string(t->get(t->fieldIndex("CENNIKPOZ")).textOr());
    if (r == 1)
      EXPECT_EQ(pair, "NOWA/0000");
    else if (r == 2)
      EXPECT_TRUE(pair == "NOWA/0000" || pair == "X1/0007") << pair;
    else
      EXPECT_EQ(pair, "X1/0007");
    // The killed run holds nothing.
    EXPECT_TRUE(t->lockRecord(r));
  }
  t->unlockAll();
}

}  // namespace
}  // namespace tary
