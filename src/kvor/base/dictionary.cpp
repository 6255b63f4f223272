/*
 * Keeps pairs in a plain array and finds them by a linear search from the front. Look-up, storing,
 * changing and removal all start from findPair, whose 1-based positions leave 0 free to mean
 * absent. Pairs are deep-copied on the way in by DICTPUT, and results are copied on the way out.
 */
#include "kvor/base/dictionary.h"

#include "kvor/base/typed_text.h"

namespace kvor {

namespace {
// Longer arrays pass too, with members past the second ignored; elements that fail are skipped by
// the search and by DICTEVAL.
bool isPair(const rt::Value& v) { return v.isArray() && v.array()->size() >= 2; }

// 1-based position of the first pair whose key is exactly `key`, 0 when none.
size_t findPair(const rt::Array& dict, const rt::Value& key) {
  for (size_t i = 1; i <= dict.size(); ++i) {
    const rt::Value& pair = dict.at(i);
    if (isPair(pair) && pair.array()->at(1).identical(key)) return i;
  }
  return 0;
}
}  // namespace

rt::ArrayRef DICTNEW() { return rt::Array::make(); }

rt::Value DICTKEY(const rt::Value& pair) { return isPair(pair) ? pair.array()->at(1) : rt::Value(); }
rt::Value DICTVALUE(const rt::Value& pair) { return isPair(pair) ? pair.array()->at(2) : rt::Value(); }

rt::Value DICTSCAN(const rt::Array& dict, const rt::Value& key) {
  size_t i = findPair(dict, key);
  return i ? dict.at(i).array()->at(2).deepCopy() : rt::Value();
}

rt::Value DICTPUT(rt::Array& dict, const rt::Value& key, const rt::Value& value) {
  // Copied before the dictionary changes, so the stored pair shares nothing with the caller's key
  // and value.
  rt::Value pair = rt::arrayOf({key, value}).deepCopy();
  size_t i = findPair(dict, key);
  if (!i) {
    dict.add(std::move(pair));
    return {};
  }
  rt::Value old = dict.at(i).deepCopy();
  dict.at(i) = std::move(pair);
  return old;
}

rt::Value DICTPUTPAIR(rt::Array& dict, const rt::Value& pair) {
  // An empty result also comes from appending a new pair, so it does not show whether anything was
  // stored.
  if (!isPair(pair)) return {};
  return DICTPUT(dict, pair.array()->at(1), pair.array()->at(2));
}

rt::Value DICTCHANGE(rt::Array& dict, const rt::Value& key, const rt::Value& newKey,
                     const rt::Value& newValue) {
  size_t i = findPair(dict, key);
  if (!i) return {};
  rt::Value old = dict.at(i).deepCopy();
  // The new key is not searched for: if another pair has it already, the earlier of the two
  // answers look-ups.
  dict.at(i) = rt::arrayOf({newKey, newValue});
  return old;
}

rt::Value DICTREMOVE(rt::Array& dict, const rt::Value& key) {
  size_t i = findPair(dict, key);
  if (!i) return {};
  // Copied first because erasing closes the gap: with position 2 removed, the old third pair
  // becomes the second.
  rt::Value old = dict.at(i).deepCopy();
  dict.erase(i);
  return old;
}

void DICTEVAL(const rt::Array& dict, const rt::Value& block) {
  if (!block.isBlock()) return;
  // The block may change the dictionary; walk a snapshot of the pairs so that it cannot trip the loop.
  std::vector<rt::Value> pairs = dict.items();
  // Pairs the block adds are not visited, and those it removes still are.
  for (const rt::Value& pair : pairs)
    if (isPair(pair)) block.block()->call(pair.array()->at(2), pair.array()->at(1));
}

bool DICTREAD(std::string_view fileName, rt::Value& dict) {
  return READARRAY(fileName, dict) && dict.isArray();
}

bool DICTWRITE(std::string_view fileName, const rt::Value& dict) { return WRITEARRAY(fileName, dict); }

}  // namespace kvor
