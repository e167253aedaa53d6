#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/RecordFileHeader.h"
#include "platform/AtomicFile.h"
#include "records/ConfigRecord.h"

namespace quelvar {

// Everything one record file holds, gathered and copied on the GUI thread when
// the record completes. A writer thread owns its package and reads nothing
// shared: the acquisition goes on and may change the configuration or
// overwrite the ring meanwhile.
struct RecordPackage {
  RecordFileHeader header{};
  ConfigRecord config{};
  std::vector<uint16_t> samples;  // header.BlockCount blocks, oldest first
  std::string comment;            // UTF-8; stored as GBK
};

// The header values that describe one record.
struct RecordHeaderValues {
  int32_t NumChn = 0;
  int32_t Total_Line = 0;
  int32_t Analog_Num = 0;
  int32_t SW_Num = 0;
  int32_t NumSamp = 0;
  int32_t MaxMultiFreq = 0;
  float ChannelRate = 0;
  int32_t ADBit = 0;
  double StartTime = 0;
  int32_t PreBlocks = 0;
  int32_t TriggerPoint = 0;
  int32_t BlockCount = 0;
  int32_t CompressRatio = 0;
  int32_t CompressType = 0;
  int32_t CompressBlocks = 0;
  int32_t DataGap = 0;
  int32_t TriggerKind = 0;
  int32_t TriggerChannel = 0;
  int32_t TriggerAlgorithm = 0;
  int32_t TriggerEdge = 0;
};

// The header with its fixed fields, the reserved bytes zero and DataBytes =
// BlockCount x NumSamp x NumChn x 2. Empty when a factor is negative or the
// product does not fit DataBytes.
std::optional<RecordFileHeader> MakeRecordFileHeader(const RecordHeaderValues& values);

// The blocks first..last of the ring (ringBlocks blocks of blockWords words)
// in file order, wrapping past the ring's end when first > last. False, with
// `out` empty, when a position or the ring's size is out of range.
bool CopyRingBlocks(const uint16_t* ring, size_t ringWords, int32_t ringBlocks, int32_t blockWords, int32_t first,
                    int32_t last, std::vector<uint16_t>& out);

// "F" + the start time as "yyyymmddhhnnss" + ".DAT": the name of the
// record's own second (RecordFileNameAt).
std::string RecordFileName(double startTime);

struct WriteResult {
  bool ok = false;
  std::string fileName;               // the name written, without the directory
  std::string error;                  // why nothing was written
  bool writtenSynchronously = false;  // set by RecordWriter when no thread could be started
  bool pastItsHour = false;           // named an hour or more ahead of its start time
  // What the pruning after it did beyond its count (RecordWriter): the
  // records it deleted first for being dated ahead of the clock, and a record
  // it could not delete (its path and why), another going instead.
  std::vector<std::string> prunedAhead;
  std::string unprunable;
  std::string unprunableReason;
};

// The hour from a record's own second, in seconds: the names of a directory
// that count for its naming (RecordFileNamer). Records completing within the
// same second get consecutive names.
inline constexpr int kRecordFileNameTries = 3600;

struct RecordNameTries;

// Why a record got no name to try.
std::string NoRecordNameText(const RecordNameTries& tries);

// A record file in two steps: written whole into its directory under a
// temporary name, then named. The writer threads write side by side and name
// their records one at a time, in the order the records completed.
class RecordFileDraft {
 public:
  // Writes the record into `directory`, an absolute path fixed when the
  // record completed, under a temporary name: the record's name followed by
  // ".tmp-<pid>-<n>" (a killed writer's draft is found by it at the next
  // start). The draft stays open and locked until it is named or given up,
  // so no other instance's recovery takes it. Written() tells whether it
  // could; a record whose start time has no name of the form is not written.
  // Without `sync` its data is left to the page cache (a shut-down's draft,
  // synced when it is named).
  RecordFileDraft(const std::string& directory, const RecordPackage& package, bool sync = true);
  bool Written() const { return written_; }
  // Names the file with the first free of `tries` (RecordFileNamer); the
  // header keeps the record's true start time, however far ahead the name. The file appears whole or not
  // at all and never replaces another. The result of the whole write (a
  // failed Write's too). A written record that gets no name stays a draft
  // for the next start's recovery, and the error says so.
  WriteResult Publish(const RecordNameTries& tries);
  // Gives the written draft up unnamed without removing it (a shut-down that
  // will not wait for its turn): it stays, unlocked, for the next start's
  // recovery. Its name; empty when nothing was written.
  std::string Leave();

 private:
  platform::NewFileDraft file_;
  bool written_ = false;
  std::string error_;
};

// Writes one record into `directory` (absolute), named as RecordFileNamer
// names it from what the directory holds. Records that follow one another
// go through one RecordWriter, whose namer also remembers what it gave.
WriteResult WriteRecordFile(const std::string& directory, RecordPackage package);

// Writes the record as the file `path` the user chose (a manual save): it
// replaces a file of that name, atomically, so the target is the old file
// whole or the new one whole.
WriteResult WriteRecordFileAs(const std::string& path, const RecordPackage& package);

}  // namespace quelvar
