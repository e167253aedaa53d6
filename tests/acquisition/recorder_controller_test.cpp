#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ThreadGateForTest.h"
#include "acquisition/BlockIntake.h"
#include "acquisition/ChannelLayout.h"
#include "acquisition/CompressedTailCheck.h"
#include "acquisition/ContinuousSaving.h"
#include "acquisition/PrepareStart.h"
#include "acquisition/RecorderController.h"
#include "acquisition/RecorderPortForTest.h"
#include "acquisition/SavePathChoice.h"
#include "acquisition/SaveWriter.h"
#include "acquisition/SmallRecordingForTest.h"
#include "common/write_failure_expect.h"
#include "platform/DayTime.h"
#include "platform/ScriptedUiHost.h"
#include "records/RecordFile.h"
#include "records/RecordFileCheck.h"
#include "records/record_file_support.h"

namespace {

using namespace quelvar;
using test::FakeNetworkBlocks;
using test::FakeRecorderPort;
namespace fs = std::filesystem;

std::vector<fs::path> RecordFilesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.path().extension() == ".DAT") files.push_back(e.path());
  }
  return files;
}

// A card driver whose blocks the test queues: each carries the next
// sequence word and a flat signal. One at a time (the entries are plain
// functions).
struct FakeCard {
  int initialResult = 1;
  int startResult = 1;
  int pending = 0;  // blocks waiting in the driver
  uint16_t nextSequence = 0;
  size_t blockWords = 0;  // sequence word included
  std::vector<std::string> calls;
  platform::DriverNotifyTarget* registered = nullptr;
};
FakeCard* g_card = nullptr;

int32_t CardInitial(uint32_t, uint32_t, uint32_t, uint32_t) {
  g_card->calls.push_back("Initial");
  return g_card->initialResult;
}
int32_t CardStartIntr(uint32_t numBuf, uint32_t rows, uint32_t, uint32_t numChn, uint32_t, uint32_t, uint32_t) {
  g_card->calls.push_back("StartIntr " + std::to_string(numBuf) + " " + std::to_string(rows) + " " +
                          std::to_string(numChn));
  return g_card->startResult;
}
int32_t CardStartSnapshot(uint32_t, uint32_t samples, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
  g_card->calls.push_back("StartSnapshot " + std::to_string(samples));
  return g_card->startResult;
}
int32_t CardRegisterNotify(int32_t, platform::DriverNotifyTarget* target, uint32_t, uint32_t, int32_t) {
  g_card->calls.push_back(target != nullptr ? "RegisterNotify" : "RegisterNotify none");
  g_card->registered = target;
  return 1;
}
int32_t CardStopIntr() {
  g_card->calls.push_back("StopIntr");
  return 1;
}
uint16_t CardQueryBuf() { return static_cast<uint16_t>(g_card->pending); }
int32_t CardResult(uint16_t* block) {
  if (g_card->pending == 0) return 0;
  --g_card->pending;
  block[0] = g_card->nextSequence++;
  std::fill(block + 1, block + g_card->blockWords, uint16_t{0x8000});
  return 1;
}
int32_t CardGetSnapshot(uint16_t* block, uint32_t, int32_t* count) {
  *count = 1;
  return CardResult(block);
}
float CardChannelFrq(int32_t, int32_t frqSamp) { return static_cast<float>(frqSamp); }

double FixedClock() { return 45000.5; }

// A clock the test moves on.
double g_drivenClock = 0;
double DrivenClock() { return g_drivenClock; }

// A small virtual-card recording (2 analog channels, 2 switch inputs, 20
// rows a block, a ring of 12 blocks) driven through the controller's sinks,
// with ProgramDir and a save directory of the test's own.
class RecorderControllerTest : public ::testing::Test {
 protected:
  AppState s;
  FakeRecorderPort port;
  FakeNetworkBlocks network{port.events};
  platform::ScriptedUiHost ui;
  fs::path root;
  fs::path programDir;
  fs::path saveDir;
  std::unique_ptr<RecorderController> recorder;
  // What the start's free-space check finds: by default it cannot ask, so
  // no test depends on the machine's own disk.
  std::optional<uint64_t> freeBytes;
  std::vector<std::string> spaceAskedFor;

  void SetUp() override {
    root = fs::path(testing::TempDir()) / ("quelvar-recorder-" + std::to_string(getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    programDir = root / "prog";
    saveDir = root / "save";
    fs::create_directories(programDir);
    fs::create_directories(saveDir);
    s.startup.ProgramDir = programDir.string() + "/";
    s.config.SavePath = saveDir.string() + "/";
    test::SetSmallRecording(s.config);
    recorder = std::make_unique<RecorderController>(s, port);
    // The virtual card's clock stands still: a call makes one block, whatever the load.
    recorder->SetMonotonicClock([] { return int64_t{0}; });
    recorder->SetNetworkBlocks(network);
    recorder->SetAvailableBytesSource([this](const std::string& path) {
      spaceAskedFor.push_back(path);
      return freeBytes;
    });
    // The save directory's checks answer in time whatever the machine's
    // load; a test that holds one waits for nothing.
    recorder->SetSaveDirectoryCheckWait(std::chrono::hours(1));
    // A start has its continuous file's open answered likewise; a test that
    // holds the saving thread from the start waits for nothing.
    recorder->SetContinuousOpenWait(std::chrono::hours(1));
  }
  void TearDown() override {
    recorder.reset();
    g_card = nullptr;
    fs::remove_all(root);
  }
  void StartRun() {
    recorder->BeginRecorderRun(45000.5);
    ComputeChannelLayout(s.config, s.layout, 192, true, {});
    StartReporter quiet{[](const std::string&) {}, [](const std::string&) {},
                        [](const std::string&, const std::string&) {}, [](int, const std::string&) {}};
    ASSERT_TRUE(PrepareStart(s, true, quiet));
    s.acq.CurrentBlock()[0] = 0xFFFF;
    recorder->WireRun();
    s.RunState = kRunRecording;
  }
  // A run's start as the window makes it, up to the card: the run's clocks,
  // the layout and buffers, the savers, the card, the sinks.
  bool StartCardRun() { return StartRun(false); }
  // A virtual-card run saving continuously into `file` of the save
  // directory, started as the window starts it (the question answered OK).
  bool StartContinuousRun(const std::string& file) {
    s.saving.idContinuousSave = 1;
    s.saving.ContinuousSaveFile = file;
    s.saving.idSafeSave = 0;
    s.config.EndBlock = 50;
    return StartRun(true);
  }
  // The start's steps in the window's order; with `continuous` the file is
  // opened between the preparation and the savers, the question answered OK.
  bool StartRun(bool continuous) {
    recorder->SetClock(FixedClock);
    recorder->BeginRecorderRun(45000.5);
    if (!recorder->PrepareRun(ui, true, "lent")) return false;
    if (continuous) {
      ui.messageAnswers.push_back(platform::MsgResult::Ok);
      if (!recorder->OpenContinuousSaving(ui)) return false;
    }
    recorder->PrepareSavers();
    if (!recorder->StartRecorderCard()) return false;
    recorder->WireRun();
    s.RunState = kRunRecording;
    return true;
  }
  // The saving thread held before each command by `disk` (a slow disk), and
  // a start that does not wait for its continuous file's open.
  void HoldSavingThread(ThreadGate& disk) {
    recorder->SetSaveWriterMade([&disk](SaveWriter& made) { made.SetBeforeCommand(disk.Hook()); });
    recorder->SetContinuousOpenWait(std::chrono::milliseconds(0));
  }
  // Once the held saving thread goes on: the run whose continuous file
  // `refused` could not be made stopped itself (the toggle the window acts
  // on), its reason and the run log naming the file, and the window's stop
  // then says nothing of a file it never had.
  void ExpectRunStoppedByRefusedOpen(const fs::path& refused) {
    recorder->WaitForSavers();
    port.RunPosted();
    ASSERT_FALSE(port.events.empty());
    ASSERT_EQ(port.events.back(), "toggle recording");
    const std::string why = recorder->TakeStopReason();
    EXPECT_EQ(why.rfind("错误：打开连续保存文件失败(", 0), 0u) << why;
    EXPECT_NE(why.find(refused.string()), std::string::npos) << why;
    EXPECT_TRUE(port.Logged(refused.string()));
    ASSERT_TRUE(StopCardRun());  // the window's stop, as the toggle makes it
    recorder->WaitForSavers();
    port.RunPosted();
    EXPECT_FALSE(StatusSaid("连续存盘失败于块0"));
    EXPECT_EQ(port.held, "");
  }
  // The continuous file's block count, -1 when it is no valid record file.
  int BlocksIn(const std::string& file) {
    const std::string path = (saveDir / file).string();
    RecordFileHeader header;
    ConfigRecord config;
    if (!IsValidRecordFile(path) || !ReadRecordConfig(path, config, &header)) return -1;
    return header.BlockCount;
  }
  bool StatusSaid(const std::string& text) const {
    return std::find(port.statusTexts.begin(), port.statusTexts.end(), text) != port.statusTexts.end();
  }
  // The stop's steps on the recorder, in the window's order; true when the
  // run saved continuously. The saving thread may still be finishing the
  // run's files (WaitForSavers).
  bool StopCardRun() {
    recorder->DrainSavers();
    recorder->CloseScheduledSaving();
    recorder->StopRecorderCard();
    recorder->CompleteRecordAtStop();
    s.RunState = kRunIdle;
    recorder->DrainSavers();
    const bool continuous = recorder->CloseContinuousSaving();
    recorder->FinishRunSaving();
    return continuous;
  }
  // The fake card, bound as the driver's entries.
  void UseFakeCard(FakeCard& card) {
    g_card = &card;
    AdDriver& d = s.driver.Entries;
    d.Initial = CardInitial;
    d.StartIntr = CardStartIntr;
    d.StartSnapshot = CardStartSnapshot;
    d.RegisterNotify = CardRegisterNotify;
    d.StopIntr = CardStopIntr;
    d.QueryBuf = CardQueryBuf;
    d.ADResult = CardResult;
    d.GetSnapshot = CardGetSnapshot;
    d.ChannelFrq = CardChannelFrq;
    s.driver.DriverUsable = 1;
    s.config.SimulateAD = 0;
    s.config.FrqSamp = 1000;
    s.config.NumBuf = 8;
  }
  void Blocks(int n) {
    const IntakeEnv env{[] { return 45000.5; }, [this] { ProcessBlock(s, 45000.5, recorder->BlockSinks()); }, [] {},
                        [] {}, [] { return 0; }};
    for (int i = 0; i < n; ++i) IntakeBlocks(s, env);
  }
  // A manual record of the run, complete: one block before, the trigger
  // block and two more.
  void RecordManually() {
    Blocks(3);
    s.acq.ManualTriggerRequest = 1;
    Blocks(4);
  }
  // The same record through the card's intake, as the window's timer takes
  // blocks.
  void TakeManualRecord() {
    for (int i = 0; i < 3; ++i) recorder->TakeBlocks();
    s.acq.ManualTriggerRequest = 1;
    for (int i = 0; i < 4; ++i) recorder->TakeBlocks();
  }
  void WaitForFiles() {
    recorder->JoinRecordWriters();
    port.RunPosted();
  }
};

struct SaveDirectoryCase {
  const char* name;
  std::function<std::string(const fs::path& root)> savePath;  // made under root as needed
  const char* expectedUnderRoot;                              // empty: ProgramDir
  bool shownIsSavePath;
  bool missing;  // a chosen directory the program directory stands in for
};

TEST(SaveDirectoryResolution, SavePathWhenItIsAnEnterableDirectoryElseProgramDir) {
  const fs::path root = fs::path(testing::TempDir()) / ("quelvar-savedir-" + std::to_string(getpid()));
  fs::create_directories(root / "prog" / "rel");
  fs::create_directories(root / "save");
  std::ofstream(root / "file.txt") << "x";
  const std::string programDir = (root / "prog").string() + "/";
  const SaveDirectoryCase cases[] = {
      {"existing", [](const fs::path& r) { return (r / "save").string(); }, "save", true, false},
      {"trailing slash", [](const fs::path& r) { return (r / "save").string() + "/"; }, "save", true, false},
      {"dotted", [](const fs::path& r) { return (r / "prog" / ".." / "save").string() + "/"; }, "save", true, false},
      {"relative, taken in ProgramDir", [](const fs::path&) { return std::string("rel/"); }, "prog/rel", true, false},
      {"the program directory", [](const fs::path& r) { return (r / "prog").string(); }, "prog", true, false},
      {"empty", [](const fs::path&) { return std::string(); }, "", false, false},
      {"missing", [](const fs::path& r) { return (r / "gone").string() + "/"; }, "", false, true},
      {"a file", [](const fs::path& r) { return (r / "file.txt").string(); }, "", false, true},
      {"relative and missing", [](const fs::path&) { return std::string("nowhere/"); }, "", false, true},
  };
  for (const SaveDirectoryCase& c : cases) {
    const std::string savePath = c.savePath(root);
    const SaveDirectory d = ResolveSaveDirectory(savePath, programDir);
    const std::string expected =
        std::string(c.expectedUnderRoot).empty() ? (root / "prog").string() : (root / c.expectedUnderRoot).string();
    EXPECT_EQ(d.path, expected) << c.name;
    EXPECT_EQ(d.shown, c.shownIsSavePath ? savePath : programDir) << c.name;
    EXPECT_EQ(d.missing, c.missing ? savePath : std::string()) << c.name;
  }
  fs::remove_all(root);
}

TEST_F(RecorderControllerTest, TheResolvedDirectoryIsHeldAndTheWorkingDirectoryToldToFollow) {
  EXPECT_EQ(recorder->ResolveSaveDirectory().path, saveDir.string());
  EXPECT_EQ(port.enteredDirectories, std::vector<std::string>{saveDir.string()});
  // The setting changes; the directory held stays until it is resolved again.
  s.config.SavePath = (root / "gone").string();
  EXPECT_EQ(recorder->SaveDirectoryPath(), saveDir.string());
  EXPECT_EQ(recorder->ResolveSaveDirectory().shown, s.startup.ProgramDir);
  EXPECT_EQ(recorder->SaveDirectoryPath(), programDir.string());
}

// Mended: a chosen directory that was gone fell back to the program
// directory without a word. The run log says so once for each time it goes
// missing, not at every start of a run.
TEST_F(RecorderControllerTest, AChosenSaveDirectoryThatIsGoneIsToldInTheRunLog_MendedSilentFallback) {
  const std::string gone = (root / "gone").string();
  const std::string told = "\r\n 警告：未找到设定的存盘路径" + gone + "(不存在或无法进入)，数据改存于程序目录";
  s.config.SavePath = gone;
  EXPECT_EQ(recorder->ResolveSaveDirectory().path, programDir.string());
  EXPECT_EQ(port.log, std::vector<std::string>{told});
  recorder->ResolveSaveDirectory();  // the next run's start
  EXPECT_EQ(port.log, std::vector<std::string>{told});
  fs::create_directories(gone);
  EXPECT_EQ(recorder->ResolveSaveDirectory().path, gone);
  fs::remove(gone);
  recorder->ResolveSaveDirectory();
  EXPECT_EQ(port.log, (std::vector<std::string>{told, told}));
}

TEST_F(RecorderControllerTest, AWorkingDirectoryThatCannotFollowIsLoggedAndTheDirectoryStillHeld_MendedIgnoredChdir) {
  port.enterRefusal = "Permission denied";
  EXPECT_EQ(recorder->ResolveSaveDirectory().path, saveDir.string());
  EXPECT_EQ(port.log, std::vector<std::string>{"\r\n 警告：无法进入存盘目录" + saveDir.string() +
                                               "(Permission denied)，文件对话框不从该目录开始"});
  EXPECT_EQ(recorder->SaveDirectoryPath(), saveDir.string());  // the records still go there
  port.enterRefusal.clear();
  port.log.clear();
  recorder->ResolveSaveDirectory();
  EXPECT_TRUE(port.log.empty());
}

TEST_F(RecorderControllerTest, AFinishedRecordIsWrittenIntoTheHeldSaveDirectoryAndShownAsHistory) {
  StartRun();
  RecordManually();
  WaitForFiles();
  const std::vector<fs::path> files = RecordFilesIn(saveDir);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(RecordFilesIn(programDir).empty());
  EXPECT_EQ(files[0].filename().string(), RecordFileName(s.record.StartTime));
  EXPECT_TRUE(IsValidRecordFile(files[0].string()));
  // The file holds the record's blocks, which the history holds too.
  const LiveConfig& c = s.config;
  const size_t words = 4 * static_cast<size_t>(c.NumSamp) * c.NumChn;
  ASSERT_EQ(s.history.BlockCount, 4);
  std::ifstream in(files[0], std::ios::binary);
  in.seekg(static_cast<std::streamoff>(sizeof(RecordFileHeader) + sizeof(ConfigRecord)));
  std::vector<uint16_t> samples(words);
  in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(words * 2));
  ASSERT_TRUE(in.good());
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), s.history.Samples.begin()));

  // What the window is told: the panel, the run-log line, the history; a
  // manual record keeps the page, and nothing is printed unless configured.
  EXPECT_TRUE(port.Logged("  保存记录/历史数据块数=4"));
  EXPECT_NE(std::find(port.panels.begin(), port.panels.end(), std::make_pair(1, std::string("监控"))),
            port.panels.end());
  EXPECT_EQ(port.historyShown, 1);
  EXPECT_EQ(port.triggerPagesShown, 0);
  EXPECT_EQ(port.printed, 0);
  EXPECT_EQ(s.history.Comment, s.record.Description);
  EXPECT_EQ(s.history.TriggerType, 0);
  EXPECT_EQ(s.acq.RecordWriterBusy, 0);
  EXPECT_FALSE(port.Logged("错误"));
  EXPECT_TRUE(port.notSaved.empty());
}

TEST_F(RecorderControllerTest, AWriteFailureIsReportedWithItsReason) {
  StartRun();
  fs::remove_all(saveDir);  // the directory held is gone before the record completes
  RecordManually();
  WaitForFiles();
  std::string reason;
  for (const std::string& line : port.log) {
    const std::string prefix = "错误：记录文件写入失败：";
    if (line.rfind(prefix, 0) == 0) reason = line.substr(prefix.size());
  }
  EXPECT_FALSE(reason.empty()) << "no reason given";
  EXPECT_FALSE(fs::exists(saveDir));
  EXPECT_TRUE(RecordFilesIn(programDir).empty());
  // The history is shown all the same.
  EXPECT_EQ(port.historyShown, 1);
  // Mended: said only in the run log, which is hidden by default; now in the
  // status bar too, naming the file and the reason.
  ASSERT_FALSE(port.statusTexts.empty());
  const std::string name = RecordFileName(s.record.StartTime);
  EXPECT_EQ(port.statusTexts.back(), "错误：波形文件" + name + "保存失败!(" + reason + ")");
  EXPECT_NE(reason.find(saveDir.string()), std::string::npos) << reason;
  // Mended: the record on show was still announced as stored history.
  EXPECT_EQ(port.notSaved, std::vector<double>{s.record.StartTime});
}

// A backlog of records is said once in the run log and held in the status
// bar while it lasts, and its records still come; the run log says when the
// writer has caught up, counting every record started meanwhile, and a later
// backlog is said again.
TEST_F(RecorderControllerTest,
       ABacklogIsHeldInTheStatusBarWhileItLastsAndCountsEveryRecord_MendedTheNextRecordTookTheLine) {
  RecordWriterLimits limits;
  limits.threads = 1;
  limits.packages = 0;  // every record finds the writer behind
  recorder->SetRecordWriterLimits(limits);
  StartRun();
  auto count = [](const std::vector<std::string>& lines, const std::string& text) {
    return std::count(lines.begin(), lines.end(), text);
  };
  for (int i = 0; i < 3; ++i) RecordManually();
  EXPECT_EQ(count(port.log, kRecordBurstLogText), 1);
  EXPECT_EQ(port.held, kRecordBurstStatusText);
  EXPECT_EQ(count(port.heldTexts, kRecordBurstStatusText), 1);
  WaitForFiles();
  EXPECT_EQ(count(port.log, RecordBurstEndLogText(3)), 1);
  EXPECT_EQ(port.held, "");
  EXPECT_EQ(RecordFilesIn(saveDir).size(), 3u);
  for (const fs::path& file : RecordFilesIn(saveDir)) EXPECT_TRUE(IsValidRecordFile(file.string())) << file;
  EXPECT_FALSE(port.Logged("错误"));

  RecordManually();
  EXPECT_EQ(count(port.log, kRecordBurstLogText), 2);
  EXPECT_EQ(port.held, kRecordBurstStatusText);
  WaitForFiles();
  EXPECT_EQ(count(port.log, RecordBurstEndLogText(1)), 1);
  EXPECT_EQ(port.held, "");
  EXPECT_EQ(RecordFilesIn(saveDir).size(), 4u);
}

// Holds a writer thread where the hook is called until the test opens it.
using WriterGate = ThreadGate;

// Mended: with the disk stalled, the window's thread wrote the records memory
// had no room for and then waited for names, so the window froze and the
// card fell behind unsaid. Now a disk that takes nothing costs the window no
// wait: the records wait in memory, and at their bound the intake takes no
// blocks (said, and held in the status bar) until the writer has caught up;
// no record is lost.
TEST_F(RecorderControllerTest, AStalledDiskHoldsTheIntakeAtTheMemoryBoundNeverTheWindow_MendedTheWindowWroteAndWaited) {
  RecordWriterLimits limits;
  limits.threads = 1;
  limits.packages = 1;
  limits.memoryPackages = 2;
  recorder->SetRecordWriterLimits(limits);
  WriterGate disk;
  recorder->SetRecordWriterMade([&disk](RecordWriter& writer) { writer.SetBeforeWriting(disk.Hook()); });
  ASSERT_TRUE(StartCardRun());
  TakeManualRecord();
  disk.WaitUntilHeld();  // the thread holds the first record, unwritten
  TakeManualRecord();    // waits in memory
  EXPECT_FALSE(recorder->RecordIntakeHeld());
  TakeManualRecord();  // behind, and memory's bound reached
  EXPECT_EQ(port.historyShown, 3);
  EXPECT_TRUE(recorder->RecordIntakeHeld());
  EXPECT_TRUE(port.Logged(kRecordIntakeHeldLogText));
  EXPECT_EQ(port.held, kRecordIntakeHeldStatusText);
  const uint16_t sequence = s.acq.CurrentBlock()[0];
  for (int i = 0; i < 5; ++i) EXPECT_EQ(recorder->TakeBlocks(), 0);
  EXPECT_EQ(s.acq.CurrentBlock()[0], sequence);
  EXPECT_TRUE(RecordFilesIn(saveDir).empty());

  disk.Open();
  WaitForFiles();
  EXPECT_FALSE(recorder->RecordIntakeHeld());
  EXPECT_TRUE(port.Logged(RecordIntakeResumedLogText()));
  EXPECT_TRUE(port.Logged(RecordBurstEndLogText(1)));  // the third record found it behind
  EXPECT_EQ(port.held, "");
  EXPECT_EQ(recorder->TakeBlocks(), 1);
  StopCardRun();
  WaitForFiles();
  const std::vector<fs::path> files = RecordFilesIn(saveDir);
  ASSERT_EQ(files.size(), 3u);
  for (const fs::path& file : files) EXPECT_TRUE(IsValidRecordFile(file.string())) << file;
  EXPECT_FALSE(port.Logged("错误"));
}

// Mended: continuous saving on a stalled disk made the window's thread wait
// for the disk once 64 MB of blocks waited, and the end waited for every
// block however slow the disk. Now the intake is held at the bound as for
// the records (same lines, same status text) and taken up at half; at the
// end the wait is bounded, the blocks dropped are said, and the file keeps
// the blocks written.
TEST_F(RecorderControllerTest,
       AStalledDiskHoldsContinuousSavingsIntakeAndTheEndDropsWhatItCannotWrite_MendedTheWindowWaited) {
  s.saving.idContinuousSave = 1;
  s.saving.ContinuousSaveFile = "C.DAT";
  s.saving.idSafeSave = 0;
  s.config.EndBlock = 50;
  recorder->SetSavePendingBytes(1);  // two blocks may wait
  recorder->SetSaveWriterEndWait(std::chrono::milliseconds(0));
  std::mutex mutex;
  std::condition_variable changed;
  int permits = 0, arrived = 0;
  SaveWriter* writer = nullptr;
  recorder->SetSaveWriterMade([&](SaveWriter& made) {
    writer = &made;
    made.SetBeforeCommand([&] {
      std::unique_lock lock(mutex);
      ++arrived;
      changed.notify_all();
      changed.wait(lock, [&] { return permits > 0; });
      --permits;
    });
  });
  auto let = [&](int commands) {
    std::lock_guard lock(mutex);
    permits += commands;
    changed.notify_all();
  };
  auto waitArrived = [&](int commands) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return arrived >= commands; });
  };
  recorder->SetClock(FixedClock);
  recorder->BeginRecorderRun(45000.5);
  platform::ScriptedUiHost answers;
  answers.messageAnswers.push_back(platform::MsgResult::Ok);
  ASSERT_TRUE(recorder->PrepareRun(answers, true, "lent"));
  let(1);  // the file's open, which the start waits for
  ASSERT_TRUE(recorder->OpenContinuousSaving(answers));
  recorder->PrepareSavers();
  ASSERT_NE(writer, nullptr);
  ASSERT_TRUE(recorder->StartRecorderCard());
  recorder->WireRun();
  s.RunState = kRunRecording;

  EXPECT_EQ(recorder->TakeBlocks(), 1);
  EXPECT_EQ(recorder->TakeBlocks(), 1);  // two blocks wait: the bound
  EXPECT_EQ(recorder->TakeBlocks(), 0);
  EXPECT_TRUE(recorder->RecordIntakeHeld());
  EXPECT_TRUE(port.Logged(kRecordIntakeHeldLogText));
  EXPECT_EQ(port.held, kRecordIntakeHeldStatusText);
  waitArrived(2);
  let(1);
  waitArrived(3);  // the first block written, half of the bound left
  EXPECT_EQ(recorder->TakeBlocks(), 1);
  EXPECT_FALSE(recorder->RecordIntakeHeld());
  EXPECT_TRUE(port.Logged(RecordIntakeResumedLogText()));
  EXPECT_EQ(port.held, "");

  // The program's end with the disk stalled: bounded, the loss said.
  recorder->SecureRecords();
  EXPECT_TRUE(StopCardRun());
  EXPECT_TRUE(port.Logged(SaveBlocksDroppedText(2)));
  EXPECT_TRUE(port.Logged(kSaveFilesUnfinishedText));
  let(1 << 20);
  writer->Drain();  // the close, after the dropped blocks
  RecordFileHeader header;
  ConfigRecord config;
  ASSERT_TRUE(ReadRecordConfig((saveDir / "C.DAT").string(), config, &header));
  EXPECT_EQ(header.BlockCount, 1);
  EXPECT_TRUE(IsValidRecordFile((saveDir / "C.DAT").string()));
}

// Mended: the stop waited on the window's thread for the saving thread to
// write every block, sync the files and copy the backup, so on a slow disk
// or a hung share the window froze at every stop. Now the stop returns with
// the disk held: the run is over at once, the file still being finished is
// named at the head of the status bar, and its closing text is said once the
// thread has written it.
TEST_F(RecorderControllerTest, AStopReturnsWhileTheDiskIsHeldAndSaysTheFilesOutcomeOnceWritten_MendedTheStopWaited) {
  WriterGate disk;
  HoldSavingThread(disk);
  ASSERT_TRUE(StartContinuousRun("C.DAT"));
  for (int i = 0; i < 4; ++i) ASSERT_EQ(recorder->TakeBlocks(), 1);
  disk.WaitUntilHeld();

  EXPECT_TRUE(StopCardRun());  // returns with the thread held in its first block
  EXPECT_EQ(port.held, SaversFinishingText({"C.DAT"}));
  EXPECT_TRUE(recorder->SaversFinishing());
  EXPECT_FALSE(StatusSaid("连续存盘成功完成！"));
  EXPECT_EQ(port.events.back(), "timer off");  // the card is stopped

  disk.Open();
  recorder->WaitForSavers();
  port.RunPosted();
  EXPECT_TRUE(StatusSaid("连续存盘成功完成！"));
  EXPECT_EQ(port.held, "");
  EXPECT_FALSE(recorder->SaversFinishing());
  EXPECT_EQ(BlocksIn("C.DAT"), 4);
  EXPECT_FALSE(port.Logged("错误"));
}

// A start while the last run's files are still being finished does not wait
// for them either: its continuous file, here the same file, is opened on the
// saving thread after the last one's close, so the two never mix; what is
// still being written stays named in the status bar meanwhile.
TEST_F(RecorderControllerTest, AStartWhileTheLastRunsFilesAreFinishedOpensItsFileAfterThemInOrder) {
  WriterGate disk;
  HoldSavingThread(disk);
  ASSERT_TRUE(StartContinuousRun("C.DAT"));
  for (int i = 0; i < 5; ++i) ASSERT_EQ(recorder->TakeBlocks(), 1);
  disk.WaitUntilHeld();
  ASSERT_TRUE(StopCardRun());

  ASSERT_TRUE(StartContinuousRun("C.DAT"));
  EXPECT_TRUE(port.Logged(kContinuousOpensAfterLastRunText));
  EXPECT_EQ(port.held, SaversFinishingText({"C.DAT"}));
  for (int i = 0; i < 3; ++i) ASSERT_EQ(recorder->TakeBlocks(), 1);
  ASSERT_TRUE(StopCardRun());
  EXPECT_EQ(port.held, SaversFinishingText({"C.DAT"}));  // named once

  disk.Open();
  recorder->WaitForSavers();
  port.RunPosted();
  EXPECT_EQ(std::count(port.statusTexts.begin(), port.statusTexts.end(), "连续存盘成功完成！"), 2);
  EXPECT_EQ(port.held, "");
  EXPECT_EQ(BlocksIn("C.DAT"), 3);  // the second run's, written after the first's close
  EXPECT_FALSE(port.Logged("错误"));
}

// The file opened after the last run's cannot be created: the run it
// belongs to stops itself, saying why, and its close says nothing more.
TEST_F(RecorderControllerTest, AContinuousFileRefusedAfterTheLastRunsFilesStopsItsRunSayingWhy) {
  WriterGate disk;
  HoldSavingThread(disk);
  ASSERT_TRUE(StartContinuousRun("C.DAT"));
  ASSERT_EQ(recorder->TakeBlocks(), 1);
  disk.WaitUntilHeld();
  ASSERT_TRUE(StopCardRun());
  fs::create_directory(saveDir / "D.DAT");  // a directory where the file should go
  ASSERT_TRUE(StartContinuousRun("D.DAT"));
  ASSERT_EQ(recorder->TakeBlocks(), 1);

  disk.Open();
  ExpectRunStoppedByRefusedOpen(saveDir / "D.DAT");
  EXPECT_EQ(BlocksIn("C.DAT"), 1);
}

// Mended: a start with the saving thread free opened the continuous file on
// the window's thread, so a hung share held the window at the start for
// good. The file is opened on the saving thread at every start: with the
// disk held the start returns, the file not yet there, and the run goes on;
// its blocks are written after the open, in order.
TEST_F(RecorderControllerTest, AStartReturnsWhileTheDiskHoldsItsContinuousFilesOpen_MendedTheWindowOpenedIt) {
  WriterGate disk;
  HoldSavingThread(disk);
  ASSERT_TRUE(StartContinuousRun("C.DAT"));
  disk.WaitUntilHeld();  // the thread holds the open
  EXPECT_FALSE(fs::exists(saveDir / "C.DAT"));
  EXPECT_TRUE(port.Logged(ContinuousSaveStartLine(s)));
  EXPECT_FALSE(port.Logged(kContinuousOpensAfterLastRunText));  // no last run
  for (int i = 0; i < 3; ++i) ASSERT_EQ(recorder->TakeBlocks(), 1);
  EXPECT_EQ(s.RunState, kRunRecording);

  disk.Open();
  ASSERT_TRUE(StopCardRun());
  recorder->WaitForSavers();
  port.RunPosted();
  EXPECT_TRUE(StatusSaid("连续存盘成功完成！"));
  EXPECT_EQ(BlocksIn("C.DAT"), 3);
  EXPECT_FALSE(port.Logged("错误"));
}

// The open refused after the start went on (the disk answered past the
// start's moment): the run stops itself, saying why in the run log and as
// its stop's reason, and the close of the file it never had says nothing.
// Refused within the moment, the start ends as it always did (below).
TEST_F(RecorderControllerTest, AContinuousFileRefusedPastTheStartsWaitStopsItsRunSayingWhy) {
  WriterGate disk;
  HoldSavingThread(disk);
  fs::create_directory(saveDir / "D.DAT");  // a directory where the file should go
  ASSERT_TRUE(StartContinuousRun("D.DAT"));
  disk.WaitUntilHeld();
  ASSERT_EQ(recorder->TakeBlocks(), 1);
  EXPECT_EQ(std::count(port.events.begin(), port.events.end(), "toggle recording"), 0);  // goes on

  disk.Open();
  ExpectRunStoppedByRefusedOpen(saveDir / "D.DAT");
  EXPECT_TRUE(fs::is_directory(saveDir / "D.DAT"));
}

// A start whose save directory has not answered its look (a hung share)
// does not wait for the continuous file's open either: the run goes on, and
// the open's refusal, when it comes, stops it.
TEST_F(RecorderControllerTest, AStartOnASaveDirectoryThatHasNotAnsweredWaitsNotForItsContinuousFile) {
  ThreadGate share;
  recorder->SetUsableDirectoryProbe([&share](const std::string& directory) {
    share.Hook()();
    return UsableDirectory(directory);
  });
  recorder->SetSaveDirectoryCheckWait(std::chrono::milliseconds(0));
  fs::create_directory(saveDir / "D.DAT");   // a directory where the file should go
  ASSERT_TRUE(StartContinuousRun("D.DAT"));  // not refused at once: not waited for
  share.WaitUntilHeld();
  recorder->WaitForSavers();
  port.RunPosted();
  ASSERT_FALSE(port.events.empty());
  EXPECT_EQ(port.events.back(), "toggle recording");
  EXPECT_EQ(recorder->TakeStopReason().rfind("错误：打开连续保存文件失败(", 0), 0u);
  ASSERT_TRUE(StopCardRun());
  share.Open();
  recorder->WaitForSaveDirectoryCheck();
  recorder->WaitForSavers();
  port.RunPosted();
}

// Mended: a run that never opened the continuous file (a viewer's, whose
// blocks come from its station) closed the one of an earlier run again at its
// stop, and the status bar said "连续存盘失败于块n" of a save it never made.
TEST_F(RecorderControllerTest, ARunThatOpenedNoContinuousFileClosesNoneAtItsStop_MendedAFailedSaveWasSaid) {
  ASSERT_TRUE(StartContinuousRun("C.DAT"));
  ASSERT_EQ(recorder->TakeBlocks(), 1);
  ASSERT_TRUE(StopCardRun());
  recorder->WaitForSavers();
  ASSERT_TRUE(StatusSaid("连续存盘成功完成！"));
  port.statusTexts.clear();

  ASSERT_TRUE(StartCardRun());  // continuous saving still ticked, no file opened
  ASSERT_EQ(recorder->TakeBlocks(), 1);
  EXPECT_FALSE(StopCardRun());
  recorder->WaitForSavers();
  port.RunPosted();
  EXPECT_TRUE(std::none_of(port.statusTexts.begin(), port.statusTexts.end(),
                           [](const std::string& t) { return t.find("连续存盘") != std::string::npos; }));
  EXPECT_EQ(BlocksIn("C.DAT"), 1);
}

// The files of scheduled saving a stop closes are named while they are
// finished too, and the held text goes once the thread has finished them.
TEST_F(RecorderControllerTest, TheScheduledFilesAStopClosesAreNamedWhileTheDiskHoldsThem) {
  s.config.ScheduleTable[0].Type = 2;  // every second
  s.config.ScheduleTable[0].Second = 1;
  s.config.ScheduleTable[0].DurationSec = 3600;
  s.config.NumScheduleSave = 1;
  s.config.idMaskScheduleSave = 0;
  WriterGate disk;
  recorder->SetSaveWriterMade([&disk](SaveWriter& made) { made.SetBeforeCommand(disk.Hook()); });
  g_drivenClock = 45000.5;
  recorder->SetClock(DrivenClock);
  recorder->BeginRecorderRun(g_drivenClock);
  ASSERT_TRUE(recorder->PrepareRun(ui, true, "lent"));
  ASSERT_TRUE(s.acq.ScheduledSaveActive);
  recorder->PrepareSavers();
  ASSERT_TRUE(recorder->StartRecorderCard());
  recorder->WireRun();
  s.RunState = kRunRecording;
  for (int i = 0; i < 8; ++i) {
    g_drivenClock += 0.5 / 86400;  // half a second a block: the schedule fires
    ASSERT_EQ(recorder->TakeBlocks(), 1);
  }
  disk.WaitUntilHeld();
  const std::vector<std::string> files = [&] {
    std::vector<std::string> names;
    for (int i = 0; i < ScheduleSaveObj::kSlots; ++i) {
      (void)i;
    }
    return names;
  }();
  EXPECT_FALSE(StopCardRun());
  ASSERT_TRUE(recorder->SaversFinishing());
  EXPECT_EQ(port.held.rfind(SaversFinishingText({}) + "：F", 0), 0u) << port.held;
  EXPECT_NE(port.held.find("-0.DAT"), std::string::npos) << port.held;
  disk.Open();
  recorder->WaitForSavers();
  EXPECT_EQ(port.held, "");
  EXPECT_FALSE(recorder->SaversFinishing());
}

// At the program's end the files a stop made before it left to the saving
// thread are waited for, within the end's bound: past it they are said
// unfinished (no blocks were left to drop, and none are said dropped).
TEST_F(RecorderControllerTest, TheEndWaitsBoundedForTheFilesAnEarlierStopLeftAndSaysThemUnfinished) {
  WriterGate disk;
  SaveWriter* writer = nullptr;
  recorder->SetSaveWriterMade([&](SaveWriter& made) {
    writer = &made;
    // The file's open, which the start waits for, passes.
    made.SetBeforeCommand([hook = disk.Hook(), opened = false]() mutable {
      if (std::exchange(opened, true)) hook();
    });
  });
  recorder->SetSaveWriterEndWait(std::chrono::milliseconds(0));
  ASSERT_TRUE(StartContinuousRun("C.DAT"));
  ASSERT_TRUE(StopCardRun());  // no block: the thread is held at the close
  disk.WaitUntilHeld();

  recorder->SecureRecords();
  recorder->DrainSavers();  // the window's close, the run already stopped
  EXPECT_TRUE(port.Logged(kSaveFilesUnfinishedText));
  EXPECT_FALSE(port.Logged("个数据块未及写盘"));
  disk.Open();
  writer->Drain();
  // Finished once the disk took it: no block, the comment after the configuration.
  EXPECT_EQ(fs::file_size(saveDir / "C.DAT"), kRecordFileDataOffset + 4u + 26u);
}

// Mended: at the program's end every record in memory was written before
// anything else, however long the disk took (45 s at 200 kB/s). Now, with
// the writer held and the end's deadline come, the end returns at once:
// the record the thread holds is left whole for the next start, the newer
// ones are counted lost and said, and nothing is left counted in memory.
TEST_F(RecorderControllerTest,
       TheEndReturnsAtItsDeadlineSaysTheRecordsLostAndKeepsTheRest_MendedTheEndWroteTheBacklog) {
  RecordWriterLimits limits;
  limits.threads = 1;
  recorder->SetRecordWriterLimits(limits);
  WriterGate disk;
  recorder->SetRecordWriterMade([&disk](RecordWriter& writer) {
    writer.SetBeforeWriting(disk.Hook());
    writer.SetOnEnding([&disk] { disk.Open(); });
  });
  ASSERT_TRUE(StartCardRun());
  TakeManualRecord();
  disk.WaitUntilHeld();  // the thread holds the first record, unwritten
  TakeManualRecord();
  TakeManualRecord();
  EXPECT_EQ(recorder->RecordsNotOnDisk()->load(), 3);

  const auto deadline = RecordWriter::Clock::now();  // come already
  EXPECT_EQ(recorder->SecureRecords(deadline), 0);
  const RecordWriter::Left left = recorder->EndRecordWriters(deadline);
  EXPECT_EQ(left.drafts, 1);
  EXPECT_EQ(left.lost, 2);
  EXPECT_TRUE(left.failures.empty());
  recorder->ReportRecordsLeft(left);
  EXPECT_TRUE(port.Logged(RecordsLeftLogText(1)));
  EXPECT_TRUE(port.Logged(RecordsLostLogText(2)));
  EXPECT_EQ(recorder->RecordsNotOnDisk()->load(), 0);
  int drafts = 0;
  for (const auto& entry : fs::directory_iterator(saveDir)) {
    drafts += entry.path().filename().string().find(".tmp-") != std::string::npos;
  }
  EXPECT_EQ(drafts, 1);
  EXPECT_TRUE(RecordFilesIn(saveDir).empty());
}

TEST_F(RecorderControllerTest, ARefusedSavePathGetsNothingAndTheRecordGoesToProgramDir) {
  const fs::path refused = root / "not-a-directory";
  std::ofstream(refused) << "x";
  s.config.SavePath = refused.string();
  StartRun();
  RecordManually();
  WaitForFiles();
  EXPECT_EQ(RecordFilesIn(programDir).size(), 1u);
  EXPECT_TRUE(RecordFilesIn(saveDir).empty());
  EXPECT_EQ(fs::file_size(refused), 1u);
  EXPECT_EQ(port.enteredDirectories.back(), programDir.string());
}

TEST_F(RecorderControllerTest, ARecordWhoseBlocksCannotBeTakenWritesNoFile) {
  // No run prepared: there is no ring to take the record from.
  s.record.BlocksDone = 3;
  s.record.TriggerKind = 1;
  recorder->ResolveSaveDirectory();
  recorder->FinishFaultRecord();
  WaitForFiles();
  EXPECT_TRUE(port.Logged("错误：记录数据不完整，未能保存记录文件!"));
  // Said in the status bar too, not only in the run log hidden by default.
  EXPECT_EQ(port.statusTexts, std::vector<std::string>{"错误：记录数据不完整，波形未保存!"});
  EXPECT_TRUE(RecordFilesIn(saveDir).empty());
  EXPECT_EQ(s.acq.RecordWriterBusy, 0);
  // A triggered record still goes to its trigger page; no history was copied.
  EXPECT_EQ(port.triggerPagesShown, 1);
  EXPECT_EQ(port.historyShown, 0);
}

TEST_F(RecorderControllerTest, ARunWiresItsSinksOnceAndEveryBlockReportsToThePort) {
  StartRun();
  ASSERT_EQ(recorder->RunsWired(), 1);
  const BlockReporter* sinks = &recorder->BlockSinks();
  EXPECT_EQ(sinks->saveDirectory, saveDir.string());
  port.liveDisplay = false;
  Blocks(5);
  EXPECT_EQ(recorder->RunsWired(), 1);
  EXPECT_EQ(&recorder->BlockSinks(), sinks);
  EXPECT_EQ(port.elapsedTexts.size(), 5u);
  EXPECT_EQ(port.compositeBlocks, 5);
  // Without the live display the sequence word is a readout shown at once,
  // never a message.
  ASSERT_EQ(port.readouts.size(), 5u);
  EXPECT_EQ(port.readouts.back(), std::make_pair(std::string("SeqNo=4"), true));
  EXPECT_TRUE(port.statusTexts.empty());
  port.liveDisplay = true;
  Blocks(1);
  EXPECT_EQ(port.readouts.back(), std::make_pair(std::string("SeqNo=5"), false));
  // A record completed through the sinks reaches the port as well.
  s.acq.ManualTriggerRequest = 1;
  Blocks(4);
  EXPECT_EQ(port.historyShown, 1);
  WaitForFiles();
  EXPECT_EQ(RecordFilesIn(saveDir).size(), 1u);
}

TEST_F(RecorderControllerTest, StoppingMidRecordCompletesItWithTheBlocksStored) {
  StartRun();
  Blocks(3);
  s.acq.ManualTriggerRequest = 1;
  Blocks(2);  // the trigger block and one more of three
  ASSERT_EQ(s.record.Recording, 1);
  recorder->CompleteRecordAtStop();
  EXPECT_EQ(s.record.Recording, 0);
  WaitForFiles();
  const std::vector<fs::path> files = RecordFilesIn(saveDir);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(IsValidRecordFile(files[0].string()));
  EXPECT_TRUE(port.Logged("  保存记录/历史数据块数=3"));
  // Nothing is being collected: a second stop completes nothing.
  recorder->CompleteRecordAtStop();
  WaitForFiles();
  EXPECT_EQ(port.historyShown, 1);
}

TEST_F(RecorderControllerTest, AWholeVirtualRunWithoutAWindowStartsRecordsATriggerAndStops) {
  ASSERT_TRUE(StartCardRun());
  // 20 rows at 1000/s: a block every 20 ms.
  EXPECT_EQ(port.events, std::vector<std::string>{"timer 20"});
  EXPECT_EQ(port.statusTexts, (std::vector<std::string>{"初始化AD板...", "虚拟的AD板准备工作..."}));
  EXPECT_EQ(port.layoutsRebuilt, 1);
  EXPECT_EQ(port.configMenusRefreshed, 0);
  EXPECT_FALSE(port.Logged("lent"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(recorder->TakeBlocks(), 1);
  s.acq.ManualTriggerRequest = 1;  // the trigger command
  for (int i = 0; i < 4; ++i) recorder->TakeBlocks();
  EXPECT_EQ(s.acq.CurrentBlock()[0], 6);
  EXPECT_EQ(port.elapsedTexts.size(), 7u);
  EXPECT_EQ(s.wave.RepaintRequested, 1);
  EXPECT_EQ(port.historyShown, 1);
  port.events.clear();
  StopCardRun();
  EXPECT_EQ(port.events, std::vector<std::string>{"timer off"});
  WaitForFiles();
  const std::vector<fs::path> files = RecordFilesIn(saveDir);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(IsValidRecordFile(files[0].string()));
  EXPECT_EQ(s.history.BlockCount, 4);
  EXPECT_FALSE(port.Logged("错误"));
  // Once stopped, a late tick takes nothing.
  EXPECT_EQ(recorder->TakeBlocks(), 0);
}

// Who hears of each block besides the recorder: the station's viewers (the
// station only) before an attached controller's frame, which goes out while
// a run is on.
TEST_F(RecorderControllerTest, EachBlockGoesToTheStationBeforeTheControllersFrameAndItsProcessing) {
  struct Case {
    int32_t role;
    std::vector<std::string> perBlock;
  };
  const Case cases[] = {
      {kRoleAlone, {"frame 0", "frame 1"}},
      {kRoleStation, {"station", "frame 0", "station", "frame 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    s = AppState{};
    port = FakeRecorderPort{};
    ui = platform::ScriptedUiHost{};
    SetUp();
    ASSERT_TRUE(StartCardRun());
    s.NetworkRole = c.role;
    port.events.clear();
    recorder->TakeBlocks();
    recorder->TakeBlocks();
    EXPECT_EQ(port.events, c.perBlock);
    EXPECT_EQ(port.elapsedTexts.size(), 2u);
    EXPECT_EQ(port.secondDisplayRepaints, 2);  // the second window follows each intake
    TearDown();
  }
  // A block that came over the network while idle is processed unframed.
  s = AppState{};
  port = FakeRecorderPort{};
  SetUp();
  recorder->ProcessCurrentBlock();
  EXPECT_TRUE(port.events.empty());
}

// A viewer's block, handed over by the network: framed for a controller
// through the network's port, processed, and the views asked to follow, the
// main view only while it shows live data.
TEST_F(RecorderControllerTest, AViewersBlockFromTheNetworkIsFramedProcessedAndShownWithoutTheWindow) {
  struct Case {
    const char* what;
    int32_t runState;
    bool liveDisplay;
    int32_t repaint;
  };
  const Case cases[] = {
      {"recording, live display", kRunRecording, true, 1},
      {"recording, history shown", kRunRecording, false, 0},
      {"oscilloscope", kRunOscilloscope, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s = AppState{};
    port = FakeRecorderPort{};
    SetUp();
    s.NetworkRole = kRoleViewer;
    StartRun();
    s.RunState = c.runState;
    port.liveDisplay = c.liveDisplay;
    s.wave.RepaintRequested = 0;
    s.acq.CurrentBlock()[0] = 7;
    RecorderBlockPort& taker = *recorder;
    taker.ProcessTakenBlock();
    EXPECT_EQ(port.events, std::vector<std::string>{"frame 7"});
    EXPECT_EQ(s.acq.LastSeqNo, 7);  // processed
    EXPECT_EQ(s.wave.RepaintRequested, c.repaint);
    EXPECT_EQ(port.secondDisplayRepaints, 1);
    TearDown();
  }
}

TEST_F(RecorderControllerTest, TheRunStopsItselfAtItsBlockLimitThroughTheStartStopCommand) {
  s.config.EndBlock = 2;
  ASSERT_TRUE(StartCardRun());
  port.events.clear();
  recorder->TakeBlocks();
  EXPECT_EQ(port.events, std::vector<std::string>{"frame 0"});
  recorder->TakeBlocks();
  EXPECT_EQ(port.events, (std::vector<std::string>{"frame 0", "frame 1", "toggle recording"}));
}

TEST_F(RecorderControllerTest, MendedARunThatStopsAtItsBlockLimitSaysWhy) {
  s.config.EndBlock = 2;
  ASSERT_TRUE(StartCardRun());
  recorder->TakeBlocks();
  EXPECT_EQ(recorder->TakeStopReason(), "");
  recorder->TakeBlocks();
  EXPECT_EQ(recorder->TakeStopReason(), "停止原因:已达处理块数上限2块");
  EXPECT_EQ(recorder->TakeStopReason(), "");  // taken once
  EXPECT_EQ(StoppedStatusText("记录示波器", "停止原因:已达处理块数上限2块"),
            "记录示波器被停止!  停止原因:已达处理块数上限2块");
  EXPECT_EQ(StoppedStatusText("记录示波器", ""), "记录示波器被停止!");
}

TEST_F(RecorderControllerTest, RecordsOfOneSecondAreNamedInTheirOrderAndTheRunLogSaysARenamedOnesName) {
  StartRun();
  // The clock stands still: all three records start in the same second.
  for (int i = 0; i < 3; ++i) {
    RecordManually();
    WaitForFiles();
  }
  const std::string first = RecordFileName(s.record.StartTime);
  const std::string second = RecordFileName(s.record.StartTime + 1 / 86400.0);
  const std::string third = RecordFileName(s.record.StartTime + 2 / 86400.0);
  std::vector<std::string> names;
  for (const fs::path& file : RecordFilesIn(saveDir)) names.push_back(file.filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{first, second, third}));
  EXPECT_TRUE(port.Logged("  记录文件名为:" + first));
  EXPECT_FALSE(port.Logged("  记录文件名改为:" + first));
  EXPECT_TRUE(port.Logged("  记录文件名改为:" + second));
  EXPECT_TRUE(port.Logged("  记录文件名改为:" + third));
}

// Mended: a record that found every name of its hour taken was thrown away.
// It takes the first free name after them, and the run log says once that
// names run ahead of the records' time.
TEST_F(RecorderControllerTest, MendedARecordWhoseHourIsTakenIsNamedAheadAndTheRunLogSaysItOnce) {
  s.config.FileNum = 20000;  // the hour's files count towards it
  StartRun();
  RecordManually();
  WaitForFiles();
  // The clock stands still: the next records start in the same second, whose
  // hour another program's files fill.
  const double second = 1 / 86400.0;
  const std::string own = RecordFileName(s.record.StartTime);
  for (int i = 1; i < kRecordFileNameTries; ++i) {
    std::ofstream(saveDir / RecordFileName(s.record.StartTime + i * second)).flush();
  }
  for (int i = 0; i < 2; ++i) {
    RecordManually();
    WaitForFiles();
  }
  const std::string ahead1 = RecordFileName(s.record.StartTime + kRecordFileNameTries * second);
  const std::string ahead2 = RecordFileName(s.record.StartTime + (kRecordFileNameTries + 1) * second);
  EXPECT_TRUE(fs::exists(saveDir / own));
  EXPECT_TRUE(IsValidRecordFile((saveDir / ahead1).string()));
  EXPECT_TRUE(IsValidRecordFile((saveDir / ahead2).string()));
  EXPECT_TRUE(port.Logged("  记录文件名改为:" + ahead2));
  EXPECT_FALSE(port.Logged("失败"));
  EXPECT_EQ(std::count(port.log.begin(), port.log.end(), std::string(kNamesAheadLogText)), 1);
}

// Mended: a record pruned first for being dated ahead of the clock (a clock
// that ran ahead, a machine's on a shared directory) went without a word, so
// nothing said why a new-looking record went before older ones. The run log
// says it once a run, naming the first.
TEST_F(RecorderControllerTest, ARecordPrunedForBeingDatedAheadIsSaidOnceARun_MendedNothingSaidWhyItWent) {
  s.config.FileNum = 20;
  std::vector<std::string> ahead;
  for (int i = 0; i < 20; ++i) {
    RecordHeaderValues v;
    v.NumSamp = 30, v.NumChn = 4, v.BlockCount = 2;
    v.StartTime = platform::EncodeDayCount({2099, 1, 1, 0, 0, i, 0});  // far ahead of any clock
    const RecordFileHeader header = *MakeRecordFileHeader(v);
    ahead.push_back(RecordFileName(v.StartTime));
    std::ofstream(saveDir / ahead.back(), std::ios::binary)
        .write(reinterpret_cast<const char*>(&header), sizeof header);
  }
  StartRun();
  for (int i = 0; i < 3; ++i) {
    RecordManually();
    WaitForFiles();
  }
  EXPECT_EQ(RecordFilesIn(saveDir).size(), 20u);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(fs::exists(saveDir / ahead[i])) << ahead[i];
  EXPECT_EQ(std::count(port.log.begin(), port.log.end(), PrunedAheadLogText(ahead[0])), 1);
  EXPECT_EQ(std::count_if(port.log.begin(), port.log.end(),
                          [](const std::string& line) { return line.find("超前于本机时钟") != std::string::npos; }),
            1);
}

TEST_F(RecorderControllerTest, TheRealCardInInterruptModePostsToThePortsTargetAndIsStoppedAndUnregistered) {
  FakeCard card;
  UseFakeCard(card);
  ASSERT_TRUE(StartCardRun());
  const std::string channels = std::to_string(s.config.NumChn);
  EXPECT_EQ(card.calls, (std::vector<std::string>{"Initial", "RegisterNotify", "StartIntr 8 20 " + channels}));
  EXPECT_EQ(card.registered, &port.notifyTarget);
  EXPECT_EQ(port.statusTexts.back(), "AD板准备工作...");
  EXPECT_TRUE(port.events.empty());  // the driver paces itself
  card.blockWords = 1 + static_cast<size_t>(s.config.NumSamp) * s.config.NumChn;
  // A backlog is drained while more than half the driver's buffers wait.
  card.pending = 7;
  EXPECT_EQ(recorder->TakeBlocks(), 3);
  EXPECT_EQ(recorder->TakeBlocks(), 1);
  EXPECT_EQ(port.elapsedTexts.size(), 4u);
  EXPECT_EQ(s.acq.CurrentBlock()[0], 3);
  card.calls.clear();
  port.events.clear();
  StopCardRun();
  EXPECT_EQ(card.calls, (std::vector<std::string>{"StopIntr", "RegisterNotify none"}));
  EXPECT_EQ(port.events, std::vector<std::string>{"timer off"});
}

TEST_F(RecorderControllerTest, ARefusingRealCardIsSaidAndLeavesNoNotificationBehind) {
  FakeCard card;
  UseFakeCard(card);
  card.startResult = 0;
  EXPECT_FALSE(StartCardRun());
  EXPECT_EQ(port.statusTexts.back(), "AD板启动错误!");
  EXPECT_EQ(card.calls.back(), "RegisterNotify none");
  EXPECT_EQ(card.registered, nullptr);
  // A card that refuses its initialisation is never started.
  FakeCard refusing;
  UseFakeCard(refusing);
  refusing.initialResult = 0;
  EXPECT_FALSE(recorder->StartRecorderCard());
  EXPECT_EQ(refusing.calls, std::vector<std::string>{"Initial"});
  EXPECT_EQ(port.statusTexts.back(), "AD板初始化错误!");
}

TEST_F(RecorderControllerTest, SnapshotRecordingIsFetchedAtTheTimersTicksAndAViewerStopsNoCard) {
  FakeCard card;
  UseFakeCard(card);
  s.config.MaxBlock = 1;
  s.config.QuelvarDispFrq = 150;
  ASSERT_TRUE(StartCardRun());
  EXPECT_EQ(card.calls, (std::vector<std::string>{"Initial", "StartSnapshot 80"}));
  EXPECT_EQ(port.events, std::vector<std::string>{"timer 150"});
  EXPECT_EQ(port.notifyTargetsAsked, 0);
  card.calls.clear();
  s.NetworkRole = kRoleViewer;
  recorder->StopRecorderCard();
  EXPECT_TRUE(card.calls.empty());
}

TEST_F(RecorderControllerTest, TheOscilloscopeTakesOneSnapshotATickAndSendsItRawToTheStation) {
  FakeCard card;
  UseFakeCard(card);
  s.oscilTool.Interval = 40;
  recorder->SetClock(FixedClock);
  ASSERT_TRUE(recorder->PrepareRun(ui, false, "lent"));
  card.calls.clear();
  ASSERT_TRUE(recorder->StartOscilloscopeCard());
  EXPECT_EQ(card.calls, (std::vector<std::string>{"Initial", "StartSnapshot 80"}));
  EXPECT_EQ(port.events, std::vector<std::string>{"timer 40"});
  recorder->WireRun();
  s.RunState = kRunOscilloscope;
  s.NetworkRole = kRoleStation;
  card.blockWords = 1 + static_cast<size_t>(s.config.NumSamp) * s.config.NumChn;
  card.pending = 3;
  port.events.clear();
  const OscilloscopeTick tick = recorder->TakeOscilloscopeBlock();
  EXPECT_TRUE(tick.blockTaken);
  EXPECT_FALSE(tick.replayEnded);
  EXPECT_EQ(port.events, (std::vector<std::string>{"station raw", "frame 0"}));
  EXPECT_EQ(card.pending, 2);
  s.acq.OscilPaused = 1;
  EXPECT_FALSE(recorder->TakeOscilloscopeBlock().blockTaken);
  card.calls.clear();
  port.events.clear();
  recorder->StopOscilloscopeCard();
  EXPECT_EQ(card.calls, std::vector<std::string>{"StopIntr"});
  EXPECT_EQ(port.events, std::vector<std::string>{"timer off"});
}

TEST_F(RecorderControllerTest, TheBlockTimerTakesBlocksOnlyForAVirtualOrUnpausedSnapshotRecording) {
  struct Case {
    int32_t runState;
    int32_t simulate;
    int32_t maxBlock;
    int32_t paused;
    bool takes;
  };
  const Case cases[] = {
      {kRunRecording, 1, 12, 0, true},     {kRunRecording, 0, 1, 0, true},
      {kRunRecording, 0, 1, 1, false},     {kRunRecording, 0, 12, 0, false},  // the driver posts its blocks
      {kRunOscilloscope, 1, 12, 0, false}, {kRunIdle, 1, 12, 0, false},
  };
  for (const Case& c : cases) {
    s.RunState = c.runState;
    s.config.SimulateAD = c.simulate;
    s.config.MaxBlock = c.maxBlock;
    s.acq.OscilPaused = c.paused;
    EXPECT_EQ(recorder->BlockTimerTakesBlocks(), c.takes)
        << c.runState << " " << c.simulate << " " << c.maxBlock << " " << c.paused;
  }
}

TEST_F(RecorderControllerTest, TheWatchdogPollsAnInterruptRunFromItsFifthQuietSecond) {
  s.RunState = kRunRecording;
  s.config.SimulateAD = 0;
  std::vector<bool> due;
  for (int second = 0; second < 6; ++second) due.push_back(recorder->NotificationsOverdue());
  EXPECT_EQ(due, (std::vector<bool>{false, false, false, false, true, true}));
  // Neither a snapshot run, a viewer, the virtual card nor an idle recorder is polled.
  struct Case {
    const char* name;
    std::function<void(AppState&)> set;
  };
  const Case cases[] = {
      {"snapshot", [](AppState& a) { a.config.MaxBlock = 1; }},
      {"viewer", [](AppState& a) { a.NetworkRole = kRoleViewer; }},
      {"virtual card", [](AppState& a) { a.config.SimulateAD = 1; }},
      {"idle", [](AppState& a) { a.RunState = kRunIdle; }},
  };
  for (const Case& c : cases) {
    s.RunState = kRunRecording;
    s.config.SimulateAD = 0;
    s.config.MaxBlock = 12;
    s.NetworkRole = kRoleAlone;
    s.acq.NotifyWatchdog = 10;
    c.set(s);
    EXPECT_FALSE(recorder->NotificationsOverdue()) << c.name;
  }
}

TEST_F(RecorderControllerTest, AStartWithoutADriverOrVirtualCardEndsBeforeTheRunsBuffers) {
  s.config.SimulateAD = 0;
  s.driver.DriverUsable = 0;
  EXPECT_FALSE(recorder->PrepareRun(ui, true, "lent"));
  EXPECT_EQ(port.statusTexts, std::vector<std::string>{"未安装AD板驱动程序!"});
  EXPECT_EQ(port.layoutsRebuilt, 0);
  EXPECT_TRUE(ui.prompts.empty());
}

TEST_F(RecorderControllerTest, AConfigurationLentBeforeIsPutBackAtTheStartAndTheMenusFollow) {
  s.configInForce.TempConfigActive = 1;
  ASSERT_TRUE(StartCardRun());
  EXPECT_TRUE(port.Logged("lent"));
  EXPECT_EQ(s.configInForce.TempConfigActive, 0);
  EXPECT_EQ(port.configMenusRefreshed, 1);
}

// Answers its message boxes as scripted, but only after `wait` (days) on the
// driven clock: a user who comes back to the question late.
class LateAnswers : public platform::ScriptedUiHost {
 public:
  double wait = 0;
  platform::MsgResult MessageBox(const std::string& text, const std::string& caption, platform::MsgButtons buttons,
                                 platform::MsgIcon icon) override {
    g_drivenClock += wait;
    return ScriptedUiHost::MessageBox(text, caption, buttons, icon);
  }
};

TEST_F(RecorderControllerTest, MendedTheContinuousFileIsDatedByItsFirstBlockNotBeforeAQuestionAnsweredLate) {
  const struct {
    const char* file;
    const char* backup;  // empty: none
  } cases[] = {{"C.DAT", ""}, {"D.DAT", "D_BAK.DAT"}};
  const double second = 1 / 86400.0;
  const double block = s.config.NumSamp / static_cast<double>(s.config.ChannelRate) * second;
  recorder->SetClock(DrivenClock);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ContinuousSaveSettings& saving = s.saving;
    saving.idContinuousSave = 1;
    saving.ContinuousSaveFile = c.file;
    saving.idSafeSave = *c.backup != 0;
    saving.SafeSaveFileName = c.backup;
    saving.SafeSaveTime = 1;
    s.config.EndBlock = 50;
    g_drivenClock = 45000.5;
    recorder->BeginRecorderRun(g_drivenClock);
    ASSERT_TRUE(recorder->PrepareRun(ui, true, "lent"));
    LateAnswers late;
    late.wait = 49 * second;
    late.messageAnswers.push_back(platform::MsgResult::Ok);
    ASSERT_TRUE(recorder->OpenContinuousSaving(late));
    ASSERT_EQ(late.prompts.size(), 1u);
    const double answered = g_drivenClock;
    recorder->PrepareSavers();
    ASSERT_TRUE(recorder->StartRecorderCard());
    recorder->WireRun();
    s.RunState = kRunRecording;
    double firstBlock = 0;
    for (int i = 0; i < 4; ++i) {
      g_drivenClock += block;  // each block is taken as it is complete
      ASSERT_EQ(recorder->TakeBlocks(), 1);
      if (i == 0) firstBlock = s.acq.BlockTime;
    }
    ASSERT_TRUE(StopCardRun());
    recorder->WaitForSavers();
    std::vector<std::string> files = {c.file};
    if (*c.backup != 0) files.push_back(c.backup);
    for (const std::string& name : files) {
      SCOPED_TRACE(name);
      ConfigRecord config;
      RecordFileHeader header;
      ASSERT_TRUE(ReadRecordConfig((saveDir / name).string(), config, &header));
      EXPECT_EQ(header.BlockCount, 4);
      EXPECT_EQ(header.StartTime, firstBlock);
      EXPECT_NEAR(header.StartTime, answered, block);
    }
  }
}

// Mended: the start-up recovered the drafts a killed run left on the
// window's thread (a sync and a rename each), so thousands of them on a slow
// share held the first window for minutes. The recovery runs on a writer
// thread: the call returns while it is held, its run-log lines come as each
// draft is done, and a run started meanwhile has its records wait in memory
// and named after the recovered ones, so no name of the run comes before an
// older record's.
TEST_F(RecorderControllerTest,
       DraftsOfAKilledRunAreRecoveredOffTheWindowBeforeTheNewRunsRecords_MendedRecoveryHeldTheWindow) {
  const double killed = 45000.5 - 60 / 86400.0;  // a minute before the new run's record
  const std::string name = RecordFileName(killed);
  const std::string draft = name + ".tmp-" + std::to_string(getpid()) + "-999";
  ASSERT_TRUE(WriteRecordFileAs((saveDir / draft).string(), test::MakePackage(0, 1, 20, 2, killed, "killed run")).ok);
  WriterGate naming;
  recorder->SetRecordWriterMade([&naming](RecordWriter& writer) { writer.SetBeforeNaming(naming.Hook()); });
  recorder->RecoverRecordDrafts(saveDir.string());
  naming.WaitUntilHeld();  // the recovery is held, as on a hung share
  port.RunPosted();
  EXPECT_FALSE(port.Logged("上次运行中断时"));
  EXPECT_TRUE(fs::exists(saveDir / draft));

  ASSERT_TRUE(StartCardRun());
  RecordManually();
  StopCardRun();
  EXPECT_EQ(port.historyShown, 1);
  EXPECT_TRUE(RecordFilesIn(saveDir).empty());  // the run's record waits in memory

  naming.Open();
  WaitForFiles();
  EXPECT_TRUE(port.Logged("上次运行中断时未及命名的记录已恢复为记录文件" + name + "(临时文件" + draft + ")"));
  EXPECT_FALSE(port.Logged("记录文件名改为"));  // the run's record has its own second's name
  std::vector<fs::path> files = RecordFilesIn(saveDir);
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].filename().string(), name);
  for (const fs::path& file : files) EXPECT_TRUE(IsValidRecordFile(file.string())) << file;
  EXPECT_FALSE(fs::exists(saveDir / draft));
}

// Mended: a manual save wrote its file on the window's thread. It is written
// on a writer thread once the questions are answered, the data copied, and
// its outcome is said (run log and status bar, in the same words) only when
// the file is there.
TEST_F(RecorderControllerTest, AManualSaveIsWrittenOffTheWindowAndSaidWhenDone_MendedTheWindowWroteIt) {
  ManualSaveJob job;
  job.kind = ManualSaveKind::WholeBuffer;
  job.package = test::MakePackage(0, 2, 20, 2, 45000.5, "by hand");
  job.path = (saveDir / "ring.dat").string();
  job.shown = "ring.dat";
  job.directory = saveDir.string();
  job.inDirectory = true;
  job.fileNum = 400;
  job.startTime = 45000.5;
  WriterGate disk;
  recorder->SetRecordWriterMade([&disk](RecordWriter& writer) { writer.SetBeforeNaming(disk.Hook()); });
  recorder->WriteManualRecord(job);
  disk.WaitUntilHeld();
  port.RunPosted();
  EXPECT_TRUE(port.statusTexts.empty());
  EXPECT_FALSE(fs::exists(job.path));

  disk.Open();
  WaitForFiles();
  EXPECT_TRUE(IsValidRecordFile(job.path));
  ASSERT_FALSE(port.statusTexts.empty());
  EXPECT_EQ(port.statusTexts.back(), "保存的波形文件名为: ring.dat");
  EXPECT_TRUE(port.Logged("\r\n当前缓冲区波形存盘于:" + platform::PageStampText(45000.5) + "  文件名:" + job.path));
}

// Mended: every resolution of the save directory (the start-up, each
// recorder or oscilloscope start, the save-path dialog, the current-view
// save) looked at the directory and entered it on the window's thread, which
// a hung share held for good. The look runs on a thread of its own: held,
// the call returns with the chosen directory by its full path, the working
// directory left where it was, and calls meanwhile make no second look. Its
// answer is taken when it comes: a chosen directory found gone is said in
// the run log and the status bar, the program directory takes its place
// (the records go there, its drafts are recovered) and the working
// directory follows it.
TEST_F(RecorderControllerTest, AResolutionHeldByAHungShareReturnsAndItsAnswerIsTakenWhenItComes_MendedTheWindowWaited) {
  const std::string gone = (root / "gone").string();
  s.config.SavePath = gone;
  const double killed = 45000.5 - 60 / 86400.0;
  const std::string draft = RecordFileName(killed) + ".tmp-" + std::to_string(getpid()) + "-999";
  ASSERT_TRUE(WriteRecordFileAs((programDir / draft).string(), test::MakePackage(0, 1, 20, 2, killed, "killed")).ok);
  ThreadGate share;
  std::atomic<int> looks{0};
  recorder->SetUsableDirectoryProbe([&](const std::string& directory) {
    ++looks;
    share.Hook()();
    return UsableDirectory(directory);
  });
  recorder->SetSaveDirectoryCheckWait(std::chrono::milliseconds(0));

  EXPECT_EQ(recorder->ResolveSaveDirectory().path, gone);  // the start-up's
  share.WaitUntilHeld();
  recorder->RecoverRecordDrafts(recorder->SaveDirectoryPath());  // as the start-up asks
  recorder->BeginRecorderRun(45000.5);                           // a start meanwhile
  EXPECT_EQ(recorder->ResolveSaveDirectory().path, gone);        // the dialog's
  EXPECT_EQ(looks, 1);
  WaitForFiles();
  EXPECT_EQ(port.log, std::vector<std::string>{});
  EXPECT_EQ(port.statusTexts, std::vector<std::string>{});
  EXPECT_EQ(port.enteredDirectories, std::vector<std::string>{});

  share.Open();
  recorder->WaitForSaveDirectoryCheck();
  port.RunPosted();
  EXPECT_EQ(recorder->SaveDirectoryPath(), programDir.string());
  EXPECT_EQ(port.log, std::vector<std::string>{SaveDirectoryMissingLogText(gone)});
  EXPECT_EQ(port.statusTexts, std::vector<std::string>{SaveDirectoryMissingStatusText(gone)});
  EXPECT_EQ(port.enteredDirectories, std::vector<std::string>{programDir.string()});
  WaitForFiles();
  EXPECT_TRUE(port.Logged("上次运行中断时未及命名的记录已恢复为记录文件" + RecordFileName(killed)));
  // The next look answers in time and says nothing again.
  port.log.clear();
  EXPECT_EQ(recorder->ResolveSaveDirectory().path, programDir.string());
  recorder->WaitForSaveDirectoryCheck();
  port.RunPosted();
  EXPECT_EQ(looks, 2);
  EXPECT_EQ(port.log, std::vector<std::string>{});
}

// The program's end does not wait for a look a hung share holds: the
// controller goes at once, and the look's answer, when it comes, reaches
// nothing of it (its thread owns all it touches).
TEST_F(RecorderControllerTest, TheEndLeavesALookAHungShareHoldsBehind) {
  auto share = std::make_shared<ThreadGate>();
  struct Returned {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
  };
  auto returned = std::make_shared<Returned>();
  recorder->SetUsableDirectoryProbe([share, returned](const std::string&) {
    share->Hook()();
    std::lock_guard lock(returned->mutex);
    returned->done = true;
    returned->changed.notify_all();
    return false;
  });
  // Nothing to enter after the look: the thread touches only what it owns.
  s.startup.ProgramDir.clear();
  recorder->SetSaveDirectoryCheckWait(std::chrono::milliseconds(0));
  recorder->ResolveSaveDirectory();
  share->WaitUntilHeld();
  recorder.reset();
  share->Open();
  std::unique_lock lock(returned->mutex);
  returned->changed.wait(lock, [&] { return returned->done; });
  lock.unlock();
  port.RunPosted();
  EXPECT_EQ(port.log, std::vector<std::string>{});
  EXPECT_EQ(port.statusTexts, std::vector<std::string>{});
}

// An answer that comes after the setting changed (the user chose another
// directory while the share hung) is not taken, and never takes the working
// directory back to the directory left; the new choice is looked at beside
// the held look.
TEST_F(RecorderControllerTest, ALateAnswerForASaveDirectoryLeftMeanwhileIsNotTaken) {
  const std::string hung = (root / "hung").string();
  fs::create_directories(hung);
  ThreadGate share;
  recorder->SetUsableDirectoryProbe([&](const std::string& directory) {
    if (directory == hung) share.Hook()();
    return UsableDirectory(directory);
  });
  recorder->SetSaveDirectoryCheckWait(std::chrono::milliseconds(0));
  s.config.SavePath = hung;
  EXPECT_EQ(recorder->ResolveSaveDirectory().path, hung);
  share.WaitUntilHeld();

  recorder->SetSaveDirectoryCheckWait(std::chrono::hours(1));
  s.config.SavePath = saveDir.string();
  EXPECT_EQ(recorder->ResolveSaveDirectory().path, saveDir.string());
  EXPECT_EQ(port.enteredDirectories, std::vector<std::string>{saveDir.string()});

  share.Open();
  recorder->WaitForSaveDirectoryCheck();
  port.RunPosted();
  EXPECT_EQ(recorder->SaveDirectoryPath(), saveDir.string());
  EXPECT_EQ(port.enteredDirectories, std::vector<std::string>{saveDir.string()});
  EXPECT_EQ(port.log, std::vector<std::string>{});
}

// Mended: a manual save looked at the disk on the window's thread before its
// questions (the current view's free name, the file's kind, whether it
// exists), which a hung share held for good. The looks run on a thread of
// their own: held, the view is proposed its own second's name, the save says
// it waits for the directory and goes on when it answers, asking then
// whether to replace; a second save into that file meanwhile is refused,
// said, with no second look. Nothing is lost: the save holds its own copy.
TEST_F(RecorderControllerTest, AManualSaveHeldByAHungShareGoesOnWhenItAnswers_MendedTheWindowWaited) {
  const struct {
    const char* what;
    bool exists;
    std::optional<platform::MsgResult> replace;
    const char* status;
    bool written;
  } cases[] = {
      {"a new file", false, std::nullopt, "保存的波形文件名为: view.dat", true},
      {"an existing file, replaced", true, platform::MsgResult::Yes, "保存的波形文件名为: view.dat", true},
      {"an existing file, kept", true, platform::MsgResult::No, "提示：未替换已有文件view.dat，波形未保存", false},
  };
  ASSERT_TRUE(StartCardRun());
  Blocks(3);
  StopCardRun();
  DescribeCurrentView(s);
  const std::string ownName = RecordFileName(s.record.StartTime);
  // A record of the view's second is there: the free name would be the next.
  std::ofstream(saveDir / ownName) << "a record";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = saveDir / "view.dat";
    fs::remove(file);
    if (c.exists) std::ofstream(file) << "old";
    ThreadGate share;
    std::atomic<int> nameLooks{0};
    std::atomic<int> fileLooks{0};
    recorder->SetManualSaveLooks(
        [&](const std::string& directory, double startTime) {
          ++nameLooks;
          share.Hook()();
          return ProposedViewName(directory, startTime);
        },
        [&](const std::string& path) {
          ++fileLooks;
          share.Hook()();
          return LookAtManualSaveTarget(path);
        });
    recorder->SetSaveDirectoryCheckWait(std::chrono::milliseconds(0));
    std::vector<std::string> proposed;
    auto ask = [&](const std::string& name) {
      proposed.push_back(name);
      return std::optional<FileInfoChoice>(FileInfoChoice{"view.dat", "by hand"});
    };
    port.statusTexts.clear();
    port.log.clear();
    ui.prompts.clear();
    for (int save = 0; save < 2; ++save) recorder->SaveManualRecord(ManualSaveKind::CurrentView, 45000.5, ui, ask);
    // The name's look and the file's, each on its thread, are in the share.
    share.WaitUntilHeld(2);
    EXPECT_EQ(proposed, (std::vector<std::string>{ownName, ownName}));
    EXPECT_EQ(nameLooks, 1);
    EXPECT_EQ(fileLooks, 1);
    EXPECT_EQ(port.statusTexts, (std::vector<std::string>{"提示：文件view.dat所在目录暂无应答，待其应答后保存",
                                                          "错误：文件view.dat所在目录仍无应答，波形未保存"}));
    EXPECT_TRUE(port.Logged("提示：文件view.dat所在目录暂无应答，待其应答后保存"));
    EXPECT_TRUE(port.Logged("错误：文件view.dat所在目录仍无应答，波形未保存"));
    EXPECT_TRUE(ui.prompts.empty());

    if (c.replace) ui.messageAnswers.push_back(*c.replace);
    share.Open();
    recorder->WaitForSaveDirectoryCheck();
    port.RunPosted();
    WaitForFiles();
    EXPECT_EQ(ui.prompts.size(), c.exists ? 1u : 0u);
    EXPECT_EQ(port.statusTexts.back(), c.status);
    EXPECT_EQ(IsValidRecordFile(file.string()), c.written);
  }
}

// Mended: every start made a file in the save directory and asked its free
// space on the window's thread, which a hung share held for as long as it
// hung. The check runs on a thread of its own: a start whose check is held
// goes on and says it started, the warning is said when it comes (status bar
// and run log), and a start meanwhile makes no second check. A check that
// answers in time is said with the start, as before.
TEST_F(RecorderControllerTest,
       AStartGoesOnPastAHeldSaveDirectoryCheckAndItsWarningIsSaidWhenItComes_MendedTheStartWaited) {
  ThreadGate disk;
  std::atomic<int> probes{0};
  recorder->SetFileCreationProbe([&](const std::string&) {
    ++probes;
    disk.Hook()();
    return EROFS;
  });
  const std::string warning =
      "警告：目录" + saveDir.string() + "/中不能建立文件(" + std::strerror(EROFS) + ")，记录将无法保存";
  recorder->SetSaveDirectoryCheckWait(std::chrono::milliseconds(0));
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    ASSERT_TRUE(StartCardRun());
    recorder->SayRunStarted("记录示波器");
    disk.WaitUntilHeld();
    ASSERT_FALSE(port.statusTexts.empty());
    EXPECT_EQ(port.statusTexts.back(), "记录示波器开始工作!");
    EXPECT_FALSE(port.Logged(warning));
    EXPECT_EQ(probes, 1);
    StopCardRun();
  }
  disk.Open();
  recorder->WaitForSaveDirectoryCheck();
  port.RunPosted();
  EXPECT_EQ(port.statusTexts.back(), warning);
  EXPECT_TRUE(port.Logged(warning));

  recorder->SetSaveDirectoryCheckWait(std::chrono::hours(1));
  ASSERT_TRUE(StartCardRun());
  port.log.clear();
  recorder->SayRunStarted("记录示波器");
  EXPECT_EQ(port.statusTexts.back(), "记录示波器开始工作!  " + warning);
  EXPECT_EQ(port.log, std::vector<std::string>{warning});
  EXPECT_EQ(probes, 2);
  StopCardRun();
}

}  // namespace

// Mended: a start with a chosen save directory that had gone since the
// program started said so only in the run log, while the status bar said
// the run had started as usual; and a compression ratio that does not divide
// the block lost every record's compressed tail with a run-log line per
// record only. The start's status text says both, after "开始工作!".
TEST_F(RecorderControllerTest, MendedAStartSaysAGoneSaveDirectoryAndALostCompressedTailInTheStatusBar) {
  const std::string gone = (root / "gone").string() + "/";
  const std::string goneText = "警告：未找到设定的存盘路径" + gone + "，数据改存于程序目录";
  const std::string tailText = "警告：压缩比例8不能整除每块采样数20，故障记录没有压缩部分";
  const struct {
    const char* what;
    bool saveDirectoryGone;
    int32_t ratio;
    int32_t compressedBlocks;  // of the manual record
    std::vector<std::string> warnings;
  } cases[] = {
      {"all well", false, 10, 2, {}},
      {"the save directory gone since the program started", true, 10, 2, {goneText}},
      {"a ratio that does not divide the block", false, 8, 2, {tailText}},
      {"both", true, 8, 2, {goneText, tailText}},
      {"no record asks for a compressed tail", false, 8, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    port.log.clear();
    s.config.SavePath = c.saveDirectoryGone ? gone : saveDir.string() + "/";
    s.config.CompressRatio = c.ratio;
    s.config.CompressFaultBlockNum = c.compressedBlocks;
    ASSERT_TRUE(StartCardRun());
    EXPECT_EQ(recorder->StartWarnings(), c.warnings);
    std::string expected = "记录示波器开始工作!";
    for (const std::string& w : c.warnings) expected += "  " + w;
    EXPECT_EQ(StartedStatusText("记录示波器", recorder->StartWarnings()), expected);
    StopCardRun();
  }
}

// Mended: a save directory whose file system had filled since the path was
// chosen was said nowhere at the start; every record of the run was then
// lost. The start warns as the save-path check does, after a gone
// directory's warning, of the directory the records go to.
TEST_F(RecorderControllerTest, MendedAStartOnAFullFileSystemSaysSoInTheStatusBar) {
  const std::string gone = (root / "gone").string() + "/";
  const std::string goneText = "警告：未找到设定的存盘路径" + gone + "，数据改存于程序目录";
  const auto kb = [](uint64_t bytes) { return std::to_string((bytes + 1023) / 1024) + "KB"; };
  using Free = std::function<std::optional<uint64_t>(uint64_t record)>;
  const Free room = [](uint64_t record) { return record; };
  const Free unknown = [](uint64_t) { return std::optional<uint64_t>(); };
  const Free oneShort = [](uint64_t record) { return record - 1; };
  const Free none = [](uint64_t) { return uint64_t{0}; };
  const struct {
    const char* what;
    bool saveDirectoryGone;
    Free free;
    const char* state;  // of the warning; none when empty
  } cases[] = {
      {"room for one whole record", false, room, ""},
      {"free space that cannot be asked", false, unknown, ""},
      {"one byte short", false, oneShort, "空间不足"},
      {"nothing free", false, none, "已满"},
      {"the program directory standing in, full", true, none, "已满"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    s.config.SavePath = c.saveDirectoryGone ? gone : saveDir.string() + "/";
    spaceAskedFor.clear();
    ASSERT_TRUE(StartCardRun());
    // One record of the whole ring as the run's preparation left its layout.
    const uint64_t record = LargestRecordBytes(s.config);
    freeBytes = c.free(record);
    const std::string directory = (c.saveDirectoryGone ? programDir : saveDir).string() + "/";
    std::vector<std::string> expected;
    if (c.saveDirectoryGone) expected.push_back(goneText);
    if (*c.state != 0) {
      expected.push_back("警告：目录" + directory + "所在的磁盘" + c.state + "(可用" + kb(*freeBytes) +
                         "，一个波形文件最多需" + kb(record) + ")，记录将无法保存");
    }
    EXPECT_EQ(recorder->StartWarnings(), expected);
    // Asked of the directory the records go to.
    EXPECT_EQ(spaceAskedFor, std::vector<std::string>{directory});
    StopCardRun();
  }
}

// Mended: a save directory that had become read-only gave no warning at the
// start (a full or missing one did), and the first record failed a moment
// later. The start tries to make a file there, as root too, and warns of a
// refusal in the words of the save-path check; a directory that takes no
// file is not also said to be full.
TEST_F(RecorderControllerTest, MendedAStartInASaveDirectoryThatTakesNoFileSaysSoInTheStatusBar) {
  const std::string gone = (root / "gone").string() + "/";
  const std::string goneText = "警告：未找到设定的存盘路径" + gone + "，数据改存于程序目录";
  const struct {
    const char* what;
    bool saveDirectoryGone;
    int refusal;  // errno of the probe; 0 when the file could be made
    bool full;
  } cases[] = {
      {"a directory that takes files", false, 0, false},
      {"a read-only file system", false, EROFS, false},
      {"no permission", false, EACCES, false},
      {"read-only and full: the refusal alone", false, EROFS, true},
      {"the program directory standing in, read-only", true, EROFS, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> probed;
    recorder->SetFileCreationProbe([&](const std::string& directory) {
      probed.push_back(directory);
      return c.refusal;
    });
    s.config.SavePath = c.saveDirectoryGone ? gone : saveDir.string() + "/";
    ASSERT_TRUE(StartCardRun());
    freeBytes = c.full ? std::optional<uint64_t>(0) : std::nullopt;
    const std::string directory = (c.saveDirectoryGone ? programDir : saveDir).string() + "/";
    std::vector<std::string> expected;
    if (c.saveDirectoryGone) expected.push_back(goneText);
    if (c.refusal != 0) {
      expected.push_back("警告：目录" + directory + "中不能建立文件(" + std::strerror(c.refusal) + ")，记录将无法保存");
    }
    EXPECT_EQ(recorder->StartWarnings(), expected);
    EXPECT_EQ(probed, std::vector<std::string>{directory});  // of the directory the records go to
    // The run log's line is the same warning.
    EXPECT_EQ(recorder->SaveDirectoryWarning(),
              c.refusal != 0 ? std::optional<std::string>(expected.back()) : std::nullopt);
    StopCardRun();
  }
  freeBytes.reset();
}

TEST_F(RecorderControllerTest, ACompressedTailOfAnArmedSwitchOrAlgorithmIsWarnedOfOnlyWhenArmed) {
  AppState st;
  test::SetSmallRecording(st.config);
  st.config.CompressRatio = 8;  // 20 rows a block
  st.config.SwitchChannelTable[1].SWStartID = 1;
  st.config.SwitchChannelTable[1].SWCompressRecordTime = 100;
  st.config.Algorithm_Num = 1;
  st.config.AlgorithmTable[0].Type = 3;
  st.config.AlgorithmTable[0].CompressRecordTime = 100;
  EXPECT_EQ(CompressedTailWarning(st), std::nullopt);  // nothing armed
  st.acq.SwitchTriggerActive = 1;
  EXPECT_NE(CompressedTailWarning(st), std::nullopt);
  st.acq.SwitchTriggerActive = 0;
  st.acq.AnalogTriggerActive = 1;
  EXPECT_NE(CompressedTailWarning(st), std::nullopt);
  st.config.AlgorithmTable[0].CompressRecordTime = 0;
  EXPECT_EQ(CompressedTailWarning(st), std::nullopt);
  st.config.AlgorithmTable[0].CompressRecordTime = 100;
  st.config.CompressRatio = 10;  // divides 20
  EXPECT_EQ(CompressedTailWarning(st), std::nullopt);
}

// Mended: a continuous file that could not be opened (or a question
// answered with Cancel) ended the start with "初始化AD板..." left in the
// status bar, as if the card were still being started.
TEST_F(RecorderControllerTest, MendedAStartEndedAtItsContinuousFileSaysTheRunDidNotStart) {
  s.saving.idContinuousSave = 1;
  s.config.EndBlock = 50;
  s.startup.WindowWord = "记录示波器";
  const struct {
    const char* what;
    platform::MsgResult answer;
    std::string file;
    std::string status;  // the last status text
    size_t prompts;
  } cases[] = {
      {"the question cancelled", platform::MsgResult::Cancel, "C.DAT", "提示：连续保存已取消，记录示波器未启动", 1},
      {"the file cannot be made", platform::MsgResult::Ok, "no/such/dir/C.DAT",
       "错误：打开连续保存文件失败，记录示波器未启动!(", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    s.saving.ContinuousSaveFile = c.file;
    port.statusTexts.clear();
    platform::ScriptedUiHost answers;
    answers.messageAnswers.push_back(c.answer);
    recorder->BeginRecorderRun(45000.5);
    ASSERT_TRUE(recorder->PrepareRun(answers, true, "lent"));
    EXPECT_FALSE(recorder->OpenContinuousSaving(answers));
    ASSERT_EQ(answers.prompts.size(), c.prompts);
    if (c.prompts == 2) {
      // The box's words first, then the file and the reason.
      EXPECT_TRUE(test::NamesWriteFailure(answers.prompts[1].text, "打开连续保存文件失败！",
                                          (saveDir / c.file).string(), ENOENT));
    }
    ASSERT_FALSE(port.statusTexts.empty());
    EXPECT_EQ(port.statusTexts.front(), "初始化AD板...");
    EXPECT_EQ(port.statusTexts.back().rfind(c.status, 0), 0u) << port.statusTexts.back();
    // The reason names the file.
    if (c.prompts == 2) {
      EXPECT_NE(port.statusTexts.back().find("C.DAT"), std::string::npos);
    }
  }
}
