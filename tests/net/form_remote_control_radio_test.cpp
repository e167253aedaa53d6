// The remote-control console over the radio (COM) link against a real
// controlled main window in the same process. The two are joined by one
// pseudo-terminal: the controlled side's COM port opens its master (through
// /dev/ptmx), the console's COM port its slave. Polls are the calls the
// housekeeping makes once a second, made here directly; waits are for bytes
// to arrive, bounded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/RecorderController.h"
#include "mainwindow/FormMain.h"
#include "net/ConsoleRadioPoll.h"
#include "net/FormRemoteControl.h"
#include "net/RadioFrame.h"
#include "net/RadioLink.h"
#include "net/RemoteFramesForTest.h"
#include "platform/MemoryRegistry.h"
#include "platform/PtyPairForTest.h"
#include "platform/RegistryKey.h"
#include "platform/ScriptedUiHost.h"

namespace {

using namespace quelvar;
using namespace quelvar::test;
namespace fs = std::filesystem;

constexpr int kPeerCom = 51;     // the controlled side: the pseudo-terminal's master
constexpr int kConsoleCom = 52;  // the console: its slave
// The virtual card's pacing timer never fires within a test: blocks come
// when the test asks for them.
constexpr int32_t kRadioNoBlockTimerMs = 3600 * 1000;
const char* const kRadioSettingsKey = "\\SOFTWARE\\QuelvarTorque\\RemoteControl";
constexpr uint32_t kRequestFrameBytes = sizeof(RemoteCommandFrame) + kRadioFrameOverhead;

uint32_t InputQueued(SimpleComm& port) {
  uint32_t in = 0, out = 0;
  port.QueueStatus(in, out);
  return in;
}

// Waits until `port` holds at least `bytes` received bytes. Events run
// meanwhile: the sending side's pump moves what its device did not take at
// once.
bool Arrived(SimpleComm& port, uint32_t bytes) {
  const auto deadline = PtyPair::Deadline();
  while (InputQueued(port) < bytes) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents();
    pollfd p{port.Handle(), POLLIN, 0};
    poll(&p, 1, 10);
  }
  return true;
}

// Reads `bytes` more of what the console sent from the line's far end, as
// the line delivers them; the console's port moves its queued output into
// the device meanwhile, as its pump would.
bool TakeFromLine(int master, SimpleComm& sender, std::vector<uint8_t>& line, size_t bytes) {
  const auto deadline = PtyPair::Deadline();
  const size_t goal = line.size() + bytes;
  while (line.size() < goal) {
    uint8_t piece[512];
    const ssize_t n = read(master, piece, std::min(sizeof piece, goal - line.size()));
    if (n > 0) {
      line.insert(line.end(), piece, piece + n);
      continue;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    InputQueued(sender);  // pumps the sender's output
    pollfd p{master, POLLIN, 0};
    poll(&p, 1, 10);
  }
  return true;
}

class FormRemoteControlRadio : public ::testing::Test {
 protected:
  // The controlled instance.
  AppState peerState;
  platform::MemoryRegistry peerRegistry;
  platform::ScriptedUiHost peerUi;
  // The controlling instance, whose console is under test.
  AppState ownState;
  platform::MemoryRegistry ownRegistry;
  platform::ScriptedUiHost ownUi;
  platform::NullScreenSaverControl screenSaver;
  std::unique_ptr<ComPortPath> peerPath, consolePath;
  std::unique_ptr<TFormMain> peer, own;
  std::unique_ptr<TFormRemoteControl> console;
  fs::path dir;
  char oldCwd[PATH_MAX]{};

  void SetUp() override {
    // Runs write their files into the current directory.
    dir = fs::path(testing::TempDir()) / ("quelvar-radio-console-" + std::to_string(getpid()) + "-" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);

    peerPath = std::make_unique<ComPortPath>(kPeerCom, "/dev/ptmx");
    peerState.IdControlByRadio = 1;
    peerState.ControlledCom = kPeerCom;
    peer = std::make_unique<TFormMain>(peerState, MainWindowServices{peerRegistry, peerUi, screenSaver});
    // The virtual card's clock stands still: a tick makes one block, whatever the load.
    peer->Recorder().SetMonotonicClock([] { return int64_t{0}; });
    // After the creation, which reads the settings.
    peerState.config.SimulateAD = 1;
    peerState.config.SimulateInterval = kRadioNoBlockTimerMs;
    peer->SetRemoteControlPort(0);
    peer->SetStationStreamPort(0);
    peer->menuEnableRemote->setChecked(false);
    peer->menuEnableRemote->trigger();
    ASSERT_TRUE(peer->RemoteComPort.IsOpen());
    const int master = peer->RemoteComPort.Handle();
    ASSERT_EQ(unlockpt(master), 0);
    char slave[256];
    ASSERT_EQ(ptsname_r(master, slave, sizeof slave), 0);
    consolePath = std::make_unique<ComPortPath>(kConsoleCom, slave);

    own = std::make_unique<TFormMain>(ownState, MainWindowServices{ownRegistry, ownUi, screenSaver});
    // The virtual card's clock stands still: a tick makes one block, whatever the load.
    own->Recorder().SetMonotonicClock([] { return int64_t{0}; });
    own->SetRemoteControlPort(0);
    own->SetStationStreamPort(0);
    // No COM port of the controlling side is opened at the console's creation.
    own->menuEnableRemote->setChecked(false);
    platform::RegistryKey(ownRegistry, kRadioSettingsKey).WriteInteger("RadioCom", kConsoleCom);
    console = std::make_unique<TFormRemoteControl>(*own, ownState, ownRegistry, ownUi);
    own->SetRemoteConsole(console.get());
    // The COM link, chosen as the (hidden) box chooses it.
    console->CheckBoxRadioControl->setChecked(true);
    console->CheckBoxRadioControlClick();
    ASSERT_EQ(ownState.IdControlByRadio, 1);
  }
  void TearDown() override {
    console.reset();
    own.reset();
    peer.reset();
    ASSERT_EQ(chdir(oldCwd), 0);
    fs::remove_all(dir);
  }

  // The peer takes the request frames now on the line (`requestBytes` in
  // all) with one poll per frame and answers; the console takes the reply
  // of `replyBytes` payload bytes with one poll.
  void Exchange(uint32_t requestBytes, int frames, size_t replyBytes) {
    ASSERT_TRUE(Arrived(peer->RemoteComPort, requestBytes));
    for (int frame = 0; frame < frames; ++frame) peer->PollRemoteCom();
    ASSERT_TRUE(Arrived(console->RadioComPort, static_cast<uint32_t>(replyBytes + kRadioFrameOverhead)));
    console->PollRadio();
  }

  // Connected and greeted: the console has polled once since its port opened.
  void Connect() {
    console->ButtonConnect->click();
    ASSERT_EQ(console->StatusText(), "等待被控方响应...");
    Exchange(kRequestFrameBytes, 1, sizeof(RemoteCommandFrame));
    ASSERT_EQ(console->StatusText(), "遥控对方成功!");
  }

  // The peer's side of the line, written by the test as if the peer sent it.
  void PeerWrites(const Bytes& bytes) {
    ASSERT_EQ(peer->RemoteComPort.Write(bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
  }
  // The request waiting at the peer, taken away unread by its interpreter.
  void PeerSwallowsRequest() {
    ASSERT_TRUE(Arrived(peer->RemoteComPort, kRequestFrameBytes));
    uint8_t request[kRequestFrameBytes];
    ASSERT_EQ(peer->RemoteComPort.Read(request, sizeof request), sizeof request);
  }

  bool Busy() const { return console->Console().ConsoleBusy() == 1; }
  int EnabledCommandButtons() const {
    int n = 0;
    for (const QPushButton* b :
         {console->ButtonSendConfig, console->ButtonGetConfig, console->ButtonStartQuelvar, console->ButtonStartOscil,
          console->ButtonQuery, console->ButtonSetAsAlone, console->ButtonSetAsServer, console->ButtonSetAsClient}) {
      n += b->isEnabled() ? 1 : 0;
    }
    return n;
  }
};

// --- Connecting ---

TEST_F(FormRemoteControlRadio, ConnectingOverTheRadioPortMakesThisTheControllerAndDisconnectingClosesIt) {
  console->ButtonConnect->click();
  EXPECT_TRUE(console->RadioComPort.IsOpen());
  EXPECT_EQ(console->RadioComPort.Port, kConsoleCom);
  EXPECT_TRUE(Busy());
  EXPECT_EQ(console->Console().PendingCommand(), RemoteCommand::Connect);
  EXPECT_EQ(console->Console().ExpectedSize(), 12u);
  EXPECT_EQ(EnabledCommandButtons(), 0);
  Exchange(kRequestFrameBytes, 1, sizeof(RemoteCommandFrame));
  EXPECT_EQ(console->StatusText(), "遥控对方成功!");
  EXPECT_FALSE(Busy());
  EXPECT_EQ(console->Console().ConsoleConnected(), 1);
  EXPECT_EQ(console->ButtonConnect->text().toStdString(), "中止与对方连接");
  EXPECT_EQ(EnabledCommandButtons(), 8);
  EXPECT_FALSE(console->CheckBoxRadioControl->isEnabled());
  EXPECT_EQ(peer->ControllerConnected(), 1);
  EXPECT_NE(peer->RunLogText().find("受控于COM51 于:"), std::string::npos);

  console->ButtonConnect->click();
  EXPECT_FALSE(console->RadioComPort.IsOpen());
  EXPECT_EQ(console->StatusText(), "准备就绪!");
  EXPECT_EQ(console->Console().ConsoleConnected(), 0);
  EXPECT_EQ(EnabledCommandButtons(), 0);
  EXPECT_TRUE(console->CheckBoxRadioControl->isEnabled());
}

TEST_F(FormRemoteControlRadio, TheComLinkShowsItsPortNumbersInsteadOfTheAddress) {
  EXPECT_TRUE(console->Label_RemoteIP->isHidden());
  EXPECT_TRUE(console->Edit_RemoteIP->isHidden());
  for (QWidget* w :
       {static_cast<QWidget*>(console->Label_RadioCom), static_cast<QWidget*>(console->EditRadioCom),
        static_cast<QWidget*>(console->Label_ControlledCom), static_cast<QWidget*>(console->EditControlledCom)}) {
    EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
  }
  EXPECT_TRUE(own->menuControlledCom->isVisible());

  console->CheckBoxRadioControl->setChecked(false);
  console->CheckBoxRadioControlClick();
  EXPECT_EQ(ownState.IdControlByRadio, 0);
  EXPECT_FALSE(console->Edit_RemoteIP->isHidden());
  EXPECT_TRUE(console->EditRadioCom->isHidden());
  EXPECT_FALSE(own->menuControlledCom->isVisible());
}

TEST_F(FormRemoteControlRadio, ARadioPortThatWillNotOpenIsReported) {
  ComPortPath missing(kConsoleCom + 1, (dir / "no-such-port").string());
  console->EditRadioCom->setText(QString::number(kConsoleCom + 1));
  console->EditRadioComExit();
  console->ButtonConnect->click();
  EXPECT_EQ(console->StatusText(), "打开电台所用COM口失败!");
  EXPECT_FALSE(console->RadioComPort.IsOpen());
  EXPECT_FALSE(Busy());
  EXPECT_EQ(InputQueued(peer->RemoteComPort), 0u);
}

TEST_F(FormRemoteControlRadio, TheHousekeepingPollsTheConsolesOpenRadioPort) {
  own->Timer1Timer();  // the deferred start-up
  console->ButtonConnect->click();
  ASSERT_TRUE(Arrived(peer->RemoteComPort, kRequestFrameBytes));
  peer->PollRemoteCom();
  ASSERT_TRUE(Arrived(console->RadioComPort, kRequestFrameBytes));
  own->Timer1Timer();
  EXPECT_EQ(console->StatusText(), "遥控对方成功!");
}

TEST_F(FormRemoteControlRadio, TheWindowsEndClosesTheRadioPort) {
  Connect();
  console->FormDestroy();
  EXPECT_FALSE(console->RadioComPort.IsOpen());
}

// --- Commands ---

TEST_F(FormRemoteControlRadio, TheStatusQueryShowsThePeersState) {
  peerState.config.CardNameText = "PeerCard";
  Connect();
  console->ButtonQuery->click();
  EXPECT_EQ(console->StatusText(), "正在取对方工作状态...");
  Exchange(kRequestFrameBytes, 1, sizeof(RemoteStatus));
  EXPECT_EQ(console->StatusText(), "取对方工作状态成功!");
  const std::string hint = console->ButtonQuery->toolTip().toStdString();
  EXPECT_NE(hint.find("使用AD板类型:PeerCard\r\n 程序运行于准备状态"), std::string::npos) << hint;
  EXPECT_EQ(console->PeerState(), kPeerStopped);
}

TEST_F(FormRemoteControlRadio, StartingAndStoppingThePeersRecording) {
  Connect();
  console->ButtonStartQuelvar->click();
  Exchange(kRequestFrameBytes, 1, sizeof(RemoteCommandFrame));
  EXPECT_EQ(peerState.RunState, kRunRecording) << peer->PostedStatusText();
  EXPECT_EQ(console->StatusText(), "对方" + ownState.startup.WindowWord + "已启动!");
  EXPECT_EQ(console->PeerState(), kPeerRecording);
  EXPECT_EQ(console->ButtonStartQuelvar->toolTip().toStdString(), "已启动录波器");

  console->ButtonStartQuelvar->click();
  Exchange(kRequestFrameBytes, 1, sizeof(RemoteCommandFrame));
  EXPECT_EQ(peerState.RunState, kRunIdle);
  EXPECT_EQ(console->PeerState(), kPeerStopped);
  EXPECT_EQ(console->ButtonStartQuelvar->toolTip().toStdString(), "还未启动");
}

TEST_F(FormRemoteControlRadio, TheOwnConfigurationIsSentInTwoFramesAndPutInForceOnThePeer) {
  Connect();
  ownState.config.NumSamp = peerState.config.NumSamp * 2;
  console->ButtonSendConfig->click();
  EXPECT_EQ(console->StatusText(), "正在发送配置信息...");
  Exchange(kRequestFrameBytes + kConfigRecordSize + kRadioFrameOverhead, 2, sizeof(RemoteCommandFrame));
  EXPECT_EQ(console->StatusText(), "对方按本机配置信息设置成功!");
  EXPECT_EQ(peerState.config.NumSamp, ownState.config.NumSamp);
}

// Mended: the device takes a good part of the record into its own buffer (a
// pseudo-terminal some 20 KB), so our output queue was empty long before
// the line had carried it, and the console gave up 11 polls later, while
// the peer was still receiving. Here the far end takes the bytes at the
// line's rate, a second's worth per poll, and answers once it has them all.
TEST_F(FormRemoteControlRadio, AConfigurationStillOnTheLineWhenOurQueueIsEmptyGetsItsReply_MendedFault) {
  Connect();
  console->ButtonSendConfig->click();
  const size_t sent = kRequestFrameBytes + kConfigRecordSize + kRadioFrameOverhead;
  const int master = peer->RemoteComPort.Handle();
  std::vector<uint8_t> line;
  while (line.size() < sent) {
    ASSERT_TRUE(TakeFromLine(master, console->RadioComPort, line,
                             std::min<size_t>(sent - line.size(), ConsoleRadioPoller::kLineBytesPerSecond)));
    console->PollRadio();
    ASSERT_TRUE(Busy()) << line.size() << " of " << sent << " bytes on the line";
  }
  // Nothing more went out: the two frames, the request's and the record's.
  EXPECT_EQ(InputQueued(peer->RemoteComPort), 0u);
  EXPECT_EQ(Bytes(line.begin(), line.begin() + 3), Bytes({'V', 'X', 'K'}));
  EXPECT_EQ(Bytes(line.begin() + kRequestFrameBytes, line.begin() + kRequestFrameBytes + 3), Bytes({'V', 'X', 'K'}));
  PeerWrites(EncodeRadioFrame(FrameBytes(RemoteCommand::SendConfig, 1)));
  ASSERT_TRUE(Arrived(console->RadioComPort, kRequestFrameBytes));
  console->PollRadio();
  EXPECT_FALSE(Busy());
  EXPECT_EQ(console->StatusText(), "对方按本机配置信息设置成功!");
}

TEST_F(FormRemoteControlRadio, ThePeersConfigurationIsFetched) {
  peerState.config.NumSamp = ownState.config.NumSamp * 2;
  Connect();
  console->ButtonGetConfig->click();
  Exchange(kRequestFrameBytes, 1, kConfigRecordSize);
  EXPECT_EQ(console->StatusText(), "接收配置信息成功!");
  EXPECT_EQ(ownState.config.NumSamp, peerState.config.NumSamp);
}

// --- Polling ---

TEST_F(FormRemoteControlRadio, AnIdleConsoleAsksForThePeersStateOnThe17thPoll) {
  Connect();                             // poll 1
  console->ButtonStartQuelvar->click();  // poll 2
  Exchange(kRequestFrameBytes, 1, sizeof(RemoteCommandFrame));
  ASSERT_EQ(peerState.RunState, kRunRecording);
  for (int block = 0; block < 3; ++block) peer->TimerOscilTimer();
  for (int poll = 3; poll <= 16; ++poll) console->PollRadio();
  EXPECT_EQ(InputQueued(peer->RemoteComPort), 0u);
  console->PollRadio();
  EXPECT_TRUE(Busy());
  EXPECT_EQ(console->Console().PendingCommand(), RemoteCommand::PollState);
  Exchange(kRequestFrameBytes, 1, sizeof(RemoteCommandFrame));
  EXPECT_FALSE(Busy());
  EXPECT_EQ(console->StatusText(), "受控方为录波器，SeqNo=" + std::to_string(peerState.acq.LastSeqNo));
  EXPECT_EQ(console->PeerState(), kPeerRecording);

  console->ButtonStartQuelvar->click();
  Exchange(kRequestFrameBytes, 1, sizeof(RemoteCommandFrame));
  EXPECT_EQ(peerState.RunState, kRunIdle);
}

TEST_F(FormRemoteControlRadio, BytesArrivingWhileNothingIsAwaitedAreDiscarded) {
  Connect();
  PeerWrites(Join({EncodeRadioFrame(FrameBytes(RemoteCommand::StateChanged, kRunRecording)), Bytes(1000, 'V')}));
  ASSERT_TRUE(Arrived(console->RadioComPort, 1024));
  console->PollRadio();
  EXPECT_EQ(InputQueued(console->RadioComPort), 0u);
  EXPECT_EQ(console->StatusText(), "遥控对方成功!");
  EXPECT_EQ(console->PeerState(), kPeerStopped);
  // The next reply is read as usual.
  console->ButtonQuery->click();
  Exchange(kRequestFrameBytes, 1, sizeof(RemoteStatus));
  EXPECT_EQ(console->StatusText(), "取对方工作状态成功!");
}

TEST_F(FormRemoteControlRadio, AReplySplitOverSeveralPollsIsTakenWhenWhole) {
  Connect();
  console->ButtonQuery->click();
  PeerSwallowsRequest();
  RemoteStatus status{};
  status.Command = RemoteCommand::QueryStatus;
  status.RunState = kRunIdle;
  status.NetworkRole = kRoleStation;
  status.StartNum = 5;
  std::strcpy(status.CardName, "Split");
  Bytes frame(sizeof status);
  std::memcpy(frame.data(), &status, sizeof status);
  frame = EncodeRadioFrame(frame);
  uint32_t sent = 0;
  for (const uint32_t part : {20u, 25u}) {
    PeerWrites(Bytes(frame.begin() + sent, frame.begin() + sent + part));
    sent += part;
    ASSERT_TRUE(Arrived(console->RadioComPort, sent));
    console->PollRadio();
    EXPECT_TRUE(Busy());
  }
  PeerWrites(Bytes(frame.begin() + sent, frame.end()));
  ASSERT_TRUE(Arrived(console->RadioComPort, static_cast<uint32_t>(frame.size())));
  console->PollRadio();
  EXPECT_FALSE(Busy());
  EXPECT_EQ(console->StatusText(), "取对方工作状态成功!");
  const std::string hint = console->ButtonQuery->toolTip().toStdString();
  EXPECT_NE(hint.find("这是第 5 次运行!\r\n 使用AD板类型:Split"), std::string::npos) << hint;
  EXPECT_NE(hint.find("网络状态为:现场采集站方式"), std::string::npos) << hint;
}

TEST_F(FormRemoteControlRadio, AReplyThatStopsHalfWayIsFlushedAsStaleAndEndsTheWait) {
  Connect();
  console->ButtonQuery->click();
  PeerSwallowsRequest();
  const Bytes frame = EncodeRadioFrame(Bytes(sizeof(RemoteStatus), 0));
  PeerWrites(Bytes(frame.begin(), frame.begin() + 30));
  ASSERT_TRUE(Arrived(console->RadioComPort, 30));
  console->PollRadio();  // the bytes are new
  for (int poll = 0; poll < RadioFrameReader::kStalePolls; ++poll) console->PollRadio();
  EXPECT_TRUE(Busy());
  console->PollRadio();
  EXPECT_FALSE(Busy());
  EXPECT_EQ(InputQueued(console->RadioComPort), 0u);
  EXPECT_EQ(console->StatusText(), "对方未响应!");
  EXPECT_EQ(console->Console().ConsoleConnected(), 1);
}

TEST_F(FormRemoteControlRadio, APeerThatNeverAnswersEndsTheWait_MendedFault) {
  Connect();
  console->ButtonQuery->click();
  // The peer never polls: its reply never comes.
  ASSERT_TRUE(Arrived(peer->RemoteComPort, kRequestFrameBytes));
  for (int poll = 0; poll < ConsoleRadioPoller::kSilentPolls; ++poll) console->PollRadio();
  EXPECT_TRUE(Busy());
  console->PollRadio();
  EXPECT_FALSE(Busy());
  EXPECT_EQ(console->StatusText(), "对方未响应!");
  // Commands are taken again.
  console->ButtonSetAsAlone->click();
  EXPECT_EQ(console->StatusText(), "正在置对方为脱机方式...");
  EXPECT_TRUE(Busy());
}

// Mended: a reply that came after the console had given up its wait was
// taken for the next request's. The window discards what is queued when a
// request goes out: nothing before a request can be its reply.
TEST_F(FormRemoteControlRadio, ALateReplyQueuedBeforeACommandIsNotTakenForItsReply_MendedFault) {
  Connect();
  // A stop the peer told too late, waiting at the console.
  PeerWrites(EncodeRadioFrame(FrameBytes(RemoteCommand::ToggleRecording, kRunIdle)));
  ASSERT_TRUE(Arrived(console->RadioComPort, kRequestFrameBytes));
  console->ButtonStartQuelvar->click();
  EXPECT_EQ(InputQueued(console->RadioComPort), 0u);
  Exchange(kRequestFrameBytes, 1, sizeof(RemoteCommandFrame));
  EXPECT_EQ(peerState.RunState, kRunRecording);
  EXPECT_EQ(console->StatusText(), "对方" + ownState.startup.WindowWord + "已启动!");
  EXPECT_EQ(console->PeerState(), kPeerRecording);
  console->ButtonStartQuelvar->click();
  Exchange(kRequestFrameBytes, 1, sizeof(RemoteCommandFrame));
  EXPECT_EQ(peerState.RunState, kRunIdle);
}

}  // namespace
