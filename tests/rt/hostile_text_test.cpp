// Texts from outside the program (index keys, FOR texts, filters typed by users) written to do harm:
// each must end in a clear error object, never in a crash, a hang or memory taken without bound.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "polish_text.h"
#include "rt/error.h"
#include "rt/expr_nodes.h"
#include "rt/expression.h"
#include "rt/routines.h"
#include "rt/sets.h"
#include "rt/strings.h"
#include "rt/variables.h"

namespace rt {
namespace {

using testing::cp852;

// Fixture for the tests below. Several of them leave program-wide variables behind, some of which
// hold macros that name themselves, so TearDown clears the variables and resets the settings
// before the next test runs.
class HostileTextTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Variables::clearGlobals();
    resetSettings();
  }
  // Joins n copies of s; n = 0 gives an empty text.
  static std::string repeat(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
  }
  // "((1+1...)+1...)+1..." : `levels` parentheses, each followed by a chain of `length` operators.
  static std::string nestedChains(int levels, size_t length) {
    std::string text = "1";
    // Each pass wraps the whole text so far and puts the new chain behind it, so the old text
    // becomes the first operand of the new chain. nestedChains(2, 1) goes from "1" to "(1)+1" to
    // "((1)+1)+1".
    for (int i = 0; i < levels; ++i) text = "(" + text + ")" + repeat("+1", length);
    return text;
  }
};

// rfind with position 0 can match only at the very start, so the rest of a long text is not
// searched. An empty prefix matches any text.
bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

TEST_F(HostileTextTest, RestrictedTextsEndInAClearError) {
  // V, A with B, W and P lead back to themselves when expanded, so expansion ends only where the
  // run time stops it. P also leaves a "1+" pending at each level.
  Variables::declareGlobal("V", Value("&V"));
  Variables::declareGlobal("A", Value("&B"));
  Variables::declareGlobal("B", Value("&A"));
  Variables::declareGlobal("W", Value("&(W)"));
  Variables::declareGlobal("P", Value("1+&P"));
  const std::string tooComplex = cp852("Wyrażenie zbyt złożone");
  const std::string tooLong = cp852("Przekroczona długość tekstu");
  // The limits are crossed in different ways. 16777216 characters is the longest text, so adding
  // 'y' is one too many. STRTRAN would turn 1000000 blanks into 100000000 characters. In the array
  // of longest texts each element is allowed, but twenty of them come to 335544320 characters, so
  // the total must be bounded too. 10^300*10^300 overflows to infinity, and infinity minus
  // infinity is not a number.
  struct Case {
    const char* name;
    const char* text;
    ErrorCode code;
    std::string description;  // its beginning; empty when not checked
  } cases[] = {
      {"chain of + built by a macro", "&(REPLICATE('1+',99999)+'1')", ErrorCode::Syntax, tooComplex},
      {"chain of .AND.", "&(REPLICATE('.T..AND.',30000)+'.T.')", ErrorCode::Syntax, tooComplex},
      {"chain of $", "&(REPLICATE(\"'a'$\",30000)+\"'a'\")", ErrorCode::Syntax, tooComplex},
      {"chain of subscripts", "&('{1}'+REPLICATE('[1]',60000))", ErrorCode::Syntax, tooComplex},
      {"deep parentheses", "&(REPLICATE('(',5000)+'1'+REPLICATE(')',5000))", ErrorCode::Syntax, tooComplex},
      {"macro naming itself", "&V", ErrorCode::Complexity, tooComplex},
      {"two macros naming each other", "&A", ErrorCode::Complexity, tooComplex},
      {"parenthesised macro naming itself", "&(W)", ErrorCode::Complexity, tooComplex},
      {"macro naming itself inside a sum", "&P", ErrorCode::Complexity, tooComplex},
      {"SPACE of 9000000000000000", "SPACE(9000000000000000)", ErrorCode::StrOverflow, tooLong},
      {"SPACE of 3e9", "SPACE(3000000000)", ErrorCode::StrOverflow, tooLong},
      {"SPACE past any whole number", "SPACE(10^300)", ErrorCode::StrOverflow, tooLong},
      {"SPACE of not a number", "SPACE(10^300*10^300-10^300*10^300)", ErrorCode::Arg, ""},
      {"PADR", "PADR('x',9000000000000000)", ErrorCode::StrOverflow, tooLong},
      {"PADL", "PADL('x',9000000000000000)", ErrorCode::StrOverflow, tooLong},
      {"PADC", "PADC('x',9000000000000000)", ErrorCode::StrOverflow, tooLong},
      {"REPLICATE", "REPLICATE('ab',4000000000000000)", ErrorCode::StrOverflow, tooLong},
      {"STR width", "STR(1,3000000000)", ErrorCode::StrOverflow, tooLong},
      {"STRTRAN growing the text", "STRTRAN(SPACE(1000000),' ',REPLICATE('x',100))", ErrorCode::StrOverflow,
       tooLong},
      {"text + past the longest", "REPLICATE('x',16777216)+'y'", ErrorCode::StrOverflow, tooLong},
      {"text - past the longest", "'y'-REPLICATE('x',16777216)", ErrorCode::StrOverflow, tooLong},
      {"array of longest texts", "&('{'+REPLICATE('SPACE(16777216),',20)+'1}')", ErrorCode::StrOverflow,
       tooLong},
      {"array literal of too many elements", "&('{'+REPLICATE('1,',70000)+'1}')", ErrorCode::Syntax,
       tooComplex},
      {"subscript past any array", "{1}[10^300]", ErrorCode::Bound, ""},
      {"date moved past the calendar", "STOD('20240301')+10^300", ErrorCode::Arg, ""},
      {"date moved before the calendar", "STOD('20240301')-10^300", ErrorCode::Arg, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorRef compileError;
    // Compiling must succeed for each case: the texts themselves are short, and a macro's long
    // chain exists only once eval has built it. An ErrorCode::Syntax expected below therefore
    // comes from compiling the macro's text during eval.
    ExpressionRef compiled = compileExpression(c.text, ExprMode::Restricted, &compileError);
    ASSERT_NE(compiled, nullptr) << compileError->description;
    // guarded hands back the error raised inside it, or nullptr when the call ran through.
    ErrorRef e = guarded([&] { compiled->eval(); });
    // This has to be an ASSERT, since the next lines read through e. It also ends the whole test,
    // so the remaining cases do not run after such a failure.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->code(), c.code) << e->description;
    EXPECT_TRUE(startsWith(e->description, c.description)) << e->description;
  }
}

// The counterpart of the test above: huge or negative counts that have a sensible answer must give
// it, not an error.
TEST_F(HostileTextTest, CountsInRangeStillWork) {
  struct Case {
    const char* name;
    const char* text;
    // The second argument of a numeric Value is its count of decimals. Some answers worked out: 1
    // March 2024 plus 365 days is 1 March 2025, so 366 days give 20250302; in 'xabab' the text
    // 'ab' starts at 2 and last at 4, which joins to "24".
    Value expected;
  } cases[] = {
      {"copies of an empty text, at once", "REPLICATE('',9000000000000000)", Value("")},
      {"negative counts act as zero",
       "SPACE(-9000000000000000)+PADR('x',-(10^300))+REPLICATE('ab',-4000000000000000)", Value("")},
      {"the longest text", "LEN(REPLICATE('x',16777216))", Value(16777216LL)},
      {"the longest text from SPACE", "LEN(SPACE(16777216))", Value(16777216LL)},
      {"rounding to more places than a number has", "ROUND(1.5,3000000000)", Value(1.5, 400)},
      {"rounding to more tens than a number has", "ROUND(1234.5,-3000000000)", Value(0.0, 0)},
      {"products keep bounded decimals", "ROUND(1,300)*ROUND(1,300)*ROUND(1,300)", Value(1.0, 400)},
      {"a date moved inside the calendar", "DTOS(STOD('20240301')+366)", Value("20250302")},
      // Searches whose naive form compares the needle again at every byte: hours, not an answer.
      {"AT of a long needle of one byte", "AT(REPLICATE('a',100000)+'b',REPLICATE('a',16000000))", Value(0)},
      {"RAT of a long needle of one byte", "RAT('b'+REPLICATE('a',100000),REPLICATE('a',16000000))",
       Value(0)},
      {"$ of a long needle of one byte", "REPLICATE('a',100000)+'b' $ REPLICATE('a',16000000)", Value(false)},
      {"AT and RAT still find", "STR(AT('ab','xabab'),1)+STR(RAT('ab','xabab'),1)", Value("24")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value got;
    ErrorRef e = guarded([&] { got = evalText(c.text, ExprMode::Restricted); });
    ASSERT_EQ(e, nullptr) << e->description;
    EXPECT_TRUE(got.identical(c.expected)) << got.typeLetter();
    // Decimals are compared on their own, so a right value with a wrong count of places still
    // fails. Three factors of 300 places must end at 400 places, not 900.
    if (got.isNumber() && c.expected.isNumber()) {
      EXPECT_EQ(got.decimals(), c.expected.decimals());
    }
  }
}

TEST_F(HostileTextTest, TreeDepthIsBoundedWhenCompiled) {
  const std::string tooComplex = cp852("Wyrażenie zbyt złożone");
  // A chain of n operators is n + 1 levels deep with its leaves.
  const int longest = kMaxExpressionDepth - 1;
  // The longest chain still accepted. It adds up longest + 1 ones, so its value also shows that no
  // operand was lost.
  ExpressionRef deepest = compileExpression(repeat("1+", longest) + "1", ExprMode::Restricted);
  ASSERT_NE(deepest, nullptr);
  EXPECT_EQ(deepest->eval().num(), longest + 1);

  // The first text is just one operator past the limit and pins its exact place; the long ones
  // show that different operators and subscripts are counted alike. nestedChains(10, 150) has no
  // chain above 150 operators but 1500 on the path down to its first "1".
  const std::string refused[] = {
      repeat("1+", longest + 1) + "1",
      repeat("1+", 99999) + "1",
      repeat(".T..AND.", 30000) + ".T.",
      repeat(".F..OR.", 30000) + ".T.",
      repeat("'a'$", 30000) + "'a'",
      "{1}" + repeat("[1]", 60000),
      repeat("2^", 30000) + "2",
      repeat("1*", 30000) + "1",
      // Short chains, each under the next one's first operand: the depth adds up.
      nestedChains(10, 150),
      // A block's body counts too: it runs when the block is called.
      "{|| " + repeat("1+", longest + 1) + "1}",
  };
  for (const std::string& text : refused) {
    SCOPED_TRACE(text.substr(0, 40));
    // The depth limit holds in both modes, so the program's own texts are refused as well.
    for (ExprMode mode : {ExprMode::Restricted, ExprMode::Program}) {
      // Declared inside the loop so that an error from the previous mode cannot pass for this one.
      ErrorRef e;
      EXPECT_EQ(compileExpression(text, mode, &e), nullptr);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->code(), ErrorCode::Syntax);
      EXPECT_TRUE(startsWith(e->description, tooComplex)) << e->description;
    }
  }
}

TEST_F(HostileTextTest, BlocksCallingThemselvesEndInAClearError) {
  // EVAL is not offered to restricted texts; the program's own may still recurse without end.
  ASSERT_EQ(guarded([] { evalText("B := {|b| EVAL(b, b)}"); }), nullptr);
  // B receives itself as its argument and calls it again, so each level opens one more and only
  // the nesting limit ends it. B was assigned by the evaluation before and has outlived it.
  ErrorRef e = guarded([] { evalText("EVAL(B, B)"); });
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->code(), ErrorCode::Complexity);
  // The levels are given back: the same thread evaluates as before.
  EXPECT_EQ(evalText("EVAL({|b| b + 1}, 1)").num(), 2);
}

// Checks that an error handler can still compile and evaluate when the error it reports is that
// nesting has gone too deep.
TEST_F(HostileTextTest, TheHandlerMayEvaluateWhileItReportsANestingError) {
  Variables::declareGlobal("V", Value("&V"));
  // Declared before the guard, so it is destroyed after it: the handler's block holds a reference
  // to this vector.
  std::vector<std::string> reported;
  ErrorBlockGuard guard(Value(makeBlock([&](Args& args) -> Value {
    auto e = std::dynamic_pointer_cast<ErrorObject>(args[0].object());
    // A handler builds its message with the run time, at the depth where the error struck.
    std::string shown = evalText("&('UPPER(\"bl\")')").text() + ": " + std::to_string(e->genCode);
    reported.push_back(shown);
    // With false as the handler's answer the error goes on to the caller as an ErrorException,
    // which the test expects.
    return Value(false);
  })));
  EXPECT_THROW(evalText("&V", ExprMode::Restricted), ErrorException);
  // Exactly one entry shows that the handler's own macro did not raise a second nesting error,
  // which would have called the handler again.
  EXPECT_EQ(reported, std::vector<std::string>{"BL: 8"});
}

TEST_F(HostileTextTest, AVeryDeepTreeIsFreedWithoutRecursion) {
  // Deeper than the compiler allows, as only code could build it: freeing it must not recurse.
  expr::NodePtr chain = expr::makeLiteral(Value(1));
  // Each pass moves the tree built so far under a new node as its left operand. 300000 operators
  // above one literal make a height of 300001.
  for (int i = 0; i < 300000; ++i)
    chain = expr::makeBinary(expr::BinOp::Plus, std::move(chain), expr::makeLiteral(Value(1)));
  EXPECT_EQ(chain->height(), 300001);
  // The step under test: with one nested destructor call per level, 300000 levels could exhaust
  // the stack and end the test program.
  chain.reset();
  EXPECT_EQ(chain, nullptr);
}

TEST_F(HostileTextTest, AllocationFailureUnderGuardIsAnErrorObject) {
  // guarded must also translate a plain C++ exception, not just the run time's own errors.
  ErrorRef e = guarded([] { throw std::bad_alloc(); });
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->code(), ErrorCode::Mem);
  EXPECT_TRUE(startsWith(e->description, cp852("Brak pamięci"))) << e->description;

  // The same from a routine called by a block the program runs guarded.
  defineRoutine(
      "NOMEMORY", [](Args&) -> Value { throw std::bad_alloc(); }, kRoutinePure);
  Value result;
  Args none;
  // The exception passes through the routine and the block made by S2B. ERREXECUTE does not let it
  // out but returns the error object as its value, which is why failed is examined and not result.
  Value failed = ERREXECUTE(result, S2B(Value("NOMEMORY()")), none);
  ASSERT_TRUE(failed.isObject());
  EXPECT_EQ(std::dynamic_pointer_cast<ErrorObject>(failed.object())->code(), ErrorCode::Mem);
  // TearDown does not touch routines, so the test takes its own out again.
  removeRoutine("NOMEMORY");
}

}  // namespace
}  // namespace rt
