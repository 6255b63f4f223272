// Memory variables: program-wide ones and scoped ones.
//
// A Scope declares scoped variables; each hides a variable of the same name (program-wide or from an
// outer scope) until the scope ends, also when it ends through an exception.  Every declared variable
// keeps its address while it lives, so C++ code may hold a reference to it while expressions and
// callbacks still find it by name.  Names are case-insensitive.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rt/value.h"

namespace rt {

// Everything bound to one name: the program-wide variable and the stack of scoped ones.  Entries are
// never removed, so compiled expressions may keep a pointer to one and skip the look-up by name.
class VarName {
 public:
  explicit VarName(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  // The visible variable: the innermost scoped one, else the program-wide one; nullptr when none.
  Value* visible() const { return scoped_.empty() ? global_.get() : scoped_.back(); }
  bool isScoped() const { return !scoped_.empty(); }

 private:
  friend class Variables;
  friend class Scope;
  std::string name_;               // upper case
  std::unique_ptr<Value> global_;  // program-wide variable, or null
  std::vector<Value*> scoped_;     // scoped variables, innermost last
};

class Variables {
 public:
  // The name's entry, created when first asked for (never null).
  static VarName& entry(std::string_view name);

  static Value* find(std::string_view name);
  static bool exists(std::string_view name) { return find(name) != nullptr; }
  // The VALTYPE letter of the visible variable, "U" when there is none.
  static char type(std::string_view name);
  // Reads the visible variable; nil when there is none.
  static Value get(std::string_view name);

  // Creates a program-wide variable with the value, or leaves an existing one as it is.
  static Value& declareGlobal(std::string_view name, Value init = Value(false));
  // Assigns the visible variable; creates a program-wide one when the name is unknown.
  static Value& assign(std::string_view name, Value v);
  // Removes the program-wide variable of that name (scoped ones stay).
  static void releaseGlobal(std::string_view name);

  // Calls fn for every visible variable whose name matches the mask, in name order.
  static void forEach(std::string_view mask, const std::function<void(const std::string&, Value&)>& fn);

  // Drops every program-wide variable (tests use it between cases; no scope may be open).
  static void clearGlobals();
};

// A set of scoped variables that live as long as this object.
class Scope {
 public:
  Scope() = default;
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  // Declares a scoped variable, hiding outer ones.  Declaring a name twice in one scope resets it.
  Value& declare(std::string_view name, Value init = Value());

 private:
  struct Held {
    VarName* entry;
    std::unique_ptr<Value> value;
  };
  std::vector<Held> held_;  // in order of declaration; undone in reverse
};

}  // namespace rt
