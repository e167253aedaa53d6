// The network controller against a stand-in for the main window, with
// loopback sockets on ports the system chooses.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QHostAddress>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "net/FormServer.h"
#include "net/NetworkController.h"
#include "net/QtControlServer.h"
#include "net/QtStationServer.h"
#include "net/QtViewerLink.h"
#include "net/StandInNetworkPortForTest.h"
#include "platform/MemoryRegistry.h"
#include "platform/ScriptedUiHost.h"
#include "records/ConfigRecord.h"

namespace {

using namespace quelvar;
using test::StandInNetworkPort;

constexpr int kControllerWaitMs = 10000;

class NetworkControllerTest : public ::testing::Test {
 protected:
  AppState state;
  platform::ScriptedUiHost ui;
  StandInNetworkPort port{state};
  std::unique_ptr<NetworkController> net;
  // The controller's clock, moved by hand.
  std::chrono::steady_clock::time_point now{};

  void SetUp() override {
    net = std::make_unique<NetworkController>(state, ui, port);
    net->SetStationStreamPort(0);
    net->SetRemoteControlPort(0);
    net->SetClock([this] { return now; });
  }
  // A station of 2 x 3 blocks whose sequence word is 5.
  void StationWithBlocks() {
    LiveConfig& c = state.config;
    c.NumChn = 2;
    c.Analog_Num = 2;
    c.NumSamp = 3;
    state.acq.BlockWithPrefix = {9, 9, 5, 0, 0, 0, 0, 0, 0, 0};
    state.acq.CurrentBlockOffset = 2;
    net->TakeStationRole();
    ASSERT_TRUE(net->ServerSocket1->IsOpen());
  }
  // A viewer's socket, once the station has taken it and greeted it.
  std::unique_ptr<QTcpSocket> StationViewer() {
    const int before = net->ServerSocket1->Count();
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, net->ServerSocket1->ServerPort());
    EXPECT_TRUE(QTest::qWaitFor([&] { return net->ServerSocket1->Count() == before + 1; }, kControllerWaitMs));
    const qint64 greeting = 1 + static_cast<qint64>(sizeof(ConfigRecord));
    EXPECT_TRUE(QTest::qWaitFor([&] { return socket->bytesAvailable() >= greeting; }, kControllerWaitMs));
    socket->readAll();
    return socket;
  }
  void TearDown() override {
    state.RunState = kRunIdle;
    net.reset();
  }
};

TEST_F(NetworkControllerTest, AViewerRunThatLosesItsLinkReportsItOnceAndStops) {
  struct Case {
    const char* what;
    int32_t run;
    int recordingToggles;
    int oscilloscopeToggles;
  } cases[] = {
      {"recording", kRunRecording, 1, 0},
      {"oscilloscope", kRunOscilloscope, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StandInNetworkPort window(state);
    QTcpServer station;
    ASSERT_TRUE(station.listen(QHostAddress::LocalHost, 0));
    NetworkController viewer(state, ui, window);
    viewer.SetStationStreamPort(station.serverPort());
    state.config.ServerIP = "127.0.0.1";
    state.AutoConnectViewer = 1;
    viewer.TakeViewerRole();
    state.AutoConnectViewer = 0;
    ASSERT_EQ(window.checkedRole, kRoleViewer);
    EXPECT_EQ(window.addressQuestions, 0);

    state.RunState = c.run;
    viewer.OpenViewerLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return station.hasPendingConnections(); }, kControllerWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Count("与采集站127.0.0.1连接成功") == 1; }, kControllerWaitMs));
    QTcpSocket* end = station.nextPendingConnection();
    end->abort();

    const std::string lost = "与采集站127.0.0.1失去连接";
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Count(lost) == 1; }, kControllerWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer.ClientSocket1->IsConnected(); }, kControllerWaitMs));
    QCoreApplication::processEvents();
    // The link's later error or disconnect finds nothing running.
    viewer.ClientSocket1Error();
    viewer.ClientSocket1Disconnect();

    EXPECT_EQ(window.Count(lost), 1);
    EXPECT_EQ(std::count(window.log.begin(), window.log.end(), "\r\n" + lost), 1);
    EXPECT_EQ(window.recordingToggles, c.recordingToggles);
    EXPECT_EQ(window.oscilloscopeToggles, c.oscilloscopeToggles);
    EXPECT_EQ(state.RunState, kRunIdle);
    state.RunState = kRunIdle;
  }
}

TEST_F(NetworkControllerTest, AStationWithNoViewersSendsNothingAndAViewerGetsOnlyWhatFollowsItsGreeting) {
  LiveConfig& c = state.config;
  c.NumChn = 2;
  c.Analog_Num = 2;
  c.NumSamp = 3;
  state.acq.BlockWithPrefix = {9, 9, 5, 0, 0, 0, 0, 0, 0, 0};
  state.acq.CurrentBlockOffset = 2;
  net->TakeStationRole();
  ASSERT_EQ(port.checkedRole, kRoleStation);
  ASSERT_NE(port.stationWindow, nullptr);
  ASSERT_TRUE(net->ServerSocket1->IsOpen());
  TFormServer& window = *port.stationWindow;
  window.CheckBoxCompress->click();
  const std::string ratioBefore = window.LabelRatio->text().toStdString();

  state.RunState = kRunRecording;
  net->SendStationBlock();
  net->SendStationRawBlock();
  // Nothing was compressed for nobody.
  EXPECT_EQ(window.LabelRatio->text().toStdString(), ratioBefore);

  QTcpSocket viewer;
  viewer.connectToHost(QHostAddress::LocalHost, net->ServerSocket1->ServerPort());
  ASSERT_TRUE(QTest::qWaitFor([&] { return net->ServerSocket1->Count() == 1; }, kControllerWaitMs));
  QByteArray got;
  const qsizetype greeting = 1 + static_cast<qsizetype>(sizeof(ConfigRecord));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        got += viewer.readAll();
        return got.size() >= greeting;
      },
      kControllerWaitMs));
  net->SendStationRawBlock();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        got += viewer.readAll();
        return got.size() >= greeting + 15;
      },
      kControllerWaitMs));
  EXPECT_EQ(got.size(), greeting + 15);
  EXPECT_EQ(got[0], 3);
  EXPECT_EQ(got[greeting], 0);
  EXPECT_EQ(got[greeting + 1], 5);
}

TEST_F(NetworkControllerTest, ACancelledAddressKeepsTheStationListeningAndAnIdleRoleIsTheOnlyOneThatChanges) {
  net->TakeStationRole();
  ASSERT_TRUE(net->ServerSocket1->IsOpen());
  port.addressAnswer = false;
  net->TakeViewerRole();
  EXPECT_EQ(port.addressQuestions, 1);
  EXPECT_EQ(port.checkedRole, kRoleStation);
  EXPECT_EQ(state.NetworkRole, kRoleStation);
  EXPECT_TRUE(net->ServerSocket1->IsOpen());

  // Running: no role command changes anything or asks anything.
  state.RunState = kRunRecording;
  port.addressAnswer = true;
  net->TakeViewerRole();
  net->TakeStandaloneRole();
  EXPECT_EQ(port.addressQuestions, 1);
  EXPECT_EQ(port.checkedRole, kRoleStation);
  EXPECT_TRUE(net->ServerSocket1->IsOpen());

  state.RunState = kRunIdle;
  net->TakeStandaloneRole();
  EXPECT_EQ(port.checkedRole, kRoleAlone);
  EXPECT_EQ(state.NetworkRole, kRoleAlone);
  EXPECT_FALSE(net->ServerSocket1->IsOpen());
  EXPECT_TRUE(port.stationWindow->isHidden());
}

// --- Bounds: anyone on the network may connect ---

// A viewer that answers no block for a minute while blocks flow is dropped
// and the station says so; one that answers is kept however long it stays
// (mended: silent connections held every viewer slot for ever).
TEST_F(NetworkControllerTest, AViewerThatAnswersNoBlockForAMinuteIsDroppedAndLogged_MendedViewerSlotsHeldForEver) {
  StationWithBlocks();
  state.RunState = kRunOscilloscope;
  auto silent = StationViewer();
  auto answering = StationViewer();
  TFormServer& window = *port.stationWindow;
  const std::string dropped = "断开远程控制台 127.0.0.1 (60秒未应答数据块) 于:";
  for (int second = 0; second <= 120; second += 5) {
    SCOPED_TRACE(second);
    now = std::chrono::steady_clock::time_point{} + std::chrono::seconds(second);
    net->SendStationRawBlock();
    if (second < 60) {
      EXPECT_EQ(net->ServerSocket1->Count(), 2);
      EXPECT_EQ(port.LogCount(dropped), 0);
    }
    // The answering viewer reads its block and answers it; the station has
    // read the answer before the next block.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answering->bytesAvailable() >= 15; }, kControllerWaitMs));
    answering->readAll();
    const uint8_t ack[2] = {static_cast<uint8_t>(second), 0};
    answering->write(reinterpret_cast<const char*>(ack), 2);
    const int row = net->ServerSocket1->Count();  // the answering viewer is the last
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Cell(row, kGridColumnAckedBlock) == std::to_string(second); },
                                kControllerWaitMs));
  }
  EXPECT_EQ(net->ServerSocket1->Count(), 1);
  EXPECT_EQ(port.LogCount(dropped), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return silent->state() == QAbstractSocket::UnconnectedState; }, kControllerWaitMs));
  EXPECT_EQ(answering->state(), QAbstractSocket::ConnectedState);
}

// A stop and a start do not count as silence: what was owed before is
// forgotten, and the wait starts again with the next block.
TEST_F(NetworkControllerTest, AViewerOwesNothingAcrossAPauseOfTheStation) {
  StationWithBlocks();
  state.RunState = kRunOscilloscope;
  auto viewer = StationViewer();
  net->SendStationRawBlock();
  net->BroadcastStationStop();
  now += std::chrono::hours(1);
  net->BroadcastStationStart();
  net->SendStationRawBlock();
  EXPECT_EQ(net->ServerSocket1->Count(), 1);
  now += std::chrono::seconds(59);
  net->SendStationRawBlock();
  EXPECT_EQ(net->ServerSocket1->Count(), 1);
  now += std::chrono::seconds(1);
  net->SendStationRawBlock();
  EXPECT_EQ(net->ServerSocket1->Count(), 0);
}

// A viewer turned away at the cap is logged on the station, and the viewer,
// which the station closed before sending a byte, says it was refused.
TEST_F(NetworkControllerTest, AViewerRefusedAtTheCapIsToldOnBothSides_MendedSilentRefusal) {
  StationWithBlocks();
  net->ServerSocket1->SetMaxViewers(1);
  auto first = StationViewer();

  AppState viewerState;
  StandInNetworkPort viewerWindow(viewerState);
  NetworkController viewer(viewerState, ui, viewerWindow);
  viewer.SetStationStreamPort(net->ServerSocket1->ServerPort());
  viewerState.config.ServerIP = "127.0.0.1";
  viewerState.AutoConnectViewer = 1;
  viewer.TakeViewerRole();
  viewerState.RunState = kRunRecording;
  viewer.OpenViewerLink();

  const std::string refused = "采集站127.0.0.1拒绝连接(其连接数可能已满)";
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewerWindow.Count(refused) == 1; }, kControllerWaitMs));
  EXPECT_EQ(viewerWindow.statuses.back(), refused);
  EXPECT_EQ(viewerWindow.LogCount(refused), 1);
  EXPECT_EQ(viewerWindow.recordingToggles, 1);
  EXPECT_EQ(viewerState.RunState, kRunIdle);
  EXPECT_EQ(port.LogCount("拒绝远程控制台 127.0.0.1 (连接数已满) 于:"), 1);
  EXPECT_EQ(net->ServerSocket1->Count(), 1);
}

// A peer that attaches as controller and leaves, over and over: the first
// few lines are logged, then a summary a minute, and every attach and leave
// is counted (mended: every one added two lines for good).
TEST_F(NetworkControllerTest, AControllerThatAttachesAndLeavesInALoopLogsAboutOnceAMinute_MendedUnboundedRunLog) {
  net->ActivateRemoteControl();
  QtControlServer& server = net->ControlServer();
  ASSERT_TRUE(server.IsOpen());
  constexpr int kCycles = 60;  // one every 5 s: five minutes
  for (int i = 0; i < kCycles; ++i) {
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, server.Port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return net->ControllerConnected() == 1; }, kControllerWaitMs)) << i;
    peer.disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.ConnectionCount() == 0; }, kControllerWaitMs)) << i;
    EXPECT_EQ(net->ControllerConnected(), 0);
    now += std::chrono::seconds(5);
    net->LogHeldBackLines();
  }
  now += std::chrono::hours(1);
  net->LogHeldBackLines();

  EXPECT_LE(port.log.size(), 4u + 6u);
  int counted = 0;
  for (const std::string& line : port.log) {
    std::smatch m;
    if (std::regex_search(line, m, std::regex("遥控方连接或脱离另有 (\\d+) 次未逐条记录,最后一次:"))) {
      counted += std::stoi(m[1].str());
    } else {
      EXPECT_TRUE(line.find("受控于 127.0.0.1 于:") != line.npos || line.find("脱离遥控方 127.0.0.1 于:") != line.npos)
          << line;
      ++counted;
    }
  }
  EXPECT_EQ(counted, 2 * kCycles);
  EXPECT_NE(port.log.back().find("最后一次:脱离遥控方 127.0.0.1 于:"), std::string::npos) << port.log.back();
}

// A controller that stops in the middle of a request is dropped once it has
// owed the rest for the listener's idle time-out, as an idle connection is,
// and the next console becomes controller. One that owes nothing may stay
// as long as it likes. (Mended: a whole header ended the idle time-out, so a
// peer that sent {1, 40728, 0} and 100 bytes of the record, then nothing,
// stayed the controller for ever and locked every other console out.)
TEST_F(NetworkControllerTest, AControllerStalledInARequestIsDroppedAfterTheIdleTimeOut_MendedControllerHeldForEver) {
  net->ActivateRemoteControl();
  QtControlServer& server = net->ControlServer();
  ASSERT_TRUE(server.IsOpen());
  const auto frame = [](int32_t command, int32_t arg1 = 0, int32_t arg2 = 0) {
    const RemoteCommandFrame f{command, arg1, arg2};
    return QByteArray(reinterpret_cast<const char*>(&f), sizeof f);
  };
  const QByteArray poll = frame(RemoteCommand::PollState);
  struct Case {
    const char* name;
    QByteArray sent;
    size_t fill;  // what the controlled side holds of the unfinished message
    int32_t expectFrame;
  };
  for (const Case& c : {
           Case{"a configuration record cut short", frame(RemoteCommand::SendConfig, 40728) + QByteArray(100, '\x5a'),
                100, 0},
           Case{"an announced address that never comes", frame(RemoteCommand::SetAsClient, 9), 0, 0},
           Case{"half a frame after a request", poll + poll.left(6), 6, 1},
       }) {
    SCOPED_TRACE(c.name);
    QTcpSocket stalled;
    stalled.connectToHost(QHostAddress::LocalHost, server.Port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return stalled.bytesAvailable() >= 12; }, kControllerWaitMs));
    stalled.readAll();  // the greeting {0, 1}
    ASSERT_EQ(net->ControllerConnected(), 1);
    stalled.write(c.sent);
    const RemoteControlInterpreter& interpreter = net->RemoteControl();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return interpreter.ExpectCommandFrame() == c.expectFrame && interpreter.FillCount() == c.fill; },
        kControllerWaitMs));
    now += server.IdleTimeout() - std::chrono::milliseconds(1);
    net->WatchControllerRequest();
    EXPECT_EQ(server.ConnectionCount(), 1);
    EXPECT_EQ(net->ControllerConnected(), 1);
    now += std::chrono::milliseconds(1);
    net->WatchControllerRequest();
    EXPECT_EQ(server.ConnectionCount(), 0);
    EXPECT_EQ(net->ControllerConnected(), 0);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return stalled.state() == QAbstractSocket::UnconnectedState; }, kControllerWaitMs));

    // The next console is made controller and served; while it owes
    // nothing, time does not count against it.
    QTcpSocket next;
    next.connectToHost(QHostAddress::LocalHost, server.Port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return next.bytesAvailable() >= 12; }, kControllerWaitMs));
    RemoteCommandFrame greeting{};
    next.read(reinterpret_cast<char*>(&greeting), sizeof greeting);
    EXPECT_EQ(greeting.Command, RemoteCommand::Connect);
    EXPECT_EQ(greeting.Arg1, 1);
    next.write(poll);
    ASSERT_TRUE(QTest::qWaitFor([&] { return next.bytesAvailable() >= 12; }, kControllerWaitMs));
    next.readAll();
    now += std::chrono::hours(1);
    net->WatchControllerRequest();
    EXPECT_EQ(net->ControllerConnected(), 1);
    next.disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.ConnectionCount() == 0; }, kControllerWaitMs));
  }
}

}  // namespace
