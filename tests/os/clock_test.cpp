#include "os/clock.h"

#include <gtest/gtest.h>

#include "os/virtual_clock.h"
#include "rt/clock_source.h"
#include "support/system_time.h"

namespace os {
namespace {

TEST(VirtualClock, TimeMovesOnlyThroughSleepsTonesAndAdvance) {
  auto vc = std::make_shared<VirtualClock>(rt::LocalDateTime{rt::Date{2451545}, 86400 - 10});
  installClock(vc);
  EXPECT_DOUBLE_EQ(secondsSinceMidnight(), 86390);
  clock().sleep(0.5);
  clock().tone(880, 18.2);  // one second
  vc->advance(8.5);
  EXPECT_DOUBLE_EQ(clock().monotonic(), 10);
  // Past midnight the date moves on; the run time's DATE() and SECONDS() see the same clock.
  EXPECT_EQ(rt::currentTime().date.day, 2451546);
  EXPECT_DOUBLE_EQ(rt::currentTime().secondsOfDay, 0);
  EXPECT_EQ(vc->sleeps(), std::vector<double>{0.5});
  ASSERT_EQ(vc->tones().size(), 1u);
  EXPECT_DOUBLE_EQ(vc->tones()[0].frequency, 880);
  EXPECT_DOUBLE_EQ(vc->tones()[0].ticks, 18.2);
  // Without it the run time reads the system's time again.
  installClock(nullptr);
  const rt::LocalDateTime before = kvor_test::systemNow();
  const rt::LocalDateTime reading = rt::currentTime();
  EXPECT_TRUE(kvor_test::readBetween(before, reading, kvor_test::systemNow()));
}

TEST(RealClock, ToneTakesItsDuration) {
  installClock(nullptr);
  double start = clock().monotonic();
  clock().tone(440, 1.82);  // a tenth of a second
  double took = clock().monotonic() - start;
  EXPECT_GE(took, 0.09);
}

TEST(RealClock, ReadsTheSystemsLocalTime) {
  installClock(nullptr);
  const rt::LocalDateTime before = kvor_test::systemNow();
  const rt::LocalDateTime reading = clock().now();
  const rt::LocalDateTime after = kvor_test::systemNow();
  EXPECT_TRUE(kvor_test::readBetween(before, reading, after))
      << reading.date.day << " " << reading.secondsOfDay << " against " << before.date.day << " "
      << before.secondsOfDay;
}

}  // namespace
}  // namespace os
