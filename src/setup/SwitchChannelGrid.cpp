/*
 * Moves the live configuration's switch-input table into a cell grid and back. NewSwitchGrid
 * builds the designed grid. FillSwitchGrid sizes it to the input count, writes each input's nine
 * columns and then clears every modified mark, so StoreSwitchGrid later reads back only the cells
 * the user edited. Grid row r holds input r - 1, because row 0 holds the headings. StoreSwitchGrid
 * edits a copy of the table and copies it over the live table only after every row has passed, so
 * a refusal leaves the live table untouched.
 */
#include "setup/SwitchChannelGrid.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "common/ChannelVocabularies.h"
#include "common/DialogNumbers.h"
#include "common/StorableText.h"
#include "platform/GbkText.h"

namespace quelvar {

namespace {

using platform::CellGrid;
using platform::RecordCells;

// These are in SwitchGridCol order, because FieldName indexes them by column; reordering the enum
// without this list would give refusals the wrong heading.
constexpr std::array<const char*, kSwitchGridCols> kHeadings = {"序号",         "名称",         "启动标志",
                                                                "预记录时间ms", "记录时间ms",   "压缩记录时间ms",
                                                                "所属页号",     "压缩记录方式", "显示高度份额"};

// Records are counted from 0 below the headings; StoreSwitchGrid reads record k back from grid row
// k + 1.
RecordCells Rows(CellGrid& grid) { return RecordCells(grid, RecordCells::Layout::RecordPerRow); }

// A cell as a refusal names it: the input's row, then the column's heading.
std::string FieldName(int input, int col) { return "开关量通道" + std::to_string(input) + kHeadings[col]; }

// Gives a page from 0 to totalPages - 1; with no pages the upper bound is 0, so every page becomes
// 0. Example: page 7 with 5 pages gives 4.
int32_t PageWithin(int32_t page, int32_t totalPages) { return std::clamp(page, 0, std::max(totalPages - 1, 0)); }

}  // namespace

CellGrid NewSwitchGrid() {
  CellGrid grid(kSwitchGridCols, kSwitchGridDesignedRows, 1, 1);
  for (int c = 0; c < kSwitchGridCols; ++c) grid.SetCell(c, 0, kHeadings[c]);
  // The designed grid numbers its rows from 1, but FillSwitchGrid rewrites the numbers from 0.
  for (int r = 1; r < kSwitchGridDesignedRows; ++r) grid.SetCell(kSwitchColNumber, r, std::to_string(r));
  return grid;
}

void FillSwitchGrid(CellGrid& grid, const LiveConfig& live, int32_t count) {
  // A negative count leaves only the heading row, and a count above the table's size is cut to
  // kMaxSwitchInputs.
  const int32_t n = std::clamp<int32_t>(count, 0, kMaxSwitchInputs);
  RecordCells rows = Rows(grid);
  rows.SetRecordCount(n);
  for (int k = 0; k < n; ++k) {
    const SwitchChannel& s = live.SwitchChannelTable[k];
    // The number counts from 0, as FieldName does, so a refusal names the same number the row
    // shows.
    rows.Set(k, kSwitchColNumber, std::to_string(k));
    rows.Set(k, kSwitchColName, s.SWName);
    rows.Set(k, kSwitchColStartFlag, SwitchStartFlagText(s.SWStartID));
    rows.Set(k, kSwitchColPreRecordTime, std::to_string(s.SWPreRecordTime));
    rows.Set(k, kSwitchColRecordTime, std::to_string(s.SWRecordTime));
    rows.Set(k, kSwitchColCompressRecordTime, std::to_string(s.SWCompressRecordTime));
    rows.Set(k, kSwitchColPageNo, std::to_string(s.SWPageNo));
    rows.Set(k, kSwitchColCompressType, SwitchCompressText(s.SWBCompressType));
    rows.Set(k, kSwitchColYWeight, std::to_string(s.SWYWeight));
  }
  // Without this, every filled cell would count as an edit, and StoreSwitchGrid would parse every
  // cell again.
  grid.ClearModified();
}

std::vector<platform::CellCycle> SwitchGridCycles() {
  // Each entry pairs a column with the text its cell takes next; the height share does not cycle
  // but is reset to "50".
  return {{kSwitchColStartFlag, [](const std::string& t) { return NextSwitchStartFlagText(t); }},
          {kSwitchColCompressType, [](const std::string& t) { return NextSwitchCompressText(t); }},
          {kSwitchColYWeight, [](const std::string&) { return std::string("50"); }}};
}

std::string SwitchRowSummary(const CellGrid& grid, int32_t& selected) {
  const int rows = grid.RowCount();
  // The last data row is rows - 1, and input rows - 2 sits on it. Example: 5 grid rows (4 inputs)
  // and selected 9 give 3, shown on row 4. A grid with headings only gives -1, which the next line
  // raises to 0.
  if (selected > rows - 1) selected = rows - 2;
  selected = std::max(selected, 0);
  const int row = selected + 1;
  static constexpr std::array<const char*, 6> kStart = {"不启动",   "高电平(开)启动", "低电平(合)启动",
                                                        "上沿启动", "下沿启动",       "变位启动"};
  const int32_t flag = SwitchStartFlagCode(grid.Cell(kSwitchColStartFlag, row));
  // A code outside the six texts is summarised as "不启动".
  const char* start = flag >= 0 && flag < static_cast<int32_t>(kStart.size()) ? kStart[flag] : kStart[0];
  return "开关量通道" + std::to_string(selected) + ": " + start + "记录; 压缩记录方式：" + "区间" +
         grid.Cell(kSwitchColCompressType, row);
}

ChannelGroupRefusal StoreSwitchGrid(const CellGrid& grid, int32_t totalPages, LiveConfig& live) {
  // Rows past the table's size are ignored, and a grid with headings only stores nothing.
  const int n = std::clamp(grid.RowCount() - 1, 0, kMaxSwitchInputs);
  // Every row is read into a copy first; the live table changes only when
  // all of them have passed.
  std::vector<SwitchChannel> next(live.SwitchChannelTable.begin(), live.SwitchChannelTable.begin() + n);
  for (int k = 0; k < n; ++k) {
    const int r = k + 1;
    SwitchChannel& s = next[static_cast<size_t>(k)];
    // This is true only for cells edited since FillSwitchGrid cleared the marks.
    const auto changed = [&](int col) { return grid.Modified(col, r); };
    const auto cell = [&](int col) -> const std::string& { return grid.Cell(col, r); };
    if (changed(kSwitchColName)) {
      // A name GBK cannot hold is refused, never stored with '?' in it.
      const std::string refusal = UnstorableTextMessage(FieldName(k, kSwitchColName), cell(kSwitchColName));
      if (!refusal.empty()) return {refusal, kUnstorableTextCaption, platform::MsgButtons::Ok};
    }
    // The name passed the GBK check above and is now fitted to the stored field's
    // kChannelTextBytes.
    if (changed(kSwitchColName)) s.SWName = platform::FitGbk(cell(kSwitchColName), kChannelTextBytes);
    if (changed(kSwitchColStartFlag)) s.SWStartID = SwitchStartFlagCode(cell(kSwitchColStartFlag));
    // The member pointers let one loop parse and store the five number columns.
    for (const auto& [col, field] : {std::pair{kSwitchColPreRecordTime, &SwitchChannel::SWPreRecordTime},
                                     std::pair{kSwitchColRecordTime, &SwitchChannel::SWRecordTime},
                                     std::pair{kSwitchColCompressRecordTime, &SwitchChannel::SWCompressRecordTime},
                                     std::pair{kSwitchColPageNo, &SwitchChannel::SWPageNo},
                                     std::pair{kSwitchColYWeight, &SwitchChannel::SWYWeight}}) {
      if (!changed(col)) continue;
      const std::optional<int32_t> v = ParseDialogInteger(cell(col));
      if (!v) {
        return {FieldNotAnIntegerMessage(FieldName(k, col), cell(col)), kNotANumberCaption, platform::MsgButtons::Ok};
      }
      // A time before the trigger or a record of negative length means nothing.
      if (*v < 0 && col != kSwitchColPageNo && col != kSwitchColYWeight) {
        return {FieldName(k, col) + "不能为负数！", kNotANumberCaption, platform::MsgButtons::Ok};
      }
      // A negative page or height share is kept here and then clamped below.
      s.*field = *v;
    }
    if (changed(kSwitchColCompressType)) s.SWBCompressType = SwitchCompressCode(cell(kSwitchColCompressType));
    // Codes and ranges are brought inside their sets whether edited or not, so
    // OK also repairs a value the settings tree brought in; a valid value
    // stays. An unknown code becomes the one its cell shows.
    s.SWStartID = SwitchStartFlagCode(SwitchStartFlagText(s.SWStartID));
    s.SWBCompressType = SwitchCompressCode(SwitchCompressText(s.SWBCompressType));
    // Example: a height share of 1 becomes 5, and one of 3000 becomes 2000.
    s.SWYWeight = std::clamp(s.SWYWeight, 5, 2000);
    // The page count may have changed since the page was set.
    s.SWPageNo = PageWithin(s.SWPageNo, totalPages);
  }
  // Reached only when every row has passed; table entries past n keep their values.
  std::copy(next.begin(), next.end(), live.SwitchChannelTable.begin());
  return {};
}

}  // namespace quelvar
