/*
 * Checks a list kept as an array of arrays, whose inner arrays hold up to 4096 elements apiece.
 * The lists are built by appending 1, 2, 3 and so on, so an element's value equals its position
 * and a wrong chunk or offset shows as a wrong number. Most sizes and ranges lie around 4096,
 * where one chunk is full and the next append has to open another.
 */
#include "kvor/print/chunked_list.h"

#include <gtest/gtest.h>

#include <string>

namespace kvor {
namespace {

rt::Value listOf(size_t n) {
  rt::Value list(rt::Array::make());
  for (size_t i = 1; i <= n; ++i) AADD2ARRAY(list, rt::Value(static_cast<double>(i), 0));
  return list;
}

TEST(ChunkedList, ChunksFillToTheirSizeAndReadAcrossThem) {
  struct Case {
    size_t elements;
    size_t chunks;
    size_t lastChunk;  // elements in the last chunk
  };
  // 8192 elements fill two chunks exactly and must not open a third; one more element does, and
  // sits alone in it.
  const Case cases[] = {{1, 1, 1},    {4095, 1, 4095}, {4096, 1, 4096},
                        {4097, 2, 1}, {8192, 2, 4096}, {8193, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elements);
    const rt::Value list = listOf(c.elements);
    ASSERT_EQ(list.array()->size(), c.chunks);
    EXPECT_EQ(list.array()->items().back().array()->size(), c.lastChunk);
    EXPECT_EQ(LEN2ARRAY(list), c.elements);
    // Every element where it was put, the last one included, and nothing past the end.
    for (size_t n : {size_t(1), c.elements / 2 + 1, c.elements}) {
      // For 8192 elements the middle position is 4097, the first element of the second chunk.
      EXPECT_EQ(GET2ARRAY(list, rt::Value(static_cast<double>(n), 0)).num(), double(n)) << n;
    }
    EXPECT_TRUE(GET2ARRAY(list, rt::Value(static_cast<double>(c.elements + 1), 0)).isNil());
  }
}

TEST(ChunkedList, TheChunkToAppendTo) {
  rt::Value list(rt::Array::make());
  EXPECT_EQ(FINDFIRSTINDEX(list), 1);
  EXPECT_EQ(list.array()->size(), 1u);  // an empty list gets its first chunk
  EXPECT_EQ(FINDFIRSTINDEX(list), 1);   // and asking again adds none
  const rt::Value full = listOf(4096);
  // The single chunk is full at 4096, so the next element belongs in chunk 2.
  EXPECT_EQ(FINDFIRSTINDEX(full), 2);
  // Chunks count from 1, which leaves 0 free to say that the value is no list.
  EXPECT_EQ(FINDFIRSTINDEX(rt::Value("tekst")), 0);
}

TEST(ChunkedList, OutOfRangeAndWrongKindsReadNothing) {
  const rt::Value list = listOf(3);
  // Positions count from 1, so 0 lies before the list and 4 just past its three elements. The text
  // "1" must not pass for a number, and 1e300 fits no integer type, so it cannot simply be
  // converted to an index.
  for (const rt::Value& n :
       {rt::Value(0), rt::Value(-1), rt::Value(4), rt::Value("1"), rt::Value(1e300, 0), rt::Value()})
    EXPECT_TRUE(GET2ARRAY(list, n).isNil());
  EXPECT_TRUE(GET2ARRAY(rt::Value(), rt::Value(1)).isNil());
  EXPECT_EQ(LEN2ARRAY(rt::Value(5)), 0u);
}

TEST(ChunkedList, VisitsEveryElementInOrder) {
  const rt::Value list = listOf(4098);
  std::vector<double> seen;
  AEVAL2ARRAY(list, rt::Value(rt::makeBlock([&seen](rt::Args& a) {
                seen.push_back(a[0].num());
                return rt::Value();
              })));
  ASSERT_EQ(seen.size(), 4098u);
  for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], double(i + 1));
}

TEST(ChunkedList, CopiesARange) {
  struct Case {
    const char* name;
    rt::Value start, count;
    std::vector<double> expected;
  };
  // 4100 elements make one full chunk and a second of four, so four elements from 4095 take two
  // from each.
  const rt::Value list = listOf(4100);
  const Case cases[] = {
      {"across the chunk boundary", rt::Value(4095), rt::Value(4), {4095, 4096, 4097, 4098}},
      {"only the elements that exist", rt::Value(4099), rt::Value(10), {4099, 4100}},
      {"from past the end", rt::Value(5000), rt::Value(2), {}},
      {"no count: to the end", rt::Value(4098), {}, {4098, 4099, 4100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The copy is read as one flat array, unlike its chunked source.
    const rt::Value copy = ACOPY2ARRAY(list, {}, c.start, c.count);
    std::vector<double> got;
    for (const rt::Value& v : copy.array()->items()) got.push_back(v.num());
    EXPECT_EQ(got, c.expected);
  }
}

}  // namespace
}  // namespace kvor
