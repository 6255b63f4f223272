// Any text either compiles or fails with a compile error object; nothing crashes, hangs or leaks.
// Texts that compile in restricted mode are also evaluated, with errors caught by a guard: they may
// end in an error object only, never in an abort, and no text they give is longer than the longest
// text.  Run with fuzz/run.sh, which sets the limits that report a hang or a memory hog as a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rt/error.h"
#include "rt/expression.h"
#include "rt/strings.h"
#include "rt/variables.h"

// Variables the starting inputs' macros name: texts from outside cannot assign, so these stay as set here.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::Variables::declareGlobal("V", rt::Value("&V"));
  rt::Variables::declareGlobal("A", rt::Value("&B"));
  rt::Variables::declareGlobal("B", rt::Value("&A"));
  rt::Variables::declareGlobal("W", rt::Value("&(W)"));
  rt::Variables::declareGlobal("P", rt::Value("1+&P"));
  rt::Variables::declareGlobal("S", rt::Value("1+1"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (rt::ExprMode mode : {rt::ExprMode::Program, rt::ExprMode::Restricted}) {
    rt::ErrorRef error;
    rt::ExpressionRef compiled = rt::compileExpression(text, mode, &error);
    if (!compiled && (!error || error->code() != rt::ErrorCode::Syntax)) std::abort();
    if (!compiled || mode != rt::ExprMode::Restricted) continue;
    rt::Value result;
    rt::ErrorRef failure = rt::guarded([&] { result = compiled->eval(); });
    if (!failure && result.isText() && result.text().size() > rt::kMaxTextLength) std::abort();
  }
  return 0;
}
