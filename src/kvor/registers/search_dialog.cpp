/*
 * Asks for search values in a dialog, turns the answers into an index order, a seek and filter
 * texts, and leaves behind a range index, a confirmed set of conditions or one chosen record.
 * SZUKAJ_OG holds the loop; STD_SZUKAJ and STD_ZAKRES fill a SearchRequest and go through it. A
 * confirmation passes through scoreFields, then positionForSearch, then buildRangeIndex or a
 * TryRun. A TryRun must be built, picked from and undone in that order. The selected work area,
 * its controlling order, the exact setting and the fields' cargo slots are shared state that is
 * changed on the way, so their old values are noted before the change.
 */
#include "kvor/registers/search_dialog.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/base/error_texts.h"
#include "kvor/data/area_position.h"
#include "kvor/data/index_helpers.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/pick_lists.h"
#include "kvor/registers/search_conditions.h"
#include "kvor/registers/table_lookups.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/buttons.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/drop_down.h"
#include "os/clock.h"
#include "os/dos_error.h"
#include "os/file.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/expression.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/sets.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {

constexpr const char* kSecondAlias = "TTMMPP";
// With the three characters of the prefix this keeps the name within eight, e.g. $ft99999.ntx. A
// reading of the clock, 86400 at most, stays below the limit.
constexpr long kTemporaryNames = 100000;  // "$ft" + at most five digits

// Looked up anew at each call, because the selected area changes while a try runs; do not keep the
// reference across a select.
db::OrderList& orders() { return workAreas().orders(0); }

// The index files open in the current area and the controlling order, to be put back.
struct IndexState {
  rt::ArrayRef files;
  size_t order = 0;
  // Order 0 stands for record order, and is also what an area without a table gives.
  static IndexState take() { return {INFOIND(), workAreas().used() ? orders().order() : 0}; }
  // The files come first, because the order is a number within the list they form. When fewer
  // files could be opened again than the number asks for, the order stays as RESTIND left it.
  void restore() const {
    if (!workAreas().used()) return;
    RESTIND(rt::Value(files));
    if (order <= orders().count()) orders().setOrder(order);
  }
};

// Exact comparison off while the dialog runs, as the conditions expect.
class ExactOff {
 public:
  // The old setting is read before it is overwritten, and the destructor puts it back on every way
  // out of SZUKAJ_OG, the early returns included.
  ExactOff() : saved_(rt::sets().exact) { rt::sets().exact = false; }
  ~ExactOff() { rt::sets().exact = saved_; }

 private:
  bool saved_;
};

// The caller's fields get a look-up and a marked prompt for one run of the dialog only.
class FieldDressing {
 public:
  // Must run before the slots are changed, since it notes what they hold now. Only a pointer to
  // the field is kept, so the request that owns the fields has to outlive this object.
  void remember(ui::Get& field) {
    saved_.push_back({&field, cargoSlot(field, kSlotPrompt), cargoSlot(field, kSlotValueBlock)});
  }
  ~FieldDressing() { restore(); }
  // SZUKAJ_OG calls this itself before it describes the fields, and the destructor calls it again;
  // emptying the list makes the second call do nothing.
  void restore() {
    for (const Saved& s : saved_) {
      setCargoSlot(*s.field, kSlotPrompt, s.prompt);
      setCargoSlot(*s.field, kSlotValueBlock, s.valueBlock);
    }
    saved_.clear();
  }

 private:
  struct Saved {
    ui::Get* field;
    rt::Value prompt;
    rt::Value valueBlock;
  };
  std::vector<Saved> saved_;
};

// A fraction is cut off, not rounded: 2.9 gives 2.
int number(const rt::Value& v, int fallback = 0) {
  return v.isNumber() ? static_cast<int>(v.num()) : fallback;
}

rt::Value evalRestricted(const std::string& text) { return rt::evalText(text, rt::ExprMode::Restricted); }

// The browse window: given in full, or sized to the columns and the records and centred.
struct Window {
  int top, left, bottom, right;
};
Window browseWindow(const SearchRequest& r) {
  // Only a window with all four sides given is taken as it is; if one is missing, the other three
  // are ignored and the size is worked out.
  if (r.top.isNumber() && r.left.isNumber() && r.bottom.isNumber() && r.right.isNumber())
    return {number(r.top), number(r.left), number(r.bottom), number(r.right)};
  // A screen smaller than 25 by 80 is reckoned as 25 by 80. Example: three columns 10, 20 and 8
  // wide give 11+21+9 = 41, so left is (80-41-2)/2 = 18.5, rounded to 19, and right is 61. Five
  // records give top (25-8-5)/2+4 = 10 and bottom 10+5+4 = 19.
  const int screenRows = std::max(scr().maxRow() + 1, 25), screenCols = std::max(scr().maxCol() + 1, 80);
  int width = 0;
  if (r.columns.isArray())
    for (const rt::Value& c : r.columns.array()->items())
      if (c.isArray()) width += BROW_DLUGOSC(c.array()->get(1), c.array()->get(2), c.array()->get(3)) + 1;
  width = std::min(width, screenCols - 2);
  int area = number(r.countedArea);
  // Without a counted area the current one is measured, and an area without a table counts as no
  // records.
  db::Table* table = workAreas().tableIn(area > 0 ? area : 0);
  int rows = static_cast<int>(std::min<uint64_t>(table ? table->recCount() : 0, screenRows - 8));
  Window w;
  w.left = static_cast<int>(std::lround((screenCols - width - 2) / 2.0));
  w.right = w.left + width + 1;
  w.top = static_cast<int>(std::lround((screenRows - 8 - rows) / 2.0)) + 4;
  w.bottom = w.top + rows + 4;
  return w;
}

// Null for anything that is not a field, so callers test the result before they use it.
ui::GetRef asField(const rt::Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<ui::Get>(v.object()) : nullptr;
}

// A deep copy, because ZAM_PODP moves and freezes columns in the list it is given and the caller's
// own list must not change with it.
rt::Value copyColumns(const rt::Value& columns) {
  return columns.isArray() ? columns.deepCopy() : rt::Value(rt::Array::make());
}

// Compared without regard to case and outer blanks, so " nazwa" finds a column with NAZWA. Member
// 2 of a column is its expression.
bool columnShows(const rt::Value& columns, const std::string& expression) {
  if (!columns.isArray()) return false;
  const std::string wanted = rt::UPPER(rt::ALLTRIM(expression));
  return std::any_of(columns.array()->items().begin(), columns.array()->items().end(),
                     [&](const rt::Value& c) {
                       return c.isArray() && rt::UPPER(rt::ALLTRIM(c.array()->get(2).textOr())) == wanted;
                     });
}

// The look-up a field offers on Tab or Alt+F1 when it has none of its own.
rt::Value lookupFor(const SearchRequest& r, const rt::ArrayRef& entry, const ui::Get& field,
                    const Window& w) {
  const std::string expression(entry->get(kEntryExpression).textOr());
  const int order = number(entry->get(kEntryOrder));
  auto onField = [](rt::Args& a) { return asField(a[0]); };
  // Three sources in falling order of preference: the entry's own row block with a heading, a
  // browse of the request's columns when one of them shows the expression, and last a plain list
  // of the expression's values.
  if (entry->get(kEntryRowBlock).isBlock() && entry->get(kEntryHeading).isText()) {
    LookupSetup setup;
    setup.rowBlock = entry->get(kEntryRowBlock);
    setup.heading = entry->get(kEntryHeading);
    if (order > 0) setup.order = rt::Value(order);
    // The expression is evaluated when the block is called, so it gives the value of the record
    // the table stands on at that moment.
    rt::Value value(rt::makeBlock([expression](rt::Args&) { return evalRestricted(expression); }));
    // Captured by value, because the block is kept in the field's slot and runs long after this
    // function has returned.
    return rt::Value(rt::makeBlock([=](rt::Args& a) {
      if (ui::GetRef f = onField(a)) MYDBDEFAULT(*f, value, setup, {});
      return rt::Value();
    }));
  }
  if (columnShows(r.columns, expression)) {
    rt::Value columns = copyColumns(r.columns);
    // Brought to the very front, since MYKVORBROWSE reads the value from column 1 when it is given
    // an order.
    ZAM_PODP(rt::Value(expression), columns, true);
    return rt::Value(rt::makeBlock([=](rt::Args& a) {
      if (ui::GetRef f = onField(a))
        MYKVORBROWSE(*f, rt::Value(w.top), rt::Value(w.left), rt::Value(w.bottom), rt::Value(w.right),
                     columns, order);
      return rt::Value();
    }));
  }
  // Nothing is returned here, and dressFields then leaves the field's slot as it was.
  if (!r.offerLookups) return {};
  LookupSetup setup;
  setup.rowBlock = rt::Value(
      rt::makeBlock([expression](rt::Args&) { return rt::Value(valueText(evalRestricted(expression))); }));
  setup.heading = rt::Value(field.name);
  if (order > 0) setup.order = rt::Value(order);
  rt::Value value(rt::makeBlock([expression](rt::Args&) { return evalRestricted(expression); }));
  return rt::Value(rt::makeBlock([=](rt::Args& a) {
    if (ui::GetRef f = onField(a)) MYDBDEFAULT(*f, value, setup, {});
    return rt::Value();
  }));
}

// Step 3: look-ups for the fields without a value block, ">" before the prompts of indexed fields.
void dressFields(const SearchRequest& r, const Window& w, FieldDressing& dressing) {
  for (size_t i = 0; i < r.fields.size(); ++i) {
    ui::Get& field = *r.fields[i];
    // Entries are counted from 1 and fields from 0. A field whose entry takes no part keeps its
    // prompt and gets no look-up.
    rt::ArrayRef entry = searchEntry(r.entries, i + 1);
    if (!entry) continue;
    dressing.remember(field);
    if (!cargoSlot(field, kSlotValueBlock).isBlock()) {
      rt::Value lookup = lookupFor(r, entry, field, w);
      if (lookup.isBlock()) setCargoSlot(field, kSlotValueBlock, lookup);
    }
    // The fields without an index get a blank in the same place, so the prompts stay aligned:
    // ">Nazwa" above " Miasto".
    setCargoSlot(field, kSlotPrompt,
                 rt::Value((number(entry->get(kEntryOrder)) > 0 ? ">" : " ") + fieldPrompt(field)));
  }
}

// Step 4: the ordering drop-down two rows below the last field.
BGetRef orderingDropDown(const SearchRequest& r, rt::Value& chosen) {
  // Called with an argument it stores, without one it reads. It holds a reference to the caller's
  // variable, so that variable must live as long as the drop-down.
  rt::BlockRef getSet = rt::makeBlock([&chosen](rt::Args& a) {
    if (a.count() > 0) chosen = a[0];
    return chosen;
  });
  rt::Value list = r.orderings;
  const ui::Get* last = r.fields.empty() ? nullptr : r.fields.back().get();
  // The list and the block are captured by value in both blocks. A request without fields puts the
  // drop-down at row 0, column 0.
  BGetRef drop = BUTTONNEW(
      rt::Value(rt::makeBlock([list, getSet](rt::Args&) { return rt::Value(DDARDISPLAY(list, getSet)); })),
      rt::Value(rt::makeBlock([list, getSet](rt::Args& a) {
        if (ui::GetRef f = asField(a[0])) DDAREDIT(*f, list, getSet);
        return rt::Value();
      })),
      rt::Value("drop_get"), rt::Value(last ? last->row + 2 : 0), rt::Value(last ? last->col : 0),
      kButtonDropDown);
  setCargoSlot(*drop, kSlotPrompt, rt::Value("Uporządkowanie "_cp852));
  setCargoSlot(*drop, kSlotButtonValue, chosen);
  return drop;
}

// Every text that becomes part of an index compiles in restricted mode; the first that does not is
// told, and nothing is built.
bool compiles(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    rt::ErrorRef error;
    // An empty text passes without being compiled, as a condition that was not asked for.
    if (text.empty() || rt::compileExpression(text, rt::ExprMode::Restricted, &error)) continue;
    MYALERT(rt::Value("Błędny warunek wyszukiwania:;"_cp852 + rt::LEFT(text, 60) + ";" +
                      (error ? ERRDESC(*error) : std::string())));
    return false;
  }
  return true;
}

// Joined without parentheses, so both texts must keep their meaning with an .and. beside them.
std::string withScan(const WhileAndSeek& wh, const std::string& forText) {
  return wh.scanCondition.empty() ? forText : wh.scanCondition + ".and." + forText;
}

// The columns with the table's alias turned to the second copy's.
rt::Value columnsInSecondArea(const rt::Value& columns, const std::string& alias) {
  rt::Value copy = copyColumns(columns);
  for (rt::Value& c : copy.array()->items())
    if (c.isArray() && c.array()->get(2).isText())
      c.array()->at(2) = rt::Value(toSecondArea(rt::UPPER(c.array()->get(2).text()), alias));
  return copy;
}

// One try of the choose mode: the temporary index, then the pick.  The chosen record, 0 for none.
struct Pick {
  uint32_t record = 0;
  bool shown = false;  // the pick list or the "no record" message was shown
};

// The work of one confirmation. It refers to the request and the criteria without owning them, and
// undo is due even when build failed, because the second copy may already be open.
class TryRun {
 public:
  TryRun(const SearchRequest& r, const SearchCriteria& c, const std::string& key, const Window& w,
         int freeArea)
      : r_(r), c_(c), key_(key), w_(w), freeArea_(freeArea) {}

  // Builds the temporary index of the choose and conditions modes; false when it was not built.
  bool build(std::string& temporaryFile) {
    // Read before openSecond, which selects another area with another alias; the rewriting needs
    // the original one.
    const std::string alias = workAreas().alias();
    // When the second copy cannot be opened, the try goes on in the caller's own area without any
    // rewriting. With the copy, an expression such as KLIENCI->NAZWA becomes TTMMPP->NAZWA.
    if (r_.mode == SearchMode::Choose && r_.secondArea && openSecond()) {
      if (!buildIn(temporaryFile, alias, toSecondArea)) return false;
      columns_ = columnsInSecondArea(rt::Variables::get("PODP"), alias);
      return true;
    }
    columns_ = rt::Variables::get("PODP");
    return buildIn(temporaryFile, alias, nullptr);
  }

  Pick pick() {
    Pick p;
    db::Table& t = workAreas().current();
    t.goTop();
    // Record 0 goes back to SZUKAJ_OG, which then shows the dialog again with the values still in
    // its fields.
    if (t.eof()) {
      MYALERT(rt::Value("Brak rekordów spełniających warunki."_cp852));
      return p;
    }
    // One step past the first record tells whether there is a choice at all: if that is the end,
    // the only match is taken without showing a list.
    uint32_t first = t.recNo();
    t.skip(1);
    if (t.eof()) {
      p.record = first;
      return p;
    }
    t.goTop();
    // The key is rewritten and upper-cased just as columnsInSecondArea did with the columns,
    // otherwise it would match none of them.
    ZAM_PODP(rt::Value(secondArea_ ? toSecondArea(rt::UPPER(key_), originalAlias_) : key_), columns_, true);
    p.shown = true;
    int chosen = KVORBROWSE(rt::Value(w_.top), rt::Value(w_.left), rt::Value(w_.bottom), rt::Value(w_.right),
                            columns_, {}, rt::Value("Wybierz pozycję"_cp852));
    p.record = chosen > 0 ? static_cast<uint32_t>(chosen) : 0;
    return p;
  }

  // The second copy closed, or the index state of the area put back.
  void undo(const IndexState& state) {
    // In the second-copy case the index was built on the copy, so closing that area is enough and
    // the original area's index files are not touched here.
    if (secondArea_) {
      workAreas().close(freeArea_);
      workAreas().select(originalArea_);
    } else {
      state.restore();
    }
  }

 private:
  bool openSecond() {
    originalArea_ = workAreas().selected();
    originalAlias_ = workAreas().alias();
    db::Table& t = workAreas().current();
    // Path, record and index file are noted first, because opening the copy makes its area the
    // current one.
    const std::string path = t.path();
    const uint32_t record = t.recNo();
    const std::string index = orders().order() > 0 ? orders().fullPath() : std::string();
    bool opened = false;
    rt::ErrorRef error = rt::guarded([&] {
      // Opened shared, since the same table is already open in the original area.
      opened = workAreas().use(freeArea_, path, kSecondAlias, {.shared = true});
      if (opened && !index.empty()) {
        // The copy gets only the controlling index, as its order 1, and is then set to the record
        // the original stands on.
        orders().add(index);
        orders().setOrder(1);
      }
      if (opened) workAreas().current().goTo(record);
    });
    // Both tests are needed: an error may come after the table was opened, while the index was
    // being added.
    if (!error && opened) {
      secondArea_ = true;
      return true;
    }
    // The alias is checked so that only the half-opened copy is closed and not some other table in
    // that area.
    if (workAreas().used(freeArea_) && workAreas().alias(freeArea_) == kSecondAlias)
      workAreas().close(freeArea_);
    workAreas().select(originalArea_);
    workAreas().current().goTop();
    return false;
  }

  bool buildIn(std::string& temporaryFile, const std::string& alias, ExpressionRewrite rewrite) {
    WhileAndSeek wh = UST_WH(r_.entries, c_, alias, rewrite);
    std::string forText = withScan(wh, UST_FOR(r_.entries, c_, r_.fields, r_.extraCondition, alias, rewrite));
    std::string key = rewrite ? rewrite(key_, alias) : key_;
    // Checked before a name is claimed, so a condition that does not compile leaves no file on the
    // disk. The WHILE text is compiled here but not handed to the index.
    if (!compiles({key, wh.whileText, forText})) return false;
    std::optional<std::string> name = claimTemporaryIndexName();
    if (!name) {
      MYALERT(rt::Value("Nie można utworzyć tymczasowego zbioru indeksowego."_cp852));
      return false;
    }
    // Set before the index is built, so that SZUKAJ_OG erases the file even when CRTINDEX fails.
    temporaryFile = *name;
    ConditionalIndex index;
    index.file = *name;
    index.key = key;
    // The whole selection as a filter over every record: a scope from the current record runs in
    // record order, not in the order sought in, and a typed value may be too long for the header.
    index.filterText = forText;
    // The file already exists, created by claimTemporaryIndexName.
    index.claimed = true;
    return CRTINDEX(index);
  }

  const SearchRequest& r_;
  const SearchCriteria& c_;
  std::string key_;
  Window w_;
  int freeArea_;
  bool secondArea_ = false;
  int originalArea_ = 0;
  std::string originalAlias_;
  rt::Value columns_;
};

// Step 7: the winning index, the caller's block, the seek.
void positionForSearch(const SearchRequest& r, const SearchCriteria& c, const WhileAndSeek& wh) {
  // A winner with the weight 999999 seeks in the order already set. The winner is counted from 0
  // and entries from 1, hence the added one.
  if (c.winner >= 0 && c.weights[static_cast<size_t>(c.winner)] < kWeightKeepOrder) {
    size_t order = static_cast<size_t>(
        number(searchEntry(r.entries, static_cast<size_t>(c.winner) + 1)->get(kEntryOrder)));
    if (order <= orders().count()) orders().setOrder(order);
  }
  // Runs after the order is set and before the seek, so the block sees the chosen order and may
  // still change it; the test below reads the order again.
  if (r.beforeSeek.isBlock()) {
    rt::ArrayRef fields = rt::Array::make();
    for (const ui::GetRef& f : r.fields) fields->add(fieldValue(f));
    r.beforeSeek.block()->call(rt::Value(fields));
  }
  // A seek needs a controlling index; without a key or an order the table is put at its first
  // record.
  if (wh.seek && orders().order() > 0)
    orders().seek(*wh.seek, true);
  else
    workAreas().current().goTop();
}

// Works in the caller's area, so nothing is rewritten, and under one fixed file name.
bool buildRangeIndex(const SearchRequest& r, const SearchCriteria& c, const std::string& key) {
  WhileAndSeek wh = UST_WH(r.entries, c);
  std::string forText = withScan(wh, UST_FOR(r.entries, c, r.fields, r.extraCondition));
  if (!compiles({key, wh.whileText, forText})) return false;
  ConditionalIndex index;
  index.file = kRangeIndexFile;
  index.key = key;
  // The header keeps the whole selection, so that the report's index built again from it holds the
  // same records; the scan covers every record (a scope would run in record order).
  index.forText = forText;
  if (CRTINDEX(index)) return true;
  MYALERT(rt::Value("Aby wykonać zestawienie konieczne jest zakończenie innego wydruku."_cp852));
  return false;
}

}  // namespace

std::optional<std::string> claimTemporaryIndexName() {
  // For example 13:45:10 is second 49510 and gives $ft49510.ntx.
  long reading = std::lround(os::secondsSinceMidnight()) % kTemporaryNames;
  std::set<long> tried;
  while (static_cast<long>(tried.size()) < kTemporaryNames) {
    const std::string name = "$ft" + std::to_string(reading) + ".ntx";
    // Creating the file is itself the claim: it fails if the name exists, so two programs cannot
    // both get it. The empty file stays for the index to fill.
    auto created = os::File::createNew(name);
    if (created.ok()) return name;
    // Only a name already taken is worth another number; any other error, such as a directory that
    // cannot be written, would come back for the next name too.
    if (created.error != os::dos::kExists) return std::nullopt;
    tried.insert(reading);
    // A new reading of the clock; within the same second the next number is taken instead.
    long again = std::lround(os::secondsSinceMidnight()) % kTemporaryNames;
    while (tried.count(again) != 0) again = (again + 1) % kTemporaryNames;
    reading = again;
  }
  return std::nullopt;
}

void MYKVORBROWSE(ui::Get& field, const rt::Value& top, const rt::Value& left, const rt::Value& bottom,
                  const rt::Value& right, const rt::Value& columns, int order) {
  rt::CallFrame frame("MYKVORBROWSE");
  // Stores what is being typed in the field's variable, so that varGet below gives the current
  // text to seek.
  field.assign();
  if (!workAreas().used() || !columns.isArray()) return;
  const size_t savedOrder = orders().order();
  rt::Value seek;
  // An order beyond the open indexes is treated like none: the browse starts at the top without a
  // seek. Otherwise the typed text is sought without its trailing blanks, so "KOW   " looks for
  // keys beginning with KOW.
  if (order > 0 && static_cast<size_t>(order) <= orders().count()) {
    orders().setOrder(static_cast<size_t>(order));
    seek = rt::arrayOf(
        {rt::Value(""), rt::Value(rt::TRIM(valueText(field.varGet()))), rt::Value(1), rt::Value()});
  } else {
    order = 0;
    workAreas().current().goTop();
  }
  int chosen = KVORBROWSE(top, left, bottom, right, columns, seek);
  // Put back before the test for a cancelled browse, so that way out leaves the order unchanged
  // too.
  orders().setOrder(savedOrder);
  if (chosen <= 0) return;
  // The column's expression is evaluated on the current record, so the table has to stand on the
  // chosen one first.
  workAreas().current().goTo(static_cast<uint32_t>(chosen));
  const rt::Value& column = columns.array()->get(order > 0 ? 1 : 2);
  if (!column.isArray()) return;
  rt::Value v = evalRestricted(std::string(column.array()->get(2).textOr()));
  // A picture ending in D, in either case, marks a date field; a text from the column is
  // converted, or the variable would change from date to text.
  if (v.isText() && !field.picture().empty() && rt::UPPER(field.picture()).back() == 'D')
    v = rt::Value(rt::CTOD(v.text()));
  field.varPut(v);
}

bool SZUKAJ_OG(const SearchRequest& r, rt::Value& description, rt::Value& ordering) {
  rt::CallFrame frame("SZUKAJ_OG");
  rt::Scope scope;
  // Declared by name for this call; TryRun::build reads PODP back from there and not from the
  // request, and relies on its being an array.
  scope.declare("BSZLINE", rt::Value(0));
  scope.declare("CSZHEAD", rt::Value(""));
  scope.declare("PODP", r.columns.isArray() ? r.columns : rt::Value(rt::Array::make()));
  const rt::ArrayRef saved = SS_AREA();
  ExactOff exactOff;

  int freeArea = 0;
  if (r.mode == SearchMode::Choose && r.secondArea) {
    // With 254 the highest area in use the copy gets 255; with 255 in use there is no number left
    // and the dialog does not open.
    freeArea = MAXWORKAREA() + 1;
    if (freeArea > 255) {
      MYALERT(rt::Value("Brak wolnych obszarów roboczych.;Przeprowadzenie wyszukiwania niemożliwe."_cp852));
      return false;
    }
  }
  const Window window = browseWindow(r);
  FieldDressing dressing;
  dressFields(r, window, dressing);

  const rt::Value* values = r.orderings.isArray() ? &r.orderings.array()->get(2) : nullptr;
  int position = number(ordering, 1);
  // Declared before the drop-down, whose block refers to it, so that it is destroyed after it.
  rt::Value chosenOrdering =
      values && values->isArray() ? values->array()->get(static_cast<size_t>(position)) : rt::Value();
  BGetRef drop = orderingDropDown(r, chosenOrdering);
  rt::ArrayRef form = rt::Array::make();
  for (const ui::GetRef& f : r.fields) form->add(rt::Value(std::static_pointer_cast<rt::Object>(f)));
  form->add(rt::Value(std::static_pointer_cast<rt::Object>(drop)));
  const std::string prompt =
      r.mode == SearchMode::Range ? "Określ zakres wydruku."_cp852 : "Podaj parametry wyszukiwania.";

  bool result = false;
  uint32_t chosen = 0;
  std::string temporaryFile;
  std::optional<std::vector<rt::Value>> described;  // the values the description tells
  // Another round follows when a temporary index was not built or no record was chosen; a
  // cancelled dialog, an area without a table and a failed range index end the loop with false.
  for (;;) {
    if (MYALERT(rt::Value(prompt), rt::Value(form)) == 0) break;
    const SearchCriteria criteria = scoreFields(r.fields, r.entries);
    // A text not found in the list gives the first ordering. The caller's number is updated at
    // each confirmation, even if the dialog is cancelled later.
    position = std::max(1, DDARPOSITION(chosenOrdering, r.orderings));
    ordering = rt::Value(position);
    const std::string key(r.orderingKeys.isArray()
                              ? r.orderingKeys.array()->get(static_cast<size_t>(position)).textOr()
                              : std::string_view());
    if (number(r.countedArea) > 0) workAreas().select(number(r.countedArea));
    if (!workAreas().used()) break;
    // Taken before positionForSearch, which changes the controlling order.
    const IndexState state = IndexState::take();
    positionForSearch(r, criteria, UST_WH(r.entries, criteria));

    if (r.mode == SearchMode::Range) {
      if (!buildRangeIndex(r, criteria, key)) break;
      described = criteria.values;
      result = true;
      break;
    }
    TryRun run(r, criteria, key, window, freeArea);
    const bool built = run.build(temporaryFile);
    Pick pick;
    if (built && r.mode == SearchMode::Choose) pick = run.pick();
    // Comes before the erasing, so that the temporary index is no longer in use when its file is
    // deleted, and before the continue, so that the next round starts from the old state.
    run.undo(state);
    if (!temporaryFile.empty()) (void)os::eraseFile(temporaryFile);
    temporaryFile.clear();
    if (!built) continue;
    if (r.mode == SearchMode::Conditions) {
      described = criteria.values;
      result = true;
      break;
    }
    if (pick.record > 0) {
      chosen = pick.record;
      result = true;
      break;
    }
  }

  // The description names the fields by the prompts the caller gave them.
  dressing.restore();
  if (described) description = UST_CZAKRES(*described, r.fields);
  // After a range the areas are left as they are, because the report goes on with the index just
  // built.
  if (r.mode != SearchMode::Range) SR_AREA(rt::Value(saved));
  if (workAreas().used()) {
    // Done after the areas are put back, which would otherwise move the table again. A record
    // number found in the second copy holds here too, as both are the same table.
    if (chosen > 0)
      workAreas().current().goTo(chosen);
    else if (r.mode != SearchMode::Choose)
      workAreas().current().goTop();
  }
  return result;
}

namespace {
bool standard(const std::vector<ui::GetRef>& fields, const rt::Value& entries, const rt::Value& orderings,
              const rt::Value& columns, bool offerLookups, const rt::Value& top, const rt::Value& left,
              const rt::Value& bottom, const rt::Value& right, const rt::Value& countedArea,
              rt::Value& description, const std::string& extra, SearchMode mode) {
  // Without an ordering array the members read as nothing, so the dialog has no keys and starts at
  // position 1.
  rt::ArrayRef o = orderings.isArray() ? orderings.array() : rt::Array::make();
  SearchRequest r;
  r.fields = fields;
  r.entries = entries;
  // The caller's list holds the keys as member 3 and the starting position as member 4. The keys
  // travel separately, so the position moves up to member 3.
  r.orderings = rt::arrayOf({o->get(1), o->get(2), o->get(4)});
  r.orderingKeys = o->get(3);
  r.columns = columns;
  r.offerLookups = offerLookups;
  r.mode = mode;
  r.top = top;
  r.left = left;
  r.bottom = bottom;
  r.right = right;
  r.countedArea = countedArea;
  r.extraCondition = extra;
  rt::Value ordering = o->get(4).isNumber() ? o->get(4) : rt::Value(1);
  return SZUKAJ_OG(r, description, ordering);
}
}  // namespace

bool STD_SZUKAJ(const std::vector<ui::GetRef>& fields, const rt::Value& entries, const rt::Value& orderings,
                const rt::Value& columns, bool offerLookups, const rt::Value& top, const rt::Value& left,
                const rt::Value& bottom, const rt::Value& right, const rt::Value& countedArea,
                const std::string& extraCondition) {
  // The description is built but not passed on; the caller learns only whether the search was
  // confirmed.
  rt::CallFrame frame("STD_SZUKAJ");
  rt::Value description;
  return standard(fields, entries, orderings, columns, offerLookups, top, left, bottom, right, countedArea,
                  description, extraCondition, SearchMode::Conditions);
}

bool STD_ZAKRES(const std::vector<ui::GetRef>& fields, const rt::Value& entries, const rt::Value& orderings,
                const rt::Value& columns, bool offerLookups, const rt::Value& top, const rt::Value& left,
                const rt::Value& bottom, const rt::Value& right, const rt::Value& countedArea,
                rt::Value& description, const std::string& extraCondition) {
  // The description is written only when the range index was built; after a cancelled dialog it
  // keeps what the caller had in it.
  rt::CallFrame frame("STD_ZAKRES");
  return standard(fields, entries, orderings, columns, offerLookups, top, left, bottom, right, countedArea,
                  description, extraCondition, SearchMode::Range);
}

}  // namespace kvor
