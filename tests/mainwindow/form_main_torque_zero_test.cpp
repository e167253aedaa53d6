// The main window's torque-zero tool button.
#include <gtest/gtest.h>

#include <QAction>

#include "mainwindow/FormMain.h"
#include "mainwindow/MainWindowFixture.h"
#include "units/EngineeringUnits.h"
#include "view/PostedText.h"

namespace {

using namespace quelvar;

class FormMainTorqueZero : public test::MainWindowFixture {
 protected:
  // A latest block of 2 rows of the default 4 words, channel 1 a torque channel.
  void AcquiredBlock(int32_t dataSourceMode) {
    state.config.NumSamp = 2;
    state.config.Analog_Num = 4;
    state.layout.NumChn = 4;
    state.layout.MultiFreqTable.fill(1);
    state.config.AnalogChannelTable[1].ChnIDDC = kChannelTorque2;
    state.config.AnalogChannelTable[1].ChnCoeA = 5.0f;
    state.acq.BlockWithPrefix = {0, 9, 3000, 3100, 3200, 3300, 3400, 3500, 3600, 3700};
    state.acq.CurrentBlockOffset = 1;
    state.display.DataSourceMode = dataSourceMode;
  }
};

TEST_F(FormMainTorqueZero, ButtonZeroesTheTorqueChannelAndPostsTheOutcome) {
  auto form = NewMainWindow();
  AcquiredBlock(1);
  form->ToolButtonTorqueZero->trigger();
  EXPECT_EQ(form->PostedStatusText(), "提示：扭矩置0成功!");
  const LiveConfig& c = state.config;
  const double mean = (RawToEngineering(c, state.torque, c.AnalogChannelTable[1], 3100) +
                       RawToEngineering(c, state.torque, c.AnalogChannelTable[1], 3500)) /
                      2;
  EXPECT_NEAR(mean, 0.0, 1e-6);
  EXPECT_EQ(form->ToolButtonTorqueZero->toolTip().toStdString(), "扭矩传感器置0");
}

TEST_F(FormMainTorqueZero, StoredDataOnDisplayOnlyWarns) {
  auto form = NewMainWindow();
  AcquiredBlock(0);
  form->ToolButtonTorqueZeroClick();
  EXPECT_EQ(form->PostedStatusText(), "警告：无采集结果。扭矩置0无法完成!");
  EXPECT_EQ(state.config.AnalogChannelTable[1].ChnCoeA, 5.0f);
}

// Mended: a torque channel's B refused at load gave a zero worked out from
// its stand-in, stored as the user's A. Refused, named; A and the channel's
// refusals stay. A configuration lent by a station has no refusals of ours.
TEST_F(FormMainTorqueZero, MendedAZeroFromAStandInCoefficientIsRefusedByName) {
  auto form = NewMainWindow();
  AcquiredBlock(1);
  state.refused.Channel[1] = kRefusedCoeA | kRefusedCoeB;
  form->ToolButtonTorqueZero->trigger();
  EXPECT_EQ(form->PostedStatusText(), "警告：通道1系数B不是有效的数值，未读入，扭矩置0无法完成!");
  EXPECT_EQ(state.config.AnalogChannelTable[1].ChnCoeA, 5.0f);
  EXPECT_EQ(state.refused.Channel[1], kRefusedCoeA | kRefusedCoeB);

  state.configInForce.TempConfigActive = 1;
  form->ToolButtonTorqueZero->trigger();
  EXPECT_EQ(form->PostedStatusText(), "提示：扭矩置0成功!");
  EXPECT_NE(state.config.AnalogChannelTable[1].ChnCoeA, 5.0f);
  EXPECT_EQ(state.refused.Channel[1], kRefusedCoeA | kRefusedCoeB);  // the own configuration's, kept
  state.configInForce.TempConfigActive = 0;
}

// Mended: refused while records followed each other, the refusal was
// replaced within the tick by the next record's "显示历史数据:" and never
// seen. It is held for five seconds; the record's notice comes after it.
TEST_F(FormMainTorqueZero, MendedARefusalStaysReadableWhileRecordsFollowEachOther) {
  auto form = NewMainWindow();
  AcquiredBlock(0);
  const std::string refusal = "警告：无采集结果。扭矩置0无法完成!";
  form->ToolButtonTorqueZeroClick();
  // The records completed meanwhile, each shown as history.
  for (int tick = 0; tick < PostedText::kMessageHoldTicks; ++tick) {
    form->PostNoticeText("显示历史数据:" + std::to_string(tick));
    form->PostReadoutText("SeqNo=" + std::to_string(tick), true);
    form->Timer2Timer();
    ASSERT_EQ(form->StatusPanelText(5), refusal) << "tick " << tick;
  }
  form->Timer2Timer();
  EXPECT_EQ(form->StatusPanelText(5), "显示历史数据:" + std::to_string(PostedText::kMessageHoldTicks - 1));
}

}  // namespace
