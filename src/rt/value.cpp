/*
 * Implements the variant value and the containers built on it. Arrays, hashes, blocks and objects
 * are held through shared pointers, so copying a Value shares them, and deepCopy() is what
 * separates arrays and hashes. Lenient reads of an absent array element or argument all return one
 * constant nil. Hash looks its keys up one after another with identical(), which therefore decides
 * what counts as the same key.
 */
#include "rt/value.h"

#include <cmath>

#include "rt/cp852_literal.h"
#include "rt/error.h"
#include "rt/sets.h"

using namespace rt::cp852_literals;

namespace rt {

Value::Value(ArrayRef a) : v_(std::move(a)) {}
Value::Value(BlockRef b) : v_(std::move(b)) {}
Value::Value(HashRef h) : v_(std::move(h)) {}
Value::Value(ObjectRef o) : v_(std::move(o)) {}

Value Value::number(double d) {
  // Whole values below 1e15 show no decimals, all others the count from the settings: 3.0 gets 0
  // and 2.5 gets sets().decimals. Infinities and NaN take the second way.
  if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) return Value(d, 0);
  return Value(d, sets().decimals);
}

Value Value::memo(std::string s) {
  Value v(std::move(s));
  v.memo_ = true;
  return v;
}

std::string_view Value::textOr(std::string_view fallback) const {
  return isText() ? std::string_view(text()) : fallback;
}
double Value::numOr(double fallback) const { return isNumber() ? num() : fallback; }
bool Value::logicalOr(bool fallback) const { return isLogical() ? logical() : fallback; }
Date Value::dateOr(Date fallback) const { return isDate() ? date() : fallback; }

char Value::typeLetter() const {
  switch (type()) {
    case Type::Nil:
      return 'U';
    case Type::Text:
      return memo_ ? 'M' : 'C';
    case Type::Number:
      return 'N';
    case Type::Date:
      return 'D';
    case Type::Logical:
      return 'L';
    case Type::Array:
      return 'A';
    case Type::Block:
      return 'B';
    case Type::Hash:
      return 'H';
    case Type::Object:
      return 'O';
  }
  return 'U';
}

// Recurses through elements, keys and values. An array held in two places comes out as two
// separate arrays.
Value Value::deepCopy() const {
  if (isArray()) {
    auto copy = std::make_shared<Array>();
    copy->items().reserve(array()->size());
    for (const Value& item : array()->items()) copy->add(item.deepCopy());
    return Value(copy);
  }
  if (isHash()) {
    auto copy = Hash::make();
    for (const auto& [k, v] : hash()->pairs()) copy->put(k.deepCopy(), v.deepCopy());
    return Value(copy);
  }
  return *this;
}

bool Value::identical(const Value& other) const {
  if (type() != other.type()) return false;
  switch (type()) {
    case Type::Nil:
      return true;
    case Type::Text:
      // The memo flag is not compared, so a memo text equals a plain one with the same bytes.
      return text() == other.text();
    case Type::Number:
      // Decimals are ignored: 1 shown as "1" and 1 shown as "1.00" are the same hash key.
      return num() == other.num();
    case Type::Date:
      return date() == other.date();
    case Type::Logical:
      return logical() == other.logical();
    case Type::Array:
      return array() == other.array();
    case Type::Block:
      return block() == other.block();
    case Type::Hash:
      return hash() == other.hash();
    case Type::Object:
      return object() == other.object();
  }
  return false;
}

namespace {
// Handed out by reference from Array::get() and Args, so it has to stay constant and outlive the
// calls.
const Value kNil;

// Never returns, which is why at() can index the vector right after its range check.
[[noreturn]] void boundError(size_t i, size_t size) {
  auto e = ErrorObject::make(ErrorCode::Bound, "Błędny dostęp do tablicy"_cp852);
  e->subCode = 1132;
  e->args = arrayOf({Value(static_cast<long long>(i)), Value(static_cast<long long>(size))});
  throwError(e);
}
}  // namespace

Value& Array::at(size_t i) {
  if (i < 1 || i > items_.size()) boundError(i, items_.size());
  return items_[i - 1];
}
const Value& Array::at(size_t i) const {
  if (i < 1 || i > items_.size()) boundError(i, items_.size());
  return items_[i - 1];
}
const Value& Array::get(size_t i) const { return (i >= 1 && i <= items_.size()) ? items_[i - 1] : kNil; }

// [1, 2, 3] with i = 2 becomes [1, nil, 2]. An index outside the array changes nothing, where at()
// would raise an error.
void Array::insertAt(size_t i) {
  if (i < 1 || i > items_.size()) return;
  items_.insert(items_.begin() + static_cast<long>(i - 1), Value());
  items_.pop_back();
}
void Array::deleteAt(size_t i) {
  if (i < 1 || i > items_.size()) return;
  items_.erase(items_.begin() + static_cast<long>(i - 1));
  items_.emplace_back();
}
void Array::erase(size_t i) {
  if (i < 1 || i > items_.size()) return;
  items_.erase(items_.begin() + static_cast<long>(i - 1));
}

Args::Args(std::initializer_list<Value> values) {
  slots_.reserve(values.size());
  for (const Value& v : values) slots_.push_back({v, nullptr});
}
Args::Args(std::vector<Value> values) {
  slots_.reserve(values.size());
  for (Value& v : values) slots_.push_back({std::move(v), nullptr});
}

// The result refers to the caller's variable or into slots_, so do not hold it across a push() or
// a set() that grows the list.
const Value& Args::operator[](size_t i) const {
  if (i >= slots_.size()) return kNil;
  const Slot& s = slots_[i];
  return s.ref ? *s.ref : s.value;
}

void Args::set(size_t i, Value v) {
  // Writing past the end fills the gap with nil: set(3, v) on two arguments leaves four, the third
  // being nil.
  if (i >= slots_.size()) slots_.resize(i + 1, Slot{{}, nullptr});
  Slot& s = slots_[i];
  (s.ref ? *s.ref : s.value) = std::move(v);
}

Args Args::from(size_t i) const {
  Args rest;
  for (size_t k = i; k < slots_.size(); ++k) rest.slots_.push_back(slots_[k]);
  return rest;
}

// The pointer leads into pairs_ and holds only until a pair is added or removed.
const Value* Hash::find(const Value& key) const {
  for (const auto& [k, v] : pairs_)
    if (k.identical(key)) return &v;
  return nullptr;
}
void Hash::put(Value key, Value value) {
  for (auto& [k, v] : pairs_)
    if (k.identical(key)) {
      // A known key keeps its place in the order; only its value changes.
      v = std::move(value);
      return;
    }
  pairs_.emplace_back(std::move(key), std::move(value));
}
bool Hash::remove(const Value& key) {
  for (auto it = pairs_.begin(); it != pairs_.end(); ++it)
    if (it->first.identical(key)) {
      pairs_.erase(it);
      return true;
    }
  return false;
}

}  // namespace rt
