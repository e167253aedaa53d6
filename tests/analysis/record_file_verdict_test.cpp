// Every reader of record files gives a file the same verdict: the replay
// choice and the replay start, the record-file manager, the history open and
// the plain file checks all take it from InspectRecordFile.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "acquisition/ReplayFileForTest.h"
#include "acquisition/VirtualAdFile.h"
#include "analysis/HistoryOpen.h"
#include "analysis/RecordFileManager.h"
#include "records/RecordFile.h"
#include "records/RecordFileCheck.h"
#include "records/record_file_support.h"
#include "setup/ConfADSettings.h"

namespace quelvar {
namespace {

using test::ReadBytes;
using test::RecordDir;
using test::WriteBytes;

template <typename T>
void VerdictPut(std::string& bytes, size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

constexpr int32_t kBlocks = 3;

// A record file as the program writes one, replayable under the
// configuration it lends.
std::string IntactFile(const char* comment = "abc") {
  RecordPackage package = test::ReplayablePackage(kBlocks);
  for (size_t i = 0; i < package.samples.size(); ++i) package.samples[i] = static_cast<uint16_t>(i * 7 + 3);
  package.comment = comment;
  RecordDir dir;
  const std::string path = dir.File("F1.DAT");
  const WriteResult written = WriteRecordFileAs(path, package);
  EXPECT_TRUE(written.ok) << written.error;
  return ReadBytes(path);
}

// A file of an older format: an 88-byte header with "QV" at 0 and the
// sample bytes at 52, the samples, a configuration block, the comment.
std::string VerdictOldFile(size_t blockBytes) {
  std::string bytes(88, '\0');
  bytes[0] = 'Q';
  bytes[1] = 'V';
  VerdictPut<int32_t>(bytes, 52, 600);
  bytes.append(600, '\x11');
  ConfigRecord config;
  BuildConfigRecord(LiveConfig{}, ConfigBuildExtras{}, config);
  bytes.append(reinterpret_cast<const char*>(&config), blockBytes);
  const uint32_t n = 3;
  bytes.append(reinterpret_cast<const char*>(&n), 4);
  return bytes + "old";
}

const RecordFileHeader& HeaderIn(const std::string& bytes) {
  return *reinterpret_cast<const RecordFileHeader*>(bytes.data());
}
size_t DataBytesOf(const std::string& bytes) { return static_cast<size_t>(HeaderIn(bytes).DataBytes); }
size_t CommentAt(const std::string& bytes) { return kRecordFileDataOffset + DataBytesOf(bytes); }

struct DamagedFile {
  const char* name;
  std::function<std::string()> bytes;
  RecordVerdict verdict;
  const char* replayText;  // the replay start's status text when refused
  const char* formatName;  // the manager's name for a refused file
};

constexpr const char* kBadFormat = "虚拟AD板所需波形文件格式不对!";
constexpr const char* kBadSize = "虚拟AD板所需波形文件大小不对!";

std::string Changed(const std::function<void(std::string&)>& change) {
  std::string b = IntactFile();
  change(b);
  return b;
}

TEST(RecordFileVerdict, EveryReaderGivesADamagedFileTheSameVerdict) {
  using V = RecordVerdict;
  const DamagedFile cases[] = {
      {"as written", [] { return IntactFile(); }, V::Valid, nullptr, nullptr},
      {"without a comment length word", [] { return Changed([](std::string& b) { b.resize(CommentAt(b)); }); },
       V::Valid, nullptr, nullptr},
      {"with a comment of length 0", [] { return IntactFile(""); }, V::Valid, nullptr, nullptr},
      // Mended: the replay choice took this file and lent its configuration;
      // the replay start and the manager then refused it.
      {"header's AD bits disagree with the configuration",
       [] { return Changed([](std::string& b) { VerdictPut<int32_t>(b, 40, 14); }); }, V::Configuration, kBadFormat,
       "未知格式"},
      {"header's analog count disagrees with the configuration",
       [] { return Changed([](std::string& b) { VerdictPut<int32_t>(b, 20, 1); }); }, V::Configuration, kBadFormat,
       "未知格式"},
      // Mended: the replay choice passed these block counts, which the
      // manager rates an unknown format.
      {"BlockCount 0", [] { return Changed([](std::string& b) { VerdictPut<int32_t>(b, 64, 0); }); }, V::HeaderFormat,
       kBadSize, "未知格式"},
      {"BlockCount 0x7fffffff", [] { return Changed([](std::string& b) { VerdictPut<int32_t>(b, 64, INT32_MAX); }); },
       V::HeaderFormat, kBadSize, "未知格式"},
      {"BlockCount -1", [] { return Changed([](std::string& b) { VerdictPut<int32_t>(b, 64, -1); }); }, V::HeaderFormat,
       kBadSize, "未知格式"},
      {"DataBytes negative", [] { return Changed([](std::string& b) { VerdictPut<int32_t>(b, 68, -4); }); },
       V::HeaderFormat, kBadSize, "未知格式"},
      {"a continuous save killed before its header counted a block",
       [] {
         return Changed([](std::string& b) {
           VerdictPut<int32_t>(b, 64, 0);
           VerdictPut<int32_t>(b, 68, 0);
         });
       },
       V::Length, kBadSize, "文件尺寸不匹配"},
      {"cut inside the samples", [] { return Changed([](std::string& b) { b.resize(CommentAt(b) - 7); }); }, V::Length,
       kBadSize, "文件尺寸不匹配"},
      {"cut inside the comment length word", [] { return Changed([](std::string& b) { b.resize(CommentAt(b) + 2); }); },
       V::Length, kBadSize, "文件尺寸不匹配"},
      {"cut inside the comment", [] { return Changed([](std::string& b) { b.pop_back(); }); }, V::Length, kBadSize,
       "文件尺寸不匹配"},
      {"one byte long", [] { return Changed([](std::string& b) { b.push_back('\0'); }); }, V::Length, kBadSize,
       "文件尺寸不匹配"},
      {"comment length negative",
       [] { return Changed([](std::string& b) { VerdictPut<int32_t>(b, CommentAt(b), -1); }); }, V::Length, kBadSize,
       "文件尺寸不匹配"},
      {"HeaderSize 103", [] { return Changed([](std::string& b) { VerdictPut<uint32_t>(b, 0, 103); }); }, V::Length,
       kBadSize, "文件尺寸不匹配"},
      {"cut inside the configuration", [] { return Changed([](std::string& b) { b.resize(104 + 1000); }); },
       V::Configuration, kBadFormat, "未知格式"},
      {"configuration rejected", [] { return Changed([](std::string& b) { VerdictPut<uint32_t>(b, 104, 40727); }); },
       V::Configuration, kBadFormat, "未知格式"},
      {"cut inside the header", [] { return Changed([](std::string& b) { b.resize(50); }); }, V::WrongTag, kBadSize,
       "未知格式"},
      {"empty", [] { return std::string(); }, V::WrongTag, kBadSize, "未知格式"},
      {"tag QX", [] { return Changed([](std::string& b) { b[9] = 'X'; }); }, V::WrongTag, kBadFormat, "未知格式"},
      {"the first older format", [] { return VerdictOldFile(kOld1ConfigBytes); }, V::WrongTag, kBadFormat,
       "版本V0的旧文件"},
      {"the second older format", [] { return VerdictOldFile(kOld2ConfigBytes); }, V::WrongTag, kBadFormat,
       "版本V1的旧文件"},
  };
  // The configuration a replay of the intact file starts under.
  const LiveConfig own;
  RecordDir dir;
  const std::string intact = dir.File("intact.DAT");
  WriteBytes(intact, IntactFile());
  auto lent = std::make_unique<ConfigRecord>();
  ASSERT_TRUE(ReadRecordConfig(intact, *lent));
  const LiveConfig replayConfig = ReplayStartConfig(*lent, own);

  for (const DamagedFile& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("F2.DAT");
    WriteBytes(path, c.bytes());
    const bool valid = c.verdict == RecordVerdict::Valid;
    auto config = std::make_unique<ConfigRecord>();
    EXPECT_EQ(InspectRecordFile(path, *config).verdict, c.verdict);
    EXPECT_EQ(IsValidRecordFile(path), valid);
    EXPECT_EQ(ReadRecordConfig(path, *config), valid);

    const RecordFileReport report = CheckRecordFileReport(path, "F2.DAT");
    EXPECT_EQ(report.status, static_cast<int32_t>(c.verdict));
    EXPECT_EQ(report.valid, valid);
    if (!valid) {
      EXPECT_NE(report.report.find(std::string("不可用(") + c.formatName + ")"), std::string::npos) << report.report;
    }

    OpenedRecordFile opened;
    EXPECT_EQ(ReadRecordForHistory(RecordOpenChoice{path}, opened),
              valid ? RecordOpenStatus::Ok : RecordOpenStatus::NotARecord);

    LiveConfig chooser;
    EXPECT_EQ(ChooseReplayFile(path, chooser), valid);
    VirtualAdReplay replay;
    std::string status;
    EXPECT_EQ(OpenVirtualAdFile(path, replayConfig, replay, status), valid);
    if (!valid) {
      EXPECT_EQ(status, c.replayText);
    }
    CloseVirtualAdFile(replay);
  }
}

TEST(RecordFileVerdict, AMissingFileCannotBeOpenedByAnyReader) {
  RecordDir dir;
  const std::string path = dir.File("missing.DAT");
  auto config = std::make_unique<ConfigRecord>();
  EXPECT_EQ(InspectRecordFile(path, *config).verdict, RecordVerdict::CannotOpen);
  EXPECT_EQ(CheckRecordFileReport(path, "missing.DAT").status, kCheckCannotOpen);
  OpenedRecordFile opened;
  EXPECT_EQ(ReadRecordForHistory(RecordOpenChoice{path}, opened), RecordOpenStatus::CannotOpen);
  LiveConfig live;
  EXPECT_FALSE(ChooseReplayFile(path, live));
  VirtualAdReplay replay;
  std::string status;
  EXPECT_FALSE(OpenVirtualAdFile(path, live, replay, status));
  EXPECT_EQ(status, "虚拟AD板所需波形文件不存在!");
}

// The replay choice refuses what the replay start would: a file whose header
// does not fit the layout its own configuration gives, which the manager
// (which knows no layout in force) may still accept.
TEST(RecordFileVerdict, TheReplayChoiceRefusesAFileTheReplayStartWouldRefuse) {
  RecordDir dir;
  const std::string path = dir.File("F3.DAT");
  std::string bytes = IntactFile();
  VerdictPut<int32_t>(bytes, 32, 2);  // MaxMultiFreq: the channels are sampled once a row
  WriteBytes(path, bytes);
  auto config = std::make_unique<ConfigRecord>();
  ASSERT_TRUE(ReadRecordConfig(path, *config));
  LiveConfig chooser;
  EXPECT_FALSE(ChooseReplayFile(path, chooser));
  VirtualAdReplay replay;
  std::string status;
  EXPECT_FALSE(OpenVirtualAdFile(path, ReplayStartConfig(*config, LiveConfig{}), replay, status));
  EXPECT_EQ(status, kBadFormat);
}

}  // namespace
}  // namespace quelvar
