/*
 * Reads and writes algorithm files: an 8-byte header (the magic and an int32 record count)
 * followed by raw AlgorithmConfig records. ReadAlgorithmFile checks the header and the exact file
 * size before it allocates or reads any record. It then sanitises each record and rejects the
 * whole file if any set point is not a number. AlgorithmFileMessage maps each failure status to
 * its message. WriteAlgorithmFile builds the same layout in memory and passes it to the platform's
 * atomic writer.
 */
#include "setup/AlgorithmFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "common/AlgorithmTypeTable.h"
#include "common/FiniteFields.h"
#include "platform/AtomicFile.h"
#include "platform/ReadOnlyFile.h"

namespace quelvar {

namespace {

constexpr char kMagic[4] = {'A', 'L', 'G', 'O'};
constexpr int64_t kHeaderBytes = 8;
// Each record is stored as its in-memory bytes, so the file layout follows
// sizeof(AlgorithmConfig).
constexpr int64_t kRecordBytes = sizeof(AlgorithmConfig);

}  // namespace

AlgorithmFileResult ReadAlgorithmFile(const std::string& path) {
  AlgorithmFileResult result;
  platform::ReadOnlyFile file;
  // Only a regular file is read: a FIFO or a directory is refused without hanging.
  if (!file.Open(path)) return result;
  const int64_t size = static_cast<int64_t>(file.Size());
  if (size < kHeaderBytes) {
    result.Status = AlgorithmFileStatus::SizeTooSmall;
    return result;
  }
  char header[kHeaderBytes];
  // A failed header read also ends with CannotOpen.
  if (!file.ReadAt(0, header, sizeof header)) return result;
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0) {
    result.Status = AlgorithmFileStatus::BadMagic;
    return result;
  }
  int32_t count = 0;
  std::memcpy(&count, header + 4, sizeof count);
  // 64-bit: no count can wrap round to the real size.
  if (size != count * kRecordBytes + kHeaderBytes) {
    // With 168-byte records, as the header states, a count of 2 needs exactly 2 x 168 + 8 = 344
    // bytes. A negative count gives a negative product, so it always lands here.
    result.Status = AlgorithmFileStatus::SizeMismatch;
    return result;
  }
  // Only a count of 0 can reach this check, since 0 x 168 + 8 matches an 8-byte file.
  if (count <= 0) {
    result.Status = AlgorithmFileStatus::Empty;
    return result;
  }
  // A count above the limit passes the size check for all its records, but only the first
  // kAlgorithmFileMaxRecords are read.
  result.Records.resize(static_cast<std::size_t>(std::min(count, kAlgorithmFileMaxRecords)));
  if (!file.ReadAt(kHeaderBytes, result.Records.data(), result.Records.size() * sizeof(AlgorithmConfig))) {
    // A failed record read returns no records, with the status still CannotOpen.
    result.Records.clear();
    return result;
  }
  // Sanitising runs before the set-point check, so the check sees the repaired records.
  for (AlgorithmConfig& record : result.Records) SanitizeAlgorithm(record);
  // A set point that is no number refuses the whole file, by name, as the
  // editor refuses the text.
  for (size_t i = 0; i < result.Records.size(); ++i) {
    result.Problem = AlgorithmSetPointsProblem(static_cast<int32_t>(i), result.Records[i]);
    if (!result.Problem.empty()) {
      result.Records.clear();
      result.Status = AlgorithmFileStatus::BadNumber;
      return result;
    }
  }
  result.Status = AlgorithmFileStatus::Ok;
  return result;
}

const char* AlgorithmFileMessage(AlgorithmFileStatus status) {
  switch (status) {
    case AlgorithmFileStatus::SizeTooSmall:
    case AlgorithmFileStatus::SizeMismatch:
      // Both size failures share one message.
      return "文件大小不对!";
    case AlgorithmFileStatus::BadMagic:
      return "文件头标志错误!";
    case AlgorithmFileStatus::BadNumber:
      return "算法定值非法!";
    case AlgorithmFileStatus::CannotOpen:
      return "不能读取文件!";
    case AlgorithmFileStatus::Empty:
      return "文件中没有算法!";
    case AlgorithmFileStatus::Ok:
      break;
  }
  return nullptr;
}

bool WriteAlgorithmFile(const std::string& path, std::span<const AlgorithmConfig> records, std::string& error) {
  // The count must fit the header's int32 field.
  if (records.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    error = "算法过多,无法写入 " + path;
    return false;
  }
  const auto count = static_cast<int32_t>(records.size());
  char header[kHeaderBytes];
  std::memcpy(header, kMagic, sizeof kMagic);
  // The count is copied in the host's byte order, next to the four magic bytes.
  std::memcpy(header + 4, &count, sizeof count);

  std::string data(header, sizeof header);
  data.append(reinterpret_cast<const char*>(records.data()), records.size_bytes());
  return platform::WriteUserFileAtomically(path, data, error);
}

}  // namespace quelvar
