/*
 * Tests the switch-input settings grid. NewSwitchGrid lays out a 9-column grid of headings and
 * numbered rows, and FillSwitchGrid writes a LiveConfig's switch table into it, one row per input
 * below the heading row. StoreSwitchGrid reads edited cells back: it turns coded text into
 * numbers, clamps ranges to the page count passed in, and refuses the whole store on a bad number
 * or name. SwitchGridCycles with platform::CycleCell step coded cells on double-click, and
 * SwitchRowSummary describes a selected row while pulling the selection into range. Each test
 * builds a config, fills a grid, edits it and then stores, in that order.
 */
#include <gtest/gtest.h>

#include "common/ChannelVocabularies.h"
#include "common/DialogNumbers.h"
#include "platform/GbkText.h"
#include "setup/SwitchChannelGrid.h"
#include "setup/channel_tables_support.h"

namespace {

using namespace quelvar;
using platform::CellGrid;

// Every field is derived from the input index k so rows differ. For k = 4 this gives start code 4,
// pre-record 104, record 504, compressed record 4, page 1, compression code 5 and weight 44, which
// the fill test expects to see as "下降沿" and "外轮廓" in the coded columns.
LiveConfig WithSwitches() {
  LiveConfig live;
  // Three pages match the k % 3 page numbers, so no stored page is out of range unless a test
  // makes it so.
  live.TotalPages = 3;
  for (int k = 0; k < kMaxSwitchInputs; ++k) {
    SwitchChannel& s = live.SwitchChannelTable[k];
    s.SWName = "开关" + std::to_string(k);
    s.SWStartID = k % 6;
    s.SWPreRecordTime = 100 + k;
    s.SWRecordTime = 500 + k;
    s.SWCompressRecordTime = k;
    s.SWPageNo = k % 3;
    s.SWBCompressType = (k + 1) % 6;
    s.SWYWeight = 40 + k;
  }
  return live;
}

// Row 0 stays the heading row and input k lands on row k + 1; count decides how many inputs are
// shown.
CellGrid Filled(const LiveConfig& live, int count) {
  CellGrid grid = NewSwitchGrid();
  FillSwitchGrid(grid, live, count);
  return grid;
}

TEST(SwitchChannelGrid, DesignedGridHasHeadingsAndNumberedRows) {
  const CellGrid grid = NewSwitchGrid();
  EXPECT_EQ(grid.ColCount(), 9);
  // One heading row plus 64 numbered rows; the designed grid labels row 64 with "64", while a
  // filled grid numbers its inputs from 0.
  EXPECT_EQ(grid.RowCount(), 65);
  EXPECT_EQ(grid.Cell(0, 0), "序号");
  EXPECT_EQ(grid.Cell(3, 0), "预记录时间ms");
  EXPECT_EQ(grid.Cell(8, 0), "显示高度份额");
  EXPECT_EQ(grid.Cell(0, 64), "64");
}

TEST(SwitchChannelGrid, FillShowsEachInputInItsRow) {
  const LiveConfig live = WithSwitches();
  const CellGrid grid = Filled(live, 5);
  // Five inputs plus the heading row.
  ASSERT_EQ(grid.RowCount(), 6);
  const char* row4[] = {"4", "开关4", "下降沿", "104", "504", "4", "1", "外轮廓", "44"};
  for (int c = 0; c < 9; ++c) EXPECT_EQ(grid.Cell(c, 5), row4[c]) << c;
  EXPECT_EQ(grid.Cell(0, 1), "0");  // numbered from 0
  // Filling marks no cell as modified, which matters because a store reads back only edited cells.
  EXPECT_FALSE(grid.Modified(1, 1));
  // A count beyond kMaxSwitchInputs is held to that many input rows.
  EXPECT_EQ(Filled(live, 500).RowCount(), kMaxSwitchInputs + 1);
}

// Each case edits one cell of input 2 (grid row 3) and checks the one field it maps to. Unknown
// text in a coded column stores 0, weights are clamped to 5..2000 and pages to 0..TotalPages-1,
// while times accept blanks and a plus sign without any clamp.
TEST(SwitchChannelGrid, StoredCellsConvertAndClamp) {
  const struct {
    int col;
    const char* text;
    // Pointer to the SwitchChannel member that the edited column is stored into.
    int32_t SwitchChannel::*field;
    int32_t expected;
  } cases[] = {
      {2, "变位", &SwitchChannel::SWStartID, 5},
      {2, "xyz", &SwitchChannel::SWStartID, 0},
      {7, "xyz", &SwitchChannel::SWBCompressType, 0},
      {7, "下降沿", &SwitchChannel::SWBCompressType, 4},
      {8, "3", &SwitchChannel::SWYWeight, 5},
      {8, "5000", &SwitchChannel::SWYWeight, 2000},
      {6, "7", &SwitchChannel::SWPageNo, 1},  // two pages
      {6, "-1", &SwitchChannel::SWPageNo, 0},
      {3, " 0 ", &SwitchChannel::SWPreRecordTime, 0},
      {4, "2147483647", &SwitchChannel::SWRecordTime, 2147483647},  // times are not clamped
      {5, "+7", &SwitchChannel::SWCompressRecordTime, 7},
  };
  for (const auto& c : cases) {
    LiveConfig live = WithSwitches();
    // With two pages the highest page is 1, so "7" is stored as 1.
    live.TotalPages = 2;
    CellGrid grid = Filled(live, 4);
    grid.EditCell(c.col, 3, c.text);
    EXPECT_FALSE(StoreSwitchGrid(grid, live.TotalPages, live).refused()) << c.col << " " << c.text;
    EXPECT_EQ(live.SwitchChannelTable[2].*c.field, c.expected) << c.col << " " << c.text;
  }
}

// A number cell the user changed to something that is no whole number, or a
// time to a negative one, refuses OK by the input and the column heading; no
// input changes, not even those in rows before it.
TEST(SwitchChannelGrid, ACellThatCannotBeStoredIsRefusedByNameAndNothingIsStored) {
  // Row 3 is input 2 in every case, so each message names 开关量通道2 and the column heading;
  // 4294967296 is one past the 32-bit unsigned range and is refused as not a whole number.
  const struct {
    int col;
    const char* text;
    const char* message;
  } cases[] = {
      {3, "abc", "开关量通道2预记录时间ms: 'abc' 不是有效的整数值"},
      {3, "-50", "开关量通道2预记录时间ms不能为负数！"},
      {4, "-1", "开关量通道2记录时间ms不能为负数！"},
      {4, "1e3", "开关量通道2记录时间ms: '1e3' 不是有效的整数值"},
      {5, "2.5", "开关量通道2压缩记录时间ms: '2.5' 不是有效的整数值"},
      {5, "4294967296", "开关量通道2压缩记录时间ms: '4294967296' 不是有效的整数值"},
      {6, "p", "开关量通道2所属页号: 'p' 不是有效的整数值"},
      {8, "", "开关量通道2显示高度份额: '' 不是有效的整数值"},
  };
  for (const auto& c : cases) {
    LiveConfig live = WithSwitches();
    live.SwitchChannelTable[0].SWYWeight = 3000;  // would be repaired by a stored OK
    const LiveConfig before = live;
    CellGrid grid = Filled(live, 4);
    // Edits in rows before and after the bad cell, none of which may reach the config when the
    // store is refused.
    grid.EditCell(kSwitchColName, 1, "新名");
    grid.EditCell(kSwitchColRecordTime, 2, "900");
    grid.EditCell(kSwitchColPageNo, 4, "0");
    grid.EditCell(c.col, 3, c.text);
    const ChannelGroupRefusal refusal = StoreSwitchGrid(grid, live.TotalPages, live);
    EXPECT_EQ(refusal.text, c.message);
    EXPECT_EQ(refusal.caption, kNotANumberCaption);
    EXPECT_EQ(refusal.buttons, platform::MsgButtons::Ok);
    testing_support::ExpectSameChannelSettings(live, before);
    EXPECT_EQ(live.SwitchChannelTable[0].SWYWeight, 3000);
  }
}

// A name GBK cannot hold was stored as "?" in its place.
TEST(SwitchChannelGrid, ANameGbkCannotHoldIsRefusedByItsCharacter) {
  LiveConfig live = WithSwitches();
  const LiveConfig before = live;
  CellGrid grid = Filled(live, 4);
  grid.EditCell(kSwitchColName, 1, "新名");
  // Row 3 is input 2; the edit on row 1 must stay unstored as well.
  grid.EditCell(kSwitchColName, 3, "阀门m³");
  const ChannelGroupRefusal refusal = StoreSwitchGrid(grid, live.TotalPages, live);
  EXPECT_EQ(refusal.text, "开关量通道2名称: '阀门m³' 中的字符 '³' 不能保存（GBK 字符集中没有）");
  EXPECT_EQ(refusal.caption, "警告");
  testing_support::ExpectSameChannelSettings(live, before);
}

// Stored values the grid shows are stored back unchanged by an OK without
// edits, times at their extremes and a negative one from the settings tree
// included: only an edited time is refused.
TEST(SwitchChannelGrid, OkWithoutEditsKeepsExtremeTimes) {
  // Includes INT32_MAX, a negative value and INT32_MIN; since none of these cells is edited, none
  // is parsed and the negative ones are not refused.
  const int32_t times[] = {0, 1, 2147483647, -50, -2147483647 - 1};
  for (const int32_t t : times) {
    LiveConfig live = WithSwitches();
    for (int k = 0; k < 4; ++k) {
      live.SwitchChannelTable[k].SWPreRecordTime = t;
      live.SwitchChannelTable[k].SWRecordTime = t;
      live.SwitchChannelTable[k].SWCompressRecordTime = t;
    }
    const LiveConfig before = live;
    EXPECT_FALSE(StoreSwitchGrid(Filled(live, 4), live.TotalPages, live).refused()) << t;
    testing_support::ExpectSameChannelSettings(live, before);
  }
}

TEST(SwitchChannelGrid, LongNamesAreCutAtACharacterBoundary) {
  LiveConfig live = WithSwitches();
  CellGrid grid = Filled(live, 2);
  // With 开关 as 4 GBK bytes and 量 as 2, the cases below show that a stored name holds at most 39
  // GBK bytes.
  const std::string name(25, 'x');
  grid.EditCell(1, 2, "开关" + name + "量量量量量");  // 4 + 25 + 10 bytes of GBK: 39, fits exactly
  // The result is not checked here; every edited name in this test is GBK text.
  StoreSwitchGrid(grid, live.TotalPages, live);
  EXPECT_EQ(live.SwitchChannelTable[1].SWName, "开关" + name + "量量量量量");
  grid.EditCell(1, 1, "开关" + name + "量量量量量量");  // 41 bytes: the last character goes
  StoreSwitchGrid(grid, live.TotalPages, live);
  EXPECT_EQ(live.SwitchChannelTable[0].SWName, "开关" + name + "量量量量量");
  // The leading x makes 40 bytes, so the whole last 量 is dropped, leaving 38 bytes rather than a
  // split character.
  grid.EditCell(1, 1, "x开关" + name + "量量量量量");  // 40: a half character is never kept
  StoreSwitchGrid(grid, live.TotalPages, live);
  EXPECT_EQ(live.SwitchChannelTable[0].SWName, "x开关" + name + "量量量量");
  EXPECT_LE(platform::Utf8ToGbk(live.SwitchChannelTable[0].SWName).size(), kChannelTextBytes);
}

TEST(SwitchChannelGrid, StoringWithoutEditsChangesNothing) {
  LiveConfig live = WithSwitches();
  const LiveConfig before = live;
  // Twenty inputs, shown and stored without edits, must round-trip exactly.
  EXPECT_FALSE(StoreSwitchGrid(Filled(live, 20), live.TotalPages, live).refused());
  testing_support::ExpectSameChannelSettings(live, before);
}

// Only edited cells are read back, but codes and ranges the settings tree
// brought in out of range are still repaired on OK: to what the cell shows.
TEST(SwitchChannelGrid, OkRepairsOutOfRangeCodesThatWereNotEdited) {
  LiveConfig live = WithSwitches();
  live.SwitchChannelTable[3].SWStartID = 9;         // shown as "不启动"
  live.SwitchChannelTable[4].SWBCompressType = -2;  // shown as "外轮廓"
  live.SwitchChannelTable[5].SWYWeight = 3000;
  live.SwitchChannelTable[6].SWYWeight = 0;
  live.SwitchChannelTable[7].SWPageNo = -3;
  const LiveConfig before = live;
  // Each out-of-range value is shown as a valid code or limit, and storing writes what is shown:
  // start 9 becomes 0, compression -2 becomes 5, weights 3000 and 0 become 2000 and 5, page -3
  // becomes 0.
  const CellGrid grid = Filled(live, 20);
  EXPECT_EQ(grid.Cell(kSwitchColStartFlag, 4), "不启动");
  EXPECT_EQ(grid.Cell(kSwitchColCompressType, 5), "外轮廓");
  StoreSwitchGrid(grid, live.TotalPages, live);
  EXPECT_EQ(live.SwitchChannelTable[3].SWStartID, 0);
  EXPECT_EQ(live.SwitchChannelTable[4].SWBCompressType, 5);
  EXPECT_EQ(live.SwitchChannelTable[5].SWYWeight, 2000);
  EXPECT_EQ(live.SwitchChannelTable[6].SWYWeight, 5);
  EXPECT_EQ(live.SwitchChannelTable[7].SWPageNo, 0);
  // Putting back the five repaired inputs lets the comparison show that every other input stayed
  // the same.
  for (int k = 3; k <= 7; ++k) live.SwitchChannelTable[k] = before.SwitchChannelTable[k];
  testing_support::ExpectSameChannelSettings(live, before);
}

TEST(SwitchChannelGrid, PagesStayBelowAPageCountThatShrank) {
  LiveConfig live = WithSwitches();
  live.SwitchChannelTable[2].SWPageNo = 2;
  const CellGrid grid = Filled(live, 3);
  // The page count is passed separately from live.TotalPages; with one page, page 2 falls to 0.
  StoreSwitchGrid(grid, 1, live);
  EXPECT_EQ(live.SwitchChannelTable[2].SWPageNo, 0);
  LiveConfig none = WithSwitches();
  StoreSwitchGrid(Filled(none, 3), 0, none);  // no page count: page 0, never -1
  EXPECT_EQ(none.SwitchChannelTable[2].SWPageNo, 0);
}

TEST(SwitchChannelGrid, DoubleClicksCycleTheCodedCells) {
  LiveConfig live = WithSwitches();
  live.SwitchChannelTable[0].SWStartID = 0;
  live.SwitchChannelTable[0].SWBCompressType = 5;
  CellGrid grid = Filled(live, 2);
  // CycleCell works through a view that takes each grid row as one record.
  platform::RecordCells rows(grid, platform::RecordCells::Layout::RecordPerRow);
  const auto rules = SwitchGridCycles();
  // Start code 0 steps to "高电平", compression code 5 to "中点值" and weight 40 to "50"; the name
  // column and the heading row do not change.
  const struct {
    int col, row;
    bool changes;
    const char* after;
  } cases[] = {{2, 1, true, "高电平"},
               {7, 1, true, "中点值"},
               {8, 1, true, "50"},
               {1, 1, false, "SW"},
               {2, 0, false, "启动标志"}};
  // The name column has no cycle rule, so this text must come through the double-click unchanged.
  grid.SetCell(1, 1, "SW");
  for (const auto& c : cases) {
    EXPECT_EQ(platform::CycleCell(rows, c.col, c.row, rules), c.changes) << c.col << "," << c.row;
    EXPECT_EQ(grid.Cell(c.col, c.row), c.after);
  }
  // The cycled cells are read back, so start 1, compression 0 and weight 50 are stored.
  StoreSwitchGrid(grid, live.TotalPages, live);
  EXPECT_EQ(live.SwitchChannelTable[0].SWStartID, 1);
  EXPECT_EQ(live.SwitchChannelTable[0].SWBCompressType, 0);
  EXPECT_EQ(live.SwitchChannelTable[0].SWYWeight, 50);
}

TEST(SwitchChannelGrid, SummaryDescribesTheSelectedRow) {
  LiveConfig live = WithSwitches();
  CellGrid grid = Filled(live, 6);
  const char* starts[] = {"不启动", "高电平(开)启动", "低电平(合)启动", "上沿启动", "下沿启动", "变位启动"};
  for (int k = 0; k < 6; ++k) {
    // selected is passed by reference; the summary may move it into range.
    int32_t selected = k;
    // Input k has start code k for k < 6, so each summary names the matching text from starts.
    EXPECT_EQ(SwitchRowSummary(grid, selected), "开关量通道" + std::to_string(k) + ": " + starts[k] +
                                                    "记录; 压缩记录方式：区间" +
                                                    SwitchCompressText(live.SwitchChannelTable[k].SWBCompressType));
  }
  // The filled grid has rows 0 to 6; a negative selection goes to 0.
  const struct {
    int32_t selected, after;
  } limits[] = {{-3, 0}, {6, 6}, {7, 5}, {100, 5}};  // beyond the rows: the last but one
  for (const auto& c : limits) {
    int32_t selected = c.selected;
    SwitchRowSummary(grid, selected);
    EXPECT_EQ(selected, c.after) << c.selected;
  }
  // A grid cut down to its heading row still yields a summary for input 0, with an empty
  // compression text.
  CellGrid empty = NewSwitchGrid();
  empty.SetRowCount(1);
  int32_t selected = 4;
  EXPECT_EQ(SwitchRowSummary(empty, selected), "开关量通道0: 不启动记录; 压缩记录方式：区间");
}

}  // namespace
