/*
 * Holds the nodes a compiled expression is made of and the code that evaluates, assigns to and
 * frees them. The make functions at the end build the tree from the leaves up; a node takes over
 * its children and counts them in its height through below. Evaluation walks down by eval with a
 * Context whose frame carries the arguments of the running block, and values come back up to the
 * operators. Assigning nodes compute a value and pass it to their target's assign. Nodes are const
 * while they run, so resolved field positions and routines sit in mutable caches, checked by a
 * stamp or generation.
 */
#include "rt/expr_nodes.h"

#include <stdexcept>
#include <utility>

#include "rt/cp852_literal.h"
#include "rt/error.h"
#include "rt/expr_nesting.h"
#include "rt/fields.h"
#include "rt/operators.h"

using namespace rt::cp852_literals;

namespace rt::expr {

// The default for nodes that do not override it. A caller has to ask assignable() first, as
// Macro::assign does; getting here is a program error, so it bypasses the error handler.
void Node::assign(Context&, Value) const { throw std::logic_error("assignment to a node that takes none"); }

namespace {

// Nodes waiting to be freed by the NodeDeleter running on this thread, linked through nextDoomed_.
thread_local Node* doomed = nullptr;
thread_local bool freeing = false;

}  // namespace

// Freeing a node frees its children through this deleter again: while a loop below runs, they are
// only put on the list, so the stack stays two calls deep however deep the tree is.
void NodeDeleter::operator()(Node* node) const noexcept {
  if (!node) return;
  node->nextDoomed_ = doomed;
  doomed = node;
  if (freeing) return;
  freeing = true;
  while (Node* next = doomed) {
    // The node leaves the list before it is deleted: its destructor puts its children at the head,
    // and its own link cannot be read afterwards.
    doomed = next->nextDoomed_;
    delete next;
  }
  freeing = false;
}

namespace {

template <class T, class... A>
NodePtr make(A&&... args) {
  return NodePtr(new T(std::forward<A>(args)...));
}

// An error after which the expression cannot go on unless the handler substitutes a value.
Value failOrSubstitute(const ErrorRef& e) {
  e->canSubstitute = true;
  ErrorResolution r = deliverError(e);
  if (r.kind == ErrorResolution::Substitute) return std::move(r.value);
  throw ErrorException(e);
}

Value noVariable(const std::string& name) {
  auto e = ErrorObject::make(ErrorCode::NoVar, "Brak zmiennej", name);
  e->subCode = 1003;
  return failOrSubstitute(e);
}

Value noField(const std::string& name) {
  auto e = ErrorObject::make(ErrorCode::NoVar, "Brak pola", name);
  e->subCode = 1003;
  return failOrSubstitute(e);
}

// Offers no substitute, unlike noVariable and noField, since a value could not stand for a work
// area. aliasAccess relies on it not returning.
[[noreturn]] void noAlias(const std::string& alias) {
  auto e = ErrorObject::make(ErrorCode::NoAlias, "Brak aliasu", alias);
  e->subCode = 1002;
  throwError(e);
}

class Literal : public Node {
 public:
  explicit Literal(Value v) : value_(std::move(v)) {}
  Value eval(Context&) const override { return value_; }

 private:
  Value value_;
};

class ArrayLiteral : public Node {
 public:
  explicit ArrayLiteral(std::vector<NodePtr> items) : items_(std::move(items)) {
    for (const auto& n : items_) below(*n);
  }
  Value eval(Context& cx) const override {
    // Built anew at each evaluation, so two runs of {1, 2} give two separate arrays and changing
    // one leaves the other alone.
    auto a = Array::make();
    a->items().reserve(items_.size());
    for (const auto& n : items_) a->add(n->eval(cx));
    return Value(a);
  }

 private:
  std::vector<NodePtr> items_;
};

// Evaluates nodes in order and gives the last value (nil for none): block bodies and (a, b) lists.
Value evalSequence(const std::vector<NodePtr>& nodes, Context& cx) {
  Value last;
  for (const auto& n : nodes) last = n->eval(cx);
  return last;
}

class List : public Node {
 public:
  explicit List(std::vector<NodePtr> items) : items_(std::move(items)) {
    for (const auto& n : items_) below(*n);
  }
  Value eval(Context& cx) const override { return evalSequence(items_, cx); }

 private:
  std::vector<NodePtr> items_;
};

struct BlockBody {
  std::string source;
  size_t params = 0;
  std::vector<NodePtr> body;
  int levels = 0;  // evaluation levels a call takes: the body's height and the way into it
};

// A code block compiled from text: its body is shared with the compiled expression it came from.
class CompiledBlock : public Block {
 public:
  CompiledBlock(std::shared_ptr<const BlockBody> body, std::shared_ptr<Captured> captured)
      : body_(std::move(body)), captured_(std::move(captured)) {}
  Value eval(Args& args) override {
    // Taken before the body runs, so a block that keeps calling itself ends with a Complexity
    // error. A body of height 6 holds 10 levels; against the limit of 4000 the 401st nested call
    // fails, or an earlier one when other trees are open.
    NestingGuard nesting(body_->levels, body_->source);
    Frame frame{&args, captured_};
    Context cx{&frame};
    return evalSequence(body_->body, cx);
  }
  std::string_view source() const override { return body_->source; }

 private:
  // Shared ownership lets a block kept in a variable be called after the expression that made it
  // is gone.
  std::shared_ptr<const BlockBody> body_;
  std::shared_ptr<Captured> captured_;  // parameters of the enclosing blocks, or null
};

class BlockLiteral : public Node {
 public:
  // The body counts in the height although it runs only when the block is called: a tree that is
  // bounded as a whole bounds every block written in it.
  BlockLiteral(std::shared_ptr<const BlockBody> body, size_t enclosingParams, bool insideBlock)
      : body_(std::move(body)), enclosingParams_(enclosingParams), insideBlock_(insideBlock) {
    for (const auto& n : body_->body) below(*n);
  }
  Value eval(Context& cx) const override {
    std::shared_ptr<Captured> captured;
    if (insideBlock_ && cx.frame) {
      captured = std::make_shared<Captured>();
      captured->values.reserve(enclosingParams_);
      // Copied, since the arguments belong to a call that may be over when the new block runs. The
      // block therefore sees the values of this moment, and a later assignment to the outer
      // parameter does not reach it.
      for (size_t i = 0; i < enclosingParams_; ++i) captured->values.push_back((*cx.frame->args)[i]);
      captured->outer = cx.frame->outer;
    }
    return Value(BlockRef(std::make_shared<CompiledBlock>(body_, std::move(captured))));
  }

 private:
  std::shared_ptr<const BlockBody> body_;
  size_t enclosingParams_;  // parameters of the block this literal is written in
  bool insideBlock_;        // written inside another block
};

// Names a block parameter by how many blocks out it lives and its place there. In {|a| {|b| a}}
// the inner a has depth 1 and index 0, and comes from the captured values.
class Param : public Node {
 public:
  Param(size_t depth, size_t index) : depth_(depth), index_(index) {}
  Value eval(Context& cx) const override {
    if (depth_ == 0) return (*cx.frame->args)[index_];
    return slot(cx);
  }
  bool assignable() const override { return true; }
  // At depth 0 the write goes to the arguments of this call; further out it goes to the captured
  // copy, which the block keeps, so its next call sees the change.
  void assign(Context& cx, Value v) const override {
    if (depth_ == 0)
      cx.frame->args->set(index_, std::move(v));
    else
      slot(cx) = std::move(v);
  }

 private:
  Value& slot(Context& cx) const {
    Captured* c = cx.frame->outer.get();
    // Depth 1 is the first captured set and takes no hop; depth 3 takes two. No link is tested, so
    // the depth must match the real nesting.
    for (size_t d = 1; d < depth_; ++d) c = c->outer.get();
    return c->values[index_];
  }
  size_t depth_;  // 0 the block being evaluated, 1 the one around it ...
  size_t index_;
};

// A field position resolved for one table: looked up again only when the area stamp changes.
class FieldSlot {
 public:
  explicit FieldSlot(std::string name) : name_(std::move(name)) {}
  // Position in the current area's table, -1 when it has no such field or there is no table.
  int resolve(const FieldAccess& fa) const {
    uint64_t stamp = fa.areaStamp();
    // Stamp 0 means there is no table to ask. A real stamp differs from the initial 0, so the
    // first one leads to a search.
    if (stamp == 0) return -1;
    if (stamp != stamp_) {
      // A missing field is remembered as -1 as well, so a name that is really a variable costs one
      // search per stamp, not one per evaluation.
      index_ = fa.fieldIndex(name_);
      stamp_ = stamp;
    }
    return index_;
  }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  mutable uint64_t stamp_ = 0;  // area stamp index_ was found for
  mutable int index_ = -1;
};

// A name without an alias: a field of the current area wins over a variable of the same name, for
// reading and writing alike. The field is checked at each use because the current area can change,
// while the variable's entry is found once, at construction.
class BareName : public Node {
 public:
  explicit BareName(const std::string& name) : field_(name), var_(&Variables::entry(name)) {}
  Value eval(Context&) const override {
    if (const FieldAccess* fa = fieldAccess()) {
      int i = field_.resolve(*fa);
      if (i >= 0) return fa->getField(i);
    }
    if (const Value* v = var_->visible()) return *v;
    return noVariable(field_.name());
  }
  bool assignable() const override { return true; }
  void assign(Context&, Value v) const override {
    if (FieldAccess* fa = fieldAccess()) {
      int i = field_.resolve(*fa);
      if (i >= 0) return fa->putField(i, v);
    }
    if (Value* target = var_->visible())
      *target = std::move(v);
    else
      Variables::assign(var_->name(), std::move(v));
  }

 private:
  FieldSlot field_;
  VarName* var_;  // stable entry of the name among the memory variables
};

// Looks at fields only: a variable of the same name is not tried, and a missing field goes to the
// error handler.
class FieldName : public Node {
 public:
  explicit FieldName(const std::string& name) : field_(name) {}
  Value eval(Context&) const override {
    const FieldAccess* fa = fieldAccess();
    int i = fa ? field_.resolve(*fa) : -1;
    if (i < 0) return noField(field_.name());
    return fa->getField(i);
  }
  bool assignable() const override { return true; }
  void assign(Context&, Value v) const override {
    FieldAccess* fa = fieldAccess();
    int i = fa ? field_.resolve(*fa) : -1;
    if (i < 0) {
      // If the handler supplies a value there is still no field to put anything in, so that value
      // is dropped and the assignment skipped.
      noField(field_.name());
      return;
    }
    fa->putField(i, v);
  }

 protected:
  FieldSlot field_;
};

// Goes past the fields, so it reaches a variable that BareName would hide behind a field of the
// same name.
class Memvar : public Node {
 public:
  explicit Memvar(const std::string& name) : var_(&Variables::entry(name)) {}
  Value eval(Context&) const override {
    if (const Value* v = var_->visible()) return *v;
    return noVariable(var_->name());
  }
  bool assignable() const override { return true; }
  void assign(Context&, Value v) const override {
    if (Value* target = var_->visible())
      *target = std::move(v);
    else
      Variables::assign(var_->name(), std::move(v));
  }

 private:
  VarName* var_;
};

FieldAccess& aliasAccess(const std::string& alias, int& area) {
  FieldAccess* fa = fieldAccess();
  area = fa ? fa->aliasArea(alias) : 0;
  // Without field access the area is 0 too, and noAlias does not return, so the dereference below
  // does not meet a null pointer.
  if (area == 0) noAlias(alias);
  return *fa;
}

// Reads or writes a field of another area by selecting that area first, since FieldName resolves
// against the current one. The alias is looked up at each use.
class AliasField : public FieldName {
 public:
  AliasField(std::string alias, const std::string& name) : FieldName(name), alias_(std::move(alias)) {}
  Value eval(Context& cx) const override {
    int area = 0;
    FieldAccess& fa = aliasAccess(alias_, area);
    AreaSelection in(fa, area);
    return FieldName::eval(cx);
  }
  void assign(Context& cx, Value v) const override {
    int area = 0;
    FieldAccess& fa = aliasAccess(alias_, area);
    AreaSelection in(fa, area);
    FieldName::assign(cx, std::move(v));
  }

 private:
  std::string alias_;
};

// Evaluates a whole expression with the alias's area selected, so bare names inside are looked for
// in that table first.
class AliasExpr : public Node {
 public:
  AliasExpr(std::string alias, NodePtr inner) : alias_(std::move(alias)), inner_(std::move(inner)) {
    below(*inner_);
  }
  Value eval(Context& cx) const override {
    int area = 0;
    FieldAccess& fa = aliasAccess(alias_, area);
    AreaSelection in(fa, area);
    return inner_->eval(cx);
  }

 private:
  std::string alias_;
  NodePtr inner_;
};

// Text compiled and evaluated at run time. With the source giving "TOT" and the suffix "1", the
// text compiled is TOT1: the suffix extends the text instead of following its value.
class Macro : public Node {
 public:
  Macro(NodePtr source, std::string suffix, ExprMode mode)
      : source_(std::move(source)), suffix_(std::move(suffix)), mode_(mode) {
    below(*source_);
  }
  Value eval(Context& cx) const override {
    std::string text;
    ExpressionRef e = compiled(cx, text);
    MacroGuard expanding(text);
    // Runs without cx: the parameters of the block around the macro are not handed to its text.
    return e ? e->eval() : Value();
  }
  bool assignable() const override { return true; }
  void assign(Context& cx, Value v) const override {
    std::string text;
    ExpressionRef e = compiled(cx, text);
    MacroGuard expanding(text);
    if (!e) return;
    // assignable() above has to say yes for every macro, as the text is unknown until it runs; the
    // real test is made here.
    if (!e->assignable()) {
      auto err = ErrorObject::make(ErrorCode::Syntax, "Błąd składni: temu nie można przypisać wartości"_cp852,
                                   e->source());
      err->subCode = 1449;
      throwError(err);
    }
    e->assign(std::move(v));
  }

 private:
  // The compiled text (nullptr when the handler settled a text that is not one); `text` gets it.
  ExpressionRef compiled(Context& cx, std::string& text) const {
    Value source = source_->eval(cx);
    if (!source.isText()) {
      operatorError("&", 1065, source);
      return nullptr;
    }
    text = source.text() + suffix_;
    return compileOrRaise(text, mode_);
  }
  NodePtr source_;      // gives the text
  std::string suffix_;  // written right after "&name."
  ExprMode mode_;       // a macro in a restricted text is restricted too
};

class Subscript : public Node {
 public:
  Subscript(NodePtr base, NodePtr index) : base_(std::move(base)), index_(std::move(index)) {
    below(*base_);
    below(*index_);
  }
  Value eval(Context& cx) const override {
    Value base = base_->eval(cx);
    Value index = index_->eval(cx);
    if (!base.isArray() || !index.isNumber())
      return operatorError("Błędny dostęp do tablicy"_cp852, 1068, base, index);
    return base.array()->at(position(index));
  }
  bool assignable() const override { return true; }
  void assign(Context& cx, Value v) const override {
    Value base = base_->eval(cx);
    Value index = index_->eval(cx);
    if (!base.isArray() || !index.isNumber()) {
      operatorError("array assign", 1069, base, index);
      return;
    }
    base.array()->at(position(index)) = std::move(v);
  }

 private:
  // 0 and positions past any array stay out of range, and the array raises its bound error.
  static size_t position(const Value& index) {
    double n = index.num();
    if (!(n >= 1)) return 0;
    // Capped before the cast, because converting a double too large for the target type is
    // undefined; 1e20 becomes 4294967296.
    return n > kPastAnyArray ? static_cast<size_t>(kPastAnyArray) : static_cast<size_t>(n);
  }
  static constexpr double kPastAnyArray = 4294967296.0;
  NodePtr base_;
  NodePtr index_;
};

class Call : public Node {
 public:
  Call(std::string name, std::vector<NodePtr> args, bool restricted)
      : name_(std::move(name)), args_(std::move(args)), restricted_(restricted) {
    for (const auto& n : args_) below(*n);
  }
  Value eval(Context& cx) const override {
    Args args;
    // Arguments run from left to right and before the routine is looked up, so their effects
    // happen even when the call then fails.
    for (const auto& a : args_) args.push(a->eval(cx));
    const Routine* r = resolve();
    if (!r) return callRoutine(name_, args);  // raises "undefined function"
    return callRoutine(*r, args);
  }

 private:
  const Routine* resolve() const {
    uint64_t gen = routineGeneration();
    // The record is trusted only under the generation it was found in. A failed search is cached
    // likewise, so routine_ stays null until the registry changes.
    if (gen != generation_) {
      routine_ = findRoutine(name_);
      generation_ = routineGeneration();
    }
    if (routine_ && restricted_ && !(routine_->flags & kRoutinePure)) {
      // Redefined without the pure flag after the text was compiled.
      auto e =
          ErrorObject::make(ErrorCode::Syntax, "Funkcja niedozwolona w zapisanym wyrażeniu"_cp852, name_);
      e->subCode = 1450;
      throwError(e);
    }
    return routine_;
  }
  std::string name_;
  std::vector<NodePtr> args_;
  bool restricted_;
  mutable const Routine* routine_ = nullptr;  // registry record, valid while generation_ is current
  mutable uint64_t generation_ = 0;
};

class Iif : public Node {
 public:
  Iif(NodePtr cond, NodePtr a, NodePtr b) : cond_(std::move(cond)), a_(std::move(a)), b_(std::move(b)) {
    below(*cond_);
    below(*a_);
    below(*b_);
  }
  Value eval(Context& cx) const override {
    Value c = cond_->eval(cx);
    // What operatorError returns takes the place of the condition, so the handler's value can
    // still choose a branch. Only the chosen branch is evaluated.
    if (!c.isLogical()) c = operatorError("IIF", 1066, c);
    return c.logicalOr(false) ? a_->eval(cx) : b_->eval(cx);
  }

 private:
  NodePtr cond_, a_, b_;
};

class Binary : public Node {
 public:
  Binary(BinOp op, NodePtr l, NodePtr r) : op_(op), l_(std::move(l)), r_(std::move(r)) {
    below(*l_);
    below(*r_);
  }
  Value eval(Context& cx) const override {
    // Separate statements fix the order: as arguments of applyBinary the operands could run in
    // either order, which matters when one has side effects.
    Value a = l_->eval(cx);
    Value b = r_->eval(cx);
    return applyBinary(op_, a, b);
  }

 private:
  BinOp op_;
  NodePtr l_, r_;
};

// .AND. and .OR. stop at the left operand when it decides the result.
class Logical : public Node {
 public:
  Logical(bool isAnd, NodePtr l, NodePtr r) : isAnd_(isAnd), l_(std::move(l)), r_(std::move(r)) {
    below(*l_);
    below(*r_);
  }
  Value eval(Context& cx) const override {
    bool left = operand(l_->eval(cx));
    // For .AND. a false left operand is the result, for .OR. a true one; the right side is then
    // not evaluated, so its errors and effects do not occur.
    if (isAnd_ ? !left : left) return Value(left);
    return Value(operand(r_->eval(cx)));
  }

 private:
  bool operand(Value v) const {
    if (!v.isLogical()) v = operatorError(isAnd_ ? ".AND." : ".OR.", isAnd_ ? 1078 : 1079, v);
    return v.logicalOr(false);
  }
  bool isAnd_;
  NodePtr l_, r_;
};

class Unary : public Node {
 public:
  Unary(bool isNot, NodePtr operand) : isNot_(isNot), operand_(std::move(operand)) { below(*operand_); }
  Value eval(Context& cx) const override {
    Value v = operand_->eval(cx);
    return isNot_ ? opNot(v) : opNegate(v);
  }

 private:
  bool isNot_;
  NodePtr operand_;
};

class Assign : public Node {
 public:
  Assign(NodePtr target, NodePtr value) : target_(std::move(target)), value_(std::move(value)) {
    below(*target_);
    below(*value_);
  }
  Value eval(Context& cx) const override {
    Value v = value_->eval(cx);
    // The value is computed before the target selects any area, so with an AliasField target the
    // right side is still read in the area current outside it.
    target_->assign(cx, v);
    return v;
  }

 private:
  NodePtr target_, value_;
};

class CompoundAssign : public Node {
 public:
  CompoundAssign(BinOp op, NodePtr target, NodePtr value)
      : op_(op), target_(std::move(target)), value_(std::move(value)) {
    below(*target_);
    below(*value_);
  }
  Value eval(Context& cx) const override {
    // The old value is read before the right side runs: with x at 1, x += (x := 5) computes 1 + 5
    // and stores 6.
    Value current = target_->eval(cx);
    Value v = applyBinary(op_, current, value_->eval(cx));
    target_->assign(cx, v);
    return v;
  }

 private:
  BinOp op_;
  NodePtr target_, value_;
};

class Step : public Node {
 public:
  Step(NodePtr target, int delta, bool prefix) : target_(std::move(target)), delta_(delta), prefix_(prefix) {
    below(*target_);
  }
  Value eval(Context& cx) const override {
    // With x at 5 and delta 1 both forms store 6; ++x returns 6 and x++ returns 5.
    Value before = target_->eval(cx);
    Value after = opStep(before, delta_);
    target_->assign(cx, after);
    return prefix_ ? after : before;
  }

 private:
  NodePtr target_;
  int delta_;
  bool prefix_;  // ++x gives the new value, x++ the old one
};

}  // namespace

Value applyBinary(BinOp op, const Value& a, const Value& b) {
  switch (op) {
    case BinOp::Plus:
      return opPlus(a, b);
    case BinOp::Minus:
      return opMinus(a, b);
    case BinOp::Times:
      return opTimes(a, b);
    case BinOp::Divide:
      return opDivide(a, b);
    case BinOp::Modulo:
      return opModulo(a, b);
    case BinOp::Power:
      return opPower(a, b);
    case BinOp::Equals:
      return opEquals(a, b);
    case BinOp::NotEquals:
      return opNotEquals(a, b);
    case BinOp::Identical:
      return opIdentical(a, b);
    case BinOp::Less:
      return opLess(a, b);
    case BinOp::LessEq:
      return opLessEq(a, b);
    case BinOp::Greater:
      return opGreater(a, b);
    case BinOp::GreaterEq:
      return opGreaterEq(a, b);
    case BinOp::Contains:
      return opContains(a, b);
  }
  // Without a default case a compiler can warn about an enumerator left out; a value outside the
  // enumeration gives nil.
  return Value();
}

NodePtr makeLiteral(Value v) { return make<Literal>(std::move(v)); }
NodePtr makeArrayLiteral(std::vector<NodePtr> items) { return make<ArrayLiteral>(std::move(items)); }
NodePtr makeBlockLiteral(std::string source, size_t params, std::vector<NodePtr> body, size_t enclosingParams,
                         bool insideBlock) {
  auto b = std::make_shared<BlockBody>();
  b->source = std::move(source);
  b->params = params;
  b->body = std::move(body);
  int height = 0;
  // The expressions of a body run one after another, so the tallest decides rather than the sum:
  // heights 3 and 6 give 6 + 4 = 10 levels.
  for (const auto& n : b->body) height = std::max(height, n->height());
  b->levels = height + kEntryLevels;
  return make<BlockLiteral>(std::move(b), enclosingParams, insideBlock);
}
NodePtr makeParam(size_t depth, size_t index) { return make<Param>(depth, index); }
NodePtr makeBareName(const std::string& name) { return make<BareName>(name); }
NodePtr makeFieldName(const std::string& name) { return make<FieldName>(name); }
NodePtr makeMemvar(const std::string& name) { return make<Memvar>(name); }
NodePtr makeAliasField(const std::string& alias, const std::string& name) {
  return make<AliasField>(alias, name);
}
NodePtr makeAliasExpr(const std::string& alias, NodePtr inner) {
  return make<AliasExpr>(alias, std::move(inner));
}
NodePtr makeMacro(NodePtr source, std::string suffix, ExprMode mode) {
  return make<Macro>(std::move(source), std::move(suffix), mode);
}
NodePtr makeSubscript(NodePtr base, NodePtr index) {
  return make<Subscript>(std::move(base), std::move(index));
}
NodePtr makeCall(const std::string& name, std::vector<NodePtr> args, bool restricted) {
  return make<Call>(name, std::move(args), restricted);
}
NodePtr makeIif(NodePtr cond, NodePtr whenTrue, NodePtr whenFalse) {
  return make<Iif>(std::move(cond), std::move(whenTrue), std::move(whenFalse));
}
NodePtr makeList(std::vector<NodePtr> items) { return make<List>(std::move(items)); }
NodePtr makeBinary(BinOp op, NodePtr left, NodePtr right) {
  return make<Binary>(op, std::move(left), std::move(right));
}
NodePtr makeAnd(NodePtr left, NodePtr right) {
  return make<Logical>(true, std::move(left), std::move(right));
}
NodePtr makeOr(NodePtr left, NodePtr right) {
  return make<Logical>(false, std::move(left), std::move(right));
}
// Both unary operators share one node type, told apart by the flag.
NodePtr makeNot(NodePtr operand) { return make<Unary>(true, std::move(operand)); }
NodePtr makeNegate(NodePtr operand) { return make<Unary>(false, std::move(operand)); }
NodePtr makeAssign(NodePtr target, NodePtr value) {
  return make<Assign>(std::move(target), std::move(value));
}
NodePtr makeCompoundAssign(BinOp op, NodePtr target, NodePtr value) {
  return make<CompoundAssign>(op, std::move(target), std::move(value));
}
NodePtr makeStep(NodePtr target, int delta, bool prefix) {
  return make<Step>(std::move(target), delta, prefix);
}

}  // namespace rt::expr
