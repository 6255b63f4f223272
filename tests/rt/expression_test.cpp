/*
 * Compiles and evaluates expression texts and compares the results with expected values or errors.
 * A text is compiled in program or restricted mode, and names are then resolved when it runs:
 * fields of the current table first, then variables, with routines looked up by name. Run-time
 * failures go through the error handler, while the compile and S2B tests expect bad text to come
 * back as a null or nil result with an error object. Tests define their own routines and remove
 * them again; the fixture clears variables and settings.
 */
#include "rt/expression.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_tables.h"
#include "rt/cp852_literal.h"
#include "rt/error.h"
#include "rt/expr_functions.h"
#include "rt/quote.h"
#include "rt/routines.h"
#include "rt/sets.h"
#include "rt/variables.h"

using namespace rt::cp852_literals;

namespace rt {
namespace {

using testing::FakeTables;

class ExpressionTest : public ::testing::Test {
 protected:
  // Routines are not cleared here, so a test that defines one has to remove it itself.
  void TearDown() override {
    Variables::clearGlobals();
    resetSettings();
  }
  // The error an evaluation ends with, or nullptr.
  static ErrorRef failure(const std::string& text, ExprMode mode = ExprMode::Program) {
    // The value is thrown away; callers look at the error alone and at what the failed evaluation
    // left behind.
    return guarded([&] { evalText(text, mode); });
  }
};

// One row of a table for checkValues; leave decimals at -1 when the value alone matters.
struct ValueCase {
  const char* name;
  const char* text;
  Value expected;
  int decimals = -1;  // checked when not -1
};

// Evaluates the rows in order, so a row may build on what an earlier one assigned. A row that
// raises an error ends this helper but not the calling test, whose later checks still run. The
// description is read only when the assertion fails, which is when e is set.
void checkValues(const ValueCase* begin, const ValueCase* end) {
  for (const ValueCase* c = begin; c != end; ++c) {
    Value got;
    ErrorRef e = guarded([&] { got = evalText(c->text); });
    ASSERT_EQ(e, nullptr) << c->name << ": " << e->description;
    EXPECT_TRUE(got.identical(c->expected))
        << c->name << ": " << c->text << " gave type " << got.typeLetter();
    if (c->decimals >= 0) {
      EXPECT_EQ(got.decimals(), c->decimals) << c->name;
    }
  }
}

// Rows whose value depends on grouping: 2^3^2 is (2^3)^2 = 64, not 512, and -2**2 is 4 because the
// sign binds first. In 1=1.AND.2=2 the dot belongs to the operator and not to the number. Text
// minus moves the left side's trailing blanks to the end, so 'ab  '-'cd' keeps its length of six.
TEST_F(ExpressionTest, OperatorsFollowXbasePrecedenceAndNumberRules) {
  const ValueCase cases[] = {
      {"times before plus", "1+2*3", Value(7)},
      {"parentheses", "(1+2)*3", Value(9)},
      {"minus is left associative", "10-4-3", Value(3)},
      {"power is left associative", "2^3^2", Value(64.0, 2)},
      {"unary minus binds tighter than power", "-2**2", Value(4.0, 2)},
      {"modulo", "7%3", Value(1)},
      {"relation below arithmetic", "1+2=3", Value(true)},
      {".NOT. below relation", ".NOT. 1=2", Value(true)},
      {"! above .AND.", "!.F. .AND. .F.", Value(false)},
      {".AND. above .OR.", ".T. .OR. .F. .AND. .F.", Value(true)},
      {"logical words any case", ".t. .and. .Y.", Value(true)},
      {"number before .AND.", "1=1.AND.2=2", Value(true)},
      {"three text delimiters", "'a'+\"b\"+[c]", Value("abc")},
      {"text minus moves blanks", "'ab  '-'cd'", Value("abcd  ")},
      {"contains", "'b' $ 'abc'", Value(true)},
      {"empty text is not contained", "'' $ 'abc'", Value(false)},
      {"not equal forms", "3<>4 .AND. 3#4 .AND. 3!=4", Value(true)},
      {"plus keeps larger decimals", "1.50+2", Value(3.5, 2), 2},
      {"times adds decimals", "1.5*1.25", Value(1.875, 3), 3},
      {"divide gives SET DECIMALS", "10/4", Value(2.5, 2), 2},
      {"array literal and subscript", "{10,20,30}[2]", Value(20)},
      {"subscript list", "{{1,2},{3,4}}[2,1]", Value(3)},
      {"subscript of a call result", "IIF(.T.,{5,6},{})[2]", Value(6)},
      {"expression list gives last", "(1, 2, 3)", Value(3)},
      {"nil", "NIL == NIL", Value(true)},
      {"logical order", ".F. < .T.", Value(true)},
      {"empty arguments are nil", "VALTYPE()+VALTYPE(,)", Value("UU")},
  };
  // Decimals are part of the result: a sum takes the larger count, 2 for 1.50+2, and a product
  // adds them, 1 + 2 = 3 for 1.5*1.25. A quotient takes the setting, which is 2 here.
  checkValues(std::begin(cases), std::end(cases));
}

// A date and a number give a date in either order of addition, and two dates subtracted give a
// plain number of days, here 10.
TEST_F(ExpressionTest, DateArithmetic) {
  Variables::declareGlobal("D", Value(Date{2451545}));
  const ValueCase cases[] = {
      {"date plus days", "D + 31", Value(Date{2451576})}, {"days plus date", "1 + D", Value(Date{2451546})},
      {"date minus days", "D - 1", Value(Date{2451544})}, {"date minus date", "(D + 10) - D", Value(10)},
      {"date comparison", "D < D + 1", Value(true)},
  };
  checkValues(std::begin(cases), std::end(cases));
}

TEST_F(ExpressionTest, EqualsFollowsExactSetting) {
  struct Case {
    const char* name;
    const char* text;
    bool exactOff;
    bool exactOn;
  } cases[] = {
      {"left begins with right", "'ABC' = 'AB'", true, false},
      {"left shorter", "'AB' = 'ABC'", false, false},
      {"empty right", "'ABC' = ''", true, false},
      {"trailing blanks", "'AB  ' = 'AB'", true, true},
      {"double equals is whole", "'ABC' == 'AB'", false, false},
      {"double equals keeps blanks", "'AB ' == 'AB'", false, false},
      {"not equal negates =", "'ABC' != 'AB'", false, true},
      {"hash negates =", "'ABC' # 'AB'", false, true},
  };
  // The same text is evaluated under both settings, so = and its negations must read EXACT when
  // they run and not fix it when compiled. The == rows give the same answer both times.
  for (const auto& c : cases) {
    sets().exact = false;
    EXPECT_EQ(evalText(c.text).logical(), c.exactOff) << c.name << " EXACT off";
    sets().exact = true;
    EXPECT_EQ(evalText(c.text).logical(), c.exactOn) << c.name << " EXACT on";
  }
}

// NAZWA exists as a field in both tables and as a variable, so each way of writing it has to find
// a different one. Opening a table also selects it, which is why area 1 is opened last and is the
// current one. In the mixed row the third NAZWA must read TOW again after the alias has visited
// DZAP.
TEST_F(ExpressionTest, FieldsComeBeforeVariablesAndAliasesSelectTheirArea) {
  FakeTables tables;
  tables.open(2, {"DZAP", {{"WARTOSC", Value(100)}, {"NAZWA", Value("other")}}});
  tables.open(1, {"TOW", {{"NAZWA", Value("Hammer")}, {"CENA", Value(12.5, 2)}}});
  Variables::declareGlobal("NAZWA", Value("variable"));
  Variables::declareGlobal("ILOSC", Value(4));
  const ValueCase cases[] = {
      {"bare name is the field", "NAZWA", Value("Hammer")},
      {"M-> is the variable", "M->NAZWA", Value("variable")},
      {"MEMVAR-> is the variable", "MEMVAR->NAZWA", Value("variable")},
      {"FIELD->", "FIELD->CENA * 2", Value(25.0, 2)},
      {"_FIELD->", "_FIELD->NAZWA", Value("Hammer")},
      {"bare name without such field is a variable", "CENA * ILOSC", Value(50.0, 2)},
      {"alias field", "DZAP->NAZWA", Value("other")},
      {"alias expression", "DZAP->(WARTOSC + 1)", Value(101)},
      {"mixed areas", "NAZWA + DZAP->NAZWA + NAZWA", Value("HammerotherHammer")},
  };
  checkValues(std::begin(cases), std::end(cases));
  EXPECT_EQ(tables.currentArea(), 1);

  // An alias that cannot be found must leave the current area as it was, or later bare names would
  // read another table.
  ErrorRef e = failure("NOALIAS->NAZWA");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->code(), ErrorCode::NoAlias);
  EXPECT_EQ(tables.currentArea(), 1);
  // ILOSC does exist as a variable, but FIELD-> does not fall back to it.
  e = failure("FIELD->ILOSC");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->code(), ErrorCode::NoVar);
  e = failure("NOSUCHNAME");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->code(), ErrorCode::NoVar);
}

// The compiled expression remembers where it found the field, so fifty evaluations cost one
// lookup. What it remembers has to be tied to the table: CENA is the second field in A and the
// first in B, and a position kept from A would be wrong in B.
TEST_F(ExpressionTest, FieldPositionIsFoundOncePerTable) {
  FakeTables tables;
  tables.open(1, {"A", {{"X", Value(1)}, {"CENA", Value(2)}}});
  ExpressionRef key = compileExpression("CENA + 1");
  ASSERT_NE(key, nullptr);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(key->eval().num(), 3);
  EXPECT_EQ(tables.lookups(), 1);
  // Another table with the field elsewhere: found again there, and the value follows.
  tables.open(2, {"B", {{"CENA", Value(10)}}});
  EXPECT_EQ(key->eval().num(), 11);
  // Going back to the first table must give 2 + 1 = 3 again, not the value from B.
  tables.selectArea(1);
  EXPECT_EQ(key->eval().num(), 3);
}

// The rows run in order and build on each other. CENA goes from 2 to 5 and then 6. ARR[1] starts
// at 1; the post increment returns that 1 and leaves 2, and the pre decrement brings it back to 1.
// NOWA is neither a field nor a variable yet, so assigning it creates a variable.
TEST_F(ExpressionTest, AssignmentsWriteFieldsVariablesAndElements) {
  FakeTables tables;
  tables.open(1, {"A", {{"CENA", Value(2)}}});
  Variables::declareGlobal("ARR", arrayOf({1, 2}));
  const ValueCase cases[] = {
      {"field", "FIELD->CENA := 5", Value(5)},
      {"field in place", "CENA += 1", Value(6)},
      {"new variable", "NOWA := 'x'", Value("x")},
      {"variable in place", "M->NOWA += 'y'", Value("xy")},
      {"element", "ARR[2] := 7", Value(7)},
      {"post increment gives old", "ARR[1]++", Value(1)},
      {"pre decrement gives new", "--ARR[1]", Value(1)},
      {"chained", "M->A1 := M->A2 := 3", Value(3)},
  };
  checkValues(std::begin(cases), std::end(cases));
  // Read past the evaluator, to show that the assignment reached the table and did not merely
  // return the right value.
  EXPECT_EQ(tables.field(1, "CENA").num(), 6);
  EXPECT_EQ(Variables::get("NOWA").text(), "xy");
  EXPECT_EQ(Variables::get("ARR").array()->at(2).num(), 7);
  EXPECT_EQ(Variables::get("A1").num(), 3);
  EXPECT_EQ(Variables::get("A2").num(), 3);
}

// A macro followed by an operator is compiled as a unit: with V holding 1+2, &V * 2 is 6 and not
// 5. A dot ends the macro name, and text after it is joined on before compiling, so &V.0 becomes
// 1+20 = 21. Assigning to &N writes the variable named by N's text.
TEST_F(ExpressionTest, Macros) {
  Variables::declareGlobal("V", Value("1+2"));
  Variables::declareGlobal("N", Value("TARGET"));
  Variables::declareGlobal("NUM", Value(5));
  const ValueCase cases[] = {
      {"macro variable", "&V * 2", Value(6)},    {"macro with dot", "&V. * 2", Value(6)},
      {"macro with suffix", "&V.0", Value(21)},  {"macro of expression", "&('2*' + '3')", Value(6)},
      {"macro assignment", "&N := 7", Value(7)},
  };
  checkValues(std::begin(cases), std::end(cases));
  EXPECT_EQ(Variables::get("TARGET").num(), 7);

  // A macro must hold text, so a number is an argument error; text that does not parse is a syntax
  // error, raised when the macro runs.
  ErrorRef e = failure("&NUM");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->code(), ErrorCode::Arg);
  Variables::assign("V", Value("1 +"));
  e = failure("&V");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->code(), ErrorCode::Syntax);
  // A macro inside a restricted text is compiled restricted too.
  Variables::assign("V", Value("M->NUM := 1"));
  e = failure("&V", ExprMode::Restricted);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->code(), ErrorCode::Syntax);
  // The value is still 5, so the refused assignment had no effect.
  EXPECT_EQ(Variables::get("NUM").num(), 5);
}

// COUNTHIT records that it ran and returns true. It sits in the part of each row that must be
// skipped, so the count has to stay 0 after the whole table.
TEST_F(ExpressionTest, OnlyTheBranchTakenIsEvaluated) {
  int calls = 0;
  defineRoutine("COUNTHIT", [&](Args&) {
    ++calls;
    return Value(true);
  });
  const ValueCase cases[] = {
      {"IIF true", "IIF(.T., 1, COUNTHIT())", Value(1)},
      {"IIF false", "IIF(.F., COUNTHIT(), 2)", Value(2)},
      {"IF", "IF(1 > 2, COUNTHIT(), 'b')", Value("b")},
      {"no division in the other branch", "IIF(.T., 1, 1/0)", Value(1)},
      {".AND. stops at false", ".F. .AND. COUNTHIT()", Value(false)},
      {".OR. stops at true", ".T. .OR. COUNTHIT()", Value(true)},
  };
  checkValues(std::begin(cases), std::end(cases));
  EXPECT_EQ(calls, 0);
  // The routine runs once as the condition and once as the chosen branch, which gives 2 and shows
  // that the counter does work.
  EXPECT_TRUE(evalText("IIF(COUNTHIT(), COUNTHIT(), 0)").logical());
  EXPECT_EQ(calls, 2);
  // The routine refers to the local counter, so it must not outlive this test.
  removeRoutine("COUNTHIT");
}

// A block is compiled once and called with arguments that fill its parameters in order. Its
// expressions run from left to right and the last one is the result: with 5, a becomes 10 and the
// block gives 11.
TEST_F(ExpressionTest, CodeBlocksTakeParametersAndCaptureEnclosingOnes) {
  Value add = evalText("{|a, b| a + b}");
  ASSERT_TRUE(add.isBlock());
  EXPECT_EQ(add.block()->call(2, 3).num(), 5);
  EXPECT_EQ(add.block()->source(), "{|a, b| a + b}");
  Value seq = evalText("{|a| a := a * 2, a + 1}");
  EXPECT_EQ(seq.block()->call(5).num(), 11);
  Value outer = evalText("{|x| {|y| x + y}}");
  // The inner block is called after the outer one has returned, so it must keep x = 10 itself; 10
  // + 1 gives 11.
  Value inner = outer.block()->call(10);
  ASSERT_TRUE(inner.isBlock());
  EXPECT_EQ(inner.block()->call(1).num(), 11);
  EXPECT_TRUE(evalText("{|| }").block()->call().isNil());
  // A parameter hides a variable of the same name; outside the block the variable is seen.
  Variables::declareGlobal("A", Value(100));
  // Inside the block a is 4, outside it A is still 100: 8 + 100 = 108.
  EXPECT_EQ(evalText("EVAL({|a| a * 2}, 4) + A").num(), 108);
}

// Refusing a division by zero does not throw: the division gives the number 0 as its default. For
// an argument error the handler's text stands in for the failed operation, also inside a branch of
// IIF.
TEST_F(ExpressionTest, RuntimeErrorsGoToTheHandler) {
  int seen = 0;
  ErrorBlockGuard guard(Value(makeBlock([&](Args& args) -> Value {
    auto e = std::dynamic_pointer_cast<ErrorObject>(args[0].object());
    seen = e->genCode;
    if (e->code() == ErrorCode::Arg) return Value("substitute");
    return Value(false);
  })));
  Value v = evalText("10 / 0");
  EXPECT_EQ(seen, static_cast<int>(ErrorCode::ZeroDiv));
  EXPECT_TRUE(v.isNumber());
  EXPECT_EQ(v.num(), 0);
  EXPECT_EQ(evalText("1 + 'a'").text(), "substitute");
  EXPECT_EQ(seen, static_cast<int>(ErrorCode::Arg));
  EXPECT_EQ(evalText("IIF(.T., 'x' + 1, '')").text(), "substitute");
}

// A routine name is not bound when the text compiles. The same compiled call has to notice a
// definition, a replacement and a removal: (2 + 1) * 2 = 6, then (2 + 2) * 2 = 8, then an
// undefined function again.
TEST_F(ExpressionTest, RoutinesAreFoundWhenDefinedAfterCompiling) {
  ExpressionRef call = compileExpression("LATERF(2) * 2");
  ASSERT_NE(call, nullptr);
  ErrorRef e = guarded([&] { call->eval(); });
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->code(), ErrorCode::NoFunc);
  defineRoutine("LATERF", [](Args& args) { return Value(args[0].num() + 1, 0); });
  EXPECT_EQ(call->eval().num(), 6);
  defineRoutine("LATERF", [](Args& args) { return Value(args[0].num() + 2, 0); });
  EXPECT_EQ(call->eval().num(), 8);
  removeRoutine("LATERF");
  e = guarded([&] { call->eval(); });
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->code(), ErrorCode::NoFunc);
}

// Compiling the same text again gives the same object, but the mode belongs to the key; otherwise
// a program form could be handed out where the restricted one was asked for.
TEST_F(ExpressionTest, CompiledFormsAreSharedByText) {
  ExpressionRef a = compileExpression("1 + 2");
  EXPECT_EQ(a, compileExpression("1 + 2"));
  EXPECT_NE(a, compileExpression("1 + 2", ExprMode::Restricted));
}

// Each text must give a null result and fill the error, with the whole text as its operation. Some
// fail for a wrong shape and not for being cut short, such as IIF with two arguments or a number
// as a block parameter.
TEST_F(ExpressionTest, SyntaxErrorsFailCleanly) {
  const char* texts[] = {"",      "1 +",  "(1",       "'abc", "1 2",    "F(,",     "{|a| a",
                         ".X.",   "a[1",  "IIF(1,2)", ":= 1", "1 := 2", "a->",     "&",
                         "1 ; 2", "{1,2", "]",        "x.y",  "12abc",  "f(1)(2)", "{|1| 1}"};
  for (const char* t : texts) {
    ErrorRef e;
    EXPECT_EQ(compileExpression(t, ExprMode::Program, &e), nullptr) << t;
    ASSERT_NE(e, nullptr) << t;
    EXPECT_EQ(e->code(), ErrorCode::Syntax) << t;
    EXPECT_EQ(e->operation, t);
  }
  // Nesting this deep has to be refused as an ordinary failure and must not use up the stack of a
  // recursive parser.
  std::string deep(5000, '(');
  ErrorRef e;
  EXPECT_EQ(compileExpression(deep), nullptr);
}

// Restricted mode refuses at compile time, before anything has run. A forbidden part is therefore
// found even in a block that is not called, or in the IIF branch that would not be taken.
TEST_F(ExpressionTest, RestrictedModeRefusesWhatIsNotData) {
  defineRoutine("PROGF", [](Args&) { return Value(1); });
  defineRoutine(
      "PUREF", [](Args& args) { return args[0]; }, kRoutinePure);
  struct Case {
    const char* name;
    const char* text;
  } refused[] = {
      {"assignment", "X := 1"},
      {"assignment in a block", "{|| X := 1}"},
      {"in-place operator", "X += 1"},
      {"post increment", "X++"},
      {"pre decrement", "--X"},
      {"program routine", "PROGF()"},
      {"unknown function", "NOSUCHFUNCTION(1)"},
      {"EVAL", "EVAL({|| 1})"},
      {"TYPE", "TYPE('1')"},
      {"routine inside IIF", "IIF(.T., 1, PROGF())"},
  };
  for (const auto& c : refused) {
    ErrorRef e;
    EXPECT_EQ(compileExpression(c.text, ExprMode::Restricted, &e), nullptr) << c.name;
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(e->code(), ErrorCode::Syntax) << c.name;
    // Malformed text gives the same error code, so the wording is what shows that the mode was the
    // reason. Compiling the text in program mode next confirms that its grammar is sound.
    EXPECT_NE(e->description.find("not allowed"), std::string::npos) << c.name << ": " << e->description;
    EXPECT_NE(compileExpression(c.text, ExprMode::Program), nullptr) << c.name;
  }
  // With X at 3, PUREF(X) * 2 is 6, so the calls, comparisons and the uncalled block in this text
  // all have to be accepted.
  Variables::declareGlobal("X", Value(3));
  EXPECT_EQ(
      evalText("PUREF(X) * 2 = 6 .AND. VALTYPE(X) == 'N' .AND. {|a| a}!=NIL", ExprMode::Restricted).logical(),
      true);
  // A whitelisted function that later loses its flag is refused when next called.
  ExpressionRef pure = compileExpression("PUREF(1)", ExprMode::Restricted);
  ASSERT_NE(pure, nullptr);
  // Defining the routine again without the pure flag takes its permission away, so the flag must
  // be checked at the call as well as at compile time.
  defineRoutine("PUREF", [](Args& args) { return args[0]; });
  ErrorRef e = guarded([&] { pure->eval(); });
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->code(), ErrorCode::Syntax);
  removeRoutine("PROGF");
  removeRoutine("PUREF");
}

// Bad text is answered with letters and not with an error: UE for text that does not compile, UI
// for a call of a program routine, U for a missing variable, a failing operation or nil.
TEST_F(ExpressionTest, TypeOfText) {
  defineRoutine("PROGF", [](Args&) { return Value(1); });
  Variables::declareGlobal("S", Value("abc"));
  struct Case {
    const char* text;
    const char* type;
  } cases[] = {
      {"1 + 1", "N"},    {"S", "C"},   {"S + 1", "U"},  {"UNDEFINEDVAR", "U"}, {"1 +", "UE"},
      {"PROGF()", "UI"}, {"{1}", "A"}, {"{|| 1}", "B"}, {"NIL", "U"},          {".T.", "L"},
  };
  for (const auto& c : cases) EXPECT_EQ(TYPE(c.text), c.type) << c.text;
  EXPECT_EQ(evalText("TYPE('S')").text(), "C");
  removeRoutine("PROGF");
}

// Some of these texts hold a single quote, a double quote and a closing bracket together, so none
// of the three delimiters can enclose them whole. Compiling in restricted mode also checks that
// the quoted form needs nothing that mode refuses, and that text such as a+b);X:=1 comes back as
// data and is not run.
TEST_F(ExpressionTest, QuotedTextReadsBackExactly) {
  const std::string texts[] = {"",     "abc",      "it's",      "say \"hi\"",   "a]b",
                               "'\"]", "x'y\"z]w", "\"\"''[]]", "ąęć ok"_cp852, "a+b);X:=1"};
  for (const auto& t : texts) {
    std::string quoted = quoteText(t);
    ErrorRef e;
    ExpressionRef compiled = compileExpression(quoted, ExprMode::Restricted, &e);
    ASSERT_NE(compiled, nullptr) << quoted << ": " << e->description;
    EXPECT_EQ(compiled->eval().text(), t) << quoted;
  }
}

// S2B takes the body text and the parameter list and returns a block, or nil when the text is bad,
// empty or not text at all. The error is handed back through the optional last argument, and the
// handler's count must still be 0 after these calls.
TEST_F(ExpressionTest, S2BCompilesBlocksAndNeverReachesTheHandlerOnBadText) {
  int handled = 0;
  ErrorBlockGuard guard(Value(makeBlock([&](Args&) -> Value {
    ++handled;
    return Value(false);
  })));
  Value block = S2B(Value("a + 1"), Value("a"));
  ASSERT_TRUE(block.isBlock());
  EXPECT_EQ(block.block()->call(1).num(), 2);

  Value error;
  EXPECT_TRUE(S2B(Value("1 +"), Value(), &error).isNil());
  ASSERT_TRUE(error.isObject());
  EXPECT_EQ(std::dynamic_pointer_cast<ErrorObject>(error.object())->code(), ErrorCode::Syntax);
  EXPECT_TRUE(S2B(Value(12)).isNil());
  EXPECT_TRUE(S2B(Value("")).isNil());
  EXPECT_EQ(handled, 0);

  // A routine that does not exist compiles, and calling it reaches the handler.
  Value missing = S2B(Value("NOSUCHROUTINE()"), Value(), &error);
  ASSERT_TRUE(missing.isBlock());
  // The error from the earlier bad text has to be cleared on success, so a caller can reuse one
  // variable.
  EXPECT_TRUE(error.isNil());
  EXPECT_THROW(missing.block()->call(), ErrorException);
  EXPECT_EQ(handled, 1);

  // Under ERREXECUTE the same failure comes back as the error object instead.
  Value result;
  Args none;
  // ERREXECUTE puts its own handling in place while the block runs, so the outer handler does not
  // hear of this failure and its count stays at 1.
  Value failed = ERREXECUTE(result, missing, none);
  ASSERT_TRUE(failed.isObject());
  EXPECT_EQ(std::dynamic_pointer_cast<ErrorObject>(failed.object())->code(), ErrorCode::NoFunc);
  EXPECT_EQ(handled, 1);
}

}  // namespace
}  // namespace rt
