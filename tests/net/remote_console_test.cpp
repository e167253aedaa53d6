// The console's side of remote control: requests, replies in any split, the
// frames the peer sends unasked, and the fetched configuration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "net/RemoteConsole.h"
#include "net/RemoteFramesForTest.h"
#include "records/ConfigCommands.h"

namespace quelvar {
namespace {

using namespace quelvar::test;

// Copies the raw bytes of a value, padding included, so structs reach the fake link exactly as
// they lie in memory.
template <class T>
Bytes BytesOf(const T& value) {
  Bytes bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// The window as the console sees it.
class FakeOutputs : public ConsoleOutputs {
 public:
  // Every status, in the order shown; Status() gives the last one.
  std::vector<std::string> statuses;
  // One entry per ShowConnected call, so tests can check both the latest value and how many calls
  // there were.
  std::vector<bool> connectedShown;
  std::string queryHint;
  std::string startHints;
  // Everything the console sent, joined in order.
  Bytes sent;
  // Counted, not recorded: tests compare how many times the link was closed.
  int linkCloses = 0;
  int configChanges = 0;

  void ShowStatus(const std::string& text) override { statuses.push_back(text); }
  void ShowConnected(bool connected) override { connectedShown.push_back(connected); }
  void SetQueryHint(const std::string& text) override { queryHint = text; }
  void SetStartHints(const std::string& text) override { startHints = text; }
  void Send(const uint8_t* data, size_t size) override { sent.insert(sent.end(), data, data + size); }
  void CloseLink() override { ++linkCloses; }
  void ConfigurationChanged() override { ++configChanges; }

  // Returns an empty string when nothing was shown, so a case expecting no status compares against
  // "".
  std::string Status() const { return statuses.empty() ? std::string() : statuses.back(); }
};

class RemoteConsoleTest : public ::testing::Test {
 protected:
  // Passes one buffer as a single read from the link.
  void Feed(const Bytes& bytes) { console.Feed(bytes.data(), bytes.size()); }
  // Connected and greeted by a peer with no other controller.
  void Connect() {
    console.LinkConnected();
    // The greeting is a Connect frame with Arg1 1, the peer's count of controllers, so this
    // console is the only one.
    Feed(FrameBytes(RemoteCommand::Connect, 1));
    ASSERT_EQ(console.ConsoleConnected(), 1);
    ASSERT_EQ(console.ConsoleBusy(), 0);
    // Cleared so each test sees only its own traffic and statuses.
    out.sent.clear();
    out.statuses.clear();
  }

  AppState state;
  FakeOutputs out;
  // Declared after state and out, so both exist when the console is built with references to them.
  RemoteConsole console{state, out};
};

// --- Connecting ---

TEST_F(RemoteConsoleTest, TheTcpConnectAwaitsTheGreetingWithTheCommandsEnabled) {
  console.LinkOpening();
  EXPECT_EQ(out.Status(), "等待被控方响应...");
  console.LinkConnected();
  EXPECT_EQ(out.Status(), "等待对方返回状态...");
  EXPECT_EQ(out.connectedShown, std::vector<bool>{true});
  EXPECT_EQ(console.ConsoleConnected(), 1);
  // The console is busy right after the TCP connect: the greeting is awaited like the reply to a
  // Connect command, with 12 bytes expected.
  EXPECT_EQ(console.ConsoleBusy(), 1);
  EXPECT_EQ(console.PendingCommand(), RemoteCommand::Connect);
  EXPECT_EQ(console.ExpectedSize(), 12u);
}

struct GreetingCase {
  const char* name;
  RemoteCommandFrame greeting;
  bool accepted;
  const char* status;
};

class Greeting : public RemoteConsoleTest, public ::testing::WithParamInterface<GreetingCase> {};

TEST_P(Greeting, IsAcceptedOnlyFromAPeerWithNoOtherController) {
  const GreetingCase& c = GetParam();
  console.LinkConnected();
  // A frame the peer sends unasked follows at once: after a refusal it is
  // not read.
  Feed(Join({BytesOf(c.greeting), FrameBytes(RemoteCommand::StateChanged, kRunRecording)}));
  EXPECT_EQ(out.Status(), c.status);
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_EQ(console.ConsoleConnected(), c.accepted ? 1 : 0);
  EXPECT_EQ(out.linkCloses, c.accepted ? 0 : 1);
  EXPECT_EQ(out.connectedShown.back(), c.accepted);
  // An accepted greeting lets the following state frame set the peer to recording. A refused one
  // closes the link first, so the peer stays stopped.
  EXPECT_EQ(console.PeerState(), c.accepted ? kPeerRecording : kPeerStopped);
}

// Frames are {Command, Arg1, Arg2}. Command 0 with Arg1 0 or 1 is accepted, Arg1 of 2 or more
// means another controller holds the peer, and any other command is no greeting at all.
INSTANTIATE_TEST_SUITE_P(Cases, Greeting,
                         ::testing::Values(GreetingCase{"FirstConnection", {0, 1, 0}, true, "遥控对方成功!"},
                                           GreetingCase{"NoCount", {0, 0, 0}, true, "遥控对方成功!"},
                                           GreetingCase{"SecondConnection", {0, 2, 0}, false, "对方已被别人控制!"},
                                           GreetingCase{"ManyConnections", {0, 7, 0}, false, "对方已被别人控制!"},
                                           GreetingCase{"NotAGreeting", {3, 1, 0}, false, "对方未正确响应!"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteConsoleTest, DisconnectingClosesTheLinkAndDisablesTheCommands) {
  Connect();
  console.QueryStatus();
  ASSERT_EQ(console.ConsoleBusy(), 1);
  // Disconnecting while a QueryStatus is outstanding also clears busy, so no reply is awaited
  // afterwards.
  console.Disconnect();
  EXPECT_EQ(out.linkCloses, 1);
  EXPECT_EQ(out.connectedShown.back(), false);
  EXPECT_EQ(out.Status(), "准备就绪!");
  EXPECT_EQ(console.ConsoleConnected(), 0);
  EXPECT_EQ(console.ConsoleBusy(), 0);
}

TEST_F(RemoteConsoleTest, ThePeerClosingDisconnectsAndSaysSo) {
  Connect();
  // A close from the peer's side still goes through CloseLink once.
  console.LinkClosed();
  EXPECT_EQ(out.linkCloses, 1);
  EXPECT_EQ(console.ConsoleConnected(), 0);
  EXPECT_EQ(out.Status(), "对方断开连接!");
}

TEST_F(RemoteConsoleTest, ALinkFailureDisconnectsOnlyAConnectedConsole) {
  console.LinkOpening();
  console.LinkFailed();  // refused: never connected
  EXPECT_EQ(out.linkCloses, 0);
  EXPECT_EQ(out.Status(), "网络发生错误!");

  // A failed attempt does not block a later connect. Once connected, a failure closes the link.
  Connect();
  console.LinkFailed();
  EXPECT_EQ(out.linkCloses, 1);
  EXPECT_EQ(console.ConsoleConnected(), 0);
  EXPECT_EQ(out.Status(), "网络发生错误!");
}

// --- Requests ---

struct RequestCase {
  const char* name;
  void (*send)(RemoteConsole&);
  int32_t command;
  size_t replySize;
  const char* status;
};

class Request : public RemoteConsoleTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(Request, SendsItsFrameAndAwaitsItsReply) {
  const RequestCase& c = GetParam();
  Connect();
  c.send(console);
  // Only the first 12 bytes are read as the request frame; SendConfig and SetAsClient append more
  // after it.
  ASSERT_GE(out.sent.size(), sizeof(RemoteCommandFrame));
  RemoteCommandFrame frame;
  std::memcpy(&frame, out.sent.data(), sizeof frame);
  EXPECT_EQ(frame.Command, c.command);
  EXPECT_EQ(console.ConsoleBusy(), 1);
  EXPECT_EQ(console.PendingCommand(), c.command);
  EXPECT_EQ(console.ExpectedSize(), c.replySize);
  // No byte of the reply has been collected yet.
  EXPECT_EQ(console.FillCount(), 0u);
  EXPECT_EQ(out.Status(), c.status);
}

// Command codes run 1 to 8. Replies are 12 bytes, except the configuration record (40728) and the
// status (48).
INSTANTIATE_TEST_SUITE_P(
    Cases, Request,
    ::testing::Values(
        RequestCase{"SendConfig", [](RemoteConsole& c) { c.SendConfig(); }, 1, 12, "正在发送配置信息..."},
        RequestCase{"GetConfig", [](RemoteConsole& c) { c.GetConfig(); }, 2, 40728, "正在等待配置信息..."},
        RequestCase{"ToggleRecording", [](RemoteConsole& c) { c.ToggleRecording(); }, 3, 12,
                    "正在启动对方记录示波器..."},
        RequestCase{"ToggleOscilloscope", [](RemoteConsole& c) { c.ToggleOscilloscope(); }, 4, 12,
                    "正在启动对方双踪示波器..."},
        RequestCase{"SetAsServer", [](RemoteConsole& c) { c.SetAsServer(); }, 5, 12, "正在置对方为现场采集站方式..."},
        RequestCase{"SetAsClient", [](RemoteConsole& c) { c.SetAsClient("127.0.0.1"); }, 6, 12,
                    "正在置对方为远程控制台方式..."},
        RequestCase{"SetAsAlone", [](RemoteConsole& c) { c.SetAsAlone(); }, 7, 12, "正在置对方为脱机方式..."},
        RequestCase{"QueryStatus", [](RemoteConsole& c) { c.QueryStatus(); }, 8, 48, "正在取对方工作状态..."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteConsoleTest, SendConfigSendsTheOwnRecordAfterItsFrame) {
  Connect();
  // Changed just before sending, which shows the record is built at send time from the current
  // state.
  state.config.NumSamp = 512;
  console.SendConfig();
  // The frame's Arg1 carries the record's size, 40728 bytes, and the record follows it directly.
  EXPECT_EQ(out.sent, Join({FrameBytes(RemoteCommand::SendConfig, 40728), BytesOf(*OwnRecord(state))}));
}

TEST_F(RemoteConsoleTest, SetAsClientSendsTheAddressWithoutATerminator) {
  Connect();
  console.SetAsClient("127.0.0.1");
  const std::string address = "127.0.0.1";
  EXPECT_EQ(out.sent, Join({FrameBytes(RemoteCommand::SetAsClient, 9), Bytes(address.begin(), address.end())}));
}

TEST_F(RemoteConsoleTest, OneRequestFrameServesEveryRequestKeepingFieldsItDoesNotSet) {
  Connect();
  console.SendConfig();
  Feed(FrameBytes(RemoteCommand::SendConfig, 1));
  out.sent.clear();
  console.ToggleRecording();
  // The ToggleRecording frame still carries 40728 from the SendConfig before it. Fields this
  // request does not set keep their last values.
  EXPECT_EQ(out.sent, FrameBytes(RemoteCommand::ToggleRecording, 40728));
}

TEST_F(RemoteConsoleTest, ASecondCommandWhileOneIsOutstandingIsRefused) {
  Connect();
  console.GetConfig();
  out.sent.clear();
  console.QueryStatus();
  console.SetAsClient("10.0.0.1");
  EXPECT_TRUE(out.sent.empty());
  EXPECT_EQ(out.Status(), "提示：上次遥控命令未完成...");
  // The refused commands leave the outstanding GetConfig untouched, so its 40728-byte reply is
  // still what the console waits for.
  EXPECT_EQ(console.PendingCommand(), RemoteCommand::GetConfig);
  EXPECT_EQ(console.ExpectedSize(), 40728u);
}

TEST_F(RemoteConsoleTest, CommandsWaitForTheGreeting) {
  console.LinkConnected();
  // Between LinkConnected and the greeting, the console is already busy with Connect, so a command
  // gets the same refusal as any other overlap.
  console.ToggleRecording();
  EXPECT_TRUE(out.sent.empty());
  EXPECT_EQ(out.Status(), "提示：上次遥控命令未完成...");
}

TEST_F(RemoteConsoleTest, AnUnconnectedConsoleSendsNothing) {
  console.QueryStatus();
  EXPECT_TRUE(out.sent.empty());
  // Without a link, the console neither sends nor marks itself busy.
  EXPECT_EQ(console.ConsoleBusy(), 0);
}

TEST_F(RemoteConsoleTest, AnAddressTooLongForThePeerIsNotSentMended) {
  Connect();
  // One character over kMaxRemoteAddressBytes is refused before anything is sent, so no request is
  // left waiting.
  console.SetAsClient(std::string(kMaxRemoteAddressBytes + 1, 'a'));
  EXPECT_TRUE(out.sent.empty());
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_EQ(out.Status(), "现场采集站IP地址太长!");
}

// --- Replies ---

struct ReplyCase {
  const char* name;
  void (*send)(RemoteConsole&);
  RemoteCommandFrame reply;
  std::vector<std::string> statuses;  // in order, the last one shown
  int32_t peerState;
  const char* startHints;  // empty: not set
};

// For each request, the reply's code and Arg1 pick the statuses. Record with {3,1,0} shows started
// and peer state 1. {3,0,0} and {3,2,0} both show stopped with a second status. A state frame
// {10,1,0} is accepted as the answer. A reply with another code fails, leaving peer state 0 and
// the start hints unset.
class Reply : public RemoteConsoleTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(Reply, IsShownByThePendingCommand) {
  const ReplyCase& c = GetParam();
  Connect();
  c.send(console);
  // Statuses shown by the request itself are cleared, so only those from the reply remain.
  out.statuses.clear();
  Feed(BytesOf(c.reply));
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_EQ(out.statuses, c.statuses);
  EXPECT_EQ(console.PeerState(), c.peerState);
  EXPECT_EQ(out.startHints, c.startHints);
}

// Named functions that fit the plain function pointers in RequestCase and ReplyCase.
void Record(RemoteConsole& c) { c.ToggleRecording(); }
void Oscil(RemoteConsole& c) { c.ToggleOscilloscope(); }
void Server(RemoteConsole& c) { c.SetAsServer(); }
void Client(RemoteConsole& c) { c.SetAsClient("127.0.0.1"); }
void Alone(RemoteConsole& c) { c.SetAsAlone(); }
void Config(RemoteConsole& c) { c.SendConfig(); }

// (Codes 9 and 10 lead frames the peer sends unasked: see LeadingFrame.)
INSTANTIATE_TEST_SUITE_P(
    Cases, Reply,
    ::testing::Values(
        ReplyCase{"ConfigApplied", Config, {1, 1, 0}, {"对方按本机配置信息设置成功!"}, 0, ""},
        ReplyCase{"ConfigRejected", Config, {1, 0, 0}, {"对方拒绝按本机配置信息设置!"}, 0, ""},
        ReplyCase{"ConfigOtherCode", Config, {7, 1, 1}, {"送配置信息失败!"}, 0, ""},
        ReplyCase{"RecordingStarted", Record, {3, 1, 0}, {"对方记录示波器已启动!"}, 1, "已启动录波器"},
        ReplyCase{"RecordingStopped", Record, {3, 0, 0}, {"对方记录示波器已停止!", "受控方已停止采集"}, 0, "还未启动"},
        // Refused while the oscilloscope runs: shown as stopped.
        ReplyCase{"RecordingRefused", Record, {3, 2, 0}, {"对方记录示波器已停止!", "受控方已停止采集"}, 0, "还未启动"},
        ReplyCase{"RecordingStateFrame", Record, {10, 1, 0}, {"对方记录示波器已启动!"}, 1, "已启动录波器"},
        ReplyCase{"RecordingOtherCode", Record, {5, 4, 1}, {"遥启对方记录示波器失败!"}, 0, ""},
        ReplyCase{"OscilStarted", Oscil, {4, 2, 0}, {"对方双踪示波器已启动!"}, 2, "已启动示波器"},
        ReplyCase{"OscilStopped", Oscil, {4, 0, 0}, {"对方双踪示波器已停止!", "受控方已停止采集"}, 0, "还未启动"},
        ReplyCase{"OscilStateFrame", Oscil, {10, 2, 0}, {"对方双踪示波器已启动!"}, 2, "已启动示波器"},
        ReplyCase{"OscilOtherCode", Oscil, {3, 2, 0}, {"遥启对方双踪示波器失败!"}, 0, ""},
        ReplyCase{"ServerAlone", Server, {5, 0, 0}, {"对方为脱机模式!"}, 0, ""},
        ReplyCase{"ServerStation", Server, {5, 1, 0}, {"对方为现场采集站模式!"}, 0, ""},
        ReplyCase{"ServerOtherCode", Server, {7, 1, 0}, {"设置对方现场采集站模式失败!"}, 0, ""},
        ReplyCase{"ClientViewer", Client, {6, 2, 0}, {"对方为远程控制台模式!"}, 0, ""},
        ReplyCase{"ClientOtherCode", Client, {5, 2, 0}, {"设置对方远程控制台模式失败!"}, 0, ""},
        ReplyCase{"AloneAlone", Alone, {7, 0, 0}, {"对方为脱机模式!"}, 0, ""},
        ReplyCase{"AloneOtherCode", Alone, {8, 0, 0}, {"设置对方脱机模式失败!"}, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// These values build the reply behind kPeerStatusHint; the oscilloscope run state and the station
// role each become a line of its text.
RemoteStatus PeerStatus() {
  RemoteStatusValues v;
  v.ProgramKind = 0;
  v.RunState = kRunOscilloscope;
  v.NetworkRole = kRoleStation;
  v.StartTime = 45000.5;  // 2023-03-15 12:00:00
  v.StartNum = 42;
  v.CardName = "PCI卡";
  return MakeRemoteStatus(v);
}

// Lines are separated by \r\n with the leading spaces exactly as the console builds them; any
// change to that layout breaks the equality checks.
const char* const kPeerStatusHint =
    "对方工作于录波器方式!\r\n 程序启动于2023-03-15 12:00:00\r\n  这是第 42 次运行!"
    "\r\n 使用AD板类型:PCI卡\r\n 程序运行于双踪示波器状态\r\n 网络状态为:现场采集站方式";

TEST_F(RemoteConsoleTest, TheStatusReplyFillsTheQueryHintAndThePeerState) {
  Connect();
  console.QueryStatus();
  Feed(BytesOf(PeerStatus()));
  // The whole 48-byte reply becomes this multi-line hint, and its RunState sets the peer to
  // oscilloscope.
  EXPECT_EQ(out.queryHint, kPeerStatusHint);
  EXPECT_EQ(console.PeerState(), kPeerOscilloscope);
  EXPECT_EQ(out.startHints, "已启动示波器");
  EXPECT_EQ(out.Status(), "取对方工作状态成功!");
}

// A 48-byte reply whose code is not QueryStatus counts as a failure and leaves the query hint
// empty.
TEST_F(RemoteConsoleTest, AStatusReplyOfAnotherCodeFails) {
  Connect();
  console.QueryStatus();
  RemoteStatus status = PeerStatus();
  status.Command = RemoteCommand::SetAsAlone;  // (9 and 10 lead frames sent unasked)
  Feed(BytesOf(status));
  EXPECT_EQ(out.Status(), "取状态信息失败!");
  EXPECT_TRUE(out.queryHint.empty());
}

TEST_F(RemoteConsoleTest, AStatusWithAnUnterminatedCardNameReadsOnlyItsField) {
  Connect();
  console.QueryStatus();
  RemoteStatus status = PeerStatus();
  // Fills the whole field with no terminating zero. The hint must hold exactly
  // kRemoteCardNameBytes letters followed by the line break, so reading stops at the field's end.
  std::memset(status.CardName, 'Z', sizeof status.CardName);
  // 7 is no known run state, so the start hints say the state is unknown.
  status.RunState = 7;
  Feed(BytesOf(status));
  EXPECT_NE(out.queryHint.find("使用AD板类型:" + std::string(kRemoteCardNameBytes, 'Z') + "\r\n"), std::string::npos);
  EXPECT_EQ(out.startHints, "状态未知");
}

// Every split of a reply gives what the whole one gives.
TEST_F(RemoteConsoleTest, AReplySplitAnywhereIsTakenWhole) {
  const Bytes status = BytesOf(PeerStatus());
  // Tries every cut from 1 to one short of the 48 bytes. Each cut gets a fresh console, so no
  // earlier cut leaves bytes behind.
  for (size_t cut = 1; cut < status.size(); ++cut) {
    AppState fresh;
    FakeOutputs o;
    RemoteConsole c(fresh, o);
    c.LinkConnected();
    const Bytes greeting = FrameBytes(RemoteCommand::Connect, 1);
    // The greeting also arrives in two reads, 5 bytes then 7.
    c.Feed(greeting.data(), 5);
    c.Feed(greeting.data() + 5, greeting.size() - 5);
    c.QueryStatus();
    c.Feed(status.data(), cut);
    EXPECT_EQ(c.ConsoleBusy(), 1) << cut;
    // After the first part, the console holds exactly cut bytes and stays busy.
    EXPECT_EQ(c.FillCount(), cut);
    c.Feed(status.data() + cut, status.size() - cut);
    EXPECT_EQ(c.ConsoleBusy(), 0) << cut;
    EXPECT_EQ(o.queryHint, kPeerStatusHint) << cut;
  }
}

TEST_F(RemoteConsoleTest, AReplyFedByteByByteIsTakenWhole) {
  Connect();
  console.QueryStatus();
  // 48 single-byte reads must give the same hint as one read.
  for (const uint8_t byte : BytesOf(PeerStatus())) console.Feed(&byte, 1);
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_EQ(out.queryHint, kPeerStatusHint);
}

// --- Frames sent unasked ---

struct UnaskedCase {
  const char* name;
  Bytes bytes;
  const char* status;  // the last one shown; empty: none
  int32_t peerState;
  const char* startHints;
};

class Unasked : public RemoteConsoleTest, public ::testing::WithParamInterface<UnaskedCase> {};

TEST_P(Unasked, AreTakenTwelveBytesAtATime) {
  const UnaskedCase& c = GetParam();
  Connect();
  console.ToggleRecording();
  // A recording start answered with the recording state sets the peer to recording and leaves
  // nothing pending, so the bytes fed next meet no outstanding request.
  Feed(FrameBytes(RemoteCommand::ToggleRecording, kRunRecording));
  out.statuses.clear();
  out.startHints.clear();
  Feed(c.bytes);
  EXPECT_EQ(out.Status(), c.status);
  EXPECT_EQ(console.PeerState(), c.peerState);
  EXPECT_EQ(out.startHints, c.startHints);
  // Unasked frames are never answered: only the start request's 12 bytes were sent.
  EXPECT_EQ(out.sent.size(), sizeof(RemoteCommandFrame));  // only the request
}

// Code 9 frames carry a block's sequence number and the run state; code 10 frames carry a new run
// state. Unknown states count as stopped. Any other code is dropped without a status and leaves
// the peer state at 1. 11 bytes wait for a twelfth. In the last case, 12 + 12 + 504 bytes precede
// the final state frame. 504 is 42 whole frames of an unknown code, so the boundaries still line
// up and that frame stops the peer.
INSTANTIATE_TEST_SUITE_P(
    Cases, Unasked,
    ::testing::Values(UnaskedCase{"BlockOfARecording", FrameBytes(9, 77, 1), "受控方为录波器，SeqNo=77", 1,
                                  "已启动录波器"},
                      UnaskedCase{"BlockOfTheOscilloscope", FrameBytes(9, 65535, 2), "受控方为示波器，SeqNo=65535", 2,
                                  "已启动示波器"},
                      UnaskedCase{"Stopped", FrameBytes(10, 0), "受控方已停止采集", 0, "还未启动"},
                      UnaskedCase{"OscilloscopeStarted", FrameBytes(10, 2), "", 2, "已启动示波器"},
                      UnaskedCase{"UnknownRunState", FrameBytes(10, 5), "受控方已停止采集", 0, "还未启动"},
                      // A late reply, or anything else, is dropped.
                      UnaskedCase{"OtherCode", FrameBytes(3, 0), "", 1, ""},
                      UnaskedCase{"PartOfAFrame", Bytes(11, 0), "", 1, ""},
                      // Frames that arrive together are each taken (mended: they were dropped).
                      UnaskedCase{"TwoFramesInOneRead", Join({FrameBytes(10, 0), FrameBytes(9, 3, 1)}),
                                  "受控方为录波器，SeqNo=3", 1, "已启动录波器"},
                      UnaskedCase{"FramesBeyondAFullPiece",
                                  Join({FrameBytes(9, 1, 1), FrameBytes(3, 0), Bytes(504, 0xEE), FrameBytes(10, 0)}),
                                  "受控方已停止采集", 0, "还未启动"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteConsoleTest, AnUnaskedFrameSplitOverReadsIsJoined_MendedFault) {
  Connect();
  const Bytes frames = Join({FrameBytes(RemoteCommand::PollState, 41, kRunRecording),
                             FrameBytes(RemoteCommand::PollState, 42, kRunRecording)});
  // Only 5 bytes of the first frame arrive, and nothing is shown until 12 have come.
  Feed(Bytes(frames.begin(), frames.begin() + 5));
  EXPECT_TRUE(out.statuses.empty());
  // 14 more bytes complete the first frame (bytes 0–11) and leave 7 of the second held.
  Feed(Bytes(frames.begin() + 5, frames.begin() + 19));
  EXPECT_EQ(out.statuses, std::vector<std::string>{"受控方为录波器，SeqNo=41"});
  // The last 5 bytes join the 7 held ones to complete the second frame.
  Feed(Bytes(frames.begin() + 19, frames.end()));
  EXPECT_EQ(out.Status(), "受控方为录波器，SeqNo=42");
}

// The peer's block and state frames can be on their way when a request
// leaves; they lead the reply and are no part of it.
struct LeadingFrameCase {
  const char* name;
  Bytes leading;
  const char* shownFirst;
};

class LeadingFrame : public RemoteConsoleTest, public ::testing::WithParamInterface<LeadingFrameCase> {};

TEST_P(LeadingFrame, IsNotTakenForTheStatusReply_MendedFault) {
  const LeadingFrameCase& c = GetParam();
  Connect();
  console.QueryStatus();
  out.statuses.clear();
  // The leading frames and the 48-byte reply come in one read. Each leading frame is shown as
  // unasked, and only the bytes after them fill the reply.
  Feed(Join({c.leading, BytesOf(PeerStatus())}));
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_EQ(out.queryHint, kPeerStatusHint);
  ASSERT_FALSE(out.statuses.empty());
  EXPECT_EQ(out.statuses.front(), c.shownFirst);
  EXPECT_EQ(out.Status(), "取对方工作状态成功!");
}

TEST_P(LeadingFrame, IsNotTakenForTheConfigurationReply_MendedFault) {
  const LeadingFrameCase& c = GetParam();
  AppState peer;
  // Doubled so the applied configuration can be told apart from this instance's own.
  peer.config.NumSamp = state.config.NumSamp * 2;
  Connect();
  console.GetConfig();
  out.statuses.clear();
  const Bytes reply = Join({c.leading, BytesOf(*OwnRecord(peer))});
  // In two reads, cut inside the leading frames.
  Feed(Bytes(reply.begin(), reply.begin() + 7));
  Feed(Bytes(reply.begin() + 7, reply.end()));
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_EQ(state.config.NumSamp, peer.config.NumSamp);
  EXPECT_EQ(out.statuses.front(), c.shownFirst);
  EXPECT_EQ(out.Status(), "接收配置信息成功!");
}

TEST_P(LeadingFrame, IsNotTakenForTheReplyToARoleCommand_MendedFault) {
  const LeadingFrameCase& c = GetParam();
  Connect();
  console.SetAsServer();
  out.statuses.clear();
  // The role reply follows the leading frames, and its Arg1 is the station role.
  Feed(Join({c.leading, FrameBytes(RemoteCommand::SetAsServer, kRoleStation)}));
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_EQ(out.statuses.front(), c.shownFirst);
  EXPECT_EQ(out.Status(), "对方为现场采集站模式!");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeadingFrame,
    ::testing::Values(
        LeadingFrameCase{"Block", FrameBytes(RemoteCommand::PollState, 77, kRunRecording), "受控方为录波器，SeqNo=77"},
        LeadingFrameCase{"StateChange", FrameBytes(RemoteCommand::StateChanged, kRunIdle), "受控方已停止采集"},
        LeadingFrameCase{"Several",
                         Join({FrameBytes(RemoteCommand::StateChanged, kRunRecording),
                               FrameBytes(RemoteCommand::PollState, 0, kRunRecording),
                               FrameBytes(RemoteCommand::PollState, 1, kRunRecording)}),
                         "受控方为录波器，SeqNo=0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteConsoleTest, ABlockFrameIsNotTakenForTheReplyToAStart_MendedFault) {
  Connect();
  console.ToggleRecording();
  out.statuses.clear();
  Feed(Join(
      {FrameBytes(RemoteCommand::PollState, 8, kRunRecording), FrameBytes(RemoteCommand::ToggleRecording, kRunIdle)}));
  // The block is shown first. Then the reply's idle Arg1 reads as stopped, giving its two
  // statuses.
  EXPECT_EQ(out.statuses,
            (std::vector<std::string>{"受控方为录波器，SeqNo=8", "对方记录示波器已停止!", "受控方已停止采集"}));
  EXPECT_EQ(console.PeerState(), kPeerStopped);
}

TEST_F(RemoteConsoleTest, AnUnaskedFrameBegunBeforeARequestIsFinishedBeforeTheReply_MendedFault) {
  Connect();
  const Bytes frame = FrameBytes(RemoteCommand::PollState, 5, kRunOscilloscope);
  // 4 of the block's 12 bytes arrive before the request goes out.
  Feed(Bytes(frame.begin(), frame.begin() + 4));
  console.QueryStatus();
  // The remaining 8 bytes complete the block before any byte counts toward the 48-byte reply.
  Feed(Join({Bytes(frame.begin() + 4, frame.end()), BytesOf(PeerStatus())}));
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_EQ(out.queryHint, kPeerStatusHint);
  EXPECT_NE(std::find(out.statuses.begin(), out.statuses.end(), "受控方为示波器，SeqNo=5"), out.statuses.end());
}

TEST_F(RemoteConsoleTest, EveryBlockOfTheRecordingShowsItsSequenceNumber) {
  Connect();
  // Each block frame replaces the last status with its own sequence number.
  for (int32_t seq : {5, 6, 7}) {
    Feed(FrameBytes(RemoteCommand::PollState, seq, kRunRecording));
    EXPECT_EQ(out.Status(), "受控方为录波器，SeqNo=" + std::to_string(seq));
  }
}

TEST_F(RemoteConsoleTest, TheStateFrameBeforeTheReplyStandsInForItAndTheReplyIsDropped) {
  Connect();
  console.ToggleRecording();
  out.statuses.clear();
  Feed(Join({FrameBytes(RemoteCommand::StateChanged, kRunRecording),
             FrameBytes(RemoteCommand::ToggleRecording, kRunRecording)}));
  // The state frame answers the start. The ToggleRecording reply after it finds nothing pending,
  // so it is dropped as an unasked frame of another code and adds no status.
  EXPECT_EQ(out.statuses, std::vector<std::string>{"对方记录示波器已启动!"});
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_EQ(console.PeerState(), kPeerRecording);
}

TEST_F(RemoteConsoleTest, BytesAfterAReplyAreReadAsPieces) {
  Connect();
  console.SetAsAlone();
  // The 12 bytes after the SetAsAlone reply are taken as an unasked block frame, and its run state
  // 2 sets the peer to oscilloscope.
  Feed(Join({FrameBytes(RemoteCommand::SetAsAlone, 0), FrameBytes(RemoteCommand::PollState, 9, 2)}));
  EXPECT_EQ(out.Status(), "受控方为示波器，SeqNo=9");
  EXPECT_EQ(console.PeerState(), kPeerOscilloscope);
}

TEST_F(RemoteConsoleTest, AReplyThatNeverComesKeepsTheConsoleBusyUntilDisconnection) {
  Connect();
  console.GetConfig();
  // 1000 of the 40728 bytes expected. There is no timeout, so the console stays busy and only
  // Disconnect clears it.
  Feed(Bytes(1000, 0));
  EXPECT_EQ(console.ConsoleBusy(), 1);
  EXPECT_EQ(console.FillCount(), 1000u);
  console.Disconnect();
  EXPECT_EQ(console.ConsoleBusy(), 0);
}

// --- The fetched configuration ---

class FetchedConfig : public RemoteConsoleTest {
 protected:
  // The peer: another card, another block size.
  FetchedConfig() {
    // A card name unlike the own one makes the fetched record count as another card's.
    peer.config.CardNameText = "OtherCard";
    peer.config.NumSamp = state.config.NumSamp * 2;
  }
  // Connects, requests the configuration and feeds the whole record in one read; whatever the
  // outcome, the console must end up idle.
  void Fetch(const ConfigRecord& record) {
    Connect();
    console.GetConfig();
    Feed(BytesOf(record));
    EXPECT_EQ(console.ConsoleBusy(), 0);
  }

  AppState peer;
};

TEST_F(FetchedConfig, OfTheSameCardReplacesTheOwnConfiguration) {
  // With the same card name, the fetched record replaces the configuration outright and no
  // temporary mode starts.
  peer.config.CardNameText = state.config.CardNameText;
  Fetch(*OwnRecord(peer));
  EXPECT_EQ(out.Status(), "接收配置信息成功!");
  EXPECT_EQ(state.config.NumSamp, peer.config.NumSamp);
  EXPECT_EQ(state.configInForce.TempConfigActive, 0);
  EXPECT_EQ(state.configInForce.SysParamCaption, "系统参数(&P)");
  EXPECT_EQ(out.configChanges, 1);
}

TEST_F(FetchedConfig, OfAnotherCardIsTemporaryAndTheOwnIsKept) {
  // Captured before the fetch; the own record kept aside must equal these bytes.
  const Bytes own = BytesOf(*OwnRecord(state));
  Fetch(*OwnRecord(peer));
  EXPECT_EQ(out.Status(), "接收远程配置信息成功!");
  EXPECT_EQ(state.config.NumSamp, peer.config.NumSamp);
  EXPECT_EQ(state.configInForce.TempConfigActive, 1);
  EXPECT_EQ(state.configInForce.OwnConfigRecord, own);
  EXPECT_EQ(state.configInForce.SysParamCaption, "远程参数(&P)");
  EXPECT_EQ(out.configChanges, 1);
}

TEST_F(FetchedConfig, ReplacesATemporaryConfigurationAndNamesItRemote) {
  AppState history;
  history.config.CardNameText = "HistoryCard";
  history.config.NumSamp = 100;
  const Bytes own = BytesOf(*OwnRecord(state));
  // Enters a temporary configuration first, so the fetch replaces one that is already temporary.
  ASSERT_EQ(EnterTemporaryConfig(state, *OwnRecord(history), kTemporaryConfigCaption), 1);
  Fetch(*OwnRecord(peer));
  EXPECT_EQ(out.Status(), "接收配置信息成功!");
  EXPECT_EQ(state.config.NumSamp, peer.config.NumSamp);
  // The record kept aside is still the original own one, not the temporary record from history.
  EXPECT_EQ(state.configInForce.OwnConfigRecord, own);
  EXPECT_EQ(state.configInForce.SysParamCaption, "远程参数(&P)");
}

TEST_F(FetchedConfig, OfTheOtherPresentationModeIsRefusedAndNothingChanges) {
  // With the peer's presentation mode at 0, the record is refused; the configuration, the
  // temporary flag and the change count stay as they were.
  peer.startup.PresentationMode = 0;
  const LiveConfig before = state.config;
  Fetch(*OwnRecord(peer));
  EXPECT_EQ(out.Status(), "接收配置信息有误,如录波器与示波器混淆");
  EXPECT_EQ(state.config.NumSamp, before.NumSamp);
  EXPECT_EQ(state.configInForce.TempConfigActive, 0);
  EXPECT_EQ(out.configChanges, 0);
}

TEST_F(FetchedConfig, AnInvalidRecordIsRefusedNotReportedAsReceivedMended) {
  auto record = OwnRecord(peer);
  // A wrong RecordSize makes the record invalid. It is reported as such and nothing is entered: no
  // saved own record, no caption change.
  record->RecordSize = 12345;
  Fetch(*record);
  EXPECT_EQ(out.Status(), "配置信息非法!");
  EXPECT_EQ(state.configInForce.TempConfigActive, 0);
  EXPECT_TRUE(state.configInForce.OwnConfigRecord.empty());
  EXPECT_EQ(state.configInForce.SysParamCaption, "系统参数(&P)");
  EXPECT_EQ(out.configChanges, 0);
}

TEST_F(FetchedConfig, IsRefusedWhileThisInstanceRunsMended) {
  // While this instance is recording, the fetch is refused and the configuration is left as it
  // was.
  state.RunState = kRunRecording;
  const int32_t numSamp = state.config.NumSamp;
  Fetch(*OwnRecord(peer));
  EXPECT_EQ(out.Status(), "本机正在运行,不能接收配置信息!");
  EXPECT_EQ(state.config.NumSamp, numSamp);
  EXPECT_EQ(state.configInForce.TempConfigActive, 0);
  EXPECT_EQ(out.configChanges, 0);
}

// --- Port numbers ---

TEST(ComPortFromText, TakesANumberOfAtLeastOneOrKeepsTheOld) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  // Surrounding spaces are accepted and values below 1 become 1. Empty text, letters, trailing
  // characters and a number too large for int32 keep the previous value, 5 here.
  for (const Case& c : {Case{"3", 3}, Case{" 12 ", 12}, Case{"0", 1}, Case{"-4", 1}, Case{"", 5}, Case{"abc", 5},
                        Case{"4x", 5}, Case{"99999999999", 5}}) {
    EXPECT_EQ(ComPortFromText(c.text, 5), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace quelvar
