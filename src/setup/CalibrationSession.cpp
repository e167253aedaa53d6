/*
 * Runs the channel-calibration dialog: one grid row per analog channel, snapshot sampling of a
 * lower and an upper signal, the fit of A and B and their storing into the live channel table. A
 * button press starts the card through StartCalibrateSnapshot; the dialog's timer then calls
 * CalibrateTick, which writes each row's reading into the measured column of the signal in
 * CalibrationState::CalibrateState. CalculateCalibration fits the coefficient columns from the
 * measured and typed target values, and StoreCalibrateCoefficients writes them into
 * AnalogChannelTable. CalibrationState is shared by all steps: CalibrateGridOrder maps data rows
 * to channels and is kept by MoveCalibrateRow, and CalibrateDCMean carries each AC channel's
 * offset from the lower sampling to the fit.
 */
#include "setup/CalibrationSession.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "acquisition/ChannelLayout.h"
#include "common/ChannelVocabularies.h"
#include "common/DialogNumbers.h"
#include "common/NumberFormat.h"
#include "common/RoomChannel.h"
#include "setup/CalibrationFit.h"
#include "units/EngineeringUnits.h"
#include "units/StandInValues.h"
#include "view/DisplayLayout.h"

namespace quelvar {

namespace {

using platform::CellGrid;
using platform::MsgButtons;

// Both heading rows' texts and the pixel width of one grid column.
struct CalibrateHeading {
  const char* top;
  const char* bottom;
  int width;
};
constexpr std::array<CalibrateHeading, kCalibrateGridCols> kHeadings = {{{"通道", "序号", 30},
                                                                         {"通道", "名称", 80},
                                                                         {"目标", "单位", 40},
                                                                         {"通道", "类型", 64},
                                                                         {"平均", "点数", 40},
                                                                         {"下限", "AD(V)", 72},
                                                                         {"", "目标值", 72},
                                                                         {"上限", "AD(V)", 72},
                                                                         {"", "目标值", 72},
                                                                         {"校准结果", "系数A", 80},
                                                                         {"", "系数B", 80}}};

// Data rows are the grid rows below the two headings; a grid with fewer rows has none.
int32_t DataRows(const CellGrid& grid) { return std::max(grid.RowCount() - kCalibrateHeadingRows, 0); }
int GridRow(int32_t dataRow) { return dataRow + kCalibrateHeadingRows; }

int32_t AnalogCount(const LiveConfig& config) { return std::clamp(config.Analog_Num, 0, kMaxAnalogChannels); }

// The channel of a data row; -1 beyond the order table.
int32_t ChannelOfRow(const CalibrationState& cal, int32_t dataRow) {
  return dataRow >= 0 && dataRow < kMaxAnalogChannels ? cal.CalibrateGridOrder[dataRow] : -1;
}

// Averaged points of a row.
int32_t RowPoints(const CellGrid& grid, int row) {
  // A count that is no number or below 1 falls back to 10 points.
  const std::optional<int32_t> n = ParseDialogInteger(grid.Cell(kCalColPoints, row));
  return n && *n >= 1 ? *n : kCalibrateDefaultPoints;
}

// Measured and fitted values: 4 or 6 decimals, at most 7 significant digits.
std::string ReadingText(double value) { return FormatFixed(value, 7, 4); }
std::string CoefficientText(double value) { return FormatFixed(value, 7, 6); }
// Six significant digits: the exact text the opener writes, which the store compares against to
// tell an untouched cell.
std::string StoredCoefficientText(float value) { return FormatGeneral(value, 6); }

// A coefficient as typed: a number a float can hold.
std::optional<float> CoefficientOf(const std::string& text) {
  const std::optional<double> v = ParseDialogReal(text);
  // A magnitude beyond the float range is refused, so the cast cannot overflow.
  if (!v || std::abs(*v) > double{std::numeric_limits<float>::max()}) return std::nullopt;
  return static_cast<float>(*v);
}

// A cell read as a number, or the default written back into it.
double NumberOrDefault(CellGrid& grid, int col, int row, double fallback, const char* fallbackText) {
  if (const std::optional<double> v = ParseDialogReal(grid.Cell(col, row))) return *v;
  // The fallback is written back, so the grid shows the value the fit used.
  grid.SetCell(col, row, fallbackText);
  return fallback;
}

void Refuse(platform::UiHost& ui, const char* text, const char* caption) {
  // The user's choice is ignored; the box only tells the refusal.
  ui.MessageBox(text, caption, MsgButtons::OkCancel);
}

void StopCard(CalibrationState& cal, const AdDriver& driver) {
  // The card may lack a stop entry; the state becomes idle either way.
  if (driver.StopIntr != nullptr) driver.StopIntr();
  cal.CalibrateState = kCalibrateIdle;
}

// Takes the room channel's code from the last row of the last snapshot: with 10 rows of 8 words
// and channel 3, word 1 + 9·8 + 3 = 76, past the sequence word. Nothing changes before a snapshot
// was taken or when the index falls outside the buffer.
void RefreshColdJunction(const CalibrationState& cal, LiveConfig& config, const TorqueTables& torque) {
  const int32_t j = RoomChannelOf(config);
  if (j < 0 || cal.CalibrateSnapshotValid != 1) return;
  const int32_t rows = cal.CalibrateSnapshotRows;
  const int32_t words = cal.CalibrateSnapshotWords;
  if (j >= words || rows <= 0) return;
  const int64_t at = 1 + int64_t{rows - 1} * words + j;
  if (at >= static_cast<int64_t>(cal.CalibrateSnapshot.size())) return;
  config.ColdJunctionTemp = static_cast<float>(
      RawToEngineering(config, torque, config.AnalogChannelTable[j], static_cast<float>(cal.CalibrateSnapshot[at])));
}

}  // namespace

CalibrationState::CalibrationState() {
  // Rows start in channel order: row i shows channel i.
  for (int i = 0; i < kMaxAnalogChannels; ++i) CalibrateGridOrder[i] = static_cast<int16_t>(i);
}

CellGrid NewCalibrateGrid() {
  CellGrid grid(kCalibrateGridCols, kCalibrateHeadingRows, 1, kCalibrateHeadingRows);
  for (int c = 0; c < kCalibrateGridCols; ++c) {
    grid.SetCell(c, 0, kHeadings[c].top);
    grid.SetCell(c, 1, kHeadings[c].bottom);
    grid.SetColWidth(c, kHeadings[c].width);
  }
  return grid;
}

bool CalibrateSamplingAllowed(const LiveConfig& config, int32_t runState) {
  return config.SimulateAD == 0 && runState == kRunIdle;
}

void FillCalibrateGrid(CellGrid& grid, CalibrationState& cal, const LiveConfig& config, bool idle,
                       const RefusedSettings* refused) {
  const int32_t count = AnalogCount(config);
  grid.SetRowCount(count + kCalibrateHeadingRows);
  NormalizeDisplayOrder(cal.CalibrateGridOrder, count);
  // One AC period of samples, at least 10: rate 1000 and 50 Hz give 20.
  const int32_t points =
      std::max(kCalibrateDefaultPoints, TruncToInt32(static_cast<double>(config.ChannelRate) / config.ACFrq));
  for (int32_t i = 0; i < count; ++i) {
    const int32_t c = cal.CalibrateGridOrder[i];
    const AnalogChannel& ch = config.AnalogChannelTable[c];
    const int row = GridRow(i);
    int32_t shownType = ch.ChnIDDC;
    // The opener offers the usual variant of these types.
    if (shownType == kChannelAC) shownType = kChannelDC;
    if (shownType == kChannelKType) shownType = kChannelKTypeCompensated;
    grid.SetCell(kCalColNumber, row, std::to_string(c));
    grid.SetCell(kCalColName, row, ch.ChnName);
    grid.SetCell(kCalColUnits, row, ch.ChnUnits);
    // Shown to tell the channels apart; the channel dialogs change them.
    grid.SetReadOnly(kCalColName, row, true);
    grid.SetReadOnly(kCalColUnits, row, true);
    grid.SetCell(kCalColType, row, ChannelTypeText(shownType));
    grid.SetCell(kCalColPoints, row, std::to_string(points));
    if (idle) {
      grid.SetCell(kCalColLowerTarget, row, "");
      grid.SetCell(kCalColUpperTarget, row, "");
    }
    const auto shown = [&](uint8_t bit, float value) {
      return refused != nullptr && refused->CoefficientRefused(c, bit) ? std::string() : StoredCoefficientText(value);
    };
    grid.SetCell(kCalColCoeA, row, shown(kRefusedCoeA, ch.ChnCoeA));
    grid.SetCell(kCalColCoeB, row, shown(kRefusedCoeB, ch.ChnCoeB));
  }
}

std::string CalibrateButtonCaption(int32_t signal, int32_t calibrateState) {
  const bool running = calibrateState == signal;
  if (signal == kCalibrateLower) return running ? "停下限信号" : "采下限信号";
  return running ? "停上限信号" : "采上限信号";
}

bool StartCalibrateSnapshot(CalibrationState& cal, const CellGrid& grid, AppState& state, platform::UiHost& ui) {
  LiveConfig& c = state.config;
  const AdDriver& d = state.driver.Entries;
  int32_t rows = 0;
  // The block holds as many rows as the largest typed count, and at least NumSamp; a count that is
  // no number counts 0.
  for (int32_t i = 0; i < DataRows(grid); ++i) {
    rows = std::max(rows, ParseDialogInteger(grid.Cell(kCalColPoints, GridRow(i))).value_or(0));
  }
  rows = std::max(rows, c.NumSamp);

  // The card must have an initialisation entry that reports success.
  if (d.Initial == nullptr || d.Initial(c.IOBase, c.IRQNum, c.PhysAddr, 0) == 0) {
    Refuse(ui, "采集板参数设置错误或AD板不存在!", "初始化AD板错误");
    return false;
  }
  std::function<float(int32_t, int32_t)> channelFrq;
  // The layout gets the driver's per-channel frequency only when the driver has one; otherwise an
  // empty function.
  if (AdChannelFrqFn f = d.ChannelFrq) channelFrq = [f](int32_t n, int32_t frq) { return f(n, frq); };
  ComputeChannelLayout(c, state.layout, state.driver.CardMaxSwitchChannels, state.configInForce.TempConfigActive == 1,
                       channelFrq);
  if (d.SetMultiFreq != nullptr) d.SetMultiFreq(c.NumVChn, state.layout.MultiFreqTable.data());

  // Sized only now: the layout just recomputed fixes the words of a row.
  const int64_t words = int64_t{std::max(c.NumChn, 0)} * std::max(rows, 0) + 3;
  // The sequence word and two spare words come on top of the rows: 16 channels of 1000 rows need
  // 16003 words.
  bool allocated = words <= kMaxCalibrateSnapshotWords;
  if (allocated) {
    try {
      // A failed allocation is reported as a refusal instead of ending the program.
      cal.CalibrateSnapshot.resize(static_cast<size_t>(words));
    } catch (const std::bad_alloc&) {
      allocated = false;
    } catch (const std::length_error&) {
      allocated = false;
    }
  }
  if (!allocated) {
    Refuse(ui, "分配内存失败!", "AD板不能采集数据!");
    return false;
  }
  // Rows and words are recorded only once the buffer holds them; the tick checks the buffer
  // against both.
  cal.CalibrateSnapshotRows = rows;
  cal.CalibrateSnapshotWords = c.NumChn;

  const int32_t started =
      d.StartSnapshot != nullptr
          ? d.StartSnapshot(c.NumBuf, 4 * static_cast<uint32_t>(rows), static_cast<uint16_t>(c.BegChn),
                            static_cast<uint16_t>(c.NumChn), static_cast<uint32_t>(c.FrqSamp),
                            static_cast<uint32_t>(c.StartParam), c.AmpGain, 0)
          : 0;
  // On a failed start the caller leaves CalibrateState idle, so no timer reads the card.
  if (started == 0) {
    Refuse(ui, "采集板的采集参数设置错误!", "启动AD板错误");
    return false;
  }
  return true;
}

void PressCalibrateButton(CalibrationState& cal, int32_t signal, const CellGrid& grid, AppState& state,
                          platform::UiHost& ui) {
  const AdDriver& d = state.driver.Entries;
  // A second press of the running signal's button stops it.
  if (cal.CalibrateState == signal) {
    StopCard(cal, d);
    return;
  }
  // The other signal's sampling is stopped before this one starts.
  if (cal.CalibrateState != kCalibrateIdle) StopCard(cal, d);
  if (!StartCalibrateSnapshot(cal, grid, state, ui)) return;
  // Lower sampling sizes the DC means to the analog count; entries kept from before stay, new ones
  // are 0.
  if (signal == kCalibrateLower) cal.CalibrateDCMean.resize(static_cast<size_t>(AnalogCount(state.config)), 0.0f);
  // Set only after a successful start: the caller runs its timer from this state.
  cal.CalibrateState = signal;
}

void StopCalibrateSampling(CalibrationState& cal, const AdDriver& driver) {
  if (cal.CalibrateState != kCalibrateIdle) StopCard(cal, driver);
}

bool CalibrateTick(CalibrationState& cal, CellGrid& grid, const AppState& state) {
  const int32_t signal = cal.CalibrateState;
  const AdDriver& d = state.driver.Entries;
  if (signal == kCalibrateIdle || d.GetSnapshot == nullptr) return false;
  const int32_t rows = cal.CalibrateSnapshotRows;
  const int32_t words = cal.CalibrateSnapshotWords;
  // The buffer must hold the sequence word and every row, else the block is not asked for.
  if (rows <= 0 || words <= 0 || static_cast<int64_t>(cal.CalibrateSnapshot.size()) < 1 + int64_t{rows} * words) {
    return false;
  }
  int32_t count = 0;
  // Only a return of 1 counts as a block taken.
  if (d.GetSnapshot(cal.CalibrateSnapshot.data(), static_cast<uint32_t>(rows), &count) != 1) return false;
  cal.CalibrateSnapshotValid = 1;
  const LiveConfig& c = state.config;
  const uint16_t* block = cal.CalibrateSnapshot.data() + 1;
  for (int32_t i = 0; i < DataRows(grid); ++i) {
    const int row = GridRow(i);
    const int32_t channel = ChannelOfRow(cal, i);
    // The type comes from the grid cell, so a reading follows the type the user cycled to, not the
    // stored one.
    const int32_t type = ChannelTypeCode(grid.Cell(kCalColType, row));
    const std::optional<SnapshotReading> r =
        ReadSnapshotChannel(block, rows, words, channel, RowPoints(grid, row), type, c);
    if (!r) continue;
    if (signal == kCalibrateLower) {
      // The DC mean is kept by channel number for the AC fit in CalculateCalibration.
      if (type == kChannelAC && channel < static_cast<int32_t>(cal.CalibrateDCMean.size())) {
        cal.CalibrateDCMean[channel] = static_cast<float>(r->meanVolts);
      }
      grid.SetCell(kCalColLowerMeasured, row, ReadingText(r->value));
    } else {
      // An AC channel is calibrated from the lower signal alone.
      grid.SetCell(kCalColUpperMeasured, row, type == kChannelAC ? "" : ReadingText(r->value));
    }
  }
  return true;
}

void CalculateCalibration(const CalibrationState& cal, CellGrid& grid, LiveConfig& config, const TorqueTables& torque,
                          const RefusedSettings& refused, platform::UiHost& ui) {
  // The cold junction is refreshed before any thermocouple target is converted.
  RefreshColdJunction(cal, config, torque);
  // A thermocouple compensated here is fitted to targets less its cold
  // junction: one that rests on a stand-in would make coefficients the
  // calibration then stores as the user's.
  const std::string coldJunctionStandIn = ColdJunctionStandInField(config, refused);
  bool coldJunctionRefusalSaid = false;
  for (int32_t i = 0; i < DataRows(grid); ++i) {
    const int row = GridRow(i);
    const int32_t type = ChannelTypeCode(grid.Cell(kCalColType, row));
    // Torque-power rows are never fitted.
    if (type == kChannelTorquePower) continue;
    if (ReadsColdJunction(type) && !coldJunctionStandIn.empty()) {
      // The cold-junction refusal is told once per calculation, however many rows it stops.
      if (!std::exchange(coldJunctionRefusalSaid, true)) {
        ui.MessageBox(coldJunctionStandIn + "不是有效的数值，未读入，冷端温度未知，热电偶通道不能计算刻度系数",
                      "计算刻度系数失败", MsgButtons::OkCancel);
      }
      continue;
    }
    // The measured cell is read, and defaulted to 0.0, before the target decides whether the row
    // is skipped.
    const double v1 = NumberOrDefault(grid, kCalColLowerMeasured, row, 0.0, "0.0");
    if (grid.Cell(kCalColLowerTarget, row).empty()) continue;
    const double t1 = NumberOrDefault(grid, kCalColLowerTarget, row, 0.0, "0.0");
    CalibrationCoefficients k;
    if (type == kChannelAC) {
      const int32_t channel = ChannelOfRow(cal, i);
      const double mean = channel >= 0 && channel < static_cast<int32_t>(cal.CalibrateDCMean.size())
                              ? cal.CalibrateDCMean[channel]
                              : 0.0;
      k = FitACChannel(v1, t1, mean);
    } else {
      // A missing upper measured value defaults to 5.0.
      const double v2 = NumberOrDefault(grid, kCalColUpperMeasured, row, 5.0, "5.0");
      if (grid.Cell(kCalColUpperTarget, row).empty()) continue;
      const double t2 = NumberOrDefault(grid, kCalColUpperTarget, row, 5.0, "5.0");
      k = FitTwoPointChannel(type, v1, t1, v2, t2, config.ColdJunctionTemp, torque);
    }
    if (!std::isfinite(k.A) || !std::isfinite(k.B)) {
      // The message names the data row's index, not its channel number; the row's coefficients
      // keep their text.
      ui.MessageBox("问题发生第" + std::to_string(i) + "通道", "计算刻度系数失败", MsgButtons::OkCancel);
      continue;
    }
    grid.SetCell(kCalColCoeA, row, CoefficientText(k.A));
    grid.SetCell(kCalColCoeB, row, CoefficientText(k.B));
  }
}

void ResetCalibrateCoefficients(CellGrid& grid, const CalibrationState& cal, const LiveConfig& config) {
  for (int32_t i = 0; i < DataRows(grid); ++i) {
    const int32_t channel = ChannelOfRow(cal, i);
    // Rows past the order table or with an out-of-range channel are left alone.
    if (channel < 0 || channel >= kMaxAnalogChannels) continue;
    if (config.AnalogChannelTable[channel].ChnIDDC == kChannelTorquePower) continue;
    grid.SetCell(kCalColCoeA, GridRow(i), "0.0");
    grid.SetCell(kCalColCoeB, GridRow(i), "1.0");
  }
}

std::string StoreCalibrateCoefficients(CellGrid& grid, const CalibrationState& cal, LiveConfig& config,
                                       RefusedSettings* refused) {
  // Rows beyond the live analog count are neither read nor stored.
  const int32_t count = std::min(DataRows(grid), AnalogCount(config));
  struct Pending {
    int32_t channel;
    float a, b;
    uint8_t given = 0;  // the coefficients that take a new value
  };
  // Every coefficient is read before any is stored: a refusal leaves the
  // whole table as it was.
  std::vector<Pending> pending;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t channel = ChannelOfRow(cal, i);
    if (channel < 0 || channel >= kMaxAnalogChannels) continue;
    const AnalogChannel& ch = config.AnalogChannelTable[channel];
    // Each entry starts from the stored coefficients, so an untouched cell keeps its value
    // exactly.
    Pending next{channel, ch.ChnCoeA, ch.ChnCoeB};
    for (const auto& [col, stored, label] :
         {std::tuple{kCalColCoeA, &Pending::a, "系数A"}, std::tuple{kCalColCoeB, &Pending::b, "系数B"}}) {
      const std::string& text = grid.Cell(col, GridRow(i));
      // The opener showed the stored value to 6 digits; reading that text
      // back would round it. A refused one it showed empty: left empty, it
      // stays refused.
      const uint8_t bit = col == kCalColCoeA ? kRefusedCoeA : kRefusedCoeB;
      if (text == StoredCoefficientText(next.*stored)) continue;
      if (text.empty() && refused != nullptr && refused->CoefficientRefused(channel, bit)) continue;
      const std::optional<float> v = CoefficientOf(text);
      // Returning here stores nothing: the pending list is dropped and the targets keep their
      // texts.
      if (!v) return FieldNotANumberMessage("通道" + std::to_string(channel) + label, text);
      next.*stored = *v;
      // Marks which coefficients take a new value, so only their refusal flags are cleared.
      next.given = static_cast<uint8_t>(next.given | bit);
    }
    pending.push_back(next);
  }
  for (const Pending& p : pending) {
    config.AnalogChannelTable[p.channel].ChnCoeA = p.a;
    config.AnalogChannelTable[p.channel].ChnCoeB = p.b;
    if (refused != nullptr) {
      uint8_t& flags = refused->Channel[static_cast<size_t>(p.channel)];
      // A refusal flag is cleared only for the coefficient that took a new value.
      flags = static_cast<uint8_t>(flags & ~p.given);
    }
  }
  // Every row's targets are emptied, so the next calculation needs new targets.
  for (int32_t i = 0; i < DataRows(grid); ++i) {
    grid.SetCell(kCalColLowerTarget, GridRow(i), "");
    grid.SetCell(kCalColUpperTarget, GridRow(i), "");
  }
  return {};
}

bool CycleCalibrateTypeCell(CellGrid& grid, int col, int row) {
  // Only the type column of a data row cycles.
  if (col != kCalColType || row < kCalibrateHeadingRows || row >= grid.RowCount()) return false;
  grid.SetCell(col, row, NextChannelTypeText(grid.Cell(col, row)));
  return true;
}

void MoveCalibrateRow(CalibrationState& cal, int from, int to, int32_t analogNum) {
  if (from < kCalibrateHeadingRows || to < kCalibrateHeadingRows) return;
  const int32_t count = std::clamp(analogNum, 0, kMaxAnalogChannels);
  const int32_t f = from - kCalibrateHeadingRows;
  // A drop past the last data row lands on it: with 5 rows, dropping on grid row 10 gives data row
  // 4.
  const int32_t t = std::clamp(to - kCalibrateHeadingRows, 0, std::max(count - 1, 0));
  if (f == t || f >= count) return;
  auto& order = cal.CalibrateGridOrder;
  const int16_t moved = order[f];
  if (f < t) {
    // Moving down shifts the rows between one place up: order 0,1,2,3 moved from 0 to 2 becomes
    // 1,2,0,3.
    std::copy(order.begin() + f + 1, order.begin() + t + 1, order.begin() + f);
  } else {
    std::copy_backward(order.begin() + t, order.begin() + f, order.begin() + f + 1);
  }
  order[t] = moved;
  // The order is made a permutation of the shown channels again.
  NormalizeDisplayOrder(order, count);
}

}  // namespace quelvar
