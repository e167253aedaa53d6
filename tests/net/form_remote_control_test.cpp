// The remote-control console against a real controlled main window in the
// same process, over loopback. Each side has its own state, settings and
// main window; the peer's port is chosen by the system. Waits are on
// conditions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "acquisition/RecorderController.h"
#include "mainwindow/FormMain.h"
#include "net/FormRemoteControl.h"
#include "net/QtControlServer.h"
#include "net/RefusingPortForTest.h"
#include "platform/MemoryRegistry.h"
#include "platform/PtyPairForTest.h"
#include "platform/RegistryKey.h"
#include "platform/ScriptedUiHost.h"
#include "units/EngineeringUnits.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;
using Kind = platform::ScriptedUiHost::Kind;

// Upper bound for every condition wait in this file; qWaitFor returns as soon as its condition
// holds, so this only limits how long a failing test hangs before reporting.
constexpr int kWaitMs = 10000;
// The virtual card's pacing timer never fires within a test: blocks come
// when the test asks for them.
constexpr int32_t kNoBlockTimerMs = 3600 * 1000;
// Registry path of the console's own settings (RemoteIP, RServerIP, TopMost, RadioCom,
// ControlledCom, IdControlByRadio), which the console reads at creation and writes back at
// destruction.
const char* const kSettingsKey = "\\SOFTWARE\\QuelvarTorque\\RemoteControl";
// Registry path where the console's position and size are stored under FormRemoteControl_Left,
// _Top, _Width and _Height.
const char* const kFormSizeKey = "\\SOFTWARE\\QuelvarTorque\\FormSize";

// Returns the shown text of a button, a line edit or a label, tried in that order; callers pass
// only those three kinds, because anything that is neither a button nor an edit is taken to be a
// label.
std::string Text(const QWidget* w) {
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text().toStdString();
  if (const auto* e = qobject_cast<const QLineEdit*>(w)) return e->text().toStdString();
  return qobject_cast<const QLabel*>(w)->text().toStdString();
}

// Runs two TFormMain instances in one process, each with its own AppState, MemoryRegistry and
// ScriptedUiHost, so settings and prompts of the two sides never mix; only the screen-saver
// control is shared.
class FormRemoteControlTest : public ::testing::Test {
 protected:
  // The controlled instance.
  AppState peerState;
  // The peer's settings store; the tests set the peer up through peerState instead.
  platform::MemoryRegistry peerRegistry;
  // Records the peer's prompts.
  platform::ScriptedUiHost peerUi;
  // The controlling instance, whose console is under test.
  AppState ownState;
  // The controlling side's settings store; tests write console settings here before MakeConsole so
  // that creation reads them.
  platform::MemoryRegistry ownRegistry;
  // Records the console's message boxes and input prompts, and feeds queued inputAnswers to input
  // prompts.
  platform::ScriptedUiHost ownUi;
  // Passed to both main windows through MainWindowServices.
  platform::NullScreenSaverControl screenSaver;
  // Held by pointer so that SetUp can build them after changing directory and TearDown can destroy
  // them in a fixed order.
  std::unique_ptr<TFormMain> peer, own;
  // Stays empty until a test calls MakeConsole or MakeConsoleAsIs, which lets a test store
  // settings first.
  std::unique_ptr<TFormRemoteControl> console;
  // Per-test working directory, named after the process id and the test, so parallel runs and
  // separate tests do not share files.
  fs::path dir;
  // Holds the working directory to return to in TearDown.
  char oldCwd[PATH_MAX]{};

  void SetUp() override {
    // Runs write their files into the current directory.
    dir = fs::path(testing::TempDir()) / ("quelvar-console-" + std::to_string(getpid()) + "-" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    // The directory must exist before chdir, and the chdir must come before the main windows
    // exist, since runs write into the current directory.
    fs::create_directories(dir);
    ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // The peer is built first because the console needs its control port.
    peer = std::make_unique<TFormMain>(peerState, MainWindowServices{peerRegistry, peerUi, screenSaver});
    // The virtual card's clock stands still: a tick makes one block, whatever the load.
    peer->Recorder().SetMonotonicClock([] { return int64_t{0}; });
    // After the creation, which reads the settings.
    peerState.config.SimulateAD = 1;
    // A pacing interval of one hour keeps the block timer silent, so blocks appear only when a
    // test calls TimerOscilTimer.
    peerState.config.SimulateInterval = kNoBlockTimerMs;
    // Port 0 lets the system pick a free port; tests read it back through
    // ServerSocket_Control->Port().
    peer->SetRemoteControlPort(0);
    // Also port 0, so the station listener cannot clash with another process.
    peer->SetStationStreamPort(0);
    // trigger() toggles a checkable action, so clearing the check first makes the next line end
    // checked, switching reception on and opening the listener asserted just after.
    peer->menuEnableRemote->setChecked(false);
    peer->menuEnableRemote->trigger();
    ASSERT_TRUE(peer->ServerSocket_Control->IsOpen());
    // The controlling side keeps the reception entry as its creation set it; MakeConsole clears it
    // and MakeConsoleAsIs does not.
    own = std::make_unique<TFormMain>(ownState, MainWindowServices{ownRegistry, ownUi, screenSaver});
    // The virtual card's clock stands still: a tick makes one block, whatever the load.
    own->Recorder().SetMonotonicClock([] { return int64_t{0}; });
    // Port 0 here as well, so listeners opened later on this side, such as by Timer1Timer, get
    // free ports.
    own->SetRemoteControlPort(0);
    own->SetStationStreamPort(0);
  }
  // Destroys in reverse order of dependence: the console, which was built on *own, then own, then
  // peer.
  void TearDown() override {
    console.reset();
    own.reset();
    peer.reset();
    // Leaves the directory before removing it, so the process is not left inside a deleted path.
    ASSERT_EQ(chdir(oldCwd), 0);
    fs::remove_all(dir);
  }

  // The console as made at start. Reception is switched off on the
  // controlling side first, so that no COM port is opened at its creation.
  void MakeConsole() {
    // setChecked does not emit triggered, so this only changes what the console sees at creation
    // and opens or closes nothing by itself.
    own->menuEnableRemote->setChecked(false);
    MakeConsoleAsIs();
  }
  // Builds the console with the reception entry as it stands; used by tests of creation with
  // reception on.
  void MakeConsoleAsIs() {
    // The console is aimed at the peer's real, system-chosen control port.
    console =
        std::make_unique<TFormRemoteControl>(*own, ownState, ownRegistry, ownUi, peer->ServerSocket_Control->Port());
    // Registers the console with the controlling main window, whose housekeeping then reaches it.
    own->SetRemoteConsole(console.get());
  }

  // Exact match of the whole status text; prefixes do not count.
  bool Shows(const std::string& status) const { return console->StatusText() == status; }
  // ConsoleBusy 0 means no command awaits its reply; tests wait on this after sending a command.
  bool Idle() const { return console->Console().ConsoleBusy() == 0; }

  // Connected and greeted.
  void Connect() {
    MakeConsole();
    console->ButtonConnect->click();
    // Waits for the greeting status; on timeout the actual status is printed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shows("遥控对方成功!"); }, kWaitMs)) << console->StatusText();
  }

  // The eight buttons that need a live connection; the tests expect all eight enabled when
  // connected and none when not.
  std::vector<QPushButton*> CommandButtons() const {
    return {console->ButtonSendConfig,  console->ButtonGetConfig,  console->ButtonStartQuelvar,
            console->ButtonStartOscil,  console->ButtonQuery,      console->ButtonSetAsAlone,
            console->ButtonSetAsServer, console->ButtonSetAsClient};
  }
  // Counts the enabled command buttons, from 0 to 8.
  int EnabledCommandButtons() const {
    int n = 0;
    for (const QPushButton* b : CommandButtons()) n += b->isEnabled() ? 1 : 0;
    return n;
  }
};

// --- The window ---

TEST_F(FormRemoteControlTest, IsCreatedDisconnectedWithTheTcpLinkAndItsTexts) {
  MakeConsole();
  EXPECT_EQ(console->windowTitle().toStdString(), "遥控操作面板");
  EXPECT_EQ(Text(console->ButtonConnect), "与对方建立连接");
  EXPECT_EQ(Text(console->ButtonStartQuelvar), "遥启/停" + ownState.startup.WindowWord);
  EXPECT_EQ(Text(console->ButtonStartOscil), "遥启/停双踪示波器");
  EXPECT_EQ(Text(console->ButtonExit), "退出");
  EXPECT_EQ(console->StatusText(), "准备就绪!");
  // No command can be sent before connecting.
  EXPECT_EQ(EnabledCommandButtons(), 0);
  // With no stored address the console shows the loopback address.
  EXPECT_EQ(Text(console->Edit_RemoteIP), "127.0.0.1");
  // 0 selects the TCP link, which is why the radio check box stays hidden and unchecked.
  EXPECT_EQ(ownState.IdControlByRadio, 0);
  EXPECT_TRUE(console->CheckBoxRadioControl->isHidden());
  EXPECT_FALSE(console->CheckBoxRadioControl->isChecked());
  EXPECT_FALSE(console->Edit_RemoteIP->isHidden());
  // The COM labels and edits are hidden and placed on the same rows as the IP label and edit, so
  // they take the IP fields' places when the COM link is shown.
  for (QWidget* w :
       {static_cast<QWidget*>(console->Label_RadioCom), static_cast<QWidget*>(console->EditRadioCom),
        static_cast<QWidget*>(console->Label_ControlledCom), static_cast<QWidget*>(console->EditControlledCom)}) {
    EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_EQ(w->y(), w == console->Label_RadioCom || w == console->Label_ControlledCom ? console->Label_RemoteIP->y()
                                                                                        : console->Edit_RemoteIP->y());
  }
  // The controlled-port menu item is hidden and names COM1 by default.
  EXPECT_FALSE(own->menuControlledCom->isVisible());
  EXPECT_EQ(own->menuControlledCom->text().toStdString(), "接收遥控通过COM1");
}

TEST_F(FormRemoteControlTest, TheMenuItemFollowsTheRoleItemsAndShowsTheConsole) {
  MakeConsole();
  const QList<QAction*> items = own->menuNetwork->actions();
  // The remote-control item must come directly after the client role item in the network menu.
  ASSERT_EQ(items.indexOf(own->menuRemoteControl), items.indexOf(own->menuClient) + 1);
  EXPECT_EQ(own->menuRemoteControl->text().toStdString(), "遥控对方(&R)");
  EXPECT_FALSE(console->isVisible());
  // The menu item shows the console; Exit only hides it, so the console object stays usable.
  own->menuRemoteControl->trigger();
  EXPECT_TRUE(console->isVisible());
  console->ButtonExit->click();
  EXPECT_FALSE(console->isVisible());
}

TEST_F(FormRemoteControlTest, SettingsAreReadAtCreationAndWrittenAtDestruction) {
  {
    // Scoped so the key is closed before the console reads the settings.
    platform::RegistryKey key(ownRegistry, kSettingsKey);
    key.WriteString("RemoteIP", "");
    key.WriteString("RServerIP", "10.1.2.3");
    key.WriteInteger("TopMost", 1);
    // A stored radio port of 0 is shown as 1.
    key.WriteInteger("RadioCom", 0);
    key.WriteInteger("ControlledCom", 5);
    // A stored COM link choice is not taken: IdControlByRadio stays 0 in the state and is written
    // back as 0.
    key.WriteInteger("IdControlByRadio", 1);
  }
  MakeConsole();
  EXPECT_EQ(console->RemoteIP, "127.0.0.1");
  EXPECT_EQ(console->RServerIP, "10.1.2.3");
  EXPECT_TRUE(console->CheckBox1->isChecked());
  EXPECT_TRUE(console->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(Text(console->EditRadioCom), "1");
  EXPECT_EQ(ownState.ControlledCom, 5);
  EXPECT_EQ(Text(console->EditControlledCom), "5");
  EXPECT_EQ(own->menuControlledCom->text().toStdString(), "接收遥控通过COM5");
  EXPECT_EQ(ownState.IdControlByRadio, 0);

  console->Edit_RemoteIP->setText("192.168.1.20");
  // Exit handlers are called directly because no focus change happens in the test.
  console->Edit_RemoteIPExit();
  // Clicking unchecks the top-most box, so TopMost is written as 0.
  console->CheckBox1->click();
  // A non-numeric port is rejected and the edit goes back to the last valid number, 5.
  console->EditControlledCom->setText("x");
  console->EditControlledComExit();
  EXPECT_EQ(Text(console->EditControlledCom), "5");
  console->EditRadioCom->setText("3");
  console->EditRadioComExit();
  // Moved to known coordinates, then destroyed so that its destructor writes everything.
  console->move(40, 50);
  console.reset();

  platform::RegistryKey key(ownRegistry, kSettingsKey);
  EXPECT_EQ(key.ReadString("RemoteIP"), "192.168.1.20");
  EXPECT_EQ(key.ReadString("RServerIP"), "10.1.2.3");
  EXPECT_EQ(key.ReadInteger("TopMost"), 0);
  EXPECT_EQ(key.ReadInteger("RadioCom"), 3);
  EXPECT_EQ(key.ReadInteger("ControlledCom"), 5);
  EXPECT_EQ(key.ReadInteger("IdControlByRadio"), 0);
  platform::RegistryKey sizes(ownRegistry, kFormSizeKey);
  EXPECT_EQ(sizes.ReadInteger("FormRemoteControl_Left"), 40);
  EXPECT_EQ(sizes.ReadInteger("FormRemoteControl_Top"), 50);
  // Only the presence of width and height is checked, not their values.
  EXPECT_TRUE(sizes.ReadInteger("FormRemoteControl_Width").has_value());
  EXPECT_TRUE(sizes.ReadInteger("FormRemoteControl_Height").has_value());
}

TEST_F(FormRemoteControlTest, TheControlledPortNumberNamesTheMenuItem) {
  MakeConsole();
  // 0 is raised to 1, the lowest port number.
  console->EditControlledCom->setText("0");
  console->EditControlledComExit();
  EXPECT_EQ(ownState.ControlledCom, 1);
  // A valid number is taken and renames the reception menu item to COM7.
  console->EditControlledCom->setText("7");
  console->EditControlledComExit();
  EXPECT_EQ(ownState.ControlledCom, 7);
  EXPECT_EQ(own->menuControlledCom->text().toStdString(), "接收遥控通过COM7");
}

// Mended: with the COM link stored, the creation opened the controlled COM
// port, set it to 19200 baud and held it for the whole run, though the TCP
// link it then put in use meant nothing ever read it.
TEST_F(FormRemoteControlTest,
       TheControlledComPortIsNotOpenedAtCreationForALinkThatWillNotServiceIt_MendedPortHeldUnread) {
  // A pseudo-terminal gives a real device that a serial port can open.
  test::PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  // Ties COM port 47 to the pty's slave path while com lives.
  test::ComPortPath com(47, pty.SlavePath());
  platform::RegistryKey(ownRegistry, kSettingsKey).WriteInteger("ControlledCom", 47);
  // Unlike MakeConsole, reception on the controlling side is left on here.
  ASSERT_TRUE(own->menuEnableRemote->isChecked());
  // Mended: with the TCP link no serial device is taken at start.
  ownState.IdControlByRadio = 0;
  MakeConsoleAsIs();
  EXPECT_FALSE(own->RemoteComPort.IsOpen());
  EXPECT_TRUE(own->menuEnableRemote->isChecked());
  // Destroyed before the settings change, so the next console reads them fresh.
  console.reset();

  // Even with the COM link stored, creation opens no port and switches the choice back to TCP.
  platform::RegistryKey(ownRegistry, kSettingsKey).WriteInteger("IdControlByRadio", 1);
  MakeConsoleAsIs();
  EXPECT_FALSE(own->RemoteComPort.IsOpen());
  EXPECT_EQ(ownState.IdControlByRadio, 0);
  EXPECT_TRUE(own->menuEnableRemote->isChecked());
  // Reception still reaches the port once the COM link is chosen.
  console->CheckBoxRadioControl->setChecked(true);
  console->CheckBoxRadioControlClick();
  console->EditControlledComExit();
  EXPECT_TRUE(own->RemoteComPort.IsOpen());
  EXPECT_EQ(own->RemoteComPort.Port, 47);
}

TEST_F(FormRemoteControlTest, AComPortThatWillNotOpenLeavesTcpReceptionShownAsOnMended) {
  // A path that does not exist, so opening COM 47 fails.
  test::ComPortPath com(47, (dir / "no-such-port").string());
  platform::RegistryKey(ownRegistry, kSettingsKey).WriteInteger("ControlledCom", 47);
  MakeConsoleAsIs();
  EXPECT_FALSE(own->RemoteComPort.IsOpen());
  EXPECT_TRUE(own->menuEnableRemote->isChecked());
  // The deferred start-up opens the listener the entry stands for.
  own->Timer1Timer();
  EXPECT_TRUE(own->ServerSocket_Control->IsOpen());
  EXPECT_TRUE(own->menuEnableRemote->isChecked());
}

TEST_F(FormRemoteControlTest, TheHousekeepingPollsTheConsoleSafelyWhileItsRadioLinkIsOff) {
  MakeConsole();
  // The first tick is the deferred start-up; the next two flip the link choice in the state behind
  // the console's widgets.
  own->Timer1Timer();  // the deferred start-up
  ownState.IdControlByRadio = 1;
  own->Timer1Timer();
  ownState.IdControlByRadio = 0;
  own->Timer1Timer();
  // The console stays ready and idle whichever link the state names between ticks.
  EXPECT_EQ(console->StatusText(), "准备就绪!");
  EXPECT_EQ(console->Console().ConsoleBusy(), 0);
}

// --- Connecting ---

TEST_F(FormRemoteControlTest, ConnectingMakesThisTheControllerAndDisconnectingLetsGo) {
  Connect();
  EXPECT_EQ(Text(console->ButtonConnect), "中止与对方连接");
  // All eight command buttons unlock once connected.
  EXPECT_EQ(EnabledCommandButtons(), 8);
  // The link choice is locked while a connection is up.
  EXPECT_FALSE(console->CheckBoxRadioControl->isEnabled());
  EXPECT_EQ(console->Console().ConsoleConnected(), 1);
  EXPECT_EQ(peer->ControllerConnected(), 1);

  // A second click disconnects; the console's side resets at once, while the peer notices later,
  // hence the wait below.
  console->ButtonConnect->click();
  EXPECT_EQ(console->StatusText(), "准备就绪!");
  EXPECT_EQ(Text(console->ButtonConnect), "与对方建立连接");
  EXPECT_EQ(EnabledCommandButtons(), 0);
  EXPECT_TRUE(console->CheckBoxRadioControl->isEnabled());
  EXPECT_TRUE(QTest::qWaitFor([&] { return peer->ControllerConnected() == 0; }, kWaitMs));
  // A deliberate disconnect raises no box.
  EXPECT_TRUE(ownUi.prompts.empty());
}

TEST_F(FormRemoteControlTest, APeerControlledByAnotherConsoleIsLeftAlone) {
  Connect();
  // A second console on the same side and the same peer port; it lives on the stack and is
  // destroyed before TearDown.
  TFormRemoteControl second(*own, ownState, ownRegistry, ownUi, peer->ServerSocket_Control->Port());
  second.ButtonConnect->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return second.StatusText() == "对方已被别人控制!"; }, kWaitMs))
      << second.StatusText();
  EXPECT_EQ(second.Console().ConsoleConnected(), 0);
  EXPECT_FALSE(second.ButtonQuery->isEnabled());
  // The peer drops the second socket, leaving only the first console's connection.
  EXPECT_TRUE(QTest::qWaitFor([&] { return peer->ServerSocket_Control->ConnectionCount() == 1; }, kWaitMs));
  EXPECT_EQ(peer->ControllerConnected(), 1);
}

TEST_F(FormRemoteControlTest, AnInvalidAddressIsRefusedBeforeConnecting) {
  MakeConsole();
  // 300 is outside the 0–255 octet range.
  console->Edit_RemoteIP->setText("300.1.2.3");
  console->Edit_RemoteIPExit();
  console->ButtonConnect->click();
  EXPECT_EQ(console->StatusText(), "对方IP地址无效!");
  // The address is refused before any socket is made, so the peer counts no connection.
  EXPECT_EQ(peer->ServerSocket_Control->ConnectionCount(), 0);
}

TEST_F(FormRemoteControlTest, ARefusedConnectionIsReportedInTheStatusAndTheErrorBox) {
  // A port on which connections are refused.
  const test::RefusingPort refusing;
  ASSERT_TRUE(refusing.Ok());
  own->menuEnableRemote->setChecked(false);
  // Built directly rather than by MakeConsole, so it is not registered with the main window.
  console = std::make_unique<TFormRemoteControl>(*own, ownState, ownRegistry, ownUi, refusing.Port());
  console->ButtonConnect->click();
  // Connecting is asynchronous, so right after the click the console only waits.
  EXPECT_EQ(console->StatusText(), "等待被控方响应...");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Shows("网络发生错误!"); }, kWaitMs)) << console->StatusText();
  // The box follows once the socket's handler has returned.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ownUi.PromptsOf(Kind::Message).empty(); }, kWaitMs));
  ASSERT_EQ(ownUi.PromptsOf(Kind::Message).size(), 1u);
  // With exactly one prompt recorded, the first one is the error box.
  EXPECT_EQ(ownUi.prompts[0].icon, platform::MsgIcon::Error);
  EXPECT_EQ(EnabledCommandButtons(), 0);
}

TEST_F(FormRemoteControlTest, ThePeerEndingTheConnectionDisconnectsTheConsole) {
  Connect();
  // The peer's entry is checked from SetUp, so triggering it switches reception off.
  peer->menuEnableRemote->trigger();  // reception off: its connections close
  ASSERT_TRUE(QTest::qWaitFor([&] { return Shows("对方断开连接!"); }, kWaitMs)) << console->StatusText();
  EXPECT_EQ(console->Console().ConsoleConnected(), 0);
  EXPECT_EQ(EnabledCommandButtons(), 0);
}

// --- Commands ---

TEST_F(FormRemoteControlTest, TheStatusQueryShowsThePeersState) {
  peerState.config.CardNameText = "PeerCard";
  // Makes the peer a station, which the status reply reports in the tooltip.
  peer->menuServerClick();
  Connect();
  console->ButtonQuery->click();
  EXPECT_EQ(console->StatusText(), "正在取对方工作状态...");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Shows("取对方工作状态成功!"); }, kWaitMs)) << console->StatusText();
  const std::string hint = console->ButtonQuery->toolTip().toStdString();
  // rfind with position 0 matches only at the start, so this checks a prefix.
  EXPECT_EQ(hint.rfind("对方工作于记录示波器方式!\r\n 程序启动于", 0), 0u) << hint;
  EXPECT_NE(hint.find("使用AD板类型:PeerCard\r\n 程序运行于准备状态\r\n 网络状态为:现场采集站方式"), std::string::npos)
      << hint;
  EXPECT_EQ(console->PeerState(), kPeerStopped);
  EXPECT_EQ(console->ButtonStartQuelvar->toolTip().toStdString(), "还未启动");
}

TEST_F(FormRemoteControlTest, TogglingRecordingOnThePeersVirtualCardAndBack) {
  Connect();
  console->ButtonStartQuelvar->click();
  // Waits for the reply to be handled rather than for a status text, since the status checked
  // below is the one the peer's state frame set.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Idle(); }, kWaitMs)) << console->StatusText();
  EXPECT_EQ(peerState.RunState, kRunRecording) << peer->PostedStatusText();
  // The peer's state frame came first and was taken as the reply.
  EXPECT_EQ(console->StatusText(), "对方" + ownState.startup.WindowWord + "已启动!");
  EXPECT_EQ(console->PeerState(), kPeerRecording);
  EXPECT_EQ(console->ButtonStartOscil->toolTip().toStdString(), "已启动录波器");

  // Every block is announced, with its growing sequence number.
  for (int block = 0; block < 3; ++block) {
    // With the clock frozen and the pacing timer silent, each call makes exactly one block, so the
    // sequence numbers are 0, 1 and 2.
    peer->TimerOscilTimer();
    const std::string expected = "受控方为录波器，SeqNo=" + std::to_string(block);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shows(expected); }, kWaitMs)) << console->StatusText();
  }

  console->ButtonStartQuelvar->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Idle(); }, kWaitMs)) << console->StatusText();
  EXPECT_EQ(peerState.RunState, kRunIdle);
  EXPECT_EQ(console->PeerState(), kPeerStopped);
  EXPECT_EQ(console->StatusText(), "受控方已停止采集");
  EXPECT_EQ(console->ButtonStartQuelvar->toolTip().toStdString(), "还未启动");
}

TEST_F(FormRemoteControlTest, BlockFramesSentBeforeAStatusOrConfigurationReplyAreNoPartOfIt_MendedFault) {
  Connect();
  console->ButtonStartQuelvar->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Idle(); }, kWaitMs)) << console->StatusText();
  ASSERT_EQ(peerState.RunState, kRunRecording);

  // The request leaves; before the peer reads it, it sends three block
  // frames, which reach the console ahead of the reply and together.
  console->ButtonQuery->click();
  // No event loop runs between the click and these calls, so the peer has not yet read the request
  // and its block frames go out ahead of the reply.
  for (int block = 0; block < 3; ++block) peer->TimerOscilTimer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Idle(); }, kWaitMs)) << console->StatusText();
  EXPECT_EQ(console->StatusText(), "取对方工作状态成功!");
  EXPECT_NE(console->ButtonQuery->toolTip().toStdString().find("程序运行于录波器/记录示波器状态"), std::string::npos);
  EXPECT_EQ(console->PeerState(), kPeerRecording);

  console->ButtonGetConfig->click();
  // The same ordering, this time ahead of the configuration reply.
  for (int block = 0; block < 2; ++block) peer->TimerOscilTimer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Idle(); }, kWaitMs)) << console->StatusText();
  EXPECT_EQ(console->StatusText(), "接收配置信息成功!");
  // Later block frames are shown one by one, however they are read.
  for (int block = 0; block < 4; ++block) peer->TimerOscilTimer();
  const std::string last = "受控方为录波器，SeqNo=" + std::to_string(peerState.acq.LastSeqNo);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Shows(last); }, kWaitMs)) << console->StatusText();

  // Stops recording so that the peer is idle before teardown.
  console->ButtonStartQuelvar->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Idle() && peerState.RunState == kRunIdle; }, kWaitMs));
}

TEST_F(FormRemoteControlTest, ASecondCommandWhileOneIsOutstandingIsRefused) {
  Connect();
  console->ButtonGetConfig->click();
  // Refused at once while the configuration request is outstanding; no address prompt is raised.
  console->ButtonSetAsClient->click();
  EXPECT_EQ(console->StatusText(), "提示：上次遥控命令未完成...");
  EXPECT_TRUE(ownUi.PromptsOf(Kind::Input).empty());
  // Waits for the first command to finish so no reply is pending at teardown.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Idle(); }, kWaitMs));
}

TEST_F(FormRemoteControlTest, SendingTheOwnConfigurationPutsItInForceOnThePeer) {
  Connect();
  // Doubling the sample count makes the transfer visible on the peer.
  ownState.config.NumSamp = peerState.config.NumSamp * 2;
  console->ButtonSendConfig->click();
  EXPECT_EQ(console->StatusText(), "正在发送配置信息...");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Shows("对方按本机配置信息设置成功!"); }, kWaitMs)) << console->StatusText();
  EXPECT_EQ(peerState.config.NumSamp, ownState.config.NumSamp);
  // The peer takes the received configuration as a temporary one.
  EXPECT_EQ(peerState.configInForce.TempConfigActive, 1);
}

TEST_F(FormRemoteControlTest, AConfigurationOfAnotherCardIsFetchedAsARemoteOne) {
  // A card name different from the console's makes the fetched configuration a remote one:
  // temporary, with the parameter menu renamed and the restore item shown.
  peerState.config.CardNameText = "PeerCard";
  peerState.config.NumSamp = ownState.config.NumSamp * 2;
  Connect();
  console->ButtonGetConfig->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Shows("接收远程配置信息成功!"); }, kWaitMs)) << console->StatusText();
  EXPECT_EQ(ownState.config.NumSamp, peerState.config.NumSamp);
  EXPECT_EQ(ownState.configInForce.TempConfigActive, 1);
  EXPECT_EQ(own->menuSysParam->title().toStdString(), "远程参数(&P)");
  EXPECT_TRUE(own->menuRestoreConfig->isVisible());
}

TEST_F(FormRemoteControlTest, AConfigurationOfTheSameCardIsFetchedAsTheOwn) {
  // Both sides keep the same card name here, so the fetched configuration replaces the console's
  // own and no temporary one is set.
  peerState.config.NumSamp = ownState.config.NumSamp * 2;
  Connect();
  console->ButtonGetConfig->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Shows("接收配置信息成功!"); }, kWaitMs)) << console->StatusText();
  EXPECT_EQ(ownState.config.NumSamp, peerState.config.NumSamp);
  EXPECT_EQ(ownState.configInForce.TempConfigActive, 0);
  EXPECT_EQ(own->menuSysParam->title().toStdString(), "系统参数(&P)");
}

// A peer whose B of channel 0 was refused at load holds a stand-in there:
// the console fetching its configuration takes the peer's codes and leaves
// the algorithm the peer leaves out empty, so the console neither arms it nor
// stores the stand-in as its own at exit. Before the mend the console took
// B = 1 on the peer's thermocouple as its own value and saved it.
TEST_F(FormRemoteControlTest, AFetchedConfigurationCarriesNoStandInOfThePeer_MendedStandInTakenAsOwn) {
  // Reference into the peer's state, so the checks at the end see the peer's own values.
  AnalogChannel& thermocouple = peerState.config.AnalogChannelTable[0];
  thermocouple.ChnIDDC = kChannelKTypeCompensated;
  thermocouple.ChnUnits = "℃";
  // Channel 0 of the peer is marked with its B coefficient refused.
  peerState.refused.Channel[0] = kRefusedCoeB;
  AlgorithmConfig& peak = peerState.config.AlgorithmTable[0];
  peak.Type = 1;
  peak.Channel[0] = 0;
  // At least one algorithm, so table entry 0 is in use.
  peerState.config.Algorithm_Num = std::max(peerState.config.Algorithm_Num, 1);
  Connect();
  console->ButtonGetConfig->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Shows("接收配置信息成功!"); }, kWaitMs)) << console->StatusText();
  const AnalogChannel& taken = ownState.config.AnalogChannelTable[0];
  // The console takes the raw code and empty units for that channel, leaves the algorithm on it
  // unset and records no refusal.
  EXPECT_EQ(taken.ChnIDDC, kChannelRawCode);
  EXPECT_EQ(taken.ChnUnits, "");
  EXPECT_EQ(ownState.config.AlgorithmTable[0].Type, 0);
  EXPECT_FALSE(ownState.refused.Any());
  // The peer's own values stay as they were.
  EXPECT_EQ(thermocouple.ChnIDDC, kChannelKTypeCompensated);
  EXPECT_EQ(peerState.refused.Channel[0], kRefusedCoeB);
}

// What the console sends carries no stand-in of its own either: the peer,
// lending it, arms nothing on it and shows no value of it.
TEST_F(FormRemoteControlTest, ASentConfigurationCarriesNoStandInOfTheConsole_MendedStandInLent) {
  AnalogChannel& thermocouple = ownState.config.AnalogChannelTable[0];
  thermocouple.ChnIDDC = kChannelKTypeCompensated;
  // This time the console's own channel 0 is marked with its A coefficient refused.
  ownState.refused.Channel[0] = kRefusedCoeA;
  Connect();
  console->ButtonSendConfig->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Shows("对方按本机配置信息设置成功!"); }, kWaitMs)) << console->StatusText();
  EXPECT_EQ(peerState.configInForce.TempConfigActive, 1);
  // The peer receives the channel as raw code, while the console's own entry is left as it was.
  EXPECT_EQ(peerState.config.AnalogChannelTable[0].ChnIDDC, kChannelRawCode);
  EXPECT_EQ(thermocouple.ChnIDDC, kChannelKTypeCompensated);
}

TEST_F(FormRemoteControlTest, RoleCommandsChangeThePeersRole) {
  Connect();
  console->ButtonSetAsServer->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Shows("对方为现场采集站模式!"); }, kWaitMs)) << console->StatusText();
  EXPECT_EQ(peerState.NetworkRole, kRoleStation);

  // Queued answer for the station-address prompt that the client role raises.
  ownUi.inputAnswers.push_back("10.0.0.5");
  console->ButtonSetAsClient->click();
  const auto inputs = ownUi.PromptsOf(Kind::Input);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].caption, "请输入参数");
  EXPECT_EQ(inputs[0].text, "现场采集站IP地址:  ");
  EXPECT_EQ(inputs[0].arguments, std::vector<std::string>{"127.0.0.1"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return Shows("对方为远程控制台模式!"); }, kWaitMs)) << console->StatusText();
  // The answer is kept as RServerIP and sent to the peer, which stores it as its ServerIP.
  EXPECT_EQ(console->RServerIP, "10.0.0.5");
  EXPECT_EQ(peerState.NetworkRole, kRoleViewer);
  EXPECT_EQ(peerState.config.ServerIP, "10.0.0.5");

  console->ButtonSetAsAlone->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Shows("对方为脱机模式!"); }, kWaitMs)) << console->StatusText();
  EXPECT_EQ(peerState.NetworkRole, kRoleAlone);
}

}  // namespace
