// The composite editor's grid rules: filling, reading back with defaults,
// the item count, the double-click cycles and typed channel numbers.
#include <gtest/gtest.h>

#include <cstring>

#include "auxwin/CompositeEditor.h"

namespace {

using namespace quelvar;

// 8 analog channels and 16 switch inputs.
LiveConfig Card() {
  // Channel numbers run over the analog channels first and then the switch inputs, so here 0 to 7
  // are U0 to U7 in kV and 8 to 23 are K0 to K15.
  LiveConfig c;
  c.Analog_Num = 8;
  c.SW_Num = 16;
  for (int i = 0; i < 8; ++i) {
    c.AnalogChannelTable[static_cast<size_t>(i)].ChnName = "U" + std::to_string(i);
    c.AnalogChannelTable[static_cast<size_t>(i)].ChnUnits = "kV";
  }
  for (int i = 0; i < 16; ++i) c.SwitchChannelTable[static_cast<size_t>(i)].SWName = "K" + std::to_string(i);
  return c;
}

TEST(CompositeEditorTest, TheGridShowsTheDefinitionAndReadsBackTheSame) {
  const LiveConfig c = Card();
  CompositeDef def;
  DefaultCompositeDef(def, c);
  // 10 minus the 8 analog channels gives switch input 2, shown below as K2 with the unit 开关量.
  def.Items[3].Channel = 10;  // switch input 2
  def.Items[3].Kind = 3;
  // The highest channel is 8 + 16 - 1 = 23, so 500 is shown as 23 in the grid.
  def.Items[2].Channel = 500;  // beyond: the last channel
  platform::CellGrid grid;
  FillCompositeGrid(grid, def, c);
  // One heading column plus the four default items gives 5 columns; the first 3 rows are fixed.
  EXPECT_EQ(grid.ColCount(), 5);
  EXPECT_EQ(grid.RowCount(), 10);
  EXPECT_EQ(grid.FixedRows(), 3);
  EXPECT_EQ(grid.Cell(0, 4), "标识文字");
  EXPECT_EQ(grid.Cell(1, kCompositeRowNumber), "0");
  EXPECT_EQ(grid.Cell(1, kCompositeRowUnit), "kV");
  EXPECT_EQ(grid.Cell(1, kCompositeRowChannelName), "U0");
  EXPECT_EQ(grid.Cell(1, kCompositeRowLabel), "U0kV");
  EXPECT_EQ(grid.Cell(1, kCompositeRowValue1), "0.05");
  EXPECT_EQ(grid.Cell(3, kCompositeRowChannel), "23");
  EXPECT_EQ(grid.Cell(4, kCompositeRowUnit), "开关量");
  EXPECT_EQ(grid.Cell(4, kCompositeRowChannelName), "K2");
  EXPECT_EQ(grid.Cell(4, kCompositeRowKind), "块内最小值");
  EXPECT_EQ(grid.Cell(2, kCompositeRowAlarm), "大于值1");

  CompositeDef back;
  // An empty result means the grid was accepted; the edit texts are those the definition itself
  // would show.
  EXPECT_EQ(ReadCompositeGrid(grid, CompositeEditTextsOf(def), c, back), "");
  EXPECT_EQ(back.Count, 4);
  EXPECT_EQ(back.Columns, 2);
  EXPECT_EQ(back.FontSize, 30);
  EXPECT_EQ(back.Items[3].Channel, 10);
  EXPECT_EQ(back.Items[3].Kind, 3);
  // The grid held 23, so 23 is what comes back, not the 500 first stored.
  EXPECT_EQ(back.Items[2].Channel, 23);
  EXPECT_EQ(back.Items[1].Alarm, 2);
  EXPECT_EQ(back.Items[0].Value2, 0.4);
  EXPECT_EQ(CompositeItemName(back.Items[0]), "U0kV");
}

TEST(CompositeEditorTest, UnreadableNumbersTakeTheirDefaults) {
  const LiveConfig c = Card();
  CompositeDef def;
  DefaultCompositeDef(def, c);
  platform::CellGrid grid;
  FillCompositeGrid(grid, def, c);
  // Decimals of 7 and of -1 both come back as 0 below, as does the unreadable kind "?".
  grid.EditCell(1, kCompositeRowDecimals, "7");
  grid.EditCell(2, kCompositeRowDecimals, "-1");
  grid.EditCell(1, kCompositeRowKind, "?");
  CompositeDef back;
  // Each edit text that cannot be read takes a default: the count falls back to the grid's four
  // item columns, and the other three to 3, 12 and 7.
  EXPECT_EQ(ReadCompositeGrid(grid, {"x", "0", "no", "-3"}, c, back), "");
  EXPECT_EQ(back.Count, 4);  // the item columns
  EXPECT_EQ(back.Columns, 3);
  EXPECT_EQ(back.FontSize, 12);
  EXPECT_EQ(back.Chars, 7);
  EXPECT_EQ(back.Items[0].Decimals, 0);
  EXPECT_EQ(back.Items[1].Decimals, 0);
  EXPECT_EQ(back.Items[0].Kind, 0);
  // A count of 0 or below would write a file never read back.
  for (const char* count : {"0", "-5"}) {
    EXPECT_EQ(ReadCompositeGrid(grid, {count, "2", "30", "7"}, c, back), "");
    EXPECT_EQ(back.Count, 1) << count;
    EXPECT_EQ(back.Items.size(), 1u);
  }
}

// Alarm bounds and decimals are read back as typed: one that is no number
// refuses the grid by its item and row, and the definition keeps every value.
// Decimals once stored a typing slip as none at all.
TEST(CompositeEditorTest, ABoundOrDecimalsThatAreNoNumberAreRefusedByNameAndNothingIsRead) {
  // Each case names the bad cell by column and row, the text typed there, and the whole refusal
  // expected; the item number in the message is the column minus one.
  const struct {
    int col;
    int row;
    const char* text;
    const char* message;
  } cases[] = {
      {1, kCompositeRowValue1, "abc", "项目0报警值1: 'abc' 不是有效的浮点数值"},
      {4, kCompositeRowValue2, "", "项目3报警值2: '' 不是有效的浮点数值"},
      {3, kCompositeRowValue1, "0,5", "项目2报警值1: '0,5' 不是有效的浮点数值"},
      {2, kCompositeRowValue2, "1e999", "项目1报警值2: '1e999' 不是有效的浮点数值"},
      {1, kCompositeRowDecimals, "x", "项目0小数点位数: 'x' 不是有效的整数值"},
      {4, kCompositeRowDecimals, "", "项目3小数点位数: '' 不是有效的整数值"},
      {3, kCompositeRowDecimals, "2.5", "项目2小数点位数: '2.5' 不是有效的整数值"},
      // A typed channel that is no number was once taken as the item's own.
      {2, kCompositeRowChannel, "123.456", "项目1通道号: '123.456' 不是有效的整数值"},
      {3, kCompositeRowChannel, "", "项目2通道号: '' 不是有效的整数值"},
      // The label goes into the definition's GBK field; "m²" became "m?".
      {2, kCompositeRowLabel, "流量 m³", "项目1标识文字: '流量 m³' 中的字符 '³' 不能保存（GBK 字符集中没有）"},
  };
  const LiveConfig c = Card();
  for (const auto& k : cases) {
    CompositeDef def;
    DefaultCompositeDef(def, c);
    platform::CellGrid grid;
    FillCompositeGrid(grid, def, c);
    // The cells edited on either side of the bad one would show up in the definition if any part
    // of the grid were read before the refusal.
    grid.EditCell(1, kCompositeRowValue2, "7.5");  // read before the bad cell
    grid.EditCell(4, kCompositeRowValue1, "-2");   // and after it
    grid.EditCell(k.col, k.row, k.text);
    // The definition starts as a copy of the defaults, so on refusal Columns and FontSize must
    // stay at 2 and 30 despite the "3" and "20" passed.
    CompositeDef edited = def;
    EXPECT_EQ(ReadCompositeGrid(grid, {"4", "3", "20", "9"}, c, edited), k.message);
    EXPECT_EQ(edited.Columns, 2);
    EXPECT_EQ(edited.FontSize, 30);
    ASSERT_EQ(edited.Items.size(), def.Items.size());
    for (size_t i = 0; i < def.Items.size(); ++i) {
      // Whole items are compared byte for byte, so any field written before the refusal fails the
      // case.
      EXPECT_EQ(std::memcmp(&edited.Items[i], &def.Items[i], sizeof(CompositeItem)), 0) << k.text << " " << i;
    }
  }
}

// Bounds with more digits than the grid's usual seven come back from a grid
// left alone to the last bit.
TEST(CompositeEditorTest, UntouchedBoundsReadBackBitForBit) {
  // These values need more than seven significant digits, are tiny or huge, are zero, or, like 0.1
  // + 0.2, are not the decimal they print near.
  const double values[] = {1e-7, 4e-5, 0.004, 123456.789, -0.1234567891, 0.0, 1e300, 0.1 + 0.2};
  const LiveConfig c = Card();
  for (const double v : values) {
    CompositeDef def;
    DefaultCompositeDef(def, c);
    for (size_t i = 0; i < def.Items.size(); ++i) {
      def.Items[i].Value1 = v;
      // Multiplying by i + 2 gives every item a different second bound.
      def.Items[i].Value2 = v * static_cast<double>(i + 2);
    }
    platform::CellGrid grid;
    FillCompositeGrid(grid, def, c);
    CompositeDef back;
    ASSERT_EQ(ReadCompositeGrid(grid, CompositeEditTextsOf(def), c, back), "") << v;
    ASSERT_EQ(back.Items.size(), def.Items.size());
    for (size_t i = 0; i < def.Items.size(); ++i) {
      // The bits are compared rather than the values, so a round trip that is only close still
      // fails.
      EXPECT_EQ(std::memcmp(&back.Items[i].Value1, &def.Items[i].Value1, sizeof(double)), 0) << v << " " << i;
      EXPECT_EQ(std::memcmp(&back.Items[i].Value2, &def.Items[i].Value2, sizeof(double)), 0) << v << " " << i;
    }
  }
}

TEST(CompositeEditorTest, GrowingTheCountFillsTheNewColumnsWithDefaults) {
  const LiveConfig c = Card();
  CompositeDef def;
  DefaultCompositeDef(def, c);
  platform::CellGrid grid;
  FillCompositeGrid(grid, def, c);
  // Going from 4 to 6 items adds columns 5 and 6 beside the heading column, giving 7.
  EXPECT_EQ(CompositeItemCountExit(grid, "6", c), 6);
  EXPECT_EQ(grid.ColCount(), 7);
  EXPECT_EQ(grid.Cell(4, kCompositeRowLabel), "U3kV");  // kept
  // The existing columns keep their cells, including this alarm text.
  EXPECT_EQ(grid.Cell(3, kCompositeRowAlarm), "在值1与值2之间");
  for (int col : {5, 6}) {
    // A new column's number and channel are both its column minus one, and its label is that
    // channel's name and unit.
    EXPECT_EQ(grid.Cell(col, kCompositeRowNumber), std::to_string(col - 1));
    EXPECT_EQ(grid.Cell(col, kCompositeRowChannel), std::to_string(col - 1));
    EXPECT_EQ(grid.Cell(col, kCompositeRowLabel), "U" + std::to_string(col - 1) + "kV");
    EXPECT_EQ(grid.Cell(col, kCompositeRowDecimals), "0");
    EXPECT_EQ(grid.Cell(col, kCompositeRowKind), "最新值");
    EXPECT_EQ(grid.Cell(col, kCompositeRowAlarm), "不报警");
    EXPECT_EQ(grid.Cell(col, kCompositeRowValue1), "0");
    EXPECT_EQ(grid.Cell(col, kCompositeRowValue2), "1");
  }
  // Text that is no number leaves the count at 6, 0 shrinks it to one item in 2 columns, and too
  // large a count is held at kCompositeMaxEditorItems.
  EXPECT_EQ(CompositeItemCountExit(grid, "abc", c), 6);
  EXPECT_EQ(CompositeItemCountExit(grid, "0", c), 1);
  EXPECT_EQ(grid.ColCount(), 2);
  EXPECT_EQ(CompositeItemCountExit(grid, "99999999", c), kCompositeMaxEditorItems);
}

TEST(CompositeEditorTest, DoubleClicksCycleAndRestoreTheLabel) {
  const LiveConfig c = Card();
  CompositeDef def;
  DefaultCompositeDef(def, c);
  platform::CellGrid grid;
  FillCompositeGrid(grid, def, c);
  // A double-click moves the kind from 最新值 to the next one and the alarm from 不报警 to 大于值1.
  CompositeGridDoubleClick(grid, 1, kCompositeRowKind, c);
  EXPECT_EQ(grid.Cell(1, kCompositeRowKind), "块内平均值");
  CompositeGridDoubleClick(grid, 1, kCompositeRowAlarm, c);
  EXPECT_EQ(grid.Cell(1, kCompositeRowAlarm), "大于值1");
  grid.EditCell(2, kCompositeRowChannel, "10");
  grid.EditCell(2, kCompositeRowLabel, "mine");
  // Double-clicking the label rebuilds it from the column's channel, here switch input 2, so the
  // typed "mine" is lost.
  CompositeGridDoubleClick(grid, 2, kCompositeRowLabel, c);
  EXPECT_EQ(grid.Cell(2, kCompositeRowLabel), "K2");
  // Double-clicking the first bound also brings the column's channel of -4 up to 0 and relabels
  // the column U0kV.
  grid.EditCell(2, kCompositeRowChannel, "-4");
  CompositeGridDoubleClick(grid, 2, kCompositeRowValue1, c);
  EXPECT_EQ(grid.Cell(2, kCompositeRowChannel), "0");
  EXPECT_EQ(grid.Cell(2, kCompositeRowLabel), "U0kV");
  // Column 0 holds the headings, which a double-click leaves as they are.
  CompositeGridDoubleClick(grid, 0, kCompositeRowKind, c);  // the headings: nothing
  EXPECT_EQ(grid.Cell(0, kCompositeRowKind), "显示方式");
}

TEST(CompositeEditorTest, ATypedChannelNumberSetsUnitAndName) {
  const LiveConfig c = Card();
  CompositeDef def;
  DefaultCompositeDef(def, c);
  platform::CellGrid grid;
  FillCompositeGrid(grid, def, c);
  grid.EditCell(1, kCompositeRowChannel, "10");
  // Typing a switch channel clears the unit and shows that input's name, while text that is no
  // number is read as channel 0, giving U0.
  CompositeGridEdited(grid, 1, kCompositeRowChannel, c);
  EXPECT_EQ(grid.Cell(1, kCompositeRowUnit), "");
  EXPECT_EQ(grid.Cell(1, kCompositeRowChannelName), "K2");
  grid.EditCell(1, kCompositeRowChannel, "x");
  CompositeGridEdited(grid, 1, kCompositeRowChannel, c);
  EXPECT_EQ(grid.Cell(1, kCompositeRowChannelName), "U0");
}

// With no channels at all, channel cells stay empty, a new label stays empty, and a channel reads
// back as 0.
TEST(CompositeEditorTest, ACardWithoutChannelsLeavesChannelCellsEmpty) {
  LiveConfig c;
  c.Analog_Num = 0;
  c.SW_Num = 0;
  CompositeDef def;
  DefaultCompositeDef(def, c);
  platform::CellGrid grid;
  FillCompositeGrid(grid, def, c);
  EXPECT_EQ(grid.Cell(1, kCompositeRowChannel), "");
  EXPECT_EQ(CompositeItemCountExit(grid, "5", c), 5);
  CompositeGridDoubleClick(grid, 5, kCompositeRowLabel, c);
  EXPECT_EQ(grid.Cell(5, kCompositeRowLabel), "");
  CompositeDef back;
  EXPECT_EQ(ReadCompositeGrid(grid, {"5", "2", "30", "7"}, c, back), "");
  EXPECT_EQ(back.Items[4].Channel, 0);
  EXPECT_TRUE(CompositeChannelLines(c).empty());
}

TEST(CompositeEditorTest, ChannelLinesAndCaption) {
  LiveConfig c = Card();
  c.Analog_Num = 2;
  c.SW_Num = 1;
  // Analog channels are listed first, then a blank line, then the switch inputs, numbered on from
  // the analog ones.
  const std::vector<std::string> want = {"0: U0", "1: U1", "", "2: K0"};
  EXPECT_EQ(CompositeChannelLines(c), want);
  // The directory is dropped from the caption only when the file lies inside it; otherwise the
  // full path is shown.
  EXPECT_EQ(CompositeEditorCaption("/opt/q/CompositeDef.CPD", "/opt/q/"), "组合显示配置窗口-CompositeDef.CPD");
  EXPECT_EQ(CompositeEditorCaption("/home/a.cpd", "/opt/q/"), "组合显示配置窗口-/home/a.cpd");
}

}  // namespace
