#include "rt/expression.h"

#include <string>
#include <unordered_map>

#include "rt/expr_lexer.h"
#include "rt/expr_parser.h"

namespace rt {

Expression::Expression(std::string source, ExprMode mode, std::unique_ptr<expr::Node> root, bool callsProgram)
    : source_(std::move(source)), mode_(mode), root_(std::move(root)), callsProgram_(callsProgram) {}

Expression::~Expression() = default;

Value Expression::eval() const {
  expr::Context cx;
  return root_->eval(cx);
}

bool Expression::assignable() const { return root_->assignable(); }

void Expression::assign(Value v) const {
  expr::Context cx;
  root_->assign(cx, std::move(v));
}

namespace {

// Compiled texts by mode letter + text.  Entries are never dropped: the texts a program compiles are
// its keys, filters and callbacks, a small set that is compiled again and again.
std::unordered_map<std::string, ExpressionRef>& cache() {
  static std::unordered_map<std::string, ExpressionRef> compiled;
  return compiled;
}

ErrorRef syntaxError(std::string_view text, const expr::SyntaxError& e) {
  auto err = ErrorObject::make(ErrorCode::Syntax,
                               "Syntax error: " + e.message + " at position " + std::to_string(e.pos + 1),
                               std::string(text));
  err->subCode = 1449;
  return err;
}

}  // namespace

ExpressionRef compileExpression(std::string_view text, ExprMode mode, ErrorRef* error) {
  std::string key;
  key.reserve(text.size() + 1);
  key += mode == ExprMode::Restricted ? 'R' : 'P';
  key += text;
  auto& map = cache();
  if (auto it = map.find(key); it != map.end()) return it->second;
  try {
    expr::Parsed parsed = expr::parse(text, mode);
    auto compiled = std::make_shared<const Expression>(std::string(text), mode, std::move(parsed.root),
                                                       parsed.callsProgram);
    map.emplace(std::move(key), compiled);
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
