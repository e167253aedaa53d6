#include <gtest/gtest.h>

#include <QAction>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/RecorderController.h"
#include "common/FiniteFields.h"
#include "mainwindow/FormAbout.h"
#include "mainwindow/FormMain.h"
#include "mainwindow/MainWindowFixture.h"
#include "view/PostedText.h"

namespace {

using namespace quelvar;

class FormMainAutoStart : public test::MainWindowFixture {};

// A fresh start (an empty tree but for the two values) and its first
// housekeeping tick.
struct AutoStartCase {
  const char* label;
  int32_t autoStart;
  int32_t virtualCard;  // -1: never stored
  int32_t runState;
  const char* statusText;  // posted by the tick, empty when nothing is
  bool splashShown;
};

TEST_F(FormMainAutoStart, TheFirstHousekeepingTickStartsRecordingOrSaysWhyNot) {
  const AutoStartCase cases[] = {
      {"virtual card", 1, 1, kRunRecording, "记录示波器开始工作!", false},
      {"neither driver nor virtual card", 1, 0, kRunIdle, "未安装AD板驱动程序!", false},
      // A first start once refused for want of a driver although the AD card
      // dialog showed the virtual card chosen.
      {"no driver, the card never chosen", 1, -1, kRunRecording, "记录示波器开始工作!", false},
      {"no automatic start", 0, 1, kRunIdle, "", true},
  };
  for (const AutoStartCase& c : cases) {
    SCOPED_TRACE(c.label);
    AppState own;
    platform::MemoryRegistry tree;
    tree.WriteInt32("\\SOFTWARE\\QuelvarTorque\\Quelvar", "AutoStart", c.autoStart);
    if (c.virtualCard >= 0) tree.WriteInt32("\\SOFTWARE\\QuelvarTorque\\ADCard", "SimulateAD", c.virtualCard);
    auto form = std::make_unique<TFormMain>(own, MainWindowServices{tree, ui, screenSaver});
    // The virtual card's clock stands still: a tick makes one block, whatever the load.
    form->Recorder().SetMonotonicClock([] { return int64_t{0}; });
    form->SetRemoteControlPort(0);
    form->SetStationStreamPort(0);
    TFormAbout about(own, tree);
    form->SetAboutBox(&about);
    ASSERT_TRUE(about.isVisible());  // the splash
    ASSERT_EQ(own.RunState, kRunIdle);

    form->Timer2Timer();  // the first tick runs the deferred start-up

    EXPECT_EQ(own.startup.StartupPending, 0);
    EXPECT_EQ(own.RunState, c.runState);
    EXPECT_EQ(form->menuStartQuelvar->isChecked(), c.runState == kRunRecording);
    EXPECT_EQ(form->PostedStatusText(), c.statusText);
    EXPECT_EQ(about.isVisible(), c.splashShown);
    // A refused start is not logged as a run.
    EXPECT_EQ(form->RunLogText().find("启动记录示波器于:") != std::string::npos, c.runState == kRunRecording);
    form.reset();  // stops a running recorder
    EXPECT_EQ(own.RunState, kRunIdle);
  }
}

// A bench PC that records from power-on: the settings' refusals were posted
// at start and replaced by the start's text 0.2 s later, so they stood in the
// run log only. They are held five seconds (fifty interface ticks), also
// under AutoStart, and the start's text, naming what the refusals kept out
// of the run, comes after them.
// Settings whose load refuses two values, each of which leaves an
// algorithm out of every run.
void WriteTwoRefusedValues(platform::MemoryRegistry& tree, int32_t autoStart) {
  const std::string app = "\\SOFTWARE\\QuelvarTorque";
  tree.WriteInt32(app + "\\Quelvar", "AutoStart", autoStart);
  tree.WriteInt32(app + "\\ADCard", "SimulateAD", 1);
  tree.WriteDouble(app + "\\ADCard\\Group", "ChnCoeB2", std::numeric_limits<double>::quiet_NaN());
  const std::string algorithms = app + "\\Algorithm";
  tree.WriteInt32(algorithms, "Algorithm_Num", 2);
  tree.WriteInt32(algorithms, "Type0", 1);  // a peak on channel 2
  tree.WriteInt32(algorithms, "UsedChn0", 1);
  tree.WriteInt32(algorithms, "Channel0_0", 2);
  tree.WriteInt32(algorithms, "SetPointNum0", 1);
  tree.WriteDouble(algorithms, "SetPoint0_0", 100.0);
  tree.WriteInt32(algorithms, "Type1", 5);  // an over-current on channel 0
  tree.WriteInt32(algorithms, "UsedChn1", 1);
  tree.WriteInt32(algorithms, "SetPointNum1", 1);
  tree.WriteDouble(algorithms, "SetPoint1_0", std::numeric_limits<double>::infinity());
}

const std::string kLeftOutWarning =
    "记录示波器开始工作!  警告：未投入启动算法0(通道2系数B未读入)、1(" + AlgorithmSetPointName(1, 5, 0) + "未读入)";

TEST_F(FormMainAutoStart, RefusalsAtStartAreHeldFiveSecondsThenTheStartSaysWhatWasLeftOut_MendedRefusalUnseen) {
  for (const int32_t autoStart : {1, 0}) {
    SCOPED_TRACE(autoStart);
    AppState own;
    platform::MemoryRegistry tree;
    WriteTwoRefusedValues(tree, autoStart);
    auto form = std::make_unique<TFormMain>(own, MainWindowServices{tree, ui, screenSaver});
    // The virtual card's clock stands still: a tick makes one block, whatever the load.
    form->Recorder().SetMonotonicClock([] { return int64_t{0}; });
    form->SetRemoteControlPort(0);
    form->SetStationStreamPort(0);
    const std::string refusals = form->PostedStatusText();
    const std::string setPoint = AlgorithmSetPointName(1, 5, 0);
    EXPECT_EQ(refusals.rfind("警告：通道2系数B: 'nan' ", 0), 0u) << refusals;
    EXPECT_NE(refusals.find(setPoint + ": 'inf' "), std::string::npos) << refusals;

    form->Timer2Timer();  // the first tick shows them and runs the deferred start-up
    ASSERT_EQ(own.RunState, autoStart == 1 ? kRunRecording : kRunIdle);
    for (int tick = 1; tick < PostedText::kMessageHoldTicks; ++tick) {
      EXPECT_EQ(form->StatusPanelText(5), refusals) << tick;
      form->Timer2Timer();
    }
    EXPECT_EQ(form->StatusPanelText(5), refusals);
    form->Timer2Timer();  // five seconds after they were shown
    if (autoStart == 1) {
      const std::string started = form->StatusPanelText(5);
      EXPECT_EQ(started.rfind(kLeftOutWarning, 0), 0u) << started;
      const std::string log = form->RunLogText();
      EXPECT_NE(log.find("启动算法0: 设置中的通道2系数B未读入"), std::string::npos);
      EXPECT_NE(log.find("启动算法1: 设置中的" + setPoint + "未读入"), std::string::npos);
    } else {
      EXPECT_EQ(form->StatusPanelText(5), refusals);  // nothing waited behind them
    }
    form.reset();
    EXPECT_EQ(own.RunState, kRunIdle);
  }
}

// Mended: a record completed within the refusals' hold (an algorithm left in
// the run records at once) posted "显示历史数据:", which replaced the start's
// warning of what it left out before it was ever shown. The warning follows
// the refusals and is held in its turn; the record's notice comes after it,
// and none of the start's passing texts ("初始化AD板...") shows on the way.
TEST_F(FormMainAutoStart, MendedTheStartsLeftOutWarningIsNotReplacedByARecordCompletedWithinTheRefusalsHold) {
  WriteTwoRefusedValues(registry, 1);
  auto form = NewMainWindow();
  const std::string refusals = form->PostedStatusText();
  form->Timer2Timer();  // shows them and starts the run
  ASSERT_EQ(state.RunState, kRunRecording);
  std::vector<std::string> shown{form->StatusPanelText(5)};
  const auto tick = [&] {
    form->Timer2Timer();
    if (form->StatusPanelText(5) != shown.back()) shown.push_back(form->StatusPanelText(5));
  };
  // Records complete while the refusals are read (the manual trigger stands
  // for an algorithm that trips at once).
  for (int i = 1; i < PostedText::kMessageHoldTicks; ++i) {
    if (i % 10 == 1) {
      form->menuTriggerFaultClick();
      for (int block = 0; block < 12; ++block) form->TimerOscilTimer();
      form->JoinRecordWriters();
    }
    tick();
  }
  ASSERT_EQ(state.history.Valid, 1);
  EXPECT_EQ(shown, std::vector<std::string>{refusals});
  for (int i = 0; i < 2 * PostedText::kMessageHoldTicks; ++i) tick();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1].rfind(kLeftOutWarning, 0), 0u) << shown[1];
  EXPECT_EQ(shown[2].rfind("显示历史数据:", 0), 0u) << shown[2];
  form->menuStartQuelvarClick();
}

}  // namespace
