// The multi-select pick list and the single-choice one for a field: marks with Space, "+" and "-",
// the mark limit, the typed text with a key prefix, pre-filled marks and the field written.
#include <gtest/gtest.h>

#include "kvor/registers/pick_lists.h"
#include "kvor/screen/bget.h"
#include "register_fixture.h"
#include "term/keys.h"

namespace kvor {
namespace {

// Helpers for the pick-list tests. A list call does not return until the list has ended, so the
// keys and mouse events have to be queued in the script before the call; the result is then
// compared as plain record numbers.
class MarkList : public testing::RegisterTest {
 protected:
  // Two column definitions, for code and name. The picture goes to the code column alone, so a
  // case with "@!" changes nothing about the name column.
  static rt::Value columns(const char* codePicture = "") {
    return rt::Value(rt::Array::of({rt::Value(rt::Array::of({"Kod", "CE->SWW", codePicture})),
                                    rt::Value(rt::Array::of({"Nazwa", "CE->NAZWA", ""}))}));
  }
  // Keeps the order of the returned array, so comparing the result also checks the order in which
  // records were marked.
  static std::vector<long> numbers(const rt::ArrayRef& a) {
    std::vector<long> out;
    for (const rt::Value& v : a->items()) out.push_back(static_cast<long>(v.num()));
    return out;
  }
  // Both ends are included: range(11, 25) gives 15 numbers. A `from` above `to` gives an empty
  // vector.
  static std::vector<long> range(long from, long to) {
    std::vector<long> out;
    for (long r = from; r <= to; ++r) out.push_back(r);
    return out;
  }
};

// Records 1-10 are A01..A10, 11-25 B01..B15, 26-30 C01..C05.
TEST_F(MarkList, MarksByKey) {
  // The last two members have defaults, so a row that needs neither a picture nor the single pass
  // simply leaves them out.
  struct Case {
    const char* name;
    rt::Value seek;
    std::vector<int> keys;
    std::vector<long> marked;
    const char* picture = "";
    bool singlePass = false;
  };
  const rt::Value none;
  // The fifth element limits the list to a key prefix, while the first is text taken as already
  // typed. Here the list is limited to B but the search text starts empty.
  const rt::Value prefixB(rt::Array::of({"", "", 1, 1, "B"}));
  // With "B" also in the first element, typed digits continue it: "1" and "2" search for B12,
  // which is record 10 + 12 = 22.
  const rt::Value typedAfterB(rt::Array::of({"B", "", 1, 1, "B"}));
  // The expected numbers count from the top of the list, record 1 or, within prefix B, record 11.
  // Space leaves the highlight where it is, so Down is needed to reach the next record. Backspace
  // in a single pass ends the list with its marks kept, whereas Esc returns none.
  const std::vector<Case> cases = {
      {"Space marks in marking order", none, {term::K_DOWN, ' ', term::K_UP, ' ', term::K_ENTER}, {2, 1}},
      {"Space twice leaves the record unmarked", none, {' ', ' ', term::K_DOWN, ' ', term::K_ENTER}, {2}},
      {"Esc after marks gives nothing", none, {' ', term::K_DOWN, ' ', term::K_ESC}, {}},
      {"+ with a prefix marks only its records", prefixB, {'+', term::K_ENTER}, range(11, 25)},
      {"+ without a prefix marks from the first record",
       none,
       {term::K_END, '+', term::K_ENTER},
       range(1, 30)},
      {"- takes every mark back", none, {'+', '-', term::K_DOWN, ' ', term::K_ENTER}, {2}},
      {"the list stays within the prefix",
       prefixB,
       {term::K_CTRL_PGDN, term::K_DOWN, ' ', term::K_ENTER},
       {25}},
      {"typed text after the fixed text", typedAfterB, {'1', '2', ' ', term::K_ENTER}, {22}},
      {"Backspace takes a typed letter back",
       typedAfterB,
       {'1', '2', term::K_BS, '4', ' ', term::K_ENTER},
       {24}},
      {"a \"!\" picture turns typed letters upper", none, {'b', '0', '7', ' ', term::K_ENTER}, {17}, "@!"},
      {"single pass ignores letters", none, {'c', '0', ' ', term::K_ENTER}, {1}, "@!", true},
      {"single pass ends on Backspace", none, {' ', term::K_BS}, {1}, "@!", true},
  };
  // The table is not repositioned between cases, so the expected numbers also rely on a new list
  // not starting where the previous one stopped.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int k : c.keys) script_->key(k);
    rt::ArrayRef chosen = MYLISTCHOOSE({}, {}, {}, {}, columns(c.picture), c.seek, rt::Value("Ceny"), {}, {},
                                       rt::Value(c.singlePass));
    EXPECT_EQ(numbers(chosen), c.marked);
    // A key left over would mean that the list ended too early, and it would be read by the next
    // case's list.
    EXPECT_EQ(script_->pendingSteps(), 0u);
    EXPECT_EQ(browseDepth(), 0);
  }
}

// The wheel moves; the mouse button neither moves the highlight nor ends the list (the window from
// row 2, column 10 shows A03 on screen row 6).
TEST_F(MarkList, TheWheelMovesAndClicksDoNothing) {
  struct Event {
    int code, row, col;
  };
  struct Case {
    const char* name;
    std::vector<Event> events;  // then Space and Enter
    std::vector<long> marked;
  };
  // Space marks whatever is highlighted, so the result tells where the highlight stood. Two steps
  // of wheel back go from record 1 to 3. The clicks aim at A03, so a click that moved the
  // highlight would give 3 instead of 1.
  const std::vector<Case> cases = {
      {"wheel back", {{term::K_MWBACKWARD, 6, 20}, {term::K_MWBACKWARD, 6, 20}}, {3}},
      {"wheel back and forward", {{term::K_MWBACKWARD, 6, 20}, {term::K_MWFORWARD, 6, 20}}, {1}},
      {"a click on another row", {{term::K_LBUTTONDOWN, 6, 20}}, {1}},
      {"a double click", {{term::K_LDBLCLK, 6, 20}}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The events carry screen positions, so they must wait until the rows are drawn.
    script_->untilScreenShows("A03");
    for (const Event& e : c.events) script_->mouse(e.code, e.row, e.col);
    script_->key(' ').key(term::K_ENTER);
    rt::ArrayRef chosen = MYLISTCHOOSE(rt::Value(2), rt::Value(10), rt::Value(14), rt::Value(50), columns(),
                                       {}, rt::Value("Ceny"));
    EXPECT_EQ(numbers(chosen), c.marked);
    EXPECT_EQ(script_->pendingSteps(), 0u);
  }
}

// SETCHECK's result is not handed to the list: the marks reach it through state the two calls
// share. That is why the test ends with a second list, which must come back empty.
TEST_F(MarkList, PrefilledMarksShowAndAreKept) {
  rt::ArrayRef copy = SETCHECK(rt::Value(rt::Array::of({3, 5})));
  EXPECT_EQ(copy->size(), 2u);
  // The marker column shows ">" before the marked records only, and the legend stands in the footer.
  script_->untilScreenShows("> A03")
      .untilScreenShows("> A05")
      .untilScreenShows("  A04")
      .untilScreenShows("Spacja zaznacz/ odwołaj")
      .untilScreenShows("Esc    przerwij   wybór")
      .key(term::K_DOWN)
      .key(term::K_DOWN)
      .key(' ')
      .key(term::K_ENTER);
  // Two Downs reach record 3, where Space takes its pre-filled mark off; record 5 is not touched
  // and stays marked.
  EXPECT_EQ(numbers(MYLISTCHOOSE({}, {}, {}, {}, columns(), {}, rt::Value("Ceny"))), (std::vector<long>{5}));
  // The marks are gone once a list has returned them.
  script_->key(term::K_ENTER);
  EXPECT_TRUE(MYLISTCHOOSE({}, {}, {}, {}, columns(), {}, rt::Value("Ceny"))->empty());
}

// The table has 5000 records, more than the 4096 that can be marked, so "+" meets the limit with
// records still to go.
TEST_F(MarkList, PlusStopsAtTheLimitWithTheMessage) {
  std::vector<std::vector<rt::Value>> rows;
  for (int i = 1; i <= 5000; ++i) {
    // Adding 100000 and cutting the first digit pads the code with zeros: 7 gives 100007, then
    // "00007". With equal lengths, the codes sort in record order.
    const std::string code = std::to_string(100000 + i).substr(1);
    rows.push_back({rt::Value(code), rt::Value("Nazwa " + code), rt::Value(1.0, 2)});
  }
  openPrices(rows);
  // The first two Enters close the messages and the last one ends the list. Ctrl+PgDn moves past
  // the marked records, so that Space there asks for a new mark instead of taking one back.
  script_->key('+')
      .untilScreenShows("Została przekroczona maksymalna liczba rekordów do zaznaczenia.")
      .key(term::K_ENTER)
      .key(term::K_CTRL_PGDN)
      .key(' ')  // a 4097th mark is refused too
      .untilScreenShows("Została przekroczona maksymalna liczba rekordów do zaznaczenia.")
      .key(term::K_ENTER)
      .key(term::K_ENTER);
  // The refused marks must not cost the earlier ones: the first 4096 records are still returned.
  EXPECT_EQ(numbers(MYLISTCHOOSE({}, {}, {}, {}, columns(), {}, rt::Value("Ceny"))), range(1, 4096));
  EXPECT_EQ(script_->pendingSteps(), 0u);
}

TEST_F(MarkList, ListBoxWritesTheChosenValueIntoTheField) {
  // `member5` and `member6` are the fifth and sixth elements of the list-box array. A block in the
  // fifth supplies the value; with a plain number there, the block in the sixth does.
  struct Case {
    const char* name;
    const char* typed;
    rt::Value member5, member6;
    std::vector<int> keys;
    const char* value;  // what the field's variable holds afterwards
  };
  // A block giving a field of the current record (0 SWW, 1 NAZWA).
  auto field = [](int index) {
    // The block reads the work area when it is run, not when it is made, so it gives the field of
    // the record chosen in the list.
    return rt::Value(rt::makeBlock([index](rt::Args&) { return workAreas().current().get(index); }));
  };
  // The list opens on the record matching the field's text, so Down from B05 takes B06. Chosen
  // values arrive with the table field's trailing blanks; "A03" without them shows that Esc wrote
  // nothing.
  const std::vector<Case> cases = {
      {"the value block of member 6",
       "B05",
       rt::Value(1),
       field(1),
       {term::K_DOWN, term::K_ENTER},
       "Nazwa B06     "},
      {"a block in member 5 wins", "C02", field(0), field(1), {term::K_ENTER}, "C02   "},
      {"Esc leaves the field", "A03", rt::Value(1), field(1), {term::K_ESC}, "A03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::Value variable(c.typed);
    // Called with an argument the block stores it, and without one it just returns the value. It
    // holds `variable` by reference, so the variable has to outlive the field.
    auto block = rt::makeBlock([&variable](rt::Args& a) {
      if (a.count() > 0) variable = a[0];
      return variable;
    });
    BGetRef get = GETNEW(5, 5, block, "POLE");
    get->setFocus();  // the list is opened from the field being edited
    for (int k : c.keys) script_->key(k);
    const rt::Value listBox(rt::Array::of({"", {}, 1, {}, c.member5, c.member6}));
    MYLISTBOX(*get, {}, {}, {}, {}, columns(), listBox, 10);
    EXPECT_EQ(variable.textOr(), std::string(c.value));
    EXPECT_EQ(script_->pendingSteps(), 0u);
  }
}

}  // namespace
}  // namespace kvor
