/*
 * Turns character, numeric and date values into key text, and maps key bytes to collation weights
 * and back. The value functions give raw text; weighting is a separate step, done on a copy by
 * weighKey and unweighKey or in the caller's buffer by the in-place forms. Both directions share
 * one pair of tables, built at first use and unchanged afterwards.
 */
#include "db/ntx_key.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "rt/clock_source.h"
#include "rt/collation.h"

namespace db {
namespace {

struct WeightTables {
  std::array<uint8_t, 256> weight;
  std::array<uint8_t, 256> byte;  // the byte of each weight
};

const WeightTables& tables() {
  static const WeightTables t = [] {
    WeightTables w{};
    for (unsigned b = 0; b < 256; ++b) {
      w.weight[b] = rt::collationWeight(uint8_t(b));
      // Should two bytes share a weight, the higher one would overwrite the lower here and
      // unweighing could not restore it.
      w.byte[w.weight[b]] = uint8_t(b);
    }
    return w;
  }();
  return t;
}

}  // namespace

std::string characterKey(std::string_view text, size_t keySize) {
  std::string key(text.substr(0, keySize));
  key.resize(keySize, ' ');
  return key;
}

std::string numericKey(double value, size_t width, size_t decimals) {
  std::string text(width, '*');
  if (!std::isfinite(value)) return text;
  const double magnitude = std::fabs(value);
  char buf[400];
  int n = std::snprintf(buf, sizeof buf, "%.*f", int(decimals), magnitude);
  if (n < 0 || size_t(n) > width) return text;
  text.assign(width - size_t(n), '0');
  text.append(buf, size_t(n));
  // A negative number that rounds to zero is zero: it must meet the zeros, not sort below them.
  bool negative = value < 0 && text.find_first_not_of("0.") != std::string::npos;
  // With width 6 and 1 decimal, -12.5 is first 0012.5 and then ,,+*.' because 92 - 48 is 44, a
  // comma; the point, 46, maps to itself.
  if (negative)
    for (char& c : text) c = char(92 - c);
  return text;
}

std::string dateKey(rt::Date date) {
  int y, m, d;
  if (!rt::calendarDate(date, y, m, d)) return std::string(8, ' ');
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y % 10000, m, d);
  return buf;
}

std::string weighKey(std::string_view raw) {
  std::string key(raw);
  weighInPlace(key);
  return key;
}

std::string unweighKey(std::string_view weighted) {
  std::string key(weighted);
  unweighInPlace(key.data(), key.size());
  return key;
}

void weighInPlace(std::string& key) { weighInPlace(key.data(), key.size()); }

void weighInPlace(char* key, size_t size) {
  const auto& t = tables();
  for (size_t i = 0; i < size; ++i) key[i] = char(t.weight[uint8_t(key[i])]);
}

void unweighInPlace(char* key, size_t size) {
  const auto& t = tables();
  for (size_t i = 0; i < size; ++i) key[i] = char(t.byte[uint8_t(key[i])]);
}

}  // namespace db
