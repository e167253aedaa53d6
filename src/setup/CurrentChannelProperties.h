#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/LiveConfig.h"
#include "common/RefusedSettings.h"
#include "platform/CellGrid.h"

namespace quelvar {

// The properties of the channels a waveform window draws, in two transposed
// grids (headings in column 0, one column per channel): analog channels and
// switch inputs. Values go straight into the live tables on OK.

// Rows of the analog grid.
enum CurrentAnalogRow : int {
  kCurRowChannel = 0,
  kCurRowName,
  kCurRowUnits,
  kCurRowType,
  kCurRowCoeA,
  kCurRowCoeB,
  kCurRowPreAmp,
  kCurRowDigits,
  kCurRowPage,
  kCurRowAxialZero,
  kCurRowYWeight,
  kCurAnalogRows
};

// Rows of the switch grid.
enum CurrentSwitchRow : int { kCurSwRowChannel = 0, kCurSwRowName, kCurSwRowPage, kCurSwRowYWeight, kCurSwitchRows };

// The drawn channels: analog channel numbers first, then switch inputs
// numbered from Analog_Num on.
struct CurrentChannelList {
  int32_t AnalogCount = 0;
  int32_t SwitchCount = 0;
  std::vector<int32_t> Channels;
};

// value limited to 0 .. count - 1; 0 when there is nothing to choose from.
int32_t ClampToCount(int32_t value, int32_t count);

// The analog channel of analog column k and the switch input of switch
// column k, brought into the tables (an entry missing from the list reads 0).
int32_t CurrentAnalogChannel(const CurrentChannelList& list, int32_t k, const LiveConfig& config);
int32_t CurrentSwitchInput(const CurrentChannelList& list, int32_t k, const LiveConfig& config);

// The grids as the dialog shows them: AnalogCount (SwitchCount) + 1 columns.
// A coefficient refused at load (flagged in `refused`) shows an empty cell.
platform::CellGrid CurrentAnalogCells(const CurrentChannelList& list, const LiveConfig& config,
                                      const RefusedSettings* refused = nullptr);
platform::CellGrid CurrentSwitchCells(const CurrentChannelList& list, const LiveConfig& config);

// A double click on an analog cell outside the heading column: the type
// moves on to the next, the axis zero becomes the zero code, the height
// share 100.
void CurrentAnalogDoubleClick(platform::CellGrid& cells, int col, int row, float vZero);

// OK: every cell the user changed into its channel, read with its limits; a
// cell left alone keeps the stored value as it is. Names and units are cut
// to what the tables hold. A changed name or unit GBK cannot hold, or a
// changed number cell that is no number, refuses the whole grid: the message names it and nothing is stored.
// A coefficient typed clears its flag in `refused` (when given).
std::optional<std::string> StoreCurrentAnalogCells(const platform::CellGrid& cells, const CurrentChannelList& list,
                                                   LiveConfig& config, RefusedSettings* refused = nullptr);
// The refusal of the switch grid: a changed name GBK cannot hold, or a changed
// page or height share that is no whole number, named by its input and row; nothing when every one is.
std::optional<std::string> CurrentSwitchCellsRefusal(const platform::CellGrid& cells, const CurrentChannelList& list,
                                                     const LiveConfig& config);
void StoreCurrentSwitchCells(const platform::CellGrid& cells, const CurrentChannelList& list, LiveConfig& config);

}  // namespace quelvar
