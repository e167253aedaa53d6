// The main window as the controlled side of remote control, driven by a
// controller's socket over loopback. Ports are chosen by the system; waits
// are on conditions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QHostAddress>
#include <QMenu>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "acquisition/RecorderController.h"
#include "mainwindow/FormMain.h"
#include "net/NetworkController.h"
#include "net/QtControlServer.h"
#include "net/RemoteControl.h"
#include "platform/MemoryRegistry.h"
#include "platform/ScriptedUiHost.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;
using Kind = platform::ScriptedUiHost::Kind;

// The upper bound in milliseconds on every condition wait; each wait returns as soon as its
// condition holds.
constexpr int kRemoteWaitMs = 10000;

// Queues the frame's raw bytes on the socket. Qt sends them when events next run, which the later
// qWaitFor calls do.
void SendFrame(QTcpSocket& socket, int32_t command, int32_t arg1 = 0, int32_t arg2 = 0) {
  const RemoteCommandFrame frame{command, arg1, arg2};
  socket.write(reinterpret_cast<const char*>(&frame), sizeof frame);
}

// The next frame from the controlled side; Command -1 when none came.
RemoteCommandFrame ReadFrame(QTcpSocket& socket) {
  // Command -1 is what the caller sees when no full frame came in time.
  RemoteCommandFrame frame{-1, 0, 0};
  // Waits for all 12 bytes, so read() never takes a partial frame and shifts the frames that
  // follow.
  if (!QTest::qWaitFor([&] { return socket.bytesAvailable() >= qint64{sizeof frame}; }, kRemoteWaitMs)) return frame;
  socket.read(reinterpret_cast<char*>(&frame), sizeof frame);
  return frame;
}

// The reply to `command`, passing over the frames sent unasked meanwhile
// (block polls and state changes of a run).
RemoteCommandFrame ReadReply(QTcpSocket& socket, int32_t command) {
  // Skips only unasked PollState and StateChanged frames. It returns the wanted reply, a time-out,
  // or any other frame, so an unexpected frame fails the caller's check instead of being passed
  // over.
  for (;;) {
    const RemoteCommandFrame frame = ReadFrame(socket);
    if (frame.Command == command || frame.Command == -1) return frame;
    if (frame.Command != RemoteCommand::PollState && frame.Command != RemoteCommand::StateChanged) return frame;
  }
}

void ExpectFrame(const RemoteCommandFrame& f, int32_t command, int32_t arg1, int32_t arg2 = 0) {
  EXPECT_EQ(f.Command, command);
  EXPECT_EQ(f.Arg1, arg1);
  EXPECT_EQ(f.Arg2, arg2);
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  // Counts matches that do not overlap: each search restarts after the previous match, so "aaaa"
  // holds "aa" twice.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

class FormMainRemoteControl : public ::testing::Test {
 protected:
  AppState state;
  platform::MemoryRegistry registry;
  platform::ScriptedUiHost ui;
  platform::NullScreenSaverControl screenSaver;
  fs::path dir;
  char oldCwd[PATH_MAX]{};
  // The network's clock, moved by hand.
  std::chrono::steady_clock::time_point now{};
  std::unique_ptr<TFormMain> form;

  void SetUp() override {
    // Runs write their files into the current directory.
    dir = fs::path(testing::TempDir()) / ("quelvar-remote-" + std::to_string(getpid()) + "-" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    form = std::make_unique<TFormMain>(state, MainWindowServices{registry, ui, screenSaver});
    // The virtual card's clock stands still: a tick makes one block, whatever the load.
    form->Recorder().SetMonotonicClock([] { return int64_t{0}; });
    form->SetRemoteControlPort(0);
    form->SetStationStreamPort(0);
    // The window's network timing reads this value, so lines it holds back are released only when
    // the test moves the clock.
    form->SetNetworkClock([this] { return now; });
  }
  void TearDown() override {
    form.reset();
    ASSERT_EQ(chdir(oldCwd), 0);
    fs::remove_all(dir);
  }

  // Reception switched on as a click on the unchecked item does it.
  void EnableRemote() {
    form->menuEnableRemote->setChecked(false);
    form->menuEnableRemote->trigger();
    ASSERT_TRUE(form->menuEnableRemote->isChecked());
    ASSERT_TRUE(form->ServerSocket_Control->IsOpen());
  }

  // A controller's socket, once the listener has taken it.
  std::unique_ptr<QTcpSocket> Connect() {
    // The count before connecting, so the wait is for exactly one more connection to be accepted.
    const int before = form->ServerSocket_Control->ConnectionCount();
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, form->ServerSocket_Control->Port());
    // EXPECT rather than ASSERT, because a fatal assertion cannot return a value from this
    // function.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return form->ServerSocket_Control->ConnectionCount() == before + 1; }, kRemoteWaitMs));
    return socket;
  }

  // A connection asked for, without waiting for the listener: one that the
  // listener may drop at once is known taken by its greeting instead.
  std::unique_ptr<QTcpSocket> Dial() {
    // No wait on ConnectionCount here: with a short idle time-out, the connection can come and go
    // before the count is ever seen.
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, form->ServerSocket_Control->Port());
    return socket;
  }

  // The attaches and leaves the run log tells of: lines of their own, and
  // those counted in a summary once their minute is over (a minute passes).
  size_t ControllerEventsLogged() {
    // Moving the clock a minute lets LogHeldBackNetworkLines write the summary for the minute that
    // has ended.
    now += std::chrono::minutes(1);
    form->LogHeldBackNetworkLines();
    const std::string log = form->RunLogText();
    // Each attach or leave that has its own line counts once.
    size_t events = Count(log, "受控于 ") + Count(log, "脱离遥控方 ");
    const std::regex summary("遥控方连接或脱离另有 (\\d+) 次未逐条记录");
    // For example, a summary reporting 5 adds 4 to the total, because its fifth event is the
    // quoted line that Count already found.
    for (auto m = std::sregex_iterator(log.begin(), log.end(), summary); m != std::sregex_iterator(); ++m) {
      events += std::stoul((*m)[1].str()) - 1;  // its last one is quoted in it
    }
    return events;
  }

  // A controller attached and greeted.
  std::unique_ptr<QTcpSocket> Controller() {
    EnableRemote();
    auto socket = Connect();
    // The greeting's Arg1 is the connection's place among those open, so 1 marks the first, which
    // becomes the controller.
    ExpectFrame(ReadFrame(*socket), RemoteCommand::Connect, 1);
    return socket;
  }
};

// --- Connections ---

TEST_F(FormMainRemoteControl, TheFirstConnectionBecomesTheControllerASecondIsOnlyGreeted) {
  EnableRemote();
  auto first = Connect();
  ExpectFrame(ReadFrame(*first), RemoteCommand::Connect, 1);
  EXPECT_EQ(form->ControllerConnected(), 1);
  EXPECT_EQ(form->RemoteControl().ExpectCommandFrame(), 1);
  const std::string log = form->RunLogText();
  EXPECT_TRUE(std::regex_search(log, std::regex("受控于 127\\.0\\.0\\.1 于:\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")))
      << log;

  auto second = Connect();
  // The second connection is greeted with 2 but is not attached, so there is still one attach line
  // and one controller.
  ExpectFrame(ReadFrame(*second), RemoteCommand::Connect, 2);
  EXPECT_EQ(Count(form->RunLogText(), "受控于"), 1u);
  EXPECT_EQ(form->ControllerConnected(), 1);
}

TEST_F(FormMainRemoteControl, OnlyTheLastConnectionLeavingDetachesTheController) {
  EnableRemote();
  auto first = Connect();
  auto second = Connect();
  // A connection other than the last leaving keeps the controller attached and logs no leave.
  second->disconnectFromHost();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ServerSocket_Control->ConnectionCount() == 1; }, kRemoteWaitMs));
  EXPECT_EQ(form->ControllerConnected(), 1);
  EXPECT_EQ(form->RunLogText().find("脱离遥控方"), std::string::npos);

  first->disconnectFromHost();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ServerSocket_Control->ConnectionCount() == 0; }, kRemoteWaitMs));
  // Once no connection is left, the controller is detached and command frames are no longer
  // expected.
  EXPECT_EQ(form->ControllerConnected(), 0);
  EXPECT_EQ(form->RemoteControl().ExpectCommandFrame(), 0);
  const std::string log = form->RunLogText();
  EXPECT_TRUE(
      std::regex_search(log, std::regex("脱离遥控方 127\\.0\\.0\\.1 于:\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")))
      << log;
  // A normal close raises no message box.
  EXPECT_TRUE(ui.prompts.empty());
}

TEST_F(FormMainRemoteControl, ASocketErrorDetachesTheControllerAndIsReportedInTheErrorBox) {
  auto controller = Controller();
  // The only connection open is the controller's.
  const auto connection = form->ServerSocket_Control->ConnectionAt(0);
  ASSERT_TRUE(connection.has_value());
  // Calls the error handler directly with a message, in place of a real socket error.
  form->ServerSocket_ControlClientError(*connection, "Connection reset");
  EXPECT_EQ(form->ControllerConnected(), 0);
  EXPECT_NE(form->RunLogText().find("脱离遥控方 127.0.0.1 于:"), std::string::npos);
  // The box comes after the socket's handler has returned.
  EXPECT_TRUE(ui.prompts.empty());
  // qWaitFor runs events, which lets the deferred box appear.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.prompts.empty(); }, kRemoteWaitMs));
  ASSERT_EQ(ui.prompts.size(), 1u);
  EXPECT_EQ(ui.prompts[0].text, "Connection reset");
  EXPECT_EQ(ui.prompts[0].icon, platform::MsgIcon::Error);
}

TEST_F(FormMainRemoteControl, ASecondConnectionCannotCommandNorBreakTheControllersFrames_MendedFault) {
  auto controller = Controller();
  auto second = Connect();
  ExpectFrame(ReadFrame(*second), RemoteCommand::Connect, 2);
  // Half the controller's frame, then whole commands from the other
  // connection, then the rest: only the controller's frame is a command.
  const RemoteCommandFrame poll{RemoteCommand::PollState, 0, 0};
  const char* bytes = reinterpret_cast<const char*>(&poll);
  // Sends the first 6 of the 12 bytes, then waits until the window's buffer holds exactly those 6.
  controller->write(bytes, 6);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->RemoteControl().FillCount() == 6; }, kRemoteWaitMs));
  // Two whole frames from the non-controller. Taken as commands, they would finish the
  // controller's frame or change the network role.
  SendFrame(*second, RemoteCommand::SetAsServer);
  SendFrame(*second, RemoteCommand::SetAsServer);
  // Its bytes are read before its leaving is noticed.
  second->disconnectFromHost();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ServerSocket_Control->ConnectionCount() == 1; }, kRemoteWaitMs));
  // The fill count is still 6 and the role is still 0, so the second connection's bytes reached
  // neither.
  EXPECT_EQ(form->RemoteControl().FillCount(), 6u);
  EXPECT_EQ(form->NetworkRole(), 0);
  EXPECT_EQ(form->ControllerConnected(), 1);
  // The last 6 bytes finish the poll, and the controller gets the usual answer.
  controller->write(bytes + 6, 6);
  ExpectFrame(ReadFrame(*controller), RemoteCommand::PollState, 0xFFFF, 0);
}

TEST_F(FormMainRemoteControl, TheControllerStaysKnownWhenAnotherConnectionLeaves_MendedFault) {
  // The controller leaves first: the one left behind is not the controller.
  auto controller = Controller();
  auto second = Connect();
  ExpectFrame(ReadFrame(*second), RemoteCommand::Connect, 2);
  controller->disconnectFromHost();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ServerSocket_Control->ConnectionCount() == 1; }, kRemoteWaitMs));
  EXPECT_EQ(form->ControllerConnected(), 0);
  // Once the controller has left, no connection is named as the controller.
  EXPECT_EQ(form->RemoteControl().ControllerConnection(), std::nullopt);  // nobody gets the unasked frames
  EXPECT_EQ(Count(form->RunLogText(), "脱离遥控方"), 1u);
  // Commands from the connection left behind are not carried out, and its leaving is not logged as
  // a controller's leave.
  SendFrame(*second, RemoteCommand::SetAsServer);
  SendFrame(*second, RemoteCommand::SetAsServer);
  second->disconnectFromHost();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ServerSocket_Control->ConnectionCount() == 0; }, kRemoteWaitMs));
  EXPECT_EQ(form->NetworkRole(), 0);
  EXPECT_EQ(Count(form->RunLogText(), "脱离遥控方"), 1u);

  // Another connection leaves first: the controller keeps commanding, and
  // its own leaving is the one logged.
  auto next = Connect();
  ExpectFrame(ReadFrame(*next), RemoteCommand::Connect, 1);
  auto passer = Connect();
  ExpectFrame(ReadFrame(*passer), RemoteCommand::Connect, 2);
  passer->disconnectFromHost();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ServerSocket_Control->ConnectionCount() == 1; }, kRemoteWaitMs));
  EXPECT_EQ(form->ControllerConnected(), 1);
  SendFrame(*next, RemoteCommand::PollState);
  ExpectFrame(ReadFrame(*next), RemoteCommand::PollState, 0xFFFF, 0);
  EXPECT_EQ(Count(form->RunLogText(), "脱离遥控方"), 1u);
  next->disconnectFromHost();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ServerSocket_Control->ConnectionCount() == 0; }, kRemoteWaitMs));
  // Only the controller's own leaving added the second leave line.
  EXPECT_EQ(Count(form->RunLogText(), "脱离遥控方"), 2u);
}

// --- Bounds: anyone on the network may connect ---

TEST_F(FormMainRemoteControl, AControllerThatNeverReadsItsRepliesIsDroppedInsteadOfQueueingThem_MendedFault) {
  auto controller = Controller();
  // Its socket takes in nothing more, so the replies back up at the listener.
  controller->setReadBufferSize(1);
  QByteArray asks;
  // Two hundred GetConfig asks in one write. Each reply is a whole configuration record, so the
  // output the window holds grows fast.
  for (int i = 0; i < 200; ++i) {
    const RemoteCommandFrame ask{RemoteCommand::GetConfig, 0, 0};
    asks.append(reinterpret_cast<const char*>(&ask), sizeof ask);
  }
  // Asks on, each poll, until the listener has let it go.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Writes only while connected; once the listener has dropped the socket there is nothing
        // to write to.
        if (controller->state() == QAbstractSocket::ConnectedState) controller->write(asks);
        return form->ServerSocket_Control->ConnectionCount() == 0;
      },
      kRemoteWaitMs));
  EXPECT_EQ(form->ControllerConnected(), 0);
  EXPECT_EQ(Count(form->RunLogText(), "脱离遥控方"), 1u);
  EXPECT_TRUE(ui.prompts.empty());  // a drop, not a socket error
  // The next controller is served as ever.
  auto next = Connect();
  ExpectFrame(ReadFrame(*next), RemoteCommand::Connect, 1);
  SendFrame(*next, RemoteCommand::PollState);
  ExpectFrame(ReadFrame(*next), RemoteCommand::PollState, 0xFFFF, 0);
}

TEST_F(FormMainRemoteControl, ConnectionsBeyondTheCapAreClosedUngreeted_MendedFault) {
  auto controller = Controller();
  std::vector<std::unique_ptr<QTcpSocket>> others;
  // Fills the listener up to the cap, with each greeting's Arg1 counting from 2 to
  // kMaxControlConnections.
  for (int n = 2; n <= kMaxControlConnections; ++n) {
    others.push_back(Connect());
    ExpectFrame(ReadFrame(*others.back()), RemoteCommand::Connect, n);
  }
  QTcpSocket beyond;
  beyond.connectToHost(QHostAddress::LocalHost, form->ServerSocket_Control->Port());
  // The connection beyond the cap is closed with no bytes sent: no greeting.
  ASSERT_TRUE(QTest::qWaitFor([&] { return beyond.state() == QAbstractSocket::UnconnectedState; }, kRemoteWaitMs));
  EXPECT_EQ(beyond.bytesAvailable(), 0);
  EXPECT_EQ(form->ServerSocket_Control->ConnectionCount(), kMaxControlConnections);
  // Once one has left there is room again.
  others.back()->disconnectFromHost();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return form->ServerSocket_Control->ConnectionCount() == kMaxControlConnections - 1; }, kRemoteWaitMs));
  auto again = Connect();
  ExpectFrame(ReadFrame(*again), RemoteCommand::Connect, kMaxControlConnections);
  // The controller is still served after all this coming and going.
  SendFrame(*controller, RemoteCommand::PollState);
  ExpectFrame(ReadFrame(*controller), RemoteCommand::PollState, 0xFFFF, 0);
}

TEST_F(FormMainRemoteControl, AConnectionThatSendsNoRequestIsClosedAfterTheTimeOutAndLocksNobodyOut_MendedFault) {
  EnableRemote();
  // A 20 ms idle time-out, so every connection below is closed almost at once unless it sends a
  // request.
  form->ServerSocket_Control->SetIdleTimeout(std::chrono::milliseconds(20));
  const RemoteCommandFrame unknown{12, 0, 0};
  const RemoteCommandFrame radio{RemoteCommand::RadioConnect, 12, 0};
  const RemoteCommandFrame poll{RemoteCommand::PollState, 0, 0};
  struct Case {
    const char* name;
    QByteArray sent;
  };
  // Nothing, an unknown code, the radio greeting and half a frame each fail to count as a request,
  // so each connection is closed after the time-out.
  for (const Case& c : {
           Case{"nothing", {}},
           Case{"an unknown code", QByteArray(reinterpret_cast<const char*>(&unknown), sizeof unknown)},
           Case{"the radio greeting", QByteArray(reinterpret_cast<const char*>(&radio), sizeof radio)},
           Case{"half a frame", QByteArray(reinterpret_cast<const char*>(&poll), 6)},
       }) {
    SCOPED_TRACE(c.name);
    // The count before this case; its connection adds one attach and one leave.
    const size_t events = ControllerEventsLogged();
    auto idle = Dial();
    ExpectFrame(ReadFrame(*idle), RemoteCommand::Connect, 1);
    idle->write(c.sent);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ServerSocket_Control->ConnectionCount() == 0; }, kRemoteWaitMs));
    EXPECT_EQ(form->ControllerConnected(), 0);
    EXPECT_EQ(ControllerEventsLogged(), events + 2);  // its attach and its leave
  }

  // A controller's request settles it: a connection that came after it and
  // has timed out shows that its own time-out has passed. The controller gets
  // a time-out it cannot miss, however slowly its request reaches the
  // listener on a loaded machine; the time-out is taken at the connection.
  form->ServerSocket_Control->SetIdleTimeout(std::chrono::milliseconds(kRemoteWaitMs * 10));
  auto controller = Connect();
  ExpectFrame(ReadFrame(*controller), RemoteCommand::Connect, 1);
  SendFrame(*controller, RemoteCommand::PollState);
  ExpectFrame(ReadFrame(*controller), RemoteCommand::PollState, 0xFFFF, 0);
  // The short time-out set again applies only to connections made after this point.
  form->ServerSocket_Control->SetIdleTimeout(std::chrono::milliseconds(20));
  auto passer = Dial();
  ExpectFrame(ReadFrame(*passer), RemoteCommand::Connect, 2);
  // The passer's time-out has run out while the controller, already settled by its request, stays
  // connected.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ServerSocket_Control->ConnectionCount() == 1; }, kRemoteWaitMs));
  EXPECT_EQ(form->ControllerConnected(), 1);
  SendFrame(*controller, RemoteCommand::PollState);
  ExpectFrame(ReadFrame(*controller), RemoteCommand::PollState, 0xFFFF, 0);
}

TEST_F(FormMainRemoteControl, AControllerThatReconnectsAtOnceIsMadeControllerAgain_MendedFault) {
  auto controller = Controller();
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    // Closed and connected again before the listener runs.
    controller->abort();
    controller = std::make_unique<QTcpSocket>();
    controller->connectToHost(QHostAddress::LocalHost, form->ServerSocket_Control->Port());
    // Arg1 1 shows the old connection was already gone when the new one was counted.
    ExpectFrame(ReadFrame(*controller), RemoteCommand::Connect, 1);
    ASSERT_EQ(form->ControllerConnected(), 1);
    SendFrame(*controller, RemoteCommand::PollState);
    ExpectFrame(ReadFrame(*controller), RemoteCommand::PollState, 0xFFFF, 0);
  }
  // Every attach and leave was seen: the first attach, then a leave and an
  // attach a round.
  EXPECT_EQ(ControllerEventsLogged(), 1u + 2u * 20u);
}

// --- Commands ---

TEST_F(FormMainRemoteControl, RadioGreetingOverTcpIsRefused_MendedFault) {
  auto controller = Controller();
  // The radio greeting sent over TCP, then a poll.
  SendFrame(*controller, RemoteCommand::RadioConnect, 12, 0);
  SendFrame(*controller, RemoteCommand::PollState);
  // The poll's reply is the first thing back: no 12 zero bytes came before it.
  ExpectFrame(ReadFrame(*controller), RemoteCommand::PollState, 0xFFFF, 0);
  // No COM attach line was written, and the controller stays attached.
  EXPECT_EQ(form->RunLogText().find("受控于COM"), std::string::npos);
  EXPECT_EQ(form->ControllerConnected(), 1);
}

TEST_F(FormMainRemoteControl, PollRoundTrip) {
  auto controller = Controller();
  SendFrame(*controller, RemoteCommand::PollState);
  ExpectFrame(ReadFrame(*controller), RemoteCommand::PollState, 0xFFFF, 0);
}

TEST_F(FormMainRemoteControl, ToggleRecordingRunsTheVirtualCardsRecorderAndRepliesWithTheRunState) {
  // Makes the window use its virtual card, so a recording runs without hardware.
  state.config.SimulateAD = 1;
  auto controller = Controller();
  SendFrame(*controller, RemoteCommand::ToggleRecording);
  // ReadReply skips the state and block frames the run sends unasked. Arg1 1 comes with the
  // recording state, and Arg1 0 below with idle.
  ExpectFrame(ReadReply(*controller, RemoteCommand::ToggleRecording), RemoteCommand::ToggleRecording, 1);
  EXPECT_EQ(state.RunState, kRunRecording);
  // This timer drives the virtual card's blocks.
  EXPECT_TRUE(form->TimerOscil->isActive());

  SendFrame(*controller, RemoteCommand::ToggleRecording);
  ExpectFrame(ReadReply(*controller, RemoteCommand::ToggleRecording), RemoteCommand::ToggleRecording, 0);
  EXPECT_EQ(state.RunState, kRunIdle);
}

TEST_F(FormMainRemoteControl, ToggleRecordingWhileTheOscilloscopeRunsIsRefusedAndRepliesTwo) {
  state.config.SimulateAD = 1;
  auto controller = Controller();
  form->menuStartOscilClick();
  ASSERT_EQ(state.RunState, kRunOscilloscope);
  SendFrame(*controller, RemoteCommand::ToggleRecording);
  // While the oscilloscope runs, the reply's Arg1 is 2 and the run state is left as it was.
  ExpectFrame(ReadReply(*controller, RemoteCommand::ToggleRecording), RemoteCommand::ToggleRecording, 2);
  EXPECT_EQ(state.RunState, kRunOscilloscope);
  // Stops the oscilloscope, so the test ends with no run going.
  form->menuStartOscilClick();
}

TEST_F(FormMainRemoteControl, SetAsServerWhileRecordingKeepsTheRole) {
  state.config.SimulateAD = 1;
  auto controller = Controller();
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  SendFrame(*controller, RemoteCommand::SetAsServer);
  // While recording, the reply carries 0 and the role stays 0.
  ExpectFrame(ReadReply(*controller, RemoteCommand::SetAsServer), RemoteCommand::SetAsServer, 0);
  EXPECT_EQ(state.NetworkRole, 0);
  EXPECT_FALSE(form->menuServer->isChecked());
  // Stops the recording started above.
  form->menuStartQuelvarClick();
}

TEST_F(FormMainRemoteControl, SetAsClientMakesAViewerOfTheAddressWithoutTheAddressDialog) {
  auto controller = Controller();
  SendFrame(*controller, RemoteCommand::SetAsClient, 9);
  controller->write("127.0.0.1", 9);
  // The reply's Arg1 2 matches the network role the window takes on.
  ExpectFrame(ReadFrame(*controller), RemoteCommand::SetAsClient, 2);
  EXPECT_EQ(state.NetworkRole, 2);
  EXPECT_EQ(state.config.ServerIP, "127.0.0.1");
  EXPECT_EQ(state.AutoConnectViewer, 0);
  EXPECT_TRUE(ui.PromptsOf(Kind::Modal).empty());
}

TEST_F(FormMainRemoteControl, GetConfigSendsTheOwnRecord) {
  auto controller = Controller();
  SendFrame(*controller, RemoteCommand::GetConfig);
  // The record comes back raw, not as a frame, so the wait is for its full size.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return controller->bytesAvailable() >= qint64{kConfigRecordSize}; }, kRemoteWaitMs));
  const QByteArray got = controller->read(kConfigRecordSize);
  auto own = std::make_unique<ConfigRecord>();
  BuildConfigRecord(state.config, BuildExtrasOf(state), *own);
  EXPECT_EQ(std::memcmp(got.constData(), own.get(), kConfigRecordSize), 0);
}

TEST_F(FormMainRemoteControl, SendConfigPutsTheRecordInForceAsARemoteConfiguration) {
  auto controller = Controller();
  auto record = std::make_unique<ConfigRecord>();
  BuildConfigRecord(state.config, BuildExtrasOf(state), *record);
  record->NumSamp = state.config.NumSamp * 2;
  SendFrame(*controller, RemoteCommand::SendConfig, 40728);
  controller->write(reinterpret_cast<const char*>(record.get()), kConfigRecordSize);
  // The acknowledgement, with Arg1 1, arrives only after the whole record has been read.
  ExpectFrame(ReadFrame(*controller), RemoteCommand::SendConfig, 1);
  EXPECT_EQ(state.config.NumSamp, record->NumSamp);
  EXPECT_EQ(state.configInForce.TempConfigActive, 1);
  // The menu title and the restore item both show that a configuration from the controller is in
  // force.
  EXPECT_EQ(form->menuSysParam->title().toStdString(), "远程参数(&P)");
  EXPECT_TRUE(form->menuRestoreConfig->isVisible());
}

// --- Frames sent unasked ---

TEST_F(FormMainRemoteControl, BlockAndStateFramesGoToALoneController) {
  auto controller = Controller();
  // RunState is set directly, with no run started, so the state frame carries 1.
  state.RunState = kRunRecording;
  form->Network().SendControllerBlockFrame(0xFFF0);
  form->SendControllerStateFrame();
  ExpectFrame(ReadFrame(*controller), RemoteCommand::PollState, 0xFFF0, 1);
  ExpectFrame(ReadFrame(*controller), RemoteCommand::StateChanged, 1);
  // Set back to idle, so the window is torn down with no run in progress.
  state.RunState = kRunIdle;
}

TEST_F(FormMainRemoteControl, ARemotelyStartedRunTellsItsStateAndEveryBlock) {
  state.config.SimulateAD = 1;
  auto controller = Controller();
  SendFrame(*controller, RemoteCommand::ToggleRecording);
  // The state change is sent before the reply to the command that caused it.
  ExpectFrame(ReadFrame(*controller), RemoteCommand::StateChanged, 1);
  ExpectFrame(ReadFrame(*controller), RemoteCommand::ToggleRecording, 1);
  // The virtual card's blocks, paced by the timer, each announced first.
  ExpectFrame(ReadFrame(*controller), RemoteCommand::PollState, 0, 1);
  ExpectFrame(ReadFrame(*controller), RemoteCommand::PollState, 1, 1);
  // Stopping from the window's own menu also reports the state change, with Arg1 0.
  form->menuStartQuelvarClick();
  EXPECT_EQ(ReadReply(*controller, RemoteCommand::StateChanged).Arg1, 0);
}

TEST_F(FormMainRemoteControl, NoFramesAreSentUnaskedWhileTwoAreConnected) {
  auto controller = Controller();
  auto second = Connect();
  ExpectFrame(ReadFrame(*second), RemoteCommand::Connect, 2);
  // With two connections open, this state frame is not sent to either.
  form->SendControllerStateFrame();
  // A poll answered proves the unasked frame would have come before it.
  SendFrame(*controller, RemoteCommand::PollState);
  ExpectFrame(ReadFrame(*controller), RemoteCommand::PollState, 0xFFFF, 0);
  // The second connection got nothing either.
  EXPECT_EQ(second->bytesAvailable(), 0);
}

// --- Switching reception ---

TEST_F(FormMainRemoteControl, APortInUseIsReportedAndReceptionStaysOff) {
  // Another server holds the port, so the window's listener cannot open on it.
  QTcpServer other;
  ASSERT_TRUE(other.listen(QHostAddress::AnyIPv4, 0));
  form->SetRemoteControlPort(other.serverPort());
  form->menuEnableRemote->setChecked(false);
  form->menuEnableRemote->trigger();
  EXPECT_FALSE(form->menuEnableRemote->isChecked());
  EXPECT_FALSE(form->ServerSocket_Control->IsOpen());
  ASSERT_EQ(ui.prompts.size(), 1u);
  EXPECT_EQ(ui.prompts[0].text, "端口被占用,比如本程序的另一个实例已在运行!");
  EXPECT_EQ(ui.prompts[0].caption, "不能接收遥控指令");
  EXPECT_EQ(ui.prompts[0].buttons, platform::MsgButtons::OkCancel);
}

TEST_F(FormMainRemoteControl, ClickingTheCheckedItemClosesReceptionAndDetachesTheController) {
  auto controller = Controller();
  // The item is checked, so this trigger switches reception off.
  form->menuEnableRemote->trigger();
  EXPECT_FALSE(form->menuEnableRemote->isChecked());
  EXPECT_FALSE(form->ServerSocket_Control->IsOpen());
  EXPECT_EQ(form->ControllerConnected(), 0);
  EXPECT_NE(form->RunLogText().find("脱离遥控方 127.0.0.1 于:"), std::string::npos);
  // The listener closes the controller's socket as well.
  EXPECT_TRUE(QTest::qWaitFor([&] { return controller->state() == QAbstractSocket::UnconnectedState; }, kRemoteWaitMs));
}

TEST_F(FormMainRemoteControl, TheDeferredStartupOpensTheListener) {
  // With the fixture's default state, the deferred start-up opens the TCP listener and checks the
  // item.
  form->Timer1Timer();
  ASSERT_NE(form->ServerSocket_Control, nullptr);
  EXPECT_TRUE(form->ServerSocket_Control->IsOpen());
  EXPECT_TRUE(form->menuEnableRemote->isChecked());
}

TEST_F(FormMainRemoteControl, TheDeferredStartupSwitchesReceptionOffSilentlyWhenThePortIsTaken) {
  QTcpServer other;
  ASSERT_TRUE(other.listen(QHostAddress::AnyIPv4, 0));
  form->SetRemoteControlPort(other.serverPort());
  // The same taken port at start-up switches reception off without any message box.
  form->Timer1Timer();
  EXPECT_FALSE(form->ServerSocket_Control->IsOpen());
  EXPECT_FALSE(form->menuEnableRemote->isChecked());
  EXPECT_TRUE(ui.PromptsOf(Kind::Message).empty());
}

}  // namespace
