// The compiled form of an expression: a tree of nodes, each resolved as far as compile time allows
// (variables to their entry, routines to their registry record, fields to a position per table).
// Internal to the expression compiler.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rt/expression.h"
#include "rt/routines.h"
#include "rt/value.h"
#include "rt/variables.h"

namespace rt::expr {

// Parameters of an enclosing code block, copied when a block is created inside it, so that the
// inner block can still read them after the outer evaluation has ended.
struct Captured {
  std::vector<Value> values;
  std::shared_ptr<Captured> outer;
};

// The parameters of the code block being evaluated, and what its creation captured.
struct Frame {
  Args* args = nullptr;
  std::shared_ptr<Captured> outer;
};

struct Context {
  const Frame* frame = nullptr;  // nullptr outside code blocks
};

class Node {
 public:
  virtual ~Node() = default;
  virtual Value eval(Context& cx) const = 0;
  virtual bool assignable() const { return false; }
  // Only called on nodes that answer assignable().
  virtual void assign(Context& cx, Value v) const;
  // Levels of the tree from this node down (1 for a leaf): how deep its evaluation recurses.
  int height() const { return height_; }

 protected:
  // Notes a child; every constructor calls it for each node it holds.
  void below(const Node& child) { height_ = std::max(height_, child.height_ + 1); }

 private:
  friend struct NodeDeleter;
  int height_ = 1;
  Node* nextDoomed_ = nullptr;  // link in the list of nodes waiting to be freed
};
using NodePtr = std::unique_ptr<Node, NodeDeleter>;

NodePtr makeLiteral(Value v);
NodePtr makeArrayLiteral(std::vector<NodePtr> items);
// A code block written in the text; enclosingParams is the parameter count of the block around it
// (0 at the top level), whose values the new block captures.
NodePtr makeBlockLiteral(std::string source, size_t params, std::vector<NodePtr> body, size_t enclosingParams,
                         bool insideBlock);
NodePtr makeParam(size_t depth, size_t index);
// A bare name: a field of the current area first, then a memory variable.
NodePtr makeBareName(const std::string& name);
NodePtr makeFieldName(const std::string& name);
NodePtr makeMemvar(const std::string& name);
NodePtr makeAliasField(const std::string& alias, const std::string& name);
NodePtr makeAliasExpr(const std::string& alias, NodePtr inner);
// &name, &name.suffix and &(expr): the text is compiled at evaluation in the given mode.
NodePtr makeMacro(NodePtr source, std::string suffix, ExprMode mode);
NodePtr makeSubscript(NodePtr base, NodePtr index);
NodePtr makeCall(const std::string& name, std::vector<NodePtr> args, bool restricted);
NodePtr makeIif(NodePtr cond, NodePtr whenTrue, NodePtr whenFalse);
NodePtr makeList(std::vector<NodePtr> items);

enum class BinOp {
  Plus,
  Minus,
  Times,
  Divide,
  Modulo,
  Power,
  Equals,
  NotEquals,
  Identical,
  Less,
  LessEq,
  Greater,
  GreaterEq,
  Contains
};
NodePtr makeBinary(BinOp op, NodePtr left, NodePtr right);
NodePtr makeAnd(NodePtr left, NodePtr right);
NodePtr makeOr(NodePtr left, NodePtr right);
NodePtr makeNot(NodePtr operand);
NodePtr makeNegate(NodePtr operand);
NodePtr makeAssign(NodePtr target, NodePtr value);
NodePtr makeCompoundAssign(BinOp op, NodePtr target, NodePtr value);
NodePtr makeStep(NodePtr target, int delta, bool prefix);

// Applies a binary operator to two values.
Value applyBinary(BinOp op, const Value& a, const Value& b);

}  // namespace rt::expr
