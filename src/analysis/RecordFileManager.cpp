/*
 * Checks, repairs and edits record files, and lists candidates for the file dialog.
 * CheckRecordFileReport turns InspectRecordFile's verdict into a readable report and the stored
 * comment. RepairRecordFile writes a copy whose header counts only whole data blocks, and
 * WriteRecordUserText replaces the comment that follows the data. RecordFileManager ties these
 * together: Check stores the path, the report and whether the file passed; delete, comment update
 * and confirm act only on a file whose last check passed, and repair only when RepairAllowed says
 * so.
 */
#include "analysis/RecordFileManager.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <optional>

#include "common/MessageCaptions.h"
#include "common/NumberFormat.h"
#include "common/StorableText.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedPathCheck.h"
#include "platform/DayTime.h"
#include "platform/GbkText.h"
#include "platform/ReadOnlyFile.h"
#include "platform/UiHost.h"
#include "platform/WriteFailure.h"
#include "records/RecordFileCheck.h"

namespace quelvar {

namespace {

constexpr uint64_t kConfigBytes = sizeof(ConfigRecord);
// A record file is the header, one ConfigRecord and then the data; the comment follows the data.
static_assert(kRecordFileHeaderBytes + kConfigBytes == kRecordFileDataOffset);

const char* const kNoUserText = "\r\n无用户自定义信息!";
const char* const kNoValidUserText = "\r\n无有效的用户自定义信息!";
const char* const kRepairedComment = "修复的历史数据文件";
const char* const kNoValidFile = "未选定有效文件";
const char* const kCannotRepair = "此文件不能修复";
const char* const kRepairCaption = "修复操作无效";

std::string TriggerKindText(int32_t kind) {
  switch (kind) {
    case 0:
      return "手动";
    case 1:
      return "开关量通道";
    case 2:
      return "模拟量通道";
    default:
      return "未知(警告!)";
  }
}

// Rounds towards minus infinity: -1500 by 1000 gives -2, where plain division gives -1.
int64_t FloorDiv(int64_t value, int64_t by) {
  const int64_t q = value / by;
  return (value % by != 0 && value < 0) ? q - 1 : q;
}

std::string ErrnoText(int err) { return std::strerror(err); }

// A file of the current format whose length disagrees with its header.
constexpr const char* kLengthVerdict = "文件尺寸不匹配";
constexpr const char* kLengthError = "\r\n错误:文件尺寸不匹配";

// The header's lines of the report, for a header with the right tag.
std::string HeaderLines(const RecordFileHeader& h) {
  std::string text = "\r\n记录日期为:" + platform::FormatDayCount(h.StartTime, "yyyy-mm-dd") + "," +
                     platform::FormatDayCount(h.StartTime, "hh:nn:ss");
  text += "\r\n 文件版本为:" + std::to_string(h.VersionMajor) + "." + std::to_string(h.VersionMinor);
  text += "\r\n AD板总通道数=" + std::to_string(h.NumChn) + ",每块采样数=" + std::to_string(h.NumSamp) +
          ",AD芯片位数=" + std::to_string(h.ADBit) + ",通道组数=" + std::to_string(h.Total_Line) +
          ",模拟通道=" + std::to_string(h.Analog_Num) + ",开关通道=" + std::to_string(h.SW_Num);
  text += "\r\n 数据块数=" + std::to_string(h.BlockCount) + ",其中压缩块=" + std::to_string(h.CompressBlocks);
  // The ratio is shown only when some blocks are compressed.
  if (h.CompressBlocks != 0) text += ",压缩比=" + std::to_string(h.CompressRatio);
  text += ",频率=" + FormatFixed(static_cast<double>(h.ChannelRate), 15, 2) + " Hz";
  text += "\r\n 记录触发类型: " + TriggerKindText(h.TriggerKind);
  // DataBytes in thousands of bytes, rounded down.
  text += "\r\n 要求数据容量=" + std::to_string(FloorDiv(h.DataBytes, 1000)) + "KB\r\n";
  return text;
}

// Writes all of `bytes` at `offset`, through short writes and interruptions.
bool WriteAllAt(int fd, const char* bytes, size_t size, uint64_t offset) {
  while (size > 0) {
    // pwrite leaves the file offset alone, so the descriptor's position plays no part.
    const ssize_t n = ::pwrite(fd, bytes, size, static_cast<off_t>(offset));
    // An interrupted write is retried with the same arguments.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes is turned into EIO, so the caller's errno text names a real failure.
      if (n == 0) errno = EIO;
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool ParseWhole(const std::string& text, int64_t& out) {
  // Spaces and tabs around the number are ignored; an all-blank text fails.
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  size_t last = text.find_last_not_of(" \t") + 1;
  const char* begin = text.data() + first;
  const char* end = text.data() + last;
  // from_chars does not take a leading '+', so it is skipped here; a '-' is left for from_chars.
  if (*begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, out);
  // The whole trimmed text must be the number: "12x" and values outside int64 fail.
  return ec == std::errc{} && ptr == end;
}

}  // namespace

std::string JoinRecordPath(const std::string& directory, const std::string& fileName) {
  // Example: "/data" and "a.rec" give "/data/a.rec"; a directory already ending in '/' gets no
  // second one.
  if (!directory.empty() && directory.back() == '/') return directory + fileName;
  return directory + "/" + fileName;
}

std::string OlderRecordFormatName(const std::string& path) {
  // The V1 format is tested before V0.
  if (IsValidRecordFileOld2(path)) return "版本V1的旧文件";
  if (IsValidRecordFileOld1(path)) return "版本V0的旧文件";
  return "未知格式";
}

RecordFileReport CheckRecordFileReport(const std::string& path, const std::string& fileName) {
  // status carries the verdict's value as an int, so both numberings must agree, as checked here.
  static_assert(static_cast<int32_t>(RecordVerdict::CannotOpen) == kCheckCannotOpen &&
                static_cast<int32_t>(RecordVerdict::WrongTag) == kCheckWrongTag &&
                static_cast<int32_t>(RecordVerdict::HeaderFormat) == kCheckHeaderFormat &&
                static_cast<int32_t>(RecordVerdict::Configuration) == kCheckConfiguration &&
                static_cast<int32_t>(RecordVerdict::Length) == kCheckLength);
  RecordFileReport r;
  platform::ReadOnlyFile file;
  // A file that cannot be opened gets only a short report and is marked unreadable.
  if (!file.Open(path)) {
    r.status = kCheckCannotOpen;
    r.report = "非法的文件名!";
    r.unreadable = true;
    return r;
  }
  const RecordInspection in = InspectRecordFile(file, r.config);
  r.header = in.header;
  r.status = static_cast<int32_t>(in.verdict);
  r.valid = in.verdict == RecordVerdict::Valid;
  r.report = "历史数据库:" + fileName;
  // Collects any read that failed; it is reported at the very top at the end.
  bool readError = !in.headerRead;
  const RecordFileHeader& h = r.header;

  // With a wrong tag no header fields are shown, since they belong to no known layout.
  if (in.verdict == RecordVerdict::WrongTag) {
    r.report += "\r\n文件头标志错误!";
  } else {
    r.report += HeaderLines(h);
    // The block count is passed on only when the tag is right.
    r.blockCount = h.BlockCount;
    if (in.verdict == RecordVerdict::HeaderFormat) {
      r.report += "\r\n错误:文件头格式错误";
    } else if (in.verdict == RecordVerdict::Configuration) {
      if (!in.configRead) readError = true;
      r.report += "\r\n错误:文件配置信息格式错误";
    } else if (!in.uncountedBlocks) {
      // The comment, for the user-text box.
      const std::optional<int32_t> length = in.commentLength;
      // Reached for any verdict but a wrong tag, header or configuration error, and only when
      // uncountedBlocks is not set; a missing length and a length of 0 or less both give the
      // no-text messages.
      if (!length) {
        r.userText = kNoUserText;
      } else if (*length <= 0) {
        r.userText = kNoValidUserText;
      } else if (in.commentAt + 4 + static_cast<uint64_t>(*length) > in.fileSize) {
        // Not read: the length would make the file longer than it is.
        r.userText = kNoValidUserText;
      } else {
        // The 4 skips the 32-bit length field at commentAt, the same offset the bounds check above
        // used.
        std::string gbk(static_cast<size_t>(*length), '\0');
        if (file.ReadAt(in.commentAt + 4, gbk.data(), gbk.size())) {
          // Stored text is GBK; the box gets UTF-8.
          r.userText = platform::GbkToUtf8(gbk);
        } else {
          readError = true;
          r.userText = kNoValidUserText;
        }
      }
    }
    if (in.verdict == RecordVerdict::Length) r.report += kLengthError;
  }
  // The conclusion goes ahead of the details.
  if (r.valid) {
    r.report = "结论: 可使用本历史数据文件!\r\n\r\n" + r.report + "\r\nOK! 文件内部格式正确!\r\n";
  } else {
    // A length error is named as such: the repair button is offered for it.
    const std::string what = r.status == kCheckLength ? std::string(kLengthVerdict) : OlderRecordFormatName(path);
    r.report = "结论: 本历史数据文件不可用(" + what + ")!\r\n\r\n" + r.report;
  }
  // A read failure is put above even the conclusion and marks the report unreadable.
  if (readError) {
    r.report = "错误: 读文件内容失败!\r\n\r\n" + r.report;
    r.unreadable = true;
  }
  return r;
}

std::string RepairedCopyPath(const std::string& source) {
  const std::filesystem::path p(source);
  // Example: "/d/run.rec" becomes "/d/run-Fix.rec" in the same directory.
  std::filesystem::path copy = p.parent_path() / (p.stem().string() + "-Fix" + p.extension().string());
  return copy.string();
}

RepairOutcome RepairRecordFile(const std::string& source) {
  RepairOutcome out;
  // failRead fills the report shown to the user; refuse leaves it empty and sets refused, which
  // Repair turns into its fixed message.
  auto failRead = [&](std::string why) {
    out.report = "提示：修复数据文件失败!";
    out.error = std::move(why);
    return out;
  };
  auto refuse = [&](std::string why) {
    out.refused = true;
    out.error = std::move(why);
    return out;
  };
  platform::ReadOnlyFile file;
  if (!file.Open(source)) return failRead("文件无法打开");
  // The header and configuration must be complete before anything is kept.
  if (file.Size() < kRecordFileDataOffset) return refuse("文件短于文件头与配置");

  RecordFileHeader header{};
  std::string bytes;
  if (!file.ReadAt(0, &header, sizeof header)) return failRead("文件头无法读取");
  if (header.NumChn < 1 || header.NumSamp < 1) return refuse("数据块大小为0");
  // Bytes per block: channels x samples per block x 2-byte samples; the check above keeps both
  // factors positive.
  const uint64_t blockBytes =
      uint64_t{static_cast<uint32_t>(header.NumChn)} * static_cast<uint32_t>(header.NumSamp) * 2;
  uint64_t blocks = (file.Size() - kRecordFileDataOffset) / blockBytes;
  // DataBytes is 32-bit: what it cannot count is not kept.
  blocks = std::min<uint64_t>(blocks, static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) / blockBytes);
  if (blocks == 0) return refuse("没有一个完整的数据块");
  const uint64_t dataBytes = blocks * blockBytes;

  // The header is rewritten to describe exactly what the copy keeps.
  header.HeaderSize = kRecordFileHeaderBytes;
  header.BlockCount = static_cast<int32_t>(blocks);
  header.DataBytes = static_cast<int32_t>(dataBytes);
  const std::string comment = platform::Utf8ToGbk(kRepairedComment);
  const uint32_t commentLength = static_cast<uint32_t>(comment.size());

  try {
    // The whole copy is built in memory; a size that cannot be allocated is reported, not thrown.
    bytes.resize(kRecordFileDataOffset + dataBytes);
  } catch (const std::bad_alloc&) {
    return failRead("内存不足,无法复制");
  }
  std::memcpy(bytes.data(), &header, sizeof header);
  // The configuration and the whole blocks come from the source unchanged, after the rewritten
  // header.
  if (!file.ReadAt(kRecordFileHeaderBytes, bytes.data() + kRecordFileHeaderBytes, kConfigBytes + dataBytes)) {
    return failRead("采样数据无法读取");
  }
  // The comment's 4-byte length in native byte order, then its GBK bytes.
  bytes.append(reinterpret_cast<const char*>(&commentLength), sizeof commentLength);
  bytes += comment;

  const std::string copy = RepairedCopyPath(source);
  std::string error;
  // The source stays as it was; only the copy is written, under its own name.
  if (!platform::WriteUserFileAtomically(copy, bytes, error)) {
    out.report = platform::WriteFailureBoxText("提示：建立新文件失败!", copy, error);
    return out;
  }
  out.ok = true;
  out.copyPath = copy;
  return out;
}

bool WriteRecordUserText(const std::string& path, const RecordFileHeader& checkedHeader, const std::string& utf8Text,
                         std::string& error) {
  const std::string gbk = platform::Utf8ToGbk(utf8Text);
  // The length must fit the 32-bit field written before the text.
  if (gbk.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    error = "文字过长";
    return false;
  }
  // A negative DataBytes cannot place the comment and is refused.
  if (checkedHeader.DataBytes < 0) {
    error = "文件未经检查";
    return false;
  }
  // Not blocking on a FIFO put in the file's place.
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = ErrnoText(errno);
    return false;
  }
  auto fail = [&](std::string why) {
    ::close(fd);
    error = std::move(why);
    return false;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(ErrnoText(errno));
  // Only a regular file is written; anything else at the path is refused.
  if (!S_ISREG(st.st_mode)) return fail("不是普通文件");

  RecordFileHeader found{};
  // Compared byte for byte with the header from the check, so a file replaced or rewritten since
  // then is refused.
  if (::pread(fd, &found, sizeof found, 0) != static_cast<ssize_t>(sizeof found) ||
      std::memcmp(&found, &checkedHeader, sizeof found) != 0) {
    return fail("文件在检查之后已被改动");
  }
  // The comment starts right after the data the header counts.
  const uint64_t commentAt = kRecordFileDataOffset + static_cast<uint64_t>(checkedHeader.DataBytes);
  // A file cut short since the check would get a hole of zeros that passes
  // for samples.
  if (static_cast<uint64_t>(st.st_size) < commentAt) return fail("文件在检查之后已被改动");
  const uint32_t length = static_cast<uint32_t>(gbk.size());
  std::string trailer(reinterpret_cast<const char*>(&length), sizeof length);
  trailer += gbk;
  if (!WriteAllAt(fd, trailer.data(), trailer.size(), commentAt)) return fail(ErrnoText(errno));
  // Truncation drops whatever is left of a longer earlier comment.
  if (::ftruncate(fd, static_cast<off_t>(commentAt + trailer.size())) != 0) return fail(ErrnoText(errno));
  // Flushed to disk before success is reported.
  if (::fsync(fd) != 0) return fail(ErrnoText(errno));
  // A failed close is reported too; the descriptor is not closed a second time.
  if (::close(fd) != 0) {
    error = ErrnoText(errno);
    return false;
  }
  return true;
}

std::pair<int32_t, int32_t> ClampBlockRange(const std::string& beginText, const std::string& endText,
                                            int32_t blockCount) {
  // Example: 10 blocks allow 0..9; 0 blocks still give 0..0.
  const int64_t last = std::max<int64_t>(blockCount, 1) - 1;
  auto clamp = [&](const std::string& text) {
    int64_t value = 0;
    // Text that is no whole number counts as 0.
    if (!ParseWhole(text, value)) value = 0;
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, last));
  };
  const int32_t begin = clamp(beginText);
  // An end before the begin is raised to it: "5" and "3" give 5..5.
  const int32_t end = std::max(begin, clamp(endText));
  return {begin, end};
}

bool IsFileMask(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

std::vector<std::string> ListMatchingFiles(const std::string& directory, const std::string& mask) {
  std::vector<std::string> patterns;
  size_t start = 0;
  // Splits on ';': "*.rec;;*.bak" gives two patterns, with the empty part skipped; the <= lets the
  // part after the last ';' be read.
  while (start <= mask.size()) {
    const size_t stop = std::min(mask.find(';', start), mask.size());
    std::string one = mask.substr(start, stop - start);
    // "*.*" names every file, with or without an extension.
    if (one == "*.*") one = "*";
    if (!one.empty()) patterns.push_back(one);
    start = stop + 1;
  }
  std::vector<std::string> names;
  std::error_code ec;
  // An error opening or reading the directory ends the listing with whatever was found so far.
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    // Only regular files are listed; is_regular_file follows symbolic links.
    if (!it->is_regular_file(typeError)) continue;
    const std::string name = it->path().filename().string();
    for (const std::string& pattern : patterns) {
      // FNM_CASEFOLD ignores case; a name goes in once even when several patterns match.
      if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) {
        names.push_back(name);
        break;
      }
    }
  }
  // Sorted by bytes, independent of the directory's own order.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> ListSubdirectories(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    // is_directory follows symbolic links, so links to directories are listed too.
    if (it->is_directory(typeError)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// --- The manager's commands ---------------------------------------------------

const RecordFileReport& RecordFileManager::Check(const std::string& directory, const std::string& fileName) {
  // Cleared first, so a failed or unanswered check leaves nothing to confirm, delete or update.
  checkedFileValid_ = false;
  historyFilePath_ = JoinRecordPath(directory, fileName);
  // Read on a thread of its own, one at a time in a directory: a file on a
  // share that hangs is reported as not answering rather than holding the
  // window, however many names are typed meanwhile.
  std::optional<RecordFileReport> checked = platform::CheckPath<RecordFileReport>(
      directory, [path = historyFilePath_, fileName] { return CheckRecordFileReport(path, fileName); });
  if (checked) {
    last_ = std::move(*checked);
  } else {
    // An unanswered check gets a report naming the path and is marked unreadable.
    last_ = RecordFileReport{};
    last_.status = kCheckCannotOpen;
    last_.unreadable = true;
    last_.report = "文件" + historyFilePath_ + platform::kPathNoAnswerReason;
  }
  if (last_.valid) {
    checkedFileValid_ = true;
  } else {
    // The status is updated only for an invalid file; a valid check leaves the previous value.
    recordCheckStatus_ = last_.status;
  }
  return last_;
}

bool RecordFileManager::ConfirmSelection() {
  if (checkedFileValid_) return true;
  ui_.MessageBox(kNoValidFile, "确定操作无效", platform::MsgButtons::OkCancel);
  return false;
}

bool RecordFileManager::DeleteCheckedFile() {
  if (!checkedFileValid_) {
    ui_.MessageBox(kNoValidFile, "删除操作无效", platform::MsgButtons::OkCancel);
    return false;
  }
  const std::string question = "确定要删除文件 " + historyFilePath_ + " 吗?";
  // Only an explicit Yes deletes.
  if (ui_.MessageBox(question, "删除文件", platform::MsgButtons::YesNo, platform::MsgIcon::Question) !=
      platform::MsgResult::Yes) {
    return false;
  }
  std::string error;
  if (!platform::RemoveFileDurably(historyFilePath_, error)) {
    ui_.MessageBox("删除文件失败!\r\n" + error, kErrorCaption, platform::MsgButtons::Ok, platform::MsgIcon::Error);
    return false;
  }
  // Nothing checked is left to confirm.
  checkedFileValid_ = false;
  return true;
}

bool RecordFileManager::UpdateUserText(const std::string& utf8Text) {
  if (!checkedFileValid_) {
    ui_.MessageBox(kNoValidFile, "更新说明信息无效", platform::MsgButtons::OkCancel);
    return false;
  }
  // The file's text is GBK: a character it cannot hold is refused, not
  // written as '?'.
  if (const std::string refusal = UnstorableTextMessage("标识信息", utf8Text); !refusal.empty()) {
    ui_.MessageBox(refusal, kUnstorableTextCaption, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    return false;
  }
  std::string error;
  // last_.header is the header from the check; WriteRecordUserText refuses when the file no longer
  // starts with it.
  if (!WriteRecordUserText(historyFilePath_, last_.header, utf8Text, error)) {
    ui_.MessageBox(platform::WriteFailureBoxText("更新标识信息失败!", historyFilePath_, error), kErrorCaption,
                   platform::MsgButtons::Ok, platform::MsgIcon::Error);
    return false;
  }
  return true;
}

std::optional<std::string> RecordFileManager::Repair(std::string& report) {
  report.clear();
  // RepairAllowed decides first; a refusal from RepairRecordFile itself shows the same message.
  if (!RepairAllowed()) {
    ui_.MessageBox(kCannotRepair, kRepairCaption, platform::MsgButtons::OkCancel);
    return std::nullopt;
  }
  const RepairOutcome outcome = RepairRecordFile(historyFilePath_);
  if (outcome.refused) {
    ui_.MessageBox(kCannotRepair, kRepairCaption, platform::MsgButtons::OkCancel);
    return std::nullopt;
  }
  if (!outcome.ok) {
    // The failure text, followed by its cause when there is one.
    report = outcome.report;
    if (!outcome.error.empty()) report += "\r\n" + outcome.error;
    return std::nullopt;
  }
  // Only the copy's file name is returned; the directory is the source's.
  return std::filesystem::path(outcome.copyPath).filename().string();
}

}  // namespace quelvar
