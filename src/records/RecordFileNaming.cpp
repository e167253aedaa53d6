#include "records/RecordFileNaming.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/DayTime.h"
#include "records/RecordFile.h"
#include "records/RecordFileIndex.h"

namespace quelvar {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// How far ahead of a record's own second the run's last name may lie and
// still be followed. A flood runs its names ahead by its surplus over one
// record a second (10 records/s for 10 minutes: 90 minutes); a day of that
// is tens of thousands of records, beyond what pruning keeps. A reading
// further ahead is a clock gone wild for a moment (a bad RTC read, a year
// misread by a time sync): followed, it named every later record of the run
// after it and, near the end of year 9999, left them no name at all.
constexpr int64_t kRunNamesFollowedAhead = kSecondsPerDay;

// The digits at `at`..`at + count` as a number; -1 when one is no digit.
int Digits(std::string_view text, size_t at, size_t count) {
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Days from 0001-01-01 in the proleptic Gregorian calendar, and back. Years
// are counted from March, so that the leap day comes last.
int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = year / 400;  // year >= 0 here
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 0000-03-01 is day 0 of the count above; 0001-01-01 is 306 days later.
  return era * 146097 + dayOfEra - 306;
}

platform::CivilDateTime CivilFromSecond(int64_t second) {
  int64_t days = second / kSecondsPerDay + 306;
  const int64_t secondOfDay = second % kSecondsPerDay;
  const int64_t era = days / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  platform::CivilDateTime t;
  t.day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  t.month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  t.year = static_cast<int>(yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0));
  t.hour = static_cast<int>(secondOfDay / 3600);
  t.minute = static_cast<int>(secondOfDay / 60 % 60);
  t.second = static_cast<int>(secondOfDay % 60);
  t.millisecond = 0;
  return t;
}

std::optional<int64_t> SecondOfCivil(const platform::CivilDateTime& t) {
  if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 ||
      t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59) {
    return std::nullopt;
  }
  const int64_t second =
      DaysFromCivil(t.year, t.month, t.day) * kSecondsPerDay + (t.hour * 60 + t.minute) * 60 + t.second;
  // A day the month does not have (0230) would stand for another day.
  const platform::CivilDateTime back = CivilFromSecond(second);
  if (back.year != t.year || back.month != t.month || back.day != t.day) return std::nullopt;
  return second;
}

}  // namespace

bool IsRecordFileName(std::string_view name) {
  return name.size() == 19 && name.front() == 'F' && name.substr(15) == ".DAT";
}

std::optional<int64_t> RecordNameSecond(std::string_view name) {
  if (!IsRecordFileName(name)) return std::nullopt;
  const std::string_view stamp = name.substr(1, 14);
  platform::CivilDateTime t;
  t.year = Digits(stamp, 0, 4);
  t.month = Digits(stamp, 4, 2);
  t.day = Digits(stamp, 6, 2);
  t.hour = Digits(stamp, 8, 2);
  t.minute = Digits(stamp, 10, 2);
  t.second = Digits(stamp, 12, 2);
  return SecondOfCivil(t);
}

std::optional<double> RecordNameTime(std::string_view name) {
  if (!RecordNameSecond(name)) return std::nullopt;
  const std::string_view stamp = name.substr(1, 14);
  return platform::EncodeDayCount({Digits(stamp, 0, 4), Digits(stamp, 4, 2), Digits(stamp, 6, 2), Digits(stamp, 8, 2),
                                   Digits(stamp, 10, 2), Digits(stamp, 12, 2), 0});
}

std::optional<int64_t> RecordSecondOf(double startTime) {
  if (!std::isfinite(startTime)) return std::nullopt;
  // Decoded as RecordFileName decodes it: to the nearest millisecond.
  return SecondOfCivil(platform::DecodeDayCount(startTime));
}

std::string RecordFileNameAt(int64_t second) {
  const platform::CivilDateTime t = CivilFromSecond(std::clamp<int64_t>(second, 0, kLastRecordNameSecond));
  char name[32];
  std::snprintf(name, sizeof name, "F%04d%02d%02d%02d%02d%02d.DAT", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return name;
}

std::string NewestRecordFileName(const std::string& directory, int64_t first, int64_t last) {
  std::string newest;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name <= newest) continue;
    const std::optional<int64_t> second = RecordNameSecond(name);
    if (!second || *second < first || *second > last) continue;
    std::error_code statError;
    if (it->symlink_status(statError).type() != std::filesystem::file_type::regular) continue;
    newest = std::move(name);
  }
  return newest;
}

std::string RecordNameTries::At(int i) const { return RecordFileNameAt(first + i); }

namespace {

// The names of `directory` from `from` on that have the form's shape, and
// whether each is a regular file. Names of the form sort as their seconds
// do, so the names behind `from` are passed over by a comparison, unparsed:
// a directory of a flood holds thousands of them.
struct NameAhead {
  std::string name;
  bool regular;
};
std::vector<NameAhead> ListNamesFrom(const std::string& directory, const std::string& from) {
  std::vector<NameAhead> ahead;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return ahead;
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (!IsRecordFileName(name) || std::strcmp(name, from.c_str()) < 0) continue;
    bool regular = entry->d_type == DT_REG;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat st;
      regular = ::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    }
    ahead.push_back({name, regular});
  }
  ::closedir(dir);
  return ahead;
}

// The same from the directory's index: the names of the hour from `from`
// (a record's own second or later, so its own hour is among them), and
// beyond it those that follow one another without a free second between.
// Past that no name counts for the naming, however many the directory holds.
std::vector<NameAhead> NamesFrom(RecordFileIndexes* indexes, const std::string& directory, const std::string& from) {
  if (indexes == nullptr) return ListNamesFrom(directory, from);
  std::vector<NameAhead> ahead;
  const int64_t hourEnd = RecordNameSecond(from).value_or(0) + kRecordFileNameTries - 1;
  int64_t last = -1;
  indexes->Of(directory).VisitNamesFrom(from, [&](const std::string& name, bool regular) {
    const std::optional<int64_t> second = RecordNameSecond(name);
    if (!second) return true;
    if (*second > hourEnd && *second != last + 1) return false;
    ahead.push_back({name, regular});
    last = *second;
    return true;
  });
  return ahead;
}

}  // namespace

RecordNameTries RecordFileNamer::Tries(const std::string& directory, double startTime) {
  RecordNameTries tries;
  const std::optional<int64_t> own = RecordSecondOf(startTime);
  if (!own) return tries;
  tries.recordSecond = *own;
  const int64_t hourEnd = *own + kRecordFileNameTries - 1;
  // The run's own names count up to a day ahead: a flood's next name
  // follows its last, and only names from there on need a look.
  int64_t from = *own;
  if (const auto given = lastGiven_.find(directory);
      given != lastGiven_.end() && given->second - *own < kRunNamesFollowedAhead) {
    from = std::max(from, given->second + 1);
  }
  if (from > kLastRecordNameSecond) {
    tries.formEnded = true;
    return tries;
  }
  // One listing gives both the newest name of the hour (regular files only:
  // a link or a folder of such a name is no record) and every name taken.
  std::vector<int64_t> taken;
  for (const NameAhead& entry : NamesFrom(indexes_, directory, RecordFileNameAt(from))) {
    const std::optional<int64_t> second = RecordNameSecond(entry.name);
    if (!second) continue;
    taken.push_back(*second);
    if (entry.regular && *second >= from && *second <= hourEnd) from = *second + 1;
  }
  // Names taken ahead of it are passed over here rather than tried one by one.
  std::sort(taken.begin(), taken.end());
  for (auto it = std::lower_bound(taken.begin(), taken.end(), from); it != taken.end() && *it == from; ++it) ++from;
  if (from > kLastRecordNameSecond) {
    tries.formEnded = true;
    return tries;
  }
  tries.first = from;
  tries.count = static_cast<int>(std::min<int64_t>(kLastRecordNameSecond - from + 1, std::numeric_limits<int>::max()));
  return tries;
}

void RecordFileNamer::Given(const std::string& directory, const std::string& name) {
  if (const std::optional<int64_t> second = RecordNameSecond(name)) lastGiven_[directory] = *second;
}

bool RecordNamePastItsHour(std::string_view name, int64_t recordSecond) {
  const std::optional<int64_t> named = RecordNameSecond(name);
  return named && *named - recordSecond >= kRecordFileNameTries;
}

bool RecordNamePastItsHour(std::string_view name, double startTime) {
  const std::optional<int64_t> own = RecordSecondOf(startTime);
  return own && RecordNamePastItsHour(name, *own);
}

}  // namespace quelvar
