// The look-ups over the client table KL: the chosen code put into a field, typed text that only
// ever matches as a key prefix, and a missing client table; then the searches by code and by city
// and the current client taken, over the customers' table as the catalogue opens it.
#include "kvor/registers/client_lookups.h"

#include <gtest/gtest.h>

#include "kvor/data/catalogue.h"
#include "kvor/data/data_routines.h"
#include "kvor/data/opener.h"
#include "kvor/screen/bget.h"
#include "register_fixture.h"
#include "term/keys.h"

namespace kvor {
namespace {

// A field on row 20 from column 10 and the client table under KL, which a test opens.
class ClientFieldTest : public testing::RegisterTest {
 protected:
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
  // The client table on a client, in order 1.
  void goToClient(const std::string& c) {
    workAreas().select("KL");
    workAreas().orders().setOrder(1);
    ASSERT_TRUE(workAreas().orders().seek(rt::Value(c), false)) << c;
    workAreas().select(40);
  }
};

class ClientLookupTest : public ClientFieldTest {
 protected:
  void SetUp() override {
    ClientFieldTest::SetUp();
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

// The customers' table 33 made by the suite's other programs with only the fields these look-ups read,
// opened by number (the catalogue adds the rest and builds its indexes: order 1 by code, order 2 by
// city and code); the form's own table in area 40 stays the current one.
class CatalogueClientsTest : public ClientFieldTest {
 protected:
  void SetUp() override {
    ClientFieldTest::SetUp();
    registerDataRoutines();
    db::Table::create("\\DATA\\KLIENCI.DBF", {{"KLIENT", 'C', 15, 0}, {"MIASTO", 'C', 20, 0}});
    ASSERT_TRUE(KVOROPEN(kClients, {}, "AEP", nullptr, std::string("\\DATA\\")));
    ASSERT_EQ(workAreas().aliasArea("KL"), kClients);
    db::Table& t = *workAreas().tableIn(kClients);
    const char* rows[][2] = {{"ALFA", "WARSZAWA"},
                             {"ALBA", "GDANSK"},
                             {"BETA", "KRAKOW"},
                             {"GAMA", "KRAKOW"},
                             {"DELTA", "KATOWICE"}};
    for (const auto& row : rows) {
      ASSERT_TRUE(t.appendBlank());
      t.put(t.fieldIndex("KLIENT"), rt::Value(row[0]));
      t.put(t.fieldIndex("MIASTO"), rt::Value(row[1]));
      t.commit();
      t.unlockAll();
    }
    workAreas().select(40);
  }

  static std::string gap(int n) { return std::string(size_t(n), ' '); }

  static constexpr int kClients = 33;
};

TEST_F(CatalogueClientsTest, SearchByCodeOrByCityListsInItsOrderUnderItsHeadings) {
  using Search = bool (*)(ui::Get&);
  struct Case {
    const char* name;
    Search search;
    const char* value;
    std::vector<std::string> shown;  // waited for before the keys
    std::vector<int> keys;
    int exitAfter;
    const char* clientAfter;
  };
  // Headings and rows: the first field padded to its width (15 for KLIENT, 20 for MIASTO), a blank,
  // the second.
  const std::string byCode = "Klient" + gap(10) + "Miasto", byCity = "Miasto" + gap(15) + "Klient";
  const Case cases[] = {
      {"code: the list by code, one taken",
       SZUKKLKL,
       "AL",
       {"Rezultat wyszukiwania dla Klient AL", byCode, "ALBA" + gap(12) + "GDANSK",
        "ALFA" + gap(12) + "WARSZAWA"},
       {term::K_DOWN, term::K_ENTER},
       ui::kExitEscape,
       "ALFA"},
      {"code: one client taken at once", SZUKKLKL, "BE", {}, {}, ui::kExitEscape, "BETA"},
      {"code: a city is no code",
       SZUKKLKL,
       "KR",
       {"Brak danych dla podanego zakresu Klient KR"},
       {term::K_ENTER},
       ui::kExitNone,
       "DELTA"},
      {"city: the list by city then code, one taken",
       SZUKKLMI,
       "KR",
       {"Rezultat wyszukiwania dla Klient KR", byCity, "KRAKOW" + gap(15) + "BETA",
        "KRAKOW" + gap(15) + "GAMA"},
       {term::K_DOWN, term::K_ENTER},
       ui::kExitEscape,
       "GAMA"},
      {"city: one client taken at once", SZUKKLMI, "GD", {}, {}, ui::kExitEscape, "ALBA"},
      {"city: a code is no city",
       SZUKKLMI,
       "AL",
       {"Brak danych dla podanego zakresu Klient AL"},
       {term::K_ENTER},
       ui::kExitNone,
       "DELTA"},
      {"city: Esc leaves the client where it was",
       SZUKKLMI,
       "K",
       {byCity, "KATOWICE" + gap(13) + "DELTA"},
       {term::K_DOWN, term::K_ESC},
       ui::kExitNone,
       "DELTA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    goToClient("DELTA");
    std::string variable = c.value;
    BGetRef f = field(variable);
    f->exitState = ui::kExitEnter;
    for (const std::string& text : c.shown) script_->untilScreenShows(text);
    for (int k : c.keys) script_->key(k);
    EXPECT_TRUE(c.search(*f));
    EXPECT_EQ(f->exitState, c.exitAfter);
    EXPECT_EQ(client(), c.clientAfter);
    EXPECT_EQ(rt::TRIM(variable), c.value) << "a search leaves the field's value alone";
    EXPECT_EQ(workAreas().orders(kClients).order(), 1u) << "the client table's order is put back";
    EXPECT_EQ(workAreas().selected(), 40);
    EXPECT_EQ(script_->pendingSteps(), 0u);
    f->killFocus();
  }
}

TEST_F(CatalogueClientsTest, DefaultTakesTheCurrentClientOrLooksOneUpAndShowsTheField) {
  struct Case {
    const char* name;
    bool takeCurrent;
    const char* value;
    std::vector<int> keys;  // into the look-up list
    const char* after;
  };
  const Case cases[] = {
      {"the current client", true, "AL", {}, "GAMA"},
      {"the current client, whatever was typed", true, "", {}, "GAMA"},
      {"the look-up: one client", false, "BE", {}, "BETA"},
      {"the look-up: chosen in the list", false, "AL", {term::K_DOWN, term::K_ENTER}, "ALFA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    goToClient("GAMA");
    std::string variable = rt::PADR(c.value, 15);  // as wide as the code it takes
    BGetRef f = field(variable);
    f->display();
    if (!c.keys.empty()) script_->untilScreenShows("Klient" + gap(10) + "Miasto");
    for (int k : c.keys) script_->key(k);
    DEFAULTKL(*f, c.takeCurrent);
    EXPECT_EQ(rt::TRIM(variable), c.after);
    EXPECT_EQ(rt::TRIM(f->buffer()), c.after) << "the field being edited shows the code";
    EXPECT_EQ(cells(20, 10, 15), rt::PADR(c.after, 15)) << script_->rowText(20);
    EXPECT_EQ(workAreas().selected(), 40);
    EXPECT_EQ(script_->pendingSteps(), 0u);
    f->killFocus();
  }
}

}  // namespace
}  // namespace kvor
