#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/LiveConfig.h"
#include "platform/FileSystemSpace.h"

namespace quelvar {

// The save-path dialog's choice `chosen` is refused when no file can be made
// there (tried by creating and removing a temporary file): every record after
// it would be lost. The status text naming the directory, the system's reason
// and the directory `kept`; nothing when the directory takes files.
std::optional<std::string> SavePathRefusal(const std::string& chosen, const std::string& kept);
// The same from a look already taken: `createError` is 0 or the errno of
// making a file there.
std::optional<std::string> SavePathRefusal(const std::string& chosen, int createError, const std::string& kept);

// What the save-path dialog's OK learns of the chosen directory, on a thread
// of its own since the directory may stand on a share that hangs: whether a
// file can be made there (0, or the errno) and the free space of its file
// system (nothing when it cannot be asked).
struct SavePathLook {
  int createError = 0;
  std::optional<uint64_t> freeBytes;
};
SavePathLook LookAtSavePath(const std::string& chosen, const platform::AvailableBytesSource& available);

// The refusal of a chosen directory that did not answer the look in time:
// the path is not taken.
std::string SavePathNoAnswerText(const std::string& chosen, const std::string& kept);

// A save directory that refuses new files at a run's start (read-only, no
// permission; `createProbe` tries as TryCreateFileIn does): the warning that
// every record of the run will be lost; nothing when it takes files.
std::optional<std::string> SavePathWriteWarning(const std::string& chosen,
                                                const std::function<int(const std::string&)>& createProbe);

// The largest fault record the settings can write: header, configuration
// record and the whole ring.
uint64_t LargestRecordBytes(const LiveConfig& config);

// A directory that takes files may still stand on a full file system: the
// warning (the path is chosen all the same) when less is free there than
// `recordBytes`, one record of the largest kind; nothing when there is room
// or the free space cannot be asked.
std::optional<std::string> SavePathSpaceWarning(const std::string& chosen, uint64_t recordBytes,
                                                const platform::AvailableBytesSource& available);
// The same from the free space already asked.
std::optional<std::string> SavePathSpaceWarning(const std::string& chosen, uint64_t recordBytes,
                                                std::optional<uint64_t> freeBytes);

}  // namespace quelvar
