#include "records/RecordFilePrune.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>

#include "platform/DayTime.h"

namespace quelvar {

namespace {

constexpr double kSecondsPerDay = 86400;
// 1970-01-01 as a day count.
constexpr double kUnixEpochDay = 25569;
// Day counts the C library breaks down on any system (years 1 to 9999, and
// a margin): beyond them the day count is taken as it is.
constexpr double kFirstZonedDay = -700000;
constexpr double kLastZonedDay = 3000000;

// The offset of local time from UTC at `t`; empty where the C library gives none.
std::optional<long> OffsetAt(time_t t) {
  std::tm local{};
  if (::localtime_r(&t, &local) == nullptr) return std::nullopt;
  return local.tm_gmtoff;
}

}  // namespace

double RecordPruneTime(double localStart, time_t written) {
  if (!(localStart >= kFirstZonedDay && localStart <= kLastZonedDay)) return localStart;  // NaN as well
  // The local time counted as if it were UTC, in whole seconds: the moment
  // lies within a day of it, where at most one change of offset falls.
  const double localSeconds = (localStart - kUnixEpochDay) * kSecondsPerDay;
  const time_t asUtc = static_cast<time_t>(std::floor(localSeconds));
  std::vector<long> offsets;
  for (const time_t near : {asUtc - 86400, asUtc, asUtc + 86400}) {
    const std::optional<long> offset = OffsetAt(near);
    if (offset && std::find(offsets.begin(), offsets.end(), *offset) == offsets.end()) offsets.push_back(*offset);
  }
  if (offsets.empty()) return localStart;
  // The moments whose local time this is, the earliest first.
  std::vector<double> moments;
  for (const long offset : offsets) {
    if (OffsetAt(asUtc - offset) == offset) moments.push_back(localStart - offset / kSecondsPerDay);
  }
  std::sort(moments.begin(), moments.end());
  // None: a time the clock skipped, read with the offset a day before it.
  if (moments.empty()) return localStart - offsets.front() / kSecondsPerDay;
  const double writtenDay = kUnixEpochDay + static_cast<double>(written) / kSecondsPerDay;
  for (auto it = moments.rbegin(); it != moments.rend(); ++it) {
    if (*it <= writtenDay + kPruneAheadMarginDays) return *it;
  }
  return moments.front();
}

double PruneClockNow() { return platform::NowDayCount(); }

namespace {

// The moment of the clock's local reading `localNow`: where it stands for
// two, the one nearest the real time (the default clock's own).
double NowMoment(double localNow) { return RecordPruneTime(localNow, ::time(nullptr)); }

}  // namespace

std::vector<std::string> ChooseRecordsToPrune(const IndexedRecords& records, double now, size_t count,
                                              const std::function<bool(const std::string&)>& passOver,
                                              std::set<std::string>* ahead) {
  std::vector<std::string> chosen;
  auto take = [&](IndexedRecords::const_iterator from, IndexedRecords::const_iterator to, bool areAhead) {
    for (auto it = from; it != to && chosen.size() < count; ++it) {
      if (passOver(it->name)) continue;
      chosen.push_back(it->name);
      if (areAhead && ahead != nullptr) ahead->insert(it->name);
    }
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto firstNan = records.lower_bound({nan, std::string()});
  // The first record past the margin: names sort below "\xff" at any time.
  // A clock that gives no number puts no record ahead of it.
  const double limit = now + kPruneAheadMarginDays;
  const auto firstAhead = std::isnan(limit) ? firstNan : records.lower_bound({limit, std::string(1, '\xff')});
  take(firstAhead, firstNan, true);
  take(records.begin(), firstAhead, false);
  take(firstNan, records.end(), false);
  return chosen;
}

int PruneRecordFiles(RecordFileIndex& index, int32_t fileNum, const std::string& justWritten, double now,
                     PruneReport* report) {
  const size_t keep = static_cast<size_t>(std::max(fileNum, kMinRecordFilesKept));
  std::set<std::string> ahead;
  return index.DeleteSurplus(
      keep, justWritten,
      [&](const IndexedRecords& records, size_t count, const auto& passOver) {
        return ChooseRecordsToPrune(records, now, count, passOver, &ahead);
      },
      [&](const std::string& name, int error) {
        if (report == nullptr) return;
        if (error != 0) {
          report->failed.push_back({name, error});
        } else if (ahead.count(name)) {
          report->aheadDeleted.push_back(name);
        }
      });
}

int PruneRecordFiles(RecordFileIndexes& indexes, const std::string& directory, int32_t fileNum,
                     const std::string& justWritten, PruneReport* report) {
  return PruneRecordFiles(indexes.Of(directory), fileNum, justWritten, NowMoment(indexes.Now()), report);
}

int PruneRecordFiles(const std::string& directory, int32_t fileNum, const std::string& justWritten) {
  RecordFileIndex index(directory, false);
  return PruneRecordFiles(index, fileNum, justWritten, NowMoment(PruneClockNow()));
}

}  // namespace quelvar
