// The main window's network roles and its ends of the station stream, with
// loopback sockets on ports the system chooses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/ChannelLayout.h"
#include "acquisition/RecorderController.h"
#include "mainwindow/FormMain.h"
#include "net/FormClient.h"
#include "net/FormServer.h"
#include "net/GrayCode.h"
#include "net/LzssCodec.h"
#include "net/NetworkController.h"
#include "net/PackedBlock.h"
#include "net/QtStationServer.h"
#include "net/QtViewerLink.h"
#include "net/SampleBlockForTest.h"
#include "platform/DayTime.h"
#include "platform/MemoryRegistry.h"
#include "platform/ScriptedUiHost.h"
#include "records/ConfigCommands.h"

namespace {

using namespace quelvar;

// Upper bound in milliseconds for each qWaitFor in these tests; a wait that runs out returns
// false, which the callers turn into a failed expectation or assertion rather than a hang.
constexpr int kWaitMs = 10000;
// The status text expected when the station role cannot listen because another server already
// holds the chosen port.
const char* const kPortInUse = "设置现场采集站失败,因端口已被占用!";

// Wraps raw memory (a ConfigRecord, a sample block) as a QByteArray so it can be compared byte for
// byte with what arrives on a socket; the size is narrowed to qsizetype.
QByteArray Bytes(const void* data, size_t size) {
  return QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size));
}

// got is a running buffer: each pass appends what the socket has, and events are processed between
// passes so the peer's writes arrive. Callers pass a running total such as at + 5 + n, so bytes
// already in got count toward it. It can overshoot size, so callers that need an exact count check
// got.size() themselves. A copy of got is returned.
QByteArray ReadAtLeast(QTcpSocket& socket, QByteArray& got, qsizetype size) {
  const bool enough = QTest::qWaitFor(
      [&] {
        got += socket.readAll();
        return got.size() >= size;
      },
      kWaitMs);
  // Reports the shortfall without stopping the test; the caller's own ASSERT on the size decides
  // whether to go on.
  EXPECT_TRUE(enough) << got.size() << " of " << size << " bytes";
  return got;
}

// One main window over its own state and in-memory registry. The scripted UI host answers modal
// dialogs from a queue, and a dialog met with an empty queue is cancelled, which several tests
// below rely on.
class FormMainNetwork : public ::testing::Test {
 protected:
  AppState state;
  platform::MemoryRegistry registry;
  platform::ScriptedUiHost ui;
  platform::NullScreenSaverControl screenSaver;
  // Declared last, so it is destroyed before the state, registry and ui it refers to.
  std::unique_ptr<TFormMain> form;

  void SetUp() override { form = MakeForm(state, registry); }
  // RunState is set back before the reset so the form's destructor does not try to stop a run that
  // a test only pretended by writing the state.
  void TearDown() override {
    // A run pretended by setting the state has nothing to stop.
    state.RunState = kRunIdle;
    form.reset();
  }
  // Both ports are 0, so the system picks free ones and tests cannot collide with each other or
  // with another listener. ConnectViewer reads the chosen port back from ServerSocket1.
  std::unique_ptr<TFormMain> MakeForm(AppState& s, platform::MemoryRegistry& r) {
    auto f = std::make_unique<TFormMain>(s, MainWindowServices{r, ui, screenSaver});
    // The virtual card's clock stands still: a tick makes one block, whatever the load.
    f->Recorder().SetMonotonicClock([] { return int64_t{0}; });
    f->SetStationStreamPort(0);
    f->SetRemoteControlPort(0);
    return f;
  }
  // The checked role item: "alone", "server", "client", or what is wrong.
  std::string CheckedRole() const {
    // The names are concatenated rather than one being picked, so two checked items read as, for
    // example, "aloneserver" and none as "", and either fails a comparison with a single role.
    std::string checked;
    if (form->menuAlone->isChecked()) checked += "alone";
    if (form->menuServer->isChecked()) checked += "server";
    if (form->menuClient->isChecked()) checked += "client";
    return checked;
  }
  // The station window is found by its object name among the form's children; nullptr means it was
  // never created, which the port-in-use test accepts.
  TFormServer* StationWindow() const { return form->findChild<TFormServer*>("FormServer"); }
  // A missing socket object and a closed one both read as not listening.
  bool Listening() const { return form->ServerSocket1 != nullptr && form->ServerSocket1->IsOpen(); }
  // AutoConnectViewer is set only for this one call, so the client command takes the stored
  // ServerIP without the address dialog. It is cleared right after, so later commands ask again.
  void TakeViewerRoleQuietly() {
    state.AutoConnectViewer = 1;
    form->menuClientClick();
    state.AutoConnectViewer = 0;
  }
  // The wait is for the server's count to grow by one, so the station has taken this client before
  // the caller reads from it. The caller owns the returned socket.
  std::unique_ptr<QTcpSocket> ConnectViewer() {
    auto socket = std::make_unique<QTcpSocket>();
    const int before = form->ServerSocket1->Count();
    socket->connectToHost(QHostAddress::LocalHost, form->ServerSocket1->ServerPort());
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->ServerSocket1->Count() == before + 1; }, kWaitMs));
    return socket;
  }
};

// ---- Role commands ----

TEST_F(FormMainNetwork, StandaloneAtStartAndTakingItAgainDoesNothing) {
  // The standalone item sits directly before the station item in the network menu: its index plus
  // one is the station item's index.
  EXPECT_EQ(form->menuAlone->text().toStdString(), "脱机工作(&A)");
  EXPECT_EQ(form->menuNetwork->actions().indexOf(form->menuAlone) + 1,
            form->menuNetwork->actions().indexOf(form->menuServer));
  EXPECT_EQ(CheckedRole(), "alone");
  // Role numbers seen in these tests: 0 standalone, 1 station, 2 viewer; panel 3 of the status bar
  // shows the matching word.
  EXPECT_EQ(form->NetworkRole(), 0);
  EXPECT_EQ(form->StatusPanelText(3), "脱机");
  // Writing "-" into the panel makes a redundant refresh visible: had taking the standalone role
  // again rewritten the panel, it would read the role word again.
  form->SetStatusPanelText(3, "-");
  form->menuAloneClick();
  EXPECT_EQ(form->StatusPanelText(3), "-");
  EXPECT_EQ(CheckedRole(), "alone");
  EXPECT_FALSE(Listening());
}

// Each of the three role commands is tried in both running modes. The state returns to idle right
// after each call, so the checks see only what the refused command left.
TEST_F(FormMainNetwork, EveryRoleCommandIsRefusedWhileRunning) {
  const std::vector<void (TFormMain::*)()> commands = {&TFormMain::menuAloneClick, &TFormMain::menuServerClick,
                                                       &TFormMain::menuClientClick};
  for (const int32_t run : {kRunRecording, kRunOscilloscope}) {
    for (const auto command : commands) {
      state.RunState = run;
      ((*form).*command)();
      state.RunState = kRunIdle;
      EXPECT_EQ(CheckedRole(), "alone");
      EXPECT_EQ(form->NetworkRole(), 0);
      EXPECT_FALSE(Listening());
    }
  }
  // A refused command is silent: no prompt of any kind was shown.
  EXPECT_TRUE(ui.prompts.empty());
  // A station stays a station.
  form->menuServerClick();
  for (const auto command : commands) {
    state.RunState = kRunRecording;
    ((*form).*command)();
    state.RunState = kRunIdle;
    EXPECT_EQ(CheckedRole(), "server");
    EXPECT_TRUE(Listening());
  }
}

// A viewer that is recording with a real card configured (SimulateAD 0) gets eight housekeeping
// ticks. Neither the notification watchdog nor the received-block count may move.
TEST_F(FormMainNetwork, HousekeepingNeverPollsTheCardOfARecordingViewer) {
  // Mended: a viewer's blocks come over the link, so the notification
  // watchdog must not poll a card it never started.
  form->Timer1Timer();  // the deferred start-up
  // The role is written straight into the state rather than through menuClientClick, so no link or
  // dialog is involved.
  state.NetworkRole = kRoleViewer;
  state.RunState = kRunRecording;
  state.config.SimulateAD = 0;
  state.config.MaxBlock = 10;
  for (int i = 0; i < 8; ++i) form->Timer1Timer();
  EXPECT_EQ(state.acq.NotifyWatchdog, 0);
  EXPECT_EQ(state.acq.BlocksReceived, 0u);
  // Restored so TearDown and the form's destructor see a standalone form.
  state.NetworkRole = kRoleAlone;
}

TEST_F(FormMainNetwork, StationRoleListensAndShowsTheWindowAndTakingItAgainReopensNothing) {
  form->menuServerClick();
  EXPECT_EQ(CheckedRole(), "server");
  EXPECT_EQ(form->NetworkRole(), 1);
  EXPECT_EQ(form->StatusPanelText(3), "现场");
  ASSERT_TRUE(Listening());
  ASSERT_NE(StationWindow(), nullptr);
  EXPECT_TRUE(StationWindow()->isVisible());

  state.RunState = kRunRecording;  // no "not sampling" to wait for
  auto viewer = ConnectViewer();
  // The port is kept to show that taking the station role again reuses the open listener rather
  // than opening another on a new system-chosen port.
  const uint16_t port = form->ServerSocket1->ServerPort();
  state.RunState = kRunIdle;
  // Hiding the window lets the next check show that the repeated command shows it again.
  StationWindow()->hide();
  form->menuServerClick();
  EXPECT_TRUE(StationWindow()->isVisible());
  EXPECT_EQ(form->ServerSocket1->ServerPort(), port);
  EXPECT_EQ(form->ServerSocket1->Count(), 1);  // the viewer is still connected

  // Leaving the station role closes the listener and hides the window, and the station side drops
  // the connected viewer, which its socket then sees as unconnected.
  form->menuAloneClick();
  EXPECT_EQ(CheckedRole(), "alone");
  EXPECT_EQ(form->StatusPanelText(3), "脱机");
  EXPECT_FALSE(Listening());
  EXPECT_FALSE(StationWindow()->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
}

// Another server holds a system-chosen port and the station is pointed at the same port, so
// listening must fail.
TEST_F(FormMainNetwork, PortInUseFallsBackToStandalone) {
  QTcpServer other;
  ASSERT_TRUE(other.listen(QHostAddress::Any, 0));
  form->SetStationStreamPort(other.serverPort());
  // Starting from the viewer role shows that the failure falls back to standalone, not to the role
  // held before.
  TakeViewerRoleQuietly();
  ASSERT_EQ(CheckedRole(), "client");
  form->menuServerClick();
  EXPECT_EQ(form->PostedStatusText(), kPortInUse);
  EXPECT_EQ(CheckedRole(), "alone");
  EXPECT_EQ(form->NetworkRole(), 0);
  EXPECT_EQ(form->StatusPanelText(3), "脱机");
  // Either the window was never created or it was left hidden.
  EXPECT_TRUE(StationWindow() == nullptr || !StationWindow()->isVisible());
}

// The one queued answer records the address the dialog shows, types another and confirms. The
// first menuClientClick uses it up; the second finds the queue empty, so its dialog is cancelled.
TEST_F(FormMainNetwork, ViewerRoleAsksForTheStationAddressEveryTime) {
  std::string shown;
  ui.modalAnswers.push_back([&](platform::ModalDialog& dialog) {
    // A dialog of another type makes the reference cast throw std::bad_cast, which fails the test.
    auto& address = dynamic_cast<TFormClient&>(dialog);
    shown = address.Edit_Server->text().toStdString();
    address.Edit_Server->setText("10.0.0.5");
    address.ButtonOKClick();
    return platform::kModalOk;
  });
  state.config.ServerIP = "10.0.0.1";
  form->menuClientClick();
  // The dialog starts from the stored address, and the confirmed one replaces it in the
  // configuration.
  EXPECT_EQ(shown, "10.0.0.1");
  EXPECT_EQ(state.config.ServerIP, "10.0.0.5");
  EXPECT_EQ(CheckedRole(), "client");
  EXPECT_EQ(form->NetworkRole(), 2);
  EXPECT_EQ(form->StatusPanelText(3), "远程");
  // Taking the viewer role does not connect yet; the status text asks for the recorder to be
  // started and names the address.
  EXPECT_EQ(form->PostedStatusText(), "请启动记录示波器以与采集站10.0.0.5连接");

  form->menuClientClick();  // cancelled (no answer queued)
  // Two modal prompts in all: the address dialog comes up each time the command runs, even when
  // the role is already viewer.
  EXPECT_EQ(ui.PromptsOf(platform::ScriptedUiHost::Kind::Modal).size(), 2u);
  EXPECT_EQ(CheckedRole(), "client");
  EXPECT_EQ(state.config.ServerIP, "10.0.0.5");
}

// A cancelled address dialog keeps the station role, its listener and its window.
TEST_F(FormMainNetwork, CancelledAddressLeavesTheStationListeningFixesALostListener) {
  form->menuServerClick();
  form->menuClientClick();  // cancelled
  EXPECT_EQ(CheckedRole(), "server");
  EXPECT_EQ(form->NetworkRole(), 1);
  EXPECT_TRUE(Listening());
  EXPECT_TRUE(StationWindow()->isVisible());
}

// With AutoConnectViewer set, no dialog appears, and switching to viewer stops the station's
// listener and hides its window.
TEST_F(FormMainNetwork, ViewerRoleWithTheStoredAddressClosesTheStation) {
  form->menuServerClick();
  state.config.ServerIP = "192.168.1.20";
  TakeViewerRoleQuietly();
  EXPECT_TRUE(ui.prompts.empty());
  EXPECT_EQ(CheckedRole(), "client");
  EXPECT_FALSE(Listening());
  EXPECT_FALSE(StationWindow()->isVisible());
  EXPECT_EQ(form->PostedStatusText(), "请启动记录示波器以与采集站192.168.1.20连接");
}

// trigger() goes through each action's signal, so this checks that the items reach their commands
// and that the check marks end as the commands set them, including for a repeated item and a
// cancelled one.
TEST_F(FormMainNetwork, MenuItemsRunTheirCommandsWhichKeepTheCheckMarks) {
  form->menuAlone->trigger();
  EXPECT_EQ(CheckedRole(), "alone");
  form->menuServer->trigger();
  EXPECT_EQ(CheckedRole(), "server");
  EXPECT_TRUE(Listening());
  form->menuServer->trigger();
  EXPECT_EQ(CheckedRole(), "server");
  form->menuClient->trigger();  // cancelled: nothing changes
  EXPECT_EQ(CheckedRole(), "server");
  form->menuAlone->trigger();
  EXPECT_EQ(CheckedRole(), "alone");
  EXPECT_FALSE(Listening());
}

TEST_F(FormMainNetwork, DeferredStartupRestoresTheRoleOfTheLastRun) {
  // The working directory is saved here and set back at the end, so whatever directory the forms
  // leave behind does not affect later tests.
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const struct Case {
    int32_t stored;
    int32_t role;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {7, 0}};
  for (const Case& c : cases) {
    AppState s;
    platform::MemoryRegistry r;
    r.WriteInt32("\\SOFTWARE\\QuelvarTorque\\Quelvar", "NetworkStatus", c.stored);
    auto f = MakeForm(s, r);
    // The constructor leaves the role at 0; only the deferred start-up in Timer1Timer applies the
    // stored one.
    EXPECT_EQ(s.NetworkRole, 0);  // nothing before the deferred start-up
    f->Timer1Timer();
    EXPECT_EQ(s.NetworkRole, c.role) << c.stored;
    EXPECT_EQ(s.AutoConnectViewer, 0);
    // Of the four cases, only the restored station role opens a listener.
    EXPECT_EQ(f->ServerSocket1 != nullptr && f->ServerSocket1->IsOpen(), c.role == 1);
    f.reset();
    // Destroying the form writes the role in force back to the registry, so the stored 7 is
    // replaced by 0.
    EXPECT_EQ(r.ReadInt32("\\SOFTWARE\\QuelvarTorque\\Quelvar", "NetworkStatus"), c.role);
  }
  // Restoring the viewer role showed no address dialog in any case.
  EXPECT_TRUE(ui.PromptsOf(platform::ScriptedUiHost::Kind::Modal).empty());
  ASSERT_EQ(chdir(cwd), 0);
}

// ---- Station side ----

TEST_F(FormMainNetwork, ViewerOfAnIdleStationGetsTheConfigurationThenNotSampling) {
  form->menuServerClick();
  auto viewer = ConnectViewer();
  QByteArray got;
  // An idle station greets a new viewer with code 3, the whole ConfigRecord, then the single byte
  // 2. The exact size check catches any extra byte.
  ReadAtLeast(*viewer, got, 1 + static_cast<qsizetype>(sizeof(ConfigRecord)) + 1);
  ASSERT_EQ(got.size(), 1 + static_cast<qsizetype>(sizeof(ConfigRecord)) + 1);
  auto expected = std::make_unique<ConfigRecord>();
  // The expected record is built from the same configuration with the same helpers, so the
  // comparison can be byte for byte.
  BuildConfigRecord(state.config, BuildExtrasOf(state), *expected);
  EXPECT_EQ(got[0], 3);
  EXPECT_EQ(got.mid(1, sizeof(ConfigRecord)), Bytes(expected.get(), sizeof(ConfigRecord)));
  EXPECT_EQ(got.back(), 2);

  TFormServer& window = *StationWindow();
  // Row 1 of the station window is the first viewer: column 1 holds its address and column 2 its
  // connection state.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.Cell(1, 2) == "连接成功"; }, kWaitMs));
  EXPECT_EQ(window.Cell(1, 1), "127.0.0.1");
  viewer->disconnectFromHost();
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.Cell(1, 2) == "无连接"; }, kWaitMs));
  // Disconnecting removes the viewer from the server's count.
  EXPECT_EQ(form->ServerSocket1->Count(), 0);
}

TEST_F(FormMainNetwork, StationStreamsStartsBlocksAndStopsAndShowsTheAnswers) {
  LiveConfig& c = state.config;
  c.NumChn = 2;
  c.Analog_Num = 2;
  c.NumSamp = 3;
  state.acq.BlockWithPrefix = {9, 9, 5, 0, 1, 2, 3, 4, 5, 6};  // two prefix words, then the block
  // Offset 2 skips the two prefix words. With 2 channels of 3 samples, the block is one sequence
  // word plus 6 samples: 7 words (5, 0, 1, 2, 3, 4, 5) or 14 bytes, so the trailing 6 is not part
  // of it.
  state.acq.CurrentBlockOffset = 2;
  // In the standalone role there is no listener to send to, and sending does not create one.
  form->Network().SendStationRawBlock();  // standalone: no listener is made for it
  EXPECT_EQ(form->ServerSocket1 == nullptr || form->ServerSocket1->Count() == 0, true);

  form->menuServerClick();
  state.RunState = kRunRecording;
  auto viewer = ConnectViewer();
  QByteArray got;
  const qsizetype record = static_cast<qsizetype>(sizeof(ConfigRecord));
  ReadAtLeast(*viewer, got, 1 + record);  // the greeting
  got.clear();

  // The expected stream is code 3 with the record again for the start. Each block follows as a 0
  // byte and its 14 bytes, 15 bytes apiece. A single stop byte 4 ends it.
  form->BroadcastStationStart();
  form->Network().SendStationRawBlock();
  form->Network().SendStationBlock();  // compression is off: raw as well
  form->BroadcastStationStop();
  const QByteArray block = Bytes(state.acq.CurrentBlock(), 14);
  ReadAtLeast(*viewer, got, 1 + record + 2 * 15 + 1);
  ASSERT_EQ(got.size(), 1 + record + 2 * 15 + 1);
  EXPECT_EQ(got[0], 3);
  EXPECT_EQ(got.mid(1 + record), QByteArray(1, 0) + block + QByteArray(1, 0) + block + QByteArray(1, 4));

  TFormServer& window = *StationWindow();
  // Column 3 shows the sequence number of the last block sent (5); column 4 shows the last number
  // a viewer answered.
  EXPECT_EQ(window.Cell(1, 3), "5");
  // A viewer answers with the sequence number as two little-endian bytes.
  viewer->write("\x05\x00", 2);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.Cell(1, 4) == "5"; }, kWaitMs));

  // Compressed: this block shrinks, and the label says by how much.
  state.acq.BlockWithPrefix = {9, 9, 6, 0, 0, 0, 0, 0, 0, 0};
  // Compression and DPCM are switched on through the window's check boxes, as a user would.
  window.CheckBoxCompress->click();
  window.CheckBoxDPCM->click();
  got.clear();
  form->Network().SendStationBlock();
  ReadAtLeast(*viewer, got, 5);
  // The compressed block is sent under code 1, and the ratio label no longer reads 0%.
  EXPECT_EQ(got[0], 1);
  EXPECT_NE(window.LabelRatio->text().toStdString(), "压缩比：0%");
  EXPECT_EQ(window.Cell(1, 3), "6");
}

// Two viewers send their two-byte answers one byte at a time, interleaved, so each connection must
// keep its own half answer. 0x34 then 0x12 gives 0x1234 = 4660 for row 1; 0x07 then 0x00 gives 7
// for row 2.
TEST_F(FormMainNetwork, AnAnswerCutInTwoByTheNetworkStillMarksItsViewer_MendedLostHalfAnswer) {
  form->menuServerClick();
  state.RunState = kRunRecording;  // no "not sampling" to wait for
  auto first = ConnectViewer();
  auto second = ConnectViewer();
  TFormServer& window = *StationWindow();
  // Each connection keeps its own half answer.
  const uint8_t a[] = {0x34, 0x12}, b[] = {0x07, 0x00};
  // The read handler is called directly with connection index 0 or 1, bypassing the sockets.
  form->ServerSocket1ClientRead(0, a, 1);
  form->ServerSocket1ClientRead(1, b, 1);
  form->ServerSocket1ClientRead(0, a + 1, 1);
  form->ServerSocket1ClientRead(1, b + 1, 1);
  EXPECT_EQ(window.Cell(1, 4), "4660");
  EXPECT_EQ(window.Cell(2, 4), "7");
  // And over the sockets, however they cut it.
  first->write("\x09", 1);
  // flush sends the first byte before the second is written, so the station is likely to see the
  // answer in two reads.
  first->flush();
  first->write("\x00", 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.Cell(1, 4) == "9"; }, kWaitMs));
  state.RunState = kRunIdle;
}

// A full-size block at 40 kHz lasts 25 ms, less than its compression may
// take: the station compresses on its thread, so nothing is sent while the
// block is handed over, and the stop waits for the last block and follows it.
TEST_F(FormMainNetwork, StationCompressesShortLivedBlocksOnItsThreadAndSendsThemInOrderBeforeTheStop) {
  LiveConfig& c = state.config;
  c.NumChn = 112;
  c.Analog_Num = 100;
  c.NumSamp = 1000;
  c.ChannelRate = 40000.0f;
  // A raw block is 112 channels by 1000 samples plus one sequence word, in bytes: (112000 + 1) * 2
  // = 224002. Each compressed length must be below it, and each expansion must give exactly this
  // many bytes.
  const size_t r = (112 * 1000 + 1) * 2;
  form->menuServerClick();
  state.RunState = kRunRecording;
  auto viewer = ConnectViewer();
  QByteArray got;
  ReadAtLeast(*viewer, got, 1 + static_cast<qsizetype>(sizeof(ConfigRecord)));
  got.clear();
  TFormServer& window = *StationWindow();
  window.CheckBoxCompress->click();  // packed as well
  // The label is read before sending. If it is unchanged right after each send, the block was
  // handed to the compression thread rather than compressed in place.
  const std::string labelBefore = window.LabelRatio->text().toStdString();

  constexpr int kBlocks = 3;
  std::vector<std::vector<uint16_t>> sent;
  for (uint16_t sequence = 1; sequence <= kBlocks; ++sequence) {
    // Each block carries its own sequence number, and its samples are built from it, so a block
    // that was reordered or mixed with another fails the comparison below.
    sent.push_back(test::RealisticSampleBlock(112, 100, 1000, sequence, sequence, (sequence - 1) * 1000));
    state.acq.BlockWithPrefix = sent.back();
    // The generated block has no prefix words, so it starts at offset 0.
    state.acq.CurrentBlockOffset = 0;
    form->Network().SendStationBlock();
    EXPECT_EQ(window.LabelRatio->text().toStdString(), labelBefore) << "sent in place, not by the thread";
  }
  // The stop is broadcast at once, yet the stream must still carry all three blocks before the
  // stop byte.
  form->BroadcastStationStop();

  // Code 5, the length, the bytes, per block; then the stop.
  GrayTables gray;
  // The viewer's way back: LZSS expansion to r bytes, then unpacking with the Gray tables into r /
  // 2 words.
  InitGrayTables(gray);
  auto codec = std::make_unique<LzssCodec>();
  qsizetype at = 0;
  for (int i = 0; i < kBlocks; ++i) {
    ReadAtLeast(*viewer, got, at + 5);
    ASSERT_EQ(got[at], 5) << "block " << i;
    uint32_t n = 0;
    // The length is copied with memcpy because the four bytes after the code need not be aligned;
    // it is read in host byte order.
    std::memcpy(&n, got.constData() + at + 1, sizeof n);
    ASSERT_LT(n, r);
    ReadAtLeast(*viewer, got, at + 5 + n);
    const auto* stream = reinterpret_cast<const uint8_t*>(got.constData() + at + 5);
    const std::vector<uint8_t> packed = codec->LzssExpand(stream, n, r);
    ASSERT_EQ(packed.size(), r);
    std::vector<uint16_t> block(r / 2);
    ASSERT_TRUE(UnpackSampleBlock(block, packed, 112, 100, 1000, gray));
    EXPECT_EQ(block, sent[static_cast<size_t>(i)]) << "block " << i;
    // Moves past this message: one code byte, four length bytes and n payload bytes.
    at += 5 + n;
  }
  ReadAtLeast(*viewer, got, at + 1);
  // Exactly one byte follows the last block, the stop code 4.
  EXPECT_EQ(got.size(), at + 1);
  EXPECT_EQ(got[at], 4);
  EXPECT_NE(window.LabelRatio->text().toStdString(), "压缩比：0%");
  // The sequence column shows the last block sent, 3.
  EXPECT_EQ(window.Cell(1, 3), std::to_string(kBlocks));
}

// ---- Viewer side ----

// A station of our own: a listener that records what the viewer says.
class FormMainViewer : public FormMainNetwork {
 protected:
  // Plays the station: a loopback listener on a system-chosen port, which SetUp hands to the form
  // as the station stream port.
  QTcpServer station;
  // The viewer's connection as the station accepted it; set by Start and null before the first
  // start.
  QTcpSocket* link = nullptr;

  // A run still going is ended with its start command before the base TearDown forces idle and
  // destroys the form.
  void TearDown() override {
    // The runs here are real: they end as the user ends them.
    if (state.RunState == kRunRecording) form->menuStartQuelvarClick();
    if (state.RunState == kRunOscilloscope) form->menuStartOscilClick();
    FormMainNetwork::TearDown();
  }
  void SetUp() override {
    FormMainNetwork::SetUp();
    ASSERT_TRUE(station.listen(QHostAddress::LocalHost, 0));
    form->SetStationStreamPort(station.serverPort());
    state.config.ServerIP = "127.0.0.1";
    TakeViewerRoleQuietly();
  }
  // What the start command does in the viewer role.
  void Start(int32_t run) {
    // The run state must change at once; the connection then shows up at the fake station and is
    // kept as link.
    if (run == kRunRecording) {
      form->menuStartQuelvarClick();
    } else {
      form->menuStartOscilClick();
    }
    ASSERT_EQ(state.RunState, run);
    ASSERT_TRUE(QTest::qWaitFor([&] { return station.hasPendingConnections(); }, kWaitMs));
    link = station.nextPendingConnection();
  }
  void Send(const QByteArray& bytes) { link->write(bytes); }
  // A station's configuration with its layout worked out, as it sends it.
  static std::unique_ptr<ConfigRecord> StationConfig(int32_t numSamp) {
    AppState s;
    s.config.NumSamp = numSamp;
    ComputeChannelLayout(s.config, s.layout, 0, false, {});
    auto record = std::make_unique<ConfigRecord>();
    BuildConfigRecord(s.config, BuildExtrasOf(s), *record);
    return record;
  }
  // Code 3 followed by the record: the start message as a station sends it.
  static QByteArray Started(const ConfigRecord& record) { return QByteArray(1, 3) + Bytes(&record, sizeof record); }
};

TEST_F(FormMainViewer, OpeningTheLinkSaysWhereToAndWhenItIsUp) {
  // The address is reported at once; the success text comes only when the connection is made.
  form->OpenViewerLink();
  EXPECT_EQ(form->PostedStatusText(), "正与采集站127.0.0.1连接...");
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->PostedStatusText() == "与采集站127.0.0.1连接成功"; }, kWaitMs));
  form->CloseViewerLink();
  EXPECT_FALSE(form->ClientSocket1->IsConnected());
}

TEST_F(FormMainViewer, StationsBlocksAreProcessedAsAcquiredOnesAndAnswered) {
  // With monitoring checked, received blocks request a repaint, which RepaintRequested shows
  // below.
  form->menuMonitor->setChecked(true);
  Start(kRunRecording);

  const auto record = StationConfig(40);
  Send(Started(*record));
  // Taking the record puts a temporary configuration in force: the parameter menu is retitled for
  // remote use and the restore item is shown.
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.configInForce.TempConfigActive == 1; }, kWaitMs));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return form->RunLogText().find("采集站配置:AD板总通道=") != std::string::npos; }, kWaitMs));
  EXPECT_EQ(form->menuSysParam->title().toStdString(), "远程参数(&P)");
  EXPECT_TRUE(form->menuRestoreConfig->isVisible());
  EXPECT_EQ(form->PostedStatusText(), "开始从采集站127.0.0.1接受采样数据...");
  const LiveConfig& c = state.config;
  ASSERT_EQ(c.NumSamp, 40);
  // Words per block: one sequence word plus NumChn * NumSamp samples.
  const size_t words = 1 + static_cast<size_t>(c.NumChn) * static_cast<size_t>(c.NumSamp);

  const double before = platform::NowDayCount();
  QByteArray blocks;
  // Two blocks with sequence 0 and 1, filled with 100 + seq and each led by code 0. They go out in
  // one write, so the viewer must split them itself.
  for (uint16_t seq = 0; seq < 2; ++seq) {
    std::vector<uint16_t> block(words, static_cast<uint16_t>(100 + seq));
    block[0] = seq;
    blocks += QByteArray(1, 0) + Bytes(block.data(), words * 2);
  }
  state.wave.RepaintRequested = 0;
  Send(blocks);
  QByteArray acks;
  ReadAtLeast(*link, acks, 4);
  // Each block is answered with its sequence number as two little-endian bytes: 0 first, then 1.
  EXPECT_EQ(acks, QByteArray("\x00\x00\x01\x00", 4));
  const double after = platform::NowDayCount();
  // Sequence 1's block is current, and its first sample is 101.
  EXPECT_EQ(state.acq.LastSeqNo, 1);
  EXPECT_EQ(state.acq.CurrentBlock()[1], 101);
  EXPECT_EQ(state.wave.RepaintRequested, 1);
  // The block's time is its receive time moved back by the block's length in days, NumSamp /
  // ChannelRate seconds divided by 86400. It must therefore lie between before - span and after -
  // span.
  const double span = c.NumSamp / static_cast<double>(c.ChannelRate) / 86400.0;
  EXPECT_GE(state.acq.BlockTime, before - span);
  EXPECT_LE(state.acq.BlockTime, after - span);
}

TEST_F(FormMainViewer, ConfigurationThatFailsTheCheckStopsTheRun) {
  Start(kRunRecording);
  auto record = StationConfig(40);
  // Raising ADMax by one is enough for the viewer to refuse the record.
  record->ADMax = static_cast<float>(record->ADMax + 1.0f);
  Send(Started(*record));
  EXPECT_TRUE(QTest::qWaitFor([&] { return state.RunState == kRunIdle; }, kWaitMs));
  EXPECT_EQ(form->PostedStatusText(), "接收到错误的配置信息,停止!");
  EXPECT_EQ(state.configInForce.TempConfigActive, 0);
}

// A station record the configuration checks refuse is handled as a
// malformed one: no temporary configuration, no remote caption, the run
// stopped and the link closed. Only the valid record is taken.
TEST_F(FormMainViewer, OnlyAStationRecordThatPassesTheChecksIsTaken_MendedUncheckedStationRecord) {
  // Each case damages one field of a valid record; only the untouched record, the last case, is
  // expected to be taken.
  struct Case {
    const char* what;
    void (*damage)(ConfigRecord&);
    bool taken;
  };
  const Case cases[] = {
      {"Algorithm_Num 61", [](ConfigRecord& r) { r.Algorithm_Num = 61; }, false},
      {"NumSamp 0", [](ConfigRecord& r) { r.NumSamp = 0; }, false},
      {"UsedChn 9",
       [](ConfigRecord& r) {
         // One algorithm is declared so that the UsedChn of its entry is among the checked fields.
         r.Algorithm_Num = 1;
         r.Algorithms[0].UsedChn = 9;
       },
       false},
      {"valid", [](ConfigRecord&) {}, true},
  };
  // The form's own caption, which a refused record must leave in place.
  const std::string ownCaption = form->menuSysParam->title().toStdString();
  ASSERT_EQ(ownCaption, "系统参数(&P)");
  for (const Case& c : cases) {
    // A refused record ends the run, so each case starts a new one. The valid case's run is ended
    // by TearDown.
    Start(kRunRecording);
    auto record = StationConfig(40);
    c.damage(*record);
    Send(Started(*record));
    if (c.taken) {
      ASSERT_TRUE(QTest::qWaitFor(
          [&] { return form->RunLogText().find("采集站配置:AD板总通道=") != std::string::npos; }, kWaitMs))
          << c.what;
      EXPECT_EQ(state.RunState, kRunRecording) << c.what;
      EXPECT_EQ(state.configInForce.TempConfigActive, 1) << c.what;
      EXPECT_EQ(form->menuSysParam->title().toStdString(), "远程参数(&P)") << c.what;
      EXPECT_TRUE(form->menuRestoreConfig->isVisible()) << c.what;
      EXPECT_EQ(form->PostedStatusText(), "开始从采集站127.0.0.1接受采样数据...") << c.what;
      EXPECT_EQ(state.config.NumSamp, 40) << c.what;
      // A taken record keeps the link open.
      EXPECT_EQ(link->state(), QAbstractSocket::ConnectedState) << c.what;
    } else {
      ASSERT_TRUE(QTest::qWaitFor([&] { return state.RunState == kRunIdle; }, kWaitMs)) << c.what;
      EXPECT_EQ(form->PostedStatusText(), "接收到错误的配置信息,停止!") << c.what;
      EXPECT_EQ(state.configInForce.TempConfigActive, 0) << c.what;
      EXPECT_EQ(form->menuSysParam->title().toStdString(), ownCaption) << c.what;
      EXPECT_FALSE(form->menuRestoreConfig->isVisible()) << c.what;
      EXPECT_EQ(form->RunLogText().find("采集站配置:"), std::string::npos) << c.what;
      // A refused record makes the viewer close the link.
      EXPECT_TRUE(QTest::qWaitFor([&] { return link->state() == QAbstractSocket::UnconnectedState; }, kWaitMs))
          << c.what;
    }
  }
}

// The reason stays on screen in either mode: the link closing after the
// stop once replaced it with the lost-link text in the recording mode.
TEST_F(FormMainViewer, AnUnknownMessageCodeStopsTheRunAndClosesTheLink_MendedCodeReadAsData) {
  // In both modes a message with the unknown code 6, though it carries a full-size block, must
  // stop the run and close the link, with no answer sent.
  for (const int32_t run : {kRunOscilloscope, kRunRecording}) {
    Start(run);
    const auto record = StationConfig(40);
    Send(Started(*record));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.configInForce.TempConfigActive == 1; }, kWaitMs)) << run;
    const size_t words = 1 + static_cast<size_t>(state.config.NumChn) * static_cast<size_t>(state.config.NumSamp);
    const std::vector<uint16_t> block(words, 7);
    Send(QByteArray(1, 6) + Bytes(block.data(), words * 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.RunState == kRunIdle; }, kWaitMs)) << run;
    EXPECT_TRUE(QTest::qWaitFor([&] { return link->state() == QAbstractSocket::UnconnectedState; }, kWaitMs)) << run;
    EXPECT_EQ(link->bytesAvailable(), 0) << run;  // no block was answered
    // Events are processed once more so that a status text posted as the link closes would already
    // be shown. The stop's reason must still be on screen, and the log must not mention a lost
    // link.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->PostedStatusText(), "接收到未知类型的数据块,停止!") << run;
    EXPECT_EQ(form->RunLogText().find("失去连接"), std::string::npos) << run;
  }
}

// A station that exits or drops the link while a viewer runs: the viewer
// stops and says so, and its next start reaches the station again.
TEST_F(FormMainViewer, AStationThatGoesAwayDuringARunStopsItAndSaysSo) {
  // After each lost link, Start must reach the station again; that second run is ended with the
  // start command itself.
  for (const int32_t run : {kRunRecording, kRunOscilloscope}) {
    Start(run);
    const auto record = StationConfig(40);
    Send(Started(*record));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.configInForce.TempConfigActive == 1; }, kWaitMs)) << run;
    // The log's length before the disconnect, so the lost-link line is looked for only in text
    // added afterwards.
    const size_t logged = form->RunLogText().size();
    link->disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.RunState == kRunIdle; }, kWaitMs)) << run;
    EXPECT_EQ(form->PostedStatusText(), "与采集站127.0.0.1失去连接") << run;
    EXPECT_NE(form->RunLogText().find("与采集站127.0.0.1失去连接", logged), std::string::npos) << run;
    // The stop clears the start item's check mark.
    EXPECT_FALSE(form->menuStartQuelvar->isChecked()) << run;
    Start(run);  // connects again
    EXPECT_EQ(state.RunState, run);
    if (run == kRunRecording) {
      form->menuStartQuelvarClick();
    } else {
      form->menuStartOscilClick();
    }
    ASSERT_EQ(state.RunState, kRunIdle);
  }
}

TEST_F(FormMainViewer, LostStationStopsTheRunningMode) {
  for (const int32_t run : {kRunRecording, kRunOscilloscope}) {
    // With the fake station closed, the link is refused. The run still starts at once, then
    // returns to idle once the failed connection is reported with the lost-link text.
    station.close();  // the link is refused
    if (run == kRunRecording) {
      form->menuStartQuelvarClick();
    } else {
      form->menuStartOscilClick();
    }
    ASSERT_EQ(state.RunState, run);
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.RunState == kRunIdle; }, kWaitMs)) << run;
    EXPECT_EQ(form->PostedStatusText(), "与采集站127.0.0.1失去连接");
  }
}

}  // namespace
