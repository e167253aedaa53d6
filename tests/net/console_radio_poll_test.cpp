// The console's poll of its radio port: the peer's state asked for every
// 17th poll, replies taken from frames of the awaited size, what comes
// unawaited discarded, and a wait that cannot end given up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "net/ConsoleRadioPoll.h"
#include "net/RemoteConsole.h"
#include "net/RemoteFramesForTest.h"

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

  void ShowStatus(const std::string& text) override { statuses.push_back(text); }
  void ShowConnected(bool connected) override { connectedShown.push_back(connected); }
  void SetQueryHint(const std::string&) override {}
  void SetStartHints(const std::string& text) override { startHints = text; }
  void Send(const uint8_t* data, size_t size) override { sent.emplace_back(data, data + size); }
  void CloseLink() override { ++linkCloses; }
  void ConfigurationChanged() override {}

  std::string Status() const { return statuses.empty() ? std::string() : statuses.back(); }
};

class ConsoleRadioPoll : public ::testing::Test {
 protected:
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

TEST_F(ConsoleRadioPoll, ASilentPeerEndsTheWaitOnlyOnceTheRequestHasLeft_MendedFault) {
  Connect();
  console.SendConfig();
  // The record takes some 21 s to go out: no reply can come meanwhile.
  port.outgoing = 1000;
  for (int poll = 0; poll < 3 * ConsoleRadioPoller::kSilentPolls; ++poll) Poll();
  EXPECT_EQ(console.ConsoleBusy(), 1);
  port.outgoing = 0;
  for (int poll = 0; poll < ConsoleRadioPoller::kSilentPolls; ++poll) Poll();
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
// line could have carried the whole request, and then for the usual polls.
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
    return ConsoleRadioPoller::LineSeconds(bytes) + ConsoleRadioPoller::kSilentPolls + 1;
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

TEST_P(ConsoleRadioHeldRequest, APeerThatNeverAnswersIsGivenUpOnceTheRequestsLineTimeAndTheSilenceHavePassed) {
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

}  // namespace
}  // namespace quelvar
