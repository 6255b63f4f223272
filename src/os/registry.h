// The registry store: the suite's shared settings, kept as a folder tree under $KVOR_ROOT/.registry/.
// Paths are written as the program writes them: root ("HKCU" or "HKLM"), "\", key names separated by
// "\", "\", value name; a value path ending in "\" names the key's default value.  Key and value
// names are found whatever their letter case and created as given.  Each value is its own file,
// replaced atomically; writers and deleters of a key take its lock, so programs working on one key at
// once lose nothing.  Failures are DOS codes (dos::kNotFound for a missing key or value).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/dos_error.h"
#include "rt/value.h"

namespace os {

// A stored value: a string of code page 852 bytes or a 32-bit number.
struct RegValue {
  enum class Type { String, Dword };
  Type type = Type::String;
  std::string text;     // for String
  uint32_t number = 0;  // for Dword
  friend bool operator==(const RegValue&, const RegValue&) = default;
};

Result<RegValue> regRead(std::string_view valuePath);
// Writes a value, creating the keys on its path.
int regWrite(std::string_view valuePath, const RegValue& value);

// The program's values: numbers (whole, cut to 32 bits) and logicals (1 or 0) as numbers, dates as
// YYYYMMDD text (blanks for the empty date), text as strings; other types are dos::kInvalidParameter.
int regWriteValue(std::string_view valuePath, const rt::Value& value);
// A stored number reads as a number, a string as text.
Result<rt::Value> regReadValue(std::string_view valuePath);

int regDeleteValue(std::string_view valuePath);
// Deletes a key (the whole path, a final "\" or not) that has no subkeys; dos::kAccessDenied when it
// has some.
int regDeleteKey(std::string_view keyPath);
// Deletes a key with all its subkeys and values.
int regDeleteTree(std::string_view keyPath);

bool regKeyExists(std::string_view keyPath);
// Names of the subkeys and of the values (the default value as ""), in the order of their upper-case
// forms; dos::kNotFound when the key does not exist.
Result<std::vector<std::string>> regSubkeys(std::string_view keyPath);
Result<std::vector<std::string>> regValueNames(std::string_view keyPath);
Result<int> regCountSubkeys(std::string_view keyPath);
Result<int> regCountValues(std::string_view keyPath);

// The lock of the whole store, held while the object lives.  Programs take it around a test of the
// store and the change that depends on it (a key found empty and then deleted), so that nobody writes
// into the key between the two.  Nested holders in one process share the first one's lock.  Never
// take it while a key's lock is held.
class RegStoreLock {
 public:
  RegStoreLock();
  ~RegStoreLock();
  RegStoreLock(const RegStoreLock&) = delete;
  RegStoreLock& operator=(const RegStoreLock&) = delete;
  // 0 when held; the DOS code of the failure otherwise (the holder then works unlocked).
  int error() const { return error_; }

 private:
  int fd_ = -1;    // the open lock file when this holder took the lock, else -1
  int error_ = 0;  // why the lock could not be had
};

}  // namespace os
