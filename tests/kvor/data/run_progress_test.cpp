// The progress windows of reorganising, reindexing and a conditional index: drawn at their pace on
// the program's clock, never once per record, and always ending on the whole run done.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data_fixture.h"
#include "kvor/data/index_helpers.h"
#include "kvor/data/table_rewrite.h"
#include "kvor/screen/progress.h"
#include "support/paced_drawing.h"

namespace kvor {
namespace {

class RunProgress : public testing::DataTest {
 protected:
  TableDefinition definition() {
    TableDefinition d = demo();
    d.fields = {{"CODE", 'C', 5, 0}};
    return d;
  }
  // DEMO.DBF with `records` records, open exclusively in its area.
  void open(int records) {
    std::vector<std::vector<rt::Value>> rows(static_cast<size_t>(records));
    for (int r = 0; r < records; ++r) rows[static_cast<size_t>(r)] = {rt::Value(std::to_string(records - r))};
    makeTable("DEMO.DBF", {{"CODE", 'C', 5, 0}}, rows);
    ASSERT_TRUE(DBFOPEN(definition(), "XE"));
  }
};

TEST_F(RunProgress, DrawnAtItsPaceAndEndingOnTheWholeRun) {
  struct Run {
    const char* title;
    std::function<bool()> run;
  };
  const Run runs[] = {
      {"Reorganizacja zbioru.",
       [&] {
         StructureComparison same;
         same.structure = {{"CODE", 'C', 5, 0}};
         return REGENERATE(30, "\\DATA\\DEMO.DBF", "\\DATA\\", same) == nullptr;
       }},
      {"Indeksowanie zbioru: ", [&] { return MAKEINDEX(30, definition(), "\\DATA\\DEMO.DBF") == nullptr; }},
      {"Indeksowanie bieżącego zbioru", [&] {
         ConditionalIndex conditional;
         conditional.file = "\\DATA\\WARUNEK.NTX";
         conditional.key = "FIELD->CODE";
         conditional.forText = "!EMPTY(CODE)";
         return CRTINDEX(conditional);
       }},
  };
  for (const Run& r : runs) {
    for (int records : {3, 100'000}) {
      // A clock standing still allows one draw at the start; one reading a thousandth of a second
      // later each time allows one per interval.
      for (double tick : {0.0, 0.001}) {
        SCOPED_TRACE(std::string(r.title) + " " + std::to_string(records) + " tick " + std::to_string(tick));
        auto clock = std::make_shared<kvor_test::TickingClock>(tick);
        os::installClock(clock);
        // The bar of the window, three rows below its title, at every picture holding the window.
        std::vector<std::string> bars;
        term::installTerminal(
            std::make_unique<kvor_test::PresentNotingBackend>([&](const term::HeadlessBackend& s) {
              for (int row = 0; row + 3 < 25; ++row)
                if (s.rowText(row).find(r.title) != std::string::npos) bars.push_back(s.rowText(row + 3));
            }));
        open(records);  // the opening builds the missing index under its own window
        bars.clear();
        const double start = clock->reading();
        ASSERT_TRUE(r.run());
        const double intervals = (clock->reading() - start) / ProgressPace::kInterval;
        ASSERT_FALSE(bars.empty());
        EXPECT_NE(bars.back().find("100%"), std::string::npos) << bars.back();
        EXPECT_LE(bars.size(), size_t(intervals) + 3);
        EXPECT_GE(bars.size(), size_t(intervals * 0.9));
        workAreas().closeAllExcept({});
        term::removeTerminal();
        std::filesystem::remove_all(dir_ + "/DATA");
        ASSERT_EQ(os::makeDirectory("\\DATA"), 0);
      }
    }
  }
}

}  // namespace
}  // namespace kvor
