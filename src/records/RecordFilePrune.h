#pragma once

#include <cstdint>
#include <string>

#include "common/ConfigBounds.h"
#include "records/RunRecords.h"

namespace quelvar {

// True for "F" + 14 characters + ".DAT".
bool IsRecordFileName(const std::string& name);

// Keeps at most fileNum (at least kMinRecordFilesKept) record files in
// `directory`: when more regular files are named like records, the surplus is
// deleted, oldest StartTime first among the files this run did not write,
// then this run's records (`thisRun`) in the order it wrote them; with a
// clock that only goes forward that is the oldest StartTime first. Only
// files whose header has the tag and a DataBytes matching its block count
// are deleted; other files named like records are counted but kept, as is
// `justWritten` (a name in the directory). Files are taken in name order,
// which breaks ties of StartTime. `thisRun` forgets the names that are gone.
// Returns the number of files deleted.
int PruneRecordFiles(const std::string& directory, int32_t fileNum, const std::string& justWritten,
                     RunRecords& thisRun);
// The same for a directory this run wrote nothing into.
int PruneRecordFiles(const std::string& directory, int32_t fileNum, const std::string& justWritten);

}  // namespace quelvar
