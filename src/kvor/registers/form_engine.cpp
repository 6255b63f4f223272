/*
 * Keeps the state of the forms on a stack and gives the registers, groups and hooks access to it.
 * Accessors reach the newest entry through top(), one of its parts through part(), or the part in
 * use through activePart(). The set helpers share one contract: they return the previous value and
 * ignore a value of the wrong type, so a caller can save a setting, change it and put it back. The
 * exit code lies outside the stack, so it outlives the run that set it and nested runs share it.
 */
#include "kvor/registers/form_engine.h"

#include <cmath>
#include <deque>

#include "kvor/registers/form_state.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_groups.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/draw.h"
#include "kvor/start/function_keys.h"
#include "rt/cp852_literal.h"
#include "term/keys.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace form {

namespace {

// Element 0 holds what callers set for the next run; every run pushes its own state.  A deque keeps
// the outer runs' states where they are while a nested run pushes.
std::deque<State>& states() {
  // One entry with the default operations exists from the start, so top() and setup() work before
  // any form has run; outside a run both give this same entry.
  static std::deque<State> s = [] {
    std::deque<State> d(1);
    d.front().ops = defaultOperations();
    return d;
  }();
  return s;
}

}  // namespace

State& top() { return states().back(); }
State& setup() { return states().front(); }
bool formRuns() { return states().size() > 1; }
Part& activePart() { return top().parts[top().active]; }
void pushRun(State state) { states().push_back(std::move(state)); }
void popRun() {
  // The bottom entry must stay: back() and front() need at least one element.
  if (formRuns()) states().pop_back();
}

}  // namespace form

using form::activePart;
using form::top;

namespace {

int exitCode = 0;

// Sets an int member when the value is a number; the previous value either way.
int setNumber(int& member, const rt::Value& value) {
  const int previous = member;
  // Rounds down, not toward zero: 2.7 becomes 2 and -0.5 becomes -1.
  if (value.isNumber()) member = static_cast<int>(std::floor(value.num()));
  return previous;
}

bool setFlag(bool& member, const rt::Value& value) {
  const bool previous = member;
  if (value.isLogical()) member = value.logical();
  return previous;
}

rt::Value copyOf(const rt::Value& v) { return v.deepCopy(); }

// Copies on the way in and on the way out, so later edits to the caller's array do not reach the
// stored list, nor edits of the stored list the returned one.
rt::Value setList(rt::Value& member, const rt::Value& fields) {
  rt::Value previous = copyOf(member);
  if (fields.isArray()) member = copyOf(fields);
  return previous;
}

rt::Value windowValue(const form::Window& w) {
  return rt::Value(rt::Array::of({w.top, w.left, w.bottom, w.right}));
}

// All or nothing: the window changes only when the value is an array of exactly four numbers, so a
// half-set window cannot arise.
rt::Value setWindow(form::Window& w, const rt::Value& value) {
  rt::Value previous = windowValue(w);
  if (!value.isArray() || value.array()->size() != 4) return previous;
  for (size_t i = 1; i <= 4; ++i)
    if (!value.array()->get(i).isNumber()) return previous;
  auto n = [&value](size_t i) { return static_cast<int>(value.array()->get(i).num()); };
  w = {n(1), n(2), n(3), n(4)};
  return previous;
}

rt::Value setScope(rt::Value& member, const rt::Value& scope) {
  rt::Value previous = member;
  if (scope.isBlock()) member = scope;
  return previous;
}

form::Part& part(int which) { return top().parts[which]; }

}  // namespace

bool GETNFORM() { return top().running; }

bool SETNFORM(bool running) {
  const bool previous = top().running;
  top().running = running;
  return previous;
}

int GETEXIT() { return exitCode; }

bool SETEXIT(const rt::Value& code) {
  // Only whole numbers pass: 2 is taken, while 1.5, -1 and 4 leave the exit code as it was.
  if (!code.isNumber() || code.num() < 0 || code.num() > 3 || code.num() != std::floor(code.num())) {
    MYALERT(rt::Value("Błędny parametr"_cp852));
    return false;
  }
  exitCode = static_cast<int>(code.num());
  return true;
}

int GETPAREA() { return part(form::kItems).area; }
int SETPAREA(const rt::Value& area) { return setNumber(part(form::kItems).area, area); }
int GETNAREA() { return part(form::kHeader).area; }
int SETNAREA(const rt::Value& area) { return setNumber(part(form::kHeader).area, area); }
bool GETSLAVEAREA() { return top().slave; }

rt::Value GETCARGO() { return copyOf(top().cargo); }
rt::Value SETCARGO(const rt::Value& fields) { return setList(top().cargo, fields); }
rt::Value GETCARGOP() { return copyOf(part(form::kItems).fields); }
// Writes to the bottom entry even while a form runs, so the running form's own list stays
// untouched; SETCARGOP changes that one.
rt::Value SETPCARGO(const rt::Value& fields) {
  return setList(form::setup().parts[form::kItems].fields, fields);
}
rt::Value SETCARGOP(const rt::Value& fields) { return setList(part(form::kItems).fields, fields); }
rt::Value GETCARGON() { return copyOf(part(form::kHeader).fields); }
rt::Value SETNCARGO(const rt::Value& fields) {
  return setList(form::setup().parts[form::kHeader].fields, fields);
}
rt::Value SETCARGON(const rt::Value& fields) { return setList(part(form::kHeader).fields, fields); }

bool SETREFRESH(const rt::Value& flag) { return setFlag(top().refresh, flag); }
bool GETSTDPRINT() { return top().stdPrint; }
bool SETSTDPRINT(const rt::Value& flag) { return setFlag(top().stdPrint, flag); }

rt::Value GETS_F() { return form::formRuns() ? activePart().scope : listVar("S_F"); }

rt::Value SETS_F(const rt::Value& scope) {
  if (form::formRuns()) return setScope(activePart().scope, scope);
  rt::Value previous = listVar("S_F");
  // Outside a run the value is stored whatever its type, whereas a running form takes only a
  // block.
  listVar("S_F") = scope;
  return previous;
}

rt::Value GETS_FN() { return part(form::kHeader).scope; }
rt::Value SETS_FN(const rt::Value& scope) { return setScope(part(form::kHeader).scope, scope); }
rt::Value GETS_FP() { return part(form::kItems).scope; }
rt::Value SETS_FP(const rt::Value& scope) { return setScope(part(form::kItems).scope, scope); }

rt::Value GETXY() { return windowValue(activePart().win); }
rt::Value SETXY(const rt::Value& window) { return setWindow(activePart().win, window); }
// The header and items accessors use the full window, XY the working one; loadMain copies full
// into win, so a change made here reaches the working window at the next load.
rt::Value GETXYN() { return windowValue(part(form::kHeader).full); }
rt::Value SETXYN(const rt::Value& window) { return setWindow(part(form::kHeader).full, window); }
rt::Value GETXYP() { return windowValue(part(form::kItems).full); }
rt::Value SETXYP(const rt::Value& window) { return setWindow(part(form::kItems).full, window); }

int GETXIL() { return activePart().rows; }
int GETXILN() { return part(form::kHeader).rows; }
int GETXILP() { return part(form::kItems).rows; }
int activeLinesPerRecord() { return activePart().lines; }
int GETXWP() { return activePart().win.top; }
int GETXWK() { return activePart().win.bottom; }
int GETXWPN() { return part(form::kHeader).full.top; }
int GETXWKN() { return part(form::kHeader).full.bottom; }
int GETXWPP() { return part(form::kItems).full.top; }
int GETXWKP() { return part(form::kItems).full.bottom; }

int GETPOSITION() { return activePart().position; }
int SETPOSITION(const rt::Value& position) { return setNumber(activePart().position, position); }

// The new record goes below those shown, or on the last record row when the part is full. With top
// 5, 2 lines a record and 5 rows, 3 records shown give 5 + 3 * 2 = 11, and 5 shown give 5 + 4 * 2
// = 13.
int GETGETPOS() {
  const form::Part& p = activePart();
  if (p.lines <= 0 || p.rows <= 0) return 0;
  return p.win.top + std::min(p.count, p.rows - 1) * p.lines;
}

// 0.00004 scales to 0.4 and rounds to 0, so it counts as zero; 0.00006 rounds to 1 and counts as
// above it.
bool ISGZNUM(const rt::Value& x) { return x.isNumber() && std::round(x.num() * 10000.0) > 0; }

void F_TOEWID() {
  if (form::formRuns()) {
    // The form is not ended here: its menu loop tests MW_K for 23 after the handler and then
    // stops.
    setListInt("MW_K", 23);
  } else {
    ENDEWID(9);
  }
  exitCode = 2;
}

// The user's function-key texts would type into the action line instead of reaching the group's keys,
// so they give way while it waits; F10 may have been bound by a register of the group meanwhile.
void F_SETT() {
  ZER_DEF_KLAW();
  SET_T();
}

// Undoes F_SETT in reverse order, so the group's keys are gone before the user's texts come back.
void F_UNSETT() {
  keys().hotKeys().remove(term::K_F10);
  UNSET_T();
  CZYT_DEF_KLAW();
}

}  // namespace kvor
