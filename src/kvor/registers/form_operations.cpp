// The operation table of the form engine: every operation's default main block, the dispatch with
// its before and after hooks, and the replacement of blocks for one run.
#include <algorithm>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/form_engine.h"
#include "kvor/registers/form_state.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_groups.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "kvor/screen/messages.h"
#include "kvor/start/trace_slots.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "term/keys.h"
#include "ui/get.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace form {

namespace {

using Main = void (*)(rt::Args&);

// Wraps a native function as a block value, so defaults and blocks given to BLCHANGE are held and
// called alike. The block returns nothing: a main reports its result through its arguments.
rt::Value nativeMain(Main fn) {
  return rt::Value(std::make_shared<rt::NativeBlock>([fn](rt::Args& a) {
    fn(a);
    return rt::Value();
  }));
}

// The argument at i written through when it was passed by reference.
struct RefArg {
  rt::Args& args;
  size_t i;
  rt::Value value;
  // The value is read once here and written back when the object goes out of scope. Until then
  // changes are seen only in value, not in the argument list.
  RefArg(rt::Args& a, size_t index) : args(a), i(index), value(a[index]) {}
  ~RefArg() { args.set(i, value); }
  // A copy would write the argument a second time, possibly with an older value.
  RefArg(const RefArg&) = delete;
  RefArg& operator=(const RefArg&) = delete;
};

// Truncates toward zero, unlike setNumber; anything but a number gives the fallback.
int number(const rt::Value& v, int fallback) { return v.isNumber() ? static_cast<int>(v.num()) : fallback; }

db::Table& table() { return workAreas().current(); }

bool areaOpen(int area) { return area > 0 && workAreas().used(area); }

// --- default mains ---

void openMain(rt::Args& a) {
  // Arguments: work area, order number (1 when not a number), ok flag. A failed open leaves the
  // selected area alone and sets ok to false.
  const int n = number(a[0], 0);
  const bool opened = n > 0 && KVOROPEN(n);
  if (opened) {
    workAreas().select(n);
    db::OrderList& orders = workAreas().orders(n);
    // An order number outside 1 to the count of orders is ignored and the table keeps the order it
    // has. The move to the top comes last so that it follows the chosen order.
    const int order = number(a[1], 1);
    if (order >= 1 && static_cast<size_t>(order) <= orders.count())
      orders.setOrder(static_cast<size_t>(order));
    table().goTop();
  }
  a.set(2, rt::Value(opened));
}

rt::Value trueBlock() {
  return rt::Value(std::make_shared<rt::NativeBlock>([](rt::Args&) { return rt::Value(true); }));
}

// Brings each field to at least 10 elements so the other mains can rely on them: 1 value, 2 block
// giving the shown value, 3 block giving the written value, 4 label, 5 picture, 6 row, 7 column, 8
// table field name, 9 check after input, 10 check before input. Entries that are not arrays are
// skipped.
void assignMain(rt::Args& a) {
  RefArg fields(a, 0);
  if (!fields.value.isArray()) return;
  for (rt::Value& f : fields.value.array()->items()) {
    if (!f.isArray()) continue;
    rt::Array& field = *f.array();
    if (field.size() < 10) field.resize(10);
    if (!field.at(4).isText()) field.at(4) = rt::Value("");
    if (!field.at(6).isNumber()) field.at(6) = rt::Value(0);
    if (!field.at(9).isBlock()) field.at(9) = trueBlock();
    if (!field.at(10).isBlock()) field.at(10) = trueBlock();
  }
  readValues(fields.value);
}

void loadMain(rt::Args& a) {
  State& s = top();
  for (Part& p : s.parts) {
    p.position = 0;
    p.count = 0;
    p.win = p.full;
    // A remainder of lines stays unused: a window from row 5 to 14 with 3 lines a record gives 10
    // / 3 = 3 rows. With 0 lines the part shows a single record and has 0 rows.
    p.rows = p.lines > 0 ? (p.full.bottom - p.full.top + 1) / p.lines : 0;
  }
  s.parts[kItems].area = number(a[0], 0);
  s.parts[kHeader].area = number(a[1], 0);
  s.refresh = false;
  s.stdPrint = false;
}

void currentMain(rt::Args& a) {
  RefArg fields(a, 0);
  readValues(fields.value);
}

void drawMain(rt::Args& a) {
  const rt::Value& fields = a[0];
  if (!fields.isArray()) return;
  for (const rt::Value& f : fields.array()->items()) {
    if (!displayed(f)) continue;
    const std::string label(member(f, 4).textOr());
    if (!label.empty()) scr().put(number(member(f, 6), 0), number(member(f, 7), 0), label);
  }
}

// The block in element 2 wins over the stored value. With a picture it is called without
// arguments; without one it receives the whole field list, so it can build its text from other
// fields.
std::string shownText(const rt::Value& f, const rt::Value& fields) {
  const rt::Value& valueBlock = member(f, 2);
  const rt::Value& picture = member(f, 5);
  if (picture.isText()) {
    rt::Value v = valueBlock.isBlock() ? valueBlock.block()->call() : member(f, 1);
    return rt::TRANSFORM(v, picture.text());
  }
  if (valueBlock.isBlock()) {
    rt::Args args;
    args.push(fields);
    return rt::TRANSFORM(valueBlock.block()->eval(args), "");
  }
  return rt::TRANSFORM(member(f, 1), "");
}

void dispMain(rt::Args& a) {
  const int row = number(a[0], 0);
  const rt::Value& fields = a[1];
  if (!fields.isArray()) return;
  for (const rt::Value& f : fields.array()->items()) {
    if (!displayed(f)) continue;
    // The value follows its label: column 10 with a 4-character label puts it at 14. getMain
    // computes the same column, so input lies exactly over the display.
    const int column = number(member(f, 7), 0) + static_cast<int>(member(f, 4).textOr().size());
    scr().put(row + number(member(f, 6), 0), column, shownText(f, fields));
  }
}

void getMain(rt::Args& a) {
  const int row = number(a[0], 0);
  const rt::Value mode = a[1];
  RefArg fields(a, 2);
  std::vector<ui::GetRef> gets;
  if (fields.value.isArray()) {
    for (rt::Value& f : fields.value.array()->items()) {
      if (!displayed(f)) continue;
      rt::ArrayRef field = f.array();
      // Reads and writes element 1 of the field array itself, so each edit lands in the buffer at
      // once and the checks of other fields can see it.
      auto access = std::make_shared<rt::NativeBlock>([field](rt::Args& b) {
        if (b.count() > 0) field->at(1) = b[0];
        return field->get(1);
      });
      const int column = number(member(f, 7), 0) + static_cast<int>(member(f, 4).textOr().size());
      auto get =
          std::make_shared<ui::Get>(row + number(member(f, 6), 0), column, access,
                                    std::string(member(f, 8).textOr()), std::string(member(f, 5).textOr()));
      // Wraps a check so that it receives the get and the mode of the input, which the get alone
      // would not pass on.
      auto check = [mode](const rt::Value& block) -> rt::BlockRef {
        if (!block.isBlock()) return nullptr;
        rt::BlockRef b = block.block();
        return std::make_shared<rt::NativeBlock>([b, mode](rt::Args& g) {
          rt::Args args;
          args.push(g[0]);
          args.push(mode);
          return b->eval(args);
        });
      };
      get->postBlock = check(member(f, 9));
      get->preBlock = check(member(f, 10));
      gets.push_back(get);
    }
  }
  READMODAL(gets);
  // Esc is the only refusal; whatever other key ended the input, ok is true.
  a.set(3, rt::Value(keys().lastKey() != term::K_ESC));
}

void moveMain(rt::Args& a, bool down) {
  RefArg fields(a, 0);
  const bool moved = down ? downOne() : upOne();
  // When there is no record to move to, the buffer keeps the current record's values and ok
  // becomes false.
  if (moved) readValues(fields.value);
  a.set(1, rt::Value(moved));
}

// Writes into the selected work area, so the right table must be current. Fields are matched by
// trimmed name; those without a name or unknown to the table are skipped, while fields that are
// not displayed are written too.
void writeMain(rt::Args& a) {
  const rt::Value& fields = a[0];
  const rt::Value mode = a[2];
  if (!fields.isArray()) return;
  db::Table& t = table();
  for (const rt::Value& f : fields.array()->items()) {
    const rt::Value& name = member(f, 8);
    if (!name.isText()) continue;
    const int index = t.fieldIndex(rt::ALLTRIM(name.text()));
    if (index < 0) continue;
    const rt::Value& writeBlock = member(f, 3);
    t.put(index, writeBlock.isBlock() ? writeBlock.block()->call(member(f, 1), mode) : member(f, 1));
  }
}

void homeMain(rt::Args& a) {
  RefArg fields(a, 0);
  activePart().position = 0;
  // The result is kept in current, telling whether the scope has a first record; the values are
  // read after the move so that they belong to it.
  top().current = goScopeHome();
  readValues(fields.value);
}

void endMain(rt::Args&) { lastRecord(); }

// The register group's saved position: for the items part order, record, screen position
// and the frame's start mode; for the header order and record.
void imageMain(rt::Args& a) {
  if (!groupRunning()) {
    goScopeHome();
    return;
  }
  if (top().active == kHeader) {
    F_NGETIMAGE();
    return;
  }
  rt::Value which = a[0];
  F_PGETIMAGE(&which);
  a.set(0, which);
}

void closeMain(rt::Args& a) {
  const int n = number(a[0], 0);
  // Area 0 stands for no table, as for a form without a header, and closing it still reports true.
  if (areaOpen(n)) KVORCLOSE(rt::Value(n));
  a.set(1, rt::Value(true));
}

void switchMain(rt::Args&) { switchParts(); }

// The redisplay of the active part through its operation, which the caller may have replaced.
void redisplayOperation() {
  rt::Value ok(true);
  dispatch(25, {Arg::ref(top().cargo), Arg::ref(ok)}, ok);
}

void redispMain(rt::Args&) { redisplay(); }

void printMain(rt::Args&) {
  if (rt::routineExists("F_FRMPRINT"))
    rt::callRoutine("F_FRMPRINT");
  else
    UWAGA(std::string("Wydruk nie jest dostępny w tym programie."_cp852));
}

// After a search: the values refreshed and the part redisplayed; in the header part the items
// follow the header found.
void findMain(rt::Args&) {
  refreshValues();
  redisplayOperation();
  if (top().active == kHeader && top().hasHeader) itemsFollow();
}

void miscMain(rt::Args& a) {
  RefArg buffer(a, 1), ok(a, 2);
  miscAction(a[0], buffer.value, ok.value);
}

void groupMain(rt::Args& a) {
  RefArg buffer(a, 1), ok(a, 2);
  groupAction(a[0], buffer.value, ok.value, a[3]);
}

void filterMain(rt::Args& a) {
  RefArg buffer(a, 1), ok(a, 2);
  filterAction(a[0], buffer.value, ok.value);
}

// Takes one more leading argument than the filter, so buffer and ok sit at 2 and 3; these
// positions must match those given for F_ORDER.
void orderMain(rt::Args& a) {
  RefArg buffer(a, 2), ok(a, 3);
  orderAction(a[0], a[1], buffer.value, ok.value);
}

std::string aliasOf(int area) { return workAreas().alias(area); }

void getTraceMain(rt::Args& a) {
  const int n = number(a[0], 0);
  const rt::Value scope = a[1];
  if (!areaOpen(n)) return;
  workAreas().select(n);
  const std::string alias = aliasOf(n);
  bool found = false;
  if (TR35EXIST(alias) && workAreas().orders(n).count() > 0) {
    // The saved key counts only if the record found also lies within the scope; otherwise the
    // table goes to the scope's first record. The area stays selected afterwards.
    found = workAreas().orders(n).seek(TR35GET(alias), false) && F_ISINSCOPE(scope);
  }
  if (!found) F_SCOPEHOME(scope);
}

void setTraceMain(rt::Args& a) {
  const int n = number(a[0], 0);
  if (!areaOpen(n)) return;
  db::Table& t = *workAreas().tableIn(n);
  // At the end of the table there is no record to remember, and without an order there is no key;
  // the earlier trace then stays.
  if (t.eof() || workAreas().orders(n).count() == 0) return;
  const int selected = workAreas().selected();
  // The key is computed with its own area selected, and the caller's selection is restored before
  // the trace is stored.
  workAreas().select(n);
  rt::Value key = workAreas().orders(n).at().key().value();
  workAreas().select(selected);
  TR35SET(aliasOf(n), key);
}

void appendMain(rt::Args& a) {
  RefArg buffer(a, 0), ok(a, 1);
  appendAction(buffer.value, ok.value);
}

void updateMain(rt::Args& a) {
  RefArg buffer(a, 0), ok(a, 1);
  updateAction(buffer.value, ok.value);
}

void deleteMain(rt::Args& a) {
  {
    // The inner block ends before the redisplay so that both arguments are written back first;
    // otherwise the redisplay could work on the old buffer. It runs whether or not the deletion
    // went through.
    RefArg fields(a, 0), ok(a, 1);
    deleteAction(fields.value, ok.value);
  }
  redisplayOperation();
}

const rt::Value& operationMain(int code) { return top().ops[size_t(code)].main; }

// 3 and 20 are not operations. 8 and 24 are known but have hooks only.
bool knownCode(int code) { return code >= 1 && code < kOperations && code != 3 && code != 20; }

}  // namespace

OperationTable defaultOperations() {
  OperationTable t;
  // The code is the index into the table, so entry 0 stays unused and codes without a call below
  // have no main block.
  auto set = [&t](int code, Main fn) { t[size_t(code)].main = nativeMain(fn); };
  set(1, openMain);
  set(2, assignMain);
  set(4, loadMain);
  set(5, currentMain);
  set(6, drawMain);
  set(7, dispMain);
  set(9, getMain);
  set(10, [](rt::Args& a) { moveMain(a, true); });
  set(11, [](rt::Args& a) { moveMain(a, false); });
  set(12, appendMain);
  set(13, updateMain);
  set(14, writeMain);
  set(15, deleteMain);
  set(16, homeMain);
  set(17, endMain);
  set(18, imageMain);
  set(19, closeMain);
  set(21, switchMain);
  set(22, [](rt::Args& a) { moveMain(a, false); });
  set(23, [](rt::Args& a) { moveMain(a, true); });
  set(25, redispMain);
  set(26, printMain);
  set(27, findMain);
  set(28, miscMain);
  set(29, groupMain);
  set(30, filterMain);
  set(31, orderMain);
  set(32, getTraceMain);
  set(33, setTraceMain);
  return t;
}

namespace {

// Hooks get one argument more than the main block: first whether the items part is active, then
// the same list. Arguments with a target go by reference, so a block can change the caller's
// variable.
rt::Args buildArgs(bool withFlag, const std::vector<Arg>& args) {
  rt::Args out;
  if (withFlag) out.push(rt::Value(top().active == kItems));
  for (const Arg& a : args) {
    if (a.target)
      out.pushRef(*a.target);
    else
      out.push(a.value);
  }
  return out;
}

void runHook(const rt::Value& hook, const std::vector<Arg>& args) {
  if (!hook.isBlock()) return;
  // Built anew for each hook, so after a switch of parts the after hook sees the part that is
  // active now.
  rt::Args hookArgs = buildArgs(true, args);
  hook.block()->eval(hookArgs);
}

}  // namespace

void dispatch(int code, const std::vector<Arg>& args, rt::Value& ok, int mainOf) {
  // The blocks are taken before they run: a block may replace them.
  const Operation op = top().ops[size_t(code)];
  runHook(op.before, args);
  // A before hook stops the main block by setting ok to false through its reference; its return
  // value is not used. The after hook runs in either case and can read ok to tell what happened.
  if (ok.logicalOr(false)) {
    // With mainOf the hooks of one operation surround the main block of another: code 22 with
    // mainOf 11 runs the hooks of 22 around the main of 11.
    const rt::Value main = operationMain(mainOf > 0 ? mainOf : code);
    if (main.isBlock()) {
      rt::Args mainArgs = buildArgs(false, args);
      main.block()->eval(mainArgs);
    }
  }
  runHook(op.after, args);
}

void hooks(int code, bool after, const std::vector<Arg>& args) {
  const Operation& op = top().ops[size_t(code)];
  runHook(after ? op.after : op.before, args);
}

}  // namespace form

rt::Value BLCHANGE(const rt::Value& code, const rt::Value& blocks) {
  if (!code.isNumber()) return {};
  const int n = static_cast<int>(code.num());
  // Rejects fractions as well: 2.5 becomes 2, which differs from the code given.
  if (n != code.num() || !form::knownCode(n)) return {};
  // Blocks are installed for the next run (a hook of a running form may prepare a nested one).
  form::Operation& op = form::setup().ops[size_t(n)];
  const bool hasMain = n != 8 && n != 24;
  rt::Value previous(rt::Array::of({op.before, hasMain ? op.main : rt::Value(), op.after}));
  // Without a block or an array this only reads the present blocks. In an array, a member that is
  // not a block leaves its place unchanged, so {nothing, main, nothing} replaces just the main
  // block.
  if (blocks.isBlock()) {
    op.before = blocks;
  } else if (blocks.isArray()) {
    const rt::Array& given = *blocks.array();
    if (given.get(1).isBlock()) op.before = given.get(1);
    if (hasMain && given.get(2).isBlock()) op.main = given.get(2);
    if (given.get(3).isBlock()) op.after = given.get(3);
  }
  return previous;
}

void CLEARBLOCK() { form::setup().ops = form::defaultOperations(); }

}  // namespace kvor
