/*
 * Keeps one registry text per module, converted to an array on reading and back on writing; a
 * stored text that gives no array counts as no record.
 */
#include "kvor/start/window_placement.h"

#include <string>

#include "kvor/base/module_identity.h"
#include "kvor/base/typed_text.h"
#include "os/registry.h"
#include "term/terminal.h"

namespace kvor {

namespace {
// An empty text still counts as a name; only a value that is not text falls back to GCFGNSS().
std::string valuePath(const rt::Value& shortName) {
  rt::Value name = shortName.isText() ? shortName : GCFGNSS();
  return "HKCU\\SOFTWARE\\WINKVOR\\WINDOWS\\" + std::string(name.textOr());
}

bool isFontRecord(const rt::Value& record) {
  if (!record.isArray() || record.array()->size() < 7) return false;
  const rt::Array& r = *record.array();
  return r.get(3).isText() && r.get(4).isNumber() && r.get(5).isNumber() && r.get(6).isNumber() &&
         r.get(7).isNumber();
}

rt::Value storedRecord(const rt::Value& shortName) {
  os::Result<rt::Value> stored = os::regReadValue(valuePath(shortName));
  rt::Value record;
  if (stored.ok() && stored.value.isText() && !stored.value.text().empty()) record = S2A(stored.value.text());
  return record.isArray() ? record : rt::Value();
}
}  // namespace

rt::Value GETWINPROPERTY(const rt::Value& shortName) {
  rt::Value record = storedRecord(shortName);
  if (term::hasTerminal()) term::terminal().screen().clearAll();
  return record;
}

bool SETWINPROPERTY(const rt::Value& shortName) {
  rt::Value old = storedRecord(shortName);
  rt::ArrayRef record = rt::Array::of(
      {rt::Value(0), rt::Value(0), rt::Value(""), rt::Value(0), rt::Value(0), rt::Value(0), rt::Value(0)});
  // The five font fields are carried over together or not at all: {120, 80, "Arial", 16, 8, 400,
  // 0} is written back as {0, 0, "Arial", 16, 8, 400, 0}, while a text in place of one number
  // leaves all the defaults.
  if (isFontRecord(old))
    for (size_t i = 3; i <= 7; ++i) record->at(i) = old.array()->get(i);
  return os::regWriteValue(valuePath(shortName), rt::Value(A2S(rt::Value(record)))) == 0;
}

}  // namespace kvor
