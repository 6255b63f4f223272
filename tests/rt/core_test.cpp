/*
 * Exercises the run-time core: values and their sharing, argument lists, scoped variables,
 * routines called by name with their call stack, and error handling. Errors travel from the
 * failing call to the installed error block, and that block's answer decides whether the call
 * retries, takes a substitute or throws. Variables, routines and the error block are state shared
 * by the whole process, so the tests undo what they set, through guards, scopes, a fixture or
 * explicit removal.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "rt/error.h"
#include "rt/expression.h"
#include "rt/routines.h"
#include "rt/value.h"
#include "rt/variables.h"

namespace rt {
namespace {

TEST(Value, TypeLetters) {
  struct Case {
    const char* name;
    Value value;
    char letter;
  } cases[] = {
      {"nil", Value(), 'U'},
      {"text", Value("abc"), 'C'},
      {"memo", Value::memo("long"), 'M'},
      {"number", Value(12), 'N'},
      {"date", Value(Date{2451545}), 'D'},
      {"logical", Value(true), 'L'},
      {"array", arrayOf({1, 2}), 'A'},
      {"block", Value(makeBlock([](Args&) { return Value(); })), 'B'},
      {"hash", Value(Hash::make()), 'H'},
      {"object", Value(ObjectRef(ErrorObject::make(ErrorCode::Arg, "x"))), 'O'},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.typeLetter(), c.letter) << c.name;
}

// Copying a Value shares its array, and deepCopy also copies nested arrays. Writing 99 into the
// inner array through outer therefore shows through shared, while copy keeps 1. Array positions
// count from 1.
TEST(Value, ArraysAreSharedUntilDeepCopied) {
  Value inner = arrayOf({1});
  Value outer = arrayOf({inner, "x"});
  Value shared = outer;
  Value copy = outer.deepCopy();
  outer.array()->at(1).array()->at(1) = Value(99);
  EXPECT_EQ(shared.array()->at(1).array()->at(1).num(), 99);
  EXPECT_EQ(copy.array()->at(1).array()->at(1).num(), 1);
  EXPECT_FALSE(copy.array()->at(1).identical(inner));
}

// Reading past the end has two forms: get answers nil, while at raises a bound error. With three
// elements, at(3) is the last valid position and at(4) reaches the handler, whose false answer
// lets the exception out.
TEST(Value, ArrayBoundErrorReachesHandler) {
  ArrayRef a = Array::of({1, 2, 3});
  EXPECT_EQ(a->at(3).num(), 3);
  EXPECT_TRUE(a->get(4).isNil());
  int seen = 0;
  ErrorBlockGuard guard(Value(makeBlock([&](Args& args) {
    auto e = std::dynamic_pointer_cast<ErrorObject>(args[0].object());
    seen = e->genCode;
    return Value(false);
  })));
  EXPECT_THROW(a->at(4), ErrorException);
  EXPECT_EQ(seen, static_cast<int>(ErrorCode::Bound));
}

// Argument positions count from 0, unlike array positions. Setting a pushed reference changes the
// caller's variable, while setting a plain argument changes the list alone.
TEST(Args, MissingReadsNilAndReferencesWriteThrough) {
  Value var("before");
  Args args;
  args.push(Value(1));
  args.pushRef(var);
  EXPECT_TRUE(args[5].isNil());
  EXPECT_EQ(args[1].text(), "before");
  args.set(1, Value("after"));
  args.set(0, Value(2));
  EXPECT_EQ(var.text(), "after");
  EXPECT_TRUE(args.isRef(1));
  EXPECT_FALSE(args.isRef(0));
  // The tail starts again at 0, so its position 0 is position 1 of args, and it is still tied to
  // var.
  Args rest = args.from(1);
  rest.set(0, Value("again"));
  EXPECT_EQ(var.text(), "again");
}

class VariablesTest : public ::testing::Test {
 protected:
  // Globals outlive a test, so they are dropped here; otherwise a name made by one test would hide
  // a missing one in the next.
  void TearDown() override { Variables::clearGlobals(); }
};

// Names match in any letter case, and the innermost declaration wins. Assigning "y" changes the
// inner variable, so mine is still 1 and the global still true afterwards. Comparing addresses
// checks that the very same variables come back, not equal copies.
TEST_F(VariablesTest, ScopeHidesAndRestores) {
  Variables::declareGlobal("wsk_kon", Value(true));
  Value& global = *Variables::find("WSK_KON");
  {
    Scope outer;
    Value& mine = outer.declare("Wsk_Kon", Value(1));
    EXPECT_EQ(Variables::type("wsk_kon"), 'N');
    {
      Scope inner;
      inner.declare("WSK_KON", Value("x"));
      Variables::assign("wsk_kon", Value("y"));
      EXPECT_EQ(Variables::get("WSK_KON").text(), "y");
    }
    EXPECT_EQ(Variables::find("WSK_KON"), &mine);
    EXPECT_EQ(mine.num(), 1);
  }
  EXPECT_EQ(Variables::find("WSK_KON"), &global);
  EXPECT_TRUE(global.logical());
}

// The scope is left by stack unwinding, so the hidden global has to return without any explicit
// call.
TEST_F(VariablesTest, ScopeEndsThroughException) {
  Variables::declareGlobal("CZY_EKR", Value("global"));
  try {
    Scope s;
    s.declare("CZY_EKR", Value("scoped"));
    throw std::runtime_error("leave");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Variables::get("CZY_EKR").text(), "global");
  EXPECT_FALSE(Variables::exists("NEVER_MADE"));
  EXPECT_EQ(Variables::type("NEVER_MADE"), 'U');
}

// Assigning to an unknown name makes a variable visible to the whole program. The mask is matched
// from the start of the name, which leaves out XDOD, and names are reported in upper case.
TEST_F(VariablesTest, AssignCreatesProgramWideAndForEachUsesMask) {
  Variables::assign("DODA", Value(1));
  Variables::assign("dodb", Value(2));
  Variables::assign("XDOD", Value(3));
  std::vector<std::string> seen;
  Variables::forEach("dod*", [&](const std::string& name, Value&) { seen.push_back(name); });
  EXPECT_EQ(seen, (std::vector<std::string>{"DODA", "DODB"}));
}

TEST(Routines, MissingNameRaisesUndefinedFunction) {
  Value seen;
  ErrorBlockGuard guard(Value(makeBlock([&](Args& args) {
    seen = args[0];
    return Value(false);
  })));
  EXPECT_THROW(callRoutine("NO_SUCH_ROUTINE"), ErrorException);
  ASSERT_TRUE(seen.isObject());
  auto e = std::dynamic_pointer_cast<ErrorObject>(seen.object());
  EXPECT_EQ(e->code(), ErrorCode::NoFunc);
  EXPECT_EQ(e->operation, "NO_SUCH_ROUTINE");
}

// procName() is the running level and procName(1) its caller; a depth beyond the stack gives an
// empty name. The body opens a frame under its own name, yet the expected text has EWIDENGR
// directly beneath CEUST, so that name must not show up twice.
TEST(Routines, FoundByUpperCaseNameWithFrames) {
  defineRoutine("ceUst", [](Args& args) {
    CallFrame frame("CEUST", 7);
    return Value(procName() + "/" + procName(1) + std::to_string(procLine()) + args[0].text());
  });
  CallFrame outer("EWIDENGR", 3);
  Args args{Value("!")};
  EXPECT_EQ(callRoutine("CEUST", args).text(), "CEUST/EWIDENGR7!");
  EXPECT_EQ(procName(5), "");
  removeRoutine("CEUST");
  EXPECT_FALSE(routineExists("ceust"));
}

// A routine of the program run by name is a level of the call stack, named as registered and with the
// line it was registered at, however it is reached; the standard functions are not.
TEST(Routines, RoutinesRunByNameHaveFramesOfTheirOwn) {
  std::string seen;
  // The registered line is worked out from here, so the defineRoutine call has to stay on the very
  // next line.
  const int line = __LINE__ + 1;
  defineRoutine("zWewnatrz", [&seen](Args&) {
    seen = procName() + "(" + std::to_string(procLine()) + ")/" + procName(1) + "/" +
           std::to_string(callDepth());
    return Value();
  });
  // Depth 2 is the SKAD frame plus the one the routine gets for itself.
  const std::string expected = "ZWEWNATRZ(" + std::to_string(line) + ")/SKAD/2";
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"called by name", [] { callRoutine("ZWEWNATRZ"); }},
      {"called from an expression", [] { evalText("zwewnatrz()"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    {
      CallFrame outer("SKAD");
      c.run();
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(callDepth(), 0);
  }
  // A standard function is the run time's, not a level of the program.
  defineRoutine(
      "zStandard", [&seen](Args&) { return seen = std::to_string(callDepth()), Value(); }, kRoutineStandard);
  callRoutine("ZSTANDARD");
  EXPECT_EQ(seen, "0");
  // Both routines hold a reference to the local seen, so they must be gone before it is destroyed.
  removeRoutine("ZWEWNATRZ");
  removeRoutine("ZSTANDARD");
}

// The type of the handler's answer matters: a logical asks for a retry or the default, another
// value is a substitute. The five calls counted at the end are one for div, three for open and one
// for noSub.
TEST(Errors, HandlerAnswersRetryDefaultOrSubstitute) {
  int calls = 0;
  ErrorBlockGuard guard(Value(makeBlock([&](Args& args) -> Value {
    auto e = std::dynamic_pointer_cast<ErrorObject>(args[0].object());
    ++calls;
    if (e->code() == ErrorCode::ZeroDiv) return Value(0);
    return Value(e->tries < 3);  // retry twice, then default
  })));
  auto div = ErrorObject::make(ErrorCode::ZeroDiv, "Zero divisor", "/");
  // This flag lets the handler's 0 become the result. Without it, as with noSub below, the same
  // answer is passed over for the fallback.
  div->canSubstitute = true;
  EXPECT_EQ(raiseError(div, Value("fallback")).num(), 0);

  auto open = ErrorObject::make(ErrorCode::Open, "Open error");
  // The handler agrees while tries is below 3, so it says yes twice and then no, which makes three
  // attempts. Here a false answer ends the loop instead of throwing.
  int attempts = 1;
  while (raiseRetry(open)) ++attempts;
  EXPECT_EQ(attempts, 3);

  auto noSub = ErrorObject::make(ErrorCode::ZeroDiv, "Zero divisor");
  EXPECT_EQ(raiseError(noSub, Value("fallback")).text(), "fallback");
  EXPECT_EQ(calls, 5);
}

TEST(Errors, NoHandlerThrows) {
  // A nil handler replaces whatever was installed before, so the error has nowhere to go but the
  // exception.
  ErrorBlockGuard guard{Value()};
  EXPECT_THROW(raiseError(ErrorObject::make(ErrorCode::Arg, "x")), ErrorException);
}

// ERREXECUTE returns the error, or nil on success, and puts the block's value in result. A failure
// also clears result, so the "stale" value cannot be taken for an answer. The handler in force
// before the call must be the same block afterwards.
TEST(Errors, ErrExecuteReturnsErrorOrResultAndRestoresHandler) {
  Value outerHandler(makeBlock([](Args&) { return Value(false); }));
  ErrorBlockGuard guard(outerHandler);
  Value failing(makeBlock([](Args&) -> Value { return callRoutine("NO_SUCH_ROUTINE"); }));
  Value fine(makeBlock([](Args& a) { return Value(a[0].num() * 2, 0); }));
  Value result("stale");
  Args none;
  Value err = ERREXECUTE(result, failing, none);
  ASSERT_TRUE(err.isObject());
  EXPECT_TRUE(result.isNil());
  EXPECT_EQ(std::dynamic_pointer_cast<ErrorObject>(err.object())->code(), ErrorCode::NoFunc);
  Args twenty{Value(21)};
  EXPECT_TRUE(ERREXECUTE(result, fine, twenty).isNil());
  EXPECT_EQ(result.num(), 42);
  EXPECT_TRUE(errorBlock().identical(outerHandler));

  // A Break carries a plain value and no error object; ERREXECUTE wraps it in one and hands the
  // value over as cargo.
  Value breaking(makeBlock([](Args&) -> Value { throw Break{Value("out")}; }));
  err = ERREXECUTE(result, breaking, none);
  ASSERT_TRUE(err.isObject());
  EXPECT_EQ(std::dynamic_pointer_cast<ErrorObject>(err.object())->cargo.text(), "out");
}

}  // namespace
}  // namespace rt
