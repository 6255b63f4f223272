/*
 * Checks listing, closing, restoring and adding indexes, and saving a position, on one table of
 * four records in work area 30. The records are stored as D, A, C, B with prices 4, 3, 1, 2, so
 * each order reads differently: DACB unsorted, ABCD by code and CBAD by price. The tests read the
 * letters through the controlling order to see which index is in force and which records it holds.
 */
#include "kvor/data/index_helpers.h"

#include <gtest/gtest.h>

#include "data_fixture.h"
#include "kvor/data/area_position.h"
#include "rt/strings.h"

namespace kvor {
namespace {

class IndexHelpers : public testing::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    makeTable("DEMO.DBF", {{"CODE", 'C', 5, 0}, {"PRICE", 'N', 10, 2}, {"NOTE", 'M', 10, 0}},
              {{rt::Value("D"), rt::Value(4.0, 2)},
               {rt::Value("A"), rt::Value(3.0, 2)},
               {rt::Value("C"), rt::Value(1.0, 2)},
               {rt::Value("B"), rt::Value(2.0, 2)}});
    TableDefinition d = demo();
    // The second index goes into a local copy of the definition and is opened together with the
    // table.
    d.indexes.push_back({"DEMOP.NTX", "STR(FIELD->PRICE,10,2)"});
    ASSERT_TRUE(DBFOPEN(d, "E"));
  }
  // Addresses the area by number, so it still works when a test has selected another area.
  db::Table& table() { return *workAreas().tableIn(30); }
  // The CODE values in the controlling order from the top.
  std::string walk() {
    std::string out;
    // Leaves the table at its end, so a test that needs a current record must move to it
    // afterwards.
    for (table().goTop(); !table().eof(); table().skip(1))
      out += rt::Value(table().get(0)).text().substr(0, 1);
    return out;
  }
};

TEST_F(IndexHelpers, ListPutBackAndCloseOne) {
  rt::ArrayRef open = INFOIND();
  ASSERT_EQ(open->size(), 2u);
  EXPECT_TRUE(open->at(1).text().ends_with("\\DATA\\DEMO.NTX"));
  EXPECT_EQ(walk(), "ABCD");
  // The index is named in upper case and without its four-character ".NTX". It is closed, but its
  // file stays on disk.
  DELINDEX(rt::UPPER(open->at(1).text()).substr(0, open->at(1).text().size() - 4));
  EXPECT_EQ(LASTINDEX(), 1);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/DATA/DEMO.NTX"));
  EXPECT_FALSE(RESTIND(rt::Value("not a list")));
  // The list was read before the closing, so it brings back both indexes.
  ASSERT_TRUE(RESTIND(rt::Value(open)));
  EXPECT_EQ(LASTINDEX(), 2);
  EXPECT_EQ(walk(), "ABCD");
}

TEST_F(IndexHelpers, AddIndexWithAConditionControlsAfterTheOthers) {
  ConditionalIndex ix;
  ix.file = "\\DATA\\TMP.NTX";
  ix.key = "FIELD->CODE";
  // The condition drops C, whose price is 1, and descending order turns the remaining A, B, D into
  // DBA.
  ix.forText = "FIELD->PRICE>1";
  ix.descending = true;
  ASSERT_TRUE(ADDINDEX(ix));
  EXPECT_EQ(LASTINDEX(), 3);
  EXPECT_EQ(workAreas().orders(30).order(), 3u);
  EXPECT_EQ(walk(), "DBA");
  EXPECT_EQ(workAreas().orders(30).forText(3), "FIELD->PRICE>1");
}

TEST_F(IndexHelpers, ConditionalIndexFromTheCurrentRecordWhileItHolds) {
  // The scope runs in record order from the current record: records 2 (A) and 3 (C), which ends it.
  workAreas().orders(30).setOrder(0);
  table().goTo(2);
  ConditionalIndex ix;
  ix.file = "\\DATA\\TMP.NTX";
  ix.key = "FIELD->CODE";
  ix.whileText = "FIELD->CODE<\"C\"";
  ASSERT_TRUE(CRTINDEX(ix));
  // Unlike ADDINDEX, this leaves the new index as the only open one.
  EXPECT_EQ(LASTINDEX(), 1);
  EXPECT_EQ(walk(), "A");
  table().goTo(1);
  // The old condition would end the scope at once, as record 1 holds D. Three records from there
  // are D, A and C, so B in record 4 is left out.
  ix.whileText.clear();
  ix.next = 3;
  ASSERT_TRUE(CRTINDEX(ix));
  EXPECT_EQ(walk(), "ACD");
}

TEST_F(IndexHelpers, AFailedAddPutsBackIndexesAndPosition) {
  // Order 2 and record 3 are not where a fresh opening would stand, so finding them again shows
  // that they were restored.
  workAreas().orders(30).setOrder(2);
  table().goTo(3);
  ConditionalIndex ix;
  ix.file = "\\DATA\\TMP.NTX";
  ix.key = "NOSUCHFUNCTION(FIELD->CODE)";
  term::HeadlessBackend& screen = headless();
  // The key is queued beforehand because the message waits for it; no pending steps afterwards
  // means it was used.
  screen.key(27);  // closes the message about the failed index
  EXPECT_FALSE(ADDINDEX(ix));
  EXPECT_EQ(screen.pendingSteps(), 0u);
  EXPECT_EQ(LASTINDEX(), 2);
  EXPECT_EQ(workAreas().orders(30).order(), 2u);
  EXPECT_EQ(table().recNo(), 3u);
}

TEST_F(IndexHelpers, SavedPositionComesBackInsideItsArea) {
  workAreas().orders(30).setOrder(2);
  table().goTo(2);
  rt::ArrayRef saved = SAREA();
  EXPECT_EQ(saved->at(1).num(), 30);
  EXPECT_EQ(saved->at(2).num(), 2);
  EXPECT_EQ(saved->at(3).num(), 2);
  workAreas().orders(30).setOrder(1);
  table().goTo(4);
  workAreas().select(40);
  RAREA(rt::Value(saved));
  EXPECT_EQ(workAreas().selected(), 40);  // the area is not selected
  EXPECT_EQ(table().recNo(), 2u);
  EXPECT_EQ(workAreas().orders(30).order(), 2u);
  // An order number without an index keeps the order but still moves to the record.
  saved->at(3) = rt::Value(9);
  // The second element is the record number and the third the order number.
  saved->at(2) = rt::Value(1);
  workAreas().orders(30).setOrder(1);
  RAREA(rt::Value(saved));
  EXPECT_EQ(table().recNo(), 1u);
  EXPECT_EQ(workAreas().orders(30).order(), 1u);
}

}  // namespace
}  // namespace kvor
