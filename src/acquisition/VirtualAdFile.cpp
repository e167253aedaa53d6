#include "acquisition/VirtualAdFile.h"

#include <algorithm>
#include <memory>

#include "acquisition/ChannelLayout.h"
#include "platform/ReadOnlyFile.h"
#include "records/RecordFileCheck.h"

namespace quelvar {

namespace {

constexpr const char* kMissing = "虚拟AD板所需波形文件不存在!";
constexpr const char* kBadSize = "虚拟AD板所需波形文件大小不对!";
constexpr const char* kBadFormat = "虚拟AD板所需波形文件格式不对!";
constexpr const char* kNoReader = "虚拟AD板无法读取波形文件:内存或线程不足!";

// How far the file is read ahead of the intake.
constexpr size_t kReadAheadBytes = size_t{4} << 20;
constexpr size_t kReadAheadBlocks = 16;

bool Fail(VirtualAdReplay& replay, std::string& statusText, const char* text) {
  CloseVirtualAdFile(replay);
  statusText = text;
  return false;
}

}  // namespace

bool ReplayHeaderFits(const RecordFileHeader& h, const LiveConfig& live) {
  return h.ADBit == live.ADBit && h.NumChn == live.NumChn && h.Total_Line == live.Total_Line &&
         h.Analog_Num == live.Analog_Num && h.SW_Num == live.SW_Num && h.NumSamp == live.NumSamp &&
         h.MaxMultiFreq == live.MaxMultiFreq;
}

LiveConfig ReplayStartConfig(const ConfigRecord& record, const LiveConfig& own) {
  LiveConfig lent = own;
  ApplyConfigRecord(record, lent);
  SampleLayout layout;
  // The card's switch limit only moves the first switch word, which the
  // header does not describe.
  ComputeChannelLayout(lent, layout, 0, true, {});
  return lent;
}

bool ReplayFileAcceptable(const std::string& path, const LiveConfig& own) {
  auto config = std::make_unique<ConfigRecord>();
  const RecordInspection in = InspectRecordFile(path, *config);
  if (in.verdict != RecordVerdict::Valid) return false;
  return ReplayHeaderFits(in.header, ReplayStartConfig(*config, own));
}

bool OpenVirtualAdFile(const std::string& path, const LiveConfig& live, VirtualAdReplay& replay,
                       std::string& statusText) {
  CloseVirtualAdFile(replay);
  // Non-blocking: a FIFO of that name must not hang the start.
  platform::ReadOnlyFile file;
  if (!file.Open(path)) return Fail(replay, statusText, kMissing);
  auto config = std::make_unique<ConfigRecord>();
  const RecordInspection in = InspectRecordFile(file, *config);
  switch (in.verdict) {
    case RecordVerdict::Valid:
      break;
    case RecordVerdict::CannotOpen:
      return Fail(replay, statusText, kMissing);
    case RecordVerdict::WrongTag:
      return Fail(replay, statusText, in.headerRead ? kBadFormat : kBadSize);
    case RecordVerdict::Configuration:
      return Fail(replay, statusText, kBadFormat);
    case RecordVerdict::HeaderFormat:
    case RecordVerdict::Length:
      return Fail(replay, statusText, kBadSize);
  }
  // A file whose configuration is lent must hold numbers: a coefficient that
  // is none would reach the conversions and the trigger thresholds. Its
  // configuration was not lent, so this comes before the layout's check.
  if (live.SimulateType == 1) {
    const std::string problem = ConfigRecordNumberProblem(*config);
    if (!problem.empty()) {
      Fail(replay, statusText, kBadFormat);
      statusText += problem;
      return false;
    }
  }
  if (!ReplayHeaderFits(in.header, live)) return Fail(replay, statusText, kBadFormat);

  const size_t blockBytes = static_cast<size_t>(live.NumSamp) * static_cast<size_t>(live.NumChn) * sizeof(uint16_t);
  platform::ReadAheadFile::Layout layout;
  layout.offset = kRecordFileDataOffset;
  layout.chunkBytes = blockBytes;
  layout.chunks = static_cast<uint64_t>(std::max(in.header.BlockCount, 0));
  // A few blocks ahead, within a small byte bound and the card's own ring:
  // enough to ride out a slow read, never the file into memory.
  const size_t byBytes = kReadAheadBytes / std::max<size_t>(blockBytes, 1);
  layout.ahead = std::clamp<size_t>(std::min<size_t>(byBytes, std::max<size_t>(live.NumBuf, 1)), 2, kReadAheadBlocks);
  replay.Reader = platform::ReadAheadFile::Start(file.ReleaseDescriptor(), layout, replay.ReadHookForTesting);
  if (replay.Reader == nullptr) return Fail(replay, statusText, kNoReader);
  replay.VirtualAdBlocks = in.header.BlockCount;
  replay.VirtualAdBlocksRead = 0;
  return true;
}

bool VirtualAdReplayOpen(const VirtualAdReplay& replay) { return replay.Reader != nullptr; }

bool ReadVirtualAdBlock(VirtualAdReplay& replay, uint16_t* rows, size_t words) {
  if (replay.Reader == nullptr) return false;
  // The header's count says where the blocks end: bytes after them (data the
  // count leaves out, the comment) are no samples.
  if (replay.VirtualAdBlocksRead >= replay.VirtualAdBlocks) {
    CloseVirtualAdFile(replay);
    return false;
  }
  // The reader's blocks are the layout's at the open: a buffer of another
  // size would be overrun or misaligned.
  if (words * sizeof(uint16_t) != replay.Reader->ChunkBytes()) {
    CloseVirtualAdFile(replay);
    return false;
  }
  switch (replay.Reader->TryTake(rows)) {
    case platform::ReadAheadFile::Take::Chunk:
      replay.VirtualAdBlocksRead += 1;
      return true;
    case platform::ReadAheadFile::Take::NotYet:
      return false;
    case platform::ReadAheadFile::Take::End:
    case platform::ReadAheadFile::Take::Failed:
      // A file that fails mid-way ends the replay rather than misaligning it.
      CloseVirtualAdFile(replay);
      return false;
  }
  return false;
}

bool SkipVirtualAdBlocks(VirtualAdReplay& replay, uint32_t blocks, size_t words) {
  (void)words;
  if (replay.Reader == nullptr) return false;
  const int64_t left = std::max<int64_t>(int64_t{replay.VirtualAdBlocks} - replay.VirtualAdBlocksRead, 0);
  const int64_t skip = std::min<int64_t>(blocks, left);
  replay.Reader->Skip(static_cast<uint64_t>(skip));
  replay.VirtualAdBlocksRead += static_cast<int32_t>(skip);
  return true;
}

bool WaitForVirtualAdBlock(const VirtualAdReplay& replay, std::chrono::milliseconds bound, uint32_t blocks) {
  return replay.Reader == nullptr || replay.Reader->WaitUntilReady(blocks, bound);
}

void CloseVirtualAdFile(VirtualAdReplay& replay) { replay.Reader.reset(); }

std::string ReplayEndText(const VirtualAdReplay& replay) {
  const std::string total = "(共" + std::to_string(replay.VirtualAdBlocks) + "块)";
  if (replay.VirtualAdBlocksRead >= replay.VirtualAdBlocks) return "停止原因:虚拟AD板的波形文件已放完" + total;
  return "停止原因:虚拟AD板的波形文件读到第" + std::to_string(replay.VirtualAdBlocksRead + 1) + "块时出错" + total;
}

}  // namespace quelvar
