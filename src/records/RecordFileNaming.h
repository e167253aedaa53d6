#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quelvar {

// Record-file names ("F" + "yyyymmddhhnnss" + ".DAT") by the second they
// stand for, counted from 0001-01-01 00:00:00: "F00010101000000.DAT" is
// second 0, "F99991231235959.DAT" the last one of the form.
inline constexpr int64_t kLastRecordNameSecond = 315537897599;

// The second a record-file name stands for; empty when the name is not of
// the form or its fourteen characters are no date and time.
std::optional<int64_t> RecordNameSecond(std::string_view name);
// The same as a day count.
std::optional<double> RecordNameTime(std::string_view name);
// The second RecordFileName(startTime) names; empty when that name would
// leave the form (a time that is not a number, before year 1 or after 9999).
std::optional<int64_t> RecordSecondOf(double startTime);
// The name of a second from 0 to kLastRecordNameSecond.
std::string RecordFileNameAt(int64_t second);

// The latest record-file name among the regular files of `directory` whose
// names stand for a second from `first` to `last`; empty when there is none.
// Such names sort as their seconds do.
std::string NewestRecordFileName(const std::string& directory, int64_t first, int64_t last);

// The names a record may take, in the order they are tried: every second of
// the hour from the record's own (kRecordFileNameTries of them, fewer only at
// the end of year 9999), from `first` on, then those before `first`.
struct RecordNameTries {
  int64_t recordSecond = 0;
  int count = 0;  // 0 when the record's time has no name of the form
  int first = 0;  // the offset in the hour of the first name tried
  std::string At(int i) const;
};

// Chooses where the names of a directory's records start, so that the order
// of the names is the order of the records: a record is named after its own
// second unless a name as late or later within its hour was given before,
// and then after the second that follows that name. "Given" is the latest of
// the name this namer gave last in the directory (which pruning or a user's
// deletion cannot take back) and the record-file names the directory holds
// when asked (records of an earlier run, another program instance, a manual
// save). A name beyond the hour counts for nothing: a stray file named far
// ahead, a record of a machine whose clock ran ahead, or the records of a
// clock since stepped back cost a record at most its hour, and never push a
// name off the form. Records that come faster than one a second for longer
// than an hour take the free names of their hour out of order rather than be
// lost. A name is thus never earlier than its record's second nor later than
// its hour. Not thread-safe: its user names one record at a time, in the
// order the records completed.
class RecordFileNamer {
 public:
  // The names for a record starting at `startTime` in `directory`
  // (absolute). Lists the directory.
  RecordNameTries Tries(const std::string& directory, double startTime);
  // `name` was given to a record in `directory`.
  void Given(const std::string& directory, const std::string& name);

 private:
  std::map<std::string, int64_t> lastGiven_;  // directory -> second of the name given last
};

}  // namespace quelvar
