// The main window's two-trace oscilloscope: start and stop, the tick (its
// block taken by the recorder) and its picture, pause and the control panel.
#include <QAction>
#include <QTimer>
#include <memory>

#include "acquisition/RecorderController.h"
#include "auxwin/FormSecondDisp.h"
#include "auxwin/FormTool.h"
#include "mainwindow/FormMain.h"
#include "platform/DayTime.h"
#include "platform/UiHost.h"
#include "view/PaintBox.h"

namespace quelvar {

void TFormMain::menuStartOscilClick() {
  if (startStopBusy_) return;
  if (RefusedInThisState(StateCommand::StartOscilloscope)) {
    // The click has toggled the marks.
    menuStartOscil->setChecked(false);
    ToolButtonStartOscil->setChecked(false);
    return;
  }
  const StartStopScope busy(startStopBusy_);
  if (state_.RunState == kRunIdle) {
    StartOscilloscope();
  } else {
    StopOscilloscope();
  }
  menuStartOscil->setChecked(state_.RunState == kRunOscilloscope);
  ToolButtonStartOscil->setChecked(state_.RunState == kRunOscilloscope);
}

void TFormMain::StartOscilloscope() {
  AcquisitionState& a = state_.acq;
  a.BlocksReceived = 0;
  a.RunStartTime = platform::NowDayCount();
  Recorder().ResolveSaveDirectory();
  menuStartOscil->setChecked(true);
  state_.history.Comment = "双踪示波器波形";
  a.BufferLayoutValid = 0;
  if (state_.wave.DisplayWidth == state_.display.DispPoints) XZoomPresetClick(2);
  if (state_.NetworkRole == kRoleViewer) {
    // The station's configuration and blocks arrive over the link.
    OpenViewerLink();
  } else {
    if (!Recorder().PrepareRun(services_.ui, false, "注：试图按非本机配置进行启动...")) return;
    if (!Recorder().StartOscilloscopeCard()) return;
    if (state_.NetworkRole == kRoleStation) BroadcastStationStart();
  }
  // Once per run: blocks come only later.
  Recorder().WireRun();

  // Only a start that went through is logged as one, with the time it began.
  AppendRunLog("\r\n启动双踪示波器于:" + platform::PageStampText(a.RunStartTime));
  state_.RunState = kRunOscilloscope;
  state_.display.DataSourceMode = 2;
  menuStartOscil->setText(QStringLiteral("停止双踪示波器"));
  SetStatusPanelText(1, "监控");
  PostStatusText("双踪示波器开始工作!");
  // The live display is always on while the oscilloscope runs.
  SetLiveDisplay(LiveDisplayEvent::OscilloscopeStart);
  MakeWindow(LateWindow::OscilTool);
  if (oscilTool_ != nullptr) {
    oscilTool_->LoadForOscilloscope();
    oscilTool_->show();
  }
  menuViewOscilTool->setVisible(true);
  SetRecorderViewItemsVisible(false);
  menuPause->setText(QStringLiteral("暂停双踪示波器(&P)"));
  menuPause->setVisible(true);
  if (secondDisp_ != nullptr && secondDisp_->isVisible()) secondDisp_->hide();
  menuPause->setChecked(false);
  ToolButtonPause->setVisible(true);
  ToolButtonPause->setChecked(false);
  ToolButtonPause->setToolTip(QStringLiteral("暂停双踪示波器"));
  a.OscilPaused = 0;
  ToolButtonStartOscil->setToolTip(QStringLiteral("停止双踪示波器"));
  SendControllerStateFrame();
}

void TFormMain::StopOscilloscope() {
  AppendRunLog("停止双踪示波器于:" + platform::NowStampText());
  const std::string why = Recorder().TakeStopReason();
  if (!why.empty()) AppendRunLog(why);
  menuStartOscil->setChecked(false);
  if (state_.NetworkRole == kRoleViewer) {
    CloseViewerLink();
  } else {
    Recorder().StopOscilloscopeCard();
    if (state_.NetworkRole == kRoleStation) BroadcastStationStop();
  }
  PostStatusText(StoppedStatusText("双踪示波器", why));
  menuStartOscil->setText(QStringLiteral("启动双踪示波器"));
  state_.RunState = kRunIdle;
  SetStatusPanelText(1, "预备");
  menuPause->setVisible(false);
  ToolButtonPause->setVisible(false);
  state_.acq.OscilPaused = 0;
  ToolButtonStartOscil->setToolTip(QStringLiteral("启动双踪示波器"));
  SendControllerStateFrame();
}

void TFormMain::OscilTick() {
  if (state_.RunState != kRunOscilloscope || state_.acq.OscilPaused) return;
  const OscilloscopeTick tick = Recorder().TakeOscilloscopeBlock();
  if (tick.blockTaken) {
    // The oscilloscope's picture follows each snapshot at once.
    RepaintView();
    if (state_.wave.ViewMode == 1) Image1->update();
  }
  if (tick.replayEnded) menuStartOscilClick();
}

void TFormMain::menuPauseClick() {
  AcquisitionState& a = state_.acq;
  a.OscilPaused = 1 - a.OscilPaused;
  const bool paused = a.OscilPaused != 0;
  menuPause->setText(paused ? QStringLiteral("继续双踪示波器(&C)") : QStringLiteral("暂停双踪示波器(&P)"));
  menuPause->setChecked(paused);
  ToolButtonPause->setChecked(paused);
  ToolButtonPause->setToolTip(paused ? QStringLiteral("继续双踪示波器") : QStringLiteral("暂停双踪示波器"));
}

void TFormMain::SetOscilToolPanel(TFormTool* panel) {
  if (oscilTool_ != nullptr) oscilTool_->onIntervalChanged = nullptr;
  oscilTool_ = panel;
  if (panel == nullptr) return;
  panel->onIntervalChanged = [this](int ms) {
    // A recording paces the same timer with its own period.
    if (state_.RunState != kRunRecording) TimerOscil->setInterval(std::max(ms, 1));
  };
}

void TFormMain::menuViewOscilToolClick() {
  MakeWindow(LateWindow::OscilTool);
  if (oscilTool_ != nullptr) oscilTool_->show();
}

}  // namespace quelvar
