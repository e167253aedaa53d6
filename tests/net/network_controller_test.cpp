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
#include <memory>
#include <string>
#include <vector>

#include "net/FormServer.h"
#include "net/NetworkController.h"
#include "net/QtStationServer.h"
#include "net/QtViewerLink.h"
#include "platform/MemoryRegistry.h"
#include "platform/ScriptedUiHost.h"
#include "records/ConfigRecord.h"

namespace {

using namespace quelvar;

constexpr int kWaitMs = 10000;

// Plays the main window: a role menu, texts kept as lists, run commands
// that toggle the run state as the real ones do when nothing refuses.
class StandInNetworkPort : public NetworkPort {
 public:
  explicit StandInNetworkPort(AppState& state) : state_(state) {}

  int32_t checkedRole = kRoleAlone;
  bool addressAnswer = true;
  int addressQuestions = 0;
  int recordingToggles = 0;
  int oscilloscopeToggles = 0;
  std::vector<std::string> statuses;
  std::vector<std::string> log;
  platform::MemoryRegistry registry;  // outlives the window, which saves into it
  std::unique_ptr<TFormServer> stationWindow;
  bool remoteEnabled = true;

  int32_t NetworkRoleChecked() override { return checkedRole; }
  void ShowNetworkRole(int32_t role) override { checkedRole = role; }
  bool StartStopUnderWay() override { return false; }
  bool AskStationAddress() override {
    ++addressQuestions;
    return addressAnswer;
  }
  TFormServer* MakeStationWindow() override {
    stationWindow = std::make_unique<TFormServer>(state_, registry);
    return stationWindow.get();
  }
  void PostStatus(const std::string& text) override { statuses.push_back(text); }
  void AppendLog(const std::string& line) override { log.push_back(line); }
  void ToggleRecording() override {
    ++recordingToggles;
    state_.RunState = state_.RunState == kRunIdle ? kRunRecording : kRunIdle;
  }
  void ToggleOscilloscope() override {
    ++oscilloscopeToggles;
    state_.RunState = state_.RunState == kRunIdle ? kRunOscilloscope : kRunIdle;
  }
  void ConfigurationLent() override {}
  void ConfigurationReplaced() override {}
  bool PrepareRunBuffers(bool) override { return true; }
  void ProcessTakenBlock() override {}
  bool RemoteControlEnabled() override { return remoteEnabled; }
  void SetRemoteControlEnabled(bool enabled) override { remoteEnabled = enabled; }

  int Count(const std::string& status) const {
    return static_cast<int>(std::count(statuses.begin(), statuses.end(), status));
  }

 private:
  AppState& state_;
};

class NetworkControllerTest : public ::testing::Test {
 protected:
  AppState state;
  platform::ScriptedUiHost ui;
  StandInNetworkPort port{state};
  std::unique_ptr<NetworkController> net;

  void SetUp() override {
    net = std::make_unique<NetworkController>(state, ui, port);
    net->SetStationStreamPort(0);
    net->SetRemoteControlPort(0);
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return station.hasPendingConnections(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Count("与采集站127.0.0.1连接成功") == 1; }, kWaitMs));
    QTcpSocket* end = station.nextPendingConnection();
    end->abort();

    const std::string lost = "与采集站127.0.0.1失去连接";
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Count(lost) == 1; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer.ClientSocket1->IsConnected(); }, kWaitMs));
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
  ASSERT_TRUE(QTest::qWaitFor([&] { return net->ServerSocket1->Count() == 1; }, kWaitMs));
  QByteArray got;
  const qsizetype greeting = 1 + static_cast<qsizetype>(sizeof(ConfigRecord));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        got += viewer.readAll();
        return got.size() >= greeting;
      },
      kWaitMs));
  net->SendStationRawBlock();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        got += viewer.readAll();
        return got.size() >= greeting + 15;
      },
      kWaitMs));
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

}  // namespace
