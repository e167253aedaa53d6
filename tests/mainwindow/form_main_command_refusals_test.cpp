// Commands that do nothing in the program's state say why on the status line
// and change nothing else.
#include <gtest/gtest.h>

#include <QAction>
#include <cstring>
#include <functional>
#include <string>

#include "mainwindow/FormMain.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/ScriptedUiHost.h"
#include "records/ConfigRecord.h"

namespace {

using namespace quelvar;

class FormMainCommandRefusals : public test::MainWindowFixture {};

// These are the states a case sets up. RecordUnderWay is recording with `state.record.Recording`
// forced to 1, and Idle also clears the data on show.
enum class Running { Idle, Recording, RecordUnderWay, Oscilloscope };

const char* RunName(Running run) {
  switch (run) {
    case Running::Idle:
      return "idle without data";
    case Running::Recording:
      return "recording";
    case Running::RecordUnderWay:
      return "recording a record";
    case Running::Oscilloscope:
      return "oscilloscope";
  }
  // This is reached only for a value outside the enum, and gives an empty trace label.
  return "";
}

// Fault: while the recorder ran, 选历史数据 (打开历史数据) and 录波器设置,
// and with them the other commands below, did nothing and said nothing.
TEST_F(FormMainCommandRefusals, MendedACommandThatDoesNothingSaysWhyAndChangesNothingElse) {
  // One command tried in one state. `click` invokes it, and `said` is the exact status text the
  // refusal must post.
  struct Case {
    Running run;
    const char* command;
    std::function<void(TFormMain&)> click;
    const char* said;
  };
  // Builds a click from a pointer to a `QAction*` member, so the menu item or tool button fires
  // through its trigger as a user click would. Cases written as lambdas call the handler directly
  // instead.
  const auto item = [](QAction* TFormMain::*action) { return [action](TFormMain& f) { (f.*action)->trigger(); }; };
  // The texts are held in named strings so the `c_str()` pointers stored in `cases` stay valid
  // while the loop runs.
  const std::string history = "提示:采样期间不能打开历史数据";
  const std::string settings = "提示:采样期间不许修改";
  const std::string role = "提示:采样期间不能改变网络工作方式";
  const Case cases[] = {
      {Running::Recording, "选历史数据", item(&TFormMain::menuSelectFault), history.c_str()},
      {Running::Recording, "历史 (tool button)", item(&TFormMain::ToolButtonSelectFault), history.c_str()},
      {Running::Oscilloscope, "选历史数据", item(&TFormMain::menuSelectFault), history.c_str()},
      {Running::Recording, "录波器设置", item(&TFormMain::menuQuelvarConfig), settings.c_str()},
      {Running::Oscilloscope, "录波器设置", item(&TFormMain::menuQuelvarConfig), settings.c_str()},
      {Running::Recording, "记录启动算法整定", item(&TFormMain::menuAlgorithm), settings.c_str()},
      {Running::Recording, "PID参数设置", [](TFormMain& f) { f.menuPIDConfigClick(); }, settings.c_str()},
      {Running::Recording, "从文件读取配置信息", item(&TFormMain::menuLoadConfig), settings.c_str()},
      {Running::Recording, "恢复本机配置", [](TFormMain& f) { f.menuRestoreConfigClick(); }, settings.c_str()},
      {Running::Recording, "启动双踪示波器", item(&TFormMain::menuStartOscil), "提示:请先停止记录示波器"},
      {Running::Recording, "示波器 (tool button)", item(&TFormMain::ToolButtonStartOscil), "提示:请先停止记录示波器"},
      {Running::Oscilloscope, "启动录波器", item(&TFormMain::menuStartQuelvar), "提示:请先停止双踪示波器"},
      {Running::Oscilloscope, "启动 (tool button)", item(&TFormMain::ToolButtonStartQuelvar),
       "提示:请先停止双踪示波器"},
      {Running::Idle, "手动触发记录", item(&TFormMain::menuTriggerFault), "提示:记录示波器未启动,不能手动触发记录"},
      {Running::Oscilloscope, "手动触发 (tool button)", item(&TFormMain::ToolButtonTriggerFault),
       "提示:记录示波器未启动,不能手动触发记录"},
      {Running::Recording, "脱机工作", item(&TFormMain::menuAlone), role.c_str()},
      {Running::Recording, "作为现场采集站", item(&TFormMain::menuServer), role.c_str()},
      {Running::Oscilloscope, "作为远程控制台", item(&TFormMain::menuClient), role.c_str()},
      {Running::RecordUnderWay, "手动触发记录", item(&TFormMain::menuTriggerFault), "提示:正在记录,本次手动触发无效"},
      {Running::RecordUnderWay, "手动触发 (tool button)", item(&TFormMain::ToolButtonTriggerFault),
       "提示:正在记录,本次手动触发无效"},
      {Running::Idle, "置缺省显示顺序", item(&TFormMain::menuGridDefOrder), "提示：没有波形！"},
      {Running::Idle, "上一画面", item(&TFormMain::menuPreviousConf), "提示：没有波形！"},
      {Running::Idle, "下一画面", item(&TFormMain::menuNextConf), "提示：没有波形！"},
      {Running::Idle, "映射两标线间到第二波形窗口", item(&TFormMain::menuMapInstToSecondDisp), "提示：没有波形！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + ", " + RunName(c.run));
    // Each case gets a fresh window, so no refusal or state is carried over from the one before.
    auto form = NewMainWindow();
    // The start-up runs before the state is set up, so that it cannot change the state the case
    // builds afterwards.
    form->Timer2Timer();  // the deferred start-up
    // The virtual card lets recording and the oscilloscope start without a driver, and their files
    // go to the test directory.
    state.config.SimulateAD = 1;
    state.config.SavePath = dir.string();
    if (c.run == Running::Recording || c.run == Running::RecordUnderWay) form->menuStartQuelvarClick();
    if (c.run == Running::Oscilloscope) form->menuStartOscilClick();
    if (c.run != Running::Idle) {
      ASSERT_NE(state.RunState, kRunIdle) << form->PostedStatusText();
      // One acquisition tick, so the started run has produced data before the command is tried.
      form->TimerOscilTimer();
    }
    // A record under way is simulated by raising the flag, not by triggering, and it is lowered
    // again before cleanup.
    if (c.run == Running::RecordUnderWay) state.record.Recording = 1;
    if (c.run == Running::Idle) state.display.DispValid = 0;  // no data on show

    // What the command must leave as it was.
    const int32_t runState = state.RunState;
    const int32_t role = state.NetworkRole;
    const bool recorderMark = form->menuStartQuelvar->isChecked();
    const bool oscilloscopeMark = form->menuStartOscil->isChecked();
    const bool historyMark = form->menuSelectFault->isChecked();
    const bool aloneMark = form->menuAlone->isChecked();
    const bool stationMark = form->menuServer->isChecked();
    const bool viewerMark = form->menuClient->isChecked();
    const auto grid = state.config.GridOrder;
    // The whole configuration is serialised before and after and compared byte for byte, so a
    // change to any field shows up, not only to the ones checked one by one.
    ConfigRecord before;
    BuildConfigRecord(state.config, BuildExtrasOf(state), before);
    const size_t prompts = ui.prompts.size();

    c.click(*form);

    EXPECT_EQ(form->PostedStatusText(), c.said);
    // A refusal opens neither a dialog nor a message box.
    EXPECT_EQ(ui.prompts.size(), prompts) << "no dialog, no box";
    EXPECT_EQ(state.RunState, runState);
    EXPECT_EQ(state.NetworkRole, role);
    EXPECT_EQ(form->menuStartQuelvar->isChecked(), recorderMark);
    EXPECT_EQ(form->ToolButtonStartQuelvar->isChecked(), recorderMark);
    EXPECT_EQ(form->menuStartOscil->isChecked(), oscilloscopeMark);
    EXPECT_EQ(form->ToolButtonStartOscil->isChecked(), oscilloscopeMark);
    EXPECT_EQ(form->menuSelectFault->isChecked(), historyMark);
    EXPECT_EQ(form->menuAlone->isChecked(), aloneMark);
    EXPECT_EQ(form->menuServer->isChecked(), stationMark);
    EXPECT_EQ(form->menuClient->isChecked(), viewerMark);
    EXPECT_EQ(state.acq.ManualTriggerRequest, 0);
    EXPECT_EQ(state.config.GridOrder, grid);
    ConfigRecord after;
    BuildConfigRecord(state.config, BuildExtrasOf(state), after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "the configuration";
    // The refusal is what the status line shows at the next tick.
    form->Timer2Timer();
    EXPECT_EQ(form->StatusPanelText(5), c.said);

    if (c.run == Running::RecordUnderWay) state.record.Recording = 0;
    // Stops whatever the case started, using the same toggle commands, then joins the record
    // writers so no write outlives the case.
    if (state.RunState == kRunRecording) form->menuStartQuelvarClick();
    if (state.RunState == kRunOscilloscope) form->menuStartOscilClick();
    form->JoinRecordWriters();
  }
}

// The role commands and the manual trigger are also called by the program
// itself (the start-up restores the role, remote control takes one, records
// made one after another): those calls refused in the state leave the status
// line to what the user has to read; only a click says why.
TEST_F(FormMainCommandRefusals, TheProgramsOwnCallsOfRoleAndTriggerCommandsLeaveTheStatusLineAlone) {
  auto form = NewMainWindow();
  form->Timer2Timer();  // the deferred start-up
  state.config.SimulateAD = 1;
  state.config.SavePath = dir.string();
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  form->TimerOscilTimer();
  const std::string failure = "警告：记录文件写入失败";
  // Stands for a status text the user must still read. The direct `...Click()` calls below are the
  // program's own calls, and they must not replace it.
  form->PostStatusText(failure);
  const struct {
    const char* what;
    std::function<void(TFormMain&)> call;
  } calls[] = {
      {"脱机工作", [](TFormMain& f) { f.menuAloneClick(); }},
      {"作为现场采集站", [](TFormMain& f) { f.menuServerClick(); }},
      {"作为远程控制台", [](TFormMain& f) { f.menuClientClick(); }},
      {"手动触发记录, a record under way",
       [this](TFormMain& f) {
         // The flag is raised only around this call, so the trigger is refused as a record under
         // way while the role calls run in plain recording.
         state.record.Recording = 1;
         f.menuTriggerFaultClick();
         state.record.Recording = 0;
       }},
  };
  for (const auto& c : calls) {
    c.call(*form);
    EXPECT_EQ(form->PostedStatusText(), failure) << c.what;
    // Every refused call leaves the role at alone, and no manual trigger is requested.
    EXPECT_EQ(state.NetworkRole, kRoleAlone) << c.what;
    EXPECT_EQ(state.acq.ManualTriggerRequest, 0) << c.what;
  }
  // The second click on the start command stops the recorder before the writers are joined.
  form->menuStartQuelvarClick();
  form->JoinRecordWriters();
}

}  // namespace
