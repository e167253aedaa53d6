/*
 * Builds record-file headers, copies ring blocks into file order, and writes record files. Both
 * writers take their bytes from PartsOf: header, configuration, samples, a 32-bit comment length
 * and the GBK comment, laid out as five views. RecordFileDraft writes those views whole under a
 * temporary name through platform::NewFileDraft, and Publish then gives the file the first free of
 * the tries. A record that gets no name is left unlocked for the next start's recovery.
 * WriteRecordFileAs joins the views and replaces the user's chosen file atomically.
 */
#include "records/RecordFile.h"

#include <array>
#include <bit>
#include <filesystem>
#include <limits>
#include <string_view>

#include "platform/DayTime.h"
#include "platform/GbkText.h"
#include "records/RecordFileNaming.h"

namespace quelvar {

// The file's words are written as they lie in memory.
static_assert(std::endian::native == std::endian::little);

std::optional<RecordFileHeader> MakeRecordFileHeader(const RecordHeaderValues& v) {
  if (v.BlockCount < 0 || v.NumSamp < 0 || v.NumChn < 0) return std::nullopt;
  const int64_t words = int64_t{v.BlockCount} * v.NumSamp;
  // Checked in two steps: three i32 factors can exceed 64 bits.
  if (v.NumChn != 0 && words > std::numeric_limits<int32_t>::max() / 2 / v.NumChn) return std::nullopt;
  const int64_t dataBytes = words * v.NumChn * 2;

  RecordFileHeader h{};
  h.HeaderSize = static_cast<uint32_t>(kRecordFileHeaderBytes);
  h.VersionMajor = 2;
  h.VersionMinor = 5;
  h.Tag[0] = 'Q';
  h.Tag[1] = 'V';
  h.NumChn = v.NumChn;
  h.Total_Line = v.Total_Line;
  h.Analog_Num = v.Analog_Num;
  h.SW_Num = v.SW_Num;
  h.NumSamp = v.NumSamp;
  h.MaxMultiFreq = v.MaxMultiFreq;
  h.ChannelRate = v.ChannelRate;
  h.ADBit = v.ADBit;
  h.StartTime = v.StartTime;
  h.PreBlocks = v.PreBlocks;
  h.TriggerPoint = v.TriggerPoint;
  h.BlockCount = v.BlockCount;
  // The check above keeps the product within int32.
  h.DataBytes = static_cast<int32_t>(dataBytes);
  h.CompressRatio = v.CompressRatio;
  h.CompressType = v.CompressType;
  h.CompressBlocks = v.CompressBlocks;
  h.DataGap = v.DataGap;
  h.TriggerKind = v.TriggerKind;
  h.TriggerChannel = v.TriggerChannel;
  h.TriggerAlgorithm = v.TriggerAlgorithm;
  h.TriggerEdge = v.TriggerEdge;
  return h;
}

bool CopyRingBlocks(const uint16_t* ring, size_t ringWords, int32_t ringBlocks, int32_t blockWords, int32_t first,
                    int32_t last, std::vector<uint16_t>& out) {
  out.clear();
  if (ring == nullptr || ringBlocks <= 0 || blockWords <= 0) return false;
  if (first < 0 || first >= ringBlocks || last < 0 || last >= ringBlocks) return false;
  const uint64_t block = static_cast<uint64_t>(blockWords);
  // The ring must hold ringBlocks whole blocks; the product is taken in 64 bits.
  if (static_cast<uint64_t>(ringBlocks) * block > ringWords) return false;

  auto append = [&](int32_t from, int32_t to) {
    // Blocks from..to are both included, so the end pointer lies at (to + 1) blocks.
    out.insert(out.end(), ring + from * block, ring + (static_cast<uint64_t>(to) + 1) * block);
  };
  if (first <= last) {
    out.reserve((static_cast<uint64_t>(last - first) + 1) * block);
    append(first, last);
  } else {
    // With ringBlocks 8, first 6 and last 1, the copy is blocks 6, 7, 0, 1: (8 - 6) + 1 + 1 = 4
    // blocks.
    out.reserve((static_cast<uint64_t>(ringBlocks - first) + last + 1) * block);
    append(first, ringBlocks - 1);
    append(0, last);
  }
  return true;
}

std::string RecordFileName(double startTime) {
  if (const std::optional<int64_t> second = RecordSecondOf(startTime)) return RecordFileNameAt(*second);
  // A time no name of the form stands for (a year outside 1 to 9999): what it
  // reads as, for the texts that tell of it; no file is given such a name.
  return "F" + platform::FileStampText(startTime) + ".DAT";
}

namespace {

WriteResult Failed(std::string error) {
  WriteResult result;
  result.error = std::move(error);
  return result;
}

template <typename T>
std::string_view BytesOf(const T& value) {
  // These are the value's bytes as they lie in memory, which the file takes as they are because of
  // the little-endian assert.
  return {reinterpret_cast<const char*>(&value), sizeof value};
}

// The file's parts in order: header, configuration, samples, the comment's
// length and the comment (GBK). Empty with `error` set when they disagree.
struct RecordFileParts {
  std::string comment;
  uint32_t commentBytes = 0;
  // The views point into `comment` and into the package, so both must outlive every use of
  // `buffers`.
  std::array<std::string_view, 5> buffers{};
};

bool PartsOf(const RecordPackage& package, RecordFileParts& parts, std::string& error) {
  const RecordFileHeader& header = package.header;
  // A negative DataBytes is refused before the cast, so it cannot wrap. For example, 1000 samples
  // must meet DataBytes 2000.
  if (header.DataBytes < 0 || package.samples.size() * 2 != static_cast<uint64_t>(header.DataBytes)) {
    error = "记录的采样数据(" + std::to_string(package.samples.size() * 2) + " 字节)与其文件头(" +
            std::to_string(header.DataBytes) + " 字节)不符";
    return false;
  }
  parts.comment = platform::Utf8ToGbk(package.comment);
  // The length is stored in a 32-bit word, so a longer GBK comment cannot be described.
  if (parts.comment.size() > std::numeric_limits<uint32_t>::max()) {
    error = "记录的说明过长";
    return false;
  }
  parts.commentBytes = static_cast<uint32_t>(parts.comment.size());
  parts.buffers = {
      BytesOf(header),
      BytesOf(package.config),
      {reinterpret_cast<const char*>(package.samples.data()), package.samples.size() * 2},
      BytesOf(parts.commentBytes),
      parts.comment,
  };
  return true;
}

}  // namespace

RecordFileDraft::RecordFileDraft(const std::string& directory, const RecordPackage& package, bool sync) {
  // A relative path would name whatever the current directory is when the
  // thread gets to it.
  if (directory.empty() || directory.front() != '/') {
    error_ = "记录目录不是绝对路径: \"" + directory + "\"";
    return;
  }
  const std::optional<int64_t> second = RecordSecondOf(package.header.StartTime);
  if (!second) {
    error_ = "记录的开始时间不能作为文件名(须在0001年至9999年之间)";
    return;
  }
  RecordFileParts parts;
  // On failure PartsOf fills error_ and written_ stays false, so Publish reports that error.
  if (!PartsOf(package, parts, error_)) return;
  written_ = file_.Write(directory, RecordFileNameAt(*second), parts.buffers, error_, sync);
}

WriteResult RecordFileDraft::Publish(const RecordNameTries& tries) {
  // Clearing written_ makes a later Publish or Leave act as though nothing was written.
  if (!written_) return Failed(error_);
  written_ = false;
  WriteResult result;
  // With no tries nothing is attempted, and NoRecordNameText gives the reason.
  if (tries.count > 0) {
    result.ok = file_.Publish([&](int i) { return tries.At(i); }, tries.count, result.fileName, result.error);
  }
  // An empty fileName means no name was taken, so the draft is handed back unnamed.
  if (!result.ok && result.fileName.empty()) {
    // No record is deleted for want of a name: the draft stays, unlocked,
    // and the next start's recovery names it.
    const std::string why = tries.count > 0 ? result.error : NoRecordNameText(tries);
    const std::string left = file_.Leave();
    // The temporary name is added to the error only when Leave returned one.
    return Failed(left.empty() ? why : why + "；记录留在临时文件" + left + "中，下次启动时恢复");
  }
  // Only a record that was named can be past its hour.
  result.pastItsHour = result.ok && RecordNamePastItsHour(result.fileName, tries.recordSecond);
  return result;
}

std::string RecordFileDraft::Leave() {
  if (!written_) return {};
  written_ = false;
  return file_.Leave();
}

std::string NoRecordNameText(const RecordNameTries& tries) {
  return tries.formEnded ? "记录之前的文件名已用到9999年末，没有可用的文件名"
                         : "记录的开始时间不能作为文件名(须在0001年至9999年之间)";
}

WriteResult WriteRecordFile(const std::string& directory, RecordPackage package) {
  RecordFileDraft draft(directory, package);
  // A fresh namer knows only what the directory holds, not names given by an earlier call.
  RecordFileNamer namer;
  return draft.Publish(namer.Tries(directory, package.header.StartTime));
}

WriteResult WriteRecordFileAs(const std::string& path, const RecordPackage& package) {
  RecordFileParts parts;
  std::string error;
  if (!PartsOf(package, parts, error)) return Failed(error);
  std::string bytes;
  for (const std::string_view part : parts.buffers) bytes.append(part);
  WriteResult result;
  // Only the last component of the path is reported as the name written.
  result.fileName = std::filesystem::path(path).filename().string();
  result.ok = platform::WriteUserFileAtomically(path, bytes, result.error);
  return result;
}

}  // namespace quelvar
