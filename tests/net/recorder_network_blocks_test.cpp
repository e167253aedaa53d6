// The recorder's and the network's controllers hand blocks to each other
// through their block ports, with stand-ins for the main window and no
// window at all: a station's blocks reach its viewers and an attached
// controller, and a viewer's blocks reach its recorder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "acquisition/RecorderController.h"
#include "acquisition/RecorderPortForTest.h"
#include "acquisition/SmallRecordingForTest.h"
#include "net/NetworkController.h"
#include "net/QtControlServer.h"
#include "net/QtStationServer.h"
#include "net/RemoteControl.h"
#include "net/StandInNetworkPortForTest.h"
#include "platform/DayTime.h"
#include "platform/ScriptedUiHost.h"
#include "records/ConfigRecord.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;

constexpr int kBlocksWaitMs = 10000;
constexpr int kBlocks = 4;

// One program's controllers, each with a stand-in for its window, given
// each other's block ports as the main window gives them: a small
// virtual-card recording (2 analog channels, 2 switch inputs, 20 rows a
// block) saving under `dir`.
struct Program {
  AppState state;
  test::FakeRecorderPort recorderWindow;
  test::StandInNetworkPort networkWindow{state};
  std::unique_ptr<RecorderController> recorder;
  std::unique_ptr<NetworkController> network;

  Program(platform::UiHost& ui, const fs::path& dir) {
    fs::create_directories(dir);
    state.startup.ProgramDir = dir.string() + "/";
    test::SetSmallRecording(state.config);
    recorder = std::make_unique<RecorderController>(state, recorderWindow);
    // The virtual card's clock stands still: a call makes one block, whatever the load.
    recorder->SetMonotonicClock([] { return int64_t{0}; });
    network = std::make_unique<NetworkController>(state, ui, networkWindow);
    network->SetStationStreamPort(0);
    network->SetRemoteControlPort(0);
    recorder->SetNetworkBlocks(*network);
    network->SetRecorderBlocks(*recorder);
  }
  ~Program() {
    state.RunState = kRunIdle;
    network.reset();
    recorder.reset();
  }
};

class RecorderNetworkBlocks : public ::testing::Test {
 protected:
  platform::ScriptedUiHost ui;
  fs::path dir = fs::path(testing::TempDir()) / ("quelvar-blocks-" + std::to_string(getpid()) + "-" +
                                                 testing::UnitTest::GetInstance()->current_test_info()->name());
  std::unique_ptr<Program> station;

  void SetUp() override {
    station = std::make_unique<Program>(ui, dir / "station");
    station->network->TakeStationRole();
    ASSERT_EQ(station->state.NetworkRole, kRoleStation);
  }
  void TearDown() override {
    station.reset();
    fs::remove_all(dir);
  }

  // The station's recorder run on the virtual card, as the window starts
  // it; the blocks come when the test takes them.
  void StartStation() {
    RecorderController& recorder = *station->recorder;
    recorder.BeginRecorderRun(platform::NowDayCount());
    ASSERT_TRUE(recorder.PrepareRun(ui, true, "lent"));
    recorder.PrepareSavers();
    ASSERT_TRUE(recorder.StartRecorderCard());
    station->network->BroadcastStationStart();
    recorder.WireRun();
    station->state.RunState = kRunRecording;
  }
};

// A frame from the controlled side, once 12 bytes have come.
RemoteCommandFrame ReadFrame(QTcpSocket& socket) {
  RemoteCommandFrame frame{-1, -1, -1};
  if (!QTest::qWaitFor([&] { return socket.bytesAvailable() >= qint64{sizeof frame}; }, kBlocksWaitMs)) return frame;
  socket.read(reinterpret_cast<char*>(&frame), sizeof frame);
  return frame;
}

TEST_F(RecorderNetworkBlocks, AStationsBlocksGoFromItsRecorderToItsViewer) {
  ASSERT_NO_FATAL_FAILURE(StartStation());
  QTcpSocket viewer;
  viewer.connectToHost(QHostAddress::LocalHost, station->network->ServerSocket1->ServerPort());
  const qint64 greeting = 1 + static_cast<qint64>(sizeof(ConfigRecord));
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.bytesAvailable() >= greeting; }, kBlocksWaitMs));
  viewer.read(greeting);

  const LiveConfig& c = station->state.config;
  const qint64 r = (qint64{c.NumChn} * c.NumSamp + 1) * 2;
  for (int i = 0; i < kBlocks; ++i) ASSERT_EQ(station->recorder->TakeBlocks(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.bytesAvailable() >= kBlocks * (1 + r); }, kBlocksWaitMs));
  for (uint16_t sequence = 0; sequence < kBlocks; ++sequence) {
    const QByteArray message = viewer.read(1 + r);
    ASSERT_EQ(message.size(), 1 + r);
    EXPECT_EQ(message[0], 0);  // raw: the station window's compression is off
    uint16_t word = 0;
    std::memcpy(&word, message.constData() + 1, sizeof word);
    EXPECT_EQ(word, sequence);
  }
}

TEST_F(RecorderNetworkBlocks, EveryBlockOfTheRecorderIsFramedForAnAttachedController) {
  QtControlServer& server = station->network->ControlServer();
  ASSERT_TRUE(server.Open());
  QTcpSocket controller;
  controller.connectToHost(QHostAddress::LocalHost, server.Port());
  const RemoteCommandFrame hello = ReadFrame(controller);
  ASSERT_EQ(hello.Command, RemoteCommand::Connect);
  ASSERT_EQ(station->network->ControllerConnected(), 1);

  ASSERT_NO_FATAL_FAILURE(StartStation());
  for (int i = 0; i < kBlocks; ++i) ASSERT_EQ(station->recorder->TakeBlocks(), 1);
  for (int32_t sequence = 0; sequence < kBlocks; ++sequence) {
    const RemoteCommandFrame frame = ReadFrame(controller);
    EXPECT_EQ(frame.Command, RemoteCommand::PollState);
    EXPECT_EQ(frame.Arg1, sequence);
    EXPECT_EQ(frame.Arg2, kRunRecording);
  }
}

TEST_F(RecorderNetworkBlocks, AViewersNetworkHandsTheStationsBlocksToItsRecorder) {
  Program viewer(ui, dir / "viewer");
  viewer.networkWindow.prepareRunBuffers = [&](bool recorderRun) {
    return viewer.recorder->PrepareRunBuffers(ui, recorderRun);
  };
  viewer.network->SetStationStreamPort(station->network->ServerSocket1->ServerPort());
  viewer.state.config.ServerIP = "127.0.0.1";
  viewer.state.AutoConnectViewer = 1;
  viewer.network->TakeViewerRole();
  viewer.state.AutoConnectViewer = 0;
  ASSERT_EQ(viewer.state.NetworkRole, kRoleViewer);

  ASSERT_NO_FATAL_FAILURE(StartStation());
  // The viewer's start: the link instead of a card.
  viewer.recorder->BeginRecorderRun(platform::NowDayCount());
  viewer.network->OpenViewerLink();
  viewer.recorder->WireRun();
  viewer.state.RunState = kRunRecording;
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.networkWindow.LogCount("采集站配置:") == 1; }, kBlocksWaitMs));

  for (int i = 0; i < kBlocks; ++i) ASSERT_EQ(station->recorder->TakeBlocks(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.state.acq.LastSeqNo == kBlocks - 1; }, kBlocksWaitMs));
  // Processed as the station processed them: the same ring, and the views
  // asked to follow each block.
  const LiveConfig& c = station->state.config;
  const auto words = static_cast<size_t>(kBlocks) * static_cast<size_t>(c.NumSamp) * static_cast<size_t>(c.NumChn);
  ASSERT_GE(viewer.state.acq.RingBuffer.size(), words);
  EXPECT_TRUE(std::equal(station->state.acq.RingBuffer.begin(), station->state.acq.RingBuffer.begin() + words,
                         viewer.state.acq.RingBuffer.begin()));
  EXPECT_EQ(viewer.recorderWindow.elapsedTexts.size(), static_cast<size_t>(kBlocks));
  EXPECT_EQ(viewer.recorderWindow.secondDisplayRepaints, kBlocks);
}

}  // namespace
