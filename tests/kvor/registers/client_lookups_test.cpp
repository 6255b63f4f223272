// The look-ups over the client table KL: the chosen code put into a field, typed text that only
// ever matches as a key prefix, and a missing client table.
#include "kvor/registers/client_lookups.h"

#include <gtest/gtest.h>

#include "kvor/data/opener.h"
#include "kvor/screen/bget.h"
#include "register_fixture.h"
#include "term/keys.h"

namespace kvor {
namespace {

class ClientLookupTest : public testing::RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    // KLIENT narrower than its heading: the heading still takes 6 columns.
    makeTable("KL.DBF", {{"KLIENT", 'C', 4, 0}, {"MIASTO", 'C', 20, 0}},
              {{rt::Value("ALFA"), rt::Value("WARSZAWA")},
               {rt::Value("ALBA"), rt::Value("GDANSK")},
               {rt::Value("BETA"), rt::Value("KRAKOW")},
               {rt::Value("GAMA"), rt::Value("KRAKOW")},
               {rt::Value("X\"]'"), rt::Value("LODZ")}});
    TableDefinition d;
    d.number = 33;
    d.alias = "KL";
    d.directory = "\\DATA\\";
    d.dbf = "KL.DBF";
    d.indexes = {{"KL.NTX", "KLIENT"}, {"KLM.NTX", "MIASTO"}};
    d.fields = {{"KLIENT", 'C', 4, 0}, {"MIASTO", 'C', 20, 0}};
    ASSERT_TRUE(DBFOPEN(d));
    workAreas().select(40);  // the form's own table stays the current one
  }

  // A focused field over `variable` with the prompt "Klient".
  BGetRef field(std::string& variable) {
    BGetRef f = GETNEW(20, 10, rt::makeBlock([&variable](rt::Args& a) {
                         if (a.count() > 0) variable = a[0].text();
                         return rt::Value(variable);
                       }),
                       "KLIENT");
    GETCARGOPREPARE(*f, {}, rt::Value("Klient"));
    f->setFocus();
    return f;
  }
  std::string client() { return rt::TRIM(workAreas().field("KL", "KLIENT").textOr()); }
  void goToClient(const std::string& c) {
    workAreas().select("KL");
    workAreas().orders().setOrder(1);
    ASSERT_TRUE(workAreas().orders().seek(rt::Value(c), false));
    workAreas().select(40);
  }
};

TEST_F(ClientLookupTest, ListPutsTheChosenCodeIntoTheField) {
  struct Case {
    const char* value;
    std::vector<int> keys;  // into the list ({}: no list expected)
    bool taken;
    const char* after;  // the variable, trimmed
  };
  const Case cases[] = {
      {"AL", {term::K_DOWN, term::K_ENTER}, true, "ALFA"},
      {"BE", {}, true, "BETA"},  // one client: taken at once
      {"A", {term::K_ESC}, false, "A"},
      {"A' .or. .t.", {}, false, "A' .or. .t."},  // nothing begins so: field unchanged
      {"X\"", {}, true, "X\"]'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    goToClient("GAMA");
    std::string variable = c.value;
    BGetRef f = field(variable);
    if (!c.keys.empty()) script_->untilScreenShows("Klient Miasto");
    for (int k : c.keys) script_->key(k);
    EXPECT_EQ(SZUK_NKL(*f), c.taken);
    EXPECT_EQ(rt::TRIM(variable), c.after);
    EXPECT_EQ(workAreas().selected(), 40);
    EXPECT_EQ(script_->pendingSteps(), 0u);
    f->killFocus();
  }
}

TEST_F(ClientLookupTest, WithoutTheClientTableNothingIsListedOrTaken) {
  workAreas().close(workAreas().aliasArea("KL"));
  std::string variable = "AL";
  BGetRef f = field(variable);
  f->exitState = ui::kExitEnter;
  EXPECT_TRUE(SZUKKLKL(*f));
  EXPECT_TRUE(SZUKKLMI(*f));
  EXPECT_EQ(f->exitState, ui::kExitEnter);
  EXPECT_FALSE(SZUK_NKL(*f));
  DEFAULTKL(*f, true);
  DEFAULTKL(*f, false);
  EXPECT_EQ(variable, "AL");
  EXPECT_EQ(workAreas().selected(), 40);
  EXPECT_EQ(code(), "A01") << "the caller's table was not moved";
  f->killFocus();
}

}  // namespace
}  // namespace kvor
