// Any text either compiles or fails with a syntax error object; nothing crashes, hangs or leaks.
// Texts that compile in restricted mode are also evaluated, with errors caught by a guard.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rt/error.h"
#include "rt/expression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (rt::ExprMode mode : {rt::ExprMode::Program, rt::ExprMode::Restricted}) {
    rt::ErrorRef error;
    rt::ExpressionRef compiled = rt::compileExpression(text, mode, &error);
    if (!compiled && (!error || error->code() != rt::ErrorCode::Syntax)) std::abort();
    if (compiled && mode == rt::ExprMode::Restricted) rt::guarded([&] { compiled->eval(); });
  }
  return 0;
}
