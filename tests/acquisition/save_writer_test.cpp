#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "acquisition/BlockProcessing.h"
#include "acquisition/ContinuousSaving.h"
#include "acquisition/SaveWriter.h"
#include "acquisition/ScheduleSave.h"
#include "platform/GbkText.h"
#include "records/RecordFileCheck.h"
#include "records/record_file_support.h"

namespace quelvar::test {
namespace {

constexpr int32_t kChn = 6, kSamp = 300;

// A fresh directory in memory where the machine has one: the failure sweep
// runs a hundred short runs, each waiting for the disk some thirty times.
class ScratchDir {
 public:
  ScratchDir() {
    const std::filesystem::path shm = "/dev/shm";
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0
                                           ? shm
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "quelvar-save-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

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

template <class Dir>
std::shared_ptr<const ContinuousSaveContent> Content(const Dir& dir) {
  auto content = std::make_shared<ContinuousSaveContent>();
  content->directory = dir.Str();
  content->header.NumChn = kChn;
  content->header.NumSamp = kSamp;
  content->header.Total_Line = 1;
  content->header.Analog_Num = kChn;
  content->header.MaxMultiFreq = 1;
  content->header.ChannelRate = 1000;
  content->header.ADBit = 12;
  content->config = ValidConfig();
  // The configuration agrees with the header, as a run's always does.
  content->config.NumChn = kChn;
  content->config.NumSamp = kSamp;
  content->config.Analog_Num = kChn;
  content->config.SW_Num = 0;
  content->config.ADBit = 12;
  return content;
}

// Block n with its sequence word first; its words differ from every other block's.
void FillBlock(std::vector<uint16_t>& block, int n) {
  block.resize(1 + static_cast<size_t>(kChn) * kSamp);
  block[0] = static_cast<uint16_t>(0xE000 + n);
  for (size_t i = 1; i < block.size(); ++i) block[i] = static_cast<uint16_t>(n * 1000 + i);
}

// The bytes blocks first..first+count-1 leave in a file: without their sequence words.
std::string StoredBlocks(int count, int first = 0) {
  std::string bytes;
  std::vector<uint16_t> block;
  for (int n = first; n < first + count; ++n) {
    FillBlock(block, n);
    bytes.append(reinterpret_cast<const char*>(block.data() + 1), (block.size() - 1) * 2);
  }
  return bytes;
}

// A valid record file holding exactly the blocks its header counts, in
// order from the block `first` its writer was opened at.
bool HoldsCountedBlocksInOrder(const std::string& path, int first) {
  if (!IsValidRecordFile(path)) return false;
  const std::string bytes = ReadBytes(path);
  const std::string data = StoredBlocks(HeaderOf(bytes).BlockCount, first);
  return bytes.size() >= kRecordFileDataOffset + data.size() &&
         bytes.compare(kRecordFileDataOffset, data.size(), data) == 0;
}

struct Outcome {
  std::vector<SaveReport> reports;
  std::map<std::string, std::string> files;  // name -> bytes
};

constexpr uint64_t kRunTag = 1, kScheduleTag = 7;

// A run as the program gives it: a continuous file of five blocks with a
// backup every two blocks, reporting its failures, the data gap set from the
// fourth block; a scheduled file of two blocks with its backup, opened at the
// second block; the block buffer reused for every block, as CurrentBlock is.
constexpr int kRunBlocks = 5, kScheduleFirst = 1, kScheduleBlocks = 2;

Outcome RunThrough(SaveWriter::Mode mode, uint64_t maxPendingBytes = SaveWriter::kMaxPendingBytes,
                   size_t reserved = 0) {
  ScratchDir dir;
  Outcome out;
  {
    ContinuousSave run, scheduled;
    SaveWriter writer(
        mode, [&](const SaveReport& r) { out.reports.push_back(r); }, {}, maxPendingBytes);
    if (reserved > 0) writer.Reserve(1 + size_t{kChn} * kSamp, reserved, 2);
    const auto content = Content(dir);
    writer.Open(run, content, "run.dat", "run.bak", 2, SomeStartTime(), kRunTag);
    std::vector<uint16_t> current;
    for (int n = 0; n < kRunBlocks; ++n) {
      FillBlock(current, n);
      PendingBlock block(writer, current);
      writer.Append(run, block, kChn, kSamp, n >= 3, true);
      if (n == kScheduleFirst) writer.Open(scheduled, content, "s.dat", "s-BAK.dat", 2, SomeStartTime(), kScheduleTag);
      if (n >= kScheduleFirst && n < kScheduleFirst + kScheduleBlocks) {
        writer.Append(scheduled, block, kChn, kSamp, std::nullopt, false);
      }
      if (n == kScheduleFirst + kScheduleBlocks - 1) writer.Close(scheduled);
    }
    writer.Close(run);
    writer.Drain();
  }
  for (const std::string& name : dir.Names()) out.files[name] = ReadBytes(dir.File(name));
  return out;
}

// Reports compared whole but for their reasons, which name each run's own
// directory; every report must carry one.
std::vector<SaveReport> WithoutReasons(std::vector<SaveReport> reports) {
  for (SaveReport& r : reports) {
    EXPECT_FALSE(r.reason.empty());
    r.reason.clear();
  }
  return reports;
}

TEST(SaveWriterOrder, WritesTheFilesByteForByteAsTheyWereWrittenInline) {
  const Outcome inlined = RunThrough(SaveWriter::Mode::Inline);
  ASSERT_TRUE(inlined.reports.empty());
  ASSERT_EQ(inlined.files.size(), 4u);
  const std::string run = inlined.files.at("run.dat");
  EXPECT_EQ(HeaderOf(run).BlockCount, kRunBlocks);
  EXPECT_EQ(HeaderOf(run).DataGap, 1);
  EXPECT_EQ(run.substr(kRecordFileDataOffset), StoredBlocks(kRunBlocks) + Trailer(kContinuousSaveComment));
  EXPECT_EQ(inlined.files.at("s-BAK.dat").substr(kRecordFileDataOffset),
            StoredBlocks(kScheduleBlocks, kScheduleFirst) + Trailer(kContinuousBackupComment));

  // However few blocks may wait, however often the caller has to wait, and
  // with the copies made before the run.
  for (const auto& [bound, reserved] :
       {std::pair{SaveWriter::kMaxPendingBytes, size_t{0}}, std::pair{uint64_t{1}, size_t{0}},
        std::pair{SaveWriter::kMaxPendingBytes, size_t{3}}}) {
    SCOPED_TRACE(std::to_string(bound) + " bytes may wait, " + std::to_string(reserved) + " copies reserved");
    const Outcome threaded = RunThrough(SaveWriter::Mode::Threaded, bound, reserved);
    EXPECT_EQ(threaded.reports, inlined.reports);
    EXPECT_EQ(threaded.files, inlined.files);
  }
}

// The copies of a run are made before it, within the bound on what may wait,
// and given back when the run is drained.
TEST(SaveWriterReserve, MakesTheRunsCopiesBeforehandAndGivesThemBackAtTheEnd) {
  const struct {
    size_t count;
    uint64_t maxPendingBytes;
    size_t expected;
  } cases[] = {{6, SaveWriter::kMaxPendingBytes, 6}, {50, 4096, 2}, {0, SaveWriter::kMaxPendingBytes, 0}};
  for (const auto& c : cases) {
    SaveWriter writer(SaveWriter::Mode::Threaded, {}, {}, c.maxPendingBytes);
    writer.Reserve(1000, c.count, 0);
    EXPECT_EQ(writer.SlabCount(), c.expected) << c.count;
    writer.Drain();
    EXPECT_EQ(writer.SlabCount(), 0u) << c.count;
  }
  SaveWriter inlined(SaveWriter::Mode::Inline, {});
  inlined.Reserve(1000, 6, 2);
  EXPECT_EQ(inlined.SlabCount(), 0u);  // nothing is copied without a thread
}

TEST(SaveWriterReserve, KeepsThreeSecondsOfBlocksAtLeastFour) {
  EXPECT_EQ(SaveWriter::ReservedSlabsFor(0.0), 4u);
  EXPECT_EQ(SaveWriter::ReservedSlabsFor(0.5), 4u);
  EXPECT_EQ(SaveWriter::ReservedSlabsFor(10.0), 30u);
  EXPECT_EQ(SaveWriter::ReservedSlabsFor(40.0), 120u);
  EXPECT_EQ(SaveWriter::ReservedSlabsFor(std::numeric_limits<double>::infinity()), 4u);
}

TEST(SaveWriterFailure, AFailureAtEachFileOperationIsReportedAsInlineAndLeavesAValidFile) {
  int steps = 0;
  for (int64_t n = 1;; ++n) {
    SCOPED_TRACE("operation " + std::to_string(n) + " fails");
    SetWriteFaultForTesting(n);
    const Outcome inlined = RunThrough(SaveWriter::Mode::Inline);
    if (WriteFaultCountdownForTesting() != 0) break;  // the run has fewer operations
    SetWriteFaultForTesting(n);
    const Outcome threaded = RunThrough(SaveWriter::Mode::Threaded);
    ASSERT_EQ(WriteFaultCountdownForTesting(), 0);
    ++steps;

    EXPECT_EQ(WithoutReasons(threaded.reports), WithoutReasons(inlined.reports));
    EXPECT_EQ(threaded.files, inlined.files);
    // One report at most for the failing file; the scheduled file's append
    // failures are not asked for.
    EXPECT_LE(threaded.reports.size(), 1u);

    // Every file opened keeps a valid record file with the run's first blocks.
    const auto opened = [&](uint64_t tag) {
      for (const SaveReport& r : threaded.reports) {
        if (r.kind == SaveReport::Kind::OpenFailed && r.tag == tag) return false;
      }
      return true;
    };
    for (const auto& [tag, file, backup, first] : {std::tuple{kRunTag, "run.dat", "run.bak", 0},
                                                   std::tuple{kScheduleTag, "s.dat", "s-BAK.dat", kScheduleFirst}}) {
      if (!opened(tag)) continue;
      ScratchDir dir;
      bool anyValid = false;
      // Before a block is counted no file is a record to show; each is then
      // a well-formed container counting none.
      bool noneCounted = true;
      for (const char* name : {file, backup}) {
        const auto it = threaded.files.find(name);
        if (it == threaded.files.end()) continue;
        WriteBytes(dir.File(name), it->second);
        auto config = std::make_unique<ConfigRecord>();
        const RecordInspection in = InspectRecordFile(dir.File(name), *config);
        if (in.verdict == RecordVerdict::Valid) {
          anyValid = true;
          EXPECT_TRUE(HoldsCountedBlocksInOrder(dir.File(name), first)) << name;
        }
        const bool countsNone = in.headerRead && in.header.BlockCount == 0 && in.header.DataBytes == 0 &&
                                (in.verdict == RecordVerdict::HeaderFormat || in.verdict == RecordVerdict::Length);
        if (!countsNone) noneCounted = false;
      }
      EXPECT_TRUE(anyValid || noneCounted) << file;
    }
  }
  SetWriteFaultForTesting(0);
  EXPECT_GT(steps, 30);  // the whole run was gone through
}

TEST(SaveWriterReports, ComeBackInTheOrderOfTheFailingCommandsOnlyWhenDelivered) {
  RecordDir dir;
  ContinuousSave a, b;
  std::vector<SaveReport> delivered;
  std::mutex mutex;
  std::condition_variable woken;
  int wakes = 0;
  SaveWriter writer(
      SaveWriter::Mode::Threaded, [&](const SaveReport& r) { delivered.push_back(r); },
      [&] {
        std::lock_guard lock(mutex);
        ++wakes;
        woken.notify_all();
      });
  ASSERT_TRUE(writer.Threaded());
  const auto content = Content(dir);
  auto elsewhere = std::make_shared<ContinuousSaveContent>(*content);
  elsewhere->directory = dir.File("missing");
  writer.Open(a, content, "a.dat", "", 1, 0, 1);
  writer.Open(b, content, "b.dat", "", 1, 0, 2);
  std::vector<uint16_t> good, other(1 + 3 * kSamp);
  FillBlock(good, 0);
  {
    PendingBlock block(writer, good);
    writer.Append(a, block, kChn, kSamp, std::nullopt, true);
  }
  {
    PendingBlock block(writer, other);  // a block of another layout fails the saver
    writer.Append(b, block, 3, kSamp, std::nullopt, true);
    writer.Append(a, block, 3, kSamp, std::nullopt, true);
    writer.Append(a, block, 3, kSamp, std::nullopt, true);  // not offered: said once
  }
  ContinuousSave c;
  writer.Open(c, elsewhere, "c.dat", "", 1, 0, 9);

  {
    std::unique_lock lock(mutex);
    woken.wait(lock, [&] { return wakes == 3; });
  }
  EXPECT_TRUE(delivered.empty()) << "reports are handed over only by DeliverReports";
  writer.DeliverReports();
  const auto withoutReasons = [&] { return WithoutReasons(delivered); };
  const std::vector<SaveReport> expected{{SaveReport::Kind::AppendFailed, 0, 0, ""},
                                         {SaveReport::Kind::AppendFailed, 0, 1, ""},
                                         {SaveReport::Kind::OpenFailed, 9, 0, ""}};
  EXPECT_EQ(withoutReasons(), expected);
  writer.Drain();
  EXPECT_EQ(withoutReasons(), expected);
  EXPECT_EQ(wakes, 3);
}

TEST(SaveWriterDrain, TheFilesAreCompleteOnceDrainedOrOnceTheWriterIsGone) {
  for (const bool drain : {true, false}) {
    SCOPED_TRACE(drain ? "drained" : "destroyed");
    RecordDir dir;
    ContinuousSave saver;
    {
      SaveWriter writer(SaveWriter::Mode::Threaded, {});
      writer.Open(saver, Content(dir), "run.dat", "run.bak", 3, 0, 1);
      std::vector<uint16_t> current;
      for (int n = 0; n < 5; ++n) {
        FillBlock(current, n);
        PendingBlock block(writer, current);
        writer.Append(saver, block, kChn, kSamp, false, true);
      }
      if (drain) {
        writer.Drain();
        // Drained, the saver is the caller's again: the stop closes it itself.
        EXPECT_EQ(saver.BlocksWritten(), 5);
        EXPECT_EQ(CloseContinuousSaving(saver), "连续存盘成功完成！");
      } else {
        writer.Close(saver);
      }
    }
    for (const auto& [name, comment] :
         {std::pair{"run.dat", kContinuousSaveComment}, std::pair{"run.bak", kContinuousBackupComment}}) {
      const std::string bytes = ReadBytes(dir.File(name));
      EXPECT_EQ(HeaderOf(bytes).BlockCount, 5) << name;
      EXPECT_EQ(bytes.substr(kRecordFileDataOffset), StoredBlocks(5) + Trailer(comment)) << name;
    }
  }
}

TEST(ScheduledSavingThroughTheWriter, AFileThatCannotBeCreatedFreesItsSlotWhenItsReportArrives) {
  RecordDir dir;
  AppState state;
  state.config.NumChn = kChn;
  state.config.NumSamp = kSamp;
  state.config.ChannelRate = 1000;
  state.config.NumScheduleSave = 1;
  ScheduleEntry& e = state.config.ScheduleTable[0];
  e.Type = 2;  // periodic, every second
  e.Hour = 0;
  e.Minute = 0;
  e.Second = 1;
  state.acq.Schedules.States[0].BlockLimit = 100;
  state.acq.Schedules.States[0].BackupBlocks = 2;
  ScheduleSaveObj schedules;
  std::vector<std::string> log;
  std::vector<std::string> status;
  SaveWriter writer(SaveWriter::Mode::Threaded, [&](const SaveReport& r) {
    HandleSaveReport(
        r, [&](const std::string& line) { log.push_back(line); },
        [&](const std::string& text) { status.push_back(text); }, &schedules);
  });
  const double t0 = SomeStartTime(), second = 1.0 / 86400;
  schedules.CheckSchedules(state, t0, dir.File("missing"), writer);  // starts the period
  schedules.CheckSchedules(state, t0 + 1.5 * second, dir.File("missing"), writer);
  EXPECT_EQ(schedules.Slot(0).Active, 1);  // taken until the writer says otherwise
  writer.Drain();
  EXPECT_EQ(schedules.Slot(0).Active, 0);
  // Mended: said nowhere. The status bar and the run log say it, the
  // saver's reason naming the file.
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(status[0].rfind("错误：定时记录文件无法建立！", 0), 0u) << status[0];
  EXPECT_NE(status[0].find(dir.File("missing")), std::string::npos) << status[0];
  EXPECT_EQ(log, std::vector<std::string>{"\r\n" + status[0].substr(std::string("错误：").size())});

  // A report that comes after its slot was closed and taken again leaves the new file alone.
  schedules.CheckSchedules(state, t0 + 2.5 * second, dir.Str(), writer);
  ASSERT_EQ(schedules.Slot(0).Active, 1);
  const uint64_t tag = schedules.Slot(0).OpenTag;
  writer.Drain();
  ASSERT_EQ(schedules.Slot(0).Active, 1);
  schedules.OpenRefused(tag - 1);
  EXPECT_EQ(schedules.Slot(0).Active, 1);
  schedules.CloseAll(writer);
  writer.Drain();
  EXPECT_EQ(dir.Names().size(), 1u);
}

// Mended: a scheduled file that failed while written (a full disk) lost the
// rest of its recording without a word. The first failure is said once in
// the status bar and the run log, naming the file; later blocks are not
// offered.
TEST(ScheduledSavingThroughTheWriter, MendedAScheduledFileThatFailsWhileWrittenIsSaidOnce) {
  RecordDir dir;
  AppState state;
  state.config.NumChn = kChn;
  state.config.NumSamp = kSamp;
  state.config.ChannelRate = 1000;
  state.config.NumScheduleSave = 1;
  ScheduleEntry& e = state.config.ScheduleTable[0];
  e.Type = 2;  // periodic, every second
  e.Second = 1;
  state.acq.Schedules.States[0].BlockLimit = 100;
  ScheduleSaveObj schedules;
  std::vector<std::string> log;
  std::vector<std::string> status;
  SaveWriter writer(SaveWriter::Mode::Inline, [&](const SaveReport& r) {
    HandleSaveReport(
        r, [&](const std::string& line) { log.push_back(line); },
        [&](const std::string& text) { status.push_back(text); }, &schedules);
  });
  const double t0 = SomeStartTime(), second = 1.0 / 86400;
  schedules.CheckSchedules(state, t0, dir.Str(), writer);
  schedules.CheckSchedules(state, t0 + 1.5 * second, dir.Str(), writer);
  ASSERT_EQ(schedules.Slot(0).Active, 1);
  const std::vector<uint16_t> block(1 + kChn * kSamp, 7);
  SetWriteFaultForTesting(1);
  for (int i = 0; i < 3; ++i) {
    PendingBlock pending(writer, block);
    schedules.SaveBlock(pending, kChn, kSamp, writer);
  }
  SetWriteFaultForTesting(0);
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(status[0].rfind("错误：定时记录写入失败！", 0), 0u) << status[0];
  EXPECT_NE(status[0].find(std::strerror(EIO)), std::string::npos) << status[0];
  EXPECT_NE(status[0].find(dir.Str()), std::string::npos) << status[0];
  EXPECT_EQ(log, std::vector<std::string>{"\r\n" + status[0].substr(std::string("错误：").size())});
  schedules.CloseAll(writer);
}

}  // namespace
}  // namespace quelvar::test

namespace quelvar::test {
namespace {

// Stands for a stalled disk: the writer's thread waits before each command
// until the test lets one more through, and counts the commands that came.
class CommandGate {
 public:
  explicit CommandGate(int permits) : permits_(permits) {}
  void Arrive() {
    std::unique_lock lock(mutex_);
    ++arrived_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return permits_ > 0; });
    --permits_;
  }
  void Let(int commands) {
    std::lock_guard lock(mutex_);
    permits_ += commands;
    changed_.notify_all();
  }
  void Stop() {
    std::lock_guard lock(mutex_);
    permits_ = 0;
  }
  void WaitArrived(int commands) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return arrived_ >= commands; });
  }
  int Arrived() {
    std::lock_guard lock(mutex_);
    return arrived_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int permits_ = 0;
  int arrived_ = 0;
};

constexpr size_t kBlockWords = 1 + size_t{kChn} * kSamp;
// A bound of exactly four blocks' copies.
constexpr uint64_t kFourBlocks = 4 * (kBlockWords * sizeof(uint16_t) + sizeof(SaveSlab) + 64);
constexpr int kOpenAll = 1 << 20;

void AppendBlock(SaveWriter& writer, ContinuousSave& saver, int n) {
  std::vector<uint16_t> current;
  FillBlock(current, n);
  PendingBlock block(writer, current);
  writer.Append(saver, block, kChn, kSamp, false, true);
}

// The caller never waits for a held thread: at the bound its intake is held,
// and taken up again once half the blocks waiting are written; every block
// reaches the file in order.
TEST(SaveWriterIntakeHold, HoldsAtTheBoundResumesAtHalfAndLosesNothingWhileTheCallerNeverWaits) {
  RecordDir dir;
  ContinuousSave saver;
  CommandGate gate(1);  // the open only
  {
    SaveWriter writer(SaveWriter::Mode::Threaded, {}, {}, kFourBlocks);
    writer.SetBeforeCommand([&] { gate.Arrive(); });
    writer.Open(saver, Content(dir), "run.dat", "", 0, 0, 1);
    std::vector<bool> heldAfter;
    for (int n = 0; n < 6; ++n) {
      AppendBlock(writer, saver, n);
      heldAfter.push_back(writer.IntakeHeld());
    }
    // Four blocks waiting hold the intake; the ones taken after still get a copy.
    EXPECT_EQ(heldAfter, (std::vector<bool>{false, false, false, true, true, true}));
    gate.WaitArrived(2);                                                  // the open done, block 0 at the gate
    const std::vector<bool> expected = {true, true, true, false, false};  // 5, 4, 3, 2, 1 waiting
    for (size_t written = 1; written <= expected.size(); ++written) {
      gate.Let(1);
      gate.WaitArrived(2 + static_cast<int>(written));
      EXPECT_EQ(writer.IntakeHeld(), expected[written - 1]) << written << " written";
    }
    gate.Let(kOpenAll);
    writer.Drain();
    EXPECT_FALSE(writer.IntakeHeld());
    EXPECT_EQ(CloseContinuousSaving(saver), "连续存盘成功完成！");
  }
  const std::string bytes = ReadBytes(dir.File("run.dat"));
  EXPECT_EQ(HeaderOf(bytes).BlockCount, 6);
  EXPECT_TRUE(HoldsCountedBlocksInOrder(dir.File("run.dat"), 0));
}

// The program's end: a wait with a deadline comes back while the thread is
// held, the blocks not written are dropped and counted, and the close still
// runs, leaving a valid file of the blocks written.
TEST(SaveWriterBoundedDrain, ReturnsWhileTheThreadIsHeldAndTheDroppedBlocksLeaveAValidFile) {
  for (const bool backup : {false, true}) {
    SCOPED_TRACE(backup ? "with a backup" : "without a backup");
    RecordDir dir;
    ContinuousSave saver;
    CommandGate gate(kOpenAll);
    {
      SaveWriter writer(SaveWriter::Mode::Threaded, {}, {}, kFourBlocks);
      writer.SetBeforeCommand([&] { gate.Arrive(); });
      writer.Open(saver, Content(dir), "run.dat", backup ? "run.bak" : "", 1, 0, 1);
      AppendBlock(writer, saver, 0);
      AppendBlock(writer, saver, 1);
      writer.Drain();
      const int arrived = gate.Arrived();
      gate.Stop();
      for (int n = 2; n < 7; ++n) AppendBlock(writer, saver, n);
      gate.WaitArrived(arrived + 1);  // block 2 taken by the thread, held
      EXPECT_FALSE(writer.DrainUntil(std::chrono::steady_clock::now()));
      EXPECT_FALSE(writer.Idle());
      writer.Close(saver);
      EXPECT_EQ(writer.DropPendingBlocks(), 5);
      EXPECT_FALSE(writer.IntakeHeld());  // the dropped blocks' copies are free
      gate.Let(kOpenAll);
      writer.Drain();
      EXPECT_FALSE(saver.IsOpen());
    }
    EXPECT_EQ(HeaderOf(ReadBytes(dir.File("run.dat"))).BlockCount, 2);
    EXPECT_TRUE(HoldsCountedBlocksInOrder(dir.File("run.dat"), 0));
    if (backup) {
      EXPECT_TRUE(HoldsCountedBlocksInOrder(dir.File("run.bak"), 0));
    }
  }
}

// A stop that must not wait: the close's outcome and a mark after it come
// back as reports, in order, once the held thread has carried them out; the
// program's end drops the blocks waiting but keeps the close and the mark.
TEST(SaveWriterStopReports, TheClosesOutcomeAndTheMarkComeBackInOrderAndSurviveTheEndsDropping) {
  for (const bool ending : {false, true}) {
    SCOPED_TRACE(ending ? "the program's end" : "a stop");
    RecordDir dir;
    ContinuousSave saver;
    CommandGate gate(kOpenAll);
    std::vector<SaveReport> reports;
    {
      SaveWriter writer(
          SaveWriter::Mode::Threaded, [&](const SaveReport& r) { reports.push_back(r); }, {}, kFourBlocks);
      writer.SetBeforeCommand([&] { gate.Arrive(); });
      writer.Open(saver, Content(dir), "run.dat", "", 1, 0, 1);
      AppendBlock(writer, saver, 0);
      writer.Drain();
      const int arrived = gate.Arrived();
      gate.Stop();
      AppendBlock(writer, saver, 1);
      gate.WaitArrived(arrived + 1);  // block 1 taken by the thread, held
      AppendBlock(writer, saver, 2);
      writer.Close(saver, 7);
      writer.Mark(8);
      EXPECT_FALSE(writer.Idle());
      if (ending) {
        EXPECT_EQ(writer.DropPendingBlocks(), 2);
      }
      writer.DeliverReports();
      EXPECT_TRUE(reports.empty());  // nothing carried out yet, nothing waited for
      gate.Let(kOpenAll);
      writer.Drain();
    }
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].kind, SaveReport::Kind::Closed);
    EXPECT_EQ(reports[0].tag, 7u);
    EXPECT_TRUE(reports[0].ok);
    EXPECT_EQ(reports[0].blocksWritten, ending ? 1 : 3);
    EXPECT_EQ(reports[1].kind, SaveReport::Kind::Reached);
    EXPECT_EQ(reports[1].tag, 8u);
    EXPECT_EQ(HeaderOf(ReadBytes(dir.File("run.dat"))).BlockCount, ending ? 1 : 3);
  }
}

// A start waits a moment for its file's open: the wait ends at its deadline
// while the thread is held, and delivers nothing once the thread is done:
// the open's refusal is the caller's to deliver.
TEST(SaveWriterWaitIdle, EndsAtItsDeadlineWhileHeldAndLeavesTheReportsToTheCaller) {
  RecordDir dir;
  std::filesystem::create_directory(dir.File("run.dat"));  // a directory where the file should go
  ContinuousSave saver;
  CommandGate gate(0);
  std::vector<SaveReport> reports;
  SaveWriter writer(
      SaveWriter::Mode::Threaded, [&](const SaveReport& r) { reports.push_back(r); }, {}, kFourBlocks);
  writer.SetBeforeCommand([&] { gate.Arrive(); });
  writer.Open(saver, Content(dir), "run.dat", "", 0, 0, 5);
  gate.WaitArrived(1);  // the thread holds the open
  EXPECT_FALSE(writer.WaitIdleUntil(std::chrono::steady_clock::now()));
  EXPECT_FALSE(writer.Idle());
  gate.Let(kOpenAll);
  EXPECT_TRUE(writer.WaitIdleUntil(std::chrono::steady_clock::now() + std::chrono::hours(1)));
  EXPECT_TRUE(reports.empty());
  writer.DeliverReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, SaveReport::Kind::OpenFailed);
  EXPECT_EQ(reports[0].tag, 5u);
  EXPECT_NE(reports[0].reason.find(dir.File("run.dat")), std::string::npos) << reports[0].reason;
}

}  // namespace
}  // namespace quelvar::test
