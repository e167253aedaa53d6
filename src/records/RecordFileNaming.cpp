#include "records/RecordFileNaming.h"

#include <filesystem>
#include <system_error>

#include "platform/DayTime.h"
#include "records/RecordFile.h"
#include "records/RecordFilePrune.h"

namespace quelvar {

namespace {

constexpr double kDaysPerSecond = 1.0 / 86400.0;

// The digits at `at`..`at + count` as a number; -1 when one is no digit.
int Digits(std::string_view text, size_t at, size_t count) {
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<double> RecordNameTime(std::string_view name) {
  if (!IsRecordFileName(std::string(name))) return std::nullopt;
  const std::string_view stamp = name.substr(1, 14);
  platform::CivilDateTime t;
  t.year = Digits(stamp, 0, 4);
  t.month = Digits(stamp, 4, 2);
  t.day = Digits(stamp, 6, 2);
  t.hour = Digits(stamp, 8, 2);
  t.minute = Digits(stamp, 10, 2);
  t.second = Digits(stamp, 12, 2);
  if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 || t.hour > 23 ||
      t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59) {
    return std::nullopt;
  }
  const double time = platform::EncodeDayCount(t);
  // A day the month does not have (0230) would name another day.
  if (platform::FileStampText(time) != stamp) return std::nullopt;
  return time;
}

std::string NewestRecordFileName(const std::string& directory) {
  std::string newest;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name <= newest || !RecordNameTime(name)) continue;
    std::error_code statError;
    if (it->symlink_status(statError).type() != std::filesystem::file_type::regular) continue;
    newest = std::move(name);
  }
  return newest;
}

double RecordFileNamer::FirstNameTime(const std::string& directory, double startTime) {
  std::string newest = NewestRecordFileName(directory);
  if (const auto given = newestGiven_.find(directory); given != newestGiven_.end() && given->second > newest) {
    newest = given->second;
  }
  if (newest.empty() || RecordFileName(startTime) > newest) return startTime;
  // RecordNameTime accepted every name `newest` can be.
  return *RecordNameTime(newest) + kDaysPerSecond;
}

void RecordFileNamer::Given(const std::string& directory, const std::string& name) {
  if (!RecordNameTime(name)) return;
  std::string& newest = newestGiven_[directory];
  if (name > newest) newest = name;
}

}  // namespace quelvar
