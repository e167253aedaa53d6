/*
 * Lays out and fills a text grid with one column per sample point and one row per analog channel
 * or switch input. Rows are placed by GridOrder below fixed heading rows, and an editable position
 * column comes last. The sizing helpers derive column counts and widths from the viewport. The
 * first-point helpers keep the shown window inside the data and keep it at the data's end when it
 * was there. BuildTextGridFrame sizes the grid and normalises GridOrder, the order whose rows
 * FillTextGrid then fills with names, units, values, point numbers and times.
 */
#include "view/TextGrid.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "common/NumberFormat.h"
#include "units/DisplayReading.h"
#include "units/EngineeringUnits.h"
#include "units/StandInValues.h"
#include "view/DisplayLayout.h"

namespace quelvar {

namespace {

// Significant digits of every number in the grid.
constexpr int kGridPrecision = 7;
// Decimals of the time row and exponent digits of its general form.
constexpr int kTimeDigits = 4;
// Cards of more than 12 bits resolve a tenth of a millivolt more.
constexpr int32_t kFineCardBits = 12;
// Used when ADBit exceeds kFineCardBits.
constexpr int kFineVoltDecimals = 5;
constexpr int kVoltDecimals = 4;

int32_t AnalogCount(const LiveConfig& c) { return std::clamp(c.Analog_Num, 0, kMaxAnalogChannels); }
int32_t SwitchCount(const LiveConfig& c) { return std::clamp(c.SW_Num, 0, kMaxSwitchInputs); }

// Each analog channel by display index, lines in order: (index, channel).
template <typename Visit>
void ForEachAnalogPosition(const LiveConfig& c, Visit visit) {
  // Each line owns the display indices from LineFirstChannel[line] up to LineFirstChannel[line +
  // 1], so that table needs lines + 1 entries. Indices are bounded by the analog count, and
  // entries naming no valid channel are skipped.
  const int32_t lines = std::clamp(c.Total_Line, 0, kMaxLines);
  const int32_t analog = AnalogCount(c);
  for (int32_t line = 0; line < lines; ++line) {
    for (int32_t d = std::max(c.LineFirstChannel[line], 0); d < c.LineFirstChannel[line + 1] && d < analog; ++d) {
      const int32_t channel = c.AnalogDisplayOrder[d];
      if (channel < 0 || channel >= analog) continue;
      visit(d, channel);
    }
  }
}

// Grid row of the entry at order index `entry`.
int RowOfEntry(const LiveConfig& c, int32_t entry) {
  if (entry < 0 || entry >= kMaxDisplayPositions) return -1;
  // With GridOrder[3] equal to 0, entry 3 lands on the first row below the headings.
  const int32_t position = c.GridOrder[static_cast<size_t>(entry)];
  // An order not yet made a permutation must not write over the headings.
  return position < 0 ? -1 : position + kTextGridFixedRows;
}

std::string UnitText(const AnalogChannel& channel, GridMode mode) {
  switch (mode) {
    case GridMode::Engineering:
      return channel.ChnUnits;
    case GridMode::DirectValue:
      return "直接AD";
    case GridMode::Hex:
      return "Hex";
  }
  // Reached only for a mode outside the three listed; it gives an empty unit.
  return {};
}

std::string HexCode(uint16_t code) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(code));
  return text;
}

// Types whose direct value is the code itself (counts, codes, periods, products).
bool DirectValueIsCode(int32_t type) {
  // For these types the direct value prints the raw word in decimal.
  return type == kChannelCounter || type == kChannelRawCode || type == kChannelPeriod || type == kChannelTorquePower;
}

std::string PositionText(int32_t n) { return std::to_string(n); }

}  // namespace

// With a grid width of 800 and columns of 80, this gives 10 less kTextGridFixedCols, but never
// below kMinTextGridColumns.
int32_t TextGridColumnsFor(int gridWidth, int defaultColWidth) {
  return std::max(gridWidth / std::max(defaultColWidth, 1) - kTextGridFixedCols, kMinTextGridColumns);
}

// Also bounded by how many value columns fit in the viewport beside the other widths. A valueWidth
// of zero or less drops that bound.
int32_t TextGridColumnsShown(int gridWidth, int defaultColWidth, int viewportWidth, int otherWidths, int valueWidth) {
  const int32_t byWidth = TextGridColumnsFor(gridWidth, defaultColWidth);
  if (valueWidth <= 0) return byWidth;
  return std::min(byWidth, std::max<int32_t>((viewportWidth - otherWidths) / valueWidth, kMinTextGridColumns));
}

int TextGridDataWidth(int viewportWidth, int otherWidths, int32_t columns) {
  return std::max((viewportWidth - otherWidths) / std::max(columns, 1), kMinTextGridDataWidth);
}

// Other types show the word as volts from VZero and ADMax.
std::string DirectValueText(const LiveConfig& config, const AnalogChannel& channel, uint16_t code) {
  if (DirectValueIsCode(channel.ChnIDDC)) return std::to_string(code);
  const int decimals = config.ADBit > kFineCardBits ? kFineVoltDecimals : kVoltDecimals;
  return FormatFixed(VoltsOfWord(code, config.VZero, config.ADMax), kGridPrecision, decimals);
}

std::string EngineeringValueText(ChannelValueSource& source, int32_t channel, int64_t point, uint16_t code) {
  const LiveConfig& c = source.config;
  if (channel < 0 || channel >= AnalogCount(c)) return {};
  const AnalogChannel& record = c.AnalogChannelTable[static_cast<size_t>(channel)];
  if (ValueFromStandIn(source, channel)) return kStandInValueText;
  double value = 0.0;
  if (record.ChnIDDC == kChannelTorquePower) {
    // The product is taken at the channel's own sample of this point.
    const int64_t own = SubSampleOfPoint(point, source.layout.MultiFreqTable[static_cast<size_t>(channel)],
                                         std::max(source.layout.MaxMultiFreq, 1));
    value = ValueAtPoint(source, own, channel);
  } else {
    value = RawToEngineering(c, source.torque, record, code);
  }
  // Decimals come from the channel's ChnDigiPoint, clamped to 0..18.
  return FormatFixed(value, kGridPrecision, std::clamp(record.ChnDigiPoint, 0, 18));
}

// With dispPoints 100 and 10 columns, position 95 gives 90. With dispPoints 5 the last start is
// -5, which gives 0.
int32_t GridFirstPointFor(int32_t position, int32_t dispPoints, int32_t gridColumns) {
  const int64_t last = static_cast<int64_t>(dispPoints) - gridColumns;
  return static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(position, last), 0));
}

int32_t FollowTheDataEndInGrid(int32_t firstPoint, int32_t gridColumns, int32_t shownPoints,
                               const DisplayDescriptor& display) {
  const int32_t points = std::max(display.DispPoints, 0);
  const int64_t end = int64_t{firstPoint} + gridColumns;
  // A grid narrower than the data it showed ends past them (first point 0).
  if (display.DataSourceMode == 1 && shownPoints > 0 && shownPoints != points && end >= shownPoints) {
    return GridFirstPointFor(points, points, gridColumns);
  }
  // Otherwise the first point moves only when the window would run past the data.
  return end > points ? GridFirstPointFor(firstPoint, points, gridColumns) : firstPoint;
}

int32_t GridFirstPointForColumns(int32_t firstPoint, int32_t oldColumns, int32_t newColumns, int32_t shownPoints,
                                 int32_t points) {
  // With first point 90, 10 old columns and 100 points shown, the window ended at the end. With 20
  // new columns it starts at 80, then clamped to the data.
  const bool endedAtTheEnd = shownPoints > 0 && int64_t{firstPoint} + oldColumns >= shownPoints;
  const int32_t first = endedAtTheEnd ? shownPoints - newColumns : firstPoint;
  return GridFirstPointFor(first, points, newColumns);
}

// The scroll bar's maximum, 0 when the data fit in the columns.
int32_t GridBarMaximum(int32_t points, int32_t gridColumns) {
  return static_cast<int32_t>(std::max<int64_t>(int64_t{points} - gridColumns, 0));
}

void BuildTextGridFrame(LiveConfig& c, int32_t gridColumns, bool engineeringUnits, platform::CellGrid& grid) {
  const int32_t entries = AnalogCount(c) + SwitchCount(c);
  // Columns 0 and 1 are headings, 2 to gridColumns + 1 hold data, and gridColumns + 2 holds the
  // position, so the count is gridColumns + 3.
  grid.SetColCount(gridColumns + 3);
  grid.SetRowCount(entries + kTextGridFixedRows);
  grid.SetFixed(kTextGridFixedCols, kTextGridFixedRows);
  for (int row = 0; row < grid.RowCount(); ++row) grid.ClearRow(row);
  // Only the position column takes typing; the data are the program's.
  for (int row = kTextGridFixedRows; row < grid.RowCount(); ++row) {
    // Every other body cell is read-only, so typing reaches only the position column.
    for (int col = kTextGridFixedCols; col < grid.ColCount(); ++col) grid.SetReadOnly(col, row, col != gridColumns + 2);
  }
  // GridOrder is normalised before RowOfEntry reads it below.
  NormalizeDisplayOrder(c.GridOrder, entries);
  grid.SetCell(0, 0, "  \\时间");
  grid.SetCell(1, 0, "(ms)");
  grid.SetCell(0, 1, "通道");
  grid.SetCell(1, 1, "单位\\点");
  ForEachAnalogPosition(c, [&](int32_t d, int32_t channel) {
    const AnalogChannel& record = c.AnalogChannelTable[channel];
    grid.SetCell(0, RowOfEntry(c, d), record.ChnName);
    grid.SetCell(1, RowOfEntry(c, d), engineeringUnits ? record.ChnUnits : std::string("Hex"));
  });
  // The switch inputs follow the analog channels the lines hold.
  int64_t analogRows = 0;
  for (int32_t line = 0; line < std::clamp(c.Total_Line, 0, kMaxLines); ++line) {
    analogRows += std::clamp(c.LineTable[line].APhaseNum, 0, kMaxAnalogChannels);
  }
  // Switch entries are numbered after the analog rows counted from each line's APhaseNum, up to
  // kMaxDisplayPositions.
  for (int32_t s = 0; s < SwitchCount(c) && analogRows + s < kMaxDisplayPositions; ++s) {
    const int row = RowOfEntry(c, static_cast<int32_t>(analogRows + s));
    grid.SetCell(0, row, c.SwitchChannelTable[s].SWName);
    grid.SetCell(1, row, "开关量");
  }
  const int positionCol = gridColumns + 2;
  grid.SetCell(positionCol, 0, "显示顺序");
  grid.SetCell(positionCol, 1, "(行)");
  for (int32_t n = 0; n < entries; ++n) grid.SetCell(positionCol, n + kTextGridFixedRows, PositionText(n));
}

void FillTextGrid(ChannelValueSource& source, const TextGridView& view, platform::CellGrid& grid) {
  const DisplayDescriptor& d = source.display;
  if (d.DispValid != 1 || d.DispPoints <= 0) return;
  LiveConfig& c = source.config;
  const SampleLayout& layout = source.layout;
  const int32_t analog = AnalogCount(c);
  // Switches are limited so that analog + switches fits in kMaxDisplayPositions.
  const int32_t switches = std::min(SwitchCount(c), kMaxDisplayPositions - analog);
  const int32_t maxMultiFreq = std::max(layout.MaxMultiFreq, 1);
  // The time origin and compressed start feed the time row of each column.
  const int64_t origin = TimeOriginPoint(d, c.NumSamp, maxMultiFreq);
  const int64_t compressedStart = CompressedStartPoint(d, c.NumSamp, maxMultiFreq);

  ForEachAnalogPosition(c, [&](int32_t index, int32_t channel) {
    const AnalogChannel& record = c.AnalogChannelTable[channel];
    grid.SetCell(0, RowOfEntry(c, index), record.ChnName);
    grid.SetCell(1, RowOfEntry(c, index), UnitText(record, view.Mode));
  });
  for (int32_t s = 0; s < switches; ++s) {
    grid.SetCell(0, RowOfEntry(c, analog + s), c.SwitchChannelTable[s].SWName);
    grid.SetCell(1, RowOfEntry(c, analog + s), "开关量");
  }
  const int positionCol = view.GridColumns + 2;
  for (int32_t n = 0; n < analog + switches; ++n) grid.SetCell(positionCol, n + kTextGridFixedRows, PositionText(n));

  // The sample each channel last showed: a slower channel's sample is
  // written only in the first column that reaches it.
  std::array<SampleWord, kMaxAnalogChannels> shown;
  // A row of -1 means the channel has shown no sample yet.
  shown.fill(SampleWord{-1, 0});
  // Offset of the first displayed block in buffer points, added to each point for the
  // cold-junction refresh.
  const int64_t blockOffset = static_cast<int64_t>(d.DispFirstBlock) * c.NumSamp * maxMultiFreq;
  // At most DispPoints columns, so one fill never shows a point twice.
  const int32_t columns = std::min(view.GridColumns, d.DispPoints);
  for (int32_t col = 1; col <= columns; ++col) {
    // 1-based point number, kept inside the data.
    const int64_t q = (static_cast<int64_t>(view.GridFirstPoint) + col - 1) % d.DispPoints;
    const int64_t p = q < 0 ? q + d.DispPoints : q;
    const int cell = col + 1;
    // The refresh happens before any value of this column is read.
    RefreshColdJunctionAt(source, p + blockOffset, maxMultiFreq);

    ForEachAnalogPosition(c, [&](int32_t index, int32_t channel) {
      const int row = RowOfEntry(c, index);
      const SampleWord at = LocatePoint(d, layout, c.NumSamp, channel, p);
      SampleWord& last = shown[static_cast<size_t>(channel)];
      // The same sample as in an earlier column leaves the cell blank.
      if (at.row == last.row && at.word == last.word) {
        grid.SetCell(cell, row, "");
        return;
      }
      last = at;
      uint16_t code = 0;
      if (!ReadDisplayWord(d, at, code)) {
        grid.SetCell(cell, row, "");
        return;
      }
      const AnalogChannel& record = c.AnalogChannelTable[channel];
      std::string text;
      switch (view.Mode) {
        case GridMode::Engineering:
          text = EngineeringValueText(source, channel, p, code);
          break;
        case GridMode::DirectValue:
          text = DirectValueText(c, record, code);
          break;
        case GridMode::Hex:
          text = HexCode(code);
          break;
      }
      grid.SetCell(cell, row, text);
    });

    for (int32_t s = 0; s < switches; ++s) {
      const SwitchBit bit = SwitchBitOf(c.Analog_Num, s);
      uint16_t word = 0;
      const bool read = ReadDisplayWord(d, LocatePoint(d, layout, c.NumSamp, bit.word, p), word);
      // The cell shows "1" or "0" by the bit, and stays blank when the word cannot be read.
      grid.SetCell(cell, RowOfEntry(c, analog + s), !read ? "" : SwitchIsHigh(word, bit.bit) ? "1" : "0");
    }

    // Row 1 shows the 1-based point number.
    grid.SetCell(cell, 1, std::to_string(p + 1));
    const int64_t position = SamplePositionOfPoint(d, compressedStart, p);
    const double ms = TimeMsOfPosition(position, origin, layout.MaxChannelRate);
    // Uncompressed data take the general form, compressed data the fixed form with kTimeDigits
    // decimals.
    grid.SetCell(cell, 0,
                 d.DispCompressed == 0 ? FormatGeneral(ms, kGridPrecision, kTimeDigits)
                                       : FormatFixed(ms, kGridPrecision, kTimeDigits));
  }
}

}  // namespace quelvar
