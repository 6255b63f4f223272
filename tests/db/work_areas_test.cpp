/*
 * Drives numbered work areas over real table files and checks what aliases, selection, filters,
 * relations and structure copies do to them. The fixture builds a four-record parent and a
 * three-record child, and registers its own area set with the expression evaluator, so text
 * expressions and direct calls see the same open tables. Opening a table in an area also selects
 * it, so the order of the opening calls decides which area the later unqualified calls act on.
 */
#include "db/work_areas.h"

#include <gtest/gtest.h>

#include "db/table_ops.h"
#include "db_fixture.h"
#include "rt/expression.h"

namespace db {
namespace {

using testing::DbTest;

class WorkAreasTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // The earlier accessor is kept and put back in TearDown, so the evaluator is not left pointing
    // at a destroyed fixture.
    previous_ = rt::installFieldAccess(&areas_);
    Table::create("PARENT.DBF", {{"ID", 'N', 4, 0}, {"CHILD", 'N', 4, 0}, {"NAME", 'C', 6, 0}});
    Table::create("CHILD.DBF", {{"CODE", 'C', 3, 0}});
    auto p = Table::open("PARENT.DBF", {.shared = false});
    // These values serve as record numbers in CHILD.DBF; 9 lies past its three records, giving
    // parent 3 no match.
    const int kids[] = {3, 1, 9, 2};
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(p->appendBlank());
      p->put(0, rt::Value(i + 1));
      p->put(1, rt::Value(kids[i]));
      p->put(2, rt::Value("p" + std::to_string(i + 1)));
    }
    p->close();
    auto c = Table::open("CHILD.DBF", {.shared = false});
    for (const char* code : {"AAA", "BBB", "CCC"}) {
      EXPECT_TRUE(c->appendBlank());
      c->put(0, rt::Value(code));
    }
    c->close();
  }
  void TearDown() override {
    areas_.closeAllExcept();
    rt::installFieldAccess(previous_);
    DbTest::TearDown();
  }
  WorkAreas areas_;
  rt::FieldAccess* previous_ = nullptr;
};

TEST_F(WorkAreasTest, AliasesSelectAndClose) {
  ASSERT_TRUE(areas_.use(3, "PARENT.DBF"));
  ASSERT_TRUE(areas_.use(7, "CHILD.DBF", "kid"));
  EXPECT_EQ(areas_.selected(), 7);
  EXPECT_EQ(areas_.alias(3), "PARENT");
  EXPECT_EQ(areas_.aliasArea("Kid"), 7);
  // select returns the area that was selected before the call, hence 7 here and 3 on the next
  // line.
  EXPECT_EQ(areas_.select("parent"), 7);
  EXPECT_EQ(areas_.selected(), 3);
  EXPECT_EQ(areas_.field("KID", "code").text(), "AAA");
  EXPECT_EQ(failureCode([&] { areas_.select("NOPE"); }), int(rt::ErrorCode::NoAlias));
  EXPECT_EQ(failureCode([&] { areas_.field("KID", "NOPE"); }), int(rt::ErrorCode::NoVar));
  EXPECT_EQ(failureCode([&] { (void)areas_.use(9, "CHILD.DBF", "PARENT"); }), int(rt::ErrorCode::DupAlias));
  EXPECT_EQ(failureCode([&] { areas_.select(256); }), int(rt::ErrorCode::Arg));
  uint64_t stamp = areas_.areaStamp();
  areas_.select(7);
  EXPECT_NE(areas_.areaStamp(), stamp);
  // An empty area may be selected, unlike the out-of-range 256 above; its stamp is 0.
  areas_.select(200);
  EXPECT_EQ(areas_.areaStamp(), 0u);
  EXPECT_FALSE(areas_.used());
  ASSERT_TRUE(areas_.use(1, "CHILD.DBF", "ONE"));
  areas_.closeAllExcept({1, 3});
  EXPECT_TRUE(areas_.used(1));
  EXPECT_TRUE(areas_.used(3));
  EXPECT_FALSE(areas_.used(7));
  ASSERT_TRUE(areas_.use(3, "CHILD.DBF", "AGAIN"));  // the area's table is replaced
  EXPECT_EQ(areas_.alias(3), "AGAIN");
  // The replaced table's alias goes with it, and 0 means that no area has the name.
  EXPECT_EQ(areas_.aliasArea("PARENT"), 0);
}

TEST_F(WorkAreasTest, BareNamesInExpressionsReadTheSelectedArea) {
  ASSERT_TRUE(areas_.use(1, "PARENT.DBF"));
  ASSERT_TRUE(areas_.use(2, "CHILD.DBF"));
  areas_.select(1);
  areas_.current().goTo(2);
  EXPECT_EQ(rt::evalText("ID * 10").num(), 20);
  EXPECT_EQ(rt::evalText("CHILD->CODE").text(), "AAA");
  areas_.select(2);
  EXPECT_EQ(rt::evalText("CODE").text(), "AAA");
}

TEST_F(WorkAreasTest, FilterCompiledFromText) {
  ASSERT_TRUE(areas_.use(1, "PARENT.DBF"));
  // CHILD holds 3, 1, 9, 2, so only records 1 and 3 pass.
  areas_.setFilter("CHILD > 2");
  EXPECT_EQ(areas_.filterText(), "CHILD > 2");
  Table& t = areas_.current();
  t.goTop();
  EXPECT_EQ(t.get(0).num(), 1);
  t.skip(1);
  EXPECT_EQ(t.get(0).num(), 3);
  t.skip(1);
  EXPECT_TRUE(t.eof());
  EXPECT_NE(failureCode([&] { areas_.setFilter("CHILD >"); }), 0);
  areas_.setFilter("");
  t.goTop();
  // With no filter, three steps from record 1 reach record 4, which the filter had hidden.
  t.skip(3);
  EXPECT_EQ(t.get(0).num(), 4);
}

TEST_F(WorkAreasTest, RelationMovesTheChild) {
  // The child is opened first so that the parent ends up selected, since setRelation starts from
  // the selected area.
  ASSERT_TRUE(areas_.use(2, "CHILD.DBF"));
  ASSERT_TRUE(areas_.use(1, "PARENT.DBF"));
  areas_.setRelation(2, "CHILD");
  EXPECT_EQ(areas_.relationText(), "CHILD");
  Table& parent = areas_.current();
  Table& child = *areas_.tableIn(2);
  struct Step {
    uint32_t parentRecord;
    // Parent 2 has CHILD 1, so the child goes to record 1, "AAA". Step 5 is past the parent's last
    // record, which sends the child to its end too.
    const char* code;  // nullptr: child at its end
  } steps[] = {{1, "CCC"}, {2, "AAA"}, {3, nullptr}, {4, "BBB"}, {5, nullptr}};
  for (const Step& s : steps) {
    parent.goTo(s.parentRecord);
    if (s.code) {
      EXPECT_EQ(child.get(0).text(), s.code) << s.parentRecord;
    } else {
      EXPECT_TRUE(child.eof()) << s.parentRecord;
    }
  }
  areas_.close(2);
  EXPECT_EQ(areas_.relationText(1), "");
  // Moving the parent must still work once its child is closed.
  parent.goTo(1);
}

TEST_F(WorkAreasTest, StructureCopyAndAppendFrom) {
  ASSERT_TRUE(areas_.use(1, "PARENT.DBF", {}, {.shared = false}));
  Table& p = areas_.current();
  rt::ArrayRef s = structureOf(p);
  ASSERT_EQ(s->size(), 3u);
  // Array elements count from 1: field 2 is CHILD, with its name at 1 and its width at 3.
  EXPECT_EQ(s->get(2).array()->get(1).text(), "CHILD");
  EXPECT_EQ(s->get(2).array()->get(3).num(), 4);
  p.goTo(2);
  p.markDeleted();
  p.commit();

  copyStructure(p, "COPY.DBF", {"NAME", "ID"});
  copyStructureExtended(p, "EXT.DBF");
  // Copied because p must not be used after its area is closed.
  const std::vector<FieldDesc> parentFields = p.layout().fields();
  areas_.close(1);  // opened exclusively, it would refuse the shared open of append-from
  auto ext = Table::open("EXT.DBF");
  ASSERT_EQ(ext->recCount(), 3u);
  ext->goTo(3);
  EXPECT_EQ(ext->get(0).text(), "NAME      ");
  EXPECT_EQ(ext->get(1).text(), "C");
  EXPECT_EQ(ext->get(2).num(), 6);

  auto copy = Table::open("COPY.DBF", {.shared = false});
  EXPECT_EQ(copy->layout().fields()[0].name, "NAME");
  // Deleted record 2 is left out, and values are matched by field name, since COPY.DBF puts NAME
  // before ID.
  EXPECT_EQ(appendFrom(*copy, "PARENT.DBF"), 3u);
  std::string names;
  for (copy->goTop(); !copy->eof(); copy->skip(1))
    names += copy->get(0).text() + std::to_string(int(copy->get(1).num())) + ";";
  EXPECT_EQ(names, "p1    1;p3    3;p4    4;");

  rt::ArrayRef bad = rt::Array::make();
  bad->add(rt::arrayOf({rt::Value("X"), rt::Value("N"), rt::Value(30), rt::Value(0)}));
  EXPECT_NE(failureCode([&] { createFromStructure("BAD.DBF", *bad); }), 0);
  createFromStructure("GOOD.DBF", *s);
  EXPECT_EQ(Table::open("GOOD.DBF")->layout().fields(), parentFields);
}

}  // namespace
}  // namespace db
