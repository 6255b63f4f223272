#include "rt/expression.h"

#include <optional>
#include <string>
#include <unordered_map>

#include "rt/codepage852.h"
#include "rt/cp852_literal.h"
#include "rt/expr_lexer.h"
#include "rt/expr_nesting.h"
#include "rt/expr_nodes.h"
#include "rt/expr_parser.h"

using namespace rt::cp852_literals;

namespace rt {

Expression::Expression(std::string source, ExprMode mode, std::unique_ptr<expr::Node, expr::NodeDeleter> root,
                       bool callsProgram)
    : source_(std::move(source)),
      mode_(mode),
      root_(std::move(root)),
      levels_(root_->height() + expr::kEntryLevels),
      callsProgram_(callsProgram) {}

Expression::~Expression() = default;

Value Expression::eval() const {
  expr::NestingGuard nesting(levels_, source_);
  std::optional<expr::RestrictedEvaluation> restricted;
  if (mode_ == ExprMode::Restricted) restricted.emplace();
  expr::Context cx;
  return root_->eval(cx);
}

bool Expression::assignable() const { return root_->assignable(); }

void Expression::assign(Value v) const {
  expr::NestingGuard nesting(levels_, source_);
  expr::Context cx;
  root_->assign(cx, std::move(v));
}

namespace {

// Compiled texts by mode letter + text.  The texts a program compiles are its keys, filters and
// callbacks, a small set compiled again and again; filters typed by users are not, so the cache is
// emptied when it grows past any real set, in count or in weight (texts built by macros from record
// data can be long and many).  Expressions in use are shared and stay alive.
constexpr size_t kCacheLimit = 4096;
constexpr size_t kCacheWeightLimit = size_t{32} << 20;
// Bytes a compiled text holds besides its source, per token: about a node with its value.
constexpr size_t kWeightPerToken = 96;

struct Cache {
  std::unordered_map<std::string, ExpressionRef> compiled;
  size_t weight = 0;  // the texts' bytes and their tokens' share
};

Cache& cache() {
  static Cache c;
  return c;
}

ErrorRef syntaxError(std::string_view text, const expr::SyntaxError& e) {
  std::string position = std::to_string(e.pos + 1);
  std::string description = e.tooComplex ? utf8ToCp852(std::string("Wyrażenie zbyt złożone: ") +
                                                       e.tooComplex + " (pozycja " + position + ")")
                                         : "Błąd składni: "_cp852 + e.message + " (pozycja " + position + ")";
  auto err = ErrorObject::make(ErrorCode::Syntax, std::move(description), std::string(text));
  err->subCode = 1449;
  return err;
}

}  // namespace

ExpressionRef compileExpression(std::string_view text, ExprMode mode, ErrorRef* error) {
  std::string key;
  key.reserve(text.size() + 1);
  key += mode == ExprMode::Restricted ? 'R' : 'P';
  key += text;
  Cache& c = cache();
  if (auto it = c.compiled.find(key); it != c.compiled.end()) return it->second;
  try {
    expr::Parsed parsed = expr::parse(text, mode);
    auto compiled = std::make_shared<const Expression>(std::string(text), mode, std::move(parsed.root),
                                                       parsed.callsProgram);
    size_t weight = 2 * key.size() + parsed.tokens * kWeightPerToken;
    if (c.compiled.size() >= kCacheLimit || c.weight + weight > kCacheWeightLimit) {
      c.compiled.clear();
      c.weight = 0;
    }
    c.compiled.emplace(std::move(key), compiled);
    c.weight += weight;
    return compiled;
  } catch (const expr::SyntaxError& e) {
    if (error) *error = syntaxError(text, e);
    return nullptr;
  }
}

ExpressionRef compileOrRaise(std::string_view text, ExprMode mode) {
  ErrorRef error;
  ExpressionRef compiled = compileExpression(text, mode, &error);
  if (!compiled) throwError(error);
  return compiled;
}

Value evalText(std::string_view text, ExprMode mode) { return compileOrRaise(text, mode)->eval(); }

}  // namespace rt
