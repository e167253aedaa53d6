/*
 * Tests the remote-control interpreter, which cuts a controller's byte stream into 12-byte command
 * frames, reads the payloads some commands announce, asks a host to act and sends back replies.
 * FakeHost stands in for the program: its run state and role refuse changes the way the program
 * does, it records every applied record and viewer address, and it appends every reply to one byte
 * buffer that Replies() cuts back into frames. Each test feeds bytes through Feed, then checks the
 * replies, what the host recorded and the interpreter's framing state. Later groups check that any
 * split of a stream gives the same replies, the status record's byte layout and how
 * ApplyRemoteConfig takes a foreign configuration.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/RemoteControl.h"
#include "net/RemoteFramesForTest.h"
#include "records/ConfigCommands.h"

namespace quelvar {
namespace {

using namespace quelvar::test;

// The program as the interpreter sees it: a run state, a role, the
// refusals of the start/stop and role commands, and everything sent back.
class FakeHost : public RemoteControlHost {
 public:
  // 0 is idle, 1 recording and 2 oscilloscope, as the two toggles below treat them.
  int32_t runState = 0;
  int32_t role = 0;
  // Poll replies carry this value; with the default, a poll in a fresh fixture replies 0xFFFF.
  uint16_t lastSeqNo = 0xFFFF;
  // Returned unchanged by ApplyConfig, so a SendConfig reply echoes whatever a test sets here.
  int32_t applyResult = 1;
  RemoteStatusValues status;
  // The record BuildConfig hands out, one repeated fill byte wide; it must be at least
  // sizeof(ConfigRecord) long for the memcpy there.
  Bytes ownRecord = Bytes(kConfigRecordSize, 0x5A);

  // Every reply in arrival order, frames and raw records alike, so tests can check both order and
  // byte offsets.
  Bytes sent;
  std::vector<Bytes> applied;
  std::vector<std::string> viewerAddresses;
  int radioConnects = 0;
  bool serialLink = false;  // the messages come over TCP unless told

  int32_t ApplyConfig(const ConfigRecord& record) override {
    applied.push_back(RecordBytes(record));
    return applyResult;
  }
  void BuildConfig(ConfigRecord& out) override { std::memcpy(&out, ownRecord.data(), sizeof out); }
  // Each start/stop command refuses while the other mode runs.
  int32_t ToggleRecording() override {
    // From 2 nothing changes and 2 is returned; otherwise 0 becomes 1 and 1 becomes 0.
    if (runState != 2) runState = runState == 1 ? 0 : 1;
    return runState;
  }
  int32_t ToggleOscilloscope() override {
    // The mirror of ToggleRecording: from 1 the state stays 1, otherwise it flips between 0 and 2.
    if (runState != 1) runState = runState == 2 ? 0 : 2;
    return runState;
  }
  // The role commands refuse while a run is on.
  int32_t BecomeStation() override { return SetRole(1); }
  int32_t BecomeStandalone() override { return SetRole(0); }
  int32_t BecomeViewerOf(const std::string& address) override {
    // The address is recorded before the role check, so a refused request still shows up here.
    viewerAddresses.push_back(address);
    return SetRole(2);
  }
  int32_t RoleInForce() override { return role; }
  RemoteStatusValues StatusValues() override { return status; }
  uint16_t LastSeqNo() override { return lastSeqNo; }
  int32_t RunState() override { return runState; }
  bool SerialLink() override { return serialLink; }
  void RadioConnect() override { ++radioConnects; }
  void SendReply(const uint8_t* data, size_t size) override { sent.insert(sent.end(), data, data + size); }

 private:
  int32_t SetRole(int32_t wanted) {
    // Only an idle host changes role; otherwise the role already in force is returned, which the
    // role test uses to see a refusal.
    if (runState == 0) role = wanted;
    return role;
  }
};

class RemoteControlTest : public ::testing::Test {
 protected:
  // Each fixture test starts with a controller attached, so frames are expected from the first
  // byte.
  RemoteControlTest() { interpreter.Attach(); }

  void Feed(const Bytes& bytes) { interpreter.Feed(bytes.data(), bytes.size(), host); }

  // The replies as frames; fails when they are not whole frames.
  std::vector<RemoteCommandFrame> Replies() const {
    // A partial trailing frame means the interpreter sent something other than whole frames, for
    // example a raw config record.
    EXPECT_EQ(host.sent.size() % sizeof(RemoteCommandFrame), 0u);
    std::vector<RemoteCommandFrame> frames(host.sent.size() / sizeof(RemoteCommandFrame));
    std::memcpy(frames.data(), host.sent.data(), frames.size() * sizeof(RemoteCommandFrame));
    return frames;
  }

  FakeHost host;
  RemoteControlInterpreter interpreter;
};

void ExpectFrame(const RemoteCommandFrame& f, int32_t command, int32_t arg1, int32_t arg2 = 0) {
  EXPECT_EQ(f.Command, command);
  EXPECT_EQ(f.Arg1, arg1);
  EXPECT_EQ(f.Arg2, arg2);
}

// --- Attaching and detaching a controller ---

TEST(RemoteControlAttach, AControllerStartsTheFramingAndItsLeavingStopsIt) {
  RemoteControlInterpreter interpreter;
  EXPECT_EQ(interpreter.ExpectCommandFrame(), 0);
  EXPECT_EQ(interpreter.ControllerConnected(), 0);
  interpreter.Attach();
  EXPECT_EQ(interpreter.ExpectCommandFrame(), 1);
  EXPECT_EQ(interpreter.ControllerConnected(), 1);
  EXPECT_EQ(interpreter.ExpectedSize(), 12u);
  EXPECT_EQ(interpreter.FillCount(), 0u);
  interpreter.Detach();
  EXPECT_EQ(interpreter.ExpectCommandFrame(), 0);
  EXPECT_EQ(interpreter.ControllerConnected(), 0);
}

TEST(RemoteControlAttach, OnlyTheAttachedConnectionIsTheControllerUntilItLeaves) {
  RemoteControlInterpreter interpreter;
  EXPECT_FALSE(interpreter.IsController(1));
  interpreter.Attach(1);
  EXPECT_TRUE(interpreter.IsController(1));
  EXPECT_FALSE(interpreter.IsController(2));
  EXPECT_EQ(interpreter.ControllerConnection(), 1u);
  interpreter.Detach();
  EXPECT_FALSE(interpreter.IsController(1));
  EXPECT_EQ(interpreter.ControllerConnection(), std::nullopt);
  // The serial link's controller has no connection: no TCP peer commands.
  interpreter.Attach();
  EXPECT_EQ(interpreter.ControllerConnected(), 1);
  EXPECT_FALSE(interpreter.IsController(0));
  EXPECT_EQ(interpreter.ControllerConnection(), std::nullopt);
}

TEST_F(RemoteControlTest, APayloadLeftHalfWayIsAbandonedByTheNextController) {
  // The SendConfig frame is followed by only 100 record bytes, leaving the interpreter part-way
  // through the payload.
  Feed(Join({FrameBytes(RemoteCommand::SendConfig, 40728), Bytes(100, 1)}));
  EXPECT_EQ(interpreter.ExpectCommandFrame(), 0);
  EXPECT_EQ(interpreter.FillCount(), 100u);
  interpreter.Detach();
  interpreter.Attach();
  // After the reattach these 12 bytes are read as a new frame rather than as more record, and no
  // record reaches ApplyConfig.
  Feed(FrameBytes(RemoteCommand::PollState));
  ASSERT_EQ(Replies().size(), 1u);
  ExpectFrame(Replies()[0], RemoteCommand::PollState, 0xFFFF, 0);
  EXPECT_TRUE(host.applied.empty());
}

// What the controller owes: the rest of a frame or payload it has begun, and
// nothing while a whole one is being handled (a start command may wait in a
// message box for long) or once it is done.
TEST_F(RemoteControlTest, TheRestOfABegunMessageIsOwedAndNothingElse) {
  EXPECT_FALSE(interpreter.RestOwed());
  const Bytes poll = FrameBytes(RemoteCommand::PollState);
  // Half a frame: the other 6 bytes are owed.
  interpreter.Feed(poll.data(), 6, host);
  EXPECT_TRUE(interpreter.RestOwed());
  bool owedWhileHandled = true;
  // This Feed overload calls the given handler once a whole frame is in; the handler runs the
  // command itself, so the check inside sees the state while a command is handled.
  interpreter.Feed(poll.data() + 6, 6, [&] {
    owedWhileHandled = interpreter.RestOwed();
    interpreter.HandleRemoteCommand(host);
  });
  EXPECT_FALSE(owedWhileHandled);
  EXPECT_FALSE(interpreter.RestOwed());
  Feed(FrameBytes(RemoteCommand::SetAsClient, 9));
  EXPECT_TRUE(interpreter.RestOwed());  // the announced address, not a byte of it yet
  Feed(TextBytes("127.0.0.1"));
  EXPECT_FALSE(interpreter.RestOwed());
  Feed(Join({FrameBytes(RemoteCommand::SendConfig, 40728), Bytes(100, 1)}));
  EXPECT_TRUE(interpreter.RestOwed());
  // Nobody owes anything once the controller has gone.
  interpreter.Detach();
  EXPECT_FALSE(interpreter.RestOwed());
}

// A wait starts with the first owed look, is not moved on by later ones, and
// ends when nothing is owed or a message came whole.
TEST(OwedRequestWatch, CountsFromTheFirstOwedLookUntilNothingIsOwed) {
  using namespace std::chrono_literals;
  // A default time point is used as an origin, and every time below is an offset from it.
  const std::chrono::steady_clock::time_point t0{};
  OwedRequestWatch watch;
  watch.Note(false, t0);
  EXPECT_FALSE(watch.Overdue(t0 + 1h, 60s));
  watch.Note(true, t0);
  // The wait stays anchored at t0, so it is overdue at t0+60s and not yet at t0+59s.
  watch.Note(true, t0 + 30s);  // progress, or another look, does not extend it
  EXPECT_FALSE(watch.Overdue(t0 + 59s, 60s));
  EXPECT_TRUE(watch.Overdue(t0 + 60s, 60s));
  watch.Reset();
  EXPECT_FALSE(watch.Overdue(t0 + 1h, 60s));
  // A fresh wait from 100s; 159s is still inside its 60 s limit.
  watch.Note(true, t0 + 100s);
  EXPECT_FALSE(watch.Overdue(t0 + 159s, 60s));
  // A look with nothing owed ends the wait, so even an hour later it is not overdue.
  watch.Note(false, t0 + 120s);
  EXPECT_FALSE(watch.Overdue(t0 + 1h, 60s));
}

// --- The commands and their replies ---

TEST_F(RemoteControlTest, PollRepliesWithTheLastSequenceWordUnsignedAndTheRunState) {
  // 0xFFFE must come back as 65534, so the sequence word is widened unsigned and not read as -2.
  host.lastSeqNo = 0xFFFE;
  host.runState = 1;
  // The frame's own arguments 77 and 88 play no part in the reply.
  Feed(FrameBytes(RemoteCommand::PollState, 77, 88));
  ASSERT_EQ(Replies().size(), 1u);
  ExpectFrame(Replies()[0], RemoteCommand::PollState, 65534, 1);
}

// One row per case: a raw command code, the host's run state before it, and the Arg1 expected
// back.
struct ToggleCase {
  const char* name;
  int32_t command;
  int32_t runStateBefore;
  int32_t replied;
};

class RemoteControlToggle : public RemoteControlTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(RemoteControlToggle, RepliesWithTheRunStateAfterTheCommand) {
  const ToggleCase& c = GetParam();
  host.runState = c.runStateBefore;
  Feed(FrameBytes(c.command));
  ASSERT_EQ(Replies().size(), 1u);
  ExpectFrame(Replies()[0], c.command, c.replied);
}

// The case name becomes the test name suffix through the lambda.
INSTANTIATE_TEST_SUITE_P(Cases, RemoteControlToggle,
                         ::testing::Values(ToggleCase{"RecordingStarts", 3, 0, 1},
                                           ToggleCase{"RecordingStops", 3, 1, 0},
                                           ToggleCase{"OscilloscopeStarts", 4, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteControlTest, RoleCommandsReplyWithTheRoleNowInForce) {
  Feed(FrameBytes(RemoteCommand::SetAsServer));
  Feed(FrameBytes(RemoteCommand::SetAsAlone));
  // Refused while recording: the unchanged role comes back.
  host.runState = 1;
  // With runState 1 the host refuses, so the reply carries role 0, the role set by the previous
  // command.
  Feed(FrameBytes(RemoteCommand::SetAsServer));
  const auto replies = Replies();
  ASSERT_EQ(replies.size(), 3u);
  ExpectFrame(replies[0], RemoteCommand::SetAsServer, 1);
  ExpectFrame(replies[1], RemoteCommand::SetAsAlone, 0);
  ExpectFrame(replies[2], RemoteCommand::SetAsServer, 0);
}

TEST_F(RemoteControlTest, SetAsClientTakesTheAnnouncedAddressAndRepliesWithTheViewerRole) {
  Feed(Join({FrameBytes(RemoteCommand::SetAsClient, 9), TextBytes("127.0.0.1")}));
  ASSERT_EQ(host.viewerAddresses, std::vector<std::string>{"127.0.0.1"});
  ASSERT_EQ(Replies().size(), 1u);
  ExpectFrame(Replies()[0], RemoteCommand::SetAsClient, 2);
  // Once the address is read, the interpreter is back to expecting frames and remembers
  // SetAsClient as the last code.
  EXPECT_EQ(interpreter.ExpectCommandFrame(), 1);
  EXPECT_EQ(interpreter.LastCode(), RemoteCommand::SetAsClient);
}

TEST_F(RemoteControlTest, SetAsClientTakesTheLongestAllowedAddress) {
  const std::string longest(kMaxRemoteAddressBytes, 'h');
  Feed(Join({FrameBytes(RemoteCommand::SetAsClient, kMaxRemoteAddressBytes), TextBytes(longest)}));
  ASSERT_EQ(host.viewerAddresses, std::vector<std::string>{longest});
  ExpectFrame(Replies().at(0), RemoteCommand::SetAsClient, 2);
}

// The announced length is the controller's word alone: without a bound a
// single frame could make the buffer grow to gigabytes, or wait forever.
class RemoteControlAddressBound : public RemoteControlTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(RemoteControlAddressBound, AnImpossibleAddressLengthIsRefusedWithoutReadingAPayload) {
  // Role 1 makes the refusal visible: the reply repeats it because BecomeViewerOf is never called.
  host.role = 1;
  // The poll frame right behind proves that no payload was awaited: its bytes are read as a frame.
  Feed(Join({FrameBytes(RemoteCommand::SetAsClient, GetParam()), FrameBytes(RemoteCommand::PollState)}));
  EXPECT_TRUE(host.viewerAddresses.empty());
  const auto replies = Replies();
  ASSERT_EQ(replies.size(), 2u);
  ExpectFrame(replies[0], RemoteCommand::SetAsClient, 1);
  ExpectFrame(replies[1], RemoteCommand::PollState, 0xFFFF, 0);
  EXPECT_EQ(interpreter.ExpectCommandFrame(), 1);
  // The buffer stays frame-sized, so the announced length never grew it.
  EXPECT_EQ(interpreter.BufferCapacity(), sizeof(RemoteCommandFrame));
}

// Both ends of int32, negatives, zero and one past the maximum are all refused.
INSTANTIATE_TEST_SUITE_P(Lengths, RemoteControlAddressBound,
                         ::testing::Values(INT_MIN, -1, 0, kMaxRemoteAddressBytes + 1, INT_MAX));

TEST_F(RemoteControlTest, GetConfigSendsTheRecordAloneAndFramingGoesOn) {
  // Marking the first and last byte shows that the whole record is sent in order.
  host.ownRecord[0] = 0x18;
  host.ownRecord[kConfigRecordSize - 1] = 0xA5;
  Feed(Join({FrameBytes(RemoteCommand::GetConfig), FrameBytes(RemoteCommand::PollState)}));
  // The record goes out raw, with no frame around it, and the poll reply follows directly behind
  // it.
  ASSERT_EQ(host.sent.size(), kConfigRecordSize + 12u);
  EXPECT_EQ(Bytes(host.sent.begin(), host.sent.begin() + kConfigRecordSize), host.ownRecord);
  RemoteCommandFrame poll;
  std::memcpy(&poll, host.sent.data() + kConfigRecordSize, sizeof poll);
  ExpectFrame(poll, RemoteCommand::PollState, 0xFFFF, 0);
}

TEST_F(RemoteControlTest, SendConfigHandsOverTheWholeRecordAndRepliesWithTheResult) {
  Bytes record(kConfigRecordSize);
  // Bytes i*7 cut to 8 bits, so a shifted or dropped byte changes the compared record.
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 7);
  host.applyResult = 0;
  // Arg1 does not set the size.
  Feed(Join({FrameBytes(RemoteCommand::SendConfig, 12), record}));
  ASSERT_EQ(host.applied.size(), 1u);
  EXPECT_EQ(host.applied[0], record);
  ASSERT_EQ(Replies().size(), 1u);
  ExpectFrame(Replies()[0], RemoteCommand::SendConfig, 0);
  EXPECT_EQ(interpreter.ExpectCommandFrame(), 1);
  // After a record the buffer keeps the record's capacity rather than shrinking to a frame.
  EXPECT_EQ(interpreter.BufferCapacity(), kConfigRecordSize);
}

TEST_F(RemoteControlTest, RadioConnectIsHandedToTheSerialLinkAndFramingGoesOn) {
  host.serialLink = true;
  // A serial controller: no TCP connection, framing restarted by hand.
  interpreter.Detach();
  interpreter.RestartFraming();  // the COM port has just been opened
  Feed(Join({FrameBytes(RemoteCommand::RadioConnect, 12, 0), FrameBytes(RemoteCommand::PollState)}));
  EXPECT_EQ(host.radioConnects, 1);
  // After RestartFraming a controller counts as connected, and it has no connection number.
  EXPECT_EQ(interpreter.ControllerConnected(), 1);
  EXPECT_EQ(interpreter.ControllerConnection(), std::nullopt);
  // RadioConnect itself sends nothing, so the first reply is the poll's.
  ExpectFrame(Replies().at(0), RemoteCommand::PollState, 0xFFFF, 0);
}

TEST_F(RemoteControlTest, RadioConnectOverTcpIsIgnoredAndKeepsTheController_MendedFault) {
  // Connection 7 becomes the controller, so RadioConnect here arrives over TCP.
  interpreter.Attach(7);
  Feed(Join({FrameBytes(RemoteCommand::RadioConnect, 12, 0), FrameBytes(RemoteCommand::PollState)}));
  // Over TCP the host's RadioConnect is not called, no reply is sent, and connection 7 stays the
  // controller.
  EXPECT_EQ(host.radioConnects, 0);
  EXPECT_TRUE(interpreter.IsController(7));
  const auto replies = Replies();
  ASSERT_EQ(replies.size(), 1u);
  ExpectFrame(replies[0], RemoteCommand::PollState, 0xFFFF, 0);
}

class RemoteControlIgnoredCode : public RemoteControlTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(RemoteControlIgnoredCode, IsIgnoredAndTheNextTwelveBytesAreAFrame) {
  // Both arguments are 9, as SetAsClient would announce, yet no payload is read for these codes.
  Feed(Join({FrameBytes(GetParam(), 9, 9), FrameBytes(RemoteCommand::PollState)}));
  const auto replies = Replies();
  ASSERT_EQ(replies.size(), 1u);
  ExpectFrame(replies[0], RemoteCommand::PollState, 0xFFFF, 0);
  EXPECT_EQ(host.runState, 0);
  EXPECT_TRUE(host.viewerAddresses.empty());
}

INSTANTIATE_TEST_SUITE_P(Codes, RemoteControlIgnoredCode,
                         ::testing::Values(12, RemoteCommand::Connect, RemoteCommand::StateChanged, -1, INT_MAX));

// --- Bytes in any split ---

TEST(RemoteControlSplits, EverySplitOfAStreamGivesTheSameReplies) {
  // Five requests with four replies: the frame with code 12 is ignored, and SetAsClient carries
  // its address between frames.
  const Bytes stream =
      Join({FrameBytes(RemoteCommand::PollState), FrameBytes(12, 1, 2), FrameBytes(RemoteCommand::SetAsClient, 9),
            TextBytes("127.0.0.1"), FrameBytes(RemoteCommand::ToggleRecording), FrameBytes(RemoteCommand::PollState)});
  // Each run uses a fresh host and interpreter and feeds the stream cut at the given offsets,
  // which must be ascending.
  const auto run = [&stream](const std::vector<size_t>& cuts) {
    FakeHost host;
    RemoteControlInterpreter interpreter;
    interpreter.Attach();
    size_t from = 0;
    for (const size_t cut : cuts) {
      interpreter.Feed(stream.data() + from, cut - from, host);
      from = cut;
    }
    interpreter.Feed(stream.data() + from, stream.size() - from, host);
    EXPECT_EQ(host.viewerAddresses, std::vector<std::string>{"127.0.0.1"});
    return host.sent;
  };
  // Fed whole, the stream yields the reference bytes every split is compared with.
  const Bytes whole = run({});
  ASSERT_EQ(whole.size(), 4 * sizeof(RemoteCommandFrame));
  std::vector<size_t> everyByte;
  for (size_t i = 1; i < stream.size(); ++i) everyByte.push_back(i);
  EXPECT_EQ(run(everyByte), whole);
  // Every pair of cuts with i <= j, including equal cuts and cuts at 0 or the end, which produce
  // zero-length feeds.
  for (size_t i = 0; i <= stream.size(); ++i) {
    for (size_t j = i; j <= stream.size(); ++j) {
      ASSERT_EQ(run({i, j}), whole) << "cut at " << i << " and " << j;
    }
  }
}

TEST(RemoteControlSplits, ARecordInSmallPiecesArrivesWhole) {
  FakeHost host;
  RemoteControlInterpreter interpreter;
  interpreter.Attach();
  Bytes record(kConfigRecordSize);
  // A byte pattern that does not repeat at the chunk size, so a misplaced chunk shows in the
  // comparison.
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i % 251);
  const Bytes stream =
      Join({FrameBytes(RemoteCommand::SendConfig, 40728), record, FrameBytes(RemoteCommand::PollState)});
  // Chunks of 997 bytes, the last one shorter, so frame and record boundaries fall inside chunks.
  for (size_t from = 0; from < stream.size(); from += 997) {
    interpreter.Feed(stream.data() + from, std::min<size_t>(997, stream.size() - from), host);
  }
  ASSERT_EQ(host.applied.size(), 1u);
  EXPECT_EQ(host.applied[0], record);
  // Two frames: the SendConfig reply and the poll reply.
  EXPECT_EQ(host.sent.size(), 2 * sizeof(RemoteCommandFrame));
}

// --- The status record ---

RemoteStatus QueryStatus(const RemoteStatusValues& values) {
  FakeHost host;
  host.status = values;
  RemoteControlInterpreter interpreter;
  interpreter.Attach();
  const Bytes frame = FrameBytes(RemoteCommand::QueryStatus);
  interpreter.Feed(frame.data(), frame.size(), host);
  RemoteStatus status{};
  EXPECT_EQ(host.sent.size(), sizeof status);
  // The copy is capped at what was sent, so a short reply fails the check above without reading
  // past the buffer.
  std::memcpy(&status, host.sent.data(), std::min(sizeof status, host.sent.size()));
  return status;
}

TEST(RemoteControlStatus, CarriesEveryValueAtItsPlace) {
  RemoteStatusValues values;
  values.ProgramKind = 1;
  values.RunState = 2;
  values.NetworkRole = 1;
  values.StartTime = 45123.5;
  values.StartNum = 321;
  values.CardName = "ADCard";
  const RemoteStatus status = QueryStatus(values);
  Bytes bytes(sizeof status);
  std::memcpy(bytes.data(), &status, sizeof status);
  const auto i32 = [&bytes](size_t at) {
    int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  // The record begins with a fixed leading word before the values set above.
  EXPECT_EQ(i32(0), 8);
  EXPECT_EQ(i32(4), 1);
  EXPECT_EQ(i32(8), 2);
  EXPECT_EQ(i32(12), 1);
  double start;
  // StartTime is a double at offset 16, right after four int32 fields.
  std::memcpy(&start, bytes.data() + 16, 8);
  EXPECT_EQ(start, 45123.5);
  EXPECT_EQ(i32(24), 321);
  // From offset 28 the card name fills 20 bytes: its six characters, then zeros.
  EXPECT_EQ(Bytes(bytes.begin() + 28, bytes.end()), Join({TextBytes("ADCard"), Bytes(14, 0)}));
}

TEST(RemoteControlStatus, WithoutACardNameTheNameIsEmpty) {
  const RemoteStatus status = QueryStatus({});
  // All 20 name bytes are zero when no name is given.
  EXPECT_EQ(Bytes(status.CardName, status.CardName + sizeof status.CardName), Bytes(20, 0));
}

TEST(RemoteControlStatus, ALongCardNameIsCutToNineteenCharactersAndItsNul) {
  RemoteStatusValues values;
  values.CardName = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 characters
  const RemoteStatus status = QueryStatus(values);
  // Of 25 characters the first 19 are kept and the 20th byte is the NUL.
  EXPECT_EQ(Bytes(status.CardName, status.CardName + sizeof status.CardName),
            Join({TextBytes("ABCDEFGHIJKLMNOPQRS"), Bytes(1, 0)}));
}

// --- Applying a controller's configuration ---

class RemoteConfigApply : public ::testing::Test {
 protected:
  RemoteConfigApply() {
    state.config.NumSamp = 300;
    // The foreign record starts as a copy of the program's own record and differs from it in
    // NumSamp alone.
    foreign = OwnRecord(state);
    foreign->NumSamp = 600;
  }
  // Program state that ApplyRemoteConfig reads and changes.
  AppState state;
  // OwnRecord returns the record in a unique_ptr, which this fixture owns.
  std::unique_ptr<ConfigRecord> foreign;
};

TEST_F(RemoteConfigApply, AValidRecordBecomesATemporaryConfigurationWithTheOwnKeptAside) {
  // Captured before applying, to compare with the own record kept aside.
  const Bytes own = RecordBytes(*OwnRecord(state));
  EXPECT_EQ(ApplyRemoteConfig(state, *foreign), 1);
  EXPECT_EQ(state.config.NumSamp, 600);
  EXPECT_EQ(state.configInForce.TempConfigActive, 1);
  EXPECT_EQ(state.configInForce.SysParamCaption, "远程参数(&P)");
  // The program's own record is kept byte for byte while the foreign one is in force.
  EXPECT_EQ(state.configInForce.OwnConfigRecord, own);
}

TEST_F(RemoteConfigApply, ARejectedRecordChangesNothing) {
  // A size field the apply step does not accept.
  foreign->RecordSize = 40000;
  EXPECT_EQ(ApplyRemoteConfig(state, *foreign), 0);
  EXPECT_EQ(state.config.NumSamp, 300);
  EXPECT_EQ(state.configInForce.TempConfigActive, 0);
  EXPECT_TRUE(state.configInForce.OwnConfigRecord.empty());
  // The caption stays the default, since no temporary configuration is in force.
  EXPECT_EQ(state.configInForce.SysParamCaption, "系统参数(&P)");
}

// Mended fault: a record applied during a run changed the block layout
// under buffers laid out for the old one.
TEST_F(RemoteConfigApply, MendedFaultARecordIsRefusedWhileARunIsOn) {
  // Both kinds of run are tried: each must refuse the record and leave NumSamp and the flag as
  // they were.
  for (const int32_t running : {kRunRecording, kRunOscilloscope}) {
    state.RunState = running;
    EXPECT_EQ(ApplyRemoteConfig(state, *foreign), 0);
    EXPECT_EQ(state.config.NumSamp, 300);
    EXPECT_EQ(state.configInForce.TempConfigActive, 0);
  }
}

}  // namespace
}  // namespace quelvar
