// The offline filter's settings and edit rules, the range of a pass, the
// writable view of the shown data and the response picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/FilterPass.h"
#include "analysis/FilterResponsePlot.h"
#include "analysis/FilterSettings.h"
#include "platform/MemoryRegistry.h"
#include "platform/RecordingCanvas.h"
#include "platform/RegistryKey.h"

namespace {

using namespace quelvar;

// kApp is the name handed to ReadFilterSetting and WriteFilterSetting, while kKey is the path the
// tests open directly through RegistryKey. A value planted under kKey only shows up in
// ReadFilterSetting(registry, kApp) if both name the same place, and every planted-value case
// relies on that.
constexpr const char* kApp = "QuelvarTorque";
constexpr const char* kKey = "\\SOFTWARE\\QuelvarTorque\\FilterSetting";

// A fresh MemoryRegistry holds nothing, so the first read can only give the defaults. The write
// and read-back then check that each field survives, and the direct reads through RegistryKey show
// that the order is stored as an integer.
TEST(FilterSettings, DefaultsWhenNothingIsStoredAndARoundTripKeepsEveryValue) {
  platform::MemoryRegistry registry;
  const FilterSetting d = ReadFilterSetting(registry, kApp);
  EXPECT_EQ(d.FilterType, 0);
  EXPECT_EQ(d.FilterChnType, 0);
  EXPECT_EQ(d.FilterTimeType, 0);
  EXPECT_EQ(d.LowPassType, 0);
  EXPECT_EQ(d.LowPassOrder, 10);
  EXPECT_EQ(d.LowPassWindowType, 4);
  EXPECT_FLOAT_EQ(d.LowPassFrq, 10.0f);
  EXPECT_DOUBLE_EQ(d.IIRCoeA, 0.95);

  // The braces follow the field order FilterType, FilterChnType, FilterTimeType, LowPassType,
  // LowPassOrder, LowPassWindowType, LowPassFrq, IIRCoeA, as the checks after the read-back bear
  // out.
  const FilterSetting s{1, 2, 2, 1, 1024, 2, 123.25f, 0.125};
  WriteFilterSetting(registry, kApp, s);
  const platform::RegistryKey key(registry, kKey);
  EXPECT_EQ(key.ReadInteger("LowPassOrder"), 1024);
  // 123.25 is exact in both float and double, so the stored real can be compared with EXPECT_EQ
  // and no tolerance.
  EXPECT_EQ(key.ReadDouble("LowPassFrq"), 123.25);  // real values as reals
  const FilterSetting back = ReadFilterSetting(registry, kApp);
  EXPECT_EQ(back.FilterType, 1);
  EXPECT_EQ(back.FilterChnType, 2);
  EXPECT_EQ(back.FilterTimeType, 2);
  EXPECT_EQ(back.LowPassType, 1);
  EXPECT_EQ(back.LowPassOrder, 1024);
  EXPECT_EQ(back.LowPassWindowType, 2);
  EXPECT_FLOAT_EQ(back.LowPassFrq, 123.25f);
  EXPECT_DOUBLE_EQ(back.IIRCoeA, 0.125);
}

// Each case plants one value in an empty registry and reads the whole setting back. Every other
// field comes out at its default, so only the named field is checked.
TEST(FilterSettings, StoredValuesAreBroughtIntoRangeOnReading) {
  struct Case {
    const char* name;
    // Both kinds of value are carried as double; an integer case is cast to int32_t when it is
    // written.
    double stored;  // integers are stored as integers
    bool real;
    std::function<double(const FilterSetting&)> field;
    double expected;
  };
  // The expectations give the reading rules. FilterType 0..4 is kept, and anything else becomes 0.
  // The other selectors fall to 0 when out of range. A negative order becomes 1, 0 stays 0 and
  // 1025 becomes 1024. A negative, NaN or out-of-float-range cut-off becomes 0.1. IIRCoeA is
  // clamped to 0..1, and NaN gives the default 0.95.
  const std::vector<Case> cases = {
      {"FilterType", 4, false, [](const FilterSetting& s) { return s.FilterType; }, 4},  // kept, filters nothing
      {"FilterType", 5, false, [](const FilterSetting& s) { return s.FilterType; }, 0},
      {"FilterType", -1, false, [](const FilterSetting& s) { return s.FilterType; }, 0},
      {"FilterChnType", 3, false, [](const FilterSetting& s) { return s.FilterChnType; }, 0},
      {"FilterTimeType", 7, false, [](const FilterSetting& s) { return s.FilterTimeType; }, 0},
      {"LowPassType", 2, false, [](const FilterSetting& s) { return s.LowPassType; }, 0},
      {"LowPassOrder", -5, false, [](const FilterSetting& s) { return s.LowPassOrder; }, 1},
      {"LowPassOrder", 0, false, [](const FilterSetting& s) { return s.LowPassOrder; }, 0},
      {"LowPassOrder", 1025, false, [](const FilterSetting& s) { return s.LowPassOrder; }, 1024},
      {"LowPassWindowType", 5, false, [](const FilterSetting& s) { return s.LowPassWindowType; }, 0},
      {"LowPassFrq", -3.0, true, [](const FilterSetting& s) { return s.LowPassFrq; }, 0.1f},
      {"LowPassFrq", NAN, true, [](const FilterSetting& s) { return s.LowPassFrq; }, 0.1f},
      {"LowPassFrq", 1e300, true, [](const FilterSetting& s) { return s.LowPassFrq; }, 0.1f},
      {"IIRCoeA", -0.5, true, [](const FilterSetting& s) { return s.IIRCoeA; }, 0.0},
      {"IIRCoeA", 1.5, true, [](const FilterSetting& s) { return s.IIRCoeA; }, 1.0},
      {"IIRCoeA", NAN, true, [](const FilterSetting& s) { return s.IIRCoeA; }, 0.95},
  };
  // A fresh registry for each case keeps one case's planted value from reaching the next.
  for (const Case& c : cases) {
    platform::MemoryRegistry registry;
    platform::RegistryKey key(registry, kKey);
    if (c.real)
      key.WriteDouble(c.name, c.stored);
    else
      key.WriteInteger(c.name, static_cast<int32_t>(c.stored));
    // Both sides of this check are floats widened to double: the lambda widens the float field,
    // and 0.1f is widened the same way. EXPECT_DOUBLE_EQ therefore compares the same float value,
    // not 0.1 itself.
    EXPECT_DOUBLE_EQ(c.field(ReadFilterSetting(registry, kApp)), c.expected) << c.name << " " << c.stored;
  }
}

// Each edit parser takes the typed text and the current value. Text that is not a number returns
// the current value. A number is clamped: an order to 0..1024 with negatives raised to 1, and a
// cut-off with negatives becoming 0.1.
TEST(FilterSettings, EditsKeepTheLastValueForNonNumbersAndClampTheRest) {
  EXPECT_EQ(OrderFromEdit("1024", 10), 1024);
  EXPECT_EQ(OrderFromEdit("1025", 10), 1024);
  EXPECT_EQ(OrderFromEdit("-5", 10), 1);
  EXPECT_EQ(OrderFromEdit("0", 10), 0);
  EXPECT_EQ(OrderFromEdit("x", 17), 17);
  EXPECT_FLOAT_EQ(CutoffFromEdit("-1", 5.0f), 0.1f);
  EXPECT_FLOAT_EQ(CutoffFromEdit("abc", 5.0f), 5.0f);
  EXPECT_FLOAT_EQ(CutoffFromEdit("250.5", 5.0f), 250.5f);
  // clamped is set on every call. It is true only when a number had to be pulled into 0..1, and
  // false both for an in-range number and for text that is not a number. Starting it at true shows
  // that the first call clears it.
  bool clamped = true;
  EXPECT_DOUBLE_EQ(CoefficientFromEdit("0.5", 0.9, clamped), 0.5);
  EXPECT_FALSE(clamped);
  EXPECT_DOUBLE_EQ(CoefficientFromEdit("2", 0.9, clamped), 1.0);
  EXPECT_TRUE(clamped);
  EXPECT_DOUBLE_EQ(CoefficientFromEdit("-0.1", 0.9, clamped), 0.0);
  EXPECT_TRUE(clamped);
  EXPECT_DOUBLE_EQ(CoefficientFromEdit("a", 0.9, clamped), 0.9);
  EXPECT_FALSE(clamped);
  // The second argument is the number of analog channels. "9" with 4 channels gives index 3, the
  // last one, and with 0 channels the result is 0 rather than -1.
  EXPECT_EQ(ChannelFromEdit("x", 4), 0);
  EXPECT_EQ(ChannelFromEdit("9", 4), 3);
  EXPECT_EQ(ChannelFromEdit("-2", 4), 0);
  EXPECT_EQ(ChannelFromEdit("3", 0), 0);  // no analog channel: never negative
  // The design's cut-off: at most half the rate; a negative one 0.1.
  EXPECT_DOUBLE_EQ(DesignCutoff(7000.0, 10000.0), 5000.0);
  // The result is narrowed to float before the comparison, so it only has to round to the float
  // 0.1.
  EXPECT_FLOAT_EQ(static_cast<float>(DesignCutoff(-1.0, 10000.0)), 0.1f);
  // The cut-off text has two decimals, and the coefficient text has seven decimals after rounding,
  // so 0.123456789 gives 0.1234568.
  EXPECT_EQ(CutoffText(5000.0), "5000.00");
  EXPECT_EQ(CoefficientText(0.123456789), "0.1234568");
  EXPECT_EQ(SampleRateText(10000.0), "采样频率=10000.00Hz");
}

// A state with data of `rows` rows of 4 analog channels shown from the
// history record.
AppState ShownState(int32_t rows) {
  // rows times four samples plus one, all set to 100. The display points at the history copy, with
  // four words per row, and is marked valid, so ShownFilterData accepts it.
  AppState state;
  state.config.Analog_Num = 4;
  state.config.NumChn = 4;
  state.config.NumSamp = rows;
  state.history.Samples.assign(static_cast<size_t>(rows) * 4 + 1, 100);
  state.display.DispData = state.history.Samples.data();
  state.display.DispRows = rows;
  state.display.DispRowWords = 4;
  state.display.DispValid = 1;
  return state;
}

// FilterCommandRefusal gives nullopt when the filter may run, otherwise a message. Recording, the
// oscilloscope or DispValid 0 give kFilterNoData, and MaxMultiFreq 2 gives kFilterMultiRate.
TEST(FilterPass, RefusalsOfTheCommand) {
  struct Case {
    int32_t runState;
    int16_t valid;
    int32_t multi;
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {kRunIdle, 1, 1, std::nullopt},
      {kRunRecording, 1, 1, std::string(kFilterNoData)},
      {kRunOscilloscope, 1, 1, std::string(kFilterNoData)},
      {kRunIdle, 0, 1, std::string(kFilterNoData)},
      {kRunIdle, 1, 2, std::string(kFilterMultiRate)},
  };
  for (const Case& c : cases) {
    AppState state = ShownState(10);
    state.RunState = c.runState;
    state.display.DispValid = c.valid;
    state.config.MaxMultiFreq = c.multi;
    EXPECT_EQ(FilterCommandRefusal(state), c.refusal) << c.runState << " " << c.valid << " " << c.multi;
  }
}

TEST(FilterPass, ChannelsAndRowsByTheScopes) {
  AppState state = ShownState(100);
  LiveConfig& c = state.config;
  c.AnalogDisplayOrder = {};
  // AnalogDisplayOrder maps a display position to a channel: position 0 shows channel 2, position
  // 1 shows channel 0. The drawn keys 1 and 0 are therefore read as positions and give channels 0
  // and 2. Key 4 is not among the four analog channels and drops out.
  c.AnalogDisplayOrder[0] = 2;
  c.AnalogDisplayOrder[1] = 0;
  c.AnalogDisplayOrder[2] = 3;
  c.AnalogDisplayOrder[3] = 1;
  WaveViewState& v = state.wave;
  v.DrawnAnalogCount = 3;
  v.DrawnChannels[0] = 1;
  v.DrawnChannels[1] = 0;
  v.DrawnChannels[2] = 4;  // a switch input's key
  // The screen runs from row 20 for 30 rows, rows 20..49. Each mark row is XPosition plus the mark
  // minus one: mark 2 at 3 gives row 22 and mark 1 at 12 gives row 31. The smaller of the two
  // becomes the first row.
  v.XPosition = 20;
  v.DisplayWidth = 30;
  v.Mark1X = 12;
  v.Mark2X = 3;

  FilterSetting s;
  s.FilterChnType = kFilterDrawnChannels;
  s.FilterTimeType = kFilterMarkRows;
  FilterRange r = CollectFilterChannelsAndRows(state, s, 0);
  EXPECT_EQ(r.channels, (std::vector<int32_t>{0, 2}));  // positions 1, 0 stand for channels 0, 2
  EXPECT_EQ(r.firstRow, 22);                            // mark 2 is the left one
  EXPECT_EQ(r.lastRow, 31);

  // In the Page scope the keys 1 and 0 are taken as channels as they stand, and key 4 still drops
  // out.
  v.Options.Scope = ChannelScope::Page;  // on a page the key is the channel
  s.FilterTimeType = kFilterScreenRows;
  r = CollectFilterChannelsAndRows(state, s, 0);
  EXPECT_EQ(r.channels, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(r.firstRow, 20);
  EXPECT_EQ(r.lastRow, 49);

  // The two-trace display: its analog traces in use.
  state.display.DataSourceMode = 2;
  // Channel 3 is kept. Channel 9 is beyond the four analog channels and is left out.
  state.oscilTool.ChnAd1 = 3;
  state.oscilTool.ChnAD2 = 9;  // a switch input
  r = CollectFilterChannelsAndRows(state, s, 0);
  EXPECT_EQ(r.channels, (std::vector<int32_t>{3}));

  // The requested channel 7 comes out as 3, the last of the four analog channels. All rows run
  // from 0 to NumSamp - 1, which is 99 here.
  s.FilterChnType = kFilterOneChannel;
  s.FilterTimeType = kFilterAllRows;
  r = CollectFilterChannelsAndRows(state, s, 7);
  EXPECT_EQ(r.channels, (std::vector<int32_t>{3}));
  EXPECT_EQ(r.firstRow, 0);
  EXPECT_EQ(r.lastRow, 99);
  s.FilterChnType = kFilterAllChannels;
  EXPECT_EQ(CollectFilterChannelsAndRows(state, s, 0).channels, (std::vector<int32_t>{0, 1, 2, 3}));
}

// ShownFilterData gives a writable view only when DispData points into history.Samples or
// acq.RingBuffer and the shown rows fit there. The 40-word ring holds 10 rows of 4 words, and 11
// rows would need 44. A buffer outside both, here a const vector, is refused.
TEST(FilterPass, WritesOnlyTheHistoryCopyOrTheRingAndOnlyWithinThem) {
  AppState state = ShownState(10);
  ASSERT_TRUE(ShownFilterData(state).has_value());
  EXPECT_EQ(ShownFilterData(state)->data, state.history.Samples.data());

  state.acq.RingBuffer.assign(40, 0);
  state.display.DispData = state.acq.RingBuffer.data();
  ASSERT_TRUE(ShownFilterData(state).has_value());
  state.display.DispRows = 11;  // more rows than the ring holds
  EXPECT_FALSE(ShownFilterData(state).has_value());

  const std::vector<uint16_t> elsewhere(40, 0);
  state.display.DispData = elsewhere.data();
  state.display.DispRows = 10;
  EXPECT_FALSE(ShownFilterData(state).has_value());
}

// The samples are set to varied values so that any write would show in the final comparison with
// the copy taken before.
TEST(FilterPass, TypesBeyondTheLowPassAndUndesignableFirsFilterNothing) {
  AppState state = ShownState(20);
  for (size_t i = 0; i < state.history.Samples.size(); ++i)
    state.history.Samples[i] = static_cast<uint16_t>(i * 37 % 4000);
  const std::vector<uint16_t> before = state.history.Samples;
  const FilterData data = *ShownFilterData(state);
  const FilterRange all{{0, 1, 2, 3}, 0, 19};
  // Types 2 to 4 each return false from the pass.
  for (int32_t type = 2; type <= 4; ++type) {
    FilterSetting s;
    s.FilterType = type;
    EXPECT_FALSE(RunFilterPass(data, all, s, false, 1000.0, 4, 4095));
  }
  FilterSetting fir;
  fir.FilterType = kFilterLowPass;
  fir.LowPassOrder = 2;  // fewer than three taps
  EXPECT_FALSE(RunFilterPass(data, all, fir, false, 1000.0, 4, 4095));
  fir.LowPassOrder = 11;
  fir.LowPassFrq = 0.0f;  // no pass band
  EXPECT_FALSE(RunFilterPass(data, all, fir, false, 1000.0, 4, 4095));
  EXPECT_TRUE(std::vector<uint16_t>(state.history.Samples) == before);
}

// FilterDesignRefusal refuses only a low-pass FIR. It does so for an order below 3, a cut-off of 0
// or a rate of 0 or less. An IIR low-pass and the median filter pass with any values, since they
// need no design.
TEST(FilterPass, OnlyAnUndesignableFirIsRefusedBeforeThePass) {
  struct Case {
    int32_t type, lowPass, order;
    float cutoff;
    double rate;
    bool refused;
  };
  const Case cases[] = {
      {kFilterLowPass, kLowPassFir, 31, 20.0f, 1000.0, false},
      {kFilterLowPass, kLowPassFir, 0, 20.0f, 1000.0, true},
      {kFilterLowPass, kLowPassFir, 2, 20.0f, 1000.0, true},
      {kFilterLowPass, kLowPassFir, 3, 20.0f, 1000.0, false},
      {kFilterLowPass, kLowPassFir, 31, 0.0f, 1000.0, true},
      {kFilterLowPass, kLowPassFir, 31, 20.0f, 0.0, true},
      {kFilterLowPass, kLowPassFir, 31, 20.0f, -5.0, true},
      {kFilterLowPass, kLowPassIir, 0, 0.0f, 0.0, false},  // the IIR needs no design
      {kFilterMedian, kLowPassFir, 0, 0.0f, 0.0, false},
  };
  for (const Case& c : cases) {
    FilterSetting s;
    s.FilterType = c.type;
    s.LowPassType = c.lowPass;
    s.LowPassOrder = c.order;
    s.LowPassFrq = c.cutoff;
    const std::optional<std::string> refusal = FilterDesignRefusal(s, c.rate);
    EXPECT_EQ(refusal.has_value(), c.refused) << c.order << " " << c.cutoff << " " << c.rate;
    // value_or("") lets one check cover both the refused message and the empty case.
    EXPECT_EQ(refusal.value_or(""), c.refused ? "错误：滤波器参数无效!" : "");
  }
}

// The response's points are spread over 0..pi across the 400-pixel plot, so pi/4 puts the wc tick
// at 100. Each label is drawn 5 pixels left of its tick and 2 below the base line at 200.
TEST(FilterResponsePicture, AxisTicksAndACurveAtAHundredPixelsPerUnitGain) {
  platform::RecordingCanvas canvas(430, 230);
  const std::vector<double> response{1.0, 0.5, 0.0};
  DrawFilterResponse(canvas, response, std::acos(-1.0) / 4);
  std::vector<std::string> texts;
  for (const auto& op : canvas.OpsOf(platform::CanvasOp::Kind::Text)) {
    texts.push_back(op.text + "@" + std::to_string(op.from.x) + "," + std::to_string(op.from.y));
  }
  // Base line at 200, the plot 400 wide: wc at 100, 0.5pi at 200, pi at 400.
  EXPECT_EQ(texts, (std::vector<std::string>{"wc@95,202", "0.5pi@190,202", "pi@395,202"}));
  std::vector<std::pair<platform::Point, platform::Point>> lines;
  for (const auto& op : canvas.OpsOf(platform::CanvasOp::Kind::Line)) lines.emplace_back(op.from, op.to);
  // The first line drawn is the base line across the full canvas, and the last two are the curve's
  // segments.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), std::make_pair(platform::Point{0, 200}, platform::Point{430, 200}));
  // The curve: gain 1 at 0, 0.5 at pi/2, 0 at pi.
  const auto n = lines.size();
  // Gain maps to y = 200 - 100 * gain: 1 gives 100, 0.5 gives 150 and 0 gives 200.
  EXPECT_EQ(lines[n - 2], std::make_pair(platform::Point{0, 100}, platform::Point{200, 150}));
  EXPECT_EQ(lines[n - 1], std::make_pair(platform::Point{200, 150}, platform::Point{400, 200}));

  // An empty response draws no curve, so only the base line and the three ticks are recorded.
  platform::RecordingCanvas axisOnly(430, 230);
  DrawFilterResponse(axisOnly, {}, 0.5);
  EXPECT_EQ(axisOnly.OpsOf(platform::CanvasOp::Kind::Line).size(), 4u);  // base line and three ticks
}

}  // namespace
