// The walk the group operations share: every product of the price list whose index begins with a
// prefix, in index order, each record locked while it is changed, Esc taken between records, and
// what happened to each record counted for the closing message.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tary/group_operations.h"

namespace db {
class Table;
}

namespace tary {

// What one locked record got: written, left unwritten because a value would not fit, or left
// unwritten because its currency has no rate.
enum class StepResult { kWritten, kRefused, kNoRate };

// A change of one record, made while the walk holds its lock.
using GroupStep = std::function<StepResult(db::Table&)>;
// Called with a record's index before the record is taken, as often as a progress draw is due
// (ProgressPace), and with the last record's index at the end.
using IndexShown = std::function<void(const std::string& index)>;

// What the progress shows while a record's lock is waited for: the index drawn last (runs that show
// a record once it is locked or written), or the index of the record waited for (runs that show
// each record before they lock it).
enum class WaitShows { kLastDrawn, kWaitedIndex };

// Walks the price list (area CE, order 1) from the prefix's first product until the end of the
// table or the first index that does not begin with the prefix.  Each record is locked without the
// question; one held elsewhere is counted, and reported on its own when `reportLocked`.  After Esc
// the records not yet taken are counted as left.  The lock of the last record is released.
GroupCounts walkGroup(const std::string& prefix, const GroupStep& step, const IndexShown& shown,
                      bool reportLocked = false, WaitShows waitShows = WaitShows::kLastDrawn);

// ZMGR's run with a step that may refuse a record: the progress window titled "Proszę czekać -
// trwa" + title over the walk, then the counts.  Nothing when the last key was Esc.
GroupCounts changeGroup(const GroupStep& step, const std::string& prefix, const std::string& title);

// Selects the price list's area (CE) and gives its table; nothing when the price list is not open.
db::Table* selectPriceList();

// The index group as the user chose it: FGRUPA without trailing blanks.
std::string groupPrefix();
// "dla wszystkich indeksów" or "dla indeksów zaczynających się od " + the prefix.
std::string groupLine(const std::string& prefix);
// The width of the price list's index: the register's DSWW, else the SWW field's.
int indexWidth();

// The progress window of a group run: the lines (code page 852) above a line where "Indeks" stands
// and the index of the record being taken follows; closed when the object goes.
class ProgressWindow {
 public:
  explicit ProgressWindow(const std::vector<std::string>& lines);
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;
  void showIndex(const std::string& index);

 private:
  int row_ = 0;     // the "Indeks" line inside the window
  int column_ = 0;  // where "Indeks" starts
  int width_ = 0;   // room for the index
};

// What the closing message calls each count.
struct CountLabels {
  const char* changed;
  const char* refused;
  const char* left;
};
extern const CountLabels kRecalculationLabels;
extern const CountLabels kChangeLabels;

// The closing message's text: the heading lines (code page 852, ";" between lines), then
// every count that is not zero, the changed records always.
std::string countsText(const std::string& heading, const GroupCounts& counts, const CountLabels& labels);
// Shows it as a timed message.
void showCounts(const std::string& heading, const GroupCounts& counts, const CountLabels& labels);

}  // namespace tary
