/*
 * Tests the station's sending side against fake connections and a fake server window: greetings,
 * start and stop broadcasts, the not-sampling notice, each block form, and the reading of viewers'
 * two-byte answers. Each fixture test shares one StationLink that binds two fake connections to
 * the window, plus the codec, Gray tables and packed buffer that SendStationBlock takes as working
 * state. The expectations fix the wire format: one code byte per message (0 raw, 1 compressed, 5
 * packed and compressed, 2 not sampling, 3 before the configuration record, 4 stop), a four-byte
 * length before each compressed body, and each viewer's message finished before the next viewer's
 * begins.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "net/GrayCode.h"
#include "net/LzssCodec.h"
#include "net/PackedBlock.h"
#include "net/StationSend.h"
#include "net/StationStreamFakes.h"

namespace quelvar {
namespace {

using test::FakeConnections;
using test::FakeStationWindow;

// Turns listed byte values into a vector, so an expected send can be compared with a captured one.
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> list) { return list; }

// Expected bytes of a raw block: the words in host memory order, two bytes each, which is what the
// raw sends are compared against.
std::vector<uint8_t> BlockBytes(const std::vector<uint16_t>& block) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(block.data());
  return {bytes, bytes + block.size() * 2};
}

// Expected length prefix of a compressed body, low byte first: 7 becomes {7, 0, 0, 0}.
std::vector<uint8_t> LengthWord(uint32_t n) {
  return {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
          static_cast<uint8_t>(n >> 24)};
}

// Reproducible data: the same seed gives the same words, each keeping only the low 16 bits of the
// generator's output.
std::vector<uint16_t> RandomBlock(size_t words, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint16_t> block(words);
  for (uint16_t& word : block) word = static_cast<uint16_t>(random());
  return block;
}

class StationSendTest : public ::testing::Test {
 protected:
  // The Gray tables are filled before any test can pack a block.
  StationSendTest() { InitGrayTables(gray); }

  // Calls SendStationBlock with the fixture's link, codec, Gray tables and packed scratch buffer.
  void Send(const StationStreamSettings& settings, const StationBlockShape& shape, const std::vector<uint16_t>& block) {
    SendStationBlock(link, settings, shape, block, codec, gray, packed);
  }

  // Two viewers: index 0 is shown on grid row 1, and index 1 on row 2.
  FakeConnections connections{2};
  FakeStationWindow window;
  StationLink link{connections, window};
  LzssCodec codec;
  GrayTables gray;
  std::vector<uint16_t> packed;
  // Record for 3 channels, 2 analog and 5 samples; its raw bytes follow code 3.
  const ConfigRecord record = test::StationRecord(3, 2, 5);
};

TEST_F(StationSendTest, IdleStationGreetsWithTheRecordThenNotSamplingWhenTheTimerFires) {
  // With runState 0, the greeting goes only to viewer index 1 and arms one 1000 ms timer for that
  // viewer's id, after which the not-sampling notice is due.
  GreetStationViewer(link, 1, record, /*runState=*/0);
  const uint64_t id = connections.IdAt(1);
  EXPECT_EQ(connections.SendsTo(id), (std::vector<std::vector<uint8_t>>{Bytes({3}), test::BytesOfRecord(record)}));
  EXPECT_TRUE(connections.SendsTo(connections.IdAt(0)).empty());
  ASSERT_EQ(connections.timers.size(), 1u);
  EXPECT_EQ(connections.timers[0], std::make_pair(id, 1000));

  // Sending the notice for that id adds the one-byte code 2, which makes three sends in all.
  SendStationNotSampling(link, id, 0);
  EXPECT_EQ(connections.SendsTo(id).back(), Bytes({2}));
  EXPECT_EQ(connections.sends.size(), 3u);
}

TEST_F(StationSendTest, RunningStationGreetsWithTheRecordOnly) {
  // A running station (runState 1) sends code 3 and the record but arms no timer.
  GreetStationViewer(link, 0, record, /*runState=*/1);
  EXPECT_EQ(connections.sends.size(), 2u);
  EXPECT_TRUE(connections.timers.empty());
}

TEST_F(StationSendTest, NotSamplingIsNotSentOnceTheStationStartedOrTheViewerLeft) {
  GreetStationViewer(link, 0, record, 0);
  const uint64_t id = connections.IdAt(0);
  SendStationNotSampling(link, id, /*runState=*/1);  // a start came first
  connections.Disconnect(0);
  SendStationNotSampling(link, id, 0);  // the viewer has gone; another took its place
  // Only the greeting's two sends remain; neither notice went out.
  EXPECT_EQ(connections.sends.size(), 2u);
}

TEST_F(StationSendTest, NotSamplingFindsItsViewerAfterTheListChanged) {
  GreetStationViewer(link, 1, record, 0);
  // The id is read before the list changes; once index 0 leaves, this viewer sits at index 0, so
  // the notice has to be found by id, not by position.
  const uint64_t id = connections.IdAt(1);
  connections.Disconnect(0);
  SendStationNotSampling(link, id, 0);
  EXPECT_EQ(connections.SendsTo(id).back(), Bytes({2}));
}

TEST_F(StationSendTest, StartAndStopReachEveryViewerInConnectionOrder) {
  BroadcastStationStart(link, record);
  BroadcastStationStop(link);
  const uint64_t a = connections.IdAt(0), b = connections.IdAt(1);
  // Three sends per viewer: code 3, the record, then code 4.
  ASSERT_EQ(connections.sends.size(), 6u);
  // Both of a's start sends come before b's first send, so the broadcast finishes one viewer
  // before it starts the next.
  EXPECT_EQ(connections.sends[0].id, a);
  EXPECT_EQ(connections.sends[1].id, a);
  EXPECT_EQ(connections.sends[2].id, b);
  // a's stream is one code byte, the record's raw bytes and one stop byte.
  EXPECT_EQ(connections.StreamTo(a).size(), 1u + sizeof(ConfigRecord) + 1u);
  EXPECT_EQ(connections.SendsTo(b),
            (std::vector<std::vector<uint8_t>>{Bytes({3}), test::BytesOfRecord(record), Bytes({4})}));
}

TEST_F(StationSendTest, UncompressedBlockGoesRawToEveryViewerAndMarksItsRow) {
  // 3 channels by 5 samples gives 1 + 3*5 = 16 words; the first is the sequence word.
  const StationBlockShape shape{3, 2, 5};
  std::vector<uint16_t> block = RandomBlock(16, 7);
  block[0] = 0xFFFF;  // the sequence word shows unsigned
  // Compression is off, so the second flag has no effect and the block goes with code 0.
  Send(StationStreamSettings{0, 1}, shape, block);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(connections.SendsTo(connections.IdAt(i)),
              (std::vector<std::vector<uint8_t>>{Bytes({0}), BlockBytes(block)}));
    // Each viewer's row in the sent-block column shows the sequence word as an unsigned decimal.
    EXPECT_EQ(window.Cell(i + 1, kGridColumnSentBlock), "65535");
  }
  // No ratio text is written when nothing was compressed.
  EXPECT_TRUE(window.ratioTexts.empty());
}

TEST_F(StationSendTest, CompressionThatDoesNotShrinkSendsTheRawBlock) {
  // 1 + 4*50 = 201 words of noise, which the codec cannot shrink.
  const StationBlockShape shape{4, 4, 50};
  const std::vector<uint16_t> block = RandomBlock(201, 11);
  Send(StationStreamSettings{1, 0}, shape, block);
  // The ratio is still written, as 0%, and the raw block goes with code 0 in place of code 1.
  EXPECT_EQ(window.ratioTexts, std::vector<std::string>{"压缩比：0%"});
  EXPECT_EQ(connections.StreamTo(connections.IdAt(1)).front(), 0);
  EXPECT_EQ(connections.SendsTo(connections.IdAt(1)).back(), BlockBytes(block));
}

TEST_F(StationSendTest, FourteenBytesCompressedToSevenShowFiftyPercentAndTravelAsThreeSends) {
  const StationBlockShape shape{2, 2, 3};  // R = 14
  // Seven words, mostly zeros, compress from 14 bytes to 7, so the ratio is (14 - 7) * 100 / 14 =
  // 50.
  const std::vector<uint16_t> block{1, 0, 0, 0, 0, 0, 0};
  Send(StationStreamSettings{1, 0}, shape, block);
  EXPECT_EQ(window.ratioTexts, std::vector<std::string>{"压缩比：50%"});

  LzssCodec reference;
  // A separate codec produces the body the station is expected to send.
  const CodecBuffer expected = reference.LzssCompress(BlockBytes(block).data(), 14);
  ASSERT_EQ(expected.size(), 7u);
  const std::vector<std::vector<uint8_t>> message{Bytes({1}), LengthWord(7), {expected.begin(), expected.end()}};
  // Connection 0's whole message comes before connection 1's.
  ASSERT_EQ(connections.sends.size(), 6u);
  // Send k goes to connection k / 3 and is part k % 3 of the message: code 1, length word, body.
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(connections.sends[k].id, connections.IdAt(static_cast<int>(k / 3)));
    EXPECT_EQ(connections.sends[k].bytes, message[k % 3]);
  }
  // Both rows show the sequence word, 1.
  EXPECT_EQ(window.Cell(1, kGridColumnSentBlock), "1");
  EXPECT_EQ(window.Cell(2, kGridColumnSentBlock), "1");
}

TEST_F(StationSendTest, PackedCompressionSendsTheCompressedPackedBlock) {
  // 1 + 3*40 = 121 words: channels 1 and 2 ramp in opposite directions and channel 3 holds a
  // constant, so the packed form compresses.
  const StationBlockShape shape{3, 2, 40};
  std::vector<uint16_t> block(1 + 3 * 40);
  block[0] = 77;
  for (size_t j = 0; j < 40; ++j) {
    block[1 + 3 * j] = static_cast<uint16_t>(2000 + j);
    block[2 + 3 * j] = static_cast<uint16_t>(1000 - 2 * j);
    block[3 + 3 * j] = 0x0101;
  }
  Send(StationStreamSettings{1, 1}, shape, block);

  std::vector<uint8_t> expectedPacked(block.size() * 2);
  // The reference packing writes into a byte buffer twice the block's word count, and it is
  // expected to succeed for this layout.
  ASSERT_TRUE(PackSampleBlock(block, expectedPacked, 3, 2, 40, gray));
  LzssCodec reference;
  const CodecBuffer expected = reference.LzssCompress(expectedPacked.data(), expectedPacked.size());
  const uint64_t n = expected.size();
  // The expectations only hold if compression really shrinks the data; otherwise the block would
  // go raw with code 0.
  ASSERT_LT(n, expectedPacked.size());
  EXPECT_EQ(connections.SendsTo(connections.IdAt(0)),
            (std::vector<std::vector<uint8_t>>{
                Bytes({5}), LengthWord(static_cast<uint32_t>(n)), {expected.begin(), expected.end()}}));
  const uint64_t r = expectedPacked.size();
  // The ratio is taken against the packed buffer size r using integer division, so it rounds down.
  EXPECT_EQ(window.ratioTexts, std::vector<std::string>{"压缩比：" + std::to_string((r - n) * 100 / r) + "%"});
}

TEST_F(StationSendTest, WithoutViewersNothingIsCompressedOrSent) {
  FakeConnections none(0);
  StationLink empty{none, window};
  // With no viewers the send stops before packing or compressing: the packed buffer stays empty,
  // and neither the ratio label nor the grid is written.
  SendStationBlock(empty, StationStreamSettings{1, 1}, StationBlockShape{2, 2, 3}, std::vector<uint16_t>(7), codec,
                   gray, packed);
  EXPECT_TRUE(none.sends.empty());
  EXPECT_TRUE(window.ratioTexts.empty());
  EXPECT_TRUE(window.grid.empty());
  EXPECT_TRUE(packed.empty());
}

TEST_F(StationSendTest, OscilloscopeBlocksTravelRaw) {
  const std::vector<uint16_t> block{9, 0, 0, 0, 0, 0, 0};
  // The raw path always uses code 0 and never compresses, yet it still marks the sent-block
  // column, here with 9.
  SendStationRawBlock(link, StationBlockShape{2, 2, 3}, block);
  EXPECT_EQ(connections.SendsTo(connections.IdAt(1)),
            (std::vector<std::vector<uint8_t>>{Bytes({0}), BlockBytes(block)}));
  EXPECT_EQ(window.Cell(2, kGridColumnSentBlock), "9");
}

TEST_F(StationSendTest, BlockShorterThanItsLayoutIsNotSent) {
  // Six words against a layout that needs 1 + 2*3 = 7, so neither send path sends anything.
  Send(StationStreamSettings{1, 1}, StationBlockShape{2, 2, 3}, std::vector<uint16_t>(6));
  SendStationRawBlock(link, StationBlockShape{2, 2, 3}, std::vector<uint16_t>(6));
  // With zero channels the layout needs only one word, yet six words still send nothing.
  SendStationRawBlock(link, StationBlockShape{0, 0, 3}, std::vector<uint16_t>(6));
  EXPECT_TRUE(connections.sends.empty());
}

// Answers cut anywhere by the network are joined again (mended: a byte
// left over by one read was dropped, and every later answer of that viewer
// was read out of step).
TEST(StationBlockAck, AnswersSplitAcrossReadsAreJoined_MendedLostHalfAnswer) {
  struct Case {
    const char* name;
    std::vector<std::vector<uint8_t>> reads;
    std::vector<std::string> cells;  // after each read
  };
  // Answers are two-byte little-endian sequence numbers: {0x34, 0x12} is 0x1234 = 4660. A lone
  // byte leaves the cell at its starting "12". Byte by byte, 05 then 01 give 0x0105 = 261, and 06
  // then 01 give 0x0106 = 262.
  const Case cases[] = {
      {"two bytes", {{0x34, 0x12}}, {"4660"}},
      {"unsigned", {{0xFF, 0xFF}}, {"65535"}},
      {"one byte waits for the next", {{0x34}, {0x12}}, {"12", "4660"}},
      {"a third byte starts the next answer", {{0x01, 0x00, 0x07}, {0x00, 0x09}}, {"1", "7"}},
      {"the later of two answers stays", {{0x01, 0x00, 0x02, 0x00}}, {"2"}},
      {"byte by byte", {{0x05}, {0x01}, {0x06}, {0x01}}, {"12", "261", "261", "262"}},
  };
  for (const Case& c : cases) {
    FakeConnections connections(3);
    FakeStationWindow window;
    StationLink link{connections, window};
    // Row 3 belongs to connection index 2; "12" is the earlier value, which must survive any read
    // that completes no answer.
    window.SetGridText(3, kGridColumnAckedBlock, "12");
    // One accumulator per case, passed to every read, so a leftover byte carries over into the
    // next read.
    BlockAckAccumulator pending;
    for (size_t r = 0; r < c.reads.size(); ++r) {
      HandleStationBlockAck(link, 2, pending, c.reads[r].data(), c.reads[r].size());
      EXPECT_EQ(window.Cell(3, kGridColumnAckedBlock), c.cells[r]) << c.name << " read " << r;
    }
    // Only the acked-block cell of that row is ever written.
    EXPECT_EQ(window.grid.size(), 1u) << c.name;
  }
}

// Only whole answers count as a viewer's answer.
TEST(StationBlockAck, GivesTheNumberOfWholeAnswersARead) {
  FakeConnections connections(1);
  FakeStationWindow window;
  StationLink link{connections, window};
  BlockAckAccumulator pending;
  const uint8_t bytes[] = {1, 0, 2, 0, 3};
  EXPECT_EQ(HandleStationBlockAck(link, 0, pending, bytes, 1), 0u);
  // With 1 pending from the first call, the bytes 0, 2, 0 complete the answers 1 and 2; the final
  // 3 waits, so the count is 2.
  EXPECT_EQ(HandleStationBlockAck(link, 0, pending, bytes + 1, 4), 2u);
  // A zero-length read completes nothing.
  EXPECT_EQ(HandleStationBlockAck(link, 0, pending, bytes, 0), 0u);
}

// A viewer that answers nothing while blocks go to it is silent once it has
// owed an answer for the time-out; an answer, or a start or stop of the
// station (the flow paused), clears what it owed.
TEST(StationViewerAnswers, SilentOnlyAfterOwingAnAnswerForTheTimeOutWhileBlocksFlow_MendedViewerSlotsHeldForEver) {
  using namespace std::chrono_literals;
  using Clock = ViewerAnswerWatch::Clock;
  enum class Event { Sent, Answered, Restarted };
  struct Step {
    Clock::duration at;
    Event event;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    Clock::duration checkedAt;
    bool silent;
  };
  // The cases put the time-out at 60 s, counted from the first unanswered block: blocks sent at 0
  // and 30 s are silent at 60 s. After the answer at 50 s, the wait restarts with the block at 55
  // s, so 110 s means 55 s owed and 115 s means 60 s.
  const Case cases[] = {
      {"nothing sent, a long time connected", {}, 3600s, false},
      {"blocks for 59.9 s, no answer", {{0s, Event::Sent}, {59s, Event::Sent}}, 59900ms, false},
      {"blocks for 60 s, no answer", {{0s, Event::Sent}, {30s, Event::Sent}}, 60s, true},
      {"answers keep it alive", {{0s, Event::Sent}, {50s, Event::Answered}, {55s, Event::Sent}}, 110s, false},
      {"owed again after its answer", {{0s, Event::Sent}, {50s, Event::Answered}, {55s, Event::Sent}}, 115s, true},
      {"the stop clears a block owed before", {{0s, Event::Sent}, {10s, Event::Restarted}}, 3600s, false},
      {"after a pause the wait starts with the next block",
       {{0s, Event::Sent}, {10s, Event::Restarted}, {3000s, Event::Sent}},
       3059s,
       false},
  };
  for (const Case& c : cases) {
    // Step times and check times are offsets from the clock's zero time point.
    const Clock::time_point t0{};
    ViewerAnswerWatch watch;
    for (const Step& s : c.steps) {
      if (s.event == Event::Sent) watch.BlockSent(t0 + s.at);
      if (s.event == Event::Answered) watch.Answered();
      if (s.event == Event::Restarted) watch.FlowRestarted();
    }
    EXPECT_EQ(watch.Silent(t0 + c.checkedAt), c.silent) << c.what;
  }
}

}  // namespace
}  // namespace quelvar
