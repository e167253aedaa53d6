// The live ring while a record's compressed tail fills a block, as every
// reader sees it: the block being filled ends the display with its filled
// rows only, and each point is read at the time of the samples it stands for.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "MarkDataForTest.h"
#include "common/RingDisplay.h"
#include "units/ChannelValues.h"
#include "units/DisplayReading.h"
#include "view/MarkPoints.h"
#include "view/MarkReadout.h"
#include "view/TextTable.h"

namespace {

using namespace quelvar;

// A ring of 10 blocks of 20 rows, one DC channel at 1000 rows a second. A
// manual record triggered at row 5 of block 8 kept blocks 8, 9 and 0
// uncompressed; its tail, 4 samples a row (5 rows an acquired block), filled
// blocks 1 and 2 and the first 10 rows of block 3, the write block. Rows 10 to
// 19 of block 3 still hold the oldest samples, older than block 4's.
//
// Every row's code is 1000 + the sample it stands for, counted from block
// 4's first row: the raw rows their own sample, a compressed row the middle
// of its 4. So a reader that times a point right reads code 1000 + its time
// index.
constexpr int32_t kRows = 20, kBlocks = 10, kRatio = 4, kWriteBlock = 3, kFilled = 10;
constexpr int32_t kTailStart = 1, kTriggerBlock = 8, kTriggerRow = 5;
constexpr int64_t kRawPoints = 7 * kRows;             // blocks 4..9 and 0
constexpr int64_t kShown = 9 * kRows + kFilled;       // all but block 3's unfilled rows
constexpr int64_t kOrigin = 4 * kRows + kTriggerRow;  // block 8 is the fifth shown

int64_t SampleOfRow(int32_t row) {
  const int32_t block = row / kRows, r = row % kRows;
  if (block == kWriteBlock && r >= kFilled) return r - kRows;  // just before block 4
  const int32_t shown = (block - (kWriteBlock + 1) + kBlocks) % kBlocks;
  if (shown < 7) return int64_t{shown} * kRows + r;
  const int64_t compressedRow = int64_t{shown - 7} * kRows + r;
  return kRawPoints + compressedRow * kRatio + kRatio / 2;
}

struct TailRing : test::MarkData {
  TailRing()
      : MarkData({1}, kRows * kBlocks, 0,
                 [](int32_t row, int32_t) { return static_cast<uint16_t>(1000 + SampleOfRow(row)); }) {
    config.NumSamp = kRows;
    config.CompressRatio = kRatio;
    display.DispBlocks = kBlocks;
    display.DispRows = kRows * kBlocks;
    display.DataSourceMode = 1;
    display.SelectFault = 0;
    layout.MaxChannelRate = 1000.0f;
    AcquisitionState a;
    a.RingBlocks = kBlocks;
    a.RingWriteBlock = kWriteBlock;
    a.RingCompressing = 1;
    a.RingCompressStart = kTailStart;
    RecordState r;
    r.ViewBlock = kTriggerBlock;
    r.ViewPoint = kTriggerRow;
    r.CompressCarry = kFilled;
    ShowRingFromItsOldestBlock(display, config, a, r);
  }
  // The sample display point p stands for, as the data say.
  int64_t Stored(int64_t p) {
    uint16_t code = 0;
    EXPECT_TRUE(ReadDisplayWord(display, LocatePoint(display, layout, kRows, 0, p), code)) << p;
    return int64_t{code} - 1000;
  }
};

TEST(CompressedTailBeingFilled, TheDisplayEndsWithTheFilledRowsAfterTheWholeTailBlocks) {
  TailRing t;
  EXPECT_EQ(t.display.DispFirstBlock, kWriteBlock + 1);
  EXPECT_EQ(t.display.DispPoints, kShown);
  EXPECT_EQ(t.display.DispRows, kRows * kBlocks);
  EXPECT_EQ(CompressedStartPoint(t.display, kRows, 1), kRawPoints);
  EXPECT_EQ(TimeOriginPoint(t.display, kRows, 1), kOrigin);
  // The filled rows are the last points, in order, after the whole blocks.
  for (int64_t p = kRawPoints; p < kShown; ++p) {
    EXPECT_EQ(t.Stored(p), kRawPoints + (p - kRawPoints) * kRatio + kRatio / 2) << p;
  }
  // A point before the first (a screen wider than the data) is one of the
  // oldest samples, never a compressed one.
  EXPECT_EQ(t.Stored(-1), -1);
  EXPECT_EQ(t.Stored(-10), -10);
}

// Mended: the block being filled was the display's first, so its compressed
// rows were drawn, marked and copied at the ring's start as raw samples
// ("-5670.00 ... -5659.20 ms" for the newest seconds).
TEST(CompressedTailBeingFilled, MendedNoReaderTimesACompressedPointAsARawOne) {
  TailRing t;
  const int64_t start = CompressedStartPoint(t.display, kRows, 1);
  for (int64_t p = 0; p < kShown; ++p) {
    const int64_t sample = t.Stored(p);
    // The time every reader takes.
    EXPECT_EQ(SamplePositionOfPoint(t.display, start, p), sample) << p;
    // Marks: the time and the samples they read.
    const MarkPoint m = MapMarkPoint(t.display, kRows, 1, p);
    EXPECT_EQ(m.TimeIndex, sample) << p;
    EXPECT_EQ(m.Origin, kOrigin) << p;
    EXPECT_EQ(m.InCompressedPart, p >= kRawPoints) << p;
    EXPECT_EQ(t.Value(m.BufferPoint, 0, kMarkHexCode), [&] {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(1000 + sample));
      return std::string(hex);
    }()) << p;
    // Values of a point, as the grid and the analyses take them.
    ChannelValueSource values{t.config, t.torque, t.display, t.layout};
    EXPECT_EQ(RawSampleAtPoint(values, p, 0), 1000 + sample) << p;
  }
}

TEST(CompressedTailBeingFilled, TheTextTableListsTheTailAtTheEndAtItsOwnTimes) {
  TailRing t;
  // The view as the paint leaves it: as wide as the whole ring, so it starts
  // before the first point.
  t.view.XPosition = static_cast<int32_t>(kShown) - kRows * kBlocks;
  t.view.DisplayWidth = kRows * kBlocks;
  t.view.DrawnChannels[0] = 0;
  t.view.DrawnAnalogCount = 1;
  TextTableSource source{{t.config, t.torque, t.display, t.layout}, t.view, t.oscil};
  const std::string text = TextTableText(source, {GridMode::Hex, false});
  std::vector<std::string> rows;
  for (size_t at = text.find("\r\n"); at != std::string::npos;) {
    const size_t next = text.find("\r\n", at + 2);
    rows.push_back(text.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2));
    at = next;
  }
  rows.erase(rows.begin());  // the units row
  ASSERT_EQ(static_cast<int64_t>(rows.size()), kShown);
  for (int64_t p = 0; p < kShown; ++p) {
    const std::string& row = rows[static_cast<size_t>(p)];
    const double ms = std::stod(row.substr(0, row.find('\t')));
    const std::string code = row.substr(row.rfind('\t') + 1);
    const int64_t sample = std::stoll(code) - 1000;
    EXPECT_DOUBLE_EQ(ms, static_cast<double>(sample - kOrigin)) << row;
  }
}

TEST(CompressedTailBeingFilled, MarksAcrossTheBoundaryCountTheSamplesBetweenThem) {
  TailRing t;
  ViewOptions options;
  options.ScaleOut = false;
  const MarkPlot plot = MarkPlotOf(options, ScaleLabelMetrics{}, 504, 204);
  WaveViewState view;
  view.XPosition = 0;
  view.DisplayWidth = static_cast<int32_t>(kShown);
  const MarkReadoutInput input{&t.display, kRows, 1, 1000.0f};
  struct Case {
    int32_t mark1, mark2;  // 1-based screen points
    const char* readout;
  } cases[] = {
      // The last raw point (139) and the last filled one (189, sample 338).
      {140, 190, "两标线时差△T=199ms (199点);△f=5.03Hz"},
      // Both in the block being filled: 4 samples a point.
      {181, 190, "两标线时差△T=36ms (36点);△f=27.78Hz"},
      // Both raw.
      {1, 140, "两标线时差△T=139ms (139点);△f=7.19Hz"},
  };
  for (const Case& c : cases) {
    view.Mark1X = c.mark1;
    view.Mark2X = c.mark2;
    EXPECT_EQ(MarkReadoutText(view, plot, input), c.readout) << c.mark1 << ".." << c.mark2;
  }
}

}  // namespace
