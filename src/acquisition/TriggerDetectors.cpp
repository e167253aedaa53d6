#include "acquisition/TriggerDetectors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>

#include "acquisition/AlgorithmPreparation.h"
#include "common/NumberFormat.h"

namespace quelvar {

namespace {

constexpr int32_t kLevelRows = 4;  // a level must hold four rows
constexpr int32_t kEdgeRows = 8;   // four rows before an edge and four after

// The switch level of input s in block row r (r < 0 reaches into the prefix).
class SwitchRows {
 public:
  explicit SwitchRows(AppState& state)
      : base_(state.acq.BlockWithPrefix.data() + 1),
        words_(state.config.NumChn),
        prefix_(state.acq.HistoryPrefixRows),
        analog_(state.config.Analog_Num) {}

  bool High(int32_t r, int32_t s) const {
    const int64_t index = int64_t{r + prefix_} * words_ + analog_ + s / 16;
    return ((base_[index] >> (s % 16)) & 1) != 0;
  }
  // Whether rows from..to (block rows) lie inside the buffer.
  bool Available(int32_t from) const { return from >= -prefix_; }

  // All rows from..to at the given level.
  bool Held(int32_t from, int32_t to, int32_t s, bool high) const {
    for (int32_t r = from; r <= to; ++r) {
      if (High(r, s) != high) return false;
    }
    return true;
  }

 private:
  const uint16_t* base_;
  int32_t words_;
  int32_t prefix_;
  int32_t analog_;
};

}  // namespace

int32_t SwitchLookBackRows(const LiveConfig& live) {
  int32_t rows = 0;
  for (int s = 0; s < std::clamp(live.SW_Num, 0, kMaxSwitchInputs); ++s) {
    const int32_t flag = live.SwitchChannelTable[s].SWStartID;
    if (flag == 1 || flag == 2) rows = std::max(rows, kLevelRows);
    if (flag >= 3 && flag <= 5) rows = std::max(rows, kEdgeRows);
  }
  return rows;
}

namespace {

// Which inputs of one switch word test what.
struct SwitchWordArming {
  uint16_t high = 0;     // level high held four rows (1)
  uint16_t low = 0;      // level low held four rows (2)
  uint16_t rising = 0;   // four rows low, then four high (3, 5)
  uint16_t falling = 0;  // four rows high, then four low (4, 5)
  uint16_t level() const { return static_cast<uint16_t>(high | low); }
};

// The AND and the OR of one switch word over block rows from..to.
struct WordSpan {
  uint16_t all = 0xFFFF, any = 0;
};

}  // namespace

// The tests run on whole switch words: an input's four-row window is the AND
// (all high) or the OR (any high) of its word over those rows, so sixteen
// inputs are judged at once. Only the first firing of a block counts (a record
// starts there); the holds of level inputs still follow every row.
bool DetectSwitchTriggers(AppState& state) {
  const LiveConfig& c = state.config;
  RecordState& rec = state.record;
  auto& hold = state.triggers.SwitchConfirmState;
  const int32_t switches = std::clamp(c.SW_Num, 0, kMaxSwitchInputs);
  const int32_t wordCount = (switches + 15) / 16;
  std::array<SwitchWordArming, (kMaxSwitchInputs + 15) / 16> arming{};
  std::array<uint16_t, (kMaxSwitchInputs + 15) / 16> held{};  // level inputs under their hold
  bool anyArmed = false;
  for (int32_t s = 0; s < switches; ++s) {
    const int32_t flag = c.SwitchChannelTable[s].SWStartID;
    const auto bit = static_cast<uint16_t>(1u << (s % 16));
    SwitchWordArming& a = arming[static_cast<size_t>(s / 16)];
    if (flag == 1) a.high |= bit;
    if (flag == 2) a.low |= bit;
    if (flag == 3 || flag == 5) a.rising |= bit;
    if (flag == 4 || flag == 5) a.falling |= bit;
    anyArmed = anyArmed || (flag >= 1 && flag <= 5);
    if ((flag == 1 || flag == 2) && c.IDPreventSameAlgorithm && hold[static_cast<size_t>(s)] > 0) {
      held[static_cast<size_t>(s / 16)] |= bit;
    }
  }
  if (!anyArmed) return false;

  const uint16_t* base = state.acq.BlockWithPrefix.data() + 1;
  const int64_t words = c.NumChn;
  const int32_t prefix = state.acq.HistoryPrefixRows;
  const int32_t analog = c.Analog_Num;
  const bool history = state.acq.ValidHistorySamples != 0;
  const auto word = [&](int32_t r, int32_t w) { return base[int64_t{r + prefix} * words + analog + w]; };
  const auto span = [&](int32_t from, int32_t to, int32_t w) {
    WordSpan out;
    for (int32_t r = from; r <= to; ++r) {
      const uint16_t v = word(r, w);
      out.all &= v;
      out.any |= v;
    }
    return out;
  };

  bool fired = false;
  for (int32_t r = 0; r < c.NumSamp; ++r) {
    // Rows before the buffer are never read: the prefix covers the look-back.
    const bool levelRows = (history || r >= kLevelRows - 1) && r - (kLevelRows - 1) >= -prefix;
    const bool edgeRows = (history || r >= kEdgeRows - 1) && r - (kEdgeRows - 1) >= -prefix;
    for (int32_t w = 0; w < wordCount; ++w) {
      const SwitchWordArming& a = arming[static_cast<size_t>(w)];
      uint16_t& heldHere = held[static_cast<size_t>(w)];
      const uint16_t skipped = heldHere;  // a held input is only followed this row
      for (uint16_t bits = heldHere; bits != 0; bits = static_cast<uint16_t>(bits & (bits - 1))) {
        const int bit = std::countr_zero(bits);
        const int32_t s = w * 16 + bit;
        const bool high = (a.high >> bit) & 1;
        int32_t& h = hold[static_cast<size_t>(s)];
        h = (((word(r, w) >> bit) & 1) != 0) == high ? c.ConfirmTriggerNum : h - 1;
        if (h <= 0) heldHere = static_cast<uint16_t>(heldHere & ~(1u << bit));
      }
      if (rec.Recording) continue;
      uint16_t fires = 0;
      if (levelRows && (a.level() & ~skipped) != 0) {
        const WordSpan last = span(r - (kLevelRows - 1), r, w);
        fires |= static_cast<uint16_t>((a.high & last.all) | (a.low & ~last.any));
      }
      if (edgeRows && (a.rising | a.falling) != 0) {
        const WordSpan before = span(r - (kEdgeRows - 1), r - kLevelRows, w);
        const WordSpan after = span(r - (kLevelRows - 1), r, w);
        fires |= static_cast<uint16_t>((a.rising & ~before.any & after.all) | (a.falling & before.all & ~after.any));
      }
      fires = static_cast<uint16_t>(fires & ~skipped);
      if (fires == 0) continue;
      const int32_t s = w * 16 + std::countr_zero(fires);
      const SwitchChannel& input = c.SwitchChannelTable[s];
      rec.Recording = 1;
      rec.TriggerPoint = r;
      rec.TriggerKind = 1;
      rec.TriggerChannel = s;
      rec.TriggerEdge = input.SWStartID;
      hold[static_cast<size_t>(s)] = c.ConfirmTriggerNum;
      if ((input.SWStartID == 1 || input.SWStartID == 2) && c.IDPreventSameAlgorithm && c.ConfirmTriggerNum > 0) {
        heldHere = static_cast<uint16_t>(heldHere | (1u << (s % 16)));
      }
      rec.RecordTime = input.SWRecordTime;
      // Three rows more: the trigger point moves back to the first row of the new state.
      // Summed in 64 bits: a typed time near the 32-bit limit must not wrap.
      rec.PreRecordTime = SaturateToInt32(int64_t{input.SWPreRecordTime} + TruncToInt32(3000.0 / c.ChannelRate));
      rec.CompressRecordTime = input.SWCompressRecordTime;
      fired = true;
    }
  }
  return fired;
}

namespace {

// Display points of a row whose words a probe keeps at hand; later ones (a
// rate multiplier this high is rare) are worked out when read.
constexpr int32_t kCachedPointWords = 16;

// Where one threshold algorithm reads its samples, and its test. Held on the
// stack: the per-block path allocates nothing.
struct ThresholdProbe {
  int32_t k = 0;
  bool above = true;  // hits on codes above the threshold (type 1 on a rising conversion), else below it
  uint16_t code = 0;
  int32_t channel = 0, multi = 1, extraFirst = 0;
  std::array<int32_t, kCachedPointWords> cachedWords{};  // by the point's place in its row

  // The word of the point at place j (0 .. maxMulti - 1) of a row.
  int32_t WordOf(int32_t j, int32_t maxMulti) const {
    if (j < kCachedPointWords) return cachedWords[static_cast<size_t>(j)];
    const auto u = static_cast<int32_t>(int64_t{j} * multi / maxMulti % multi);
    return u == 0 ? channel : extraFirst + u - 1;
  }
};

}  // namespace

// Each algorithm is scanned on its own: its run of hits is carried from point
// to point, so the earliest firing (the lowest algorithm within a point) is
// found without visiting every algorithm at every point. Once one fires, the
// runs of the others are set to where the point-by-point order leaves them.
bool DetectThresholdTriggers(AppState& state) {
  const LiveConfig& c = state.config;
  RecordState& rec = state.record;
  if (rec.Recording) return false;
  FollowColdJunction(state);
  const SampleLayout& layout = state.layout;
  const uint16_t* block = state.acq.CurrentBlock() + 1;
  const int32_t maxMulti = std::max(layout.MaxMultiFreq, 1);
  const int64_t points = int64_t{c.NumSamp} * maxMulti;
  const int32_t algorithms = std::clamp(c.Algorithm_Num, 0, kMaxAlgorithms);
  const int64_t rowWords = layout.NumChn;
  const int64_t confirmNeeded = c.ConfirmTriggerNum;

  std::array<ThresholdProbe, kMaxAlgorithms> probeTable;
  size_t probeCount = 0;
  for (int32_t k = 0; k < algorithms; ++k) {
    const AlgorithmConfig& a = c.AlgorithmTable[k];
    if (a.Type != 1 && a.Type != 2) continue;
    if (state.plan.LeftOut[static_cast<size_t>(k)]) continue;  // a value it reads was refused at load
    const int32_t ch = a.Channel[0];
    if (ch < 0 || ch >= layout.Analog_Num) continue;  // a channel that is not there is never tested
    ThresholdProbe& probe = probeTable[probeCount++];
    probe.k = k;
    // On a falling conversion a peak above the set point is a code below the threshold.
    probe.above = (a.Type == 1) != state.triggers.ThresholdMirrored[k];
    probe.code = state.triggers.ThresholdCode[k];
    probe.channel = ch;
    probe.multi = std::max(layout.MultiFreqTable[ch], 1);
    probe.extraFirst = layout.ExtraSlotFirst[ch];
    for (int32_t j = 0; j < std::min(maxMulti, kCachedPointWords); ++j) {
      const auto u = static_cast<int32_t>(int64_t{j} * probe.multi / maxMulti % probe.multi);
      probe.cachedWords[static_cast<size_t>(j)] = u == 0 ? ch : probe.extraFirst + u - 1;
    }
  }
  const std::span<const ThresholdProbe> probes(probeTable.data(), probeCount);
  const auto sample = [&](const ThresholdProbe& probe, int64_t p) {
    return block[(p / maxMulti) * rowWords + probe.WordOf(static_cast<int32_t>(p % maxMulti), maxMulti)];
  };
  const auto hit = [&](const ThresholdProbe& probe, int64_t p) {
    const uint16_t x = sample(probe, p);
    return probe.above ? x > probe.code : x < probe.code;
  };

  // The earliest (point, algorithm) that fires; a later algorithm only wins
  // at an earlier point.
  int64_t firePoint = points;
  const ThresholdProbe* fireProbe = nullptr;
  std::array<int64_t, kMaxAlgorithms> runs{};
  for (size_t i = 0; i < probes.size(); ++i) {
    const ThresholdProbe& probe = probes[i];
    int64_t run = state.triggers.AlgorithmConfirmState[probe.k].HitCount;
    for (int64_t p = 0; p < firePoint; ++p) {
      if (!hit(probe, p)) {
        run = 0;
        continue;
      }
      if (++run >= confirmNeeded) {
        firePoint = p;
        fireProbe = &probe;
        break;
      }
    }
    runs[i] = run;
  }
  if (fireProbe == nullptr) {
    for (size_t i = 0; i < probes.size(); ++i) {
      state.triggers.AlgorithmConfirmState[probes[i].k].HitCount = static_cast<int32_t>(runs[i]);
    }
    return false;
  }
  // The runs as the point-by-point order leaves them: through the firing
  // point for the algorithms up to the one that fired, one point short of it
  // for those after.
  for (const ThresholdProbe& probe : probes) {
    const int64_t last = probe.k <= fireProbe->k ? firePoint : firePoint - 1;
    int64_t run = 0;
    int64_t p = last;
    while (p >= 0 && hit(probe, p)) {
      ++run;
      --p;
    }
    if (p < 0) run += state.triggers.AlgorithmConfirmState[probe.k].HitCount;
    state.triggers.AlgorithmConfirmState[probe.k].HitCount = static_cast<int32_t>(run);
  }
  const AlgorithmConfig& a = c.AlgorithmTable[fireProbe->k];
  AlgorithmConfirm& confirm = state.triggers.AlgorithmConfirmState[fireProbe->k];
  rec.Recording = 1;
  rec.TriggerPoint = static_cast<int32_t>(firePoint);
  rec.TriggerKind = 2;
  rec.TriggerChannel = a.Channel[0];
  rec.TriggerAlgorithm = fireProbe->k;
  confirm.HoldCount = c.ConfirmTriggerNum;
  rec.TriggerEdge = a.Type;
  rec.RecordTime = a.RecordTime;
  rec.PreRecordTime = a.PreRecordTime;
  rec.CompressRecordTime = a.CompressRecordTime;
  return true;
}

}  // namespace quelvar
