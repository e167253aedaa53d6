// A station and a viewer in one process, each with its own state and main
// window, over loopback: the station records on the virtual AD card and the
// viewer takes the same blocks into its own recorder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <string>

#include "acquisition/RecorderController.h"
#include "mainwindow/FormMain.h"
#include "net/FormServer.h"
#include "net/QtStationServer.h"
#include "platform/MemoryRegistry.h"
#include "platform/ScriptedUiHost.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;

// The longest time, in ms, that any qWaitFor waits before the test fails.
constexpr int kEndToEndWaitMs = 20000;
// Blocks sent per run; their sequences are 0 to 5.
constexpr int kEndToEndBlocks = 6;

// Test parameter: compress clicks the compress box, and with compress on and predict off the DPCM
// box is clicked as well.
struct Compression {
  const char* name;
  bool compress;
  bool predict;
};

// Counts non-overlapping occurrences, because the search resumes after each match: "aa" occurs
// twice in "aaaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

class StationAndViewerBase : public ::testing::Test {
 protected:
  AppState stationState, viewerState;
  platform::MemoryRegistry stationRegistry, viewerRegistry;
  platform::ScriptedUiHost ui;
  platform::NullScreenSaverControl screenSaver;
  std::unique_ptr<TFormMain> station, viewer;
  fs::path dir;
  char oldCwd[PATH_MAX]{};

  void SetUp() override {
    // One directory per process under the test temp dir; the working directory moves there so that
    // files the recorders write are removed in TearDown.
    dir = fs::path(testing::TempDir()) / ("quelvar-net-" + std::to_string(getpid()));
    fs::create_directories(dir);
    ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // Each window has its own state and registry but shares the scripted UI host and the
    // screen-saver control.
    station = std::make_unique<TFormMain>(stationState, MainWindowServices{stationRegistry, ui, screenSaver});
    // The virtual card's clock stands still: a tick makes one block, whatever the load.
    station->Recorder().SetMonotonicClock([] { return int64_t{0}; });
    viewer = std::make_unique<TFormMain>(viewerState, MainWindowServices{viewerRegistry, ui, screenSaver});
    // The virtual card's clock stands still: a tick makes one block, whatever the load.
    viewer->Recorder().SetMonotonicClock([] { return int64_t{0}; });
    // The station takes its data from the virtual AD card, set before its server starts.
    stationState.config.SimulateAD = 1;
    // The station's stream port is given as 0, and the viewer is then pointed at whatever port the
    // station's server reports.
    station->SetStationStreamPort(0);
    station->SetRemoteControlPort(0);
    viewer->SetRemoteControlPort(0);
    station->menuServerClick();
    ASSERT_EQ(stationState.NetworkRole, kRoleStation);
    viewer->SetStationStreamPort(station->ServerSocket1->ServerPort());
    viewerState.config.ServerIP = "127.0.0.1";
    // Auto-connect is set only for the menuClientClick call and is cleared after it.
    viewerState.AutoConnectViewer = 1;
    viewer->menuClientClick();
    viewerState.AutoConnectViewer = 0;
    ASSERT_EQ(viewerState.NetworkRole, kRoleViewer);
  }
  void TearDown() override {
    // The viewer is destroyed before the station, and the working directory is restored before the
    // directory is removed.
    viewer.reset();
    station.reset();
    ASSERT_EQ(chdir(oldCwd), 0);
    fs::remove_all(dir);
  }
  // Finds the station's server window by object name; the test assumes it exists.
  TFormServer& StationWindow() { return *station->findChild<TFormServer*>("FormServer"); }
  bool ViewerShows(const std::string& text) { return viewer->PostedStatusText() == text; }
};

class StationAndViewer : public StationAndViewerBase, public ::testing::WithParamInterface<Compression> {};
using StationAndViewerOscilloscope = StationAndViewerBase;

TEST_P(StationAndViewer, ViewerRecordsTheStationsBlocksAsTheStationDoes) {
  TFormServer& window = StationWindow();
  if (GetParam().compress) window.CheckBoxCompress->click();
  if (GetParam().compress && !GetParam().predict) window.CheckBoxDPCM->click();

  // An idle station: its configuration, then a second later "not sampling".
  viewer->menuStartQuelvarClick();
  ASSERT_EQ(viewerState.RunState, kRunRecording);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ViewerShows("采集站还未开始采样!"); }, kEndToEndWaitMs));
  // The configuration from the station's greeting is in force on the viewer.
  EXPECT_EQ(viewerState.configInForce.TempConfigActive, 1);

  station->menuStartQuelvarClick();
  ASSERT_EQ(stationState.RunState, kRunRecording) << station->PostedStatusText();
  station->TimerOscil->stop();  // the blocks come when the test asks for them
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Count(viewer->RunLogText(), "采集站配置:AD板总通道=") == 2; }, kEndToEndWaitMs));
  for (int i = 0; i < kEndToEndBlocks; ++i) station->TimerOscilTimer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewerState.acq.LastSeqNo == kEndToEndBlocks - 1; }, kEndToEndWaitMs));
  // No data gap, and both rings stand at the same write block and hold the same first words.
  EXPECT_EQ(viewerState.acq.RunDataGap, 0);
  EXPECT_EQ(viewerState.acq.RingWriteBlock, stationState.acq.RingWriteBlock);
  const size_t words = static_cast<size_t>(kEndToEndBlocks) * static_cast<size_t>(stationState.config.NumSamp) *
                       static_cast<size_t>(stationState.config.NumChn);
  ASSERT_GE(viewerState.acq.RingBuffer.size(), words);
  EXPECT_TRUE(std::equal(stationState.acq.RingBuffer.begin(), stationState.acq.RingBuffer.begin() + words,
                         viewerState.acq.RingBuffer.begin()));
  // The label shows that the blocks went compressed.
  const std::string ratio = window.LabelRatio->text().toStdString();
  // The ratio label differs from 0% exactly when compression is on.
  EXPECT_EQ(ratio != "压缩比：0%", GetParam().compress) << ratio;
  const std::string last = std::to_string(kEndToEndBlocks - 1);
  // Column 3 (sent) already shows 5, while column 4 (acked) changes only when the viewer's answer
  // arrives, hence the wait.
  EXPECT_EQ(window.Cell(1, 3), last);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.Cell(1, 4) == last; }, kEndToEndWaitMs));

  // A second click stops the station, and the viewer's status reports it.
  station->menuStartQuelvarClick();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ViewerShows("采集站停止采样!"); }, kEndToEndWaitMs));
  viewer->menuStartQuelvarClick();
  EXPECT_EQ(viewerState.RunState, kRunIdle);
  // Once the viewer stops, column 2 of its row changes.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.Cell(1, 2) == "无连接"; }, kEndToEndWaitMs));
}

// Three instances, named Raw, Compressed and Packed.
INSTANTIATE_TEST_SUITE_P(Compression, StationAndViewer,
                         ::testing::Values(Compression{"Raw", false, false}, Compression{"Compressed", true, false},
                                           Compression{"Packed", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StationAndViewerOscilloscope, ViewerOscilloscopeShowsEveryRawBlockOfTheStations) {
  viewer->menuStartOscilClick();
  ASSERT_EQ(viewerState.RunState, kRunOscilloscope);
  station->menuStartOscilClick();
  ASSERT_EQ(stationState.RunState, kRunOscilloscope) << station->PostedStatusText();
  station->TimerOscil->stop();  // the blocks come when the test asks for them
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Count(viewer->RunLogText(), "采集站配置:AD板总通道=") >= 1; }, kEndToEndWaitMs));
  // Cleared after the configuration arrives, so that only the blocks below can set it.
  viewerState.wave.RepaintRequested = 0;
  for (int i = 0; i < 3; ++i) station->TimerOscilTimer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewerState.acq.LastSeqNo == 2; }, kEndToEndWaitMs));
  // An oscilloscope block is the sequence word plus NumSamp*NumChn samples, and the viewer's
  // current block must match it word for word.
  const size_t words =
      1 + static_cast<size_t>(stationState.config.NumSamp) * static_cast<size_t>(stationState.config.NumChn);
  EXPECT_TRUE(std::equal(stationState.acq.CurrentBlock(), stationState.acq.CurrentBlock() + words,
                         viewerState.acq.CurrentBlock()));
  EXPECT_EQ(viewerState.wave.RepaintRequested, 1);
  // Row 1's sent column shows the last sequence, 2.
  EXPECT_EQ(StationWindow().Cell(1, 3), "2");

  station->menuStartOscilClick();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ViewerShows("采集站停止采样!"); }, kEndToEndWaitMs));
  viewer->menuStartOscilClick();
  EXPECT_EQ(viewerState.RunState, kRunIdle);
}

}  // namespace
