/*
 * Finds the records whose index key begins with a prefix and lets the user pick one from a list in
 * an alert box. MYDBLIST does the work for the other entry points: it seeks, counts, and either
 * returns a single match at once or runs EWIDTAB, whose rows come back to DS_SEARCH_ through the
 * variables DS_BLOCK, DS_LEFT and DS_LENGTH. After a choice or a single match the table stands on
 * that record, which is how callers get the result; otherwise the old record returns.
 */
#include "kvor/registers/table_lookups.h"

#include <algorithm>
#include <optional>

#include "db/order_list.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_list.h"
#include "kvor/registers/table_list.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/alert_box.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/dialog_window.h"
#include "kvor/screen/draw.h"
#include "rt/compare.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"
#include "rt/variables.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

db::Table& table() { return workAreas().current(); }

bool hasIndex() {
  int area = workAreas().selected();
  return workAreas().used(area) && workAreas().orders(area).count() > 0;
}

std::string textOf(const rt::Value& v) { return v.isText() ? v.text() : ""; }

// The prefix a look-up is given: its block's result or its text, "" for anything else.
std::string prefixText(const rt::Value& prefix) {
  rt::Value v = prefix.isBlock() ? prefix.block()->call() : prefix;
  return textOf(v);
}

// Puts the table's index order and, unless told otherwise, its record back.
class KeepPosition {
 public:
  KeepPosition() : order_(hasIndex() ? workAreas().orders().order() : 0), record_(table().recNo()) {}
  // Only the order comes back by itself. The record needs a call of backToRecord(), so a chosen
  // one stays current after MYDBLIST returns.
  ~KeepPosition() {
    if (hasIndex()) workAreas().orders().setOrder(order_);
  }
  void backToRecord() { table().goTo(record_); }
  uint32_t record() const { return record_; }

 private:
  size_t order_;
  uint32_t record_;
};

// Swaps a colour variable for the run of a list.
class ColourSwap {
 public:
  ColourSwap(const char* name, const char* from) : name_(name), saved_(rt::Variables::get(name)) {
    rt::Variables::assign(name, rt::Value(colourVariable(from)));
  }
  ~ColourSwap() { rt::Variables::assign(name_, saved_); }

 private:
  const char* name_;
  rt::Value saved_;
};

int positive(const rt::Value& v) { return v.isNumber() && v.num() > 0 ? static_cast<int>(v.num()) : 0; }

// "<lead>" + trimmed prompt + " " + trimmed buffer; nothing when the field has no prompt.
rt::Value fieldMessage(const rt::Value& given, const char* lead, const ui::Get& field) {
  if (!given.isNil()) return given;
  std::string prompt = rt::TRIM(fieldPrompt(field));
  if (prompt.empty()) return {};
  return rt::Value(std::string(lead) + prompt + " " + rt::TRIM(field.buffer()));
}

// The prefix of a field's look-up: the block's result, else the text followed by the trimmed value.
rt::Value fieldPrefix(const ui::Get& field, const rt::Value& prefix) {
  // A block's result is the whole prefix; the typed value is not added. Otherwise "01" and the
  // value "KOT  " give "01KOT", as trailing blanks would take part in the comparison with the
  // keys.
  if (prefix.isBlock()) return prefix.block()->call();
  rt::Value value = field.varGet();
  std::string typed = value.isText() ? rt::TRIM(value.text()) : rt::TRIM(field.buffer());
  return rt::Value(textOf(prefix) + typed);
}

}  // namespace

// An empty prefix accepts any record, even without an index, while any other prefix needs an
// index, as the key is what gets compared.
bool currentKeyBegins(const std::string& prefix) {
  if (table().eof()) return false;
  if (prefix.empty()) return true;
  if (!hasIndex()) return false;
  return rt::textEquals(workAreas().orders().at().key().evaluate(), prefix, false);
}

// Returns the records really moved, negative when going up. With n = 5 and two more records in the
// range it moves two, steps back from the third and returns 2.
long DDSKIP(long n, const rt::Value& keyBlock, const rt::Value& prefix) {
  db::Table& t = table();
  const std::string wanted = textOf(prefix);
  auto inRange = [&] {
    if (t.eof() || t.bof()) return false;
    if (wanted.empty()) return true;
    rt::Value key = keyBlock.isBlock() ? keyBlock.block()->call() : rt::Value();
    return key.isText() && rt::textEquals(key.text(), wanted, false);
  };
  long moved = 0;
  const long step = n < 0 ? -1 : 1;
  while (moved != n) {
    t.skip(step);
    // At the table's start the first record is still current, so a skip forward would land on the
    // second; goTop avoids that.
    if (!inRange()) {
      // Back onto the last record of the range (or the first, when the table's start was passed).
      if (t.bof())
        t.goTop();
      else
        t.skip(-step);
      break;
    }
    moved += step;
  }
  return moved;
}

int MYDBLIST(const LookupSetup& setup, const rt::Value& prefixArg) {
  KeepPosition kept;
  const std::string prefix = prefixText(prefixArg);
  rt::Scope scoped;
  scoped.declare("DS_BLOCK", setup.rowBlock);
  scoped.declare("DS_LEFT", 0);
  scoped.declare("DS_LENGTH", 0);
  int searchLength = positive(setup.searchLength);
  std::string typed;
  if (searchLength > 0)
    typed = setup.searchTextBlock.isBlock() ? textOf(setup.searchTextBlock.block()->call(rt::Value(prefix)))
                                            : prefix;
  scoped.declare("ZM_SS", rt::Value(typed));

  if (setup.order.isNumber() && hasIndex()) workAreas().orders().setOrder(size_t(setup.order.num()));
  // Asked after the order is set and before the seek moves the record: a caller already inside the
  // range keeps its record as the list's starting point.
  const bool wasInRange = currentKeyBegins(prefix);
  const bool found = prefix.empty() ? (table().goTop(), !table().eof())
                                    : hasIndex() && workAreas().orders().seek(rt::Value(prefix), false);
  if (!found || !currentKeyBegins(prefix)) {
    kept.backToRecord();
    return kLookupNone;
  }
  const uint32_t first = table().recNo();

  // Counting: every record when a sum is asked for, else enough to know the list's height.
  const bool summing = setup.sumBlock.isBlock() && setup.sumTextBlock.isBlock();
  rt::Value sum;
  int count = 0;
  // Without a sum the count stops at 19, past the 17 rows a list can have, so a large range is not
  // read to its end.
  for (; currentKeyBegins(prefix) && (summing || count < 19); table().skip(1)) {
    ++count;
    if (summing) {
      // The sum goes by reference, so the block adds each record to the same value, which starts
      // as nothing.
      rt::Args args(std::vector<rt::Value>{});
      args.pushRef(sum);
      setup.sumBlock.block()->eval(args);
    }
  }
  rt::Value sumText = summing ? setup.sumTextBlock.block()->call(sum) : rt::Value();
  const bool sumLine = sumText.isText();
  if (wasInRange)
    kept.backToRecord();
  else
    table().goTo(first);
  const int rows = std::min(17, count);
  // The table already stands on the only match here, so callers treat this like a choice.
  if (count == 1 && !setup.alwaysList) return kLookupSingle;

  auto rowText = [&](int row, int column) {
    return setup.rowBlock.isBlock() ? textOf(setup.rowBlock.block()->call(rt::Value(row), rt::Value(column)))
                                    : std::string();
  };
  // This call only measures the current record's text; DS_SEARCH_ later pads or cuts each row to
  // the width of the box.
  const int width = static_cast<int>(rowText(0, 0).size());
  AlertBoxRequest request;
  request.text = setup.message;
  request.withChoices(rows + 1 + (sumLine ? 1 : 0), width + 2);
  ColourSwap standard("C_S", "C_K"), highlight("C_1", "C_I");
  AlertBoxLayout box = MYALERTBOX(request);
  const int contentWidth = box.contentRight - box.contentLeft + 1;
  rt::Variables::assign("DS_LEFT", rt::Value(box.contentLeft + 1));
  // One blank column stays on each side: content columns 10 to 49 give texts of 38 characters from
  // column 11.
  rt::Variables::assign("DS_LENGTH", rt::Value(contentWidth - 2));
  if (sumLine) scr().put(box.contentBottom, box.contentLeft, rt::PADR(" " + sumText.text(), contentWidth));

  ListOptions options = setup.list;
  options.frame = rt::Value(false);
  options.heading = rt::Value(" " + rt::PADR(textOf(setup.heading), contentWidth - 1));
  options.letterSearch = rt::Value(searchLength > 0);
  options.searchLength = options.searchColumn = rt::Value();
  if (searchLength > 0) {
    // The fixed text counts towards the length: with 10 allowed and a fixed text of 3, seven
    // letters can be typed.
    options.searchLength = rt::Value(std::max(0, searchLength - static_cast<int>(typed.size())));
    options.searchColumn = rt::Value(box.contentLeft + positive(setup.searchColumn));
  }
  rt::Value scope(rt::makeBlock([prefix](rt::Args&) { return rt::Value(prefix); }));
  const int top = box.contentTop + 1;
  int result = EWIDTAB(top, box.contentLeft, top + rows - 1, box.contentRight, scope, {}, "SEARCH_", options);
  DLGALERTEPILOG();
  if (result == 1) return kLookupChosen;
  kept.backToRecord();
  return kLookupCancelled;
}

void DS_SEARCH_(int row) {
  rt::Value block = rt::Variables::get("DS_BLOCK");
  const int left = static_cast<int>(rt::Variables::get("DS_LEFT").numOr(0));
  const int length = static_cast<int>(rt::Variables::get("DS_LENGTH").numOr(0));
  // The length is 0 until MYDBLIST has laid out the box, and nothing is drawn before that.
  if (!block.isBlock() || length <= 0) return;
  rt::Value text = block.block()->call(rt::Value(row), rt::Value(left));
  scr().put(row, left, rt::PADR(textOf(text), length));
}

bool MYDBSEARCH(ui::Get& field, const LookupSetup& setup, const rt::Value& prefix) {
  if (field.exitState != ui::kExitEnter) return true;
  // Enter is taken back first, so the field is left only when a record was taken, and then as if
  // by Esc. After a cancelled list or no match there is no exit.
  field.exitState = ui::kExitNone;
  LookupSetup s = setup;
  s.list = {};
  s.message = fieldMessage(setup.message, "Rezultat wyszukiwania dla ", field);
  int result = MYDBLIST(s, fieldPrefix(field, prefix));
  if (result == kLookupChosen || result == kLookupSingle) {
    field.exitState = ui::kExitEscape;
  } else if (result == kLookupNone) {
    MYALERT(rt::Value("Brak danych dla podanego zakresu "_cp852 + rt::TRIM(fieldPrompt(field)) + " " +
                      rt::TRIM(field.buffer())));
  }
  return true;
}

bool MYDBDEFAULT(ui::Get& field, const rt::Value& valueBlock, const LookupSetup& setup,
                 const rt::Value& prefix) {
  // The edited text must reach the variable first, because fieldPrefix reads the variable.
  field.assign();
  LookupSetup s = setup;
  s.message = fieldMessage(setup.message, "Podpowiedź dla "_cp852, field);
  int result = MYDBLIST(s, fieldPrefix(field, prefix));
  bool taken = result == kLookupChosen || result == kLookupSingle;
  if (taken && valueBlock.isBlock()) {
    // The block runs while the table stands on the record taken, so it can read its columns.
    field.varPut(valueBlock.block()->call());
    field.reset();
  } else if (result == kLookupNone) {
    term::terminal().tone(100, 1);
  }
  if (!table().eof()) table().goTo(table().recNo());
  return taken;
}

long MYDBCHOOSE(const LookupSetup& setup, const rt::Value& prefix) {
  LookupSetup s = setup;
  s.list = {};
  int result = MYDBLIST(s, rt::Value(prefixText(prefix)));
  // 0 stands for both no match and a cancelled list.
  return result == kLookupChosen || result == kLookupSingle ? static_cast<long>(table().recNo()) : 0;
}

}  // namespace kvor
