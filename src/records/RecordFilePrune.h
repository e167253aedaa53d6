#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/ConfigBounds.h"
#include "records/RecordFileIndex.h"
#include "records/RecordFileNaming.h"

namespace quelvar {

// How far a record's start time may lie ahead of the clock and still be
// taken for one written now: the clocks of machines writing into one shared
// directory differ by this much before anyone would call them wrong. A
// record written on this machine starts at or before its clock.
inline constexpr double kPruneAheadMarginDays = 10.0 / (24 * 60);

// The moment a record's start time (a local day count, as its header keeps
// it) stands for, as a day count of UTC (days since 1899-12-30 00:00 UTC):
// what pruning orders records by. A local time the clock shows twice (the
// hour repeated at the end of summer time) stands for two moments; the file's
// own time of writing, `written` (Unix seconds), tells which: a record
// starts before it is written, so it is the latest of them not after
// `written` (give or take kPruneAheadMarginDays, the clocks of a shared
// directory), else the earliest. A local time the clock skips (the start of
// summer time) is read with the offset before it. Outside the years the C
// library breaks down, the day count as it is; NaN stays NaN.
double RecordPruneTime(double localStart, time_t written);

// The clock's local reading now (a day count): the default clock of the
// record-file indexes. Pruning reads it as the moment nearest the real time
// it can stand for (RecordPruneTime with the real time as `written`), so it
// stays right through the repeated hour.
double PruneClockNow();

// The order pruning deletes records in, decided from the files alone, so that
// it is the same after any restart and for any instance: a record whose
// moment (RecordPruneTime) lies ahead of `now` (a UTC day count) by more than
// kPruneAheadMarginDays cannot be newer than a record written now (its clock
// ran ahead), so those go first, the earliest first; then every other record
// by its moment. Equal moments go in name order; a start time that is not a
// number goes last. Returns up to `count` names of `records` in that order,
// passing over those `passOver` names; with `ahead`, the names chosen for
// being ahead are added to it.
std::vector<std::string> ChooseRecordsToPrune(const IndexedRecords& records, double now, size_t count,
                                              const std::function<bool(const std::string&)>& passOver,
                                              std::set<std::string>* ahead = nullptr);

// What one pruning did beyond its count, for the run log.
struct PruneReport {
  // Records deleted first for being dated ahead of the clock.
  std::vector<std::string> aheadDeleted;
  // Records chosen but not deleted (immutable, no permission): the name and
  // the errno; the next in the order went instead.
  struct Failure {
    std::string name;
    int error = 0;
  };
  std::vector<Failure> failed;
};

// Keeps at most fileNum (at least kMinRecordFilesKept) record files in the
// index's directory: when more regular files are named like records, the
// surplus is deleted in the order above. Only files whose header has the tag
// and a DataBytes matching its block count are deleted; other files named
// like records are counted but kept, as is `justWritten` (a name in the
// directory). `now` is the moment to compare with, a UTC day count. Returns
// the number of files deleted; `report`, when given, is filled.
int PruneRecordFiles(RecordFileIndex& index, int32_t fileNum, const std::string& justWritten, double now,
                     PruneReport* report = nullptr);
// The same through the directory's index of `indexes`, at its clock.
int PruneRecordFiles(RecordFileIndexes& indexes, const std::string& directory, int32_t fileNum,
                     const std::string& justWritten, PruneReport* report = nullptr);
// The same for one use: the directory read whole, at the real time.
int PruneRecordFiles(const std::string& directory, int32_t fileNum, const std::string& justWritten);

}  // namespace quelvar
