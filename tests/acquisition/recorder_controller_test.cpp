#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "acquisition/BlockIntake.h"
#include "acquisition/ChannelLayout.h"
#include "acquisition/PrepareStart.h"
#include "acquisition/RecorderController.h"
#include "records/RecordFile.h"
#include "records/RecordFileCheck.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;

// The window as the recorder sees it: what it was told, and the tasks it was
// asked to run on its thread (run when the test says so).
class FakeRecorderPort : public RecorderPort {
 public:
  std::vector<std::string> log;
  std::vector<std::string> statusTexts;
  std::vector<std::string> elapsedTexts;
  std::vector<std::pair<int, std::string>> panels;
  std::vector<std::pair<std::string, bool>> readouts;  // text, shown at once
  std::vector<std::string> enteredDirectories;
  std::vector<std::function<void()>> posted;
  int historyShown = 0;
  int triggerPagesShown = 0;
  int printed = 0;
  int compositeBlocks = 0;
  bool liveDisplay = true;
  // The run's other calls, in order: "timer 20", "timer off", "toggle
  // recording", "toggle oscilloscope", "station", "station raw", "frame 3".
  std::vector<std::string> events;
  platform::DriverNotifyTarget notifyTarget{};
  int notifyTargetsAsked = 0;

  void AppendRunLog(const std::string& line) override { log.push_back(line); }
  size_t RunLogLength() override { return 0; }
  void ClearRunLog() override { log.clear(); }
  void PostStatusText(const std::string& text) override { statusTexts.push_back(text); }
  void PostReadoutText(const std::string& text, bool atOnce) override { readouts.emplace_back(text, atOnce); }
  void PostElapsedTimeText(const std::string& text) override { elapsedTexts.push_back(text); }
  void SetStatusPanelText(int panel, const std::string& text) override { panels.emplace_back(panel, text); }
  bool LiveDisplayOn() override { return liveDisplay; }
  void ShowCompositeValues(const uint16_t*) override { ++compositeBlocks; }
  void ShowRecordAsHistory() override { ++historyShown; }
  void ShowTriggerPage() override { ++triggerPagesShown; }
  void PrintRecord() override { ++printed; }
  void EnterSaveDirectory(const std::string& directory) override { enteredDirectories.push_back(directory); }
  void PostToWindowThread(std::function<void()> task) override { posted.push_back(std::move(task)); }
  platform::DriverNotifyTarget* DriverNotifyTarget() override {
    ++notifyTargetsAsked;
    return &notifyTarget;
  }
  void StartBlockTimer(int intervalMs) override { events.push_back("timer " + std::to_string(intervalMs)); }
  void StopBlockTimer() override { events.push_back("timer off"); }
  void ToggleRecording() override { events.push_back("toggle recording"); }
  void ToggleOscilloscope() override { events.push_back("toggle oscilloscope"); }
  void SendStationBlock() override { events.push_back("station"); }
  void SendStationRawBlock() override { events.push_back("station raw"); }
  void SendControllerBlockFrame(uint16_t sequenceWord) override {
    events.push_back("frame " + std::to_string(sequenceWord));
  }

  void RunPosted() {
    std::vector<std::function<void()>> tasks;
    tasks.swap(posted);
    for (auto& task : tasks) task();
  }
  bool Logged(const std::string& part) const {
    for (const std::string& line : log) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
};

std::vector<fs::path> RecordFilesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.path().extension() == ".DAT") files.push_back(e.path());
  }
  return files;
}

// A small virtual-card recording (2 analog channels, 2 switch inputs, 20
// rows a block, a ring of 12 blocks) driven through the controller's sinks,
// with ProgramDir and a save directory of the test's own.
class RecorderControllerTest : public ::testing::Test {
 protected:
  AppState s;
  FakeRecorderPort port;
  fs::path root;
  fs::path programDir;
  fs::path saveDir;
  std::unique_ptr<RecorderController> recorder;

  void SetUp() override {
    root = fs::path(testing::TempDir()) / ("quelvar-recorder-" + std::to_string(getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    programDir = root / "prog";
    saveDir = root / "save";
    fs::create_directories(programDir);
    fs::create_directories(saveDir);
    s.startup.ProgramDir = programDir.string() + "/";
    s.config.SavePath = saveDir.string() + "/";
    LiveConfig& c = s.config;
    c.Analog_Num = 2;
    c.Total_Line = 2;
    for (auto& line : c.LineTable) line.APhaseNum = 1;
    c.SW_Num = 2;
    c.NumSamp = 20;
    c.MaxBlock = 12;
    c.ChannelRate = 1000.0f;
    c.SimulateAD = 1;
    c.FaultBlockNum = 3;
    c.CompressFaultBlockNum = 0;
    c.FileNum = 20;
    recorder = std::make_unique<RecorderController>(s, port);
  }
  void TearDown() override {
    recorder.reset();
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
};

TEST(SaveDirectoryResolution, SavePathWhenItIsAnEnterableDirectoryElseProgramDir) {
  const fs::path root = fs::path(testing::TempDir()) / ("quelvar-savedir-" + std::to_string(getpid()));
  fs::create_directories(root / "prog" / "rel");
  fs::create_directories(root / "save");
  std::ofstream(root / "file.txt") << "x";
  const std::string programDir = (root / "prog").string() + "/";
  const SaveDirectoryCase cases[] = {
      {"existing", [](const fs::path& r) { return (r / "save").string(); }, "save", true},
      {"trailing slash", [](const fs::path& r) { return (r / "save").string() + "/"; }, "save", true},
      {"dotted", [](const fs::path& r) { return (r / "prog" / ".." / "save").string() + "/"; }, "save", true},
      {"relative, taken in ProgramDir", [](const fs::path&) { return std::string("rel/"); }, "prog/rel", true},
      {"empty", [](const fs::path&) { return std::string(); }, "", false},
      {"missing", [](const fs::path& r) { return (r / "gone").string() + "/"; }, "", false},
      {"a file", [](const fs::path& r) { return (r / "file.txt").string(); }, "", false},
      {"relative and missing", [](const fs::path&) { return std::string("nowhere/"); }, "", false},
  };
  for (const SaveDirectoryCase& c : cases) {
    const std::string savePath = c.savePath(root);
    const SaveDirectory d = ResolveSaveDirectory(savePath, programDir);
    const std::string expected =
        std::string(c.expectedUnderRoot).empty() ? (root / "prog").string() : (root / c.expectedUnderRoot).string();
    EXPECT_EQ(d.path, expected) << c.name;
    EXPECT_EQ(d.shown, c.shownIsSavePath ? savePath : programDir) << c.name;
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

}  // namespace
