/*
 * Resolves variable names through one table of VarName entries keyed by the upper-case name.
 * Variables reads and writes whichever variable an entry makes visible, or its program-wide one. A
 * Scope owns its values and pushes pointers to them onto the entries' stacks, and its destructor
 * must take those pointers off before the values are freed.
 */
#include "rt/variables.h"

#include <algorithm>
#include <unordered_map>

#include "rt/text.h"

namespace rt {

namespace {
std::unordered_map<std::string, std::unique_ptr<VarName>>& names() {
  static std::unordered_map<std::string, std::unique_ptr<VarName>> table;
  return table;
}
}  // namespace

VarName& Variables::entry(std::string_view name) {
  std::string key = upperAscii(name);
  auto& slot = names()[key];
  if (!slot) slot = std::make_unique<VarName>(key);
  return *slot;
}

Value* Variables::find(std::string_view name) {
  auto& table = names();
  // Looks up without creating, so asking for an unknown name leaves no entry behind, unlike
  // entry().
  auto it = table.find(upperAscii(name));
  return it == table.end() ? nullptr : it->second->visible();
}

char Variables::type(std::string_view name) {
  const Value* v = find(name);
  return v ? v->typeLetter() : 'U';
}

Value Variables::get(std::string_view name) {
  const Value* v = find(name);
  return v ? *v : Value();
}

Value& Variables::declareGlobal(std::string_view name, Value init) {
  VarName& e = entry(name);
  if (!e.global_) e.global_ = std::make_unique<Value>(std::move(init));
  // Returns the program-wide variable even while a scoped one hides it.
  return *e.global_;
}

Value& Variables::assign(std::string_view name, Value v) {
  VarName& e = entry(name);
  if (Value* target = e.visible()) {
    *target = std::move(v);
    return *target;
  }
  e.global_ = std::make_unique<Value>(std::move(v));
  return *e.global_;
}

void Variables::releaseGlobal(std::string_view name) {
  auto& table = names();
  auto it = table.find(upperAscii(name));
  if (it != table.end()) it->second->global_.reset();
}

void Variables::forEach(std::string_view mask, const std::function<void(const std::string&, Value&)>& fn) {
  // The matches are gathered first because fn may create names and so disturb a walk over the
  // table; visible() is asked again below since an earlier call may have released the variable.
  std::vector<VarName*> hits;
  for (auto& [key, e] : names())
    if (e->visible() && maskMatch(mask, key)) hits.push_back(e.get());
  std::sort(hits.begin(), hits.end(), [](VarName* a, VarName* b) { return a->name() < b->name(); });
  for (VarName* e : hits)
    if (Value* v = e->visible()) fn(e->name(), *v);
}

void Variables::clearGlobals() {
  for (auto& [key, e] : names()) e->global_.reset();
}

Scope::~Scope() {
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
    auto& stack = it->entry->scoped_;
    // Normally on top of its name's stack; searched from the top so that an out-of-order end can
    // never leave a pointer to a freed variable behind.
    auto pos = std::find(stack.rbegin(), stack.rend(), it->value.get());
    if (pos != stack.rend()) stack.erase(std::next(pos).base());
  }
}

Value& Scope::declare(std::string_view name, Value init) {
  VarName& e = Variables::entry(name);
  // A repeated name is reset in place, which keeps its address and puts no second pointer on the
  // stack.
  for (Held& h : held_)
    if (h.entry == &e) {
      *h.value = std::move(init);
      return *h.value;
    }
  held_.push_back({&e, std::make_unique<Value>(std::move(init))});
  // Growth of held_ moves the unique_ptr and not the Value, so this pointer stays good.
  e.scoped_.push_back(held_.back().value.get());
  return *held_.back().value;
}

}  // namespace rt
