#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "common/LiveConfig.h"
#include "platform/DayTime.h"
#include "platform/GbkText.h"
#include "records/ConfigRecord.h"
#include "records/RecordFile.h"

namespace quelvar::test {

// A fresh directory for one test, removed with everything in it afterwards.
class RecordDir {
 public:
  RecordDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quelvar-records-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~RecordDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  RecordDir(const RecordDir&) = delete;
  RecordDir& operator=(const RecordDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string Str() const { return path_.string(); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.insert(entry.path().filename().string());
    return names;
  }

 private:
  std::filesystem::path path_;
};

// A record pruning cannot delete: immutable (as root, who may delete any
// file), else in a directory without write permission. Undone when it goes.
class UndeletableRecord {
 public:
  UndeletableRecord(std::filesystem::path dir, const std::string& name)
      : dir_(std::move(dir)), path_((dir_ / name).string()) {
    if (::geteuid() == 0) {
      const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
      int flags = 0;
      if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags |= FS_IMMUTABLE_FL;
        immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
      }
      if (fd >= 0) ::close(fd);
    } else {
      std::filesystem::permissions(dir_, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    }
  }
  ~UndeletableRecord() {
    if (immutable_) {
      const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
      int flags = 0;
      if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) ::close(fd);
    }
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  }
  UndeletableRecord(const UndeletableRecord&) = delete;
  UndeletableRecord& operator=(const UndeletableRecord&) = delete;
  // Whether a deletion fails now (as root on a file system without the
  // attribute it would not).
  bool Holds() const { return ::geteuid() != 0 || immutable_; }

 private:
  std::filesystem::path dir_;
  std::string path_;
  bool immutable_ = false;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A record file's header as the bytes of a file hold it (zeros when too short).
inline RecordFileHeader HeaderOf(const std::string& bytes) {
  RecordFileHeader header{};
  if (bytes.size() >= sizeof header) std::memcpy(&header, bytes.data(), sizeof header);
  return header;
}

// A file's comment trailer: its GBK length, then the GBK text.
inline std::string Trailer(const char* utf8) {
  const std::string gbk = platform::Utf8ToGbk(utf8);
  const uint32_t length = static_cast<uint32_t>(gbk.size());
  return std::string(reinterpret_cast<const char*>(&length), 4) + gbk;
}

// 2024-03-05 14:07:09.
inline double SomeStartTime() { return platform::EncodeDayCount({2024, 3, 5, 14, 7, 9, 0}); }

// A configuration record that passes ValidateConfigRecord.
inline ConfigRecord ValidConfig() {
  LiveConfig live;
  live.NumChn = 4;
  ConfigRecord record;
  BuildConfigRecord(live, ConfigBuildExtras{}, record);
  return record;
}

// A record of `blocks` blocks whose sample words all differ from their
// neighbours, so a misplaced block shows.
inline RecordPackage MakePackage(int32_t preBlocks, int32_t blocks, int32_t numSamp, int32_t numChn, double startTime,
                                 std::string comment = {}) {
  // The configuration agrees with the header in what the file checks compare.
  ConfigRecord config = ValidConfig();
  config.NumChn = numChn;
  config.NumSamp = numSamp;
  RecordHeaderValues values;
  values.NumChn = numChn;
  values.NumSamp = numSamp;
  values.Analog_Num = config.Analog_Num;
  values.SW_Num = config.SW_Num;
  values.ADBit = config.ADBit;
  values.PreBlocks = preBlocks;
  values.BlockCount = blocks;
  values.StartTime = startTime;
  RecordPackage package;
  package.header = *MakeRecordFileHeader(values);
  package.config = config;
  package.samples.resize(static_cast<size_t>(blocks) * numSamp * numChn);
  for (size_t i = 0; i < package.samples.size(); ++i) package.samples[i] = static_cast<uint16_t>(i * 7 + 3);
  package.comment = std::move(comment);
  return package;
}

// A record of `blocks` zero blocks under `config`, its header agreeing with
// the configuration in what the file checks compare.
inline RecordPackage PackageUnder(const ConfigRecord& config, int32_t blocks) {
  RecordHeaderValues values;
  values.NumChn = config.NumChn;
  values.NumSamp = config.NumSamp;
  values.Analog_Num = config.Analog_Num;
  values.SW_Num = config.SW_Num;
  values.ADBit = config.ADBit;
  values.Total_Line = config.Total_Line;
  values.MaxMultiFreq = config.MaxMultiFreq;
  values.BlockCount = blocks;
  values.StartTime = SomeStartTime();
  RecordPackage package;
  package.header = *MakeRecordFileHeader(values);
  package.config = config;
  package.samples.assign(static_cast<size_t>(blocks) * config.NumSamp * config.NumChn, 0);
  return package;
}

}  // namespace quelvar::test
