/*
 * Tests the analog-channel dialog logic. FillChannelGrids lays out one channel per column, with
 * labels in column 0 and one row per field, together with a group grid. ApplyChannelGrids reads
 * both back into LiveConfig and returns a ChannelGroupRefusal, and a refused OK leaves every
 * channel setting as it was. Only edited cells are parsed again, so untouched floats stay
 * bit-identical, while codes and ranges are still clamped. Other tests cover torque-power sources,
 * GBK checks, the base-rate rule, channel grouping, double-click cycling, the property line, and
 * coefficients flagged in RefusedSettings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "common/ConfigBounds.h"
#include "setup/AnalogChannelGrid.h"
#include "setup/channel_tables_support.h"

namespace {

using namespace quelvar;
using platform::CellGrid;

// Values a decimal text of 6 or 7 digits does not carry exactly.
LiveConfig WithChannels(int count) {
  LiveConfig live;
  live.Analog_Num = count;
  live.TotalPages = 3;
  live.VZero = 2048.7f;
  live.ADMax = 4095.0f;
  // The three coefficients take these values at different offsets, so A, B and the gain of one
  // channel differ and a mix-up between rows shows.
  const float awkward[] = {0.1f, 1.2345678f, 3.14159274f, 1.0e-7f, 123456.789f, -2.7182817f, 7.654321e12f};
  for (int i = 0; i < count; ++i) {
    AnalogChannel& c = live.AnalogChannelTable[i];
    c.ChnName = "通道名" + std::to_string(i);
    c.ChnUnits = "kV";
    c.ChnGroupNo = i;
    c.ChnCoeA = awkward[i % 7];
    c.ChnCoeB = awkward[(i + 3) % 7];
    c.ChnPreAmp = awkward[(i + 5) % 7];
    // Covers type codes 0..12; code 9 shows as "周期" in the fill test.
    c.ChnIDDC = i % 13;
    // Pages 0..2 stay below the three pages, so only the tests that change them hit the page
    // clamp.
    c.ChnPageNo = i % 3;
    c.ChnACompressType = i % 6;
    c.ChnDigiPoint = i % 8;
    // The height and axis-zero values are distinct for each channel, so a column shifted by one
    // shows.
    c.ChnYWeight = 90 + i;
    c.ChnAxialZero = 2000 + i;
    c.MultiFreq = 1 + i % 3;
    // One line with one phase for each channel, the shape that ApplyChannelGrids writes back.
    live.LineTable[i].AName = "线" + std::to_string(i);
    live.LineTable[i].APhaseNum = 1;
  }
  return live;
}

// Only the group grid needs its rows and labels from NewGroupGrid; the channel grid is sized by
// the fill.
struct Grids {
  CellGrid channels;
  CellGrid groups = NewGroupGrid();
};

Grids Filled(const LiveConfig& live, int count, bool multiFreqMode) {
  Grids g;
  FillChannelGrids(g.channels, g.groups, live, count, multiFreqMode);
  return g;
}

TEST(AnalogChannelGrid, FillShowsAChannelPerColumn) {
  LiveConfig live = WithChannels(8);
  live.AnalogChannelTable[2].ChnCoeA = 1.23456789f;
  live.AnalogChannelTable[2].ChnCoeB = 1.23456789f;
  live.AnalogChannelTable[2].ChnIDDC = 9;
  live.AnalogChannelTable[2].MultiFreq = 4;
  live.AnalogChannelTable[2].ChnPreAmp = -2.7182817f;
  Grids g = Filled(live, 8, true);
  // Column 0 holds the labels, so 8 channels make 9 columns; the multi-rate row is the 13th.
  ASSERT_EQ(g.channels.ColCount(), 9);
  ASSERT_EQ(g.channels.RowCount(), 13);
  EXPECT_EQ(g.channels.Cell(0, 12), "频率加快倍数");
  EXPECT_EQ(g.channels.ColWidth(0), 90);
  // Channel 2 from the top row down: index, name, group, units, A with 6 significant digits, B
  // with 7, type 9 as "周期", gain, compression 2, decimal places, axis zero, height and multiplier.
  const char* column[] = {"2",        "通道名2", "2", "kV",   "1.23457", "1.234568", "周期",
                          "-2.71828", "平均值",  "2", "2002", "92",      "4"};
  for (int r = 0; r < 13; ++r) EXPECT_EQ(g.channels.Cell(3, r), column[r]) << r;
  EXPECT_EQ(g.groups.ColCount(), 9);
  EXPECT_EQ(g.groups.Cell(3, kGroupRowNumber), "2");
  EXPECT_EQ(g.groups.Cell(3, kGroupRowName), "线2");
  EXPECT_EQ(g.groups.Cell(0, kGroupRowChannels), "拥有通道");
  // Filling the grid does not mark its cells as edited, which is what lets OK skip them.
  EXPECT_FALSE(g.channels.Modified(3, 4));

  const Grids plain = Filled(live, 8, false);
  EXPECT_EQ(plain.channels.RowCount(), 12);
  // 150 channels are shown as 100 columns plus the label column, and a negative count shows the
  // labels alone.
  EXPECT_EQ(Filled(live, 150, false).channels.ColCount(), 101);
  EXPECT_EQ(Filled(live, -2, false).channels.ColCount(), 1);
}

// Opening the dialog and pressing OK used to re-store every coefficient from
// its 6- or 7-digit text.
TEST(AnalogChannelGrid, OkWithoutEditsLeavesEveryValueBitIdentical) {
  LiveConfig live = WithChannels(14);
  live.AnalogChannelTable[13].ChnIDDC = 13;  // torque power from channels 4 and 6
  live.AnalogChannelTable[13].ChnCoeA = 4.0f;
  live.AnalogChannelTable[13].ChnCoeB = 6.0f;
  const LiveConfig before = live;
  Grids g = Filled(live, 14, true);
  const ChannelGroupRefusal r = ApplyChannelGrids(g.channels, g.groups, true, live.TotalPages, live);
  ASSERT_FALSE(r.refused()) << r.text;
  // None of the awkward values passes through text, so each stays bit-identical.
  testing_support::ExpectSameChannelSettings(live, before);

  // Editing one cell re-stores that cell alone.
  g.channels.EditCell(2, kChnRowName, "新名");
  ASSERT_FALSE(ApplyChannelGrids(g.channels, g.groups, true, live.TotalPages, live).refused());
  // Only the name changes; the helper compares every other setting after it is put back.
  EXPECT_EQ(live.AnalogChannelTable[1].ChnName, "新名");
  live.AnalogChannelTable[1].ChnName = before.AnalogChannelTable[1].ChnName;
  testing_support::ExpectSameChannelSettings(live, before);
}

TEST(AnalogChannelGrid, StoredCellsConvertAndClamp) {
  using Field = int32_t AnalogChannel::*;
  const struct {
    int row;
    const char* text;
    Field field;
    int32_t expected;
  } cases[] = {
      {kChnRowDigiPoint, "9", &AnalogChannel::ChnDigiPoint, 7},
      {kChnRowDigiPoint, "-1", &AnalogChannel::ChnDigiPoint, 0},
      {kChnRowYWeight, "1", &AnalogChannel::ChnYWeight, 5},
      {kChnRowYWeight, "9999", &AnalogChannel::ChnYWeight, 2000},
      {kChnRowAxialZero, "70000", &AnalogChannel::ChnAxialZero, 2048},  // the zero code
      {kChnRowAxialZero, "-1", &AnalogChannel::ChnAxialZero, 2048},
      {kChnRowAxialZero, "65535", &AnalogChannel::ChnAxialZero, 65535},
      {kChnRowPageNo, "7", &AnalogChannel::ChnPageNo, 2},
      {kChnRowPageNo, "-4", &AnalogChannel::ChnPageNo, 0},
      {kChnRowType, "周期", &AnalogChannel::ChnIDDC, 9},
      {kChnRowType, "直流 ", &AnalogChannel::ChnIDDC, 0},
      {kChnRowCompress, "外轮廓", &AnalogChannel::ChnACompressType, 5},
      {kChnRowCompress, "?", &AnalogChannel::ChnACompressType, 0},
      {kChnRowMultiFreq, "0", &AnalogChannel::MultiFreq, 1},
      {kChnRowMultiFreq, "5", &AnalogChannel::MultiFreq, 5},
  };
  for (const auto& c : cases) {
    LiveConfig live = WithChannels(4);
    Grids g = Filled(live, 4, true);
    // Column 2 holds channel 1.
    g.channels.EditCell(2, c.row, c.text);
    const ChannelGroupRefusal r = ApplyChannelGrids(g.channels, g.groups, true, live.TotalPages, live);
    ASSERT_FALSE(r.refused()) << r.text;
    EXPECT_EQ(live.AnalogChannelTable[1].*c.field, c.expected) << c.row << " " << c.text;
  }
}

// Only edited cells are read back; the codes and ranges are still repaired,
// so OK mends values the settings tree brought in, while every real number
// stays bit-identical.
TEST(AnalogChannelGrid, OkRepairsOutOfRangeCodesThatWereNotEdited) {
  LiveConfig live = WithChannels(4);
  AnalogChannel& c = live.AnalogChannelTable[1];
  c.ChnDigiPoint = 9;
  c.ChnYWeight = 3000;
  c.ChnACompressType = 7;  // shown as "中点值"
  c.ChnIDDC = 20;          // shown as "直流"
  c.ChnAxialZero = 70000;
  c.MultiFreq = 0;
  c.ChnPageNo = 5;
  live.AnalogChannelTable[2].ChnYWeight = 2;
  const LiveConfig before = live;
  Grids g = Filled(live, 4, true);
  ASSERT_FALSE(ApplyChannelGrids(g.channels, g.groups, true, live.TotalPages, live).refused());
  const AnalogChannel& after = live.AnalogChannelTable[1];
  EXPECT_EQ(after.ChnDigiPoint, 7);
  EXPECT_EQ(after.ChnYWeight, 2000);
  EXPECT_EQ(after.ChnACompressType, 0);
  // Code 20, shown as "直流", is stored as that type's code 1.
  EXPECT_EQ(after.ChnIDDC, 1);
  EXPECT_EQ(after.ChnAxialZero, 2048);
  EXPECT_EQ(after.MultiFreq, 1);
  EXPECT_EQ(after.ChnPageNo, 2);
  // A height of 2 is raised to the lower bound of 5.
  EXPECT_EQ(live.AnalogChannelTable[2].ChnYWeight, 5);
  // The repaired fields put back, everything else is as it was.
  live.AnalogChannelTable[1] = before.AnalogChannelTable[1];
  live.AnalogChannelTable[2].ChnYWeight = 2;
  testing_support::ExpectSameChannelSettings(live, before);
}

// The pages are kept below the page count the dialog was opened with, not the
// live one (which the dialog's OK writes afterwards).
TEST(AnalogChannelGrid, PagesStayBelowTheGivenPageCount) {
  LiveConfig live = WithChannels(4);
  live.TotalPages = 1;
  live.AnalogChannelTable[2].ChnPageNo = 2;
  Grids g = Filled(live, 4, false);
  // With a bound of 3, page 2 is kept; with a bound of 2 it drops to 1, whatever the live
  // TotalPages says.
  ASSERT_FALSE(ApplyChannelGrids(g.channels, g.groups, false, 3, live).refused());
  EXPECT_EQ(live.AnalogChannelTable[2].ChnPageNo, 2);
  ASSERT_FALSE(ApplyChannelGrids(g.channels, g.groups, false, 2, live).refused());
  EXPECT_EQ(live.AnalogChannelTable[2].ChnPageNo, 1);
}

TEST(AnalogChannelGrid, RealCellsAndMultipliersOutsideTheMode) {
  LiveConfig live = WithChannels(3);
  live.AnalogChannelTable[2].MultiFreq = 3;
  Grids g = Filled(live, 3, false);
  // Surrounding spaces and an exponent are accepted in real-valued cells.
  g.channels.EditCell(2, kChnRowCoeA, " -1.5e3 ");
  g.channels.EditCell(2, kChnRowCoeB, "0.25");
  g.channels.EditCell(2, kChnRowPreAmp, "0.5");
  ASSERT_FALSE(ApplyChannelGrids(g.channels, g.groups, false, live.TotalPages, live).refused());
  EXPECT_EQ(live.AnalogChannelTable[1].ChnCoeA, -1500.0f);
  EXPECT_EQ(live.AnalogChannelTable[1].ChnCoeB, 0.25f);
  EXPECT_EQ(live.AnalogChannelTable[1].ChnPreAmp, 0.5f);
  EXPECT_EQ(live.AnalogChannelTable[2].MultiFreq, 1);  // one rate for all without multi-rate
}

TEST(AnalogChannelGrid, TorquePowerSourcesAreValidChannels) {
  // The sources are limited by the channels being stored, whatever the live
  // count still says.
  const struct {
    int channels;
    int32_t analogNum;
    int self;
    const char* a;
    const char* b;
    float expectedA, expectedB;
  } cases[] = {
      {8, 8, 2, "5.7", "2", 5.0f, 1.0f},                                   // B named the channel itself
      {4, 4, 1, "9", "-3", 3.0f, 0.0f},  {4, 0, 1, "3", "1", 3.0f, 0.0f},  // first set-up, no live count yet
      {4, 8, 1, "6", "7", 3.0f, 3.0f},                                     // the count was lowered from 8 to 4
      {4, 4, 0, "0", "2", 0.0f, 2.0f},                                     // channel 0 naming itself
      {1, 1, 0, "5", "0", 0.0f, 0.0f},                                     // a single channel: itself, never -1
  };
  // A source is cut to a whole channel number within 0..channels - 1, and one that names the
  // channel itself moves to the channel before it unless that channel is 0. For example, 5.7 gives
  // 5, and 2 at channel 2 gives 1.
  for (const auto& c : cases) {
    // Builds enough channels for both counts, so the live table always holds the channels that the
    // grid shows.
    LiveConfig live = WithChannels(std::max<int>(c.channels, c.analogNum));
    live.Analog_Num = c.analogNum;
    Grids g = Filled(live, c.channels, false);
    // Column self + 1 holds the channel under test.
    g.channels.EditCell(c.self + 1, kChnRowType, "扭矩功率");
    g.channels.EditCell(c.self + 1, kChnRowCoeA, c.a);
    g.channels.EditCell(c.self + 1, kChnRowCoeB, c.b);
    ASSERT_FALSE(ApplyChannelGrids(g.channels, g.groups, false, live.TotalPages, live).refused());
    EXPECT_EQ(live.AnalogChannelTable[c.self].ChnCoeA, c.expectedA) << c.a;
    EXPECT_EQ(live.AnalogChannelTable[c.self].ChnCoeB, c.expectedB) << c.b;
  }
}

TEST(AnalogChannelGrid, RefusedOkWritesNoChannel) {
  const struct {
    int col, row;
    const char* text;
    const char* message;
    const char* caption;
  } cases[] = {
      {4, kChnRowCoeA, "1,5", "通道3系数A: '1,5' 不是有效的浮点数值", "警告"},
      {2, kChnRowCoeB, "", "通道1系数B: '' 不是有效的浮点数值", "警告"},
      {2, kChnRowCoeB, "1e39", "通道1系数B: '1e39' 不是有效的浮点数值", "警告"},
      {3, kChnRowMultiFreq, "40000", "通道2的频率加快倍数超过了 32767", "警告"},
      {3, kChnRowMultiFreq, "99999999999", "通道2的频率加快倍数超过了 32767", "警告"},
      // Number cells once took a default for text that is no number.
      {2, kChnRowDigiPoint, "x", "通道1显示小数点位数: 'x' 不是有效的整数值", "警告"},
      {2, kChnRowYWeight, "", "通道1显示高度份额: '' 不是有效的整数值", "警告"},
      {3, kChnRowMultiFreq, "x", "通道2频率加快倍数: 'x' 不是有效的整数值", "警告"},
      {4, kChnRowPageNo, "1.5", "通道3所属页号: '1.5' 不是有效的整数值", "警告"},
      {4, kChnRowAxialZero, "零", "通道3坐标0的值: '零' 不是有效的整数值", "警告"},
      {1, kChnRowPreAmp, "x2", "通道0显示放大倍数: 'x2' 不是有效的浮点数值", "警告"},
      // Units and names GBK cannot hold were once stored as "m?".
      {4, kChnRowUnits, "m²", "通道3单位: 'm²' 中的字符 '²' 不能保存（GBK 字符集中没有）", "警告"},
      {2, kChnRowUnits, "mm³/s", "通道1单位: 'mm³/s' 中的字符 '³' 不能保存（GBK 字符集中没有）", "警告"},
      {3, kChnRowName, "流量😀", "通道2通道名称: '流量😀' 中的字符 '😀' 不能保存（GBK 字符集中没有）", "警告"},
  };
  // Each message names the channel as the column minus one and quotes the typed text.
  for (const auto& c : cases) {
    LiveConfig live = WithChannels(5);
    const LiveConfig before = live;
    Grids g = Filled(live, 5, true);
    // An edit that would be valid on its own is also discarded, so the refusal applies all or
    // nothing.
    g.channels.EditCell(1, kChnRowName, "改了");  // a change before the refused cell
    g.channels.EditCell(c.col, c.row, c.text);
    const ChannelGroupRefusal r = ApplyChannelGrids(g.channels, g.groups, true, live.TotalPages, live);
    EXPECT_EQ(r.text, c.message);
    EXPECT_EQ(r.caption, c.caption);
    SCOPED_TRACE(c.text);
    testing_support::ExpectSameChannelSettings(live, before);
  }
}

// A group name GBK cannot hold was stored with '?' in it; the signs the
// program's own vocabularies use are kept as typed.
TEST(AnalogChannelGrid, TextsGbkCannotHoldAreRefusedOthersKeptAsTyped) {
  {
    LiveConfig live = WithChannels(3);
    const LiveConfig before = live;
    Grids g = Filled(live, 3, false);
    g.channels.EditCell(1, kChnRowUnits, "kV");
    g.groups.EditCell(2, kGroupRowName, "线²");
    const ChannelGroupRefusal r = ApplyChannelGrids(g.channels, g.groups, false, live.TotalPages, live);
    // Group column 2 is named as group 1, and the channel edit made in the same pass is discarded
    // too.
    EXPECT_EQ(r.text, "组1组名称: '线²' 中的字符 '²' 不能保存（GBK 字符集中没有）");
    testing_support::ExpectSameChannelSettings(live, before);
  }
  LiveConfig live = WithChannels(3);
  Grids g = Filled(live, 3, false);
  // These signs exist in GBK, so they are stored exactly as typed.
  g.channels.EditCell(1, kChnRowUnits, "℃");
  g.channels.EditCell(2, kChnRowUnits, "N·m");
  g.channels.EditCell(3, kChnRowName, "μ应变°");
  ASSERT_FALSE(ApplyChannelGrids(g.channels, g.groups, false, live.TotalPages, live).refused());
  EXPECT_EQ(live.AnalogChannelTable[0].ChnUnits, "℃");
  EXPECT_EQ(live.AnalogChannelTable[1].ChnUnits, "N·m");
  EXPECT_EQ(live.AnalogChannelTable[2].ChnName, "μ应变°");
}

TEST(AnalogChannelGrid, AtLeastOneChannelMustRunAtTheBaseRate) {
  LiveConfig live = WithChannels(3);
  Grids g = Filled(live, 3, true);
  for (int col = 1; col <= 3; ++col) g.channels.EditCell(col, kChnRowMultiFreq, "2");
  const LiveConfig before = live;
  // All three channels running at twice the rate is refused, with an Ok-only box and no change to
  // any channel.
  const ChannelGroupRefusal r = ApplyChannelGrids(g.channels, g.groups, true, live.TotalPages, live);
  EXPECT_EQ(r.text, "应该至少一通道的频率加快倍数为1");
  EXPECT_EQ(r.caption, "警告");
  EXPECT_EQ(r.buttons, platform::MsgButtons::Ok);
  testing_support::ExpectSameChannelSettings(live, before);

  // With one channel back at 1, the others keep their multiplier of 2.
  g.channels.EditCell(2, kChnRowMultiFreq, "1");
  ASSERT_FALSE(ApplyChannelGrids(g.channels, g.groups, true, live.TotalPages, live).refused());
  EXPECT_EQ(live.AnalogChannelTable[0].MultiFreq, 2);
  EXPECT_EQ(live.AnalogChannelTable[1].MultiFreq, 1);
}

TEST(AnalogChannelGrid, EachChannelBecomesALineOfItsOwn) {
  LiveConfig live = WithChannels(6);
  for (int i = 0; i < 6; ++i) live.AnalogChannelTable[i].ChnGroupNo = 0;
  live.LineTable[3].APhaseNum = 4;
  Grids g = Filled(live, 6, false);
  // Every channel is put into its own group whatever group it had, and each line gets one phase
  // again.
  ASSERT_FALSE(ApplyChannelGrids(g.channels, g.groups, false, live.TotalPages, live).refused());
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(live.AnalogChannelTable[i].ChnGroupNo, i);
    EXPECT_EQ(live.LineTable[i].APhaseNum, 1);
    EXPECT_EQ(g.groups.Cell(i + 1, kGroupRowChannels), std::to_string(i));
  }
}

TEST(AnalogChannelGrid, AssignmentCheckNamesGroupsWithoutChannels) {
  CellGrid groups = NewGroupGrid();
  groups.SetColCount(4);
  // Three group columns checked against 2 name group 2; checked against 3 they pass.
  const ChannelGroupRefusal r = CheckChannelAssignment(groups, 2);
  EXPECT_EQ(r.text, "组2通道太少!");
  EXPECT_EQ(r.caption, "通道分组错误");
  EXPECT_FALSE(CheckChannelAssignment(groups, 3).refused());
}

TEST(AnalogChannelGrid, DoubleClicksCycleTypeCompressionZeroAndHeight) {
  LiveConfig live = WithChannels(3);
  live.AnalogChannelTable[0].ChnIDDC = 8;
  live.AnalogChannelTable[1].ChnIDDC = 6;
  live.AnalogChannelTable[0].ChnACompressType = 5;
  Grids g = Filled(live, 3, false);
  platform::RecordCells cols(g.channels, platform::RecordCells::Layout::RecordPerCol);
  // The zero value offered by cycling comes from VZero, and 2048.7 shows as 2048.
  const auto rules = ChannelGridCycles(live.VZero);
  const struct {
    int col, row;
    bool changes;
    const char* after;
  } cases[] = {{1, kChnRowType, true, "扭矩1"},      {2, kChnRowType, true, ""},  // the J type has no next
               {1, kChnRowCompress, true, "中点值"}, {1, kChnRowAxialZero, true, "2048"},
               {1, kChnRowYWeight, true, "100"},     {1, kChnRowName, false, "通道名0"},
               {0, kChnRowType, false, "通道类型"}};
  for (const auto& c : cases) {
    // CycleCell reports whether the cell changed; the name row and the label column do not cycle.
    EXPECT_EQ(platform::CycleCell(cols, c.col, c.row, rules), c.changes) << c.col << "," << c.row;
    EXPECT_EQ(g.channels.Cell(c.col, c.row), c.after);
  }
  ASSERT_FALSE(ApplyChannelGrids(g.channels, g.groups, false, live.TotalPages, live).refused());
  // Type 8 cycled to "扭矩1", which stores as code 10.
  EXPECT_EQ(live.AnalogChannelTable[0].ChnIDDC, 10);
  EXPECT_EQ(live.AnalogChannelTable[1].ChnIDDC, 0);  // a cycled J type becomes AC
  EXPECT_EQ(live.AnalogChannelTable[0].ChnAxialZero, 2048);
}

TEST(AnalogChannelGrid, PropertyLineDescribesTheSelectedChannel) {
  LiveConfig live = WithChannels(8);
  Grids g = Filled(live, 8, false);
  // SetCell gives the values the line is built from, without marking them as edited.
  g.channels.SetCell(3, kChnRowPreAmp, "2");
  g.channels.SetCell(3, kChnRowCompress, "有效值");
  const std::pair<const char*, const char*> types[] = {{"交流", "交流"},
                                                       {"直流", "直流"},
                                                       {"计数", "(0~2047)计数"},
                                                       {"原始量", "(0~2047)原始量"},
                                                       {"K型热偶", "K型热电偶"},
                                                       {"补偿K型", "补偿K型热电偶"},
                                                       {"J型热偶", "J型热电偶"},
                                                       {"补偿J型", "补偿J型热电偶"},
                                                       {"Pt热电阻", "Pt热电阻"},
                                                       {"周期", "(0~2047)周期"},
                                                       {"扭矩1", "扭矩1"},
                                                       {"扭矩3", "扭矩3"},
                                                       {"?", "交流"}};
  // Counting and periodic types show a value range worked out from the gain cell, and text that is
  // no type is described as AC.
  for (const auto& [type, text] : types) {
    g.channels.SetCell(3, kChnRowType, type);
    int32_t selected = 2;
    EXPECT_EQ(ChannelPropertyLine(g.channels, selected, live),
              std::string("通道2: ") + text + "通道; 压缩记录方式：区间有效值");
  }
  g.channels.SetCell(3, kChnRowType, "扭矩功率");
  g.channels.SetCell(3, kChnRowCoeA, "5.7");
  g.channels.SetCell(3, kChnRowCoeB, "2");  // itself: the channel before
  int32_t selected = 2;
  // A = 5.7 names channel 5, and B = 2 names the channel itself, so it moves to channel 1.
  EXPECT_EQ(ChannelPropertyLine(g.channels, selected, live),
            "通道2: 扭矩功率(= (系数A->)通道名5 * (系数B->)通道名1 )通道; 压缩记录方式：区间有效值");
  // The sources are channels of the grid, whatever the live count says.
  for (const int32_t analogNum : {0, 20}) {
    live.Analog_Num = analogNum;
    g.channels.SetCell(3, kChnRowCoeA, "30");
    // A = 30 is held to channel 7, the last of the 8 grid channels, whatever Analog_Num says.
    EXPECT_EQ(ChannelPropertyLine(g.channels, selected, live),
              "通道2: 扭矩功率(= (系数A->)通道名7 * (系数B->)通道名1 )通道; 压缩记录方式：区间有效值")
        << analogNum;
  }
  g.channels.SetCell(3, kChnRowPreAmp, "0");  // no gain: the range saturates, no division fault
  g.channels.SetCell(3, kChnRowType, "计数");
  EXPECT_EQ(ChannelPropertyLine(g.channels, selected, live),
            "通道2: (0~9223372036854775807)计数通道; 压缩记录方式：区间有效值");

  // The selection is passed by reference and adjusted: -1 becomes 0, 8 is kept, and 9 and 50
  // become 7.
  const struct { int32_t selected, after; } limits[] = {{-1, 0}, {8, 8}, {9, 7}, {50, 7}};
  for (const auto& c : limits) {
    int32_t s = c.selected;
    ChannelPropertyLine(g.channels, s, live);
    EXPECT_EQ(s, c.after) << c.selected;
  }
}

// Opened with no channel, the dialog used to describe a channel 0 that does
// not exist.
TEST(AnalogChannelGrid, PropertyLineIsEmptyWithoutChannels) {
  LiveConfig live = WithChannels(4);
  Grids g = Filled(live, 0, false);
  int32_t selected = 3;
  // With no channels the line is empty and the selection is left as it was.
  EXPECT_EQ(ChannelPropertyLine(g.channels, selected, live), "");
  EXPECT_EQ(selected, 3);
}

// A coefficient the settings tree held as no number keeps a stand-in in its
// field (B 1): shown as "1" and stored back by OK, it once became the
// channel's coefficient unseen. It shows empty and stays refused until typed.
TEST(AnalogChannelGrid, ARefusedCoefficientShowsEmptyAndStaysRefusedUntilTyped_MendedDialogTakingAStandIn) {
  LiveConfig live = WithChannels(3);
  live.AnalogChannelTable[1].ChnCoeB = 1.0f;
  RefusedSettings refused;
  // The flag bits mark which coefficients of channel 1 were refused when they were read in.
  refused.Channel[1] = kRefusedCoeB | kRefusedPreAmp;
  const LiveConfig before = live;
  Grids g;
  FillChannelGrids(g.channels, g.groups, live, 3, false, &refused);
  // Only the flagged cells of channel 1 show empty; channel 0 and coefficient A are shown as
  // usual.
  EXPECT_EQ(g.channels.Cell(2, kChnRowCoeB), "");
  EXPECT_EQ(g.channels.Cell(2, kChnRowPreAmp), "");
  EXPECT_NE(g.channels.Cell(2, kChnRowCoeA), "");
  EXPECT_NE(g.channels.Cell(1, kChnRowCoeB), "");

  ASSERT_FALSE(ApplyChannelGrids(g.channels, g.groups, false, live.TotalPages, live, &refused).refused());
  // Left empty and unedited, the flagged cells do not refuse OK; both flags stay set and the
  // stored value does not change.
  EXPECT_EQ(refused.Channel[1], kRefusedCoeB | kRefusedPreAmp);
  EXPECT_EQ(live.AnalogChannelTable[1].ChnCoeB, before.AnalogChannelTable[1].ChnCoeB);

  // Typed, even the stand-in's own value, it is the user's; the other stays refused.
  g.channels.EditCell(2, kChnRowCoeB, "1");
  ASSERT_FALSE(ApplyChannelGrids(g.channels, g.groups, false, live.TotalPages, live, &refused).refused());
  // Typing a value clears only that coefficient's flag, even when the value typed equals the
  // stored one.
  EXPECT_EQ(refused.Channel[1], kRefusedPreAmp);
  EXPECT_EQ(live.AnalogChannelTable[1].ChnCoeB, 1.0f);
}

}  // namespace
