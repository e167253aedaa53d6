// The console's poll of its radio port: the peer's state asked for every
// 17th poll, replies taken from frames of the awaited size, what comes
// unawaited discarded, a wait that cannot end given up, and a reply that
// comes after its wait never taken for another request's.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "net/ConsoleRadioPoll.h"
#include "net/RadioLink.h"
#include "net/RemoteConsole.h"
#include "net/RemoteFramesForTest.h"
#include "net/SimpleComm.h"
#include "platform/PtyPairForTest.h"

namespace quelvar {
namespace {

using namespace quelvar::test;

// A port whose input the test fills, with the size of every read kept and
// an output count the test sets.
class FakePort {
 public:
  void Arrive(const Bytes& bytes) { input_.insert(input_.end(), bytes.begin(), bytes.end()); }
  int QueueStatus(uint32_t& in, uint32_t& out) {
    in = static_cast<uint32_t>(input_.size());
    out = outgoing;
    return 1;
  }
  uint32_t Read(uint8_t* buffer, uint32_t size) {
    const auto n = static_cast<uint32_t>(std::min<size_t>(size, input_.size()));
    std::copy_n(input_.begin(), n, buffer);
    input_.erase(input_.begin(), input_.begin() + n);
    if (n > 0) reads.push_back(n);
    return n;
  }
  size_t Queued() const { return input_.size(); }

  uint32_t outgoing = 0;
  std::vector<uint32_t> reads;

 private:
  std::deque<uint8_t> input_;
};

// The window: every Send is one message (one radio frame on the line).
class FakeOutputs : public ConsoleOutputs {
 public:
  std::vector<std::string> statuses;
  std::string startHints;
  std::vector<Bytes> sent;
  std::vector<bool> connectedShown;
  int linkCloses = 0;
  // Runs before each message goes out, as the window tells its poller.
  std::function<void()> beforeSend;

  void ShowStatus(const std::string& text) override { statuses.push_back(text); }
  void ShowConnected(bool connected) override { connectedShown.push_back(connected); }
  void SetQueryHint(const std::string&) override {}
  void SetStartHints(const std::string& text) override { startHints = text; }
  void Send(const uint8_t* data, size_t size) override {
    if (beforeSend) beforeSend();
    sent.emplace_back(data, data + size);
  }
  void CloseLink() override { ++linkCloses; }
  void ConfigurationChanged() override {}

  std::string Status() const { return statuses.empty() ? std::string() : statuses.back(); }
};

class ConsoleRadioPoll : public ::testing::Test {
 protected:
  ConsoleRadioPoll() {
    out.beforeSend = [this] { poller.RequestGoingOut(port); };
  }
  void Poll() { poller.Poll(port, console); }
  void Arrive(const Bytes& payload) { port.Arrive(EncodeRadioFrame(payload)); }
  // The port opened, {11} sent and the peer's 12 zero bytes taken: one poll.
  void Connect() {
    poller.Restart();
    console.RadioLinkOpened();
    Arrive(Bytes(12, 0));
    Poll();
    ASSERT_EQ(console.ConsoleConnected(), 1);
    ASSERT_EQ(console.ConsoleBusy(), 0);
    out.sent.clear();
    out.statuses.clear();
  }

  AppState state;
  FakeOutputs out;
  RemoteConsole console{state, out};
  ConsoleRadioPoller poller;
  FakePort port;
};

// --- Connecting ---

TEST_F(ConsoleRadioPoll, TheRadioConnectAsksForControlAndTakesTwelveZeroBytesAsTheGreeting) {
  console.RadioLinkOpened();
  ASSERT_EQ(out.sent.size(), 1u);
  EXPECT_EQ(out.sent[0], FrameBytes(RemoteCommand::RadioConnect, 12, 0));
  EXPECT_EQ(out.Status(), "等待被控方响应...");
  EXPECT_EQ(console.ConsoleBusy(), 1);
  EXPECT_EQ(console.PendingCommand(), RemoteCommand::Connect);
  EXPECT_EQ(console.ExpectedSize(), 12u);
  EXPECT_EQ(console.ConsoleConnected(), 0);
  EXPECT_TRUE(out.connectedShown.empty());

  Arrive(Bytes(12, 0));
  Poll();
  EXPECT_EQ(out.Status(), "遥控对方成功!");
  EXPECT_EQ(console.ConsoleConnected(), 1);
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_EQ(out.connectedShown, std::vector<bool>{true});
}

// --- The peer's state, asked for every 17th poll ---

TEST_F(ConsoleRadioPoll, AnIdleConnectedConsoleAsksForThePeersStateOnEvery17thPoll) {
  Connect();  // the first poll since the port opened
  for (int poll = 2; poll <= 16; ++poll) Poll();
  EXPECT_TRUE(out.sent.empty());
  Poll();
  ASSERT_EQ(out.sent.size(), 1u);
  // The one request frame: its arguments keep the {11}'s, which the peer ignores.
  EXPECT_EQ(out.sent[0], FrameBytes(RemoteCommand::PollState, 12, 0));
  EXPECT_EQ(console.ConsoleBusy(), 1);
  EXPECT_EQ(console.PendingCommand(), RemoteCommand::PollState);
  EXPECT_EQ(console.ExpectedSize(), 12u);
  // No status is shown for it.
  EXPECT_TRUE(out.statuses.empty());
}

TEST_F(ConsoleRadioPoll, NoStateRequestWhileBusyOrUnconnected) {
  Connect();
  for (int poll = 2; poll <= 16; ++poll) Poll();
  console.QueryStatus();
  out.sent.clear();
  Poll();  // the 17th: busy, so nothing is asked and the count starts again
  EXPECT_TRUE(out.sent.empty());
  Arrive(Bytes(sizeof(RemoteStatus), 0));
  Poll();
  ASSERT_EQ(console.ConsoleBusy(), 0);
  for (int poll = 2; poll <= 16; ++poll) Poll();
  EXPECT_TRUE(out.sent.empty());
  Poll();
  EXPECT_EQ(out.sent.size(), 1u);

  RemoteConsole unconnected(state, out);
  ConsoleRadioPoller fresh;
  out.sent.clear();
  for (int poll = 0; poll < 40; ++poll) fresh.Poll(port, unconnected);
  EXPECT_TRUE(out.sent.empty());
}

struct StateReplyCase {
  const char* name;
  int32_t runState;
  const char* status;
  int32_t peerState;
  const char* hints;
};

class StateReply : public ConsoleRadioPoll, public ::testing::WithParamInterface<StateReplyCase> {};

TEST_P(StateReply, ShowsThePeersStateAndSequenceNumber) {
  const StateReplyCase& c = GetParam();
  Connect();
  for (int poll = 2; poll <= 17; ++poll) Poll();
  ASSERT_EQ(console.PendingCommand(), RemoteCommand::PollState);
  Arrive(FrameBytes(RemoteCommand::PollState, 65000, c.runState));
  Poll();
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_EQ(out.Status(), c.status);
  EXPECT_EQ(console.PeerState(), c.peerState);
  EXPECT_EQ(out.startHints, c.hints);
}

INSTANTIATE_TEST_SUITE_P(Cases, StateReply,
                         ::testing::Values(StateReplyCase{"Recording", kRunRecording, "受控方为录波器，SeqNo=65000", 1,
                                                          "已启动录波器"},
                                           StateReplyCase{"Oscilloscope", kRunOscilloscope,
                                                          "受控方为示波器，SeqNo=65000", 2, "已启动示波器"},
                                           // The stopped peer's text is followed by the state's own.
                                           StateReplyCase{"Stopped", kRunIdle, "受控方已停止采集", 0, "还未启动"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Reading replies ---

TEST_F(ConsoleRadioPoll, WhatArrivesWhileNothingIsAwaitedIsDiscardedInPiecesOfAtMost512Bytes) {
  Connect();
  port.reads.clear();
  Arrive(FrameBytes(RemoteCommand::StateChanged, kRunRecording));
  port.Arrive(Bytes(1300, 0x55));
  Poll();
  EXPECT_EQ(port.Queued(), 0u);
  EXPECT_EQ(port.reads, (std::vector<uint32_t>{512, 512, 300}));
  EXPECT_TRUE(out.statuses.empty());
  EXPECT_EQ(console.PeerState(), kPeerStopped);
}

TEST_F(ConsoleRadioPoll, ADamagedReplyIsDroppedWithoutAWordAndTheNextOneIsTaken) {
  Connect();
  console.ToggleRecording();
  out.statuses.clear();
  Bytes damaged = EncodeRadioFrame(FrameBytes(RemoteCommand::ToggleRecording, kRunRecording));
  damaged[10] ^= 0x40;
  port.Arrive(damaged);
  Poll();
  EXPECT_EQ(console.ConsoleBusy(), 1);
  EXPECT_TRUE(out.statuses.empty());
  Arrive(FrameBytes(RemoteCommand::ToggleRecording, kRunRecording));
  Poll();
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_EQ(out.Status(), "对方" + state.startup.WindowWord + "已启动!");
}

TEST_F(ConsoleRadioPoll, AReplyThatStopsHalfWayIsFlushedAfterMoreThanTenUnchangedPollsAndEndsTheWait) {
  Connect();
  console.QueryStatus();
  const Bytes frame = EncodeRadioFrame(Bytes(sizeof(RemoteStatus), 0));
  port.Arrive(Bytes(frame.begin(), frame.begin() + 30));
  Poll();  // the bytes are new
  for (int poll = 0; poll < RadioFrameReader::kStalePolls; ++poll) Poll();
  EXPECT_EQ(console.ConsoleBusy(), 1);
  Poll();
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_EQ(port.Queued(), 0u);
  EXPECT_EQ(out.Status(), "对方未响应!");
  // The link stays: the next command goes out.
  EXPECT_EQ(out.linkCloses, 0);
  console.QueryStatus();
  EXPECT_EQ(console.ConsoleBusy(), 1);
}

TEST_F(ConsoleRadioPoll, ASilentPeerEndsTheWaitOnlyOnceTheRequestHasLeftAndItsPromisedTimeHasPassed_MendedFault) {
  Connect();
  console.SendConfig();
  uint64_t requestBytes = 0;
  for (const Bytes& message : out.sent) requestBytes += message.size() + kRadioFrameOverhead;
  // The record takes some 21 s to go out, and twice that is promised to a
  // slow peer: no reply can come meanwhile.
  const int promised = ConsoleRadioPoller::PromisedSeconds(requestBytes);
  ASSERT_GT(promised, 3 * ConsoleRadioPoller::kSilentPolls);
  port.outgoing = 1000;
  for (int poll = 0; poll < 3 * ConsoleRadioPoller::kSilentPolls; ++poll) Poll();
  EXPECT_EQ(console.ConsoleBusy(), 1);
  port.outgoing = 0;
  for (int poll = 3 * ConsoleRadioPoller::kSilentPolls; poll < promised + ConsoleRadioPoller::kSilentPolls; ++poll) {
    Poll();
  }
  EXPECT_EQ(console.ConsoleBusy(), 1);
  Poll();
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_EQ(out.Status(), "对方未响应!");
  EXPECT_EQ(console.ConsoleConnected(), 1);
}

TEST_F(ConsoleRadioPoll, AGreetingThatNeverComesLeavesTheLinkClosed_MendedFault) {
  console.RadioLinkOpened();
  for (int poll = 0; poll <= ConsoleRadioPoller::kSilentPolls; ++poll) Poll();
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_EQ(console.ConsoleConnected(), 0);
  EXPECT_EQ(out.linkCloses, 1);
  EXPECT_EQ(out.Status(), "对方未响应!");
}

// Mended: a line that kept delivering garbage kept the console waiting for
// ever, since only polls with nothing queued counted as silent. Garbage that
// forms no awaited reply counts as silence, and the reply must come within
// its time on the line whatever else the line brings.
struct GarbageCase {
  const char* name;
  size_t atOnce;   // random bytes there before the first poll
  size_t perPoll;  // and arriving before every poll
};

void PrintTo(const GarbageCase& c, std::ostream* os) { *os << c.name; }

class ConsoleRadioGarbage : public ConsoleRadioPoll, public ::testing::WithParamInterface<GarbageCase> {};

TEST_P(ConsoleRadioGarbage, ALineDeliveringGarbageEndsTheWaitWithinTheRepliesTimeOnTheLine_MendedFault) {
  Connect();
  std::mt19937 random(45);
  const auto garbage = [&](size_t n) {
    Bytes bytes(n);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
  };
  console.ToggleRecording();
  const int bound = ConsoleRadioPoller::LinePolls(console.ExpectedSize() + kRadioFrameOverhead);
  port.Arrive(garbage(GetParam().atOnce));
  int polls = 0;
  while (console.ConsoleBusy() == 1 && polls <= bound) {
    port.Arrive(garbage(GetParam().perPoll));
    Poll();
    ++polls;
  }
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_LE(polls, bound + 1);
  EXPECT_EQ(out.Status(), "对方未响应!");
  EXPECT_EQ(console.ConsoleConnected(), 1);
}

INSTANTIATE_TEST_SUITE_P(Lines, ConsoleRadioGarbage,
                         ::testing::Values(GarbageCase{"AtTheLinesRate", 0, 1920},
                                           GarbageCase{"OneMebibyteAtOnce", size_t{1} << 20, 0},
                                           GarbageCase{"TricklingBelowAFramesSize", 0, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// Mended: a peer that stopped reading while the configuration record went
// out kept the console busy for ever, since output still pending reset the
// silence. The request must leave within its time on the line; one that
// drains at the line's rate is waited for, and its reply taken.
TEST_F(ConsoleRadioPoll, OutputThatDoesNotDrainInItsTimeOnTheLineEndsTheWait_MendedFault) {
  Connect();
  console.SendConfig();
  uint32_t sent = 0;
  for (const Bytes& message : out.sent) sent += static_cast<uint32_t>(message.size() + kRadioFrameOverhead);
  const int bound = ConsoleRadioPoller::LinePolls(sent);
  // Longer than the record takes to go out (some 21 s), so a working line is never cut off.
  EXPECT_GT(bound, static_cast<int>(sent / ConsoleRadioPoller::kLineBytesPerSecond));
  port.outgoing = sent;  // the peer takes nothing
  for (int poll = 0; poll < bound; ++poll) Poll();
  EXPECT_EQ(console.ConsoleBusy(), 1);
  Poll();
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_EQ(out.Status(), "对方未响应!");
  EXPECT_EQ(console.ConsoleConnected(), 1);

  console.SendConfig();
  for (uint32_t left = sent; left > 0; left -= std::min<uint32_t>(left, ConsoleRadioPoller::kLineBytesPerSecond)) {
    port.outgoing = left;
    Poll();
  }
  port.outgoing = 0;
  Poll();
  EXPECT_EQ(console.ConsoleBusy(), 1);
  Arrive(FrameBytes(RemoteCommand::SendConfig, 1));
  Poll();
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_EQ(out.Status(), "对方按本机配置信息设置成功!");
}

// Mended: the reply's time was counted from the moment our own output queue
// emptied, but a device takes a good part of the request into its own
// buffer (a pseudo-terminal some 20 KB), so a configuration record still on
// the line was given up 11 polls later, before the peer had it. The reply's
// time counts from the request's start: silence means a loss only once the
// request's promised time on the line (twice its own) has passed, and then
// for the usual polls.
struct HeldRequestCase {
  const char* name;
  void (*request)(RemoteConsole&);
  Bytes reply;
  const char* status;
};

void PrintTo(const HeldRequestCase& c, std::ostream* os) { *os << c.name; }

Bytes StatusReply() {
  RemoteStatus status{};
  status.Command = RemoteCommand::QueryStatus;
  Bytes bytes(sizeof status);
  std::memcpy(bytes.data(), &status, sizeof status);
  return bytes;
}

class ConsoleRadioHeldRequest : public ConsoleRadioPoll, public ::testing::WithParamInterface<HeldRequestCase> {
 protected:
  // The request's bytes on the line, and the last poll at which its reply is
  // still awaited when the device took all of it at once.
  int LastAwaitedPoll() const {
    uint64_t bytes = 0;
    for (const Bytes& message : out.sent) bytes += message.size() + kRadioFrameOverhead;
    return ConsoleRadioPoller::PromisedSeconds(bytes) + ConsoleRadioPoller::kSilentPolls + 1;
  }
};

TEST_P(ConsoleRadioHeldRequest, ADeviceHoldingTheRequestDoesNotCutTheRepliesTimeShort_MendedFault) {
  Connect();
  GetParam().request(console);
  const int last = LastAwaitedPoll();
  port.outgoing = 0;  // the device took the whole request at once
  for (int poll = 1; poll < last; ++poll) {
    Poll();
    ASSERT_EQ(console.ConsoleBusy(), 1) << "poll " << poll;
  }
  Arrive(GetParam().reply);
  Poll();
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_EQ(out.Status(), GetParam().status);
}

TEST_P(ConsoleRadioHeldRequest, APeerThatNeverAnswersIsGivenUpOnceTheRequestsPromisedTimeAndTheSilenceHavePassed) {
  Connect();
  GetParam().request(console);
  const int last = LastAwaitedPoll();
  for (int poll = 1; poll < last; ++poll) Poll();
  EXPECT_EQ(console.ConsoleBusy(), 1);
  Poll();
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_EQ(out.Status(), "对方未响应!");
  EXPECT_EQ(console.ConsoleConnected(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ConsoleRadioHeldRequest,
    ::testing::Values(HeldRequestCase{"ConfigurationRecord", [](RemoteConsole& c) { c.SendConfig(); },
                                      FrameBytes(RemoteCommand::SendConfig, 1), "对方按本机配置信息设置成功!"},
                      HeldRequestCase{"StationAddress", [](RemoteConsole& c) { c.SetAsClient("192.168.100.200"); },
                                      FrameBytes(RemoteCommand::SetAsClient, kRoleViewer), "对方为远程控制台模式!"},
                      HeldRequestCase{"StatusQuery", [](RemoteConsole& c) { c.QueryStatus(); }, StatusReply(),
                                      "取对方工作状态成功!"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Replies that come after their wait ---

// Mended: a reply that came after its wait was given up was taken as the
// reply to the next request (the peer's late {1, 1} to the configuration
// read as the answer to the state poll showed "受控方已停止采集!" while the
// peer recorded). A frame that answers another request is no answer to the
// pending one, and what is queued when a request goes out is discarded.
TEST_F(ConsoleRadioPoll, ALateReplyIsNotTakenForTheStatePollsReply_MendedFault) {
  Connect();
  console.SendConfig();
  for (int poll = 0; console.ConsoleBusy() == 1 && poll < 200; ++poll) Poll();
  ASSERT_EQ(out.Status(), "对方未响应!");
  for (int poll = 0; console.ConsoleBusy() == 0 && poll < ConsoleRadioPoller::kStatePollInterval; ++poll) Poll();
  ASSERT_EQ(console.PendingCommand(), RemoteCommand::PollState);
  out.statuses.clear();
  Arrive(FrameBytes(RemoteCommand::SendConfig, 1));
  Poll();
  EXPECT_EQ(console.ConsoleBusy(), 1);
  EXPECT_TRUE(out.statuses.empty());
  Arrive(FrameBytes(RemoteCommand::PollState, 77, kRunRecording));
  Poll();
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_EQ(out.statuses, std::vector<std::string>{"受控方为录波器，SeqNo=77"});
  EXPECT_EQ(console.PeerState(), kPeerRecording);
}

TEST_F(ConsoleRadioPoll, ALateReplyQueuedBeforeTheNextRequestIsDiscarded_MendedFault) {
  // A start the peer answered too late: its {3, recording} comes after the
  // wait, before the user asks again. The second toggle stops the peer.
  Connect();
  console.ToggleRecording();
  for (int poll = 0; console.ConsoleBusy() == 1 && poll < 200; ++poll) Poll();
  ASSERT_EQ(out.Status(), "对方未响应!");
  Arrive(FrameBytes(RemoteCommand::ToggleRecording, kRunRecording));
  console.ToggleRecording();
  EXPECT_EQ(port.Queued(), 0u);
  Arrive(FrameBytes(RemoteCommand::ToggleRecording, kRunIdle));
  Poll();
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_EQ(out.Status(), "受控方已停止采集");
  EXPECT_NE(std::find(out.statuses.begin(), out.statuses.end(), "对方" + state.startup.WindowWord + "已停止!"),
            out.statuses.end());
  EXPECT_EQ(console.PeerState(), kPeerStopped);
}

TEST_F(ConsoleRadioPoll, AReplyWithACodeNoRequestHasIsStillThePendingRequestsFailure) {
  Connect();
  console.SendConfig();
  Arrive(FrameBytes(99, 1));
  Poll();
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_EQ(out.Status(), "送配置信息失败!");
}

// What the console sends goes out as radio frames on a real port.
class LineOutputs : public ConsoleOutputs {
 public:
  LineOutputs(SimpleComm& port, ConsoleRadioPoller& poller) : port_(port), poller_(poller) {}
  std::vector<std::string> statuses;
  uint64_t written = 0;

  void ShowStatus(const std::string& text) override { statuses.push_back(text); }
  void ShowConnected(bool) override {}
  void SetQueryHint(const std::string&) override {}
  void SetStartHints(const std::string&) override {}
  void Send(const uint8_t* data, size_t size) override {
    poller_.RequestGoingOut(port_);
    written += WriteRadioFrame(port_, data, static_cast<uint32_t>(size));
  }
  void CloseLink() override { port_.Close(); }
  void ConfigurationChanged() override {}

  size_t Count(const std::string& status) const { return std::count(statuses.begin(), statuses.end(), status); }

 private:
  SimpleComm& port_;
  ConsoleRadioPoller& poller_;
};

// The console on a pseudo-terminal's slave; the test plays a slow peer on
// its master, one poll standing for one second of the line. The peer reads
// a set number of bytes a second and answers each request once it has read
// it whole: the greeting's 12 zero bytes, {1, 1} to the configuration and
// {9, 77, recording} to a state poll.
class ConsoleRadioSlowPeer : public ::testing::Test {
 protected:
  static constexpr int kCom = 43;

  void SetUp() override {
    ASSERT_TRUE(pty.Ok());
    port.Port = kCom;
    ASSERT_TRUE(port.Open(kRadioLineSettings));
    port.SetupQueues(kRadioQueueBytes, kRadioQueueBytes);
  }

  uint32_t Queued(uint32_t& outgoing) {
    uint32_t in = 0;
    port.QueueStatus(in, outgoing);  // moves bytes between the queues and the device
    return in;
  }
  // One second: the peer reads, answers, and the console polls once the
  // answers have reached its port.
  void Second(size_t peerBytesPerSecond) {
    uint32_t outgoing = 0;
    Queued(outgoing);
    const uint64_t reached = out.written - outgoing;
    const auto want = static_cast<size_t>(std::min<uint64_t>(peerBytesPerSecond, reached - line.size()));
    const Bytes got = pty.Receive(want, [&] { Queued(outgoing); });
    ASSERT_EQ(got.size(), want);
    line.insert(line.end(), got.begin(), got.end());
    Answer();
    poller.Poll(port, console);
  }
  void Answer() {
    while (line.size() - parsed >= kRadioHeaderBytes) {
      uint32_t n = 0;
      std::memcpy(&n, line.data() + parsed + 3, sizeof n);
      if (line.size() - parsed < n + kRadioFrameOverhead) return;
      RemoteCommandFrame request{};
      std::memcpy(&request, line.data() + parsed + kRadioHeaderBytes, std::min<size_t>(n, sizeof request));
      parsed += n + kRadioFrameOverhead;
      if (recordFollows) {
        recordFollows = false;
        Reply(FrameBytes(RemoteCommand::SendConfig, 1));
      } else if (request.Command == RemoteCommand::SendConfig) {
        recordFollows = true;
      } else if (request.Command == RemoteCommand::PollState) {
        Reply(FrameBytes(RemoteCommand::PollState, 77, kRunRecording));
      } else if (request.Command == RemoteCommand::RadioConnect) {
        Reply(Bytes(12, 0));
      }
    }
  }
  // Sent, and waited for until it has reached the console's port whole.
  void Reply(const Bytes& payload) {
    uint32_t outgoing = 0;
    const uint32_t before = Queued(outgoing);
    const Bytes frame = EncodeRadioFrame(payload);
    ASSERT_TRUE(pty.Send(frame));
    const auto deadline = PtyPair::Deadline();
    while (Queued(outgoing) < before + frame.size() && std::chrono::steady_clock::now() <= deadline) {
      pollfd p{port.Handle(), POLLIN, 0};
      poll(&p, 1, 10);
    }
    ASSERT_GE(Queued(outgoing), before + frame.size());
  }
  void Connect() {
    console.RadioLinkOpened();
    for (int second = 0; console.ConsoleBusy() == 1 && second < 20; ++second) Second(kRadioQueueBytes);
    ASSERT_EQ(console.ConsoleConnected(), 1);
    ASSERT_EQ(console.ConsoleBusy(), 0);
  }

  PtyPair pty;
  ComPortPath path{kCom, pty.SlavePath()};
  SimpleComm port;
  AppState state;
  ConsoleRadioPoller poller;
  LineOutputs out{port, poller};
  RemoteConsole console{state, out};
  Bytes line;  // what the peer has read
  size_t parsed = 0;
  bool recordFollows = false;
};

// Mended: a peer reading at half the line's rate got "对方未响应!" 11 polls
// after our queue had emptied (some 33 s), though a wait promises twice the
// request's time on the line; its reply came some 10 s later.
TEST_F(ConsoleRadioSlowPeer, APeerReadingAtHalfTheLineRateIsWaitedFor_MendedFault) {
  Connect();
  console.SendConfig();
  for (int second = 0; console.ConsoleBusy() == 1 && second < 200; ++second) {
    Second(ConsoleRadioPoller::kLineBytesPerSecond / 2);
  }
  EXPECT_EQ(console.ConsoleBusy(), 0);
  EXPECT_EQ(out.Count("对方未响应!"), 0u);
  EXPECT_EQ(out.statuses.back(), "对方按本机配置信息设置成功!");
}

// Slower than promised, the wait ends in its time; the peer's late reply
// then comes while the next state poll awaits its own, and is not taken for it.
TEST_F(ConsoleRadioSlowPeer, APeerReadingAtAQuarterOfTheLineRateIsGivenUpAndItsLateReplyIgnored_MendedFault) {
  Connect();
  console.SendConfig();
  int second = 0;
  for (; console.ConsoleBusy() == 1 && second < 200; ++second) Second(ConsoleRadioPoller::kLineBytesPerSecond / 4);
  ASSERT_EQ(out.statuses.back(), "对方未响应!");
  const size_t givenUp = out.statuses.size();
  for (; out.Count("受控方为录波器，SeqNo=77") == 0 && second < 400; ++second) {
    Second(ConsoleRadioPoller::kLineBytesPerSecond / 4);
  }
  EXPECT_EQ(out.Count("受控方为录波器，SeqNo=77"), 1u);
  for (size_t i = givenUp; i < out.statuses.size(); ++i) {
    EXPECT_EQ(out.statuses[i].find("受控方已停止采集"), std::string::npos) << out.statuses[i];
  }
  EXPECT_EQ(console.PeerState(), kPeerRecording);
  EXPECT_EQ(console.ConsoleConnected(), 1);
}

}  // namespace
}  // namespace quelvar
