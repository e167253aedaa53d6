#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quelvar {

// The time a record-file name ("F" + "yyyymmddhhnnss" + ".DAT") stands for;
// empty when the name is not of that form or its fourteen characters are no
// date and time.
std::optional<double> RecordNameTime(std::string_view name);

// The latest record-file name among the regular files of `directory` whose
// names stand for a time (RecordNameTime); empty when there is none. Such
// names sort as their times do.
std::string NewestRecordFileName(const std::string& directory);

// Chooses where the names of a directory's records start, so that the order
// of the names is the order of the records: a record is named after its own
// second unless a name as late or later was given before, and then after the
// second that follows the newest name given. "Given" is the later of what
// this namer gave in the directory (which pruning or a user's deletion cannot
// take back) and the newest record-file name the directory holds when asked
// (records of an earlier run, another program instance, a manual save). A
// name is thus never earlier than its record's second. Not thread-safe: its
// user names one record at a time, in the order the records completed.
class RecordFileNamer {
 public:
  // The time whose second names a record starting at `startTime` in
  // `directory` (absolute), or the first of the seconds after it that is
  // free. Lists the directory.
  double FirstNameTime(const std::string& directory, double startTime);
  // `name` was given to a record in `directory`.
  void Given(const std::string& directory, const std::string& name);

 private:
  std::map<std::string, std::string> newestGiven_;  // directory -> name
};

}  // namespace quelvar
