#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quelvar {

class RecordFileIndexes;

// Record-file names ("F" + "yyyymmddhhnnss" + ".DAT") by the second they
// stand for, counted from 0001-01-01 00:00:00: "F00010101000000.DAT" is
// second 0, "F99991231235959.DAT" the last one of the form.
inline constexpr int64_t kLastRecordNameSecond = 315537897599;

// True for "F" + 14 characters + ".DAT": the names a record directory's
// records may have (named by this program, or by hand), whatever the 14.
bool IsRecordFileName(std::string_view name);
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

// The names a record may take, in the order they are tried: every second
// from `first` on to the last name of the form, first being the record's own
// second or later. `count` is 0 when the record has no name: its time has
// none of the form, or no name of the form is left after the names before it.
struct RecordNameTries {
  int64_t recordSecond = 0;
  int64_t first = 0;
  int count = 0;
  bool formEnded = false;  // the time has a name, but every name after the ones before it is past the form
  std::string At(int i) const;
};

// Chooses the names of a directory's records, so that the order of the
// names is the order of the records: a record is named after its own second
// unless a name as late or later was given before, and then after the
// second that follows that name, however far ahead (a flood of records
// faster than one a second runs its names ahead of time rather than lose a
// record; the header keeps the true start time). "Given" is the name this
// namer gave last in the directory, up to a day ahead of the record's second
// (a run's names sort as its records came, also when its clock is stepped
// back by up to a day; a name further ahead is one clock reading gone wild,
// which must not pin every later name of the run behind it), and the
// regular files the directory holds named within the hour from the record's
// second (records of an earlier run, another program instance, a manual
// save). A name of the directory beyond that hour is a stray for the naming:
// a file named far ahead, a record of a machine whose clock ran ahead, the
// records of a clock since stepped back cost a new run's record at most its
// hour. No file is ever replaced: a name any entry of the directory holds is
// passed over. Not thread-safe: its user names one record at a time, in the
// order the records completed.
class RecordFileNamer {
 public:
  // With `indexes`, the names of a directory are taken from its index;
  // without, the directory is listed for each record.
  explicit RecordFileNamer(RecordFileIndexes* indexes = nullptr) : indexes_(indexes) {}
  // The names for a record starting at `startTime` in `directory`
  // (absolute).
  RecordNameTries Tries(const std::string& directory, double startTime);
  // `name` was given to a record in `directory`.
  void Given(const std::string& directory, const std::string& name);

 private:
  std::map<std::string, int64_t> lastGiven_;  // directory -> second of the name given last
  RecordFileIndexes* indexes_;
};

// Whether `name` runs ahead of the record's own second by an hour or more,
// past the names its own hour holds.
bool RecordNamePastItsHour(std::string_view name, int64_t recordSecond);
// The same for the record's start time (false when it has no second).
bool RecordNamePastItsHour(std::string_view name, double startTime);

}  // namespace quelvar
