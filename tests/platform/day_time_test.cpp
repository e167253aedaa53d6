/*
 * Checks conversion between a fractional day count and civil date-time fields: day 0 is 1899-12-30
 * at midnight, and the fraction is the time of day. It also covers pattern text and Unix time
 * through the C library's local zone. The decode cases pin millisecond rounding, negative counts
 * and clamping. The fixture tests set TZ first, so their expected text depends on the zone each
 * one names.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "TimeZoneForTest.h"
#include "platform/DayTime.h"

namespace quelvar::platform {

// Readable failure messages; found by argument-dependent lookup.
void PrintTo(const CivilDateTime& t, std::ostream* os) {
  *os << t.year << '-' << t.month << '-' << t.day << ' ' << t.hour << ':' << t.minute << ':' << t.second << '.'
      << t.millisecond;
}

namespace {

// For a negative count the whole part is taken toward zero, and the fraction's size is added
// forward. So -1.25 is day -1 (1899-12-29) plus a quarter day, giving 06:00, and -0.5 is day 0 at
// 12:00. Day 61 is 2 + 31 + 28 + 0 days, which is 1900-03-01.
TEST(DayCount, DecodeTable) {
  struct Case {
    double dayCount;
    CivilDateTime expected;
  };
  const Case cases[] = {
      {0.0, {1899, 12, 30, 0, 0, 0, 0}},
      {1.5, {1899, 12, 31, 12, 0, 0, 0}},
      {2.0, {1900, 1, 1, 0, 0, 0, 0}},
      {61.0, {1900, 3, 1, 0, 0, 0, 0}},  // 1900 has no leap day
      {25569.0, {1970, 1, 1, 0, 0, 0, 0}},
      {45000.573263889, {2023, 3, 15, 13, 45, 30, 0}},
      {45351.0, {2024, 2, 29, 0, 0, 0, 0}},
      {-1.25, {1899, 12, 29, 6, 0, 0, 0}},
      {-0.5, {1899, 12, 30, 12, 0, 0, 0}},  // day 0, time 12:00
      {-693593.0, {1, 1, 1, 0, 0, 0, 0}},
      {2958465.0, {9999, 12, 31, 0, 0, 0, 0}},
      // Rounding to the millisecond carries upward through every field.
      {0.99999999999, {1899, 12, 31, 0, 0, 0, 0}},
      {-1.99999999999, {1899, 12, 30, 0, 0, 0, 0}},
      {45000 + 59999.6 / 86400000, {2023, 3, 15, 0, 1, 0, 0}},
      {45291 + 86399999.6 / 86400000, {2024, 1, 1, 0, 0, 0, 0}},
      {45351.999999999, {2024, 3, 1, 0, 0, 0, 0}},
      {45000 + 1234.4 / 86400000, {2023, 3, 15, 0, 0, 1, 234}},
  };
  // Fractions round to the nearest millisecond before the fields are split. For example,
  // 0.99999999999 days is 86399999.999 ms, which rounds up to a full day and reads 1899-12-31
  // 00:00, while 1234.4 ms rounds down to 00:00:01.234.
  for (const Case& c : cases) EXPECT_EQ(DecodeDayCount(c.dayCount), c.expected) << c.dayCount;
}

// Exact equality holds only for fractions that binary can represent, like .25 and .75. 13:45:30 is
// 49530/86400 of a day, so that case compares within 1e-9.
TEST(DayCount, EncodeExactValues) {
  EXPECT_EQ(EncodeDayCount({1899, 12, 30, 0, 0, 0, 0}), 0.0);
  EXPECT_EQ(EncodeDayCount({1900, 1, 1, 0, 0, 0, 0}), 2.0);
  EXPECT_EQ(EncodeDayCount({1970, 1, 1, 0, 0, 0, 0}), 25569.0);
  EXPECT_EQ(EncodeDayCount({1899, 12, 29, 6, 0, 0, 0}), -1.25);
  EXPECT_EQ(EncodeDayCount({1899, 12, 31, 18, 0, 0, 0}), 1.75);
  EXPECT_NEAR(EncodeDayCount({2023, 3, 15, 13, 45, 30, 0}), 45000.573263889, 1e-9);
}

// Millisecond-precise times from the first to the last day of the range survive a round trip,
// including leap days in 1600 and 2000 and the non-leap year 2100.
TEST(DayCount, EncodeDecodeRoundTrip) {
  const CivilDateTime times[] = {
      {2004, 6, 6, 12, 1, 30, 250}, {2024, 2, 29, 23, 59, 59, 999},  {1899, 12, 30, 23, 59, 59, 999},
      {1899, 12, 29, 6, 0, 0, 0},   {1600, 2, 29, 7, 8, 9, 10},      {1800, 1, 1, 12, 34, 56, 789},
      {1, 1, 1, 0, 0, 0, 1},        {9999, 12, 31, 23, 59, 59, 999}, {2000, 2, 29, 0, 0, 0, 0},
      {2100, 3, 1, 1, 2, 3, 4},     {1970, 1, 1, 0, 0, 0, 0},
  };
  for (const CivilDateTime& t : times) {
    const double dayCount = EncodeDayCount(t);
    EXPECT_EQ(DecodeDayCount(dayCount), t) << dayCount;
  }
}

// NaN decodes as day 0, and infinities decode as ±3e8 days do, so huge input is clamped instead of
// overflowing the year.
TEST(DayCount, NonFiniteAndHugeValuesDecodeWithoutOverflow) {
  const CivilDateTime zero{1899, 12, 30, 0, 0, 0, 0};
  EXPECT_EQ(DecodeDayCount(std::numeric_limits<double>::quiet_NaN()), zero);
  EXPECT_EQ(DecodeDayCount(std::numeric_limits<double>::infinity()), DecodeDayCount(3e8));
  EXPECT_EQ(DecodeDayCount(-1e300), DecodeDayCount(-3e8));
  EXPECT_GT(DecodeDayCount(1e300).year, 800000);
}

// Doubled letters pad to two digits and yyyy pads to four, so year 1 prints as 0001 and 01. Single
// letters are unpadded, and nn holds minutes.
TEST(DayCountText, PatternTokens) {
  struct Case {
    CivilDateTime time;
    const char* pattern;
    const char* expected;
  };
  const Case cases[] = {
      {{2004, 6, 6, 12, 1, 30, 0}, "yy-m-d hh:nn:ss", "04-6-6 12:01:30"},
      {{2004, 6, 6, 9, 5, 7, 45}, "yyyy/mm/dd h:n:s.zzz", "2004/06/06 9:5:7.045"},
      {{2009, 11, 23, 19, 59, 8, 0}, "hh:mm", "19:11"},  // mm is the month, even after hh
      {{2009, 11, 23, 19, 59, 8, 0}, "[ ]_", "[ ]_"},
      {{1, 2, 3, 4, 5, 6, 7}, "yyyy yy", "0001 01"},
      {{2023, 3, 15, 13, 45, 30, 0}, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDayCount(EncodeDayCount(c.time), c.pattern), c.expected) << c.pattern;
  }
}

TEST(DayCountText, Stamps) {
  EXPECT_EQ(FileStampText(45000.573263889), "20230315134530");
  EXPECT_EQ(PageStampText(45000.573263889), "2023-03-15 13:45:30");
  EXPECT_EQ(PageStampText(0.0), "1899-12-30 00:00:00");
}

// Conversions through the C library's local time: each test sets TZ inside the
// process and puts the old value back.
class LocalTimeZone : public TimeZoneForTest {};

// In UTC the epoch is day 25569. The millisecond argument carries across fields: -1 ms steps back
// over midnight into 1969-12-31.
TEST_F(LocalTimeZone, UnixTimeInUtc) {
  Use("UTC");
  EXPECT_EQ(DayCountFromUnixTime(0, 0), 25569.0);
  EXPECT_EQ(DayCountFromUnixTime(43200, 0), 25569.5);
  EXPECT_EQ(DecodeDayCount(DayCountFromUnixTime(0, 1500)), (CivilDateTime{1970, 1, 1, 0, 0, 1, 500}));
  EXPECT_EQ(DecodeDayCount(DayCountFromUnixTime(0, -1)), (CivilDateTime{1969, 12, 31, 23, 59, 59, 999}));
  EXPECT_EQ(FileStampText(DayCountFromUnixTime(1678887930, 0)), "20230315134530");

  const UnixTime back = UnixTimeFromDayCount(EncodeDayCount({2023, 3, 15, 13, 45, 30, 250}));
  EXPECT_EQ(back.seconds, 1678887930);
  EXPECT_EQ(back.milliseconds, 250);
}

// POSIX TZ offsets are written west-positive, so CST-8 is UTC+8, and local midnight of 1970-01-01
// falls 28800 s before the epoch.
TEST_F(LocalTimeZone, UnixTimeEastOfUtc) {
  Use("CST-8");  // UTC+8, no tzdata needed
  EXPECT_EQ(PageStampText(DayCountFromUnixTime(0, 0)), "1970-01-01 08:00:00");
  EXPECT_EQ(UnixTimeFromDayCount(25569.0).seconds, -8 * 3600);
  EXPECT_EQ(FileStampText(DayCountFromUnixTime(1678887930, 0)), "20230315214530");
}

// Per the expected texts, January reads one hour ahead and July reads two, and each local reading
// maps back to its own instant.
TEST_F(LocalTimeZone, UnixTimeFollowsDaylightSaving) {
  Use("CET-1CEST,M3.5.0,M10.5.0/3");
  EXPECT_EQ(PageStampText(DayCountFromUnixTime(1672531200, 0)), "2023-01-01 01:00:00");
  EXPECT_EQ(PageStampText(DayCountFromUnixTime(1688212800, 0)), "2023-07-01 14:00:00");
  EXPECT_EQ(UnixTimeFromDayCount(EncodeDayCount({2023, 7, 1, 14, 0, 0, 0})).seconds, 1688212800);
  EXPECT_EQ(UnixTimeFromDayCount(EncodeDayCount({2023, 1, 1, 1, 0, 0, 0})).seconds, 1672531200);
}

// If the zone database is missing, tm_gmtoff is not 8 h and the loop would only test UTC. The loop
// covers instants before 1970 and beyond 32-bit seconds.
TEST_F(LocalTimeZone, UnixTimeWithZoneDatabase) {
  Use("Asia/Shanghai");
  std::tm probe{};
  const time_t epoch = 0;
  localtime_r(&epoch, &probe);
  ASSERT_EQ(probe.tm_gmtoff, 8 * 3600) << "tzdata for Asia/Shanghai not installed (scripts/install-deps installs it)";
  for (const time_t t : {time_t{0}, time_t{1678887930}, time_t{-2000000000}, time_t{4102444800}}) {
    const UnixTime back = UnixTimeFromDayCount(DayCountFromUnixTime(t, 123));
    EXPECT_EQ(back.seconds, t);
    EXPECT_EQ(back.milliseconds, 123);
  }
}

// Both readings are truncated to whole seconds, so the upper bound must be one second past the
// later one.
TEST_F(LocalTimeZone, NowLiesBetweenTwoClockReadings) {
  Use("UTC");
  // Read from the clock NowDayCount reads: std::time may come from a coarse
  // clock a few milliseconds behind it, and then lie a second behind just
  // after a second turns.
  const auto seconds = [] {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec;
  };
  const time_t before = seconds();
  const double now = NowDayCount();
  const time_t after = seconds();
  EXPECT_GE(now, DayCountFromUnixTime(before, 0));
  EXPECT_LT(now, DayCountFromUnixTime(after + 1, 0));
}

}  // namespace
}  // namespace quelvar::platform
