#include "records/RecordFilePrune.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "platform/DayTime.h"

namespace quelvar {

bool IsRecordFileName(const std::string& name) {
  return name.size() == 19 && name.front() == 'F' && name.compare(15, 4, ".DAT") == 0;
}

double PruneClockNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const double local = platform::DayCountFromUnixTime(now.tv_sec, static_cast<int>(now.tv_nsec / 1000000));
  const time_t dayAgo = now.tv_sec - 86400;
  std::tm then{}, today{};
  if (::localtime_r(&dayAgo, &then) == nullptr || ::localtime_r(&now.tv_sec, &today) == nullptr) return local;
  return local + std::max(0L, then.tm_gmtoff - today.tm_gmtoff) / 86400.0;
}

std::vector<std::string> ChooseRecordsToPrune(const IndexedRecords& records, double now, size_t count,
                                              const std::function<bool(const std::string&)>& passOver) {
  std::vector<std::string> chosen;
  auto take = [&](IndexedRecords::const_iterator from, IndexedRecords::const_iterator to) {
    for (auto it = from; it != to && chosen.size() < count; ++it) {
      if (!passOver(it->name)) chosen.push_back(it->name);
    }
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto firstNan = records.lower_bound({nan, std::string()});
  // The first record past the margin: names sort below "\xff" at any time.
  // A clock that gives no number puts no record ahead of it.
  const double limit = now + kPruneAheadMarginDays;
  const auto firstAhead = std::isnan(limit) ? firstNan : records.lower_bound({limit, std::string(1, '\xff')});
  take(firstAhead, firstNan);
  take(records.begin(), firstAhead);
  take(firstNan, records.end());
  return chosen;
}

int PruneRecordFiles(RecordFileIndex& index, int32_t fileNum, const std::string& justWritten, double now) {
  const size_t keep = static_cast<size_t>(std::max(fileNum, kMinRecordFilesKept));
  return index.DeleteSurplus(keep, justWritten,
                             [now](const IndexedRecords& records, size_t count, const auto& passOver) {
                               return ChooseRecordsToPrune(records, now, count, passOver);
                             });
}

int PruneRecordFiles(RecordFileIndexes& indexes, const std::string& directory, int32_t fileNum,
                     const std::string& justWritten) {
  return PruneRecordFiles(indexes.Of(directory), fileNum, justWritten, indexes.Now());
}

int PruneRecordFiles(const std::string& directory, int32_t fileNum, const std::string& justWritten) {
  RecordFileIndex index(directory, false);
  return PruneRecordFiles(index, fileNum, justWritten, PruneClockNow());
}

}  // namespace quelvar
