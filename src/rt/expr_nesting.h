// Bounds on how deep evaluation may nest at run time.  A compiled tree is bounded when it is
// compiled, but trees run inside one another: a macro's text inside the expression naming it, a
// block called from a block.  Each thread keeps the levels it has open; past the bound the
// evaluation ends with a Complexity error instead of exhausting the stack.
// Internal to the expression compiler.
#pragma once

#include <cstddef>
#include <string_view>

namespace rt::expr {

// Levels of evaluation one thread may have open at once: the heights of the trees being evaluated
// inside one another, each counted with a few levels more for the calls that lead into it.
constexpr int kMaxNestedLevels = 4000;
// Macros expanded inside one another: "&V" with V holding "&V" must stop long before the levels do.
constexpr int kMaxMacroDepth = 32;

// Levels counted for entering a tree besides its height: the calls between one tree and the next.
constexpr int kEntryLevels = 4;

// Holds `levels` levels while a tree is evaluated; raises the Complexity error when they do not fit.
// `what` names the text for the error's operation.
class NestingGuard {
 public:
  NestingGuard(int levels, std::string_view what);
  ~NestingGuard();
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  int levels_;
};

// Holds one level of macro expansion while a macro's text is compiled and evaluated.
class MacroGuard {
 public:
  explicit MacroGuard(std::string_view what);
  ~MacroGuard();
  MacroGuard(const MacroGuard&) = delete;
  MacroGuard& operator=(const MacroGuard&) = delete;
};

// Bytes of text one restricted evaluation (a key, a filter, with what it calls) may build in all.
// A single text is bounded by kMaxTextLength, but an array of such texts is not: this keeps the
// memory a text from outside can take bounded as well.
constexpr size_t kMaxTextBuilt = size_t{256} << 20;

// Marks a restricted text being evaluated on this thread; the outermost one starts the count of
// bytes built afresh.
class RestrictedEvaluation {
 public:
  RestrictedEvaluation();
  ~RestrictedEvaluation();
  RestrictedEvaluation(const RestrictedEvaluation&) = delete;
  RestrictedEvaluation& operator=(const RestrictedEvaluation&) = delete;
};

// Counts a text of `bytes` about to be built; false when a restricted evaluation is open on this
// thread and has built its share.  Outside restricted evaluations (the program's own code) nothing
// is counted.
bool chargeText(size_t bytes);

}  // namespace rt::expr
