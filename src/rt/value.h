// The run-time value: what a memory variable, a table field, an array element or an expression holds.
// Text is kept as code page 852 bytes; numbers carry the decimals they print with.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace rt {

class Value;
class Array;
class Block;
class Hash;
class Object;
class Args;

using ArrayRef = std::shared_ptr<Array>;
using BlockRef = std::shared_ptr<Block>;
using HashRef = std::shared_ptr<Hash>;
using ObjectRef = std::shared_ptr<Object>;

// A date as a Julian day number (2440588 is 1970-01-01); 0 is the empty date.
struct Date {
  int32_t day = 0;
  bool empty() const { return day == 0; }
  friend bool operator==(Date, Date) = default;
  friend auto operator<=>(Date, Date) = default;
};

// A number with the count of decimals it shows in STR() and stored fields.
struct Number {
  double value = 0;
  int dec = 0;
};

class Value {
 public:
  enum class Type : uint8_t { Nil, Text, Number, Date, Logical, Array, Block, Hash, Object };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(int n) : v_(Number{double(n), 0}) {}
  Value(long n) : v_(Number{double(n), 0}) {}
  Value(long long n) : v_(Number{double(n), 0}) {}
  Value(unsigned n) : v_(Number{double(n), 0}) {}
  Value(double d, int dec) : v_(Number{d, dec}) {}
  Value(Number n) : v_(n) {}
  Value(Date d) : v_(d) {}
  Value(bool b) : v_(b) {}
  Value(ArrayRef a);
  Value(BlockRef b);
  Value(HashRef h);
  Value(ObjectRef o);
  template <class T>
  requires std::is_base_of_v<Object, T> &&(!std::is_same_v<Object, T>)Value(std::shared_ptr<T> o)
      : Value(ObjectRef(std::move(o))) {}

  // A double whose decimals follow the platform's default for computed values.
  static Value number(double d);
  // Text read from a memo field: VALTYPE reports "M" for it.
  static Value memo(std::string s);

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isNil() const { return type() == Type::Nil; }
  bool isText() const { return type() == Type::Text; }
  bool isNumber() const { return type() == Type::Number; }
  bool isDate() const { return type() == Type::Date; }
  bool isLogical() const { return type() == Type::Logical; }
  bool isArray() const { return type() == Type::Array; }
  bool isBlock() const { return type() == Type::Block; }
  bool isHash() const { return type() == Type::Hash; }
  bool isObject() const { return type() == Type::Object; }
  bool isMemo() const { return isText() && memo_; }

  // Accessors throw std::bad_variant_access on the wrong type; callers test the type first.
  const std::string& text() const { return std::get<std::string>(v_); }
  std::string& text() { return std::get<std::string>(v_); }
  double num() const { return std::get<Number>(v_).value; }
  int decimals() const { return std::get<Number>(v_).dec; }
  Number numberParts() const { return std::get<Number>(v_); }
  Date date() const { return std::get<Date>(v_); }
  bool logical() const { return std::get<bool>(v_); }
  const ArrayRef& array() const { return std::get<ArrayRef>(v_); }
  const BlockRef& block() const { return std::get<BlockRef>(v_); }
  const HashRef& hash() const { return std::get<HashRef>(v_); }
  const ObjectRef& object() const { return std::get<ObjectRef>(v_); }

  // Lenient readers for arguments: the fallback when the value has another type.
  std::string_view textOr(std::string_view fallback = {}) const;
  double numOr(double fallback = 0) const;
  bool logicalOr(bool fallback = false) const;
  Date dateOr(Date fallback = {}) const;

  // The VALTYPE letter: C N D L M A B O H U.
  char typeLetter() const;

  // Arrays and hashes are shared; this copies them all the way down.  Blocks and objects stay shared.
  Value deepCopy() const;

  // Exact equality of type and contents (arrays, blocks and objects by identity); not the EXACT rule.
  bool identical(const Value& other) const;

 private:
  std::variant<std::monostate, std::string, Number, Date, bool, ArrayRef, BlockRef, HashRef, ObjectRef> v_;
  bool memo_ = false;  // text came from a memo field
};

// An array indexed from 1 as the program sees it; elements are values, nested arrays are shared.
class Array {
 public:
  Array() = default;
  explicit Array(size_t n) : items_(n) {}
  Array(std::initializer_list<Value> items) : items_(items) {}
  explicit Array(std::vector<Value> items) : items_(std::move(items)) {}

  static ArrayRef make(size_t n = 0) { return std::make_shared<Array>(n); }
  static ArrayRef of(std::initializer_list<Value> items) { return std::make_shared<Array>(items); }

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  // 1-based access; out of range raises the bound error through the error handler.
  Value& at(size_t i);
  const Value& at(size_t i) const;
  // 1-based access that reads nil past the end instead of raising.
  const Value& get(size_t i) const;
  void add(Value v) { items_.push_back(std::move(v)); }
  void resize(size_t n) { items_.resize(n); }
  // Inserts nil at i and drops the last element, as AINS does.
  void insertAt(size_t i);
  // Removes element i and puts nil at the end, as ADEL does.
  void deleteAt(size_t i);
  // Removes element i and shortens the array.
  void erase(size_t i);

  std::vector<Value>& items() { return items_; }
  const std::vector<Value>& items() const { return items_; }

 private:
  std::vector<Value> items_;
};

// Arguments of a routine or code block.  An argument may be a reference to the caller's variable;
// reading goes through it and set() writes through it.  A missing argument reads as nil.
class Args {
 public:
  Args() = default;
  Args(std::initializer_list<Value> values);
  explicit Args(std::vector<Value> values);

  size_t count() const { return slots_.size(); }
  const Value& operator[](size_t i) const;  // 0-based
  bool isRef(size_t i) const { return i < slots_.size() && slots_[i].ref != nullptr; }
  // Writes the argument: through the reference when passed by reference, else into the local copy.
  void set(size_t i, Value v);
  void push(Value v) { slots_.push_back({std::move(v), nullptr}); }
  void pushRef(Value& target) { slots_.push_back({{}, &target}); }
  // The arguments from i on, references kept.
  Args from(size_t i) const;

 private:
  struct Slot {
    Value value;
    Value* ref;  // caller's variable when passed by reference
  };
  std::vector<Slot> slots_;
};

// A code block: native C++ or compiled from text.  Evaluation may read and write its arguments.
class Block {
 public:
  virtual ~Block() = default;
  virtual Value eval(Args& args) = 0;
  // The source text for blocks compiled from text, else empty.
  virtual std::string_view source() const { return {}; }

  Value operator()(Args& args) { return eval(args); }
  Value operator()() {
    Args none;
    return eval(none);
  }
  template <class... V>
  Value call(V&&... values) {
    Args args{Value(std::forward<V>(values))...};
    return eval(args);
  }
};

class NativeBlock : public Block {
 public:
  using Fn = std::function<Value(Args&)>;
  explicit NativeBlock(Fn fn) : fn_(std::move(fn)) {}
  Value eval(Args& args) override { return fn_(args); }

 private:
  Fn fn_;
};

inline BlockRef makeBlock(NativeBlock::Fn fn) { return std::make_shared<NativeBlock>(std::move(fn)); }

// Key-value pairs in insertion order, keys compared by identical().
class Hash {
 public:
  static HashRef make() { return std::make_shared<Hash>(); }
  size_t size() const { return pairs_.size(); }
  // nullptr when the key is absent.
  const Value* find(const Value& key) const;
  void put(Value key, Value value);
  bool remove(const Value& key);
  std::vector<std::pair<Value, Value>>& pairs() { return pairs_; }
  const std::vector<std::pair<Value, Value>>& pairs() const { return pairs_; }

 private:
  std::vector<std::pair<Value, Value>> pairs_;
};

// Base of every object the program hands around as a value (input fields, files, printers ...).
class Object {
 public:
  virtual ~Object() = default;
  virtual std::string className() const = 0;
};

// Value factories for the common cases.
inline Value nil() { return Value(); }
inline Value arrayOf(std::initializer_list<Value> items) { return Value(Array::of(items)); }

}  // namespace rt
