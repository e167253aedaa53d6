/*
 * Tests the two grids of the current channel properties dialog. CurrentAnalogCells and
 * CurrentSwitchCells lay out a heading column followed by one column per listed channel.
 * StoreCurrentAnalogCells reads an edited analog grid back into a LiveConfig and returns a refusal
 * message or nullopt. CurrentSwitchCellsRefusal checks the switch grid before
 * StoreCurrentSwitchCells writes it. A CurrentChannelList gives the count of analog entries, the
 * count of switch entries, and then the analog indices followed by the switch entries, which are
 * offset by Analog_Num, so 8 + 3 is switch input 3.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "common/ChannelVocabularies.h"
#include "common/DialogNumbers.h"
#include "setup/CurrentChannelProperties.h"
#include "setup/channel_tables_support.h"

namespace {

using namespace quelvar;

// The fixture's 8 analog channels, 16 switch inputs, 3 pages and zero code of 2048 set the clamps
// and fallbacks that the cases expect.
class CurrentChannelProperties : public ::testing::Test {
 protected:
  LiveConfig config;
  void SetUp() override {
    config.Analog_Num = 8;
    config.SW_Num = 16;
    config.TotalPages = 3;
    config.VZero = 2048.0f;
  }
  // One analog channel, column 1 of the grid.
  platform::CellGrid AnalogGridOf(int32_t channel) { return CurrentAnalogCells({1, 0, {channel}}, config); }
  // Edits one row of channel 2's column and stores it into a copy of config, expecting no refusal.
  // The fixture's config is untouched, so the cases cannot leak into one another.
  AnalogChannel StoredAfter(int row, const std::string& text) {
    const CurrentChannelList list{1, 0, {2}};
    platform::CellGrid cells = CurrentAnalogCells(list, config);
    cells.EditCell(1, row, text);
    LiveConfig c = config;
    EXPECT_EQ(StoreCurrentAnalogCells(cells, list, c), std::nullopt);
    return c.AnalogChannelTable[2];
  }
};

// The value is held to 0..count-1. A count of 0 or below gives 0 rather than -1, so 4 of 0 is 0.
TEST(ClampToCount, NeverGivesANegativeIndex) {
  struct Case {
    int32_t value, count, expected;
  };
  for (const Case& k : {Case{5, 3, 2}, Case{-1, 3, 0}, Case{1, 3, 1}, Case{4, 0, 0}, Case{-2, 0, 0}, Case{0, 1, 0}}) {
    EXPECT_EQ(ClampToCount(k.value, k.count), k.expected) << k.value << " of " << k.count;
  }
}

// An analog index of 99, beyond the 8 channels, shows as the last channel, 7. A switch entry of 2,
// below Analog_Num, shows as switch input 0.
TEST_F(CurrentChannelProperties, TheGridsShowTheDrawnChannels) {
  AnalogChannel& a = config.AnalogChannelTable[5];
  a.ChnName = "主轴";
  a.ChnUnits = "Nm";
  a.ChnIDDC = 10;
  a.ChnCoeA = 0.25f;
  a.ChnCoeB = 1234.5678f;
  a.ChnPreAmp = 2.0f;
  a.ChnDigiPoint = 3;
  a.ChnPageNo = 1;
  a.ChnAxialZero = 1000;
  a.ChnYWeight = 150;
  config.SwitchChannelTable[3].SWName = "K3";
  config.SwitchChannelTable[3].SWPageNo = 2;
  config.SwitchChannelTable[3].SWYWeight = 70;
  const CurrentChannelList list{2, 2, {5, 99, 8 + 3, 2}};
  const platform::CellGrid analog = CurrentAnalogCells(list, config);
  ASSERT_EQ(analog.ColCount(), 3);
  ASSERT_EQ(analog.RowCount(), kCurAnalogRows);
  EXPECT_EQ(analog.Cell(0, kCurRowCoeA), "系数A");
  EXPECT_EQ(analog.Cell(0, kCurRowYWeight), "高度份额");
  // B needs an eighth digit to read back as the stored float (1234.5677490...).
  const std::vector<std::string> shown = {"5", "主轴", "Nm", ChannelTypeText(10), "0.25", "1234.5677", "2", "3",
                                          "1", "1000", "150"};
  for (int row = 0; row < kCurAnalogRows; ++row) EXPECT_EQ(analog.Cell(1, row), shown[row]) << row;
  EXPECT_EQ(analog.Cell(2, kCurRowChannel), "7");  // beyond the card: the last channel

  const platform::CellGrid sw = CurrentSwitchCells(list, config);
  ASSERT_EQ(sw.ColCount(), 3);
  EXPECT_EQ(sw.Cell(0, kCurSwRowPage), "所属页");
  EXPECT_EQ(sw.Cell(1, kCurSwRowChannel), "3");
  EXPECT_EQ(sw.Cell(1, kCurSwRowName), "K3");
  EXPECT_EQ(sw.Cell(1, kCurSwRowPage), "2");
  EXPECT_EQ(sw.Cell(1, kCurSwRowYWeight), "70");
  // A switch entry below Analog_Num is switch input 0.
  EXPECT_EQ(sw.Cell(2, kCurSwRowChannel), "0");
}

// With no inputs at all, both index lookups give 0 instead of -1. With no pages, a typed page of 4
// is held to 0.
TEST_F(CurrentChannelProperties, WithoutSwitchInputsTheIndexIsZeroNotMinusOne) {
  config.SW_Num = 0;
  config.Analog_Num = 0;
  const CurrentChannelList list{1, 1, {3, 12}};
  EXPECT_EQ(CurrentAnalogChannel(list, 0, config), 0);
  EXPECT_EQ(CurrentSwitchInput(list, 0, config), 0);
  config.TotalPages = 0;
  platform::CellGrid sw = CurrentSwitchCells(list, config);
  sw.EditCell(1, kCurSwRowPage, "4");
  StoreCurrentSwitchCells(sw, list, config);
  EXPECT_EQ(config.SwitchChannelTable[0].SWPageNo, 0);
}

// The gain falls back to 1 unless it is positive. Decimals are held to 0..20. The page is held to
// 0..TotalPages-1, so 7 becomes 2. An axial zero outside 0..65535 takes the zero code, 2048. The
// share is held to 5..2000. An unknown type text gives type 0. A 20-character name is cut to its
// first 19 characters.
TEST_F(CurrentChannelProperties, OkReadsEachRowWithItsFallbackAndLimits) {
  struct Case {
    int row;
    const char* text;
    void (*check)(const AnalogChannel&);
  };
  const Case cases[] = {
      {kCurRowCoeA, "0.25", [](const AnalogChannel& a) { EXPECT_EQ(a.ChnCoeA, 0.25f); }},
      {kCurRowCoeA, "-1E-7", [](const AnalogChannel& a) { EXPECT_EQ(a.ChnCoeA, -1e-7f); }},
      {kCurRowCoeB, "1.5", [](const AnalogChannel& a) { EXPECT_EQ(a.ChnCoeB, 1.5f); }},
      {kCurRowPreAmp, "-3", [](const AnalogChannel& a) { EXPECT_EQ(a.ChnPreAmp, 1.0f); }},
      {kCurRowPreAmp, "0", [](const AnalogChannel& a) { EXPECT_EQ(a.ChnPreAmp, 1.0f); }},
      {kCurRowPreAmp, "2.5", [](const AnalogChannel& a) { EXPECT_EQ(a.ChnPreAmp, 2.5f); }},
      {kCurRowDigits, "15", [](const AnalogChannel& a) { EXPECT_EQ(a.ChnDigiPoint, 15); }},
      {kCurRowDigits, "21", [](const AnalogChannel& a) { EXPECT_EQ(a.ChnDigiPoint, 20); }},
      {kCurRowDigits, "-1", [](const AnalogChannel& a) { EXPECT_EQ(a.ChnDigiPoint, 0); }},
      {kCurRowPage, "7", [](const AnalogChannel& a) { EXPECT_EQ(a.ChnPageNo, 2); }},
      {kCurRowPage, "-2", [](const AnalogChannel& a) { EXPECT_EQ(a.ChnPageNo, 0); }},
      {kCurRowAxialZero, "65535", [](const AnalogChannel& a) { EXPECT_EQ(a.ChnAxialZero, 65535); }},
      {kCurRowAxialZero, "65536", [](const AnalogChannel& a) { EXPECT_EQ(a.ChnAxialZero, 2048); }},
      {kCurRowAxialZero, "-1", [](const AnalogChannel& a) { EXPECT_EQ(a.ChnAxialZero, 2048); }},
      {kCurRowYWeight, "4", [](const AnalogChannel& a) { EXPECT_EQ(a.ChnYWeight, 5); }},
      {kCurRowYWeight, "3000", [](const AnalogChannel& a) { EXPECT_EQ(a.ChnYWeight, 2000); }},
      {kCurRowType, "no such type", [](const AnalogChannel& a) { EXPECT_EQ(a.ChnIDDC, 0); }},
      {kCurRowName, "一二三四五六七八九十一二三四五六七八九十",
       [](const AnalogChannel& a) { EXPECT_EQ(a.ChnName, "一二三四五六七八九十一二三四五六七八九"); }},
  };
  for (const Case& k : cases) {
    // The cases share one loop, so each failure is labelled with its row and text.
    SCOPED_TRACE(std::to_string(k.row) + " <- " + k.text);
    k.check(StoredAfter(k.row, k.text));
  }
}

// The switch page 9 is held to 2 and the share 3 is raised to 5. MultiFreq and ChnGroupNo have no
// row in the grid, so storing the unedited analog grid must leave them as they were.
TEST_F(CurrentChannelProperties, OkStoresSwitchRowsAndLeavesOtherFieldsAlone) {
  config.AnalogChannelTable[1].MultiFreq = 4;
  config.AnalogChannelTable[1].ChnGroupNo = 2;
  const CurrentChannelList list{1, 1, {1, 8 + 6}};
  platform::CellGrid analog = CurrentAnalogCells(list, config);
  platform::CellGrid sw = CurrentSwitchCells(list, config);
  sw.EditCell(1, kCurSwRowName, "阀门");
  sw.EditCell(1, kCurSwRowPage, "9");
  sw.EditCell(1, kCurSwRowYWeight, "3");
  StoreCurrentAnalogCells(analog, list, config);
  ASSERT_EQ(CurrentSwitchCellsRefusal(sw, list, config), std::nullopt);
  StoreCurrentSwitchCells(sw, list, config);
  EXPECT_EQ(config.SwitchChannelTable[6].SWName, "阀门");
  EXPECT_EQ(config.SwitchChannelTable[6].SWPageNo, 2);
  EXPECT_EQ(config.SwitchChannelTable[6].SWYWeight, 5);
  EXPECT_EQ(config.AnalogChannelTable[1].MultiFreq, 4);
  EXPECT_EQ(config.AnalogChannelTable[1].ChnGroupNo, 2);
}

// Compares bit patterns, so -0.0 and 0.0 count as different, which EXPECT_EQ on floats would not
// see.
uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

// OK over cells nobody touched used to round A, B and the gain to 7 digits,
// and to pull out-of-range stored values into the dialog's limits.
TEST_F(CurrentChannelProperties, OkKeepsUntouchedValuesBitForBit) {
  const struct {
    float coeA, coeB, preAmp;
    const char* shownA;  // the text A is shown with: short, and read back exactly
  } cases[] = {
      {1e-7f, 4e-5f, 0.004f, "1E-7"},           {0.004f, 123456.789f, 1e-7f, "0.004"},
      {123456.789f, -0.0f, -2.0f, "123456.79"}, {-3.3333333f, 0.0f, 0.0f, "-3.3333333"},
      {0.1f, 16777217.0f, 3.4e38f, "0.1"},      {-0.0f, 1.0f, std::numeric_limits<float>::infinity(), "0"},
  };
  // Each case puts values that the dialog's limits would change into every limited field. Storing
  // the grid untouched, or with only the name edited, must keep every one of them, and A, B and
  // the gain bit for bit.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shownA);
    AnalogChannel& stored = config.AnalogChannelTable[2];
    stored.ChnCoeA = c.coeA;
    stored.ChnCoeB = c.coeB;
    stored.ChnPreAmp = c.preAmp;
    stored.ChnIDDC = 999;      // no type the dialog knows
    stored.ChnDigiPoint = 25;  // beyond the dialog's 0..20
    stored.ChnPageNo = 9;      // beyond TotalPages
    stored.ChnAxialZero = -5;  // outside 0..65535
    stored.ChnYWeight = 1;     // below 5
    config.SwitchChannelTable[1].SWPageNo = -4;
    config.SwitchChannelTable[1].SWYWeight = 9000;
    const CurrentChannelList list{1, 1, {2, 8 + 1}};
    platform::CellGrid analog = CurrentAnalogCells(list, config);
    platform::CellGrid sw = CurrentSwitchCells(list, config);
    EXPECT_EQ(analog.Cell(1, kCurRowCoeA), c.shownA);
    for (const auto& [row, value] :
         {std::pair{kCurRowCoeA, c.coeA}, std::pair{kCurRowCoeB, c.coeB}, std::pair{kCurRowPreAmp, c.preAmp}}) {
      // Infinity has no text that reads back, so only finite values get the round-trip check. The
      // bit checks below still cover infinity.
      if (!std::isfinite(value)) continue;
      // Typing the shown text again gives the stored value.
      const std::optional<double> read = ParseDialogReal(analog.Cell(1, row));
      ASSERT_TRUE(read) << analog.Cell(1, row);
      EXPECT_EQ(static_cast<float>(*read), value) << analog.Cell(1, row);
    }
    // Untouched, and with only the name of the same channel changed.
    for (bool nameEdited : {false, true}) {
      // A fresh copy for each pass keeps the two passes from seeing each other's stores.
      LiveConfig after = config;
      platform::CellGrid cells = analog;
      if (nameEdited) cells.EditCell(1, kCurRowName, "新名");
      ASSERT_EQ(StoreCurrentAnalogCells(cells, list, after), std::nullopt);
      StoreCurrentSwitchCells(sw, list, after);
      const AnalogChannel& a = after.AnalogChannelTable[2];
      EXPECT_EQ(Bits(a.ChnCoeA), Bits(c.coeA));
      EXPECT_EQ(Bits(a.ChnCoeB), Bits(c.coeB));
      EXPECT_EQ(Bits(a.ChnPreAmp), Bits(c.preAmp));
      EXPECT_EQ(a.ChnIDDC, 999);
      EXPECT_EQ(a.ChnDigiPoint, 25);
      EXPECT_EQ(a.ChnPageNo, 9);
      EXPECT_EQ(a.ChnAxialZero, -5);
      EXPECT_EQ(a.ChnYWeight, 1);
      EXPECT_EQ(a.ChnName, nameEdited ? "新名" : stored.ChnName);
      EXPECT_EQ(after.SwitchChannelTable[1].SWPageNo, -4);
      EXPECT_EQ(after.SwitchChannelTable[1].SWYWeight, 9000);
    }
  }
}

// The other number cells once took a default for text that is no number
// (a gain of 1, 0 decimals, the zero code, a share of 100 or 50).
TEST_F(CurrentChannelProperties, MendedANumberCellThatIsNoNumberIsRefusedByName) {
  // Two analog channels, 2 and 5, and switch input 3. The messages name the channel and the
  // field's caption.
  const CurrentChannelList list{2, 1, {2, 5, 8 + 3}};
  const struct {
    bool analog;
    int row;
    const char* text;
    std::string message;
  } cases[] = {
      {true, kCurRowPreAmp, "x", FieldNotANumberMessage("通道5显示放大", "x")},
      {true, kCurRowDigits, "a", FieldNotAnIntegerMessage("通道5小数位数", "a")},
      {true, kCurRowAxialZero, "1.5", FieldNotAnIntegerMessage("通道5坐标0的值", "1.5")},
      {true, kCurRowYWeight, "", FieldNotAnIntegerMessage("通道5高度份额", "")},
      {true, kCurRowPage, "页", FieldNotAnIntegerMessage("通道5所属页", "页")},
      {false, kCurSwRowPage, "1.0", FieldNotAnIntegerMessage("开关量通道3所属页", "1.0")},
      {false, kCurSwRowYWeight, "z", FieldNotAnIntegerMessage("开关量通道3高度份额", "z")},
      // Texts GBK cannot hold were stored as "m?".
      {true, kCurRowUnits, "m²", "通道5单位: 'm²' 中的字符 '²' 不能保存（GBK 字符集中没有）"},
      {true, kCurRowName, "A³", "通道5名称: 'A³' 中的字符 '³' 不能保存（GBK 字符集中没有）"},
      {false, kCurSwRowName, "阀²", "开关量通道3名称: '阀²' 中的字符 '²' 不能保存（GBK 字符集中没有）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    platform::CellGrid analog = CurrentAnalogCells(list, config);
    platform::CellGrid sw = CurrentSwitchCells(list, config);
    (c.analog ? analog : sw).EditCell(2 - (c.analog ? 0 : 1), c.row, c.text);
    LiveConfig after = config;
    if (c.analog) {
      EXPECT_EQ(StoreCurrentAnalogCells(analog, list, after), c.message);
    } else {
      EXPECT_EQ(CurrentSwitchCellsRefusal(sw, list, after), c.message);
    }
    // A refused store must leave every channel setting exactly as it was.
    testing_support::ExpectSameChannelSettings(after, config);
  }
}

// A coefficient that is no number used to become A 0 or B 1 without a word.
TEST_F(CurrentChannelProperties, ACoefficientThatIsNoNumberIsRefusedByNameAndNothingIsStored) {
  const struct {
    int col, row;
    const char* text;
    const char* field;
  } cases[] = {
      {2, kCurRowCoeA, "x", "通道5系数A"},
      {2, kCurRowCoeB, "", "通道5系数B"},
      {1, kCurRowCoeB, "1,5", "通道2系数B"},
      {2, kCurRowCoeA, "1e39", "通道5系数A"},  // beyond a float
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const CurrentChannelList list{2, 0, {2, 5}};
    platform::CellGrid cells = CurrentAnalogCells(list, config);
    // Valid edits in both columns, which must not go in either.
    cells.EditCell(1, kCurRowName, "改");
    cells.EditCell(1, kCurRowCoeA, "7");
    cells.EditCell(2, kCurRowYWeight, "300");
    cells.EditCell(c.col, c.row, c.text);
    LiveConfig after = config;
    // Coefficients are refused with the not-a-number message, even though the bad cell comes after
    // valid edits in column 1.
    EXPECT_EQ(StoreCurrentAnalogCells(cells, list, after), FieldNotANumberMessage(c.field, c.text));
    for (int channel : {2, 5}) {
      const AnalogChannel& before = config.AnalogChannelTable[static_cast<size_t>(channel)];
      const AnalogChannel& now = after.AnalogChannelTable[static_cast<size_t>(channel)];
      EXPECT_EQ(now.ChnName, before.ChnName);
      EXPECT_EQ(Bits(now.ChnCoeA), Bits(before.ChnCoeA));
      EXPECT_EQ(Bits(now.ChnCoeB), Bits(before.ChnCoeB));
      EXPECT_EQ(now.ChnYWeight, before.ChnYWeight);
    }
  }
}

// A double-click on the type row moves to the next type text. On the axial-zero row it writes the
// zero code without its fraction, so 2047.9 becomes "2047". On the share row it writes 100. Any
// other cell, including the heading column, is left alone.
TEST_F(CurrentChannelProperties, ADoubleClickCyclesTheTypeAndResetsZeroAndShare) {
  platform::CellGrid cells = AnalogGridOf(0);
  const std::string type = cells.Cell(1, kCurRowType);
  CurrentAnalogDoubleClick(cells, 1, kCurRowType, 2047.9f);
  EXPECT_EQ(cells.Cell(1, kCurRowType), NextChannelTypeText(type));
  CurrentAnalogDoubleClick(cells, 1, kCurRowAxialZero, 2047.9f);
  EXPECT_EQ(cells.Cell(1, kCurRowAxialZero), "2047");
  cells.EditCell(1, kCurRowYWeight, "300");
  CurrentAnalogDoubleClick(cells, 1, kCurRowYWeight, 2047.9f);
  EXPECT_EQ(cells.Cell(1, kCurRowYWeight), "100");
  // The heading column and other rows stay.
  CurrentAnalogDoubleClick(cells, 0, kCurRowType, 2047.9f);
  EXPECT_EQ(cells.Cell(0, kCurRowType), "类型");
  cells.EditCell(1, kCurRowCoeA, "3");
  CurrentAnalogDoubleClick(cells, 1, kCurRowCoeA, 2047.9f);
  EXPECT_EQ(cells.Cell(1, kCurRowCoeA), "3");
}

}  // namespace
