#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace quelvar {

// The record files this run of the program wrote, directory by directory, in
// the order it wrote them. Pruning takes them last and in that order: after
// a clock set back (a clock that ran ahead, corrected at boot or by time
// sync) the new records have the smallest start times of the directory, and
// by start time alone each would be deleted by the next. Thread-safe: the
// writer threads and the manual saves share one.
class RunRecords {
 public:
  // `name` was written into `directory` now; a name written again counts as
  // written last.
  void Wrote(const std::string& directory, const std::string& name);

  struct Written {
    std::map<std::string, uint64_t> order;  // name -> its place among the writes
    uint64_t upTo = 0;                      // the writes taken: those before this place
  };
  // What the run wrote into `directory` and still holds on to.
  Written In(const std::string& directory) const;
  // Forgets the names of `directory` that are gone (`present` does not hold
  // them), among the writes `taken` saw.
  void KeepOnly(const std::string& directory, const Written& taken, const std::set<std::string>& present);

 private:
  static std::string Key(const std::string& directory);
  mutable std::mutex mutex_;
  std::map<std::string, std::map<std::string, uint64_t>> written_;  // directory -> name -> place
  uint64_t next_ = 0;
};

}  // namespace quelvar
