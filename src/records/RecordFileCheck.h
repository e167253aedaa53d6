#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/RecordFileHeader.h"
#include "records/ConfigRecord.h"

namespace quelvar::platform {
class ReadOnlyFile;
}

namespace quelvar {

// File checks done before a record file is opened or replayed. None trusts a
// size it reads: a file is valid only when its length is exactly what its
// header, configuration record and comment length make it; a path that is
// not a regular file (a FIFO, a directory) is refused without blocking.

// The one verdict on a record file of the current format. Every reader of
// record files (the replay choice and the replay start, the record-file
// manager, the history open, the checks of saved files) takes it from
// InspectRecordFile, so a file one of them accepts none refuses for what the
// file holds. The values are the record-file manager's status codes; the
// callers map them to their own texts.
enum class RecordVerdict : int32_t {
  Valid = 0,
  CannotOpen = 1,     // missing, unreadable, or not a regular file
  WrongTag = 2,       // no "QV" tag (also a file too short for a header)
  HeaderFormat = 3,   // block, row and channel counts not all >= 1 with
                      // BlockCount x NumSamp x NumChn x 2 == DataBytes
  Configuration = 4,  // the configuration record is missing, fails
                      // ConfigRecordShapeValid or disagrees with the header on
                      // NumChn, Analog_Num, SW_Num, ADBit or NumSamp
  Length = 5,         // the length (or HeaderSize) is not that of header,
                      // configuration, samples and comment: whole blocks
                      // may be recovered from it
};

struct RecordInspection {
  RecordVerdict verdict = RecordVerdict::CannotOpen;
  uint64_t fileSize = 0;
  bool headerRead = false;  // all 104 header bytes arrived
  bool configRead = false;  // all configuration bytes arrived
  // The header as read (zeros where it was not).
  RecordFileHeader header{};
  // Past the configuration: where the comment length word lies, and the
  // word as read there (none when the file ends before it). Set once the
  // header and configuration agree.
  uint64_t commentAt = 0;
  std::optional<int32_t> commentLength;
  // A continuous save cut off before its header counted a block (BlockCount
  // and DataBytes 0, at least one whole block in the file): a Length verdict.
  bool uncountedBlocks = false;
};

// Inspects an open file; the configuration record is read into `config` as
// soon as its bytes arrive (also when a later step fails). Sizes are taken
// from the file only after they are checked, in 64 bits.
RecordInspection InspectRecordFile(const platform::ReadOnlyFile& file, ConfigRecord& config);
// The same for a path (CannotOpen when it cannot be opened as a regular file).
RecordInspection InspectRecordFile(const std::string& path, ConfigRecord& config);

// Block, row and channel counts of at least 1 whose product, in 64 bits, is
// the header's data size.
bool DataSizeMatches(const RecordFileHeader& h);
// A valid configuration record that agrees with the header on the record's
// layout.
bool ConfigAgrees(const ConfigRecord& c, const RecordFileHeader& h);

// A record file of the current format: header, configuration record, the
// samples, and a comment length word with the comment, or nothing after the
// samples at all.
bool IsValidRecordFile(const std::string& path);

// The same verdict (Valid), with the file's configuration record copied into
// `out` as soon as its bytes are read (so also when a later step fails), and
// its header into *header.
bool ReadRecordConfig(const std::string& path, ConfigRecord& out, RecordFileHeader* header = nullptr);

// The two older formats: an 88-byte header ("QV" at offset 0, the i32 sample
// byte count at offset 52), the samples, a configuration block of 29944 bytes
// (first format) or 38088 bytes (second), the comment length and comment.
bool IsValidRecordFileOld1(const std::string& path);
bool IsValidRecordFileOld2(const std::string& path);

inline constexpr uint64_t kOldRecordHeaderBytes = 88;
inline constexpr uint64_t kOldRecordDataBytesOffset = 52;
inline constexpr uint64_t kOld1ConfigBytes = 29944;
inline constexpr uint64_t kOld2ConfigBytes = 38088;

}  // namespace quelvar
