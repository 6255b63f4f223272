// The value tests the whole library calls, and the empty value of a value's type.
#pragma once

#include "rt/value.h"

namespace kvor {

inline bool ISCHAR(const rt::Value& v) { return v.isText(); }
inline bool ISNUM(const rt::Value& v) { return v.isNumber(); }
inline bool ISDATE(const rt::Value& v) { return v.isDate(); }
inline bool ISLOGIC(const rt::Value& v) { return v.isLogical(); }
inline bool ISARRAY(const rt::Value& v) { return v.isArray(); }
inline bool ISBLOCK(const rt::Value& v) { return v.isBlock(); }
inline bool ISOBJECT(const rt::Value& v) { return v.isObject(); }
inline bool ISNIL(const rt::Value& v) { return v.isNil(); }
inline bool ISUNDEFINED(const rt::Value& v) { return v.isNil(); }
// An input field: of the platform ("GET") or of the form layer ("BGET").
bool ISGET(const rt::Value& v);

// Blanks of the same length, 0, the empty date or false; nothing for any other type.
rt::Value PUSTE(const rt::Value& v);

}  // namespace kvor
