/*
 * Builds derived sets from the blocks of a history record that cover the screen. ScreenSpan picks
 * those whole blocks, SpanReader reads one channel's codes from the interleaved samples, and the
 * column builders turn them into running-sum and lagged-difference codes, divided and clamped into
 * the AD code range. The Propose functions scan the same values to suggest divisors, which
 * DefaultDerivedDef uses for a channel's starting definition. BuildDerivedSet counts the outputs
 * first and refuses an empty or oversized set. It then writes each output's column into a
 * row-major buffer with one word per output, next to a matching channel record.
 */
#include "analysis/DerivedChannels.h"

#include <algorithm>
#include <limits>

#include "platform/GbkText.h"

namespace quelvar {

namespace {

constexpr int32_t kCounterType = 2;
constexpr int32_t kRawType = 3;

// Counter and raw channels start with every output off and divisors of 1.
bool CounterOrRaw(const AnalogChannel& c) { return c.ChnIDDC == kCounterType || c.ChnIDDC == kRawType; }

// The span's codes of one channel read straight from the record; a channel
// the rows do not hold reads as nothing.
class SpanReader {
 public:
  // The start is the row of the span's first block: firstBlock 3 with 1000 samples per block
  // starts at row 3000. An out-of-range channel gets zero rows, so loops bounded by Rows() never
  // call At for it.
  SpanReader(const HistoryRecord& record, const DerivedSpan& span, int32_t channel)
      : record_(record), start_(int64_t{span.firstBlock} * span.numSamp), rows_(span.Rows()), channel_(channel) {
    if (channel < 0 || channel >= record.NumChn) rows_ = 0;
  }
  int64_t Rows() const { return rows_; }
  // Rows are interleaved, one word per channel. With start 3000, NumChn 8 and channel 2, row j = 5
  // reads word (3005 * 8 + 2) = 24042.
  int64_t At(int64_t j) const { return record_.Samples[static_cast<size_t>((start_ + j) * record_.NumChn + channel_)]; }

 private:
  const HistoryRecord& record_;
  int64_t start_;
  int64_t rows_;
  int32_t channel_;
};

// The top is first kept within what a uint16_t holds, then the code is kept within 0..top. With
// full 4095, a code of 5000 gives 4095 and -7 gives 0.
uint16_t Clamped(int64_t code, CodeRange codes) {
  const int64_t top = std::clamp<int64_t>(codes.full, 0, std::numeric_limits<uint16_t>::max());
  return static_cast<uint16_t>(std::clamp<int64_t>(code, 0, top));
}

// S_j - S_j / (j + 1), or S_j, for every row: the sum of the codes about the
// zero code in 64 bits (65535 x 2^31 rows stays far below 2^63).
template <typename Each>
void RunningSums(const SpanReader& x, int32_t zero, Each each) {
  // S_j includes row j, so the callback for row 0 already sees that row's deviation from the zero
  // code.
  int64_t sum = 0;
  for (int64_t j = 0; j < x.Rows(); ++j) {
    sum += x.At(j) - zero;
    each(j, sum);
  }
}

}  // namespace

std::string DerivedText(std::string_view text) {
  // The record's name and unit fields are GBK: what counts is the bytes there.
  return platform::CutToGbkBytes(text, kDerivedTextBytes);
}

DerivedSpan ScreenSpan(const HistoryRecord& record, int32_t xPosition, int32_t displayWidth) {
  DerivedSpan span;
  span.numSamp = record.NumSamp;
  // These cases return an all-zero span, so its numSamp is 0 as well and Rows() is 0.
  if (record.NumSamp <= 0 || record.BlockCount <= 0 || record.NumChn <= 0) return {};
  // Blocks the samples really hold, whatever the header says.
  const int64_t held = static_cast<int64_t>(record.Samples.size()) / record.NumChn / record.NumSamp;
  const auto blocks = static_cast<int32_t>(std::min<int64_t>(record.BlockCount, held));
  if (blocks <= 0) return {};
  // A negative position counts as 0, and a width below 1 counts as one column.
  const int64_t x0 = std::max(xPosition, 0);
  const int64_t x1 = x0 + std::max(displayWidth, 1) - 1;
  // Positions past the held blocks fall back to the last block. With 1000 samples per block, x
  // 2500 and width 1200 give x0 2500 and x1 3699, so blocks 2 and 3: first 2, blocks 2.
  const auto first = static_cast<int32_t>(std::min<int64_t>(x0 / record.NumSamp, blocks - 1));
  const auto last = static_cast<int32_t>(std::min<int64_t>(x1 / record.NumSamp, blocks - 1));
  span.firstBlock = first;
  span.blocks = last - first + 1;
  return span;
}

int32_t ProposeDivisor(int64_t vmin, int64_t vmax, CodeRange codes) {
  const int64_t zero = codes.zero;
  const int64_t below = std::max<int64_t>(zero, 1);
  const int64_t above = std::max<int64_t>(int64_t{codes.full} - zero, 1);
  // With zero 2048 and full 4095 (below 2048, above 2047), vmin -5000 gives 7047 / 2048 + 1 = 4.
  // vmax 3000 gives 3000 / 2047 + 1 = 2, so the divisor is 4. A vmin above zero truncates to 0 +
  // 1.
  const int64_t d = std::max({(zero - vmin - 1) / below + 1, vmax / above + 1, int64_t{1}});
  // Capped so that the narrowing cast cannot wrap.
  return static_cast<int32_t>(std::min<int64_t>(d, std::numeric_limits<int32_t>::max()));
}

int32_t ProposeIntegralDivisor(const HistoryRecord& record, const DerivedSpan& span, int32_t channel, CodeRange codes) {
  const SpanReader x(record, span, channel);
  if (x.Rows() == 0) return 1;
  int64_t vmin = std::numeric_limits<int64_t>::max();
  int64_t vmax = std::numeric_limits<int64_t>::min();
  RunningSums(x, codes.zero, [&](int64_t j, int64_t s) {
    // The same value IntegralColumn writes with remove mean on. With zero 2048 and codes 2050,
    // 2052: S_0 = 2 gives 2 - 2 = 0, and S_1 = 6 gives 6 - 3 = 3.
    const int64_t v = s - s / (j + 1);
    vmin = std::min(vmin, v);
    vmax = std::max(vmax, v);
  });
  return ProposeDivisor(vmin, vmax, codes);
}

int32_t ProposeDifferenceDivisor(const HistoryRecord& record, const DerivedSpan& span, int32_t channel, int32_t lag,
                                 CodeRange codes) {
  const SpanReader x(record, span, channel);
  lag = std::max(lag, 1);
  // At least lag + 1 rows are needed for one difference.
  if (x.Rows() <= lag) return 1;
  int64_t vmin = std::numeric_limits<int64_t>::max();
  int64_t vmax = std::numeric_limits<int64_t>::min();
  for (int64_t j = lag; j < x.Rows(); ++j) {
    const int64_t d = x.At(j) - x.At(j - lag);
    vmin = std::min(vmin, d);
    vmax = std::max(vmax, d);
  }
  return ProposeDivisor(vmin, vmax, codes);
}

DerivedChannelDef DefaultDerivedDef(const HistoryRecord& record, const DerivedSpan& span, int32_t channel,
                                    const AnalogChannel& source, CodeRange codes) {
  DerivedChannelDef d;
  const bool plain = !CounterOrRaw(source);
  d.SourceUsed = plain ? 1 : 0;
  d.SourceName = DerivedText(source.ChnName);
  d.SourceUnit = DerivedText(source.ChnUnits);
  d.SourceA = source.ChnCoeA;
  d.SourceB = source.ChnCoeB;
  d.IntegralDivisor = plain ? ProposeIntegralDivisor(record, span, channel, codes) : 1;
  d.IntegralName = DerivedText("积分" + source.ChnName);
  d.IntegralUnit = d.SourceUnit;
  // One code step of the divided output stands for divisor source codes, so B grows by the
  // divisor: divisor 4 with B 0.5 gives 2.0.
  d.IntegralB = static_cast<float>(d.IntegralDivisor * double{source.ChnCoeB});
  // The lag is the definition's default order, read after d was built.
  d.DifferenceDivisor = plain ? ProposeDifferenceDivisor(record, span, channel, d.DifferenceOrder, codes) : 1;
  d.DifferenceName = DerivedText("差分" + source.ChnName);
  d.DifferenceUnit = d.SourceUnit;
  d.DifferenceB = static_cast<float>(d.DifferenceDivisor * double{source.ChnCoeB});
  return d;
}

std::vector<uint16_t> IntegralColumn(const HistoryRecord& record, const DerivedSpan& span, int32_t channel,
                                     int32_t divisor, bool removeMean, CodeRange codes) {
  const SpanReader x(record, span, channel);
  const int64_t div = std::max(divisor, 1);
  // Sized from the span even when the reader has no rows, so a bad channel gives a column of the
  // clamped zero code.
  std::vector<uint16_t> out(static_cast<size_t>(std::max<int64_t>(span.Rows(), 0)), Clamped(codes.zero, codes));
  RunningSums(x, codes.zero, [&](int64_t j, int64_t s) {
    // "Remove mean" takes S_j / (j + 1) off the running sum, as the set has
    // always been built.
    const int64_t v = removeMean ? s - s / (j + 1) : s;
    // The division truncates toward zero: v = -7 with div 4 gives zero - 1.
    out[static_cast<size_t>(j)] = Clamped(codes.zero + v / div, codes);
  });
  return out;
}

std::vector<uint16_t> DifferenceColumn(const HistoryRecord& record, const DerivedSpan& span, int32_t channel,
                                       int32_t lag, int32_t divisor, CodeRange codes) {
  const SpanReader x(record, span, channel);
  const int64_t div = std::max(divisor, 1);
  lag = std::max(lag, 1);
  std::vector<uint16_t> out(static_cast<size_t>(std::max<int64_t>(span.Rows(), 0)), Clamped(codes.zero, codes));
  // The first lag rows have no earlier row and stay at the zero code.
  for (int64_t j = lag; j < x.Rows(); ++j)
    out[static_cast<size_t>(j)] = Clamped(codes.zero + (x.At(j) - x.At(j - lag)) / div, codes);
  return out;
}

DerivedCounts CountDerivedOutputs(const std::vector<DerivedChannelDef>& defs) {
  DerivedCounts n;
  for (const DerivedChannelDef& d : defs) {
    // Each set flag is one output. A channel with any output adds one page.
    const int32_t used = (d.SourceUsed != 0) + (d.IntegralUsed != 0) + (d.DifferenceUsed != 0);
    n.outputs += used;
    n.pages += used > 0 ? 1 : 0;
  }
  return n;
}

DerivedBuildResult BuildDerivedSet(const HistoryRecord& record, const DerivedSpan& span,
                                   const std::vector<DerivedChannelDef>& defs,
                                   const std::vector<AnalogChannel>& sources, CodeRange codes, DerivedSet& out) {
  // Definitions past the shown analog channels or the source records are ignored.
  const size_t channels = std::min(
      {defs.size(), sources.size(), static_cast<size_t>(std::max(std::min(record.AnalogCount, record.NumChn), 0))});
  const std::vector<DerivedChannelDef> used(defs.begin(), defs.begin() + static_cast<std::ptrdiff_t>(channels));
  const DerivedCounts n = CountDerivedOutputs(used);
  // Both refusals come before any allocation, and out stays untouched.
  if (n.outputs == 0) return DerivedBuildResult::NoOutputs;
  if (n.outputs > kDerivedMaxOutputs) return DerivedBuildResult::TooManyOutputs;

  const auto rows = static_cast<size_t>(std::max<int64_t>(span.Rows(), 0));
  const auto width = static_cast<size_t>(n.outputs);
  DerivedSet set;
  // Row j holds its outputs at j * width .. j * width + width - 1.
  set.samples.assign(rows * width, 0);
  set.pages = n.pages;
  int32_t page = 0;
  for (size_t c = 0; c < channels; ++c) {
    const DerivedChannelDef& d = used[c];
    const auto ch = static_cast<int32_t>(c);
    auto add = [&](const std::string& name, const std::string& unit, float a, float b,
                   const std::vector<uint16_t>& column) {
      // k is the next output's index, which is both its column in a row and its group number.
      const size_t k = set.channels.size();
      AnalogChannel out = sources[c];
      out.ChnName = DerivedText(name);
      out.ChnUnits = DerivedText(unit);
      out.ChnCoeA = a;
      out.ChnCoeB = b;
      out.ChnGroupNo = static_cast<int32_t>(k);
      out.ChnPageNo = page;
      set.channels.push_back(std::move(out));
      // The column has exactly rows entries, since each builder sizes it from span.Rows().
      for (size_t j = 0; j < rows; ++j) set.samples[j * width + k] = column[j];
    };
    if (d.SourceUsed != 0) {
      const SpanReader x(record, span, ch);
      std::vector<uint16_t> column(rows, 0);
      // The source output copies the codes as they are, without clamping.
      for (int64_t j = 0; j < x.Rows(); ++j) column[static_cast<size_t>(j)] = static_cast<uint16_t>(x.At(j));
      add(d.SourceName, d.SourceUnit, d.SourceA, d.SourceB, column);
    }
    if (d.IntegralUsed != 0)
      add(d.IntegralName, d.IntegralUnit, d.IntegralA, d.IntegralB,
          IntegralColumn(record, span, ch, d.IntegralDivisor, d.IntegralRemoveMean == 1, codes));
    if (d.DifferenceUsed != 0)
      add(d.DifferenceName, d.DifferenceUnit, d.DifferenceA, d.DifferenceB,
          DifferenceColumn(record, span, ch, d.DifferenceOrder, d.DifferenceDivisor, codes));
    // Pages advance only for channels with an output, so the page numbers stay consecutive.
    if (d.SourceUsed != 0 || d.IntegralUsed != 0 || d.DifferenceUsed != 0) ++page;
  }
  // out is replaced only after a complete build.
  out = std::move(set);
  return DerivedBuildResult::Built;
}

}  // namespace quelvar
