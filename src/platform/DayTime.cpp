/*
 * Converts between civil date-times and a floating day count, in which the whole part counts days
 * (1970-01-01 being day 25569) and the fraction the time of day. The count is taken in local time
 * from the system clock, turned back into Unix time through the zone rules, and formatted with a
 * small pattern language of letter tokens.
 */
#include "platform/DayTime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace quelvar::platform {

namespace {

constexpr int64_t kUnixEpochDay = 25569;  // 1970-01-01
constexpr int64_t kMsPerDay = 86400000;
// About 820000 years either way: far beyond any date the program meets, small
// enough that years fit an int.
constexpr double kDayCountLimit = 3e8;

// Days since 1970-01-01 in the proleptic Gregorian calendar. Counting years
// from March puts the leap day last, so the month lengths follow a fixed
// 153-days-per-5-months pattern.
int64_t DaysFromCivil(int64_t year, int month, int day) {
  // January and February count as months 11 and 12 of the year before, so a leap day falls at a
  // year's end.
  year -= month <= 2 ? 1 : 0;
  // Floor division for negative years: year -1 gives (-1 - 399) / 400 = -1, not 0.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  // The month's first day from March: March gives (0 + 2) / 5 = 0, April (153 + 2) / 5 = 31.
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 719468 shifts from the era's March 1 of year 0 to 1970. For 1970-01-01: year 1969, era 4,
  // yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, CivilDateTime& out) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  // Subtracting the leap days before dividing by 365 gives the year within the 400-year era.
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  out.day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  out.month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  out.year = static_cast<int>(yearOfEra + era * 400 + (out.month <= 2 ? 1 : 0));
}

CivilDateTime FromTm(const std::tm& tm, int milliseconds) {
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, milliseconds};
}

void AppendNumber(std::string& out, int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  out += text;
}

}  // namespace

double EncodeDayCount(const CivilDateTime& time) {
  const int64_t days = DaysFromCivil(time.year, time.month, time.day) + kUnixEpochDay;
  const int64_t ms = ((int64_t{time.hour} * 60 + time.minute) * 60 + time.second) * 1000 + time.millisecond;
  const double fraction = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
  const double whole = static_cast<double>(days);
  // A negative count grows away from zero for the time of day: day -1 at 06:00 is -1.25, which
  // `DecodeDayCount` reads back as trunc -1 and 0.25 of a day.
  return days >= 0 ? whole + fraction : whole - fraction;
}

CivilDateTime DecodeDayCount(double dayCount) {
  // NaN counts as day 0, and the clamp keeps the years `CivilFromDays` yields within an int.
  if (std::isnan(dayCount)) dayCount = 0;
  dayCount = std::clamp(dayCount, -kDayCountLimit, kDayCountLimit);
  const double whole = std::trunc(dayCount);
  int64_t days = static_cast<int64_t>(whole);
  int64_t ms = std::llround(std::fabs(dayCount - whole) * static_cast<double>(kMsPerDay));
  if (ms >= kMsPerDay) {  // 23:59:59.9996 is the next day's midnight
    ms -= kMsPerDay;
    ++days;
  }
  CivilDateTime out;
  // `CivilFromDays` counts from 1970, so the offset of day 25569 comes off first.
  CivilFromDays(days - kUnixEpochDay, out);
  out.millisecond = static_cast<int>(ms % 1000);
  out.second = static_cast<int>(ms / 1000 % 60);
  out.minute = static_cast<int>(ms / 60000 % 60);
  // `ms` is below a day here, so the hour lies in 0 .. 23.
  out.hour = static_cast<int>(ms / 3600000);
  return out;
}

double NowDayCount() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return DayCountFromUnixTime(now.tv_sec, static_cast<int>(now.tv_nsec / 1000000));
}

double DayCountFromUnixTime(time_t seconds, int milliseconds) {
  // Carries whole seconds out of the milliseconds and keeps them in 0 .. 999: -1500 ms gives
  // seconds - 2 and 500 ms.
  seconds += milliseconds / 1000;
  milliseconds %= 1000;
  if (milliseconds < 0) {
    milliseconds += 1000;
    --seconds;
  }
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) {
    // Beyond what the C library can break down: count UTC days instead.
    return kUnixEpochDay + (static_cast<double>(seconds) + milliseconds / 1000.0) / 86400.0;
  }
  // Encoded from the local breakdown, so the count holds the local wall-clock time.
  return EncodeDayCount(FromTm(local, milliseconds));
}

UnixTime UnixTimeFromDayCount(double dayCount) {
  const CivilDateTime time = DecodeDayCount(dayCount);
  std::tm local{};
  local.tm_year = time.year - 1900;
  local.tm_mon = time.month - 1;
  local.tm_mday = time.day;
  local.tm_hour = time.hour;
  local.tm_min = time.minute;
  local.tm_sec = time.second;
  local.tm_isdst = -1;  // let the zone rules decide
  return {mktime(&local), time.millisecond};
}

std::string FormatDayCount(double dayCount, std::string_view pattern) {
  const CivilDateTime t = DecodeDayCount(dayCount);
  std::string out;
  size_t i = 0;
  // Longest token first at each position; the pattern holds no quoting.
  auto take = [&](std::string_view token) {
    if (pattern.substr(i, token.size()) != token) return false;
    i += token.size();
    return true;
  };
  while (i < pattern.size()) {
    // The first matching `take` wins, so longer tokens must come first: "yyy" becomes the
    // two-digit year followed by a literal y.
    if (take("yyyy")) {
      AppendNumber(out, t.year, 4);
    } else if (take("yy")) {
      // Keeps negative years' two digits non-negative: year -5 gives -5 + 100 = 95.
      AppendNumber(out, (t.year % 100 + 100) % 100, 2);
    } else if (take("mm")) {
      AppendNumber(out, t.month, 2);
    } else if (take("m")) {
      AppendNumber(out, t.month, 1);
    } else if (take("dd")) {
      AppendNumber(out, t.day, 2);
    } else if (take("d")) {
      AppendNumber(out, t.day, 1);
    } else if (take("hh")) {
      AppendNumber(out, t.hour, 2);
    } else if (take("h")) {
      AppendNumber(out, t.hour, 1);
    } else if (take("nn")) {
      AppendNumber(out, t.minute, 2);
    } else if (take("n")) {
      AppendNumber(out, t.minute, 1);
    } else if (take("ss")) {
      AppendNumber(out, t.second, 2);
    } else if (take("s")) {
      AppendNumber(out, t.second, 1);
    } else if (take("zzz")) {
      AppendNumber(out, t.millisecond, 3);
    } else {
      // Any character that starts no token is copied as it stands.
      out += pattern[i++];
    }
  }
  return out;
}

std::string FileStampText(double dayCount) { return FormatDayCount(dayCount, "yyyymmddhhnnss"); }

std::string PageStampText(double dayCount) { return FormatDayCount(dayCount, "yyyy-mm-dd hh:nn:ss"); }

std::string NowStampText() { return PageStampText(NowDayCount()); }

}  // namespace quelvar::platform
