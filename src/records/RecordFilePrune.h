#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/ConfigBounds.h"
#include "records/RecordFileIndex.h"

namespace quelvar {

// True for "F" + 14 characters + ".DAT".
bool IsRecordFileName(const std::string& name);

// How far a record's start time may lie ahead of the clock and still be
// taken for one written now: the clocks of machines writing into one shared
// directory differ by this much before anyone would call them wrong. A
// record written on this machine starts at or before its clock.
inline constexpr double kPruneAheadMarginDays = 10.0 / (24 * 60);

// The clock pruning compares start times with (a day count of local time):
// now, or where the local clock was set back an hour within the last day (the
// end of summer time), the hour it was set back, so that the repeated hour's
// records are not taken for records of a clock that ran ahead.
double PruneClockNow();

// The order pruning deletes records in, decided from the files alone, so that
// it is the same after any restart and for any instance: a record whose start
// time lies ahead of `now` by more than kPruneAheadMarginDays cannot be newer
// than a record written now (its clock ran ahead), so those go first, the
// oldest start time first; then every other record by start time. Equal start
// times go in name order; a start time that is not a number goes last. Returns
// up to `count` names of `records` in that order, passing over those
// `passOver` names.
std::vector<std::string> ChooseRecordsToPrune(const IndexedRecords& records, double now, size_t count,
                                              const std::function<bool(const std::string&)>& passOver);

// Keeps at most fileNum (at least kMinRecordFilesKept) record files in the
// index's directory: when more regular files are named like records, the
// surplus is deleted in the order above. Only files whose header has the tag
// and a DataBytes matching its block count are deleted; other files named
// like records are counted but kept, as is `justWritten` (a name in the
// directory). `now` is the clock's day count. Returns the number of files
// deleted.
int PruneRecordFiles(RecordFileIndex& index, int32_t fileNum, const std::string& justWritten, double now);
// The same through the directory's index of `indexes`, at its clock.
int PruneRecordFiles(RecordFileIndexes& indexes, const std::string& directory, int32_t fileNum,
                     const std::string& justWritten);
// The same for one use: the directory read whole, at PruneClockNow().
int PruneRecordFiles(const std::string& directory, int32_t fileNum, const std::string& justWritten);

}  // namespace quelvar
