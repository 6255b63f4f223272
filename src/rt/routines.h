// The routine registry: routines found by their upper-case name, for callbacks composed at run time
// and for functions called from expressions.  Also the stack of routine frames for error reports.
#pragma once

#include <cstdint>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>

#include "rt/value.h"

namespace rt {

using RoutineFn = std::function<Value(Args&)>;

enum RoutineFlags : unsigned {
  kRoutineProgram = 0,
  // Pure: no side effects beyond its result; allowed in expressions that come from outside.
  kRoutinePure = 1u << 0,
  // A standard function of the run time (as opposed to a routine of the program).
  kRoutineStandard = 1u << 1,
};

struct Routine {
  std::string name;
  RoutineFn fn;
  unsigned flags = 0;
  int line = 0;  // where it was registered: the line an error report gives for it
};

// Registers (or replaces) a routine under the upper-case form of its name.
void defineRoutine(std::string_view name, RoutineFn fn, unsigned flags = kRoutineProgram,
                   int line = std::source_location::current().line());
// nullptr when no routine has that name.  The address stays valid until the routine is replaced.
const Routine* findRoutine(std::string_view name);
bool routineExists(std::string_view name);
// Calls by name, inside a frame of the routine's name unless it is a standard function; a missing
// name raises the "undefined function" error (generic code 12).
Value callRoutine(std::string_view name, Args& args);
Value callRoutine(std::string_view name);
// Removes a routine (tests use it to undo what they registered).
void removeRoutine(std::string_view name);
// Changes whenever a routine is defined, replaced or removed, so that compiled expressions holding a
// Routine* know when to look the name up again.
uint64_t routineGeneration();

// Registers the standard functions once; findRoutine calls it on first use.
void registerStandardFunctions();

// The frame of a running routine, for PROCNAME/PROCLINE and the call stack of error reports: one at
// the start of each routine of the program that can fail, `rt::CallFrame frame("NAME");`.  The name
// is kept, not copied, so it must outlive the frame (a literal, or a registered routine's name); the
// line is where the frame was made.  A routine called by name whose body makes its own frame of the
// same name stays one level.
class CallFrame {
 public:
  explicit CallFrame(std::string_view name, int line = std::source_location::current().line());
  ~CallFrame();
  CallFrame(const CallFrame&) = delete;
  CallFrame& operator=(const CallFrame&) = delete;
  void setLine(int line);

 private:
  friend Value callRoutine(const Routine& routine, Args& args);
  struct ByName {};
  CallFrame(ByName, std::string_view name, int line);
  bool merged_ = false;  // taken over the frame of the call by name, which pops it
};

// Runs a routine found by name in its frame (none for the standard functions).
Value callRoutine(const Routine& routine, Args& args);

// The routine `level` frames out from the innermost (0); empty name and line 0 past the outermost.
std::string procName(int level = 0);
int procLine(int level = 0);
int callDepth();

}  // namespace rt
