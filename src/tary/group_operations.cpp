// The runs over an index group: recalculation, the move of suggested prices, rounding and ZMGR's
// change of every record by a block.
#include "tary/group_operations.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "db/table.h"
#include "kvor/registers/list_variables.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/regions.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "tary/calculation.h"
#include "tary/column_views.h"
#include "tary/group_walk.h"
#include "tary/pictures.h"
#include "tary/price_formulas.h"
#include "tary/register_kit.h"
#include "term/keys.h"
#include "term/terminal.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

// A field the table lacks reads as 0, the same as a field whose value is not a number, so callers
// cannot tell the two apart.
double numberField(db::Table& t, const char* name) {
  const int i = t.fieldIndex(name);
  return i < 0 ? 0 : t.get(i).numOr();
}

// As numberField, with an empty string for a field the table lacks.
std::string textField(db::Table& t, const char* name) {
  const int i = t.fieldIndex(name);
  return i < 0 ? std::string() : std::string(t.get(i).textOr());
}

// Amounts written to the record only when every one fits its field, so a record is never left with
// one price of a pair changed.
StepResult putAmounts(db::Table& t, std::initializer_list<std::pair<const char*, double>> amounts) {
  // The first pass only tests: one amount that does not fit ends the call before anything is put,
  // so the record keeps all its old values.
  for (const auto& [name, amount] : amounts)
    if (!numberFitsField(name, rt::Value(amount, POZZAOK())).empty()) return StepResult::kRefused;
  // The second pass skips a field the table does not have, and kWritten is returned all the same.
  for (const auto& [name, amount] : amounts)
    if (const int i = t.fieldIndex(name); i >= 0) t.put(i, rt::Value(amount, POZZAOK()));
  return StepResult::kWritten;
}

// The record is not passed on, because the routines called here take no arguments: they work on
// shared state and rely on the walk having selected the price list and stopped on the record.
StepResult recalculateRecord(db::Table&) {
  USTOBL();
  // A currency the currencies table does not hold has no rate: 1 would pass for one.
  if (!DEKODWAL()) return StepResult::kNoRate;
  // writeCalculation runs only after OBLP4 succeeds; a false result from either is counted as
  // refused.
  return OBLP4() && writeCalculation() ? StepResult::kWritten : StepResult::kRefused;
}

// The list's sale-price pair takes the stored suggested price, on the side the prices are kept,
// and the other price of the pair through the record's VAT.
StepResult moveSuggestedPrice(db::Table& t) {
  // Both inputs are read before anything is written, so the new pair rests on the record as it was
  // when the lock was granted.
  const double suggested = numberField(t, "CENA_SUG");
  const double vat = DEKODPR('V', textField(t, "K_VAT"));
  const bool retail = retailList();
  const char* gross = retail ? "CENAD" : "CENAH";
  const char* net = retail ? "CENADB" : "CENAHB";
  // The suggested price goes unchanged into the side that grossPrices selects. The two formulas
  // take the VAT differently: for a rate of 23, OBLK3 is given 23 and OBLK1 is given 123.
  if (grossPrices()) return putAmounts(t, {{gross, suggested}, {net, OBLK3(suggested, vat)}});
  return putAmounts(t, {{net, suggested}, {gross, OBLK1(suggested, 100 + vat)}});
}

// The record's own rounding level applied to the list's sale-price pair.
StepResult roundRecord(db::Table& t) {
  constexpr std::pair<const char*, const char*> kPrices[] = {
      {"R_CENAD", "CENAD"}, {"R_CENADB", "CENADB"}, {"R_CENAH", "CENAH"}, {"R_CENAHB", "CENAHB"}};
  // USTZAO takes no arguments, so the level, the four prices and the VAT rate are handed over in
  // shared variables. All of them are set again for each record; otherwise values of the previous
  // product would enter the rounding.
  rt::Variables::assign("R_ZAO", rt::Value(numberField(t, "ZAO"), 2));
  for (const auto& [buffer, field] : kPrices)
    rt::Variables::assign(buffer, rt::Value(numberField(t, field), POZZAOK()));
  rt::Variables::assign("P_VAT", rt::Value(DEKODPR('V', textField(t, "K_VAT")), 2));
  USTZAO();
  // The results are read back from the same R_ variables after USTZAO, which is why this must
  // follow the call.
  auto amount = [](const char* buffer) { return rt::Variables::get(buffer).numOr(); };
  // All four prices go in one call, so a single one that does not fit leaves the whole record
  // unrounded and counted as refused.
  return putAmounts(t, {{"CENAD", amount("R_CENAD")},
                        {"CENADB", amount("R_CENADB")},
                        {"CENAH", amount("R_CENAH")},
                        {"CENAHB", amount("R_CENAHB")}});
}

// The walk counts the record at which it noticed Esc as left, so a stopped run has at least 1
// there and zero means the walk reached its end.
std::string outcome(const std::string& title, const GroupCounts& counts) {
  return title + (counts.left ? ";Przerwano" : ";Zakończono"_cp852);
}

}  // namespace

GroupCounts recalculateGroup() {
  return walkGroup(groupPrefix(), recalculateRecord, [](const std::string& index) {
    // Column 29 is 8 past column 21, where PRZELICZGR writes "Indeks" on the same row 9.
    if (term::hasTerminal()) kvor::scr().put(9, 29, index, kvor::variablePair("C_K"));
  });
}

void PRZELICZGR() {
  rt::CallFrame frame("PRZELICZGR");
  const rt::Value saved = kvor::SSCREEN();
  const std::string previous = kvor::KOLORS();
  term::Attr a = kvor::variablePair("C_K");
  kvor::scr().clear(5, 20, 10, 60, a);
  kvor::scr().box(5, 20, 10, 60, term::kFrameSingle, a);
  kvor::scr().put(6, 21, "Proszę czekać - trwa przeliczanie cen"_cp852, a);
  // The frame takes columns 20 and 60, which leaves 21 to 59, 39 characters; a longer group line
  // would overwrite the frame.
  kvor::scr().put(7, 21, rt::LEFT(groupLine(groupPrefix()), 39), a);
  kvor::scr().put(8, 21, "klawisz Esc przerywa", a);
  kvor::scr().put(9, 21, "Indeks", a);
  GroupCounts counts = recalculateGroup();
  // The screen is put back before the counts appear, so the message does not stand over the
  // progress box.
  kvor::RSCREEN(saved);
  showCounts(counts.left ? "Przeliczanie przerwane" : "Przeliczanie skończone"_cp852, counts,
             kRecalculationLabels);
  kvor::scr().setColour(previous);
}

GroupCounts changeGroup(const GroupStep& step, const std::string& prefix, const std::string& title) {
  // The counts returned here are all zero and no closing message is shown, so the caller sees the
  // same result as for a group without records.
  if (term::hasTerminal() && kvor::keys().lastKey() == term::K_ESC) return {};
  // Declared outside the block so that the counts outlive the window: its destructor closes it at
  // the brace, before showCounts opens the message.
  GroupCounts counts;
  {
    ProgressWindow window({"Proszę czekać - trwa"_cp852, title, groupLine(prefix), "klawisz Esc przerywa"});
    // Locked records are counted without a message of their own, and the window names the record
    // being waited for even when its draw was not yet due.
    counts = walkGroup(
        prefix, step, [&window](const std::string& index) { window.showIndex(index); }, false,
        WaitShows::kWaitedIndex);
  }
  showCounts(outcome(title, counts), counts, kChangeLabels);
  return counts;
}

GroupCounts ZMGR(const std::function<void(db::Table&)>& block, const std::string& prefix,
                 const std::string& title) {
  rt::CallFrame frame("ZMGR");
  // The block returns nothing, so every record it ran on counts as changed and the refused count
  // stays zero. It is captured by reference because the walk is over before changeGroup returns.
  return changeGroup(
      [&block](db::Table& t) {
        block(t);
        return StepResult::kWritten;
      },
      prefix, title);
}

void PRZENTARYSUG() {
  rt::CallFrame frame("PRZENTARYSUG");
  PODTYTUL("Przeniesienie cen");
  // Both registers are set before the question, so they keep these values after a "Nie" as well.
  kvor::listVar("S_F") = rt::Value("fgrupa");
  kvor::listVar("E_F") = rt::Value("_FIELD->sww=fgrupa");
  const int answer =
      kvor::MYALERT(rt::Value("Czy na pewno chcesz przenieść;ceny sugerowane na ceny sprzedaży?"_cp852),
                    rt::arrayOf({rt::Value("Tak"), rt::Value("Nie")}));
  // Only 1, the position of "Tak" in the array, goes on; any other answer ends before a record is
  // touched.
  if (answer != 1) return;
  changeGroup(moveSuggestedPrice, groupPrefix(), "Przeniesienie ceny sugerowanej na cenę sprzedaży"_cp852);
}

void ZAOGR() {
  rt::CallFrame frame("ZAOGR");
  // Read once, so the window's text and the walk use the same group.
  const std::string prefix = groupPrefix();
  GroupCounts counts;
  {
    ProgressWindow window(
        {"Proszę czekać - trwa zaokrąglanie cen"_cp852, groupLine(prefix), "klawisz Esc przerywa"});
    // Unlike changeGroup, this run reports each locked record in its own message, and it starts
    // without looking at the last key.
    counts = walkGroup(
        prefix, roundRecord, [&window](const std::string& index) { window.showIndex(index); }, true);
  }
  showCounts(outcome("Zaokrąglanie cen sprzedaży"_cp852, counts), counts, kChangeLabels);
}

}  // namespace tary
