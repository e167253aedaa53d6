// What the live-display switch shows after each path that sets it: the menu
// and its tool button, a recorder start with or without armed triggering,
// the oscilloscope's start and stop, a finished record and the close of
// continuous saving.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <string>

#include "mainwindow/FormMain.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/ScriptedUiHost.h"

namespace {

using namespace quelvar;

// The switch's face: its check marks, caption, hint, status panel and title.
struct Face {
  bool on = false;
  std::string title;  // after the configured window title

  static Face Of(TFormMain& form, const std::string& winTitle) {
    Face f;
    f.on = form.menuMonitor->isChecked();
    const std::string title = form.windowTitle().toStdString();
    f.title = title.rfind(winTitle, 0) == 0 ? title.substr(winTitle.size()) : title;
    // The menu item, its button and the texts always agree.
    const std::string caption = f.on ? "实时监控波形" : "实时波形隐藏";
    EXPECT_EQ(form.ToolButtonMonitor->isChecked(), f.on);
    // Until the switch is first set, the item keeps the caption it was made with.
    const std::string item = form.menuMonitor->text().toStdString();
    EXPECT_TRUE(item == caption || (f.on && item == "实时监控波形(&M)")) << item;
    EXPECT_EQ(form.ToolButtonMonitor->toolTip().toStdString(), caption);
    EXPECT_EQ(form.StatusPanelText(2), f.on ? "实时" : (f.title.rfind("--历史数据:", 0) == 0 ? "历史" : "无"));
    return f;
  }
};

class FormMainLiveDisplay : public test::MainWindowFixture {
 protected:
  std::unique_ptr<TFormMain> Started() {
    auto form = NewMainWindow();
    form->Timer2Timer();  // the deferred start-up
    state.config.SimulateAD = 1;
    state.config.SavePath = dir.string();
    return form;
  }
  static void SetLiveDisplay(TFormMain& form, bool on) {
    if (form.menuMonitor->isChecked() != on) form.menuMonitor->trigger();
    ASSERT_EQ(form.menuMonitor->isChecked(), on);
  }
  // Arms the switch start flag of one switch input.
  void ArmSwitchTrigger() {
    state.config.SW_Num = 3;
    state.config.IDStartBin = 1;
    state.config.SwitchChannelTable[2].SWStartID = 1;
  }
};

TEST_F(FormMainLiveDisplay, RecorderStartTurnsItOnUnlessTriggeringIsArmedWhichFlipsIt) {
  struct Case {
    const char* what;
    bool armed;
    bool before;
    bool after;
  } cases[] = {
      {"not armed, on", false, true, true},
      {"not armed, off", false, false, true},
      {"armed, on", true, true, false},
      {"armed, off", true, false, true},
  };
  for (const Case& c : cases) {
    auto form = Started();
    if (c.armed) ArmSwitchTrigger();
    SetLiveDisplay(*form, c.before);
    form->menuSelectFault->setChecked(true);
    form->menuStartQuelvarClick();
    ASSERT_EQ(state.RunState, kRunRecording) << c.what;
    ASSERT_EQ(state.acq.AutoTriggerActive, c.armed ? 1 : 0) << c.what;
    const Face f = Face::Of(*form, state.config.WinTitle);
    EXPECT_EQ(f.on, c.after) << c.what;
    EXPECT_EQ(f.title, c.after ? "--实时波形" : "--无显示") << c.what;
    EXPECT_FALSE(form->menuSelectFault->isChecked()) << c.what;
    const DisplayDescriptor& d = state.display;
    if (c.after) {
      // Pointed at the whole ring while the run was still being started.
      EXPECT_EQ(state.history.Comment, "实时波形") << c.what;
      EXPECT_EQ(d.SelectFault, 0) << c.what;
      EXPECT_EQ(d.DispValid, 1) << c.what;
      EXPECT_EQ(d.DispData, state.acq.RingBuffer.data()) << c.what;
      EXPECT_EQ(d.DispBlocks, state.config.MaxBlock) << c.what;
      EXPECT_EQ(d.DispFirstBlock, 0) << c.what;
      EXPECT_EQ(d.DispTriggerBlock, state.record.ViewBlock) << c.what;
      EXPECT_TRUE(form->Label_Mark1->isHidden()) << c.what;
    } else {
      EXPECT_EQ(d.DispValid, 0) << c.what;
    }
    form->menuStartQuelvarClick();
    ASSERT_EQ(state.RunState, kRunIdle) << c.what;
    EXPECT_EQ(Face::Of(*form, state.config.WinTitle).on, c.after) << c.what;
  }
}

TEST_F(FormMainLiveDisplay, TheMenuWhileRecordingPointsAtTheRingOrAway) {
  auto form = Started();
  state.config.MaxBlock = 5;
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  for (int i = 0; i < 2; ++i) form->TimerOscilTimer();
  form->menuMonitor->trigger();
  Face f = Face::Of(*form, state.config.WinTitle);
  EXPECT_FALSE(f.on);
  EXPECT_EQ(f.title, "--无显示");
  EXPECT_EQ(state.display.DispValid, 0);

  state.history.Comment = "x";
  state.display.DispCompressRatio = 99;
  form->ToolButtonMonitor->trigger();
  f = Face::Of(*form, state.config.WinTitle);
  EXPECT_TRUE(f.on);
  EXPECT_EQ(f.title, "--实时波形");
  EXPECT_EQ(state.history.Comment, "实时波形");
  const DisplayDescriptor& d = state.display;
  // The ring's data, but no valid picture until the next block says so.
  EXPECT_EQ(d.DispValid, 0);
  EXPECT_EQ(d.DispData, state.acq.RingBuffer.data());
  EXPECT_EQ(d.DispBlocks, 5);
  EXPECT_EQ(d.DispRows, 5 * state.config.NumSamp);
  EXPECT_EQ(d.DispCompressRatio, state.config.CompressRatio);
  EXPECT_TRUE(form->Label_Mark1->isHidden());
  form->menuStartQuelvarClick();
}

TEST_F(FormMainLiveDisplay, OscilloscopeStartTurnsItOnAndItsStopLeavesIt) {
  for (bool before : {true, false}) {
    auto form = Started();
    SetLiveDisplay(*form, before);
    form->menuStartOscilClick();
    ASSERT_EQ(state.RunState, kRunOscilloscope);
    Face f = Face::Of(*form, state.config.WinTitle);
    EXPECT_TRUE(f.on) << before;
    EXPECT_EQ(f.title, "--双踪示波器") << before;
    EXPECT_EQ(state.history.Comment, "双踪示波器波形") << before;
    const DisplayDescriptor& d = state.display;
    EXPECT_EQ(d.DispData, state.acq.RingBuffer.data());
    EXPECT_EQ(d.DispBlocks, 1);
    EXPECT_EQ(d.DispRows, state.config.NumSamp);
    EXPECT_EQ(d.DispCompressed, 0);
    form->TimerOscilTimer();
    ASSERT_EQ(d.DispValid, 1);

    // Off keeps the oscilloscope's picture; on again points at its block.
    form->menuMonitor->trigger();
    f = Face::Of(*form, state.config.WinTitle);
    EXPECT_FALSE(f.on);
    EXPECT_EQ(f.title, "--无显示");
    EXPECT_EQ(d.DispValid, 1);
    state.history.Comment = "x";
    form->menuMonitor->trigger();
    f = Face::Of(*form, state.config.WinTitle);
    EXPECT_TRUE(f.on);
    EXPECT_EQ(f.title, "--双踪示波器");
    EXPECT_EQ(state.history.Comment, "双踪示波器波形");
    EXPECT_EQ(d.DispBlocks, 1);

    form->menuStartOscilClick();
    ASSERT_EQ(state.RunState, kRunIdle);
    f = Face::Of(*form, state.config.WinTitle);
    EXPECT_TRUE(f.on);
    EXPECT_EQ(f.title, "--双踪示波器");

    // Idle afterwards, the one-block ring the oscilloscope left is shown.
    form->menuMonitor->trigger();
    form->menuMonitor->trigger();
    f = Face::Of(*form, state.config.WinTitle);
    EXPECT_EQ(f.title, "--实时波形");
    EXPECT_EQ(d.DispValid, 1);
    EXPECT_EQ(d.DispBlocks, 1);
  }
}

TEST_F(FormMainLiveDisplay, AFinishedRecordSwitchesItOffForTheHistory) {
  auto form = Started();
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  ASSERT_TRUE(form->menuMonitor->isChecked());
  form->TimerOscilTimer();
  form->menuTriggerFaultClick();
  for (int i = 0; i < 12; ++i) form->TimerOscilTimer();
  form->JoinRecordWriters();
  ASSERT_EQ(state.history.Valid, 1);
  const Face f = Face::Of(*form, state.config.WinTitle);
  EXPECT_FALSE(f.on);
  EXPECT_EQ(f.title.rfind("--历史数据:", 0), 0u) << f.title;
  EXPECT_TRUE(form->menuSelectFault->isChecked());
  EXPECT_EQ(state.display.SelectFault, 1);
  EXPECT_EQ(state.display.DispValid, 1);
  EXPECT_EQ(state.display.DispData, state.history.Samples.data());
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunIdle);

  // The menu brings the finished run's ring back.
  form->menuMonitor->trigger();
  const Face back = Face::Of(*form, state.config.WinTitle);
  EXPECT_TRUE(back.on);
  EXPECT_EQ(back.title, "--实时波形");
  EXPECT_FALSE(form->menuSelectFault->isChecked());
  EXPECT_EQ(state.display.SelectFault, 0);
  EXPECT_EQ(state.display.DispData, state.acq.RingBuffer.data());
  EXPECT_EQ(state.history.Comment, "实时波形");
}

TEST_F(FormMainLiveDisplay, ContinuousSavingLeavesItAtTheStartAndTurnsItOnAtTheClose) {
  for (bool before : {true, false}) {
    auto form = Started();
    state.saving.idContinuousSave = 1;
    SetLiveDisplay(*form, before);
    ui.messageAnswers.push_back(platform::MsgResult::Ok);
    form->menuStartQuelvarClick();
    ASSERT_EQ(state.RunState, kRunRecording) << before;
    EXPECT_EQ(Face::Of(*form, state.config.WinTitle).on, before);
    for (int i = 0; i < 3; ++i) form->TimerOscilTimer();
    form->menuStartQuelvarClick();
    ASSERT_EQ(state.RunState, kRunIdle) << before;
    form->WaitForSavers();  // the file is finished on the saving thread
    EXPECT_EQ(form->PostedStatusText(), "连续存盘成功完成！");
    const Face f = Face::Of(*form, state.config.WinTitle);
    EXPECT_TRUE(f.on) << before;
    if (!before) {
      // Turned on by the close: the run's ring on display.
      EXPECT_EQ(f.title, "--实时波形");
      EXPECT_EQ(state.display.DispValid, 1);
      EXPECT_EQ(state.display.DispData, state.acq.RingBuffer.data());
      EXPECT_EQ(state.display.DispBlocks, state.config.MaxBlock);
      EXPECT_EQ(state.display.DispFirstBlock, state.acq.RingWriteBlock);
    }
  }
}

}  // namespace
