// The list a report object keeps one item's lines in: a list of chunks of at most 4096 elements
// each, so that one item may produce any number of lines without one huge array.  Elements are
// counted from 1 across the chunks.
#pragma once

#include <cstddef>

#include "rt/value.h"

namespace kvor {

inline constexpr size_t kChunkSize = 4096;

// The chunk to append to: an empty list gets one empty chunk, a full last chunk a new one.  A value
// that is no list gives 0.  (FINDFIRSTINDEX)
int FINDFIRSTINDEX(const rt::Value& list);
// Appends the value; the list is given back.  (AADD2ARRAY)
rt::Value AADD2ARRAY(const rt::Value& list, const rt::Value& value);
// Element n, nothing when out of range.  (GET2ARRAY)
rt::Value GET2ARRAY(const rt::Value& list, const rt::Value& n);
// How many elements the chunks hold.  (LEN2ARRAY)
size_t LEN2ARRAY(const rt::Value& list);
// The block called with every element in order.  (AEVAL2ARRAY)
void AEVAL2ARRAY(const rt::Value& list, const rt::Value& block);
// A plain list of the elements start to start + count - 1 that exist (start 1 and everything when
// not given).  (ACOPY2ARRAY)
rt::Value ACOPY2ARRAY(const rt::Value& list, const rt::Value& any, const rt::Value& start,
                      const rt::Value& count);

// Registers the six by name.
void registerChunkedListRoutines();

}  // namespace kvor
