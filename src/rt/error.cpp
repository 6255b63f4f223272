/*
 * Carries a failure from the operation that met it to the installed error block and brings the
 * answer back. deliverError does the work; raiseError, raiseRetry and throwError narrow its answer
 * to a value, a yes or no, or an exception. The block is one process-wide value, which guarded()
 * swaps for breakingHandler, so errors inside it unwind as Break and errorFromBreak makes them
 * error objects again.
 */
#include "rt/error.h"

#include <utility>

#include "rt/codepage852.h"
#include "rt/cp852_literal.h"

namespace rt {

using namespace cp852_literals;

namespace {
Value& installedBlock() {
  static Value block;
  return block;
}
}  // namespace

ErrorRef ErrorObject::make(ErrorCode code, std::string description, std::string operation) {
  auto e = std::make_shared<ErrorObject>();
  e->genCode = static_cast<int>(code);
  e->description = std::move(description);
  e->operation = std::move(operation);
  return e;
}

ErrorException::ErrorException(ErrorRef e) : error_(std::move(e)) {
  // Built once here, so later changes to the error object do not show in what(). A failed "<"
  // reads "BASE/0 Błędny argument: <".
  what_ = error_->subsystem + "/" + std::to_string(error_->subCode) + " " + error_->description;
  if (!error_->operation.empty()) what_ += ": " + error_->operation;
  if (!error_->filename.empty()) what_ += " (" + error_->filename + ")";
}

Value errorBlock() { return installedBlock(); }

Value setErrorBlock(Value block) { return std::exchange(installedBlock(), std::move(block)); }

ErrorResolution deliverError(const ErrorRef& e) {
  // A local copy, so a handler that installs another block does not replace the value being
  // evaluated.
  Value handler = installedBlock();
  if (!handler.isBlock()) throw ErrorException(e);
  ++e->tries;
  Args args{Value(ObjectRef(e))};
  Value answer = handler.block()->eval(args);
  if (answer.isLogical()) {
    // A logical answer is never substituted: .T. without canRetry falls to Default, even when
    // canSubstitute is set.
    if (answer.logical() && e->canRetry) return {ErrorResolution::Retry, {}};
    return {ErrorResolution::Default, {}};
  }
  if (e->canSubstitute) return {ErrorResolution::Substitute, std::move(answer)};
  return {ErrorResolution::Default, {}};
}

Value raiseError(const ErrorRef& e, Value fallback) {
  ErrorResolution r = deliverError(e);
  return r.kind == ErrorResolution::Substitute ? std::move(r.value) : std::move(fallback);
}

bool raiseRetry(const ErrorRef& e) {
  e->canRetry = true;
  return deliverError(e).kind == ErrorResolution::Retry;
}

void throwError(const ErrorRef& e) {
  deliverError(e);
  // Reached only when the handler returned; whatever it answered is dropped.
  throw ErrorException(e);
}

ErrorRef errorFromBreak(const Value& value) {
  if (value.isObject()) {
    // The same object comes back, with its tries count and any fields the handler changed.
    if (auto e = std::dynamic_pointer_cast<ErrorObject>(value.object())) return e;
  }
  auto e = ErrorObject::make(ErrorCode::None, "BREAK");
  e->cargo = value;
  return e;
}

ErrorRef memoryError(const char* what) {
  return ErrorObject::make(ErrorCode::Mem, std::string("Brak pamięci na wykonanie operacji"_cp852), what);
}

Value breakingHandler() {
  static const Value handler(makeBlock([](Args& args) -> Value { throw Break{args[0]}; }));
  return handler;
}

Value ERREXECUTE(Value& result, const Value& block, Args& args) {
  result = Value();
  if (!block.isBlock()) {
    auto e = ErrorObject::make(ErrorCode::Arg, "Błędny argument"_cp852, "ERREXECUTE");
    return Value(ObjectRef(e));
  }
  Value produced;
  // The block's value goes to a local first, so result is still nil if the evaluation fails.
  ErrorRef e = guarded([&] { produced = block.block()->eval(args); });
  if (e) return Value(ObjectRef(e));
  result = std::move(produced);
  return Value();
}

}  // namespace rt
