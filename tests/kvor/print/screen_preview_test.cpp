#include <gtest/gtest.h>

#include "kvor/screen/draw.h"
#include "report_fixture.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

using testing::ReportTest;

std::vector<std::string> numbered(const std::string& prefix, int n) {
  std::vector<std::string> c;
  for (int i = 1; i <= n; ++i) {
    c.push_back(prefix + (i < 10 ? "0" : "") + std::to_string(i));
  }
  return c;
}

class PreviewTest : public ReportTest {
 protected:
  // ELINX draws the record's code at its row and notes "row:code"; ENAGX writes a heading.
  void definePreview() {
    define("ELINX", [this](rt::Args& a) {
      const int row = static_cast<int>(a[0].num());
      const std::string kod = rt::TRIM(workAreas().current().get(0).text());
      scr().put(row, 2, kod);
      drawn_.push_back(std::to_string(row) + ":" + kod);
      return rt::Value();
    });
    define("ENAGX", [](rt::Args&) {
      scr().put(4, 2, "NAGLOWEK");
      return rt::Value();
    });
  }
  void preview() {
    rt::Scope scope;
    scope.declare("NT", rt::Value("X"));
    EKRAN0();
  }
  // The rows and codes of a page drawn from the first code on.
  static std::vector<std::string> page(const std::vector<std::string>& codes, size_t first, size_t count,
                                       int row = 5) {
    std::vector<std::string> p;
    for (size_t i = first; i < first + count && i < codes.size(); ++i)
      p.push_back(std::to_string(row++) + ":" + codes[i]);
    return p;
  }
  static void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
  }
  std::vector<std::string> drawn_;
};

TEST_F(PreviewTest, PagesAndLinesMoveThroughTheTable) {
  const std::vector<std::string> codes = numbered("A", 25);
  openList(codes);
  definePreview();
  script_->untilScreenShows("Zakończ_przeglądanie")
      .key(term::K_PGDN)
      .key(term::K_PGUP)
      .key(term::K_DOWN)
      .key(term::K_UP)
      .key(term::K_UP)
      .untilScreenShows("Początek zbioru.")
      .key(' ')
      .key(term::K_END)
      .key(term::K_DOWN)
      .untilScreenShows("Koniec zbioru.")
      .key(' ')
      .key(term::K_HOME)
      .key(term::K_ESC);
  preview();
  std::vector<std::string> expected = page(codes, 0, 18);  // the first page
  append(expected, page(codes, 17, 18));                   // PgDn: the last record heads the next page
  append(expected, page(codes, 0, 18));                    // PgUp
  expected.push_back("22:A19");                            // Down
  expected.push_back("5:A01");                             // Up
  append(expected, page(codes, 7, 18));                    // End (the second Up is at the top)
  append(expected, page(codes, 0, 18));                    // Home (Down at the end draws nothing)
  EXPECT_EQ(drawn_, expected);
  EXPECT_TRUE(script_->shows("NAGLOWEK"));
  EXPECT_EQ(script_->rowText(5).substr(0, 5), "  A01");
  EXPECT_EQ(script_->rowText(22).substr(0, 5), "  A18");
  EXPECT_EQ(rt::cp852ToUtf8(std::string(1, script_->rowBytes(5)[79])), "│");
  EXPECT_EQ(rt::cp852ToUtf8(std::string(1, script_->rowBytes(22)[79])), "»");
}

TEST_F(PreviewTest, AnEmptyTableWarnsAtOnceThenOffersTheMenu) {
  openList({});
  definePreview();
  script_->untilScreenShows("Koniec zbioru.")
      .key(' ')
      .untilScreenShows("Zakończ_przeglądanie")
      .key(term::K_ESC);
  preview();
  EXPECT_TRUE(drawn_.empty());
}

TEST_F(PreviewTest, GroupComparesTheTypedValueInCode) {
  // Codes with a quote character: typed into the group, it must be a value, never expression text.
  openList({"A01", "Q\"1", "Q\"2", "Q'3", "R01"});
  definePreview();
  int groupHooks = 0;
  define("STARTGR", [&groupHooks](rt::Args&) {
    ++groupHooks;
    return rt::Value();
  });
  script_->untilScreenShows("Zakończ_przeglądanie")
      .key('g')
      .untilScreenShows("Podaj zakres pola KOD")
      .text("q\"")
      .key(term::K_ENTER)
      .untilScreenShows("Zakończ_przeglądanie")
      .key(term::K_ESC);
  preview();
  std::vector<std::string> expected = {"5:A01", "6:Q\"1", "7:Q\"2", "8:Q'3", "9:R01", "5:Q\"1", "6:Q\"2"};
  EXPECT_EQ(drawn_, expected);
  EXPECT_EQ(groupHooks, 1);
  // The filter describes itself with the value quoted, so that even read back as text it is a value.
  EXPECT_EQ(workAreas().filterText().substr(0, 6), "KOD = ");
  workAreas().setFilter("");
}

TEST_F(PreviewTest, SearchShowsAPageFromTheFoundRecord) {
  const std::vector<std::string> codes = numbered("A", 25);
  openList(codes);
  definePreview();
  script_->untilScreenShows("Zakończ_przeglądanie")
      .key('s')
      .untilScreenShows("Podaj wartość klucza KOD")
      .text("a20")
      .key(term::K_ENTER)
      .untilScreenShows("Zakończ_przeglądanie")
      .key('s')
      .untilScreenShows("Podaj wartość klucza KOD")
      .text("B")
      .key(term::K_ENTER)
      .untilScreenShows("Brak rekordu")
      .key(' ')  // the error signal's pause
      .key(term::K_ESC);
  preview();
  std::vector<std::string> expected = page(codes, 0, 18);
  append(expected, page(codes, 19, 18));
  EXPECT_EQ(drawn_, expected);
}

TEST_F(PreviewTest, StartHookCancelsWithoutEndHook) {
  openList(numbered("A", 3));
  definePreview();
  int ends = 0;
  define("STARTWYDR", [](rt::Args&) {
    rt::Variables::assign("TWYB", rt::Value("R"));
    return rt::Value();
  });
  define("ENDWYDR", [&ends](rt::Args&) {
    ++ends;
    return rt::Value();
  });
  preview();
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(ends, 0);
}

}  // namespace
}  // namespace kvor
