/*
 * Moves a composite definition between an editing grid and its stored form. Column 0 holds the row
 * headings and each further column is one item, with rows in the order of the row constants.
 * FillCompositeGrid writes a definition into the grid. ReadCompositeGrid parses the grid and the
 * edit texts into a copy and returns the first refusal message, or an empty string once the copy
 * is stored. The count-exit, double-click and edit handlers keep the channel, label, unit and name
 * cells matched as the user types. Channel numbers cover the analog channels first, then the
 * switch inputs.
 */
#include "auxwin/CompositeEditor.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "common/DialogNumbers.h"
#include "common/NumberFormat.h"
#include "common/StorableText.h"
#include "platform/GbkText.h"

namespace quelvar {

namespace {

// Indexed by the row constants; refusal messages also use these texts as the field name.
constexpr const char* kHeadings[kCompositeGridRows] = {"序号",       "通道单位", "通道名称", "通道号",  "标识文字",
                                                       "小数点位数", "显示方式", "报警方式", "报警值1", "报警值2"};

int32_t AnalogCount(const LiveConfig& c) { return std::clamp(c.Analog_Num, 0, kMaxAnalogChannels); }

// The channel of a cell: its number (not a number: `fallback`) clamped to
// the configured channels; -1 without channels.
int32_t ChannelOfCell(const std::string& text, int32_t fallback, const LiveConfig& config) {
  // For example, "x" with fallback 2 becomes 2 before clamping.
  return CompositeChannel(ParseDialogInteger(text).value_or(fallback), config);
}

// A label for an analog channel is its name plus its unit; for a switch input it is the input's
// name. Either is fitted to 15 by FitGbk, and -1 gives an empty label.
std::string DefaultLabel(int32_t channel, const LiveConfig& config) {
  if (channel < 0) return {};
  const int32_t analog = AnalogCount(config);
  if (channel < analog) {
    const AnalogChannel& a = config.AnalogChannelTable[static_cast<size_t>(channel)];
    return platform::FitGbk(a.ChnName + a.ChnUnits, 15);
  }
  return platform::FitGbk(config.SwitchChannelTable[static_cast<size_t>(channel - analog)].SWName, 15);
}

// Rows 1 and 2 for a channel: unit and name, or `switchUnit` and the switch
// input's name.
void SetUnitAndName(platform::CellGrid& grid, int col, int32_t channel, const LiveConfig& config,
                    const std::string& switchUnit) {
  // Without a channel, the unit and name cells keep whatever they held.
  if (channel < 0) return;
  const int32_t analog = AnalogCount(config);
  if (channel < analog) {
    const AnalogChannel& a = config.AnalogChannelTable[static_cast<size_t>(channel)];
    grid.SetCell(col, kCompositeRowUnit, a.ChnUnits);
    grid.SetCell(col, kCompositeRowChannelName, a.ChnName);
  } else {
    grid.SetCell(col, kCompositeRowUnit, switchUnit);
    grid.SetCell(col, kCompositeRowChannelName,
                 config.SwitchChannelTable[static_cast<size_t>(channel - analog)].SWName);
  }
}

// -1 shows as an empty cell; reading that cell back falls to the caller's fallback.
std::string ChannelText(int32_t channel) { return channel < 0 ? std::string() : std::to_string(channel); }

}  // namespace

std::vector<std::string> CompositeChannelLines(const LiveConfig& config) {
  std::vector<std::string> lines;
  const int32_t analog = AnalogCount(config);
  const int32_t switches = std::clamp(config.SW_Num, 0, kMaxSwitchInputs);
  for (int32_t c = 0; c < analog; ++c) {
    lines.push_back(std::to_string(c) + ": " + config.AnalogChannelTable[static_cast<size_t>(c)].ChnName);
  }
  // The blank line separates analog channels from switch inputs only when there are switch inputs;
  // switch numbers continue after the analog ones, so with 8 analog channels the first switch line
  // starts "8: ".
  if (switches > 0) lines.emplace_back();
  for (int32_t s = 0; s < switches; ++s) {
    lines.push_back(std::to_string(analog + s) + ": " + config.SwitchChannelTable[static_cast<size_t>(s)].SWName);
  }
  return lines;
}

void FillCompositeGrid(platform::CellGrid& grid, const CompositeDef& def, const LiveConfig& config) {
  // Clamping to the size of Items means a Count larger than the list never reads past it.
  const int32_t count = std::clamp(def.Count, 0, static_cast<int32_t>(def.Items.size()));
  grid.SetRowCount(kCompositeGridRows);
  grid.SetColCount(count + 1);
  grid.SetFixed(1, 3);
  for (int r = 0; r < kCompositeGridRows; ++r) grid.SetCell(0, r, kHeadings[r]);
  for (int32_t i = 0; i < count; ++i) {
    const CompositeItem& item = def.Items[static_cast<size_t>(i)];
    const int col = i + 1;
    // A stored channel out of range shows as the nearest valid one, or as empty when there are no
    // channels.
    const int32_t channel = CompositeChannel(item.Channel, config);
    grid.SetCell(col, kCompositeRowNumber, std::to_string(i));
    grid.SetCell(col, kCompositeRowChannel, ChannelText(channel));
    grid.SetCell(col, kCompositeRowLabel, CompositeItemName(item));
    grid.SetCell(col, kCompositeRowDecimals, std::to_string(item.Decimals));
    grid.SetCell(col, kCompositeRowKind, CompositeKindText(item.Kind));
    grid.SetCell(col, kCompositeRowAlarm, CompositeAlarmText(item.Alarm));
    // Seven digits unless those would change the bound: an untouched bound
    // is read back exactly.
    grid.SetCell(col, kCompositeRowValue1, ShownReal(item.Value1, FormatGeneral(item.Value1, 7)));
    grid.SetCell(col, kCompositeRowValue2, ShownReal(item.Value2, FormatGeneral(item.Value2, 7)));
    // Switch inputs show a fixed unit text here.
    SetUnitAndName(grid, col, channel, config, "开关量");
  }
}

CompositeEditTexts CompositeEditTextsOf(const CompositeDef& def) {
  return {std::to_string(def.Count), std::to_string(def.Columns), std::to_string(def.FontSize),
          std::to_string(def.Chars)};
}

std::string ReadCompositeGrid(const platform::CellGrid& grid, const CompositeEditTexts& edits, const LiveConfig& config,
                              CompositeDef& out) {
  // Read into a copy: a refused bound leaves the definition as it was.
  CompositeDef def = out;
  // The number of item columns; it becomes the count when the count text is not a number.
  const int32_t columns = std::max(grid.ColCount() - 1, 0);
  // A count below 1 would write a file that is never read back, a negative
  // one could not size the items at all.
  def.Count = std::clamp(ParseDialogInteger(edits.ItemNum).value_or(columns), 1, kCompositeMaxEditorItems);
  // Text that is not a number, or is below 1, gives the fallback; for example "0" columns become
  // 3.
  const auto positive = [](const std::string& text, int32_t fallback) {
    const auto v = ParseDialogInteger(text);
    return v && *v >= 1 ? *v : fallback;
  };
  def.Columns = positive(edits.ColNum, 3);
  def.FontSize = std::min(positive(edits.FontSize, 12), kCompositeMaxFontSize);
  def.Chars = std::min(positive(edits.CharNum, 7), kCompositeMaxChars);
  // Items are rebuilt from blanks, so any field not read from the grid starts at zero.
  def.Items.assign(static_cast<size_t>(def.Count), BlankCompositeItem());
  for (int32_t i = 0; i < def.Count; ++i) {
    CompositeItem& item = def.Items[static_cast<size_t>(i)];
    const int col = i + 1;
    // With no channels the -1 is stored as channel 0.
    item.Channel = std::max(ChannelOfCell(grid.Cell(col, kCompositeRowChannel), i, config), 0);
    SetCompositeItemName(item, grid.Cell(col, kCompositeRowLabel));
    // Text not in the tables becomes code 0 for both the kind and the alarm.
    item.Kind = CompositeKindCode(grid.Cell(col, kCompositeRowKind));
    item.Alarm = CompositeAlarmCode(grid.Cell(col, kCompositeRowAlarm));
    // An item the grid has no column for yet (the count typed but not
    // applied) has nothing typed to check.
    if (col >= grid.ColCount()) continue;
    // A label the definition's GBK field cannot hold is refused, not kept as '?'.
    if (grid.Modified(col, kCompositeRowLabel)) {
      // An empty message means the label can be stored.
      std::string refusal = UnstorableTextMessage("项目" + std::to_string(i) + kHeadings[kCompositeRowLabel],
                                                  grid.Cell(col, kCompositeRowLabel));
      if (!refusal.empty()) return refusal;
    }
    // A typed channel that is no number was taken as the item's own number.
    const std::string& channelText = grid.Cell(col, kCompositeRowChannel);
    if (grid.Modified(col, kCompositeRowChannel) && !ParseDialogInteger(channelText)) {
      return FieldNotAnIntegerMessage("项目" + std::to_string(i) + kHeadings[kCompositeRowChannel], channelText);
    }
    // Decimals that are no number are refused like a bound, not stored as
    // none; a number outside 0 .. 6 still means none.
    const std::string& decimalsText = grid.Cell(col, kCompositeRowDecimals);
    const auto decimals = ParseDialogInteger(decimalsText);
    if (!decimals)
      return FieldNotAnIntegerMessage("项目" + std::to_string(i) + kHeadings[kCompositeRowDecimals], decimalsText);
    // For example, 9 decimals become 0.
    item.Decimals = *decimals >= 0 && *decimals <= kCompositeMaxDecimals ? *decimals : 0;
    // Both bounds are read through member pointers; the first one that is not a number returns its
    // message.
    for (const auto& [row, value] : {std::pair{kCompositeRowValue1, &CompositeItem::Value1},
                                     std::pair{kCompositeRowValue2, &CompositeItem::Value2}}) {
      const std::string& text = grid.Cell(col, row);
      const std::optional<double> v = ParseDialogReal(text);
      if (!v) return FieldNotANumberMessage("项目" + std::to_string(i) + kHeadings[row], text);
      item.*value = *v;
    }
  }
  // The definition is replaced only after every item has passed.
  out = std::move(def);
  return {};
}

// Resizes the grid to the typed count (kept within 1 .. kCompositeMaxEditorItems) and returns that
// count. An unchanged count leaves the grid as it is.
int32_t CompositeItemCountExit(platform::CellGrid& grid, const std::string& text, const LiveConfig& config) {
  const int32_t current = std::max(grid.ColCount() - 1, 0);
  const int32_t n = std::clamp(ParseDialogInteger(text).value_or(current), 1, kCompositeMaxEditorItems);
  if (n == current) return n;
  grid.SetColCount(n + 1);
  for (int col = 1; col <= n; ++col) {
    grid.SetCell(col, kCompositeRowNumber, std::to_string(col - 1));
    const std::string& cell = grid.Cell(col, kCompositeRowChannel);
    const int32_t channel = ChannelOfCell(cell, col - 1, config);
    // Rewrites a column only when its cell differs from the clamped channel, such as a new empty
    // column or an out-of-range number; for example, an empty cell in column 5 becomes channel 4
    // clamped. A valid typed channel keeps its own label.
    if (ChannelText(channel) != cell) {
      grid.SetCell(col, kCompositeRowChannel, ChannelText(channel));
      grid.SetCell(col, kCompositeRowLabel, DefaultLabel(channel, config));
      SetUnitAndName(grid, col, channel, config, "开关量");
    }
    const std::pair<int, const char*> defaults[] = {{kCompositeRowDecimals, "0"},
                                                    {kCompositeRowKind, "最新值"},
                                                    {kCompositeRowAlarm, "不报警"},
                                                    {kCompositeRowValue1, "0"},
                                                    {kCompositeRowValue2, "1"}};
    for (const auto& [row, value] : defaults) {
      // Only empty cells get defaults, so typed values stay.
      if (grid.Cell(col, row).empty()) grid.SetCell(col, row, value);
    }
  }
  return n;
}

void CompositeGridDoubleClick(platform::CellGrid& grid, int col, int row, const LiveConfig& config) {
  // The heading column and columns past the end are ignored.
  if (col < 1 || col >= grid.ColCount()) return;
  if (row == kCompositeRowKind) {
    grid.SetCell(col, row, NextCompositeKindText(grid.Cell(col, row)));
  } else if (row == kCompositeRowAlarm) {
    grid.SetCell(col, row, NextCompositeAlarmText(grid.Cell(col, row)));
  } else {
    const int32_t channel = ChannelOfCell(grid.Cell(col, kCompositeRowChannel), col - 1, config);
    grid.SetCell(col, kCompositeRowChannel, ChannelText(channel));
    grid.SetCell(col, kCompositeRowLabel, DefaultLabel(channel, config));
  }
}

void CompositeGridEdited(platform::CellGrid& grid, int col, int row, const LiveConfig& config) {
  if (row != kCompositeRowChannel || col < 1 || col >= grid.ColCount()) return;
  // A channel cell that is not a number falls to 0 here, not to the column's own number, and
  // switch inputs get an empty unit cell.
  const int32_t channel = ChannelOfCell(grid.Cell(col, row), 0, config);
  SetUnitAndName(grid, col, channel, config, "");
}

std::string CompositeEditorCaption(const std::string& file, const std::string& programDir) {
  std::string shown = file;
  // The program directory is removed only when the file is longer and starts with it; for example,
  // "/opt/q/" and "/opt/q/a.cfg" show "a.cfg".
  if (!programDir.empty() && shown.size() > programDir.size() && shown.compare(0, programDir.size(), programDir) == 0) {
    shown = shown.substr(programDir.size());
  }
  return "组合显示配置窗口-" + shown;
}

}  // namespace quelvar
