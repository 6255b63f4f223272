/*
 * Turns the text of an expression into its tree of nodes in a single pass, looking one token
 * ahead. Each precedence level is a method that calls the next tighter one, from assignment
 * through or, and, not, comparisons, sums, products, powers and signs down to operands, and
 * returns the node it built. The levels share the current token, the nesting count and a stack of
 * block parameter names, which decides whether a bare name is a parameter. Refusals are thrown as
 * SyntaxError with the position of the current token, and the half-used parser is then dropped.
 */
#include "rt/expr_parser.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "rt/cp852_literal.h"
#include "rt/expr_lexer.h"
#include "rt/utf8_literal.h"

using namespace rt::cp852_literals;
using namespace rt::utf8_literals;

namespace rt::expr {

namespace {

// Deeper nesting than any real expression, but shallow enough that hostile text cannot exhaust the
// stack of the recursive descent.  Operator chains are built in loops, not by recursion: the height
// of what they build is bounded separately (kMaxExpressionDepth), as evaluation recurses over it.
constexpr int kMaxDepth = 200;
// Tokens in one text.  Each makes at most a node or two, so this bounds the memory of a compiled
// text (and of the compile cache), whatever a macro builds; real texts have a few hundred at most.
constexpr size_t kMaxTokens = 65536;

// The decimals written are kept beside the value: "12.50" has its dot at 2 and length 5, so dec is
// 5 - 2 - 1 = 2. "12" and "12." both give 0.
Value numberLiteral(const std::string& digits) {
  size_t dot = digits.find('.');
  int dec = dot == std::string::npos ? 0 : static_cast<int>(digits.size() - dot - 1);
  return Value(std::strtod(digits.c_str(), nullptr), dec);
}

// On entry to a parsing method tok_ is the first token not yet consumed; on return it is the first
// one after the construct.
class Parser {
 public:
  // Reads the first token at once, since the parsing methods look at tok_ before they advance.
  Parser(std::string_view text, ExprMode mode) : text_(text), lexer_(text), mode_(mode) { advance(); }

  Parsed parseAll() {
    Parsed out;
    // Calls, lists, signs and negations are built without their own height check. The nesting
    // limit restricts what they add, and this check on the root covers the finished tree.
    out.root = bounded(expression());
    if (tok_.kind != Tok::End) fail("nadmiarowy tekst po wyrażeniu"_cp852);
    out.callsProgram = callsProgram_;
    out.tokens = tokens_;
    return out;
  }

 private:
  // Counts one level of recursion for the life of a scope. A parenthesis passes through four
  // guarded methods (expression, notExpr, unary, primary), so 49 nested pairs around a number
  // reach exactly 200 and a fiftieth is refused.
  struct DepthGuard {
    explicit DepthGuard(Parser& p) : p(p) {
      if (++p.depth_ > kMaxDepth) p.failTooDeep();
    }
    ~DepthGuard() { --p.depth_; }
    Parser& p;
  };

  [[noreturn]] void fail(const std::string& message) const { throw SyntaxError{message, tok_.pos}; }
  // The third member marks the text as too complex rather than malformed, and the description is
  // then built from it instead of the message. It is UTF-8 because that whole description is
  // converted to code page 852 afterwards, while messages given to fail() are joined in as they
  // are.
  [[noreturn]] void failTooDeep() const { throw SyntaxError{"", tok_.pos, "zagnieżdżone zbyt głęboko"_utf8}; }

  // A node just built, refused when its tree grew deeper than evaluation may recurse.
  NodePtr bounded(NodePtr n) const {
    // A loop adds a level per operator without recursing: a+a+a has height 3 though the descent
    // never went deeper. Checking at each step stops a long chain early.
    if (n->height() > kMaxExpressionDepth) failTooDeep();
    return n;
  }

  bool restricted() const { return mode_ == ExprMode::Restricted; }
  // Does nothing in Program mode, so callers need not test the mode first.
  void refuse(const std::string& what) const {
    if (restricted()) throw SyntaxError{what + " is not allowed in a stored expression", tok_.pos};
  }

  // Reads the next token.  Whether '[' opens a text depends on the token before it; a '.' right
  // after "&name" ends the macro name.
  void advance() {
    // Here tok_ is still the old token and prevPrev_ the one before it. Both must be read before
    // they are overwritten below.
    Tok prev = tok_.kind;
    // After something that can end an operand, '[' is a subscript, as in a[1]; elsewhere it opens
    // a text, as in x = [abc].
    bool operandExpected =
        !(prev == Tok::Name || prev == Tok::Number || prev == Tok::Text || prev == Tok::True ||
          prev == Tok::False || prev == Tok::RParen || prev == Tok::RBracket || prev == Tok::RBrace ||
          prev == Tok::MacroDot || prev == Tok::Inc || prev == Tok::Dec);
    bool afterMacroName = prev == Tok::Name && prevPrev_ == Tok::Amp;
    prevPrev_ = prev;
    tok_ = lexer_.next(operandExpected, afterMacroName);
    // The End token counts too: a+1 weighs 4.
    if (++tokens_ > kMaxTokens) throw SyntaxError{"", tok_.pos, "zbyt długie"_utf8};
  }

  bool accept(Tok k) {
    if (tok_.kind != k) return false;
    advance();
    return true;
  }
  void expect(Tok k, const char* what) {
    if (!accept(k)) fail(std::string("expected ") + what);
  }

  // Assignment is the loosest level and groups to the right by recursion: a := b := 1 assigns 1 to
  // b, then that result to a. The left side is parsed as an ordinary expression and checked only
  // once an assignment operator follows.
  NodePtr expression() {
    DepthGuard guard(*this);
    NodePtr left = orExpr();
    BinOp op;
    switch (tok_.kind) {
      case Tok::Assign: {
        refuse("assignment");
        // Checked before advancing, so that the error points at the operator.
        requireTarget(*left);
        advance();
        return makeAssign(std::move(left), expression());
      }
      case Tok::PlusAssign:
        op = BinOp::Plus;
        break;
      case Tok::MinusAssign:
        op = BinOp::Minus;
        break;
      case Tok::StarAssign:
        op = BinOp::Times;
        break;
      case Tok::SlashAssign:
        op = BinOp::Divide;
        break;
      case Tok::PercentAssign:
        op = BinOp::Modulo;
        break;
      case Tok::PowerAssign:
        op = BinOp::Power;
        break;
      default:
        return left;
    }
    refuse("assignment");
    requireTarget(*left);
    advance();
    return makeCompoundAssign(op, std::move(left), expression());
  }

  void requireTarget(const Node& n) const {
    if (!n.assignable()) fail("lewej stronie nie można przypisać wartości"_cp852);
  }

  NodePtr orExpr() {
    NodePtr left = andExpr();
    while (accept(Tok::Or)) left = bounded(makeOr(std::move(left), andExpr()));
    return left;
  }

  NodePtr andExpr() {
    NodePtr left = notExpr();
    while (accept(Tok::And)) left = bounded(makeAnd(std::move(left), notExpr()));
    return left;
  }

  // Binds looser than comparisons, so a negated a = b negates the whole comparison. The guard is
  // needed because repeated negations recurse here without passing through expression().
  NodePtr notExpr() {
    DepthGuard guard(*this);
    if (accept(Tok::Not)) return makeNot(notExpr());
    return relation();
  }

  // Comparisons share one level and group to the left: a < b = c compares the result of a < b with
  // c.
  NodePtr relation() {
    NodePtr left = additive();
    for (;;) {
      BinOp op;
      switch (tok_.kind) {
        case Tok::Eq:
          op = BinOp::Equals;
          break;
        case Tok::EqEq:
          op = BinOp::Identical;
          break;
        case Tok::NotEq:
          op = BinOp::NotEquals;
          break;
        case Tok::Less:
          op = BinOp::Less;
          break;
        case Tok::LessEq:
          op = BinOp::LessEq;
          break;
        case Tok::Greater:
          op = BinOp::Greater;
          break;
        case Tok::GreaterEq:
          op = BinOp::GreaterEq;
          break;
        case Tok::Dollar:
          op = BinOp::Contains;
          break;
        default:
          return left;
      }
      advance();
      left = bounded(makeBinary(op, std::move(left), additive()));
    }
  }

  // Grouping to the left matters for minus: 10 - 4 - 3 is (10 - 4) - 3, which is 3 and not 9.
  NodePtr additive() {
    NodePtr left = multiplicative();
    for (;;) {
      if (accept(Tok::Plus))
        left = bounded(makeBinary(BinOp::Plus, std::move(left), multiplicative()));
      else if (accept(Tok::Minus))
        left = bounded(makeBinary(BinOp::Minus, std::move(left), multiplicative()));
      else
        return left;
    }
  }

  NodePtr multiplicative() {
    NodePtr left = power();
    for (;;) {
      BinOp op;
      if (tok_.kind == Tok::Star)
        op = BinOp::Times;
      else if (tok_.kind == Tok::Slash)
        op = BinOp::Divide;
      else if (tok_.kind == Tok::Percent)
        op = BinOp::Modulo;
      else
        return left;
      advance();
      left = bounded(makeBinary(op, std::move(left), power()));
    }
  }

  // Operands come from unary(), so a sign binds tighter than the power: -2 squared is (-2)
  // squared. Chains group to the left, so 2 to the 3 to the 2 is built as (2 to the 3) to the 2.
  NodePtr power() {
    NodePtr left = unary();
    while (accept(Tok::Power)) left = bounded(makeBinary(BinOp::Power, std::move(left), unary()));
    return left;
  }

  NodePtr unary() {
    DepthGuard guard(*this);
    if (accept(Tok::Minus)) return makeNegate(unary());
    // A plus sign leaves no node; the operand is returned as it is.
    if (accept(Tok::Plus)) return unary();
    if (tok_.kind == Tok::Inc || tok_.kind == Tok::Dec) {
      refuse("increment");
      int delta = tok_.kind == Tok::Inc ? 1 : -1;
      advance();
      // The target takes its subscripts first, so ++a[1] steps the element and not a.
      NodePtr target = unary();
      requireTarget(*target);
      return makeStep(std::move(target), delta, true);
    }
    return postfix();
  }

  // Suffixes wrap the node built so far, so each applies to everything on its left: a[1]++ steps
  // the element a[1].
  NodePtr postfix() {
    NodePtr n = primary();
    for (;;) {
      if (accept(Tok::LBracket)) {
        // a[i, j] is a[i][j]
        do n = bounded(makeSubscript(std::move(n), expression()));
        while (accept(Tok::Comma));
        expect(Tok::RBracket, "']'");
      } else if (tok_.kind == Tok::Inc || tok_.kind == Tok::Dec) {
        refuse("increment");
        requireTarget(*n);
        int delta = tok_.kind == Tok::Inc ? 1 : -1;
        advance();
        n = bounded(makeStep(std::move(n), delta, false));
      } else {
        return n;
      }
    }
  }

  NodePtr primary() {
    DepthGuard guard(*this);
    switch (tok_.kind) {
      case Tok::Number: {
        // The value is taken before advance(), which replaces tok_ and its text.
        Value v = numberLiteral(tok_.text);
        advance();
        return makeLiteral(std::move(v));
      }
      case Tok::Text: {
        Value v(tok_.text);
        advance();
        return makeLiteral(std::move(v));
      }
      case Tok::True:
        advance();
        return makeLiteral(Value(true));
      case Tok::False:
        advance();
        return makeLiteral(Value(false));
      case Tok::LParen: {
        advance();
        std::vector<NodePtr> items;
        items.push_back(expression());
        while (accept(Tok::Comma)) items.push_back(expression());
        expect(Tok::RParen, "')'");
        // A single parenthesised expression gets no node of its own, so (a) can be assigned to
        // whenever a can. Empty parentheses fail earlier, inside expression().
        if (items.size() == 1) return std::move(items.front());
        return makeList(std::move(items));
      }
      case Tok::LBrace:
        return braces();
      case Tok::Amp:
        return macro();
      case Tok::Name:
        return named();
      case Tok::End:
        fail("brak argumentu operatora");
      default:
        fail("nieoczekiwany operator");
    }
  }

  // {|params| body} or an array {a, b, ...}.
  NodePtr braces() {
    size_t start = tok_.pos;
    advance();
    if (tok_.kind != Tok::Pipe) {
      std::vector<NodePtr> items;
      // Without this test {} would become an array of one nil, since an empty element is read as
      // nil. By the same rule {1,} has two elements, the second nil.
      if (accept(Tok::RBrace)) return makeArrayLiteral(std::move(items));
      for (;;) {
        items.push_back(optionalExpression(Tok::RBrace));
        if (accept(Tok::RBrace)) return makeArrayLiteral(std::move(items));
        expect(Tok::Comma, "',' or '}'");
      }
    }
    advance();
    std::vector<std::string> params;
    if (tok_.kind != Tok::Pipe) {
      for (;;) {
        if (tok_.kind != Tok::Name) fail("oczekiwana nazwa parametru");
        params.push_back(tok_.text);
        advance();
        if (!accept(Tok::Comma)) break;
      }
    }
    expect(Tok::Pipe, "'|'");
    // Only the directly enclosing block is counted; blocks further out are reached through its own
    // captures. The count is taken before the new scope is pushed, and inside tells a parent
    // without parameters from no parent at all.
    size_t enclosing = scopes_.empty() ? 0 : scopes_.back().size();
    bool inside = !scopes_.empty();
    // Pushed before the body is parsed, so that names in it resolve to these parameters, and
    // popped right after it.
    scopes_.push_back(params);
    std::vector<NodePtr> body;
    if (tok_.kind != Tok::RBrace) {
      body.push_back(expression());
      while (accept(Tok::Comma)) body.push_back(expression());
    }
    scopes_.pop_back();
    if (tok_.kind != Tok::RBrace) fail("brak '}'");
    // Cut while tok_ is still on the closing brace: in "{|x| x+1}" the brace is at 8, so 9
    // characters are kept. This is why the brace is tested by hand and not through expect(), which
    // would advance.
    std::string source(text_.substr(start, tok_.pos + 1 - start));
    advance();
    return makeBlockLiteral(std::move(source), params.size(), std::move(body), enclosing, inside);
  }

  // An element of an argument or array list that may be left empty: nil.
  NodePtr optionalExpression(Tok close) {
    if (tok_.kind == Tok::Comma || tok_.kind == close) return makeLiteral(Value());
    return expression();
  }

  // &name, &name. , &name.suffix, &(expr)
  NodePtr macro() {
    advance();
    if (accept(Tok::LParen)) {
      NodePtr inner = expression();
      expect(Tok::RParen, "')'");
      return makeMacro(std::move(inner), {}, mode_);
    }
    if (tok_.kind != Tok::Name) fail("brak nazwy po '&'");
    // The name may be a block parameter, whose value then supplies the macro text.
    NodePtr source = nameReference(tok_.text);
    advance();
    std::string suffix;
    if (tok_.kind == Tok::MacroDot) {
      size_t dotEnd = tok_.pos + 1;
      advance();
      // Only a name or number touching the dot is a suffix: &a.01 has suffix "01", while a space
      // after the dot leaves it empty.
      if ((tok_.kind == Tok::Name || tok_.kind == Tok::Number) && tok_.pos == dotEnd) {
        // Copied from the text as written, before advance() moves the lexer past the token.
        suffix = std::string(text_.substr(tok_.pos, lexer_.pos() - tok_.pos));
        advance();
      }
    }
    // The mode is handed on, so that a macro inside a restricted text is compiled under the same
    // restrictions.
    return makeMacro(std::move(source), std::move(suffix), mode_);
  }

  // A name that is not called: a block parameter, else a field or variable.
  NodePtr nameReference(const std::string& name) {
    // Searches from the innermost block outwards, so an inner parameter hides an outer one of the
    // same name. In {|a| {|b| a + b}} the inner body reads b as depth 0, index 0 and a as depth 1,
    // index 0.
    for (size_t d = 0; d < scopes_.size(); ++d) {
      const auto& params = scopes_[scopes_.size() - 1 - d];
      for (size_t i = 0; i < params.size(); ++i)
        if (params[i] == name) return makeParam(d, i);
    }
    return makeBareName(name);
  }

  // What follows decides first: a name before '(' is a call even when a block parameter has that
  // name. NIL is tested before the scopes, so a parameter cannot replace it.
  NodePtr named() {
    std::string name = tok_.text;
    advance();
    if (tok_.kind == Tok::LParen) return call(name);
    if (tok_.kind == Tok::Arrow) return aliased(name);
    if (name == "NIL") return makeLiteral(Value());
    return nameReference(name);
  }

  // FIELD->x, _FIELD->x, M->x, MEMVAR->x, alias->x, alias->(expr)
  NodePtr aliased(const std::string& alias) {
    advance();
    if (accept(Tok::LParen)) {
      NodePtr inner = expression();
      expect(Tok::RParen, "')'");
      return makeAliasExpr(alias, std::move(inner));
    }
    if (tok_.kind != Tok::Name) fail("brak nazwy po '->'");
    std::string name = tok_.text;
    advance();
    // These prefixes bypass the block parameters, and so reach a field or variable that a
    // parameter of the same name hides.
    if (alias == "FIELD" || alias == "_FIELD") return makeFieldName(name);
    if (alias == "M" || alias == "MEMVAR") return makeMemvar(name);
    return makeAliasField(alias, name);
  }

  NodePtr call(const std::string& name) {
    advance();
    std::vector<NodePtr> args;
    if (!accept(Tok::RParen)) {
      for (;;) {
        args.push_back(optionalExpression(Tok::RParen));
        if (accept(Tok::RParen)) break;
        expect(Tok::Comma, "',' or ')'");
      }
    }
    // Handled before the routine look-up, so it is allowed in restricted mode and does not count
    // as a program call. Omitted arguments count as nil: IIF(a,,b) has three.
    if (name == "IIF" || name == "IF") {
      if (args.size() != 3) fail(name + " takes three arguments");
      return makeIif(std::move(args[0]), std::move(args[1]), std::move(args[2]));
    }
    const Routine* r = findRoutine(name);
    // Set in both modes, for unknown names too. The standard and pure flags are tested separately,
    // so a pure routine without the standard flag passes restricted mode and still sets this.
    if (!r || !(r->flags & kRoutineStandard)) callsProgram_ = true;
    if (restricted()) {
      if (!r)
        throw SyntaxError{"unknown function " + name + " is not allowed in a stored expression", tok_.pos};
      if (!(r->flags & kRoutinePure))
        throw SyntaxError{"function " + name + " is not allowed in a stored expression", tok_.pos};
    }
    return makeCall(name, std::move(args), restricted());
  }

  // Kept beside the lexer because block sources and macro suffixes are cut from it by token
  // position.
  std::string_view text_;
  Lexer lexer_;
  ExprMode mode_;
  Token tok_;                // the current token
  Tok prevPrev_ = Tok::End;  // kind of the token before the previous one
  int depth_ = 0;            // nesting of the recursive descent
  size_t tokens_ = 0;        // tokens read so far
  bool callsProgram_ = false;
  std::vector<std::vector<std::string>> scopes_;  // parameter names of the enclosing blocks
};

}  // namespace

// The parser holds only a view, so the text must stay alive until this returns.
Parsed parse(std::string_view text, ExprMode mode) { return Parser(text, mode).parseAll(); }

}  // namespace rt::expr
