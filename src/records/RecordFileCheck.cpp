#include "records/RecordFileCheck.h"

#include <cstring>
#include <limits>
#include <memory>

#include "common/LiveConfig.h"
#include "platform/ReadOnlyFile.h"

namespace quelvar {

namespace {

// The comment length word at `commentAt` decides the expected length; a file
// that ends before the word ends there.
bool LengthMatches(const platform::ReadOnlyFile& file, uint64_t commentAt) {
  uint32_t commentBytes = 0;
  uint64_t expected = commentAt;
  if (file.ReadAt(commentAt, &commentBytes, sizeof commentBytes)) expected += sizeof commentBytes + commentBytes;
  return file.Size() == expected;
}

// What an older configuration block lacks: the check reads some fields past
// 29944 bytes (MaxBlock, the algorithms, the schedule count), which the block
// must not decide by their absence. They take a fresh configuration's values.
const ConfigRecord& FreshRecord() {
  static const ConfigRecord fresh = [] {
    ConfigRecord record;
    BuildConfigRecord(LiveConfig{}, ConfigBuildExtras{}, record);
    return record;
  }();
  return fresh;
}

bool CheckOldRecordFile(const std::string& path, uint64_t configBytes) {
  platform::ReadOnlyFile file;
  if (!file.Open(path)) return false;
  char header[kOldRecordHeaderBytes];
  if (!file.ReadAt(0, header, sizeof header)) return false;
  if (header[0] != 'Q' || header[1] != 'V') return false;
  int32_t dataBytes = 0;
  std::memcpy(&dataBytes, header + kOldRecordDataBytesOffset, sizeof dataBytes);
  if (dataBytes < 0) return false;

  const uint64_t configAt = kOldRecordHeaderBytes + static_cast<uint64_t>(dataBytes);
  ConfigRecord record = FreshRecord();
  static_assert(kOld2ConfigBytes <= sizeof(ConfigRecord));
  if (!file.ReadAt(configAt, &record, configBytes)) return false;
  if (!ConfigRecordShapeValid(record)) return false;
  return LengthMatches(file, configAt + configBytes);
}

}  // namespace

bool DataSizeMatches(const RecordFileHeader& h) {
  if (h.BlockCount < 1 || h.NumSamp < 1 || h.NumChn < 1) return false;
  // Each step stays below 2^63: a partial product beyond DataBytes's range
  // already fails.
  int64_t bytes = int64_t{h.BlockCount} * h.NumSamp;
  if (bytes > std::numeric_limits<int32_t>::max()) return false;
  bytes *= int64_t{h.NumChn} * 2;
  return bytes == h.DataBytes;
}

bool ConfigAgrees(const ConfigRecord& c, const RecordFileHeader& h) {
  // A number that is no number is refused where the record is applied, with
  // its name; the file stays a record (kept, listed, recovered as a draft).
  return ConfigRecordShapeValid(c) && c.NumChn == h.NumChn && c.Analog_Num == h.Analog_Num && c.SW_Num == h.SW_Num &&
         c.ADBit == h.ADBit && c.NumSamp == h.NumSamp;
}

RecordInspection InspectRecordFile(const platform::ReadOnlyFile& file, ConfigRecord& config) {
  RecordInspection r;
  r.fileSize = file.Size();
  r.headerRead = file.ReadAt(0, &r.header, sizeof r.header);
  if (!r.headerRead) r.header = RecordFileHeader{};
  const RecordFileHeader& h = r.header;
  if (h.Tag[0] != 'Q' || h.Tag[1] != 'V') {
    r.verdict = RecordVerdict::WrongTag;
    return r;
  }
  // A continuous save killed before its header counted a block still holds
  // the blocks it wrote: not a damaged header but a file of the wrong length.
  r.uncountedBlocks = h.BlockCount == 0 && h.DataBytes == 0 && h.NumSamp >= 1 && h.NumChn >= 1 &&
                      r.fileSize >= kRecordFileDataOffset + static_cast<uint64_t>(int64_t{h.NumSamp} * h.NumChn * 2);
  if (!DataSizeMatches(h) && !r.uncountedBlocks) {
    r.verdict = RecordVerdict::HeaderFormat;
    return r;
  }
  r.configRead = file.ReadAt(kRecordFileHeaderBytes, &config, sizeof config);
  if (!r.configRead || !ConfigAgrees(config, h)) {
    r.verdict = RecordVerdict::Configuration;
    return r;
  }
  if (r.uncountedBlocks) {
    r.verdict = RecordVerdict::Length;
    return r;
  }
  // DataBytes >= 2 here: the comment's place lies past the configuration.
  r.commentAt = kRecordFileDataOffset + static_cast<uint64_t>(h.DataBytes);
  int32_t length = 0;
  if (file.ReadAt(r.commentAt, &length, sizeof length)) r.commentLength = length;
  // No word: nothing after the samples. A negative length counts no comment
  // part, so the word itself makes the file too long.
  uint64_t commentPart = 0;
  if (r.commentLength && *r.commentLength >= 0) commentPart = sizeof length + static_cast<uint64_t>(*r.commentLength);
  const bool lengthRight = r.fileSize == r.commentAt + commentPart;
  r.verdict = lengthRight && h.HeaderSize == kRecordFileHeaderBytes ? RecordVerdict::Valid : RecordVerdict::Length;
  return r;
}

RecordInspection InspectRecordFile(const std::string& path, ConfigRecord& config) {
  platform::ReadOnlyFile file;
  if (!file.Open(path)) return RecordInspection{};
  return InspectRecordFile(file, config);
}

bool IsValidRecordFile(const std::string& path) {
  auto config = std::make_unique<ConfigRecord>();
  return InspectRecordFile(path, *config).verdict == RecordVerdict::Valid;
}

bool ReadRecordConfig(const std::string& path, ConfigRecord& out, RecordFileHeader* header) {
  const RecordInspection r = InspectRecordFile(path, out);
  if (header && r.headerRead) *header = r.header;
  return r.verdict == RecordVerdict::Valid;
}

bool IsValidRecordFileOld1(const std::string& path) { return CheckOldRecordFile(path, kOld1ConfigBytes); }

bool IsValidRecordFileOld2(const std::string& path) { return CheckOldRecordFile(path, kOld2ConfigBytes); }

}  // namespace quelvar
