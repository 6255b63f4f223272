// Error objects, the one installed error handler, BREAK, and guarded evaluation.
//
// A failing operation builds an ErrorObject and delivers it to the handler (the error block).  The
// handler answers retry (.T.), default (.F.) or, where the error allows it, a value to substitute;
// it may also leave through BREAK, which unwinds as the C++ exception Break to the nearest recover.
#pragma once

#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "rt/value.h"

namespace rt {

// Generic error codes as the program tests them.
enum class ErrorCode : int {
  None = 0,
  Arg = 1,
  Bound = 2,
  StrOverflow = 3,
  NumOverflow = 4,
  ZeroDiv = 5,
  NumErr = 6,
  Syntax = 7,
  Complexity = 8,
  Mem = 11,
  NoFunc = 12,
  NoMethod = 13,
  NoVar = 14,
  NoAlias = 15,
  NoVarMethod = 16,
  BadAlias = 17,
  DupAlias = 18,
  Create = 20,
  Open = 21,
  Close = 22,
  Read = 23,
  Write = 24,
  Print = 25,
  Unsupported = 30,
  Limit = 31,
  Corruption = 32,
  DataType = 33,
  DataWidth = 34,
  NoTable = 35,
  NoOrder = 36,
  Shared = 37,
  Unlocked = 38,
  ReadOnly = 39,
  AppendLock = 40,
  Lock = 41,
};

class ErrorObject;
using ErrorRef = std::shared_ptr<ErrorObject>;

class ErrorObject : public Object {
 public:
  std::string className() const override { return "ERROR"; }

  static ErrorRef make(ErrorCode code, std::string description, std::string operation = {});

  int genCode = 0;
  int subCode = 0;
  std::string subsystem = "BASE";
  int osCode = 0;  // DOS error code of the failed operating-system call, 0 when none
  std::string description;
  std::string operation;
  std::string filename;
  Value args;        // array of the operation's arguments, or nil
  int severity = 2;  // 1 warning, 2 error, 3 catastrophic
  bool canDefault = false;
  bool canRetry = false;
  bool canSubstitute = false;
  int tries = 0;
  Value cargo;

  ErrorCode code() const { return static_cast<ErrorCode>(genCode); }
};

// BREAK: leaves the current guarded block carrying a value (often the error object).
struct Break {
  Value value;
};

// An error that no handler settled: the handler returned where the failing operation cannot go on,
// or no handler is installed.  Caught by guarded evaluation like a break.
class ErrorException : public std::exception {
 public:
  explicit ErrorException(ErrorRef e);
  const char* what() const noexcept override { return what_.c_str(); }
  const ErrorRef& error() const { return error_; }

 private:
  ErrorRef error_;
  std::string what_;
};

// The handler's answer to one delivery.
struct ErrorResolution {
  enum Kind { Retry, Default, Substitute } kind = Default;
  Value value;
};

// The installed error block (nil when none).  setErrorBlock returns the previous one.
Value errorBlock();
Value setErrorBlock(Value block);

// Delivers an error to the handler.  Retry is only answered when the error allows it; a value is
// only substituted when it allows that.  With no handler installed it throws ErrorException.
ErrorResolution deliverError(const ErrorRef& e);

// Delivers and gives the value to continue with: the substituted value, else the fallback.
Value raiseError(const ErrorRef& e, Value fallback = {});

// Delivers and answers whether the caller should try the operation again.
bool raiseRetry(const ErrorRef& e);

// Delivers an error after which the operation cannot go on; if the handler returns, the error is
// thrown as ErrorException to the nearest guard.
[[noreturn]] void throwError(const ErrorRef& e);

// Restores the previous error block when it goes out of scope.
class ErrorBlockGuard {
 public:
  explicit ErrorBlockGuard(Value block) : previous_(setErrorBlock(std::move(block))) {}
  ~ErrorBlockGuard() { setErrorBlock(std::move(previous_)); }
  ErrorBlockGuard(const ErrorBlockGuard&) = delete;
  ErrorBlockGuard& operator=(const ErrorBlockGuard&) = delete;

 private:
  Value previous_;
};

// Runs fn under an error block that breaks out with the error object.  Returns nullptr when fn
// finished, else the error (a BREAK with another value becomes a generic error carrying it as cargo).
// Memory running out inside fn comes back as the memory error (code 11), not as an abort.
template <class F>
ErrorRef guarded(F&& fn);

// ERREXECUTE(@result, block, args...): nil and the block's value in result, or the error object
// and nil in result.
Value ERREXECUTE(Value& result, const Value& block, Args& args);

// S2B(text, [parameters], [@error]): compiles "{|params| text }" to a block; nil on any failure.
Value S2B(const Value& text, const Value& params = {}, Value* error = nullptr);

// --- implementation of guarded() ---
ErrorRef errorFromBreak(const Value& value);
Value breakingHandler();
ErrorRef memoryError(const char* what);

template <class F>
ErrorRef guarded(F&& fn) {
  ErrorBlockGuard guard(breakingHandler());
  try {
    fn();
    return nullptr;
  } catch (const Break& b) {
    return errorFromBreak(b.value);
  } catch (const ErrorException& e) {
    return e.error();
  } catch (const std::bad_alloc& e) {
    return memoryError(e.what());
  } catch (const std::length_error& e) {
    return memoryError(e.what());
  }
}

}  // namespace rt
