/*
 * Checks day numbers against calendar dates both ways, the empty value for impossible dates, and
 * the replaceable clock. An installed time source outlasts the call that sets it, so its test also
 * removes it.
 */
#include "rt/clock_source.h"

#include <gtest/gtest.h>

#include "support/system_time.h"

namespace rt {
namespace {

TEST(DayNumber, KnownDatesAndRoundTrip) {
  struct Case {
    int y, m, d;
    int32_t jdn;
  } cases[] = {
      {1970, 1, 1, 2440588},   {2000, 2, 29, 2451604}, {1930, 1, 1, 2425978},
      {2029, 12, 31, 2462502}, {1900, 2, 28, 2415079}, {2000, 1, 1, 2451545},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dayNumber(c.y, c.m, c.d), c.jdn) << c.y << "-" << c.m << "-" << c.d;
    int y, m, d;
    ASSERT_TRUE(calendarDate(Date{c.jdn}, y, m, d));
    // Packing the date into one number compares all three parts at once: 2000-02-29 becomes
    // 20000229.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
  }
}

TEST(DayNumber, InvalidDatesAreEmpty) {
  // 1900 divides by 100 but not by 400, so its February has 28 days.
  EXPECT_EQ(dayNumber(1900, 2, 29), 0);
  EXPECT_EQ(dayNumber(2023, 4, 31), 0);
  EXPECT_EQ(dayNumber(2023, 13, 1), 0);
  EXPECT_EQ(dayNumber(2023, 0, 1), 0);
  int y, m, d;
  EXPECT_FALSE(calendarDate(Date{}, y, m, d));
}

TEST(TimeSource, InstalledSourceIsUsedAndRemoved) {
  setTimeSource([] { return LocalDateTime{Date{2451545}, 3600.5}; });
  EXPECT_EQ(currentTime().date.day, 2451545);
  EXPECT_DOUBLE_EQ(currentTime().secondsOfDay, 3600.5);
  setTimeSource({});
  // The real clock moves between calls, so the reading is bracketed by two system readings.
  const LocalDateTime before = kvor_test::systemNow();
  const LocalDateTime reading = currentTime();
  EXPECT_TRUE(kvor_test::readBetween(before, reading, kvor_test::systemNow()));
}

}  // namespace
}  // namespace rt
