/*
 * Checks the algorithm report. EvaluateAlgorithmAt re-judges one configured algorithm at one
 * display point of recorded rows and writes its measured values, set points and verdicts as text.
 * TriggeredAlgorithmList names every algorithm that fires at that point. The quantity helpers
 * underneath (cycle RMS, third harmonic, negative sequence, active and reactive power) are tested
 * directly at the end. Signals are functions of time that Bench samples into interleaved code rows
 * beside a configuration. Skeleton masks numbers so labels, units and verdict order compare
 * exactly, while ValueAfter pulls one number back out for a toleranced check.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "acquisition/AlgorithmReport.h"
#include "acquisition/LayoutForTest.h"
#include "acquisition/TwelvePointPhasor.h"
#include "common/AlgorithmTypeTable.h"

namespace {

using namespace quelvar;

constexpr double kReportPi = std::numbers::pi;

// A signal in codes about the zero code, as a function of time in seconds.
using Signal = std::function<double(double)>;

// A constant offset in codes from the zero code.
Signal Dc(double level) {
  return [=](double) { return level; };
}
// Peak in codes, frequency in hertz and phase in degrees, with t in seconds.
Signal Sine(double peak, double hz, double phaseDeg = 0.0) {
  return [=](double t) { return peak * std::sin(2.0 * kReportPi * hz * t + phaseDeg * kReportPi / 180.0); };
}
Signal Sum(Signal a, Signal b) {
  return [=](double t) { return a(t) + b(t); };
}
// Zero before t0.
Signal From(double t0, Signal s) {
  // Switches a signal on at t0, which gives the type-22 cases a step for their increments to see.
  return [=](double t) { return t >= t0 ? s(t) : 0.0; };
}
// Frequency rising linearly from f0 at 1.5 Hz/s.
constexpr double kChirpStart = 49.0, kChirpSlope = 1.5;
// The phase is 2π(f0·t + slope·t²/2), so the instantaneous frequency is 49 + 1.5·t Hz; at kPoint
// (1.583 s) that is about 51.4 Hz.
Signal Chirp(double peak) {
  return [=](double t) { return peak * std::sin(2.0 * kReportPi * (kChirpStart * t + kChirpSlope / 2.0 * t * t)); };
}

// Display data of analog channels "C0", "C1", ... (units "u0", "u1", ...)
// in which one code is one engineering unit: VZero 2048, ADMax 3048,
// ChnCoeB 200. Powers come out in codes squared as well.
struct Bench {
  // Configuration the report reads: rate, samples a cycle, zero and full-scale codes, channel
  // names and scales, and algorithms.
  LiveConfig live;
  // Left default-constructed throughout; the report only receives it.
  TorqueTables torque;
  // Word layout of one row; a channel sampled k times a row takes k words.
  SampleLayout layout;
  // Interleaved codes: word w of row r sits at index r * NumChn + w.
  std::vector<uint16_t> rows;
  int64_t rowCount;

  // Multipliers default to eight channels sampled once a row. Every word starts at 2048, the zero
  // code, so an unset channel reads as 0 units with an RMS of 0.
  Bench(float rate, int32_t spc, int64_t rowCount, const std::vector<int32_t>& multipliers = std::vector<int32_t>(8, 1))
      : layout(test::LayoutOf(multipliers, 0)), rowCount(rowCount) {
    live.ChannelRate = rate;
    live.SamplesPerCycle = spc;
    live.VZero = 2048.0f;
    live.ADMax = 3048.0f;
    live.Analog_Num = static_cast<int32_t>(multipliers.size());
    live.MaxMultiFreq = layout.MaxMultiFreq;
    for (int c = 0; c < live.Analog_Num; ++c) {
      AnalogChannel& chn = live.AnalogChannelTable[c];
      chn.ChnName = "C" + std::to_string(c);
      chn.ChnUnits = "u" + std::to_string(c);
      chn.ChnCoeA = 0.0f;
      chn.ChnCoeB = 200.0f;
    }
    // Exactly the rows, so that the sanitizer sees any read past them.
    rows.assign(static_cast<size_t>(rowCount * layout.NumChn), 2048);
  }

  // Samples the signal at t = r / rate, rounds, and clamps into 0..65535 so an overshoot saturates
  // instead of wrapping in the uint16_t cast.
  void SetWord(int32_t word, const Signal& s) {
    for (int64_t r = 0; r < rowCount; ++r) {
      const double code = std::round(2048.0 + s(static_cast<double>(r) / live.ChannelRate));
      rows[static_cast<size_t>(r * layout.NumChn + word)] = static_cast<uint16_t>(std::clamp(code, 0.0, 65535.0));
    }
  }
  // Channel c's first sample sits in word c with these layouts; a later sub-sample is written
  // through SetWord.
  void Set(int32_t channel, const Signal& s) { SetWord(channel, s); }

  // Writes slot index and raises Algorithm_Num to cover it, never lowering it. Fields not written
  // here, such as Channel entries past the list, keep values from earlier calls. SetPointNum is
  // always 3.
  void Algorithm(int32_t index, int32_t type, const std::vector<int32_t>& channels, std::array<float, 3> setPoints) {
    live.Algorithm_Num = std::max(live.Algorithm_Num, index + 1);
    AlgorithmConfig& a = live.AlgorithmTable[index];
    a.Type = type;
    a.UsedChn = static_cast<int32_t>(channels.size());
    for (size_t i = 0; i < channels.size(); ++i) a.Channel[i] = channels[i];
    a.SetPointNum = 3;
    for (int i = 0; i < 3; ++i) a.SetPoint[i] = setPoints[i];
  }

  // Points at rows' own storage, so the view is only valid while this Bench lives and is not
  // resized.
  DisplayRows Data() const { return {rows.data(), rowCount, layout.NumChn}; }
  // Always evaluates against this Bench's current configuration and data, so edits to live or rows
  // show up in the next call.
  AlgorithmReport At(int32_t index, int32_t point) const {
    return EvaluateAlgorithmAt(live, torque, layout, Data(), index, point);
  }
  std::string List(int32_t point) const { return TriggeredAlgorithmList(live, torque, layout, Data(), point); }
};

// The report with every number written as '#': labels, units, order and
// verdicts stay.
std::string Skeleton(const std::string& text) {
  // The scientific pattern runs first. The fixed pattern would otherwise match the "1.23" inside
  // "1.2346E+2" and leave "#46E+2".
  static const std::regex scientific(R"(-?\d\.\d{4}E[+-]\d+)");
  static const std::regex fixed(R"(-?\d+\.\d\d)");
  return std::regex_replace(std::regex_replace(text, scientific, "#"), fixed, "#");
}

// The number written after the first occurrence of `label`; NaN without one.
double ValueAfter(const std::string& text, const std::string& label) {
  // strtod stops at the first character that cannot continue the number, so "1.2346E+2u0" yields
  // 123.46. Text such as a refusal yields 0.
  const size_t at = text.find(label);
  if (at == std::string::npos) return std::nan("");
  return std::strtod(text.c_str() + at + label.size(), nullptr);
}

// kPoint leaves 1900 rows of history, more than the 64 cycles (1536 rows) type 21 needs.
constexpr float kReportRate = 1200.0f;  // 24 samples a cycle at 50 Hz
constexpr int32_t kSpc = 24;
constexpr int64_t kReportRows = 2000;
constexpr int32_t kPoint = 1900;
const double kStep = 1850.0 / kReportRate;      // where the type-22 increment starts
// Rows 1850 through 1877 are 28 rows: one 24-row cycle plus a sixth (4 rows) after the step.
constexpr int32_t kIncrementPoint = 1850 + 27;  // a cycle and a sixth after it

// One report check: the algorithm and its input signals, the expected masked text, the expected
// verdict, and one number read after `label` that must lie within the absolute `tolerance` of
// `value`.
struct FamilyCase {
  const char* what;
  int32_t type;
  std::vector<int32_t> channels;
  std::array<float, 3> setPoints;
  std::vector<std::pair<int32_t, Signal>> signals;
  int32_t point;
  const char* skeleton;
  int32_t fired;
  const char* label;  // of the value checked against `value`
  double value;
  double tolerance;
};

// With a step of −120° the phases form a positive sequence; with +120° a negative one, as the
// sequence tests at the end confirm.
std::vector<Signal> Phases(double peak, double firstDeg, double stepDeg) {
  return {Sine(peak, 50, firstDeg), Sine(peak, 50, firstDeg + stepDeg), Sine(peak, 50, firstDeg + 2 * stepDeg)};
}

std::vector<FamilyCase> FamilyCases() {
  // Peak over √2; for example, a 1000-code sine has an RMS of 707.1, which separates the set
  // points 700 and 710 below.
  const auto rms = [](double peak) { return peak / std::numbers::sqrt2; };
  const auto positive = Phases(1000, 0, -120);
  // A 900-code negative sequence has an RMS of 636.4, above the type-10 set point of 600. The
  // positive set gives about 0.
  const auto negative = Phases(900, 0, 120);
  // Against the positive voltages (1000 codes), currents of 100 codes leading by 90° give a
  // three-phase reactive power of −3·1000·100/2 = −150000. Lagging currents give +150000.
  const auto leading = Phases(100, 90, -120);  // currents 90 degrees ahead of `positive`
  const auto lagging = Phases(100, -90, -120);
  const auto stepVoltages = Phases(600, 0, 120);
  const auto stepCurrents = Phases(60, 0, 120);
  const auto stepReversed = Phases(60, 180, 120);
  // Type 14: a 100-code current opposite a 1000-code voltage gives −1000·100/2 = −50000, and at
  // −60° +25000. Type 16: 707.1 / 50 Hz = 14.1, above 10 and below 20. Type 13: a 100-code
  // terminal third harmonic is 70.7 units, below 80 but not below 60. Against a 200- or 50-code
  // neutral, the ratio is 0.5 or 2.0 next to the set point 1.
  return {
      {"peak above",
       1,
       {0},
       {250, 0, 0},
       {{0, Dc(300)}},
       kPoint,
       "算法类型: 峰值超过\n\rC0 瞬时值 = #u0\n\r  定值 = #, 满足条件(>)",
       1,
       "瞬时值 = ",
       300,
       1e-9},
      {"peak not above",
       1,
       {0},
       {350, 0, 0},
       {{0, Dc(300)}},
       kPoint,
       "算法类型: 峰值超过\n\rC0 瞬时值 = #u0\n\r  定值 = #, 不满足条件",
       0,
       "瞬时值 = ",
       300,
       1e-9},
      {"valley below",
       2,
       {0},
       {350, 0, 0},
       {{0, Dc(300)}},
       kPoint,
       "算法类型: 谷值低于\n\rC0 瞬时值 = #u0\n\r  定值 = #, 满足条件(<)",
       1,
       "瞬时值 = ",
       300,
       1e-9},
      {"valley not below",
       2,
       {0},
       {250, 0, 0},
       {{0, Dc(300)}},
       kPoint,
       "算法类型: 谷值低于\n\rC0 瞬时值 = #u0\n\r  定值 = #, 不满足条件",
       0,
       "瞬时值 = ",
       300,
       1e-9},
      {"DC too large",
       3,
       {0},
       {250, 0, 0},
       {{0, Dc(300)}},
       kPoint,
       "算法类型: 直流信号过大\n\rC0 直流值 = #u0\n\r  定值 = #, 满足条件(>)",
       1,
       "直流值 = ",
       300,
       1e-9},
      {"DC not too small",
       4,
       {0},
       {250, 0, 0},
       {{0, Dc(300)}},
       kPoint,
       "算法类型: 直流信号过小\n\rC0 直流值 = #u0\n\r  定值 = #, 不满足条件",
       0,
       "直流值 = ",
       300,
       1e-9},
      {"DC too small",
       4,
       {0},
       {350, 0, 0},
       {{0, Dc(300)}},
       kPoint,
       "算法类型: 直流信号过小\n\rC0 直流值 = #u0\n\r  定值 = #, 满足条件(<)",
       1,
       "直流值 = ",
       300,
       1e-9},
      {"rotor over-current",
       9,
       {0},
       {250, 0, 0},
       {{0, Dc(300)}},
       kPoint,
       "算法类型: 转子过电流\n\rC0 直流值 = #u0\n\r  定值 = #, 满足条件(>)",
       1,
       "直流值 = ",
       300,
       1e-9},
      {"AC too large",
       5,
       {0},
       {700, 0, 0},
       {{0, Sine(1000, 50, 37)}},
       kPoint,
       "算法类型: 交流信号过大\n\rC0 有效值 = #u0\n\r  定值 = #, 满足条件(>)",
       1,
       "有效值 = ",
       rms(1000),
       0.5},
      {"AC not too large",
       5,
       {0},
       {710, 0, 0},
       {{0, Sine(1000, 50, 37)}},
       kPoint,
       "算法类型: 交流信号过大\n\rC0 有效值 = #u0\n\r  定值 = #, 不满足条件",
       0,
       "有效值 = ",
       rms(1000),
       0.5},
      {"AC too small",
       6,
       {0},
       {710, 0, 0},
       {{0, Sine(1000, 50)}},
       kPoint,
       "算法类型: 交流信号过小\n\rC0 有效值 = #u0\n\r  定值 = #, 满足条件(<)",
       1,
       "有效值 = ",
       rms(1000),
       0.5},
      {"AC not too small",
       6,
       {0},
       {700, 0, 0},
       {{0, Sine(1000, 50)}},
       kPoint,
       "算法类型: 交流信号过小\n\rC0 有效值 = #u0\n\r  定值 = #, 不满足条件",
       0,
       "有效值 = ",
       rms(1000),
       0.5},
      {"transverse differential",
       7,
       {0},
       {700, 0, 0},
       {{0, Sine(1000, 50)}},
       kPoint,
       "算法类型: 单元件横差\n\rC0 有效值 = #u0\n\r  定值 = #, 满足条件(>)",
       1,
       "有效值 = ",
       rms(1000),
       0.5},
      {"zero-sequence current below",
       18,
       {0},
       {710, 0, 0},
       {{0, Sine(1000, 50)}},
       kPoint,
       "算法类型: 主变零序过流\n\rC0 有效值 = #u0\n\r  定值 = #, 不满足条件",
       0,
       "有效值 = ",
       rms(1000),
       0.5},
      {"one phase of three over",
       8,
       {0, 1, 2},
       {800, 0, 0},
       {{0, Sine(800, 50)}, {1, Sine(800, 50, -120)}, {2, Sine(1200, 50, 120)}},
       kPoint,
       "算法类型: 定子对称过负荷\n\rC0 有效值 = #u0\n\rC1 有效值 = #u1\n\rC2 有效值 = #u2\n\r  定值 = #, 满足条件(>)",
       1,
       "C2 有效值 = ",
       rms(1200),
       0.5},
      {"no phase over",
       11,
       {0, 1, 2},
       {900, 0, 0},
       {{0, Sine(800, 50)}, {1, Sine(800, 50, -120)}, {2, Sine(1200, 50, 120)}},
       kPoint,
       "算法类型: 过电流\n\rC0 有效值 = #u0\n\rC1 有效值 = #u1\n\rC2 有效值 = #u2\n\r  定值 = #, 不满足条件",
       0,
       "C0 有效值 = ",
       rms(800),
       0.5},
      {"over-voltage",
       12,
       {0, 1, 2},
       {500, 0, 0},
       {{0, Sine(800, 50)}},
       kPoint,
       "算法类型: 过电压\n\rC0 有效值 = #u0\n\rC1 有效值 = #u1\n\rC2 有效值 = #u2\n\r  定值 = #, 满足条件(>)",
       1,
       "C1 有效值 = ",
       0,
       1e-9},
      {"negative-sequence currents",
       10,
       {0, 1, 2},
       {600, 0, 0},
       {{0, negative[0]}, {1, negative[1]}, {2, negative[2]}},
       kPoint,
       "算法类型: 负序过电流\n\rC0 负序电流 = #u0\n\r  定值 = #, 满足条件(>)",
       1,
       "负序电流 = ",
       rms(900),
       1.0},
      {"positive-sequence currents",
       10,
       {0, 1, 2},
       {600, 0, 0},
       {{0, positive[0]}, {1, positive[1]}, {2, positive[2]}},
       kPoint,
       "算法类型: 负序过电流\n\rC0 负序电流 = #u0\n\r  定值 = #, 不满足条件",
       0,
       "负序电流 = ",
       0,
       1.0},
      {"earth fault by fundamental",
       13,
       {0, 1},
       {100, 80, 1},
       {{0, Sum(Sine(200, 50), Sine(100, 150))}, {1, Sine(200, 150)}},
       kPoint,
       "算法类型: 定子接地\n\rC0 零序基波 = #u0\n\r  定值 = #, 满足条件(>)\n\rC0 机端三次谐波 = #u0\n\r  定值 = #, "
       "满足条件(<)\n\r机端与中点三次谐波比 = #\n\r  定值 = #, 不满足条件",
       1,
       "三次谐波比 = ",
       0.5,
       0.01},
      {"earth fault by third harmonic",
       13,
       {0, 1},
       {50, 80, 1},
       {{0, Sum(Sine(40, 50), Sine(100, 150))}, {1, Sine(50, 150)}},
       kPoint,
       "算法类型: 定子接地\n\rC0 零序基波 = #u0\n\r  定值 = #, 不满足条件\n\rC0 机端三次谐波 = #u0\n\r  定值 = #, "
       "满足条件(<)\n\r机端与中点三次谐波比 = #\n\r  定值 = #, 满足条件(>)",
       1,
       "三次谐波比 = ",
       2.0,
       0.03},
      {"no earth fault",
       13,
       {0, 1},
       {50, 80, 1},
       {{0, Sum(Sine(40, 50), Sine(100, 150))}, {1, Sine(200, 150)}},
       kPoint,
       "算法类型: 定子接地\n\rC0 零序基波 = #u0\n\r  定值 = #, 不满足条件\n\rC0 机端三次谐波 = #u0\n\r  定值 = #, "
       "满足条件(<)\n\r机端与中点三次谐波比 = #\n\r  定值 = #, 不满足条件",
       0,
       "机端三次谐波 = ",
       rms(100),
       0.5},
      {"high ratio without a low terminal third harmonic",
       13,
       {0, 1},
       {50, 60, 1},
       {{0, Sum(Sine(40, 50), Sine(100, 150))}, {1, Sine(50, 150)}},
       kPoint,
       "算法类型: 定子接地\n\rC0 零序基波 = #u0\n\r  定值 = #, 不满足条件\n\rC0 机端三次谐波 = #u0\n\r  定值 = #, "
       "不满足条件\n\r机端与中点三次谐波比 = #\n\r  定值 = #, 满足条件(>)",
       0,
       "三次谐波比 = ",
       2.0,
       0.03},
      {"no third harmonic at the neutral: not tested",
       13,
       {0, 1},
       {100, 80, 1},
       {{0, Sum(Sine(200, 50), Sine(100, 150))}, {1, Dc(30)}},
       kPoint,
       "算法类型: 定子接地\n\rC0 零序基波 = #u0\n\r  定值 = #, 满足条件(>)\n\rC0 机端三次谐波 = #u0\n\r  定值 = #, "
       "满足条件(<)\n\r机端与中点三次谐波比 = 不能计算\n\r  定值 = #, 不满足条件",
       0,
       "零序基波 = ",
       rms(200),
       0.5},
      {"reverse power",
       14,
       {0, 1, 2, 3},
       {0, 0, 0},
       {{0, Sine(1000, 50)}, {2, Sine(100, 50, 180)}},
       kPoint,
       "算法类型: 逆功率\n\rC0 (AB相)有功功率 = #W\n\r  定值 = #, 满足条件(<)",
       1,
       "有功功率 = ",
       -50000,
       300},
      {"forward power",
       14,
       {0, 1, 2, 3},
       {0, 0, 0},
       {{0, Sine(1000, 50)}, {2, Sine(100, 50, -60)}},
       kPoint,
       "算法类型: 逆功率\n\rC0 (AB相)有功功率 = #W\n\r  定值 = #, 不满足条件",
       0,
       "有功功率 = ",
       25000,
       300},
      {"low frequency",
       15,
       {0},
       {49.5f, 300, 0},
       {{0, Sine(1000, 48)}},
       kPoint,
       "算法类型: 低频率\n\rC0 频率 = #Hz\n\r  定值 = #, 满足条件(<)\n\rC0 有效值 = #u0\n\r  闭锁定值 = #, "
       "满足条件(>=)",
       1,
       "频率 = ",
       48,
       0.005},
      {"low frequency blocked by low voltage",
       15,
       {0},
       {49.5f, 900, 0},
       {{0, Sine(1000, 48)}},
       kPoint,
       "算法类型: 低频率\n\rC0 频率 = #Hz\n\r  定值 = #, 满足条件(<)\n\rC0 有效值 = #u0\n\r  闭锁定值 = #, 不满足条件",
       0,
       "频率 = ",
       48,
       0.005},
      {"nominal frequency",
       15,
       {0},
       {49.5f, 300, 0},
       {{0, Sine(1000, 50)}},
       kPoint,
       "算法类型: 低频率\n\rC0 频率 = #Hz\n\r  定值 = #, 不满足条件\n\rC0 有效值 = #u0\n\r  闭锁定值 = #, 满足条件(>=)",
       0,
       "频率 = ",
       50,
       0.005},
      {"over-excitation",
       16,
       {0},
       {10, 0, 0},
       {{0, Sine(1000, 50)}},
       kPoint,
       "算法类型: 过激磁\n\rC0 标么值 = #\n\r  定值 = #, 满足条件(>)",
       1,
       "标么值 = ",
       rms(1000) / 50,
       0.01},
      {"no over-excitation",
       16,
       {0},
       {20, 0, 0},
       {{0, Sine(1000, 50)}},
       kPoint,
       "算法类型: 过激磁\n\rC0 标么值 = #\n\r  定值 = #, 不满足条件",
       0,
       "标么值 = ",
       rms(1000) / 50,
       0.01},
      {"loss of excitation",
       17,
       {0, 1, 2, 3, 4, 5, 6},
       {0, 100, 0},
       {{0, positive[0]},
        {1, positive[1]},
        {2, positive[2]},
        {3, Dc(50)},
        {4, leading[0]},
        {5, leading[1]},
        {6, leading[2]}},
       kPoint,
       "算法类型: 低励及失磁\n\rC2 (三相)无功功率 = #W\n\r  定值 = #, 满足条件(<)\n\rC3 励磁电压 = #u3\n\r  定值 = #, "
       "满足条件(<)",
       1,
       "无功功率 = ",
       -150000,
       1000},
      {"lagging currents",
       17,
       {0, 1, 2, 3, 4, 5, 6},
       {0, 100, 0},
       {{0, positive[0]},
        {1, positive[1]},
        {2, positive[2]},
        {3, Dc(50)},
        {4, lagging[0]},
        {5, lagging[1]},
        {6, lagging[2]}},
       kPoint,
       "算法类型: 低励及失磁\n\rC2 (三相)无功功率 = #W\n\r  定值 = #, 不满足条件\n\rC3 励磁电压 = #u3\n\r  定值 = #, "
       "满足条件(<)",
       0,
       "无功功率 = ",
       150000,
       1000},
      {"main transformer zero-sequence voltage",
       19,
       {0, 1},
       {10, 100, 0},
       {{1, Sine(1000, 50)}},
       kPoint,
       "算法类型: 主变零序过压\n\rC0 零序电流 = #u0\n\r  定值 = #, 满足条件(<)\n\rC1 零序电压 = #u1\n\r  定值 = #, "
       "满足条件(>)",
       1,
       "零序电压 = ",
       rms(1000),
       0.5},
      {"zero-sequence voltage with current",
       19,
       {0, 1},
       {10, 100, 0},
       {{0, Sine(1000, 50)}, {1, Sine(1000, 50)}},
       kPoint,
       "算法类型: 主变零序过压\n\rC0 零序电流 = #u0\n\r  定值 = #, 不满足条件\n\rC1 零序电压 = #u1\n\r  定值 = #, "
       "满足条件(>)",
       0,
       "零序电流 = ",
       rms(1000),
       0.5},
      {"gap over-voltage",
       20,
       {0, 1},
       {10, 100, 0},
       {{1, Sine(1000, 50)}},
       kPoint,
       "算法类型: 主变间隙过流过压\n\rC0 零序电流 = #u0\n\r  定值 = #, 不满足条件\n\rC1 零序电压 = #u1\n\r  定值 = #, "
       "满足条件(>)",
       1,
       "零序电流 = ",
       0,
       1e-9},
      {"no gap fault",
       20,
       {0, 1},
       {10, 100, 0},
       {},
       kPoint,
       "算法类型: 主变间隙过流过压\n\rC0 零序电流 = #u0\n\r  定值 = #, 不满足条件\n\rC1 零序电压 = #u1\n\r  定值 = #, "
       "不满足条件",
       0,
       "零序电压 = ",
       0,
       1e-9},
      {"power swing",
       21,
       {0, 1, 2},
       {0.5f, 300, 0},
       {{0, Chirp(1000)}, {1, positive[1]}, {2, positive[2]}},
       kPoint,
       "算法类型: 机组振荡\n\rC0 频率变化率 = #Hz/s\n\r  定值 = #, 满足条件(>)\n\rC0 有效值 = #u0\n\rC1 有效值 = "
       "#u1\n\rC2 "
       "有效值 = #u2\n\r  闭锁电流定值 = #, 满足条件(>=)",
       1,
       "C1 有效值 = ",
       rms(1000),
       0.5},
      {"steady frequency",
       21,
       {0, 1, 2},
       {0.5f, 300, 0},
       {{0, positive[0]}, {1, positive[1]}, {2, positive[2]}},
       kPoint,
       "算法类型: 机组振荡\n\rC0 频率变化率 = #Hz/s\n\r  定值 = #, 不满足条件\n\rC0 有效值 = #u0\n\rC1 有效值 = "
       "#u1\n\rC2 "
       "有效值 = #u2\n\r  闭锁电流定值 = #, 满足条件(>=)",
       0,
       "频率变化率 = ",
       0,
       1e-9},
      {"negative-sequence increment forward",
       22,
       {0, 1, 2, 3, 4, 5},
       {100, 1000, 0},
       {{0, From(kStep, stepVoltages[0])},
        {1, From(kStep, stepVoltages[1])},
        {2, From(kStep, stepVoltages[2])},
        {3, From(kStep, stepCurrents[0])},
        {4, From(kStep, stepCurrents[1])},
        {5, From(kStep, stepCurrents[2])}},
       kIncrementPoint,
       "算法类型: 负序增量方向\n\rC0 负序电压增量 = #u0\n\r  定值 = #, 满足条件(>)\n\rC3 负序电流增量 = #u3\n\r  定值 "
       "= "
       "#, 不满足条件\n\rC0 负序增量方向 = #\n\r  定值 = #, 满足条件(>)",
       1,
       "负序电压增量 = ",
       rms(600),
       0.2 * rms(600)},
      {"negative-sequence increment reversed",
       22,
       {0, 1, 2, 3, 4, 5},
       {100, 1000, 0},
       {{0, From(kStep, stepVoltages[0])},
        {1, From(kStep, stepVoltages[1])},
        {2, From(kStep, stepVoltages[2])},
        {3, From(kStep, stepReversed[0])},
        {4, From(kStep, stepReversed[1])},
        {5, From(kStep, stepReversed[2])}},
       kIncrementPoint,
       "算法类型: 负序增量方向\n\rC0 负序电压增量 = #u0\n\r  定值 = #, 满足条件(>)\n\rC3 负序电流增量 = #u3\n\r  定值 "
       "= "
       "#, 不满足条件\n\rC0 负序增量方向 = #\n\r  定值 = #, 不满足条件",
       0,
       "负序电流增量 = ",
       rms(60),
       0.2 * rms(60)},
      {"steady negative sequence is no increment",
       22,
       {0, 1, 2, 3, 4, 5},
       {100, 10, 0},
       {{0, stepVoltages[0]},
        {1, stepVoltages[1]},
        {2, stepVoltages[2]},
        {3, stepCurrents[0]},
        {4, stepCurrents[1]},
        {5, stepCurrents[2]}},
       kIncrementPoint,
       "算法类型: 负序增量方向\n\rC0 负序电压增量 = #u0\n\r  定值 = #, 不满足条件\n\rC3 负序电流增量 = #u3\n\r  定值 = "
       "#, 不满足条件\n\rC0 负序增量方向 = #\n\r  定值 = #, 不满足条件",
       0,
       "负序电压增量 = ",
       0,
       1e-9},
  };
}

// A fresh Bench per case so no signal or algorithm carries over. Each case is checked three ways:
// the masked text, the fired flag and one measured number.
TEST(AlgorithmReport, EachTypeFamilyJudgesValuesMeasuredFromTheData) {
  for (const FamilyCase& c : FamilyCases()) {
    Bench b(kReportRate, kSpc, kReportRows);
    for (const auto& [channel, signal] : c.signals) b.Set(channel, signal);
    b.Algorithm(0, c.type, c.channels, c.setPoints);
    const AlgorithmReport report = b.At(0, c.point);
    EXPECT_EQ(Skeleton(report.text), c.skeleton) << c.what << "\n" << report.text;
    EXPECT_EQ(report.fired, c.fired) << c.what;
    EXPECT_NEAR(ValueAfter(report.text, c.label), c.value, c.tolerance) << c.what << "\n" << report.text;
  }
}

// The code 2171 is 123 units; A = 0.456 makes it 123.456, written with five significant digits as
// 1.2346E+2. Frequencies use two decimals, so the set point 49.987 prints as 49.99. The blocking
// set point of 0 goes back to the scientific form.
TEST(AlgorithmReport, ValuesAreWrittenWithFiveDigitsAndFrequenciesWithTwoDecimals) {
  Bench b(kReportRate, kSpc, kReportRows);
  b.Set(0, Dc(123.456 - 0.456));  // code 2171: 123 units
  b.live.AnalogChannelTable[0].ChnCoeA = 0.456f;
  b.Algorithm(0, 1, {0}, {0, 0, 0});
  b.Algorithm(1, 15, {1}, {49.987f, 0, 0});
  b.Set(1, Sine(1000, 50));
  EXPECT_EQ(b.At(0, kPoint).text, "算法类型: 峰值超过\n\rC0 瞬时值 = 1.2346E+2u0\n\r  定值 = 0.0000E+0, 满足条件(>)");
  const std::string frequency = b.At(1, kPoint).text;
  EXPECT_NE(frequency.find("\n\rC1 频率 = 50.00Hz\n\r  定值 = 49.99, 不满足条件"), std::string::npos) << frequency;
  EXPECT_NE(frequency.find("\n\r  闭锁定值 = 0.0000E+0, 满足条件(>=)"), std::string::npos) << frequency;
}

// Every channel a sine with a third harmonic, each a third of a cycle behind the one before.
void FillAll(Bench& b, int channels) {
  // A 1000-code fundamental in −120° steps plus a 100-code third harmonic gives every type
  // non-zero input on all channels it might read.
  for (int ch = 0; ch < channels; ++ch) b.Set(ch, Sum(Sine(1000, 50, -120.0 * ch), Sine(100, 150)));
}

// For each type, c.first is the earliest point with enough history. For example, DC types need 4
// rows (point 3), a cycle needs 24 (point 23) and type 10 needs a cycle and a sixth, 28 rows
// (point 28). Frequency needs 4 cycles (96), type 21 needs 64 cycles (1536) and type 22 needs two
// cycles and a sixth (52).
TEST(AlgorithmReport, PointsThatLackTheirHistoryCannotBeComputed) {
  struct Case {
    int32_t type;
    std::vector<int32_t> channels;
    int32_t first;  // first point that meets the requirement
  } cases[] = {
      {3, {0}, 3},
      {4, {0}, 3},
      {5, {0}, kSpc - 1},
      {8, {0, 1, 2}, kSpc - 1},
      {10, {0, 1, 2}, kSpc + kSpc / 6},
      {13, {0, 1}, kSpc - 1},
      {14, {0, 1, 2, 3}, kSpc - 1},
      {15, {0}, 4 * kSpc},
      {16, {0}, 4 * kSpc},
      {17, {0, 1, 2, 3, 4, 5, 6}, kSpc - 1},
      {19, {0, 1}, kSpc - 1},
      {20, {0, 1}, kSpc - 1},
      {21, {0, 1, 2}, 64 * kSpc},
      {22, {0, 1, 2, 3, 4, 5}, 2 * kSpc + kSpc / 6},
  };
  for (const Case& c : cases) {
    Bench b(kReportRate, kSpc, kReportRows);
    FillAll(b, 8);
    b.Algorithm(0, c.type, c.channels, {1, 1, 1});
    const std::string heading = "算法类型: " + std::string(AlgorithmTypeTable[c.type].Name);
    // Both the point just before the requirement and −1 must give the bare refusal and never fire.
    for (const int32_t before : {c.first - 1, -1}) {
      const AlgorithmReport early = b.At(0, before);
      EXPECT_EQ(early.text, heading + "\n\r不能计算") << "type " << c.type << " point " << before;
      EXPECT_EQ(early.fired, 0);
    }
    const std::string ready = b.At(0, c.first).text;
    if (c.type == 21) {
      // The sine rises through zero at row 0, which the walk never counts:
      // 64 cycles hold only 64 crossings.
      EXPECT_EQ(ready, heading + "\n\r不能计算频率变化率");
    } else {
      // rfind from position 0 checks a prefix: the heading followed directly by a channel line.
      EXPECT_EQ(ready.rfind(heading + "\n\rC", 0), 0u) << "type " << c.type << "\n" << ready;
      EXPECT_EQ(ready.find("不能计算"), std::string::npos) << "type " << c.type << "\n" << ready;
    }
  }
}

TEST(AlgorithmReport, NegativeSequenceTypesNeedWholeTwelfthsOfACycle) {
  // 20 / 6 = 3.33 rows, so neither negative-sequence type can form its sixth-of-a-cycle shift and
  // both refuse at a point with ample history.
  Bench b(1000.0f, 20, 400);  // 20 samples a cycle: no sixth of a cycle in whole rows
  for (int ch = 0; ch < 6; ++ch) b.Set(ch, Sine(900, 50, 120.0 * ch));
  b.Algorithm(0, 10, {0, 1, 2}, {1, 0, 0});
  b.Algorithm(1, 22, {0, 1, 2, 3, 4, 5}, {1, 1, -1e9f});
  EXPECT_EQ(b.At(0, 300).text, "算法类型: 负序过电流\n\r不能计算");
  EXPECT_EQ(b.At(1, 300).text, "算法类型: 负序增量方向\n\r不能计算");
}

// Both comparisons are strict, so a value exactly at its set point fires neither type, and the
// list keeps only its heading.
TEST(AlgorithmReport, AnInstantaneousValueEqualToItsSetPointDoesNotFire) {
  Bench b(kReportRate, kSpc, kReportRows);
  b.Set(0, Dc(250));  // 250 units exactly
  b.Algorithm(0, 1, {0}, {250, 0, 0});
  b.Algorithm(1, 2, {0}, {250, 0, 0});
  EXPECT_EQ(b.At(0, kPoint).text, "算法类型: 峰值超过\n\rC0 瞬时值 = 2.5000E+2u0\n\r  定值 = 2.5000E+2, 不满足条件");
  EXPECT_EQ(b.At(1, kPoint).text, "算法类型: 谷值低于\n\rC0 瞬时值 = 2.5000E+2u0\n\r  定值 = 2.5000E+2, 不满足条件");
  EXPECT_EQ(b.List(kPoint), "\n\r触发算法列表：");
}

// Algorithm 2 (DC 250 > 200), 4 (707.1 < 800) and 5 (unset channel 7, RMS 0 > −1) fire, in index
// order. Algorithm 0 is equal, 1 has 707.1 not below 500, and 3 is the empty type.
TEST(AlgorithmReport, ListNamesTheFiringAlgorithmsInIndexOrder) {
  Bench b(kReportRate, kSpc, kReportRows);
  b.Set(0, Dc(250));
  b.Set(1, Sine(1000, 50));
  b.Algorithm(0, 1, {0}, {250, 0, 0});  // equal: not listed
  b.Algorithm(1, 6, {1}, {500, 0, 0});  // 707 is not below 500
  b.Algorithm(2, 9, {0}, {200, 0, 0});
  b.Algorithm(3, 0, {}, {0, 0, 0});
  b.Algorithm(4, 6, {1}, {800, 0, 0});
  b.Algorithm(5, 5, {7}, {-1, 0, 0});  // a constant channel still has an RMS of 0 > -1
  EXPECT_EQ(b.At(2, kPoint).text, "算法类型: 转子过电流\n\rC0 直流值 = 2.5000E+2u0\n\r  定值 = 2.0000E+2, 满足条件(>)");
  EXPECT_EQ(b.List(kPoint), "\n\r触发算法列表：\n\r 2号: 转子过电流\n\r 4号: 交流信号过小\n\r 5号: 交流信号过大");
  // The list walks indices 0 up to Algorithm_Num only, and neither 0 nor 1 fires.
  b.live.Algorithm_Num = 2;
  EXPECT_EQ(b.List(kPoint), "\n\r触发算法列表：");
  b.live.Algorithm_Num = 0;
  EXPECT_EQ(b.List(kPoint), "\n\r触发算法列表：");
}

// Bad channels refuse before any computation: 8 is one past the eight channels, and −1 is
// negative. Type 17 reads seven channels whatever UsedChn says, so Channel[6] = 99 is caught. Type
// 0 checks its list as well.
TEST(AlgorithmReport, InvalidIndexAndIllegalChannelsEndTheReport) {
  Bench b(kReportRate, kSpc, kReportRows);
  b.Algorithm(0, 11, {0, 1, 8}, {0, 0, 0});  // 8 channels: 8 is out of range
  b.Algorithm(1, 1, {-1}, {0, 0, 0});
  b.Algorithm(2, 17, {0, 1, 2, 3}, {0, 0, 0});  // claims 4 inputs; its type reads 7
  b.live.AlgorithmTable[2].Channel[6] = 99;
  b.Algorithm(3, 0, {0, 120}, {0, 0, 0});  // even the empty type checks its channels
  for (const int32_t index : {0, 1, 2, 3}) {
    const AlgorithmReport report = b.At(index, kPoint);
    const std::string name(AlgorithmTypeTable[b.live.AlgorithmTable[index].Type].Name);
    EXPECT_EQ(report.text, "算法类型: " + name + "\n\r 错误： 使用通道非法！") << index;
    EXPECT_EQ(report.fired, 0);
  }
  // −1, the count 4 itself and 60 are all outside the configured algorithms.
  for (const int32_t index : {-1, 4, 60}) {
    const AlgorithmReport report = b.At(index, kPoint);
    EXPECT_EQ(report.text, "未选中有效算法!") << index;
    EXPECT_EQ(report.fired, 0);
  }
  b.live.Algorithm_Num = 61;  // more than the table holds
  // Index 60 is still refused when the count claims 61, so the table's own size bounds the index,
  // not just Algorithm_Num.
  EXPECT_EQ(b.At(60, kPoint).text, "未选中有效算法!");
}

// Type 0 writes its name with no criterion. Types 23 and −5 leave the heading with nothing after
// the colon.
TEST(AlgorithmReport, TypesWithoutACriterionWriteOnlyTheirName) {
  Bench b(kReportRate, kSpc, kReportRows);
  b.Algorithm(0, 0, {}, {0, 0, 0});
  b.Algorithm(1, 23, {}, {0, 0, 0});
  b.Algorithm(2, -5, {}, {0, 0, 0});
  EXPECT_EQ(b.At(0, kPoint).text, "算法类型: 空算法");
  EXPECT_EQ(b.At(1, kPoint).text, "算法类型: ");
  EXPECT_EQ(b.At(2, kPoint).text, "算法类型: ");
}

TEST(AlgorithmReport, LowFrequencyNeedsFourCyclesAndMeasuresFiftyHertz) {
  // 20 samples a cycle: four cycles reach point 80, and point 79 is refused.
  Bench b(1000.0f, 20, 400);
  b.Set(0, Sine(1000, 50));
  b.Algorithm(0, 15, {0}, {49.5f, 100, 0});
  EXPECT_EQ(b.At(0, 79).text, "算法类型: 低频率\n\r不能计算");
  const std::string text = b.At(0, 80).text;
  EXPECT_NE(text.find("\n\rC0 频率 = 50.00Hz\n\r  定值 = 49.50, 不满足条件"), std::string::npos) << text;
  // A constant signal never crosses the zero code, so the frequency refusal replaces the general
  // one.
  b.Set(0, Dc(100));  // never crosses the zero code
  EXPECT_EQ(b.At(0, 200).text, "算法类型: 低频率\n\r不能计算频率");
}

// Rising crossings of the 50 Hz sine fall on rows 0, 20, 40 and so on; the spikes at rows 18, 38
// and so on add a crossing just before each. The frequency still reads 50.00 only if those extra
// crossings are skipped.
TEST(AlgorithmReport, ChatterWithinHalfACycleBeforeACrossingIsNotCounted) {
  Bench b(1000.0f, 20, 400);
  b.Set(0, Sine(1000, 50));
  // Two rows before each rising crossing the signal jumps above zero and
  // back: a second crossing eleven rows inside the hold-off.
  for (int64_t r = 18; r < 400; r += 20) b.rows[static_cast<size_t>(r * b.layout.NumChn)] = 2048 + 5;
  b.Algorithm(0, 15, {0}, {49.5f, 0, 0});
  const std::string text = b.At(0, 300).text;
  EXPECT_NE(text.find("C0 频率 = 50.00Hz"), std::string::npos) << text;
}

// The frequency display interpolates crossings and shows 48.00. Over-excitation divides the cycle
// RMS by a frequency taken from whole rows instead. At point 300 the newest crossing is n = 14, at
// row 292 (291.67 rounded up). Eight periods back, n = 6 is at row 125. That gives 8000 / 167 =
// 47.90 Hz.
TEST(AlgorithmReport, LowFrequencyInterpolatesCrossingsAndOverExcitationCountsRows) {
  Bench b(1000.0f, 20, 400);
  b.Set(0, Sine(1000, 48));  // a period of 20.83 rows
  b.Algorithm(0, 15, {0}, {49.5f, 0, 0});
  b.Algorithm(1, 16, {0}, {0, 0, 0});
  constexpr int32_t point = 300;
  EXPECT_NE(b.At(0, point).text.find("C0 频率 = 48.00Hz"), std::string::npos) << b.At(0, point).text;
  // Whole rows: the first row at or above zero after each rising crossing.
  const auto row = [](int n) { return std::ceil(n * 1000.0 / 48.0 - 1e-9); };
  int newest = 0;
  while (row(newest + 1) <= point) ++newest;
  const double frequency = 8 * 1000.0 / (row(newest) - row(newest - 8));
  const double rms = CycleRmsAt(b.live, b.Data(), point, 0);
  EXPECT_NEAR(ValueAfter(b.At(1, point).text, "标么值 = "), rms / frequency, 1e-4 * rms / frequency);
}

// 64 cycles of 20 rows reach point 1280. There the crossings at rows 20 through 1280 are only 64,
// one short, so the rate is refused until point 1300.
TEST(AlgorithmReport, PowerSwingNeedsSixtyFourCyclesAndSixtyFiveCrossings) {
  Bench b(1000.0f, 20, 1400);
  b.Set(0, Sine(1000, 50));  // rising through the zero code at rows 20, 40, ...
  b.Set(1, Sine(1000, 50));
  b.Set(2, Sine(1000, 50));
  b.Algorithm(0, 21, {0, 1, 2}, {0.1f, 100, 0});
  EXPECT_EQ(b.At(0, 1279).text, "算法类型: 机组振荡\n\r不能计算");
  EXPECT_EQ(b.At(0, 1280).text, "算法类型: 机组振荡\n\r不能计算频率变化率");  // 64 crossings
  // A steady 50 Hz makes every windowed frequency equal, so the rate is 0 and stays below 0.1.
  const AlgorithmReport report = b.At(0, 1300);
  EXPECT_NE(report.text.find("\n\rC0 频率变化率 = 0.0000E+0Hz/s\n\r  定值 = 1.0000E-1, 不满足条件"), std::string::npos)
      << report.text;
  EXPECT_EQ(report.fired, 0);
  b.Set(0, Dc(100));
  EXPECT_EQ(b.At(0, 1300).text, "算法类型: 机组振荡\n\r不能计算频率");
}

// The rate is derived from fifteen windows of eight periods each, stepping back four crossings at
// a time (j = 0, 4, …, 56) to cover 64 periods. The expected value is the spread between the
// fastest and slowest window, times 5/6.
TEST(AlgorithmReport, PowerSwingRateIsTheSpreadOfEightPeriodFrequencies) {
  Bench b(kReportRate, kSpc, kReportRows);
  b.Set(0, Chirp(1000));
  b.Algorithm(0, 21, {0, 1, 2}, {0, 0, 0});
  // Rising zero crossings of the chirp: kChirpStart t + kChirpSlope t^2 / 2 = n.
  const auto crossing = [](int n) {
    return (-kChirpStart + std::sqrt(kChirpStart * kChirpStart + 2.0 * kChirpSlope * n)) / kChirpSlope;
  };
  const double tPoint = kPoint / kReportRate;
  int newest = 0;
  while (crossing(newest + 1) <= tPoint) ++newest;
  double fastest = 0.0, slowest = 1e9;
  for (int j = 0; j <= 56; j += 4) {
    const double f = 8.0 / (crossing(newest - j) - crossing(newest - j - 8));
    fastest = std::max(fastest, f);
    slowest = std::min(slowest, f);
  }
  const double expected = (fastest - slowest) * 5.0 / 6.0;
  EXPECT_NEAR(ValueAfter(b.At(0, kPoint).text, "频率变化率 = "), expected, 0.02 * expected);
}

TEST(AlgorithmReport, LossOfExcitationNeedsFourRowsOfExcitationVoltage) {
  // With two samples a cycle the four-row excitation mean is the longer need, so point 2 is
  // refused and point 3 is the first computable one.
  Bench b(100.0f, 2, 50);  // two samples a cycle: a cycle is shorter than the excitation mean
  b.Set(3, Dc(50));
  b.Algorithm(0, 17, {0, 1, 2, 3, 4, 5, 6}, {0, 100, 1});
  EXPECT_EQ(b.At(0, 2).text, "算法类型: 低励及失磁\n\r不能计算");
  EXPECT_EQ(
      Skeleton(b.At(0, 3).text),
      "算法类型: 低励及失磁\n\rC2 (三相)无功功率 = #W\n\r  定值 = #, 满足条件(<)\n\rC3 励磁电压 = #u3\n\r  定值 = #, "
      "满足条件(<)");
}

// The last row, 1999, is computable for every type. Point 2000, one past the data, is refused, and
// INT32_MAX never fires.
TEST(AlgorithmReport, ReadsStopAtTheEndOfTheData) {
  struct Case {
    int32_t type;
    std::vector<int32_t> channels;
  } cases[] = {{1, {0}},           {3, {0}},
               {5, {0}},           {8, {0, 1, 2}},
               {10, {0, 1, 2}},    {13, {0, 1}},
               {14, {0, 1, 2, 3}}, {15, {0}},
               {16, {0}},          {17, {0, 1, 2, 3, 4, 5, 6}},
               {19, {0, 1}},       {20, {0, 1}},
               {21, {0, 1, 2}},    {22, {0, 1, 2, 3, 4, 5}}};
  for (const Case& c : cases) {
    Bench b(kReportRate, kSpc, kReportRows);
    FillAll(b, 8);
    b.Algorithm(0, c.type, c.channels, {1, 1, 1});
    EXPECT_EQ(b.At(0, kReportRows - 1).text.find("不能计算"), std::string::npos) << "type " << c.type;
    EXPECT_NE(b.At(0, kReportRows).text.find("\n\r不能计算"), std::string::npos) << "type " << c.type;
    EXPECT_EQ(b.At(0, INT32_MAX).fired, 0);
  }
}

TEST(AlgorithmReport, MultiRatePointsReadSubSamplesAndNeverPassTheLastRow) {
  constexpr int64_t rows = 400;
  // Channel 1 is sampled twice a row, so MaxMultiFreq is 2 and display points run from 0 to 2 *
  // rows − 1.
  Bench b(kReportRate, kSpc, rows, {1, 2, 1, 1, 1, 1, 1});
  ASSERT_EQ(b.layout.MaxMultiFreq, 2);
  ASSERT_EQ(b.layout.NumChn, 8);  // word 7 holds channel 1's second sample
  FillAll(b, 7);
  b.Set(1, Dc(200));
  b.SetWord(7, Dc(300));
  b.Algorithm(0, 1, {1}, {250, 0, 0});
  b.Algorithm(1, 3, {1}, {0, 0, 0});
  // Point 6 is row 3's first sample (word 1, 200); point 7 is its second (word 7, 300), which
  // exceeds the set point 250 and fires.
  EXPECT_NEAR(ValueAfter(b.At(0, 6).text, "瞬时值 = "), 200, 1e-9);
  EXPECT_NEAR(ValueAfter(b.At(0, 7).text, "瞬时值 = "), 300, 1e-9);
  EXPECT_EQ(b.At(0, 7).fired, 1);
  // The DC mean at point 7 spans alternating 200 and 300 sub-samples and comes out at 250.
  EXPECT_NEAR(ValueAfter(b.At(1, 7).text, "直流值 = "), 250, 1e-9);
  EXPECT_NEAR(ValueAfter(b.At(0, 2 * rows - 1).text, "瞬时值 = "), 300, 1e-9);
  // Point 800 is one past the last sub-sample and −1 precedes the first; both are refused.
  EXPECT_EQ(b.At(0, 2 * rows).text, "算法类型: 峰值超过\n\r不能计算");
  EXPECT_EQ(b.At(0, -1).text, "算法类型: 峰值超过\n\r不能计算");

  // Types reading the point as a row cannot be computed on the second half
  // of the display points; those mapping it to its row can.
  struct Case {
    int32_t type;
    std::vector<int32_t> channels;
    bool mapsPoint;
  } cases[] = {{5, {0}, false},
               {8, {0, 2, 3}, false},
               {10, {0, 2, 3}, true},
               {13, {0, 2}, true},
               {14, {0, 2, 3, 4}, false},
               {15, {0}, false},
               {16, {0}, false},
               {17, {0, 2, 3, 4, 5, 6, 0}, false},
               {19, {0, 2}, false},
               {20, {0, 2}, false},
               {22, {0, 2, 3, 4, 5, 6}, false}};
  // Slot 2 is overwritten each case without clearing Channel, so types 10 and 13, which map a
  // point to its row, compute at 400 and 799. The others take the point as a row and refuse beyond
  // 399.
  for (const Case& c : cases) {
    b.Algorithm(2, c.type, c.channels, {1, 1, 1});
    EXPECT_EQ(b.At(2, rows - 1).text.find("不能计算"), std::string::npos) << "type " << c.type;
    for (const int32_t point : {static_cast<int32_t>(rows), static_cast<int32_t>(2 * rows - 1)}) {
      const std::string text = b.At(2, point).text;
      EXPECT_EQ(text.find("不能计算") == std::string::npos, c.mapsPoint) << "type " << c.type << " point " << point;
    }
  }
}

TEST(AlgorithmReport, UnusableConversionsAndRatesAreReportedNotComputed) {
  Bench b(kReportRate, kSpc, kReportRows);
  b.Set(0, Sine(1000, 50));
  b.Set(1, Sum(Sine(100, 50), Sine(50, 150)));
  b.Algorithm(0, 1, {0}, {0, 0, 0});
  b.Algorithm(1, 5, {0}, {0, 0, 0});
  b.Algorithm(2, 15, {0}, {49, 0, 0});
  b.Algorithm(3, 13, {1, 0}, {0, 0, 0});

  // Each copy owns its own rows vector and configuration, so every variant below changes one
  // setting against the same signals.
  Bench flat = b;  // no code span: no engineering units
  // With ADMax equal to VZero there is no code span to divide, so all four types refuse.
  flat.live.ADMax = flat.live.VZero;
  for (const int32_t index : {0, 1, 2, 3})
    EXPECT_NE(flat.At(index, kPoint).text.find("\n\r不能计算"), std::string::npos);

  Bench noCycle = b;
  noCycle.live.SamplesPerCycle = 0;
  EXPECT_EQ(noCycle.At(1, kPoint).text, "算法类型: 交流信号过大\n\r不能计算");
  EXPECT_EQ(noCycle.At(2, kPoint).text, "算法类型: 低频率\n\r不能计算");
  // With no cycle length, the instantaneous value at kPoint is sin(60°) × 1000 = 866 codes, still
  // above 0, so it fires.
  EXPECT_EQ(noCycle.At(0, kPoint).fired, 1);  // an instantaneous value needs no cycle

  Bench noRate = b;
  noRate.live.ChannelRate = 0.0f;
  EXPECT_EQ(noRate.At(2, kPoint).text, "算法类型: 低频率\n\r不能计算频率");

  // Algorithm 3 reads channel 0 as its neutral; a zero B there makes the neutral third harmonic 0.
  // The ratio is then written as not computable and counts as unmet.
  Bench deadNeutral = b;  // a zero scale makes the neutral's third harmonic 0
  deadNeutral.live.AnalogChannelTable[0].ChnCoeB = 0.0f;
  const AlgorithmReport earth = deadNeutral.At(3, kPoint);
  EXPECT_NE(earth.text.find("机端与中点三次谐波比 = 不能计算\n\r  定值 = 0.0000E+0, 不满足条件"), std::string::npos)
      << earth.text;
  EXPECT_EQ(earth.fired, 0);

  // A default DisplayRows holds no data, so evaluation refuses and the list stays at its heading.
  const DisplayRows none{};
  EXPECT_EQ(EvaluateAlgorithmAt(b.live, TorqueTables{}, b.layout, none, 1, kPoint).text,
            "算法类型: 交流信号过大\n\r不能计算");
  EXPECT_EQ(TriggeredAlgorithmList(b.live, TorqueTables{}, b.layout, none, kPoint), "\n\r触发算法列表：");
}

// Quantities.

TEST(AlgorithmReportQuantities, CycleRmsAndThirdHarmonicOfSines) {
  // Each case sets fundamental, phase, third harmonic (at twice the phase), DC offset and B. The
  // expectation is peak / √2 × B / 200 units, so with B = 50 a 1000-code fundamental reads 176.8.
  // The offset must not enter either quantity. Rows 23, 57 and 99 are the first full cycle, a
  // middle point and the last row.
  struct Case {
    double fundamental, phaseDeg, third, offset;
    float coeB;
  } cases[] = {
      {1000, 0, 0, 0, 200},   {1000, 73, 0, 500, 200}, {500, -20, 300, 0, 200},
      {0, 0, 400, -300, 200}, {1000, 10, 200, 0, 50},
  };
  for (const Case& c : cases) {
    Bench b(kReportRate, kSpc, 100);
    b.live.AnalogChannelTable[2].ChnCoeB = c.coeB;
    b.Set(2, Sum(Sum(Sine(c.fundamental, 50, c.phaseDeg), Sine(c.third, 150, 2 * c.phaseDeg)), Dc(c.offset)));
    const double units = c.coeB / 200.0;  // per code
    for (const int64_t row : {int64_t{kSpc - 1}, int64_t{57}, int64_t{99}}) {
      EXPECT_NEAR(CycleRmsAt(b.live, b.Data(), row, 2), c.fundamental / std::numbers::sqrt2 * units, 0.3)
          << c.fundamental << " at row " << row;
      EXPECT_NEAR(ThirdHarmonicOf(b.live, b.Data(), row, 2), c.third / std::numbers::sqrt2 * units, 0.3)
          << c.third << " at row " << row;
    }
  }
}

TEST(AlgorithmReportQuantities, CycleRmsIsNaNOutsideTheData) {
  Bench b(kReportRate, kSpc, 100);
  b.Set(0, Sine(1000, 50));
  // NaN for fewer than a cycle of rows (22), a row at or past the end (100, INT64_MAX), a negative
  // row, and a channel outside 0..7.
  for (const auto& [row, channel] :
       std::vector<std::pair<int64_t, int32_t>>{{kSpc - 2, 0}, {100, 0}, {-1, 0}, {50, 8}, {50, -1}, {INT64_MAX, 0}}) {
    EXPECT_TRUE(std::isnan(CycleRmsAt(b.live, b.Data(), row, channel))) << row << " " << channel;
    EXPECT_TRUE(std::isnan(ThirdHarmonicOf(b.live, b.Data(), row, channel))) << row << " " << channel;
  }
  b.live.SamplesPerCycle = 0;
  EXPECT_TRUE(std::isnan(CycleRmsAt(b.live, b.Data(), 50, 0)));
}

// One cycle of 24 samples, oldest first, of the composite a(q) + b(q-D) - b(q) - c(q-D).
std::vector<double> CompositeOfPhases(double peak, double bShiftDeg) {
  // n is 24 samples a cycle and d = 4 is a sixth of it; phase k is shifted by k × bShiftDeg, with
  // a fixed 0.3 rad offset.
  constexpr int n = 24, d = 4;
  const auto phase = [&](int k, int q) {
    return peak * std::cos(2 * kReportPi * q / n + k * bShiftDeg * kReportPi / 180.0 + 0.3);
  };
  std::vector<double> s;
  for (int q = 0; q < n; ++q) s.push_back(phase(0, q) + phase(1, q - d) - phase(1, q) - phase(2, q - d));
  return s;
}

TEST(AlgorithmReportQuantities, NegativeSequenceSeparatesTheSequences) {
  const double peak = 700;
  // A −120° step is positive sequence and 0° is zero sequence: both give 0. +120° gives 3·peak/√2,
  // and an empty cycle gives NaN.
  EXPECT_NEAR(NegativeSequenceOf(CompositeOfPhases(peak, -120)), 0.0, 1e-9);  // positive sequence
  EXPECT_NEAR(NegativeSequenceOf(CompositeOfPhases(peak, 120)), 3 * peak / std::numbers::sqrt2, 1e-9);
  EXPECT_NEAR(NegativeSequenceOf(CompositeOfPhases(peak, 0)), 0.0, 1e-9);  // zero sequence
  EXPECT_TRUE(std::isnan(NegativeSequenceOf({})));
}

// The third harmonic in the voltage and the DC in the current must drop out. What remains is P =
// UI·cos(lag)/2 and Q = UI·sin(lag)/2, so a lagging current gives positive Q.
TEST(AlgorithmReportQuantities, PowersOfTheFundamentalsWithALaggingCurrentPositive) {
  constexpr int n = 24;
  const double u = 300, i = 40;
  for (const double lagDeg : {0.0, 30.0, 90.0, 135.0, 180.0, -60.0, -90.0}) {
    std::vector<double> us, is;
    for (int k = 0; k < n; ++k) {
      const double wt = 2 * kReportPi * k / n + 1.1;
      // A third harmonic in the voltage and DC in the current carry no power.
      us.push_back(u * std::cos(wt) + 50 * std::cos(3 * wt));
      is.push_back(i * std::cos(wt - lagDeg * kReportPi / 180.0) + 7);
    }
    const double lag = lagDeg * kReportPi / 180.0;
    EXPECT_NEAR(ActivePowerOf(us, is), u * i * std::cos(lag) / 2, 1e-7) << lagDeg;
    EXPECT_NEAR(ReactivePowerOf(us, is), u * i * std::sin(lag) / 2, 1e-7) << lagDeg;
  }
  // Lengths that differ, or are zero, give NaN instead of a partial sum.
  const std::vector<double> three{1, 2, 3}, two{1, 2};
  EXPECT_TRUE(std::isnan(ActivePowerOf(three, two)));
  EXPECT_TRUE(std::isnan(ReactivePowerOf({}, {})));
}

TEST(AlgorithmReportQuantities, PowersAgreeWithTheEnginePhasorsOnNoisySignals) {
  // A fixed seed makes the 200 noisy trials the same on every run.
  std::mt19937 random(12);
  std::uniform_real_distribution<double> angle(-kReportPi, kReportPi), noise(-80, 80);
  for (int trial = 0; trial < 200; ++trial) {
    const double pu = angle(random), pi = angle(random);
    TwelveSamples xu{}, xi{};
    std::vector<double> u(12), i(12);  // oldest first
    // xu and xi hold the samples with k = 0 newest, as TwelvePointFundamental takes them; u and i
    // hold them reversed, oldest first, as the report helpers take them.
    for (int k = 0; k < 12; ++k) {
      const double wt = -2 * kReportPi * k / 12;
      xu[k] = static_cast<int32_t>(std::lround(1500 * std::cos(wt + pu) + noise(random)));
      xi[k] = static_cast<int32_t>(std::lround(900 * std::cos(wt + pi) + noise(random)));
      u[11 - k] = xu[k];
      i[11 - k] = xi[k];
    }
    // The live engine's integer phasors.
    const auto [ur, ui] = TwelvePointFundamental(xu);
    const auto [ir, ii] = TwelvePointFundamental(xi);
    // 1% of the product of the two peaks allows for the engine's integer phasors; the comparisons
    // double ours because the engine's products are twice as large.
    const double tolerance = 0.01 * 1500 * 900;
    // The engine's direction product and its reactive power, both twice ours.
    EXPECT_NEAR(2 * ActivePowerOf(u, i), double(ur) * ir + double(ui) * ii, tolerance);
    EXPECT_NEAR(2 * ReactivePowerOf(u, i), double(ur) * ii - double(ui) * ir, tolerance);
    EXPECT_NEAR(2 * NegativeSequenceOf(u) * NegativeSequenceOf(u), double(ur) * ur + double(ui) * ui,
                0.01 * 1500 * 1500);
  }
}

}  // namespace
