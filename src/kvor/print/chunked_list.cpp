/*
 * Stores one long sequence as a list of chunks and turns a single element number, counted from 1,
 * into a chunk and a place in it. Appending goes through FINDFIRSTINDEX, which makes sure that the
 * last chunk has room. Reading divides by kChunkSize and so relies on each chunk before the last
 * being full, while counting and walking go by the real chunk lengths.
 */
#include "kvor/print/chunked_list.h"

#include <algorithm>
#include <cmath>

#include "rt/routines.h"

namespace kvor {

namespace {

// A chunk is any element of the list; one that is no array counts as empty.
size_t chunkLength(const rt::Value& chunk) { return chunk.isArray() ? chunk.array()->size() : 0; }

// The element count asked for, or nothing when the value is no whole number from 1 on.
bool position(const rt::Value& n, size_t& at) {
  // Written as a negated comparison so that a NaN is refused too; the upper bound keeps the cast
  // below defined. A fraction is cut, so 2.7 gives 2.
  if (!n.isNumber() || !(n.num() >= 1) || n.num() > 1e15) return false;
  at = static_cast<size_t>(std::floor(n.num()));
  return true;
}

}  // namespace

int FINDFIRSTINDEX(const rt::Value& list) {
  if (!list.isArray()) return 0;
  rt::Array& chunks = *list.array();
  // A last element that is no array is treated like a full chunk: a new chunk goes after it and it
  // stays untouched.
  if (chunks.empty() || !chunks.items().back().isArray() || chunkLength(chunks.items().back()) >= kChunkSize)
    chunks.add(rt::Value(rt::Array::make()));
  return static_cast<int>(chunks.size());
}

rt::Value AADD2ARRAY(const rt::Value& list, const rt::Value& value) {
  const int chunk = FINDFIRSTINDEX(list);
  if (chunk > 0) list.array()->at(static_cast<size_t>(chunk)).array()->add(value);
  return list;
}

rt::Value GET2ARRAY(const rt::Value& list, const rt::Value& n) {
  size_t at = 0;
  if (!list.isArray() || !position(n, at)) return {};
  // With chunks of 4096, element 4096 is chunk 1, place 4096, and element 4097 is chunk 2, place
  // 1.
  const size_t chunk = (at - 1) / kChunkSize + 1, place = (at - 1) % kChunkSize + 1;
  const rt::Value& c = list.array()->get(chunk);
  if (place > chunkLength(c)) return {};
  return c.array()->get(place);
}

size_t LEN2ARRAY(const rt::Value& list) {
  if (!list.isArray()) return 0;
  size_t n = 0;
  for (const rt::Value& chunk : list.array()->items()) n += chunkLength(chunk);
  return n;
}

void AEVAL2ARRAY(const rt::Value& list, const rt::Value& block) {
  if (!list.isArray() || !block.isBlock()) return;
  // A copy of the chunk list, so that a block appending to the list does not move what is walked.
  const std::vector<rt::Value> chunks = list.array()->items();
  for (const rt::Value& chunk : chunks) {
    if (!chunk.isArray()) continue;
    // Copied as well, since a block that appends may grow this very chunk while it is walked.
    const std::vector<rt::Value> items = chunk.array()->items();
    for (const rt::Value& item : items) block.block()->call(item);
  }
}

rt::Value ACOPY2ARRAY(const rt::Value& list, const rt::Value&, const rt::Value& start,
                      const rt::Value& count) {
  auto out = rt::Array::make();
  const size_t length = LEN2ARRAY(list);
  size_t first = 1;
  if (!start.isNil() && !position(start, first)) return rt::Value(out);
  size_t last = length;
  if (!count.isNil()) {
    if (!count.isNumber() || !(count.num() >= 1)) return rt::Value(out);
    // Start 3 and count 2 give last = 3 + 2 - 1 = 4. The minimum is taken in doubles, so a huge
    // count is held to the length before the cast.
    last = static_cast<size_t>(std::min<double>(double(length), double(first) + std::floor(count.num()) - 1));
  }
  for (size_t n = first; n <= last; ++n) out->add(GET2ARRAY(list, rt::Value(static_cast<double>(n), 0)));
  return rt::Value(out);
}

void registerChunkedListRoutines() {
  rt::defineRoutine("FINDFIRSTINDEX", [](rt::Args& a) { return rt::Value(FINDFIRSTINDEX(a[0])); });
  rt::defineRoutine("AADD2ARRAY", [](rt::Args& a) { return AADD2ARRAY(a[0], a[1]); });
  rt::defineRoutine("GET2ARRAY", [](rt::Args& a) { return GET2ARRAY(a[0], a[1]); });
  rt::defineRoutine("LEN2ARRAY",
                    [](rt::Args& a) { return rt::Value(static_cast<double>(LEN2ARRAY(a[0])), 0); });
  rt::defineRoutine("AEVAL2ARRAY", [](rt::Args& a) {
    AEVAL2ARRAY(a[0], a[1]);
    return a[0];
  });
  rt::defineRoutine("ACOPY2ARRAY", [](rt::Args& a) { return ACOPY2ARRAY(a[0], a[1], a[2], a[3]); });
}

}  // namespace kvor
