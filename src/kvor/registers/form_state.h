// The form engine's inside: the state of its runs, the operation table and the moves of a part,
// shared by the engine's files.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "rt/value.h"

namespace kvor::form {

struct Window {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// One part of a form: the items or the header.
struct Part {
  int area = 0;
  int order = 1;
  Window full;      // the window the caller gave
  Window win;       // the window in use (the header's may be narrowed by the window rule)
  int lines = 0;    // screen rows per record; 0: a single-record part
  int rows = 0;     // records shown; 0 for a single-record part
  rt::Value scope;  // block giving a key prefix (text) or a condition (logical)
  bool reuse = true;
  bool loop = true;
  bool available = false;  // its table opened
  rt::Value fields = rt::Value(rt::Array::make());
  int position = 0;  // row index of the current record
  int count = 0;     // records displayed
};

struct Operation {
  rt::Value before, main, after;
};
inline constexpr int kOperations = 34;
using OperationTable = std::array<Operation, kOperations>;

enum PartIndex { kItems = 0, kHeader = 1 };

struct State {
  Part parts[2];
  int active = kItems;
  bool hasHeader = false;
  bool running = false;
  bool refresh = false, stdPrint = false, current = false, slave = false;
  rt::Value cargo = rt::Value(rt::Array::make());
  std::string markTop, markBottom;    // cells under the scroll marks
  bool itemsReuseAfterSwitch = true;  // the caller's reuse flag of the items, after the first switch
  bool ruleGiven = false;
  Window rule;
  OperationTable ops;
};

// The state of the innermost run; the bottom entry when none runs.
State& top();
// The bottom entry: what callers set for the next run.
State& setup();
bool formRuns();
Part& activePart();
void pushRun(State state);
void popRun();

// The defaults of every operation.
OperationTable defaultOperations();

// One argument of an operation: a value, or a caller's variable passed by reference.
struct Arg {
  Arg(rt::Value v) : value(std::move(v)) {}  // NOLINT(google-explicit-constructor)
  static Arg ref(rt::Value& v) {
    Arg a{rt::Value()};
    a.target = &v;
    return a;
  }
  rt::Value value;
  rt::Value* target = nullptr;
};
// Runs the before hook (with the items-part flag first, then the arguments), the main block when ok is
// still true after it, and the after hook; `mainOf` names another code whose main is run.
void dispatch(int code, const std::vector<Arg>& args, rt::Value& ok, int mainOf = 0);
// Only the two hooks of an operation (codes 8 and 24 have no main).
void hooks(int code, bool after, const std::vector<Arg>& args);

// --- fields ---
rt::Value member(const rt::Value& field, size_t i);
bool displayed(const rt::Value& field);
// The values of the fields with a name read from the current record.
void readValues(rt::Value& fields);

// --- the active part ---
int recordRow(int position);
// The first record of the part's scope; the part has a current record when there is one.
bool goScopeHome();
// The record shown with its values (highlighted while `highlight`).
void showRecord(int position, bool highlight);
void redisplay();
void highlight(bool on);
void showMarks();
void saveMarkCells();
// The values of the current record into the edit buffer (operation 5).
void refreshValues();
// Moves of the active part; false when the scope ended (the message was shown).
bool downOne();
bool upOne();
void pageDown();
void pageUp();
void lastRecord();
void homeKey();
void endKey();
// The active part is switched (F2).
void switchParts();
// After a move of the header the items part goes to the first item of the new header.
void itemsFollow();
// The part is usable; says so when not.
bool partUsable();

// --- the run ---
// menuBar: the menu bar in place of the action line; withActions: its "~F-Spec" drops down the
// register group's hot keys and registers.
void runForm(const rt::Args& args, bool menuBar = false, bool withActions = true);
// Acts on a choice of the action line (the codes of the choice table).
void act(int choice);
// The menu bar's key loop, until Esc.
void menuLoop(bool withActions);
// A new session: no run has ended yet, so the next one starts on the first records.
void forgetExit();
// Ends the run from inside a block (the exit operation).
[[noreturn]] void breakRun();

// --- record actions (defaults of the operations) ---
void appendAction(rt::Value& fields, rt::Value& ok);
void updateAction(rt::Value& fields, rt::Value& ok);
void deleteAction(rt::Value& fields, rt::Value& ok);
void miscAction(const rt::Value& scope, rt::Value& buffer, rt::Value& ok);
void groupAction(const rt::Value& scope, rt::Value& buffer, rt::Value& ok, const rt::Value& prompt);
void filterAction(const rt::Value& scope, rt::Value& buffer, rt::Value& ok);
void orderAction(const rt::Value& scope, const rt::Value& list, rt::Value& buffer, rt::Value& ok);

}  // namespace kvor::form
