/*
 * Keeps a process-wide map of routines and a separate stack of call frames. A call by name goes
 * through findRoutine, which fills in the standard functions on first use, then runs the routine
 * inside a frame unless it is a standard one. Each definition or removal bumps a counter, by which
 * holders of a Routine pointer notice that it may be out of date. Frames are pushed and popped by
 * CallFrame objects, so the stack unwinds with exceptions too.
 */
#include "rt/routines.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "rt/error.h"
#include "rt/text.h"

namespace rt {

namespace {
struct Registry {
  // unique_ptr keeps each Routine at a stable address for compiled expressions that hold it
  std::unordered_map<std::string, std::unique_ptr<Routine>> byName;
};

Registry& registry() {
  static Registry r;
  return r;
}

// Runs from findRoutine and not from defineRoutine: the registration itself calls defineRoutine,
// and re-entering call_once on the same flag would deadlock.
void ensureStandard() {
  static std::once_flag once;
  std::call_once(once, [] { registerStandardFunctions(); });
}

uint64_t& generation() {
  static uint64_t counter = 1;
  return counter;
}

struct Frame {
  std::string_view name;
  int line;
  bool byName;  // pushed by a call by name; the routine's own frame of that name joins it
};

std::vector<Frame>& frames() {
  // Deep enough that pushing a frame never allocates in the program's ordinary depths.
  static std::vector<Frame> stack = [] {
    std::vector<Frame> v;
    v.reserve(256);
    return v;
  }();
  return stack;
}
}  // namespace

void defineRoutine(std::string_view name, RoutineFn fn, unsigned flags, int line) {
  std::string key = upperAscii(name);
  ++generation();
  // A new name gets an empty slot here; a known one is refilled in place, so pointers to its
  // Routine stay valid and see the new function.
  auto& slot = registry().byName[key];
  if (slot) {
    slot->fn = std::move(fn);
    slot->flags = flags;
    slot->line = line;
  } else {
    slot = std::make_unique<Routine>(Routine{key, std::move(fn), flags, line});
  }
}

const Routine* findRoutine(std::string_view name) {
  ensureStandard();
  auto& map = registry().byName;
  auto it = map.find(upperAscii(name));
  return it == map.end() ? nullptr : it->second.get();
}

bool routineExists(std::string_view name) { return findRoutine(name) != nullptr; }

Value callRoutine(std::string_view name, Args& args) {
  const Routine* r = findRoutine(name);
  if (!r) {
    auto e = ErrorObject::make(ErrorCode::NoFunc, "Nieznana funkcja", upperAscii(name));
    e->subCode = 1001;
    e->severity = 2;
    throwError(e);
  }
  return callRoutine(*r, args);
}

Value callRoutine(const Routine& routine, Args& args) {
  if (routine.flags & kRoutineStandard) return routine.fn(args);
  // The frame views routine.name, so the routine must stay registered until the call returns.
  CallFrame frame(CallFrame::ByName{}, routine.name, routine.line);
  return routine.fn(args);
}

Value callRoutine(std::string_view name) {
  Args none;
  return callRoutine(name, none);
}

void removeRoutine(std::string_view name) {
  ++generation();
  registry().byName.erase(upperAscii(name));
}

uint64_t routineGeneration() { return generation(); }

CallFrame::CallFrame(std::string_view name, int line) {
  std::vector<Frame>& f = frames();
  // Calling FOO by name pushes {FOO, byName}; the body's own CallFrame("FOO") then overwrites that
  // entry, and the depth stays 1. Clearing byName makes a direct recursive call push its own
  // level. The names must match exactly, upper case included.
  if (!f.empty() && f.back().byName && f.back().name == name) {
    f.back() = {name, line, false};
    merged_ = true;
    return;
  }
  f.push_back({name, line, false});
}
CallFrame::CallFrame(ByName, std::string_view name, int line) { frames().push_back({name, line, true}); }
CallFrame::~CallFrame() {
  if (!merged_) frames().pop_back();
}
// Changes the top of the stack, whichever object it is called on, so call it only while this frame
// is the innermost.
void CallFrame::setLine(int line) { frames().back().line = line; }

std::string procName(int level) {
  const auto& f = frames();
  if (level < 0 || static_cast<size_t>(level) >= f.size()) return {};
  // The innermost frame is last: with 3 frames, level 1 reads index 3 - 1 - 1 = 1.
  return std::string(f[f.size() - 1 - static_cast<size_t>(level)].name);
}

int procLine(int level) {
  const auto& f = frames();
  if (level < 0 || static_cast<size_t>(level) >= f.size()) return 0;
  return f[f.size() - 1 - static_cast<size_t>(level)].line;
}

int callDepth() { return static_cast<int>(frames().size()); }

}  // namespace rt
