#include "rt/expr_nesting.h"

#include <string>

#include "rt/codepage852.h"
#include "rt/error.h"
#include "rt/utf8_literal.h"

namespace rt::expr {

using namespace rt::utf8_literals;

namespace {

// Levels the error handler may still use while it deals with a nesting error (its own block, a
// message built with a macro); past them a second error is thrown without asking it again.
constexpr int kReportLevels = 400;
constexpr int kReportMacros = 4;
// Bytes of the text shown as the error's operation.
constexpr size_t kOperationShown = 80;

thread_local int levelsOpen = 0;
thread_local int macrosOpen = 0;
thread_local bool reporting = false;  // the handler is dealing with a nesting error of this thread
thread_local int restrictedOpen = 0;  // restricted evaluations open inside one another
thread_local size_t textBuilt = 0;    // bytes of text the outermost of them has built

std::string shown(std::string_view what) {
  if (what.size() <= kOperationShown) return std::string(what);
  return std::string(what.substr(0, kOperationShown)) + "...";
}

[[noreturn]] void tooComplex(const char* utf8Description, std::string_view what) {
  auto e = ErrorObject::make(ErrorCode::Complexity, utf8ToCp852(utf8Description), shown(what));
  if (reporting) throw ErrorException(e);
  reporting = true;
  struct Reset {
    ~Reset() { reporting = false; }
  } reset;
  throwError(e);
}

}  // namespace

NestingGuard::NestingGuard(int levels, std::string_view what) : levels_(levels) {
  int limit = kMaxNestedLevels + (reporting ? kReportLevels : 0);
  if (levels > limit - levelsOpen)
    tooComplex("Wyrażenie zbyt złożone: obliczenia zagnieżdżone zbyt głęboko"_utf8, what);
  levelsOpen += levels;
}

NestingGuard::~NestingGuard() { levelsOpen -= levels_; }

MacroGuard::MacroGuard(std::string_view what) {
  int limit = kMaxMacroDepth + (reporting ? kReportMacros : 0);
  if (macrosOpen >= limit) tooComplex("Wyrażenie zbyt złożone: makra zagnieżdżone zbyt głęboko"_utf8, what);
  ++macrosOpen;
}

MacroGuard::~MacroGuard() { --macrosOpen; }

RestrictedEvaluation::RestrictedEvaluation() {
  if (restrictedOpen++ == 0) textBuilt = 0;
}

RestrictedEvaluation::~RestrictedEvaluation() { --restrictedOpen; }

bool chargeText(size_t bytes) {
  if (restrictedOpen == 0) return true;
  if (bytes > kMaxTextBuilt - textBuilt) return false;
  textBuilt += bytes;
  return true;
}

}  // namespace rt::expr
