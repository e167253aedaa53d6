/*
 * Builds and reads back the current channels dialog's two transposed grids, where each column
 * after the heading column is one entry of a CurrentChannelList and each row is one property.
 * CurrentAnalogChannel and CurrentSwitchInput turn list entries into table indices clamped to the
 * configured counts, so no column indexes outside the tables. The analog side checks and stores in
 * one call and writes nothing on its first refusal. The switch side is split, so
 * CurrentSwitchCellsRefusal must pass before StoreCurrentSwitchCells writes. Only cells the grid
 * marks modified are read back; untouched cells keep the table's values whatever text they show.
 */
#include "setup/CurrentChannelProperties.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "common/ChannelVocabularies.h"
#include "common/DialogNumbers.h"
#include "common/NumberFormat.h"
#include "common/StorableText.h"
#include "platform/GbkText.h"

namespace quelvar {

namespace {

// The order must follow the kCurRow indices: Transposed writes heading[row] into row `row`, and
// refusals name a cell by its row's heading.
constexpr const char* kAnalogHeadings[kCurAnalogRows] = {
    "通道号", "名称", "单位", "类型", "系数A", "系数B", "显示放大", "小数位数", "所属页", "坐标0的值", "高度份额"};
constexpr const char* kSwitchHeadings[kCurSwitchRows] = {"通道号", "名称", "所属页", "高度份额"};
constexpr int kDefaultColWidth = 80;

// An index outside the list gives 0, which then clamps to the first channel.
int32_t ListEntry(const CurrentChannelList& list, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < list.Channels.size() ? list.Channels[static_cast<size_t>(index)]
                                                                         : 0;
}

// Counts are capped at the table sizes, so every clamped index fits the arrays.
int32_t AnalogCountOf(const LiveConfig& c) { return std::min(c.Analog_Num, static_cast<int32_t>(kMaxAnalogChannels)); }
int32_t SwitchCountOf(const LiveConfig& c) { return std::min(c.SW_Num, static_cast<int32_t>(kMaxSwitchInputs)); }

// A number a float field can hold.
std::optional<float> FloatOf(const std::string& text) {
  const std::optional<double> value = ParseDialogReal(text);
  if (!value || std::fabs(*value) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(*value);
}

// Seven significant digits, or as many more as reading the text back needs
// to give the stored float again.
std::string General(float value) {
  // Tries 7, 8 and 9 digits and returns the first text that FloatOf reads back to exactly the
  // stored value. A NaN never compares equal, so it always reaches ExactRealText.
  for (int digits = 7; digits <= 9; ++digits) {
    std::string text = FormatGeneral(value, digits);
    if (FloatOf(text) == value) return text;
  }
  return ExactRealText(value);
}

// Channel 3 with heading "名称" gives "通道3名称".
std::string ChannelField(int32_t channel, const char* heading) { return "通道" + std::to_string(channel) + heading; }

int32_t IntegerOr(const std::string& text, int32_t fallback) { return ParseDialogInteger(text).value_or(fallback); }

platform::CellGrid Transposed(int columns, int rows, const char* const* headings) {
  platform::CellGrid cells(columns, rows, 1, 0);
  cells.SetDefaultColWidth(kDefaultColWidth);
  // Column 0 holds the row headings, so data columns start at 1.
  for (int row = 0; row < rows; ++row) cells.SetCell(0, row, headings[row]);
  return cells;
}

}  // namespace

// With count 8, 12 gives 7 and -2 gives 0. A count of 0 or less also gives 0.
int32_t ClampToCount(int32_t value, int32_t count) {
  if (value >= count) value = count - 1;
  return value < 0 ? 0 : value;
}

int32_t CurrentAnalogChannel(const CurrentChannelList& list, int32_t k, const LiveConfig& config) {
  return ClampToCount(ListEntry(list, k), AnalogCountOf(config));
}

int32_t CurrentSwitchInput(const CurrentChannelList& list, int32_t k, const LiveConfig& config) {
  // Switch entries follow the analog ones in the list and are numbered after the analog channels,
  // so subtracting Analog_Num gives the input. Doing this in int64 avoids overflow before the
  // value is clamped back.
  const int64_t input = static_cast<int64_t>(ListEntry(list, list.AnalogCount + k)) - config.Analog_Num;
  const int64_t bounded = std::clamp<int64_t>(input, INT32_MIN, INT32_MAX);
  return ClampToCount(static_cast<int32_t>(bounded), SwitchCountOf(config));
}

platform::CellGrid CurrentAnalogCells(const CurrentChannelList& list, const LiveConfig& config,
                                      const RefusedSettings* refused) {
  const int32_t count = std::max(list.AnalogCount, 0);
  platform::CellGrid cells = Transposed(count + 1, kCurAnalogRows, kAnalogHeadings);
  for (int32_t k = 0; k < count; ++k) {
    const int32_t channel = CurrentAnalogChannel(list, k, config);
    const AnalogChannel& a = config.AnalogChannelTable[static_cast<size_t>(channel)];
    const int col = k + 1;
    cells.SetCell(col, kCurRowChannel, std::to_string(channel));
    cells.SetCell(col, kCurRowName, a.ChnName);
    cells.SetCell(col, kCurRowUnits, a.ChnUnits);
    cells.SetCell(col, kCurRowType, ChannelTypeText(a.ChnIDDC));
    // A coefficient flagged in `refused` shows an empty cell instead of the stored value.
    const auto shown = [&](uint8_t which, float value) {
      return refused != nullptr && refused->CoefficientRefused(channel, which) ? std::string() : General(value);
    };
    cells.SetCell(col, kCurRowCoeA, shown(kRefusedCoeA, a.ChnCoeA));
    cells.SetCell(col, kCurRowCoeB, shown(kRefusedCoeB, a.ChnCoeB));
    cells.SetCell(col, kCurRowPreAmp, shown(kRefusedPreAmp, a.ChnPreAmp));
    cells.SetCell(col, kCurRowDigits, std::to_string(a.ChnDigiPoint));
    cells.SetCell(col, kCurRowPage, std::to_string(a.ChnPageNo));
    cells.SetCell(col, kCurRowAxialZero, std::to_string(a.ChnAxialZero));
    cells.SetCell(col, kCurRowYWeight, std::to_string(a.ChnYWeight));
  }
  return cells;
}

platform::CellGrid CurrentSwitchCells(const CurrentChannelList& list, const LiveConfig& config) {
  const int32_t count = std::max(list.SwitchCount, 0);
  platform::CellGrid cells = Transposed(count + 1, kCurSwitchRows, kSwitchHeadings);
  for (int32_t k = 0; k < count; ++k) {
    const int32_t input = CurrentSwitchInput(list, k, config);
    const SwitchChannel& s = config.SwitchChannelTable[static_cast<size_t>(input)];
    const int col = k + 1;
    cells.SetCell(col, kCurSwRowChannel, std::to_string(input));
    cells.SetCell(col, kCurSwRowName, s.SWName);
    cells.SetCell(col, kCurSwRowPage, std::to_string(s.SWPageNo));
    cells.SetCell(col, kCurSwRowYWeight, std::to_string(s.SWYWeight));
  }
  return cells;
}

void CurrentAnalogDoubleClick(platform::CellGrid& cells, int col, int row, float vZero) {
  // Column 0 holds headings and is ignored. The type cycles to the next type text, the axial zero
  // resets to VZero's whole part, and the height share resets to 100.
  if (col == 0 || !cells.Contains(col, row)) return;
  switch (row) {
    case kCurRowType:
      cells.EditCell(col, row, NextChannelTypeText(cells.Cell(col, row)));
      break;
    case kCurRowAxialZero:
      cells.EditCell(col, row, std::to_string(static_cast<int32_t>(vZero)));
      break;
    case kCurRowYWeight:
      cells.EditCell(col, row, "100");
      break;
    default:
      break;
  }
}

std::optional<std::string> StoreCurrentAnalogCells(const platform::CellGrid& cells, const CurrentChannelList& list,
                                                   LiveConfig& config, RefusedSettings* refused) {
  // Columns the grid lacks are skipped, and a column past the list's count is never read.
  const int32_t count = std::min(std::max(list.AnalogCount, 0), cells.ColCount() - 1);
  // Read into a copy of the table: it goes live only when every column passed.
  std::array<AnalogChannel, kMaxAnalogChannels> next = config.AnalogChannelTable;
  for (int32_t k = 0; k < count; ++k) {
    const int col = k + 1;
    const auto changed = [&](int row) { return cells.Modified(col, row); };
    const auto cell = [&](int row) -> const std::string& { return cells.Cell(col, row); };
    const int32_t channel = CurrentAnalogChannel(list, k, config);
    // Two columns naming the same channel write the same entry, so the later column's changed
    // cells win.
    AnalogChannel& a = next[static_cast<size_t>(channel)];
    // A name or unit GBK cannot hold ("m²") is refused, never stored as "m?".
    for (const int row : {kCurRowName, kCurRowUnits}) {
      if (!changed(row)) continue;
      std::string refusal = UnstorableTextMessage(ChannelField(channel, kAnalogHeadings[row]), cell(row));
      if (!refusal.empty()) return refusal;
    }
    // Texts are fitted to kChannelTextBytes only after the check above has passed.
    if (changed(kCurRowName)) a.ChnName = platform::FitGbk(cell(kCurRowName), kChannelTextBytes);
    if (changed(kCurRowUnits)) a.ChnUnits = platform::FitGbk(cell(kCurRowUnits), kChannelTextBytes);
    if (changed(kCurRowType)) a.ChnIDDC = ChannelTypeCode(cell(kCurRowType));
    for (const auto& [row, field] :
         {std::pair{kCurRowCoeA, &AnalogChannel::ChnCoeA}, std::pair{kCurRowCoeB, &AnalogChannel::ChnCoeB}}) {
      if (!changed(row)) continue;
      const std::optional<float> value = FloatOf(cell(row));
      if (!value) return FieldNotANumberMessage(ChannelField(channel, kAnalogHeadings[row]), cell(row));
      a.*field = *value;
    }
    // A changed number cell holds a number: typed text is never replaced by
    // a default unseen.
    if (changed(kCurRowPreAmp) && !FloatOf(cell(kCurRowPreAmp))) {
      return FieldNotANumberMessage(ChannelField(channel, kAnalogHeadings[kCurRowPreAmp]), cell(kCurRowPreAmp));
    }
    for (const int row : {kCurRowDigits, kCurRowPage, kCurRowAxialZero, kCurRowYWeight}) {
      if (changed(row) && !ParseDialogInteger(cell(row))) {
        return FieldNotAnIntegerMessage(ChannelField(channel, kAnalogHeadings[row]), cell(row));
      }
    }
    if (changed(kCurRowPreAmp)) {
      a.ChnPreAmp = FloatOf(cell(kCurRowPreAmp)).value_or(1.0f);
      // A zero or negative gain becomes 1.
      if (a.ChnPreAmp <= 0.0f) a.ChnPreAmp = 1.0f;
    }
    if (changed(kCurRowDigits)) a.ChnDigiPoint = std::clamp(IntegerOr(cell(kCurRowDigits), 0), 0, 20);
    // The page is clamped into 0..TotalPages-1.
    if (changed(kCurRowPage)) a.ChnPageNo = ClampToCount(IntegerOr(cell(kCurRowPage), 0), config.TotalPages);
    if (changed(kCurRowAxialZero)) {
      const std::optional<int32_t> zero = ParseDialogInteger(cell(kCurRowAxialZero));
      // A zero outside 0..65535 becomes VZero's whole part: 70000 with VZero 2048 gives 2048.
      a.ChnAxialZero = zero && *zero >= 0 && *zero <= 65535 ? *zero : TruncToInt32(config.VZero);
    }
    if (changed(kCurRowYWeight)) a.ChnYWeight = std::clamp(IntegerOr(cell(kCurRowYWeight), 100), 5, 2000);
  }
  // This commit happens only after every column passed. The counts are unchanged, so the indices
  // below match the ones written.
  config.AnalogChannelTable = next;
  // A coefficient typed is the user's value, refused no longer.
  for (int32_t k = 0; refused != nullptr && k < count; ++k) {
    uint8_t& flags = refused->Channel[static_cast<size_t>(CurrentAnalogChannel(list, k, config))];
    for (const auto& [row, bit] : {std::pair{kCurRowCoeA, kRefusedCoeA}, std::pair{kCurRowCoeB, kRefusedCoeB},
                                   std::pair{kCurRowPreAmp, kRefusedPreAmp}}) {
      // The refused bit is cleared only for a coefficient cell that was actually edited.
      if (cells.Modified(k + 1, row)) flags = static_cast<uint8_t>(flags & ~bit);
    }
  }
  return std::nullopt;
}

std::optional<std::string> CurrentSwitchCellsRefusal(const platform::CellGrid& cells, const CurrentChannelList& list,
                                                     const LiveConfig& config) {
  const int32_t count = std::min(std::max(list.SwitchCount, 0), cells.ColCount() - 1);
  // Columns are checked in order, name before page and height share, and the first message is
  // returned. Nothing is written.
  for (int32_t k = 0; k < count; ++k) {
    const int col = k + 1;
    if (cells.Modified(col, kCurSwRowName)) {
      const int32_t input = CurrentSwitchInput(list, k, config);
      std::string refusal = UnstorableTextMessage("开关量" + ChannelField(input, kSwitchHeadings[kCurSwRowName]),
                                                  cells.Cell(col, kCurSwRowName));
      if (!refusal.empty()) return refusal;
    }
    for (const int row : {kCurSwRowPage, kCurSwRowYWeight}) {
      const std::string& text = cells.Cell(col, row);
      if (!cells.Modified(col, row) || ParseDialogInteger(text)) continue;
      const int32_t input = CurrentSwitchInput(list, k, config);
      return FieldNotAnIntegerMessage("开关量" + ChannelField(input, kSwitchHeadings[row]), text);
    }
  }
  return std::nullopt;
}

// Writes straight into the live table, so it runs only after CurrentSwitchCellsRefusal returned
// nothing. The height share defaults to 50 here, not 100, and is clamped to 5..2000.
void StoreCurrentSwitchCells(const platform::CellGrid& cells, const CurrentChannelList& list, LiveConfig& config) {
  const int32_t count = std::min(std::max(list.SwitchCount, 0), cells.ColCount() - 1);
  for (int32_t k = 0; k < count; ++k) {
    const int col = k + 1;
    const auto changed = [&](int row) { return cells.Modified(col, row); };
    const auto cell = [&](int row) -> const std::string& { return cells.Cell(col, row); };
    SwitchChannel& s = config.SwitchChannelTable[static_cast<size_t>(CurrentSwitchInput(list, k, config))];
    if (changed(kCurSwRowName)) s.SWName = platform::FitGbk(cell(kCurSwRowName), kChannelTextBytes);
    if (changed(kCurSwRowPage)) s.SWPageNo = ClampToCount(IntegerOr(cell(kCurSwRowPage), 0), config.TotalPages);
    if (changed(kCurSwRowYWeight)) s.SWYWeight = std::clamp(IntegerOr(cell(kCurSwRowYWeight), 50), 5, 2000);
  }
}

}  // namespace quelvar
