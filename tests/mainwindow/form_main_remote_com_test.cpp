// The main window as the controlled side of remote control over the COM
// link: "COMn" is a pseudo-terminal whose far end the test plays, sending
// radio frames as the console does and reading the replies.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <QAction>
#include <QCoreApplication>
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
#include "net/QtControlServer.h"
#include "net/RadioLink.h"
#include "net/RemoteControl.h"
#include "platform/MemoryRegistry.h"
#include "platform/PtyPairForTest.h"
#include "platform/ScriptedUiHost.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;
using quelvar::test::ComPortPath;
using quelvar::test::PtyPair;
using Kind = platform::ScriptedUiHost::Kind;
using ComBytes = std::vector<uint8_t>;

// The COM number the window is told to be controlled through. The tests read it back in the port
// number, in the attach log line "COM43" and in the prompt's text.
constexpr int kTestCom = 43;

// Copies the frame struct's own memory into a byte vector, so the bytes match what the window
// reads back into a RemoteCommandFrame. Arguments left out are zero, and three int32_t fields make
// 12 bytes.
ComBytes FrameBytes(int32_t command, int32_t arg1 = 0, int32_t arg2 = 0) {
  const RemoteCommandFrame frame{command, arg1, arg2};
  ComBytes bytes(sizeof frame);
  std::memcpy(bytes.data(), &frame, sizeof frame);
  return bytes;
}

// The payload of a radio frame of `n` payload bytes, checked whole; empty
// when the frame is not valid.
ComBytes PayloadOf(const ComBytes& frame, size_t n) {
  // The length must be exactly payload plus overhead. For example, with n = 12 a frame one byte
  // short or long returns empty, and the caller's size assertion or byte comparison then fails
  // instead of reading a misaligned payload.
  if (frame.size() != n + kRadioFrameOverhead) return {};
  RadioHeader header;
  RadioTrailer trailer;
  // The header is taken from the front and the trailer from the back; everything between them is
  // the payload.
  std::copy_n(frame.begin(), kRadioHeaderBytes, header.begin());
  std::copy_n(frame.end() - kRadioTrailerBytes, kRadioTrailerBytes, trailer.begin());
  const ComBytes payload(frame.begin() + kRadioHeaderBytes, frame.end() - kRadioTrailerBytes);
  // CheckRadioFrame judges header, payload and trailer together. Any result other than
  // RadioFrameFault::None gives an empty vector, which never equals an expected non-empty reply.
  return CheckRadioFrame(header, payload, trailer) == RadioFrameFault::None ? payload : ComBytes{};
}

// Each test gets a new pseudo-terminal pair, a COM binding, its own working directory and a window
// set up for control by radio on kTestCom.
class FormMainRemoteCom : public ::testing::Test {
 protected:
  AppState state;
  platform::MemoryRegistry registry;
  platform::ScriptedUiHost ui;
  platform::NullScreenSaverControl screenSaver;
  PtyPair pty;
  std::unique_ptr<ComPortPath> comPath;
  fs::path dir;
  // Holds the working directory from before SetUp, so TearDown can return to it.
  char oldCwd[PATH_MAX]{};
  std::unique_ptr<TFormMain> form;

  void SetUp() override {
    // Every test talks through the pseudo-terminal, so none can run without one.
    ASSERT_TRUE(pty.Ok());
    // While this object lives, COM number kTestCom leads to the slave side of the pair. When the
    // window opens that number, it reaches the device whose far end the test holds.
    comPath = std::make_unique<ComPortPath>(kTestCom, pty.SlavePath());
    // The process id and the test's name keep concurrent or repeated runs from sharing a
    // directory.
    dir = fs::path(testing::TempDir()) / ("quelvar-remote-com-" + std::to_string(getpid()) + "-" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // Both are set before the window is built. The window reads them when reception is switched
    // on, choosing the COM link and its port number.
    state.IdControlByRadio = 1;
    state.ControlledCom = kTestCom;
    form = std::make_unique<TFormMain>(state, MainWindowServices{registry, ui, screenSaver});
    // The virtual card's clock stands still: a tick makes one block, whatever the load.
    form->Recorder().SetMonotonicClock([] { return int64_t{0}; });
    // Port 0 lets the system pick a free port for each listener, so no fixed port can clash.
    form->SetRemoteControlPort(0);
    form->SetStationStreamPort(0);
  }
  void TearDown() override {
    // The window is destroyed first, so its port and open files are released before its directory
    // is left and removed.
    form.reset();
    ASSERT_EQ(chdir(oldCwd), 0);
    fs::remove_all(dir);
  }

  // Reception switched on as a click on the unchecked item does it.
  void EnableRemote() {
    // Unchecking first makes trigger() toggle the item to checked, so this always takes the
    // switching-on path.
    form->menuEnableRemote->setChecked(false);
    form->menuEnableRemote->trigger();
    ASSERT_TRUE(form->menuEnableRemote->isChecked());
    ASSERT_TRUE(form->RemoteComPort.IsOpen());
  }

  // The console's side: a request as a radio frame, there once the port has it.
  void Request(const ComBytes& payload) {
    // Wraps the payload with the radio header and trailer, as the console does.
    const ComBytes frame = EncodeRadioFrame(payload);
    ASSERT_TRUE(pty.Send(frame, [&] { InputQueued(); }));
    const auto deadline = PtyPair::Deadline();
    // Polls the window's descriptor in 10 ms steps until the whole frame is queued there or the
    // deadline passes. Without this wait, PollRemoteCom could see only part of the frame.
    while (InputQueued() < frame.size() && std::chrono::steady_clock::now() <= deadline) {
      pollfd p{form->RemoteComPort.Handle(), POLLIN, 0};
      poll(&p, 1, 10);
    }
    ASSERT_GE(InputQueued(), frame.size());
  }

  // QueueStatus fills both counts through its reference parameters; only the input count is used.
  uint32_t InputQueued() {
    uint32_t in = 0, out = 0;
    form->RemoteComPort.QueueStatus(in, out);
    return in;
  }

  // The reply frame of `n` payload bytes as the far end gets it; what the
  // device did not take at once is sent by the window's pump as events run.
  ComBytes Reply(size_t n) {
    // Reads exactly one frame's length and runs Qt events between reads, so the window's pump can
    // write the part of the reply still queued. PayloadOf then checks the frame and strips it.
    return PayloadOf(pty.Receive(n + kRadioFrameOverhead, [] { QCoreApplication::processEvents(); }), n);
  }
};

// --- Switching reception ---

TEST_F(FormMainRemoteCom, EnablingReceptionOpensTheControlledPortAndExpectsFrames) {
  EnableRemote();
  EXPECT_EQ(form->RemoteComPort.Port, kTestCom);
  // After opening, the window waits for a command frame of 12 bytes: three int32_t fields.
  EXPECT_EQ(form->RemoteControl().ExpectCommandFrame(), 1);
  EXPECT_EQ(form->RemoteControl().ExpectedSize(), 12u);
  EXPECT_EQ(form->RemoteControl().ControllerConnected(), 0);
  // No listener is opened for the TCP link meanwhile.
  EXPECT_TRUE(form->ServerSocket_Control == nullptr || !form->ServerSocket_Control->IsOpen());
}

TEST_F(FormMainRemoteCom, APortThatCannotBeOpenedLeavesReceptionOffWithoutAMessage) {
  comPath.reset();  // its destructor unsets the variable the new one sets
  comPath = std::make_unique<ComPortPath>(kTestCom, "/nonexistent/tty");
  form->menuEnableRemote->setChecked(false);
  form->menuEnableRemote->trigger();
  EXPECT_FALSE(form->menuEnableRemote->isChecked());
  EXPECT_FALSE(form->RemoteComPort.IsOpen());
  // A direct call fails in the same way and returns 0.
  EXPECT_EQ(form->OpenRemoteCom(), 0);
  EXPECT_TRUE(ui.prompts.empty());
}

TEST_F(FormMainRemoteCom, DisablingReceptionClosesThePortAndDetachesTheController) {
  EnableRemote();
  // The radio greeting is what attaches a controller on this link. PollRemoteCom reads the frame
  // Request has queued.
  Request(FrameBytes(RemoteCommand::RadioConnect, 12, 0));
  form->PollRemoteCom();
  ASSERT_EQ(form->ControllerConnected(), 1);
  // The item is checked now, so this trigger switches reception off.
  form->menuEnableRemote->trigger();
  EXPECT_FALSE(form->menuEnableRemote->isChecked());
  EXPECT_FALSE(form->RemoteComPort.IsOpen());
  EXPECT_EQ(form->ControllerConnected(), 0);
}

// --- Requests and replies ---

TEST_F(FormMainRemoteCom, AStatusRequestGetsTheStatusRecordBackAsARadioFrame) {
  // Set before reception starts, so the status record must carry 17.
  state.config.StartNum = 17;
  EnableRemote();
  Request(FrameBytes(RemoteCommand::QueryStatus));
  form->PollRemoteCom();
  const ComBytes reply = Reply(sizeof(RemoteStatus));
  // Guards against PayloadOf's empty result before memcpy reads sizeof(RemoteStatus) bytes.
  ASSERT_EQ(reply.size(), sizeof(RemoteStatus));
  RemoteStatus status;
  std::memcpy(&status, reply.data(), sizeof status);
  EXPECT_EQ(status.Command, RemoteCommand::QueryStatus);
  EXPECT_EQ(status.RunState, kRunIdle);
  EXPECT_EQ(status.NetworkRole, state.NetworkRole);
  EXPECT_EQ(status.StartNum, 17);
}

TEST_F(FormMainRemoteCom, CommandElevenGetsTwelveZeroBytesAndAttachesTheControllerWithALogLine) {
  EnableRemote();
  Request(FrameBytes(RemoteCommand::RadioConnect, 12, 0));
  form->PollRemoteCom();
  // The greeting's reply is a payload of 12 zero bytes, and the greeting makes the sender the
  // controller.
  EXPECT_EQ(Reply(12), ComBytes(12, 0));
  EXPECT_EQ(form->ControllerConnected(), 1);
  EXPECT_EQ(form->RemoteControl().ExpectCommandFrame(), 1);
  const std::string log = form->RunLogText();
  // Matches the COM number followed by a timestamp of the form yyyy-mm-dd hh:mm:ss.
  EXPECT_TRUE(std::regex_search(log, std::regex("受控于COM43 于:\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"))) << log;
}

TEST_F(FormMainRemoteCom, AConfigurationSentOverTheLinkIsPutInForce) {
  EnableRemote();
  auto record = std::make_unique<ConfigRecord>();
  BuildConfigRecord(state.config, BuildExtrasOf(state), *record);
  // Doubling NumSamp makes the applied record tell apart from the window's own settings.
  record->NumSamp = state.config.NumSamp * 2;
  // The announcement and the record travel as two radio frames. Polling after each one lets the
  // window take the announcement before the record's bytes are queued.
  Request(FrameBytes(RemoteCommand::SendConfig, 40728));
  form->PollRemoteCom();
  Request(ComBytes(reinterpret_cast<const uint8_t*>(record.get()),
                   reinterpret_cast<const uint8_t*>(record.get()) + kConfigRecordSize));
  form->PollRemoteCom();
  // The acknowledgement comes only after the whole record has been read, with Arg1 1.
  EXPECT_EQ(Reply(12), FrameBytes(RemoteCommand::SendConfig, 1));
  EXPECT_EQ(state.config.NumSamp, record->NumSamp);
  EXPECT_EQ(state.configInForce.TempConfigActive, 1);
}

TEST_F(FormMainRemoteCom, TheOwnConfigurationGoesBackInOneFrame) {
  EnableRemote();
  Request(FrameBytes(RemoteCommand::GetConfig));
  form->PollRemoteCom();
  auto own = std::make_unique<ConfigRecord>();
  // Built the same way as the window's own record, so the reply can be compared byte for byte.
  BuildConfigRecord(state.config, BuildExtrasOf(state), *own);
  // More than a pseudo-terminal takes at once.
  EXPECT_GT(form->RemoteComPort.Device().OutputQueued(), 0u);
  const ComBytes reply = Reply(kConfigRecordSize);
  ASSERT_EQ(reply.size(), kConfigRecordSize);
  EXPECT_EQ(std::memcmp(reply.data(), own.get(), kConfigRecordSize), 0);
}

// --- The housekeeping ---

TEST_F(FormMainRemoteCom, TheHousekeepingPollsThePortOnlyWhileReceptionIsEnabled) {
  // The first tick runs the deferred start-up; later ticks do the housekeeping that reads the
  // port.
  form->Timer1Timer();  // the deferred start-up
  EnableRemote();
  Request(FrameBytes(RemoteCommand::PollState));
  form->Timer1Timer();
  // The housekeeping alone, with no PollRemoteCom call, answered the poll.
  EXPECT_EQ(Reply(12), FrameBytes(RemoteCommand::PollState, 0xFFFF, 0));

  Request(FrameBytes(RemoteCommand::PollState));
  // Only the item is unchecked; the port stays open. So the second frame is still queued, unread,
  // when the next tick runs.
  form->menuEnableRemote->setChecked(false);
  form->Timer1Timer();
  // The whole second frame is still waiting, so the housekeeping read nothing from it.
  EXPECT_EQ(InputQueued(), 24u);
}

TEST_F(FormMainRemoteCom, TheDeferredStartupOpensNoListenerOnTheComLink) {
  form->Timer1Timer();
  // On the COM link, start-up leaves the TCP listener unopened.
  EXPECT_TRUE(form->ServerSocket_Control == nullptr || !form->ServerSocket_Control->IsOpen());
}

// --- Choosing the port ---

TEST_F(FormMainRemoteCom, ChoosingThePortAsksForItsNumberAndReopensReception) {
  EnableRemote();
  // A second pair bound to the next number, so reopening on COM44 reaches a real device.
  PtyPair other;
  ASSERT_TRUE(other.Ok());
  ComPortPath otherPath(kTestCom + 1, other.SlavePath());
  // The scripted answer that the input prompt will return.
  ui.inputAnswers.push_back(std::to_string(kTestCom + 1));
  form->menuControlledComClick();
  const auto inputs = ui.PromptsOf(Kind::Input);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].caption, "请选择接受遥控指令的电台使用的COM口");
  // The prompt's text names the port in use now, 43, which is also passed as its argument.
  EXPECT_EQ(inputs[0].text, "使用COM43)?   ");
  EXPECT_EQ(inputs[0].arguments, std::vector<std::string>{"43"});
  // The state, the menu text and the open port all move to 44, and reception stays on.
  EXPECT_EQ(state.ControlledCom, kTestCom + 1);
  EXPECT_EQ(form->menuControlledCom->text().toStdString(), "接收遥控通过COM44");
  EXPECT_EQ(form->RemoteComPort.Port, kTestCom + 1);
  EXPECT_TRUE(form->RemoteComPort.IsOpen());
  EXPECT_TRUE(form->menuEnableRemote->isChecked());
}

TEST_F(FormMainRemoteCom, APortNumberThatIsNotANumberKeepsTheOldOneAndBelowOneBecomesOne) {
  struct Case {
    std::optional<std::string> answer;
    int32_t expected;
  };
  // Reception off, so no port number here ever names a device of the machine.
  form->menuEnableRemote->setChecked(false);
  // Text that is not a number, empty text and a cancel all keep 5; 0 and -3 become 1; 9 is taken
  // as it is.
  for (const Case& c : {Case{"x7", 5}, Case{"", 5}, Case{std::nullopt, 5}, Case{"0", 1}, Case{"-3", 1}, Case{"9", 9}}) {
    // Reset on each pass, so every case starts from 5.
    state.ControlledCom = 5;
    ui.inputAnswers.push_back(c.answer);
    form->menuControlledComClick();
    // Labels a failure with the answer, or "(cancel)" when the prompt was dismissed.
    EXPECT_EQ(state.ControlledCom, c.expected) << c.answer.value_or("(cancel)");
    EXPECT_EQ(form->menuControlledCom->text().toStdString(), "接收遥控通过COM" + std::to_string(c.expected));
  }
  // Reception is off: no port was opened.
  EXPECT_FALSE(form->RemoteComPort.IsOpen());
}

// --- Shut-down ---

TEST_F(FormMainRemoteCom, TheShutDownClosesTheControlledPort) {
  EnableRemote();
  // FormDestroy is the window's shut-down path. It is called here directly, before the fixture
  // destroys the form.
  form->FormDestroy();
  EXPECT_FALSE(form->RemoteComPort.IsOpen());
}

}  // namespace
