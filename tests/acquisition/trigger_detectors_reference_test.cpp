// The detectors judge whole switch words and scan each threshold algorithm on
// its own; these tests hold them to the plain row-by-row, input-by-input
// rules on many random blocks: the same firing, the same holds and the same
// confirmation runs afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "acquisition/ChannelLayout.h"
#include "acquisition/PrepareStart.h"
#include "acquisition/TriggerDetectors.h"
#include "common/NumberFormat.h"

namespace {

using namespace quelvar;

// ---- The rules as they read, one row and one input at a time ----

bool High(const AppState& s, int32_t r, int32_t in) {
  // Skips the buffer's leading word and offsets rows by HistoryPrefixRows, so a negative r reaches
  // history rows. The switch words follow the analog words, 16 inputs to a word: with Analog_Num
  // 2, input 17 is bit 1 of word 3.
  const uint16_t* base = s.acq.BlockWithPrefix.data() + 1;
  const int64_t index = int64_t{r + s.acq.HistoryPrefixRows} * s.config.NumChn + s.config.Analog_Num + in / 16;
  return ((base[index] >> (in % 16)) & 1) != 0;
}

// True when every row from..to holds the given level; an empty range, from > to, is also true.
bool Held(const AppState& s, int32_t from, int32_t to, int32_t in, bool high) {
  for (int32_t r = from; r <= to; ++r) {
    if (High(s, r, in) != high) return false;
  }
  return true;
}

// Walks row by row and, within a row, input by input. Flags 1 and 2 fire on a high or low level
// held over rows r-3..r. Flags 3 to 5 need four rows of one level followed by four of the other: 3
// rising, 4 falling, 5 either. Once one input fires, Recording blocks later firings, but the hold
// counting of flags 1 and 2 still runs.
bool ReferenceSwitch(AppState& s) {
  const LiveConfig& c = s.config;
  RecordState& rec = s.record;
  auto& hold = s.triggers.SwitchConfirmState;
  const bool history = s.acq.ValidHistorySamples != 0;
  // Rows back to -HistoryPrefixRows exist in the buffer; earlier ones do not.
  const auto available = [&](int32_t from) { return from >= -s.acq.HistoryPrefixRows; };
  bool fired = false;
  for (int32_t r = 0; r < c.NumSamp; ++r) {
    for (int32_t in = 0; in < std::clamp(c.SW_Num, 0, kMaxSwitchInputs); ++in) {
      const int32_t flag = c.SwitchChannelTable[in].SWStartID;
      bool fires = false;
      if (flag == 1 || flag == 2) {
        const bool high = flag == 1;
        // While a hold is active, a matching level renews it to ConfirmTriggerNum and any other
        // level counts it down. The input is then skipped, whether or not it would fire.
        if (c.IDPreventSameAlgorithm && hold[in] > 0) {
          hold[in] = High(s, r, in) == high ? c.ConfirmTriggerNum : hold[in] - 1;
          continue;
        }
        // Rows before 0 may be used only when history samples are valid.
        fires = !rec.Recording && (history || r >= 3) && available(r - 3) && Held(s, r - 3, r, in, high);
      } else if (flag >= 3 && flag <= 5) {
        if (rec.Recording || !(history || r >= 7) || !available(r - 7)) continue;
        const bool rising = Held(s, r - 7, r - 4, in, false) && Held(s, r - 3, r, in, true);
        const bool falling = Held(s, r - 7, r - 4, in, true) && Held(s, r - 3, r, in, false);
        fires = flag == 3 ? rising : flag == 4 ? falling : rising || falling;
      }
      if (!fires) continue;
      const SwitchChannel& input = c.SwitchChannelTable[in];
      rec.Recording = 1;
      rec.TriggerPoint = r;
      rec.TriggerKind = 1;
      rec.TriggerChannel = in;
      rec.TriggerEdge = flag;
      hold[in] = c.ConfirmTriggerNum;
      rec.RecordTime = input.SWRecordTime;
      // The pre-record time gains 3000/ChannelRate, truncated, with a saturating add; at 1000 per
      // second that is 3.
      rec.PreRecordTime = SaturateToInt32(int64_t{input.SWPreRecordTime} + TruncToInt32(3000.0 / c.ChannelRate));
      rec.CompressRecordTime = input.SWCompressRecordTime;
      fired = true;
    }
  }
  return fired;
}

// Scans points in sub-sample order over NumSamp × maxMulti. A point maps to a channel with
// multiplier d through u = (p*d)/maxMulti % d. With maxMulti 4 and d 2, points 0 to 3 give u 0, 0,
// 1, 1. u 0 reads the channel's own word, and any other u reads ExtraSlotFirst + u - 1. A miss
// resets the hit count, and the first algorithm to reach ConfirmTriggerNum hits fires and ends the
// scan.
bool ReferenceThreshold(AppState& s) {
  const LiveConfig& c = s.config;
  RecordState& rec = s.record;
  // While recording, no counts change at all.
  if (rec.Recording) return false;
  const SampleLayout& layout = s.layout;
  // The current block past its leading counter word.
  const uint16_t* block = s.acq.CurrentBlock() + 1;
  const int32_t maxMulti = std::max(layout.MaxMultiFreq, 1);
  for (int64_t p = 0; p < int64_t{c.NumSamp} * maxMulti; ++p) {
    for (int32_t k = 0; k < std::clamp(c.Algorithm_Num, 0, kMaxAlgorithms); ++k) {
      const AlgorithmConfig& a = c.AlgorithmTable[k];
      if (a.Type != 1 && a.Type != 2) continue;
      const int32_t ch = a.Channel[0];
      if (ch < 0 || ch >= layout.Analog_Num) continue;
      const int32_t d = std::max(layout.MultiFreqTable[ch], 1);
      const int64_t u = (p * d) / maxMulti % d;
      const int64_t word = u == 0 ? ch : layout.ExtraSlotFirst[ch] + u - 1;
      const uint16_t x = block[(p / maxMulti) * layout.NumChn + word];
      AlgorithmConfirm& confirm = s.triggers.AlgorithmConfirmState[k];
      if (!(a.Type == 1 ? x > s.triggers.ThresholdCode[k] : x < s.triggers.ThresholdCode[k])) {
        confirm.HitCount = 0;
        continue;
      }
      confirm.HitCount += 1;
      // With ConfirmTriggerNum 0 or 1, the first hit fires.
      if (confirm.HitCount < c.ConfirmTriggerNum) continue;
      rec.Recording = 1;
      rec.TriggerPoint = static_cast<int32_t>(p);
      rec.TriggerKind = 2;
      rec.TriggerChannel = ch;
      rec.TriggerAlgorithm = k;
      confirm.HoldCount = c.ConfirmTriggerNum;
      rec.TriggerEdge = a.Type;
      rec.RecordTime = a.RecordTime;
      rec.PreRecordTime = a.PreRecordTime;
      rec.CompressRecordTime = a.CompressRecordTime;
      return true;
    }
  }
  return false;
}

// ---- Random runs ----

// A small random configuration: channels with rate multipliers, switch
// inputs with every start flag, prepared for a recorder run.
bool RandomRun(std::mt19937& rng, AppState& s) {
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  LiveConfig& c = s.config;
  c.Analog_Num = pick(1, 4);
  // One line per channel, each with one phase.
  c.Total_Line = c.Analog_Num;
  for (auto& line : c.LineTable) line.APhaseNum = 1;
  // Now and then a multiplier past the points whose words a probe caches.
  for (int ch = 0; ch < c.Analog_Num; ++ch) {
    c.AnalogChannelTable[ch].MultiFreq = pick(0, 3) == 0 ? (pick(0, 3) == 0 ? 20 : pick(2, 4)) : 1;
  }
  // Switch flags 0 to 6 include values that neither rule handles.
  c.SW_Num = pick(0, 40);
  for (int in = 0; in < c.SW_Num; ++in) {
    c.SwitchChannelTable[in].SWStartID = pick(0, 6);
    c.SwitchChannelTable[in].SWPreRecordTime = pick(0, 500);
    c.SwitchChannelTable[in].SWRecordTime = pick(0, 500);
  }
  c.NumSamp = pick(8, 40);
  c.MaxBlock = 10;
  c.ChannelRate = 1000.0f;
  c.IDStartBin = 1;
  c.IDPreventSameAlgorithm = pick(0, 1);
  // Zero is included, so a single row or hit can fire.
  c.ConfirmTriggerNum = pick(0, 4);
  ComputeChannelLayout(c, s.layout, 192, true, {});
  const StartReporter quiet{[](const std::string&) {}, [](const std::string&) {},
                            [](const std::string&, const std::string&) {}, [](int, const std::string&) {}};
  // A configuration that PrepareStart refuses ends the run with false.
  if (!PrepareStart(s, true, quiet)) return false;
  c.Algorithm_Num = pick(0, 12);
  for (int k = 0; k < c.Algorithm_Num; ++k) {
    c.AlgorithmTable[k].Type = pick(0, 3);
    // Channels from -1 to Analog_Num reach both out-of-range ends, and types 0 to 3 include ones
    // that are not thresholds.
    c.AlgorithmTable[k].Channel[0] = pick(-1, c.Analog_Num);
    c.AlgorithmTable[k].RecordTime = pick(0, 100);
    s.triggers.ThresholdCode[k] = static_cast<uint16_t>(pick(100, 200));
    s.triggers.AlgorithmConfirmState[k].HitCount = pick(0, 3);
  }
  // About a quarter of the inputs start with a hold of 1 to 4.
  for (int in = 0; in < c.SW_Num; ++in) s.triggers.SwitchConfirmState[in] = pick(0, 3) == 0 ? pick(1, 4) : 0;
  s.acq.ValidHistorySamples = pick(0, 1);
  // About one run in eight starts while already recording.
  s.record.Recording = pick(0, 7) == 0 ? 1 : 0;
  // Switch words that hold their levels for a few rows; samples around the thresholds.
  std::vector<uint16_t>& buffer = s.acq.BlockWithPrefix;
  uint16_t level = 0;
  // Fills the whole buffer, history prefix included, with a level that changes on about one word
  // in six, so switch bits hold over several rows.
  for (size_t i = 1; i < buffer.size(); ++i) {
    if (pick(0, 5) == 0) level = static_cast<uint16_t>(rng());
    buffer[i] = level;
  }
  uint16_t* rows = s.acq.CurrentBlock() + 1;
  // Overwrites the current block's analog words with 50 to 250, around thresholds of 100 to 200;
  // the last (SW_Num+15)/16 words of each row keep their held switch levels.
  for (int r = 0; r < c.NumSamp; ++r) {
    for (int w = 0; w < c.NumChn - (c.SW_Num + 15) / 16; ++w)
      rows[r * c.NumChn + w] = static_cast<uint16_t>(pick(50, 250));
  }
  s.acq.CurrentBlock()[0] = 0;
  return true;
}

// Compares the trigger fields of both record states, the switch holds and each algorithm's hit and
// hold counts.
void ExpectSameOutcome(const AppState& fast, const AppState& plain, int run) {
  const RecordState& a = fast.record;
  const RecordState& b = plain.record;
  EXPECT_EQ(a.Recording, b.Recording) << run;
  EXPECT_EQ(a.TriggerPoint, b.TriggerPoint) << run;
  EXPECT_EQ(a.TriggerKind, b.TriggerKind) << run;
  EXPECT_EQ(a.TriggerChannel, b.TriggerChannel) << run;
  EXPECT_EQ(a.TriggerAlgorithm, b.TriggerAlgorithm) << run;
  EXPECT_EQ(a.TriggerEdge, b.TriggerEdge) << run;
  EXPECT_EQ(a.RecordTime, b.RecordTime) << run;
  EXPECT_EQ(a.PreRecordTime, b.PreRecordTime) << run;
  EXPECT_EQ(fast.triggers.SwitchConfirmState, plain.triggers.SwitchConfirmState) << run;
  for (int k = 0; k < kMaxAlgorithms; ++k) {
    EXPECT_EQ(fast.triggers.AlgorithmConfirmState[k].HitCount, plain.triggers.AlgorithmConfirmState[k].HitCount)
        << run << " algorithm " << k;
    EXPECT_EQ(fast.triggers.AlgorithmConfirmState[k].HoldCount, plain.triggers.AlgorithmConfirmState[k].HoldCount)
        << run << " algorithm " << k;
  }
}

TEST(TriggerDetectorsAgreeWithTheRowByRowRules, SwitchInputs) {
  std::mt19937 rng(7);
  int firings = 0;
  for (int run = 0; run < 3000; ++run) {
    // The same random run twice: one for each way of judging it.
    std::mt19937 again = rng;
    AppState fast, plain;
    // A run that PrepareStart refuses is skipped for both states.
    if (!RandomRun(rng, fast) || !RandomRun(again, plain)) continue;
    const bool a = DetectSwitchTriggers(fast);
    const bool b = ReferenceSwitch(plain);
    ASSERT_EQ(a, b) << run;
    firings += a ? 1 : 0;
    ExpectSameOutcome(fast, plain, run);
    // Stops at the first mismatch, so one bad run does not produce thousands of messages.
    if (HasFailure()) return;
  }
  EXPECT_GT(firings, 300);  // the random blocks reach the firing paths
}

TEST(TriggerDetectorsAgreeWithTheRowByRowRules, Thresholds) {
  std::mt19937 rng(11);
  int firings = 0;
  for (int run = 0; run < 3000; ++run) {
    std::mt19937 again = rng;
    AppState fast, plain;
    if (!RandomRun(rng, fast) || !RandomRun(again, plain)) continue;
    const bool a = DetectThresholdTriggers(fast);
    const bool b = ReferenceThreshold(plain);
    ASSERT_EQ(a, b) << run;
    firings += a ? 1 : 0;
    ExpectSameOutcome(fast, plain, run);
    if (HasFailure()) return;
  }
  // The same floor shows that the random blocks reach threshold firings.
  EXPECT_GT(firings, 300);
}

}  // namespace
