// The history controller's open command against a stand-in for the main
// window: what it hands over, in which order, and what a refusal leaves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "RecordFileForTest.h"
#include "analysis/HistoryController.h"
#include "records/ConfigCommands.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;

// Records what the controller asks of the window, one line per call.
class StandInHistoryPort : public HistoryPort {
 public:
  // Only a reference to the state is kept, so the state must outlive the port; each call then
  // records what the state held at that moment.
  explicit StandInHistoryPort(const AppState& state) : state_(state) {}

  // An empty choice means the chooser returned nothing, as if the user picked no file.
  std::optional<RecordOpenChoice> choice;
  std::vector<std::string> calls;

  std::optional<RecordOpenChoice> ChooseRecordFile() override {
    calls.push_back("choose");
    return choice;
  }
  void PostStatusText(const std::string& text) override { calls.push_back("status " + text); }
  // Log lines go to log, not calls, so the call-order checks ignore logging, and the log is
  // checked on its own.
  void AppendRunLog(const std::string& line) override { log += line; }
  void ShowRefusal(const std::string& text, const std::string& caption) override {
    calls.push_back("refusal " + text + " | " + caption);
  }
  void ConfigurationLent() override {
    // The settings menu follows a configuration already in force.
    calls.push_back("lent " + state_.config.CardNameText);
  }
  void ShowHistoryRecord() override {
    // The view is handed a record already complete.
    calls.push_back("show " + std::to_string(state_.history.Valid) + " " + std::to_string(state_.history.BlockCount));
  }
  void MakeTriggerPage() override { calls.push_back("trigger page"); }
  void AnnounceHistoryRecord() override { calls.push_back("announce"); }

  std::string log;

 private:
  const AppState& state_;
};

class HistoryControllerTest : public ::testing::Test {
 protected:
  fs::path dir;
  AppState state;
  // Members are built in declaration order, so state exists before port and history take
  // references to it.
  StandInHistoryPort port{state};
  HistoryController history{state, port};

  void SetUp() override {
    // The process id and the test name keep directories apart across parallel runs and across
    // tests; TearDown removes the directory.
    dir = fs::path(testing::TempDir()) / ("quelvar-history-ctl-" + std::to_string(getpid()) + "-" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    // A known card name makes a lent configuration visible as a change to CardNameText.
    state.config.CardNameText = "OwnCard";
  }
  void TearDown() override { fs::remove_all(dir); }
  void Choose(const std::string& path, bool whole = true, int32_t begin = 0, int32_t end = 0) {
    // begin and end matter only when whole is false.
    port.choice = RecordOpenChoice{path, whole, begin, end};
  }
};

TEST_F(HistoryControllerTest, AValidRecordLendsItsConfigurationThenHandsTheRecordToTheView) {
  struct Case {
    const char* what;
    int32_t triggerKind;
    bool whole;
    std::vector<std::string> calls;
    int32_t blocks;
  } cases[] = {
      {"manual trigger, whole file", 0, true, {"choose", "lent Recorder7", "show 1 10", "announce"}, 10},
      {"switch trigger, a range", 1, false, {"choose", "lent Recorder7", "show 1 3", "trigger page", "announce"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh state, window and controller, so the first case's lent configuration
    // cannot carry into the second.
    AppState own;
    own.config.CardNameText = "OwnCard";
    StandInHistoryPort window(own);
    HistoryController controller(own, window);
    test::TestRecord t;
    t.triggerKind = c.triggerKind;
    t.triggerChannel = 1;
    const std::string path = test::WriteTestRecord(dir / "F1.DAT", t);
    window.choice = RecordOpenChoice{path, c.whole, 2, 4};

    controller.OpenRecordFile();

    EXPECT_EQ(window.calls, c.calls);
    EXPECT_EQ(own.configInForce.TempConfigActive, 1);
    EXPECT_EQ(own.HistoryFilePath, path);
    EXPECT_EQ(own.history.StartTime, t.startTime);
    EXPECT_EQ(own.record.TriggerKind, c.triggerKind);
    // A lent configuration is marked by TempConfigActive 1, and the acquisition buffer layout is
    // reset to invalid.
    EXPECT_EQ(own.acq.BufferLayoutValid, 0);
    EXPECT_NE(window.log.find("选中历史数据"), std::string::npos) << window.log;
  }
}

TEST_F(HistoryControllerTest, ADamagedOrMissingRecordIsReportedAndLeavesEverythingAsItWas) {
  const std::vector<uint8_t> good = test::BuildTestRecord(test::TestRecord{}).bytes;
  struct Case {
    const char* what;
    std::optional<std::vector<uint8_t>> bytes;  // none: the file is missing
  } cases[] = {
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 40)},
      {"foreign", std::vector<uint8_t>{'M', 'Z', 0x90, 0, 3, 0}},
      {"missing", std::nullopt},
  };
  // A record on show before, under its lent configuration.
  const std::string shown = test::WriteTestRecord(dir / "F1.DAT", test::TestRecord{});
  // A valid record is opened first, so each refusal can be checked against a record that is
  // already on show.
  Choose(shown);
  history.OpenRecordFile();
  ASSERT_EQ(state.history.Valid, 1);
  const std::vector<uint8_t> ownKept = state.configInForce.OwnConfigRecord;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path bad = dir / "F2.DAT";
    fs::remove(bad);
    if (c.bytes) test::WriteBytes(bad, *c.bytes);
    ConfigRecord configBefore{};
    BuildConfigRecord(state.config, BuildExtrasOf(state), configBefore);
    // Comparing the data pointer shows that the shown samples were neither replaced nor
    // reallocated.
    const uint16_t* samplesBefore = state.history.Samples.data();
    const double startBefore = state.history.StartTime;
    const int32_t blocksBefore = state.history.BlockCount;
    port.calls.clear();
    port.log.clear();
    Choose(bad.string());

    history.OpenRecordFile();

    // Only the chooser and the refusal are seen: no status, no log, no lent configuration, no
    // show.
    EXPECT_EQ(port.calls, (std::vector<std::string>{"choose", "refusal 未选定有效文件 | 确定操作无效"}));
    EXPECT_TRUE(port.log.empty());
    ConfigRecord configAfter{};
    BuildConfigRecord(state.config, BuildExtrasOf(state), configAfter);
    EXPECT_EQ(0, std::memcmp(&configBefore, &configAfter, sizeof configBefore));
    EXPECT_EQ(state.configInForce.OwnConfigRecord, ownKept);
    EXPECT_EQ(state.HistoryFilePath, shown);
    EXPECT_EQ(state.history.Valid, 1);
    EXPECT_EQ(state.history.Samples.data(), samplesBefore);
    EXPECT_EQ(state.history.StartTime, startBefore);
    EXPECT_EQ(state.history.BlockCount, blocksBefore);
  }
}

// A record whose configuration carries a coefficient that is no number is
// still a record (kept, listed), but its configuration is not lent: the
// refusal names the channel and field, and nothing changes.
TEST_F(HistoryControllerTest, ARecordWithANaNCoefficientIsRefusedByNameAndKept_MendedNaNReachingTheEngine) {
  std::vector<uint8_t> bytes = test::BuildTestRecord(test::TestRecord{}).bytes;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The offset skips the file header, then one whole ConfigChannelEntry inside Channels, to reach
  // the second entry's ChnCoeB; this is why the refusal names channel 1.
  std::memcpy(&bytes[sizeof(RecordFileHeader) + offsetof(ConfigRecord, Channels) + sizeof(ConfigChannelEntry) +
                     offsetof(ConfigChannelEntry, ChnCoeB)],
              &nan, sizeof nan);
  const fs::path file = dir / "F3.DAT";
  test::WriteBytes(file, bytes);
  ConfigRecord before{};
  BuildConfigRecord(state.config, BuildExtrasOf(state), before);
  Choose(file.string());

  history.OpenRecordFile();

  EXPECT_EQ(port.calls, (std::vector<std::string>{
                            "choose", "refusal 未选定有效文件\n通道1系数B: 'nan' 不是有效的浮点数值 | 确定操作无效"}));
  ConfigRecord after{};
  BuildConfigRecord(state.config, BuildExtrasOf(state), after);
  EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));
  // The configuration is not lent and no record is shown, yet the file stays on disk.
  EXPECT_EQ(state.configInForce.TempConfigActive, 0);
  EXPECT_EQ(state.history.Valid, 0);
  EXPECT_TRUE(fs::exists(file));
}

// Fault: while acquiring the command did nothing and said nothing. Nothing
// is asked then, and the status line says why.
TEST_F(HistoryControllerTest, MendedNothingIsAskedWhileAcquiringAndTheStatusLineSaysWhy) {
  Choose(test::WriteTestRecord(dir / "F1.DAT", test::TestRecord{}));
  // In both the recording and oscilloscope run states, the only call is a status post; the chooser
  // is never opened.
  for (int32_t run : {kRunRecording, kRunOscilloscope}) {
    state.RunState = run;
    port.calls.clear();
    history.OpenRecordFile();
    EXPECT_EQ(port.calls, std::vector<std::string>{"status 提示:采样期间不能打开历史数据"});
    EXPECT_EQ(state.history.Valid, 0);
  }
  port.calls.clear();
  state.RunState = kRunIdle;
  // When idle and the chooser returns nothing, the controller asks once and then stops, with no
  // refusal, no lent configuration and no record.
  port.choice.reset();
  history.OpenRecordFile();
  EXPECT_EQ(port.calls, std::vector<std::string>{"choose"});
  EXPECT_EQ(state.configInForce.TempConfigActive, 0);
  EXPECT_EQ(state.history.Valid, 0);
}

}  // namespace
