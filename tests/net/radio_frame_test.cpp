// Radio frames: their bytes, their checks, and reading them from a port that
// is polled once a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "net/RadioFrame.h"
#include "net/RadioLink.h"
#include "net/RemoteControl.h"
#include "net/RemoteFramesForTest.h"

namespace {

using namespace quelvar;
using namespace quelvar::test;

// Fills a payload with i*13+5 cut to a byte, so position 20 holds 265 mod 256 = 9. Because 13 is
// odd, any 256 consecutive positions hold 256 different values, so a shifted or misplaced copy
// fails a comparison.
Bytes Pattern(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 5);
  return bytes;
}

// A port whose input the test feeds; every read is counted.
class FakePort {
 public:
  // Appends to the back, so bytes from several calls queue in arrival order, as a serial port
  // delivers them.
  void Arrive(const Bytes& bytes) { input_.insert(input_.end(), bytes.begin(), bytes.end()); }
  // Reports the queued count, capped at UINT32_MAX, as the input figure. Output is always 0 and
  // the call always returns 1, so the reader never sees a failing status from this port.
  int QueueStatus(uint32_t& in, uint32_t& out) {
    in = static_cast<uint32_t>(std::min<size_t>(input_.size(), UINT32_MAX));
    out = 0;
    return 1;
  }
  // Copies at most size bytes from the front, removes them and returns how many were copied.
  // Asking for more than is queued gives fewer, and an empty queue gives 0.
  uint32_t Read(uint8_t* buffer, uint32_t size) {
    const auto n = static_cast<uint32_t>(std::min<size_t>(size, input_.size()));
    std::copy_n(input_.begin(), n, buffer);
    input_.erase(input_.begin(), input_.begin() + n);
    return n;
  }
  // Lets tests check what the reader left unread in the port, apart from what it holds itself.
  size_t Queued() const { return input_.size(); }

 private:
  std::deque<uint8_t> input_;
};

// --- The frame's bytes ---

TEST(RadioFrameBytes, APollRequestIsTwentyFourBytesWithLengthsAndXor) {
  // FrameBytes builds the 12-byte command payload, here code 9 with two zero arguments. The
  // encoder wraps it in a 7-byte header and a 5-byte trailer.
  const Bytes frame = EncodeRadioFrame(FrameBytes(RemoteCommand::PollState, 0, 0));
  // Laid out as a 3-byte tag, the payload length 12 in four little-endian bytes, the 12 payload
  // bytes, the length again in four bytes, and a check byte. Zero bytes leave an XOR unchanged, so
  // only the nonzero bytes appear in it.
  const Bytes expected = {'V', 'X', 'K', 0x0C, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0C, 0, 0, 0,
                          // 'V'^'X'^'K' ^ 0x0C ^ 9 ^ 0x0C
                          0x56 ^ 0x58 ^ 0x4B ^ 0x0C ^ 0x09 ^ 0x0C};
  EXPECT_EQ(frame, expected);
}

// Each length is encoded, split back into header, payload and trailer as a receiver would split
// it, and checked. The total is always the payload plus 12.
TEST(RadioFrameBytes, EveryLengthUpToTheLimitEncodesAndChecksLongerOnesAreRefused) {
  // 0 and 1 are the edges, 48 is the size of a status reply, 40728 the size the console expects
  // for a configuration reply, and the last is the largest allowed.
  for (const size_t n : {size_t{0}, size_t{1}, size_t{48}, size_t{40728}, kMaxRadioPayloadBytes}) {
    const Bytes payload = Pattern(n);
    const Bytes frame = EncodeRadioFrame(payload);
    ASSERT_EQ(frame.size(), n + 12) << n;
    RadioHeader header;
    RadioTrailer trailer;
    // The first 7 bytes are the header (tag and length) and the last 5 the trailer (length copy
    // and check byte).
    std::copy_n(frame.begin(), 7, header.begin());
    std::copy_n(frame.end() - 5, 5, trailer.begin());
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), frame.begin() + 7));
    EXPECT_EQ(CheckRadioFrame(header, payload, trailer), RadioFrameFault::None) << n;
  }
  // One byte over the limit yields an empty vector instead of a frame, so callers must read an
  // empty result as a refusal.
  EXPECT_TRUE(EncodeRadioFrame(Pattern(kMaxRadioPayloadBytes + 1)).empty());
}

// --- Checking a frame ---

struct Damage {
  // Names the case in failure messages.
  const char* what;
  size_t at;        // byte of the 24-byte frame to change
  uint8_t xorWith;  // how
  bool fixXor;      // mend the check byte afterwards, so only the damage counts
  RadioFrameFault fault;
};

// Each Damage value runs the test below once.
class RadioFrameDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(RadioFrameDamage, IsFoundByItsCheck) {
  const Damage& d = GetParam();
  // A QueryStatus payload is 12 bytes, so the frame is 24: header at bytes 0–6, payload at 7–18,
  // trailer at 19–23.
  Bytes frame = EncodeRadioFrame(FrameBytes(RemoteCommand::QueryStatus));
  frame[d.at] ^= d.xorWith;
  // Byte 23 is the check byte. XOR-ing it with the same mask keeps the frame's XOR balanced, so a
  // field check, not the check byte, has to report the fault.
  if (d.fixXor) frame[23] ^= d.xorWith;
  RadioHeader header;
  RadioTrailer trailer;
  std::copy_n(frame.begin(), 7, header.begin());
  std::copy_n(frame.begin() + 19, 5, trailer.begin());
  // The payload is cut at the fixed 12-byte position, not at the damaged header length, so a
  // changed length shows up as a mismatch against the payload size.
  const Bytes payload(frame.begin() + 7, frame.begin() + 19);
  EXPECT_EQ(CheckRadioFrame(header, payload, trailer), d.fault) << d.what;
}

// For example, byte 3 XOR 0x04 turns length 12 into 8, which no longer matches the 12 payload
// bytes, giving Length. Byte 19 XOR 0x01 makes the trailer copy 13 while the header still says 12,
// giving LengthCopy. The two unmended cases change a byte but leave the check byte as it was,
// giving Check.
INSTANTIATE_TEST_SUITE_P(
    Damages, RadioFrameDamage,
    ::testing::Values(Damage{"tag", 1, 0x20, true, RadioFrameFault::Tag},
                      Damage{"header length", 3, 0x04, true, RadioFrameFault::Length},
                      Damage{"header length high byte", 6, 0x80, true, RadioFrameFault::Length},
                      Damage{"trailer length, xor matching", 19, 0x01, true, RadioFrameFault::LengthCopy},
                      Damage{"trailer length high byte", 22, 0x01, true, RadioFrameFault::LengthCopy},
                      Damage{"payload byte", 12, 0x10, false, RadioFrameFault::Check},
                      Damage{"check byte", 23, 0xFF, false, RadioFrameFault::Check}));

TEST(RadioFrameCheck, AFrameOfAnotherLengthIsRefusedEvenWhenWhole) {
  // A whole 48-byte status frame, checked as if a 12-byte reply were expected.
  const Bytes frame = EncodeRadioFrame(Pattern(48));
  RadioHeader header;
  RadioTrailer trailer;
  std::copy_n(frame.begin(), 7, header.begin());
  std::copy_n(frame.end() - 5, 5, trailer.begin());
  // Header and trailer say 48 while only 12 payload bytes are passed. The result is Length, not
  // Check, so the length comparison decides ahead of the check byte.
  EXPECT_EQ(CheckRadioFrame(header, Bytes(frame.begin() + 7, frame.begin() + 19), trailer), RadioFrameFault::Length);
}

// --- Reading frames from a polled port ---

class RadioFrameReading : public ::testing::Test {
 protected:
  FakePort port;
  // The constructor flag is the one named resetWhenEmpty further down; this fixture passes true.
  RadioFrameReader reader{true};
};

TEST_F(RadioFrameReading, AFrameSplitOverManyPollsIsTakenOnceWhole) {
  const Bytes payload = FrameBytes(RemoteCommand::QueryStatus, 7, -7);
  const Bytes frame = EncodeRadioFrame(payload);
  // With nothing queued, a poll reports Empty, not Incomplete.
  EXPECT_EQ(reader.Poll(port, 12), RadioPoll::Empty);
  // Delivers bytes 0–19 in four 5-byte pieces. Each poll sees more bytes than the last and reports
  // Incomplete.
  for (size_t at = 0; at + 5 < frame.size(); at += 5) {
    port.Arrive(Bytes(frame.begin() + at, frame.begin() + at + 5));
    EXPECT_EQ(reader.Poll(port, 12), RadioPoll::Incomplete) << at;
  }
  // The last 4 bytes complete the 24-byte frame. The reader must then take all of it from the port
  // in one poll, leaving nothing queued.
  port.Arrive(Bytes(frame.end() - 4, frame.end()));
  ASSERT_EQ(reader.Poll(port, 12), RadioPoll::Received);
  EXPECT_EQ(Bytes(reader.Payload().begin(), reader.Payload().end()), payload);
  EXPECT_EQ(port.Queued(), 0u);
}

TEST_F(RadioFrameReading, TwoFramesQueuedAreTakenOnePerPoll) {
  const Bytes first = Pattern(48), second = Bytes(48, 0xEE);
  port.Arrive(EncodeRadioFrame(first));
  port.Arrive(EncodeRadioFrame(second));
  // Two 60-byte frames are queued at once. Each poll hands out only one payload, and the second
  // poll finds the other.
  ASSERT_EQ(reader.Poll(port, 48), RadioPoll::Received);
  EXPECT_EQ(Bytes(reader.Payload().begin(), reader.Payload().end()), first);
  ASSERT_EQ(reader.Poll(port, 48), RadioPoll::Received);
  EXPECT_EQ(Bytes(reader.Payload().begin(), reader.Payload().end()), second);
  // Both frames are gone from the queue, so the third poll reports Empty.
  EXPECT_EQ(reader.Poll(port, 48), RadioPoll::Empty);
}

TEST_F(RadioFrameReading, ACorruptFrameIsDroppedAndTheNextOneIsFoundAfterIt) {
  Bytes bad = EncodeRadioFrame(FrameBytes(RemoteCommand::GetConfig));
  // Byte 10 lies in the payload, so the check byte no longer matches.
  bad[10] ^= 1;
  port.Arrive(bad);
  port.Arrive(EncodeRadioFrame(FrameBytes(RemoteCommand::PollState)));
  // The corrupt frame is dropped and the good one after it is taken within the same poll, without
  // first reporting Dropped.
  ASSERT_EQ(reader.Poll(port, 12), RadioPoll::Received);
  EXPECT_EQ(Bytes(reader.Payload().begin(), reader.Payload().end()), FrameBytes(RemoteCommand::PollState));
  EXPECT_EQ(port.Queued(), 0u);
  EXPECT_EQ(reader.Poll(port, 12), RadioPoll::Empty);
}

TEST_F(RadioFrameReading, AFrameOfAnotherLengthIsDroppedAndTheNextOneIsFoundAfterIt) {
  port.Arrive(EncodeRadioFrame(Pattern(48)));  // 60 bytes while 24 are expected
  // A whole 60-byte frame is not the 24 bytes expected, so it is reported as Dropped and nothing
  // is kept.
  EXPECT_EQ(reader.Poll(port, 12), RadioPoll::Dropped);
  EXPECT_EQ(reader.Held(), 0u);
  port.Arrive(EncodeRadioFrame(Pattern(48)));
  port.Arrive(EncodeRadioFrame(FrameBytes(RemoteCommand::PollState, 4)));
  // Here the wrong-length frame and a good one arrive together, and one poll skips the first and
  // returns the second.
  ASSERT_EQ(reader.Poll(port, 12), RadioPoll::Received);
  EXPECT_EQ(Bytes(reader.Payload().begin(), reader.Payload().end()), FrameBytes(RemoteCommand::PollState, 4));
}

// Mended: after bytes that are no frame the reader read every later frame
// out of step, and as long as frames kept coming nothing flushed them.
struct GarbageCase {
  const char* name;
  // Bytes placed ahead of the five valid frames.
  Bytes garbage;
};

class RadioFrameResync : public ::testing::TestWithParam<GarbageCase> {};

TEST_P(RadioFrameResync, TheFramesAfterGarbageAreAllTaken_MendedOutOfStep) {
  // Runs once with the whole stream queued before the first poll and once with 7 bytes arriving
  // per poll, so frame boundaries fall at different points relative to the reads.
  for (const bool inPieces : {false, true}) {
    FakePort port;
    RadioFrameReader reader(true);
    Bytes stream = GetParam().garbage;
    // Each frame carries its number, 1 to 5, in Arg1, so the order of the taken list shows that no
    // frame was skipped or read twice.
    for (int32_t k = 1; k <= 5; ++k) {
      const Bytes next = EncodeRadioFrame(FrameBytes(RemoteCommand::PollState, k));
      stream.insert(stream.end(), next.begin(), next.end());
    }
    // Arriving all at once, or seven bytes a poll.
    std::vector<int32_t> taken;
    size_t at = 0;
    // The 200-poll cap ends a reader that stalls. In pieces, ManyFalseStarts gives 900 + 5 × 24 =
    // 1020 bytes, or 146 polls of 7, which fits.
    for (int poll = 0; poll < 200 && taken.size() < 5; ++poll) {
      // Once everything has arrived, piece is 0 and the empty arrival adds nothing, so later polls
      // only work through what is already queued.
      const size_t piece = inPieces ? std::min<size_t>(7, stream.size() - at) : stream.size() - at;
      port.Arrive(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at),
                        stream.begin() + static_cast<std::ptrdiff_t>(at + piece)));
      at += piece;
      if (reader.Poll(port, 12) == RadioPoll::Received) {
        RemoteCommandFrame f;
        // Copies into a local struct instead of casting the payload pointer, then reads the second
        // field, Arg1.
        std::memcpy(&f, reader.Payload().data(), sizeof f);
        taken.push_back(f.Arg1);
      }
    }
    EXPECT_EQ(taken, (std::vector<int32_t>{1, 2, 3, 4, 5})) << GetParam().name << (inPieces ? " in pieces" : "");
    // Once the five frames are taken, nothing may remain in the port or inside the reader.
    EXPECT_EQ(port.Queued() + reader.Held(), 0u) << GetParam().name;
  }
}

// Concatenates times copies; zero or negative times give an empty vector.
Bytes Repeat(const Bytes& bytes, int times) {
  Bytes all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), bytes.begin(), bytes.end());
  return all;
}

// Each test name comes from its case's name, so those names must be unique and valid as
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Garbage, RadioFrameResync,
    ::testing::Values(GarbageCase{"OneByte", Bytes{0x00}}, GarbageCase{"ThreeBytes", Bytes{0x11, 0x22, 0x33}},
                      GarbageCase{"ATagCutShort", Bytes{'V', 'X'}},
                      GarbageCase{"AFalseTag", Bytes{'V', 'X', 'K', 0x01}},
                      GarbageCase{"AFalseTagWithTheRightLength", Bytes{'V', 'X', 'K', 0x0C, 0, 0, 0, 1, 2}},
                      GarbageCase{"TheStartOfAFrame",
                                  Bytes{'V', 'X', 'K', 0x0C, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0C}},
                      GarbageCase{"ACorruptFrame",
                                  [] {
                                    Bytes f = EncodeRadioFrame(FrameBytes(RemoteCommand::QueryStatus));
                                    // Alters only the check byte, so this 24-byte frame fails its
                                    // check and nothing else.
                                    f[23] ^= 0x40;
                                    return f;
                                  }()},
                      GarbageCase{"AFrameOfAnotherLength", EncodeRadioFrame(Bytes(48, 'V'))},
                      GarbageCase{"NoiseOfSixtyBytes", Pattern(60)},
                      // More false starts than one poll tries: taken over several polls.
                      GarbageCase{"ManyFalseStarts", Repeat(Bytes{'V', 'X', 'K'}, 300)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RadioFrameReading, APartialFrameThatStopsGrowingIsFlushedAfterMoreThanTenPolls) {
  const Bytes frame = EncodeRadioFrame(FrameBytes(RemoteCommand::PollState));
  port.Arrive(Bytes(frame.begin(), frame.begin() + 20));
  // The poll that first sees the 20 bytes, then ten that find them unchanged.
  for (int poll = 0; poll < 11; ++poll) ASSERT_EQ(reader.Poll(port, 12), RadioPoll::Incomplete) << poll;
  // While it waited, the reader left the 20 bytes in the port instead of reading them.
  EXPECT_EQ(port.Queued(), 20u);
  // The twelfth poll, the eleventh to find the count unchanged, discards what is queued and
  // reports Flushed.
  EXPECT_EQ(reader.Poll(port, 12), RadioPoll::Flushed);
  EXPECT_EQ(port.Queued(), 0u);
  // A whole frame afterwards is read as usual.
  port.Arrive(frame);
  EXPECT_EQ(reader.Poll(port, 12), RadioPoll::Received);
}

TEST_F(RadioFrameReading, AByteArrivingResetsTheStaleCount) {
  port.Arrive(Bytes(10, 0));
  // Results are ignored; these polls only run the unchanged-count tally up.
  for (int poll = 0; poll < 11; ++poll) reader.Poll(port, 12);
  // 11 queued bytes differ from the 10 seen before, so the count starts over and another 11 polls
  // are needed before a flush.
  port.Arrive(Bytes(1, 0));
  for (int poll = 0; poll < 11; ++poll) ASSERT_EQ(reader.Poll(port, 12), RadioPoll::Incomplete) << poll;
  EXPECT_EQ(port.Queued(), 11u);
}

TEST_F(RadioFrameReading, EqualFramesArrivingEveryPollAreNeverTakenForAStaleOne_MendedFault) {
  // Comparing only the counts seen at each poll would flush the twelfth of
  // these frames, which is whole and fresh.
  for (const bool resetWhenEmpty : {true, false}) {
    // Built for each pass, so the two flag values share no reader state. The fixture's port is
    // reused, which works because every frame is taken whole within its pass.
    RadioFrameReader r(resetWhenEmpty);
    for (int poll = 0; poll < 30; ++poll) {
      port.Arrive(EncodeRadioFrame(FrameBytes(RemoteCommand::PollState, poll)));
      // Each poll gets a fresh 24-byte frame, so every poll sees the same queued count of 24 even
      // though the bytes are new.
      ASSERT_EQ(r.Poll(port, 12), RadioPoll::Received) << poll;
      // The console's way: a poll that finds nothing between replies.
      if (!resetWhenEmpty) {
        // With the flag false, an Empty poll comes between replies.
        ASSERT_EQ(r.Poll(port, 12), RadioPoll::Empty);
      }
    }
  }
}

TEST_F(RadioFrameReading, ALeftoverAfterAFrameCountsAsStaleWhenNothingFollows) {
  const Bytes frame = EncodeRadioFrame(FrameBytes(RemoteCommand::PollState));
  port.Arrive(frame);
  // The first 5 bytes of a second copy follow the frame, so they remain after it is taken.
  port.Arrive(Bytes(frame.begin(), frame.begin() + 5));
  ASSERT_EQ(reader.Poll(port, 12), RadioPoll::Received);
  // The poll that took the frame counts as the first sight of the leftover, so only ten more
  // Incomplete polls come before the flush.
  for (int poll = 0; poll < 10; ++poll) ASSERT_EQ(reader.Poll(port, 12), RadioPoll::Incomplete) << poll;
  EXPECT_EQ(reader.Poll(port, 12), RadioPoll::Flushed);
}

TEST_F(RadioFrameReading, AnExpectedLengthBeyondTheLimitNeverReadsOrAllocates) {
  port.Arrive(Bytes(100, 0));
  // An expected length past kMaxRadioPayloadBytes, up to SIZE_MAX, is reported as Incomplete
  // without reading the port. The 100 bytes stay queued and Payload() stays empty.
  EXPECT_EQ(reader.Poll(port, SIZE_MAX), RadioPoll::Incomplete);
  EXPECT_EQ(reader.Poll(port, kMaxRadioPayloadBytes + 1), RadioPoll::Incomplete);
  EXPECT_EQ(port.Queued(), 100u);
  EXPECT_TRUE(reader.Payload().empty());
}

TEST(RadioFrameDiscard, EndsEvenWhenTheSenderNeverPauses) {
  // A port that always has more.
  struct EndlessPort {
    // Counts every byte handed out.
    size_t read = 0;
    // Always claims 512 more bytes waiting, so a discard that ran until the port was empty would
    // never end.
    int QueueStatus(uint32_t& in, uint32_t& out) {
      in = 512;
      out = 0;
      return 1;
    }
    uint32_t Read(uint8_t* buffer, uint32_t size) {
      std::fill_n(buffer, size, uint8_t{0});
      read += size;
      return size;
    }
  } port;
  RadioFrameReader reader(false);
  // The count must equal kMaxFlushBytes exactly, so Discard neither stops short of its cap nor
  // overshoots it in its last read.
  reader.Discard(port);
  EXPECT_EQ(port.read, RadioFrameReader::kMaxFlushBytes);
}

}  // namespace
