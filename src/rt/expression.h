// The expression compiler: xBase expressions held as text (index keys, FOR conditions, filters,
// initial values, code blocks written as text, macros) compiled once into a tree that evaluates
// without parsing.  Compiled forms are kept by text, so compiling the same text again is a look-up.
//
// Restricted mode is for every text that comes from outside the program (files, what a user types):
// fields, variables, operators, literals, code blocks and functions whitelisted as pure; no
// assignment, no increment, no other routine.  A refused text fails to compile like a syntax error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "rt/error.h"
#include "rt/value.h"

namespace rt {

enum class ExprMode : uint8_t { Program, Restricted };

namespace expr {
class Node;
// Frees a compiled tree one node at a time, so that a deep tree cannot exhaust the stack.
struct NodeDeleter {
  void operator()(Node* node) const noexcept;
};
}  // namespace expr

// How deep a compiled tree may be, counted in nodes from the root to the deepest leaf.  Real keys,
// filters and blocks stay far below it; deeper text is refused when it is compiled.
constexpr int kMaxExpressionDepth = 1000;

// One compiled text.  Shared and immutable apart from the look-up caches inside its tree.
class Expression {
 public:
  Expression(std::string source, ExprMode mode, std::unique_ptr<expr::Node, expr::NodeDeleter> root,
             bool callsProgram);
  ~Expression();
  Expression(const Expression&) = delete;
  Expression& operator=(const Expression&) = delete;

  // Evaluates against the current work area and variables; run-time errors go to the error handler.
  Value eval() const;
  // Whether the text names something that can take a value (a field, variable or element).
  bool assignable() const;
  // Assigns through such a text (a macro used as the target of an assignment).
  void assign(Value v) const;

  const std::string& source() const { return source_; }
  ExprMode mode() const { return mode_; }
  // Whether it calls a routine that is not a standard function (TYPE answers "UI" for such text).
  bool callsProgramRoutines() const { return callsProgram_; }

 private:
  std::string source_;
  ExprMode mode_;
  std::unique_ptr<expr::Node, expr::NodeDeleter> root_;
  int levels_;         // evaluation levels it takes: the tree's height and the way into it
  bool callsProgram_;  // some call names a routine without the standard flag
};

using ExpressionRef = std::shared_ptr<const Expression>;

// Compiles text (from the cache when compiled before in the same mode).  On failure gives nullptr
// and, through error, an error object with generic code 7 saying what was wrong and where; nothing
// reaches the error handler.
ExpressionRef compileExpression(std::string_view text, ExprMode mode = ExprMode::Program,
                                ErrorRef* error = nullptr);

// Compiles text for evaluation at run time (a macro): a compile error goes to the error handler,
// which may substitute a value; otherwise it is thrown as ErrorException.
ExpressionRef compileOrRaise(std::string_view text, ExprMode mode = ExprMode::Program);

// Compiles and evaluates text in one step.
Value evalText(std::string_view text, ExprMode mode = ExprMode::Program);

}  // namespace rt
