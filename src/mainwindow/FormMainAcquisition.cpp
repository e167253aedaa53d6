// The main window's acquisition commands: the recorder's start and stop,
// the driver's notification and the block timer handed to the recorder, the
// manual trigger.
#include <unistd.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>
#include <utility>
#include <variant>

#include "acquisition/ContinuousSaving.h"
#include "acquisition/DriverErrors.h"
#include "acquisition/FormExpText.h"
#include "acquisition/FormFileInfo.h"
#include "acquisition/FormScheduleSave.h"
#include "acquisition/FormSetPath.h"
#include "acquisition/ManualSave.h"
#include "acquisition/RecordCompletion.h"
#include "acquisition/RecorderController.h"
#include "acquisition/RecorderPort.h"
#include "acquisition/SavePathChoice.h"
#include "acquisition/ScheduleSave.h"
#include "auxwin/FormTool.h"
#include "common/NumberFormat.h"
#include "mainwindow/FormMain.h"
#include "net/NetworkController.h"
#include "platform/BoundedPathCheck.h"
#include "platform/DayTime.h"
#include "platform/DriverNotify.h"
#include "platform/UiHost.h"
#include "platform/qt/QtDriverNotifier.h"
#include "platform/qt/QtText.h"
#include "records/RecordWriter.h"
#include "view/PaintBox.h"

namespace quelvar {

void TFormMain::menuADPropStringClick() {
  const std::string caption = state_.config.CardNameText + "属性说明";
  const PropText prop = ReadADPropText(state_.driver.Entries);
  switch (prop.status) {
    case PropTextStatus::Ok:
      services_.ui.MessageBox(prop.text, caption, platform::MsgButtons::Ok);
      break;
    case PropTextStatus::CannotAllocate:
      services_.ui.MessageBox("提示：取属性失败！", caption, platform::MsgButtons::Ok);
      break;
    case PropTextStatus::NoEntries:
      services_.ui.MessageBox("提示：无属性！", caption, platform::MsgButtons::Ok);
      break;
  }
}

// The window's side of the recorder's port: run log, status texts, the
// history and trigger page of a completed record, the window's thread, the
// driver's notify target and the block timer, the start/stop commands.
class RecorderWindowPort final : public RecorderPort {
 public:
  explicit RecorderWindowPort(TFormMain& window) : w_(window) {}
  void AppendRunLog(const std::string& line) override { w_.AppendRunLog(line); }
  size_t RunLogLength() override { return static_cast<size_t>(w_.Memo1->toPlainText().size()); }
  void ClearRunLog() override { w_.Memo1->clear(); }
  void PostStatusText(const std::string& text) override { w_.PostStatusText(text); }
  void PostReadoutText(const std::string& text, bool atOnce) override { w_.PostReadoutText(text, atOnce); }
  void PostElapsedTimeText(const std::string& text) override { w_.PostElapsedTimeText(text); }
  void SetStatusPanelText(int panel, const std::string& text) override { w_.SetStatusPanelText(panel, text); }
  void HoldStatusText(const std::string& text) override { w_.HoldStatusText(text); }
  bool LiveDisplayOn() override { return w_.menuMonitor->isChecked(); }
  void ShowCompositeValues(const uint16_t* block) override { w_.ShowCompositeValues(block); }
  void RequestSecondDisplayRepaint() override { w_.RequestSecondDispRepaint(); }
  void ShowRecordAsHistory() override {
    w_.ShowHistoryMode();
    w_.AnnounceHistory(true);
  }
  void RecordNotSaved(double startTime) override { w_.AnnounceRecordNotSaved(startTime); }
  void ShowTriggerPage() override {
    w_.SetupTriggerPage();
    w_.SetXPointCount(w_.state_.display.DispPoints);
  }
  void PrintRecord() override { w_.PrintRecordAutomatically(); }
  std::function<std::string(const std::string&)> SaveDirectoryEnterer() override {
    // The one change of the working directory: the file dialogs start in it
    // while no file has been chosen, and libraries are looked for there.
    // Called on the save directory's check thread: it holds nothing of the
    // window.
    return [](const std::string& directory) -> std::string {
      if (chdir(directory.c_str()) == 0) return {};
      return std::error_code(errno, std::generic_category()).message();
    };
  }
  void PostToWindowThread(std::function<void()> task) override {
    QMetaObject::invokeMethod(&w_, std::move(task), Qt::QueuedConnection);
  }
  platform::DriverNotifyTarget* DriverNotifyTarget() override {
    if (w_.notifier_ == nullptr) {
      TFormMain* window = &w_;
      w_.notifier_ =
          new platform::QtDriverNotifier([window](uint32_t, uintptr_t) { window->Button_NotifyKeyUp(); }, window);
    }
    return w_.notifier_->Target();
  }
  void StartBlockTimer(int intervalMs) override { w_.TimerOscil->start(intervalMs); }
  void StopBlockTimer() override { w_.TimerOscil->stop(); }
  void ToggleRecording() override { w_.menuStartQuelvarClick(); }
  void ToggleOscilloscope() override { w_.menuStartOscilClick(); }
  void ConfigurationLent() override { w_.RefreshConfigMenus(); }
  void RebuildDisplayLayout() override { w_.RebuildDisplayLayout(); }

 private:
  TFormMain& w_;
};

RecorderController& TFormMain::Recorder() {
  if (!recorder_) {
    recorderPort_ = std::make_unique<RecorderWindowPort>(*this);
    recorder_ = std::make_unique<RecorderController>(state_, *recorderPort_);
    // The recorder and the network hand each other their blocks directly.
    recorder_->SetNetworkBlocks(*network_);
    network_->SetRecorderBlocks(*recorder_);
    recorder_->SetAvailableBytesSource(availableBytes_);
  }
  return *recorder_;
}

void TFormMain::SetAvailableBytesSource(platform::AvailableBytesSource source) {
  availableBytes_ = std::move(source);
  if (recorder_) recorder_->SetAvailableBytesSource(availableBytes_);
}

void TFormMain::menuStartQuelvarClick() {
  if (startStopBusy_) return;
  if (RefusedInThisState(StateCommand::StartRecorder)) {
    // The click has toggled the marks.
    menuStartQuelvar->setChecked(false);
    ToolButtonStartQuelvar->setChecked(false);
    return;
  }
  const StartStopScope busy(startStopBusy_);
  state_.acq.Filter.Reseed = true;
  if (state_.RunState == kRunIdle) {
    StartRecording();
  } else {
    StopRecording();
  }
  menuStartQuelvar->setChecked(state_.RunState == kRunRecording);
  ToolButtonStartQuelvar->setChecked(state_.RunState == kRunRecording);
}

void TFormMain::StartRecording() {
  const LiveConfig& c = state_.config;
  const AcquisitionState& a = state_.acq;
  const StartupState& s = state_.startup;
  Recorder().BeginRecorderRun(platform::NowDayCount());
  menuStartQuelvar->setChecked(true);
  menuSelectFault->setChecked(false);
  if (menuMonitor->isChecked()) {
    setWindowTitle(Q(c.WinTitle + "--实时波形" + LiveTitleSuffix));
  } else {
    setWindowTitle(Q(c.WinTitle + "--无显示" + HistoryTitleSuffix));
  }
  if (state_.NetworkRole == kRoleViewer) {
    // The station's configuration and blocks arrive over the link.
    OpenViewerLink();
  } else if (!StartRecorderSource()) {
    return;
  }
  // Once per run, with the savers the start made: blocks come only later.
  Recorder().WireRun();

  // Only a start that went through is logged as one, with the time it began.
  AppendRunLog("\r\n启动" + s.WindowWord + "于:" + platform::PageStampText(a.RunStartTime));
  state_.RunState = kRunRecording;
  menuStartQuelvar->setText(Q("停止" + s.WindowWord));
  ToolButtonStartQuelvar->setToolTip(Q("停止" + s.WindowWord));
  SetStatusPanelText(1, "监控");
  // With its warnings; the save directory's check does not hold the start.
  Recorder().SayRunStarted(s.WindowWord);
  menuViewOscilTool->setVisible(false);
  SetRecorderViewItemsVisible(true);
  if (oscilTool_ != nullptr) oscilTool_->hide();
  state_.display.DataSourceMode = 1;
  if (menuMonitor->isChecked()) {
    Label_Mark1->hide();
    Label_Mark2->hide();
  }
  HScrollBar_Grid->setValue(state_.display.DispPoints);
  SendControllerStateFrame();
}

// The recorder's own block source: preparation, continuous saving or the
// live display, the card; false when the start ends early.
bool TFormMain::StartRecorderSource() {
  const LiveConfig& c = state_.config;
  AcquisitionState& a = state_.acq;
  RecorderController& recorder = Recorder();
  if (!recorder.PrepareRun(services_.ui, true, "注：试图正按非本机配置进行启动...")) return false;
  if (state_.saving.idContinuousSave) {
    if (!recorder.OpenContinuousSaving(services_.ui)) return false;
  } else {
    // Without armed triggering the live display is on; with it, it is flipped.
    SetLiveDisplay(a.AutoTriggerActive == 0 ? LiveDisplayEvent::RecorderStart : LiveDisplayEvent::ArmedRecorderStart);
  }
  recorder.PrepareSavers();
  if (!recorder.StartRecorderCard()) {
    // The file of a run that never started is closed, complete and empty.
    recorder.AbandonContinuousFile();
    return false;
  }
  const bool snapshot = c.MaxBlock < 2;
  ToolButtonPause->setVisible(snapshot);
  menuPause->setVisible(snapshot);
  menuPause->setChecked(false);
  a.OscilPaused = 0;
  if (state_.NetworkRole == kRoleStation) BroadcastStationStart();
  return true;
}

void TFormMain::SetRecorderViewItemsVisible(bool visible) {
  for (QAction* item : {menuViewAnalog, menuViewSwitch, menuViewTrace, menuViewTraceP, menuViewScope,
                        ToolButtonYCompress, ToolButtonYExpand}) {
    item->setVisible(visible);
  }
  // The view menu's separators around them.
  for (const char* separator : {"N1", "N13", "menuSpaceTrace"}) {
    if (auto* item = findChild<QAction*>(separator)) item->setVisible(visible);
  }
  VScrollBar_YOffset->setVisible(visible);
  VScrollBar_Channel->setVisible(visible);
}

void TFormMain::StopRecording() {
  const StartupState& s = state_.startup;
  RecorderController& recorder = Recorder();
  // The failures the saving thread has told of are said before the stop
  // (at the program's end it is waited for, within the end's bound).
  recorder.DrainSavers();
  AppendRunLog("停止" + s.WindowWord + "于:" + platform::NowStampText());
  const std::string why = recorder.TakeStopReason();
  if (!why.empty()) AppendRunLog(why);
  menuStartQuelvar->setChecked(false);
  ToolButtonPause->setVisible(false);
  menuPause->setVisible(false);
  recorder.CloseScheduledSaving();
  // A viewer never started the card: its link is closed instead.
  recorder.StopRecorderCard();
  if (state_.NetworkRole == kRoleViewer) CloseViewerLink();
  if (state_.NetworkRole == kRoleStation) BroadcastStationStop();
  // A record still being collected is completed with what it holds.
  recorder.CompleteRecordAtStop();
  PostStatusText(StoppedStatusText(s.WindowWord, why));
  menuStartQuelvar->setText(Q("启动" + s.WindowWord));
  state_.RunState = kRunIdle;
  ToolButtonStartQuelvar->setToolTip(Q("启动" + s.WindowWord));
  SetStatusPanelText(1, "预备");
  if (menuMonitor->isChecked() && menuViewTrace->isChecked() && state_.display.DispValid != 0) {
    ShowMarkLabelsAfterRecording();
  }
  // The run is over now, whatever the disk does: its blocks and files are
  // finished on the saving thread, what is still being written is named in
  // the status bar meanwhile, and the outcome is said as it comes.
  recorder.DrainSavers();
  if (recorder.CloseContinuousSaving()) SetLiveDisplay(LiveDisplayEvent::ContinuousSaveClosed);
  recorder.FinishRunSaving();
  SendControllerStateFrame();
  // Once the stop's own work is done, the FFT panel analyses the data shown.
  AnalyseShownSpectrum();
}

void TFormMain::JoinRecordWriters() {
  if (recorder_) recorder_->JoinRecordWriters();
  if (recorder_) recorder_->WindowFileTasks().Join();
  QCoreApplication::sendPostedEvents(this);
}

void TFormMain::WaitForSavers() {
  if (recorder_) recorder_->WaitForSavers();
  QCoreApplication::sendPostedEvents(this);
}

void TFormMain::EndRecordWriters() {
  if (!recorder_) return;
  const RecordWriter::Left left = recorder_->EndRecordWriters(EndStep(kEndRecordsWritten));
  QCoreApplication::sendPostedEvents(this);
  recorder_->ReportRecordsLeft(left);
  // The run log goes with the window: the records left are said where they
  // can still be read, and again by the next start's recovery; the records
  // lost only here.
  if (left.drafts > 0) {
    std::fputs(RecordsLeftStderrText(left.drafts, recorder_->SaveDirectoryPath()).c_str(), stderr);
  }
  if (left.lost > 0) std::fputs(RecordsLostStderrText(left.lost, recorder_->SaveDirectoryPath()).c_str(), stderr);
  // The records' printouts come after the records, within the same time.
  if (const int dropped = recorder_->EndWindowFileTasks(EndStep(kEndRecordsWritten)); dropped > 0) {
    const std::string text = "退出时尚有" + std::to_string(dropped) + "个自动打印输出文件未及写盘，已放弃";
    AppendRunLog("\r\n 警告：" + text);
    std::fputs(("quelvar: " + text + "\n").c_str(), stderr);
  }
  QCoreApplication::sendPostedEvents(this);
}

void TFormMain::menuSetSavePathClick() {
  LiveConfig& c = state_.config;
  if (state_.RunState != kRunIdle) {
    PostStatusText("提示:采样期间不许修改");
    return;
  }
  if (savePathDialog_ == nullptr) savePathDialog_ = new TFormSetPath(state_, services_.registry, this);
  // The tree opens at the directory records go to now: the chosen one, or the
  // program directory while none is chosen or the chosen one is gone or does
  // not answer (looked at off this thread, a moment at most).
  if (!savePathDialog_->SetDirectory(Recorder().ResolveSaveDirectory().path)) {
    savePathDialog_->SetDirectory(state_.startup.ProgramDir);
  }
  std::optional<std::string> spaceWarning;
  if (const std::optional<SavePathAnswer> answer =
          savePathDialog_->AskSavePath(services_.ui, c.SavePath, availableBytes_);
      answer && !answer->chosen.empty()) {
    const std::string& chosen = answer->chosen;
    if (!answer->look) {
      PostStatusText(SavePathNoAnswerText(chosen, c.SavePath));
      return;
    }
    if (const auto refusal = SavePathRefusal(chosen, answer->look->createError, c.SavePath)) {
      PostStatusText(*refusal);
      return;
    }
    c.SavePath = chosen;
    // Chosen all the same, but said with the choice: records would fail.
    spaceWarning = SavePathSpaceWarning(chosen, LargestRecordBytes(c), answer->look->freeBytes);
  }
  PostStatusText("提示:存盘位置为: " + c.SavePath + (spaceWarning ? "  " + *spaceWarning : ""));
  AppendRunLog("\r\n 采样数据存盘路径为：" + Recorder().ResolveSaveDirectory().shown);
  if (spaceWarning) AppendRunLog("\r\n " + *spaceWarning);
}

void TFormMain::menuExpConditionClick() {
  if (expTextWindow_ == nullptr) MakeWindow(LateWindow::ExpText);
  if (expTextWindow_ == nullptr) return;
  expTextWindow_->show();
  expTextWindow_->raise();
}

void TFormMain::menuTriggerFaultClick() {
  if (RefusedInThisState(StateCommand::ManualTrigger)) return;
  // A trigger while a record is under way joins it.
  if (state_.record.Recording == 0) state_.acq.ManualTriggerRequest = 1;
}

void TFormMain::Button_NotifyKeyUp() { Recorder().TakeBlocks(); }

void TFormMain::TimerOscilTimer() {
  if (state_.RunState == kRunRecording) {
    if (Recorder().BlockTimerTakesBlocks()) Button_NotifyKeyUp();
    return;
  }
  OscilTick();
}

void TFormMain::menuScheduleSaveClick() {
  // OK writes the schedules straight into the live settings.
  if (scheduleSaveDialog_ == nullptr) scheduleSaveDialog_ = new TFormScheduleSave(state_, services_.registry, this);
  services_.ui.ShowModal(*scheduleSaveDialog_);
}

void TFormMain::menuSaveClick() {
  if (state_.RunState != kRunIdle) {
    PostStatusText("提示：采集过程中不能存盘！");
    return;
  }
  // A ring that took no block since its start holds nothing worth a file.
  if (state_.acq.BufferLayoutValid == 0 || RingHoldsNothing(state_)) {
    services_.ui.MessageBox("警告!不能存盘", "实时波形缓冲区内无波形数据", platform::MsgButtons::OkCancel);
    return;
  }
  DescribeWholeRing(state_);
  WriteManualRecord(ManualSaveKind::WholeBuffer);
}

void TFormMain::menuSaveCurrentClick() {
  if (state_.RunState != kRunIdle) {
    PostStatusText("提示：采集过程中不能存盘！");
    return;
  }
  const DisplayDescriptor& d = state_.display;
  const bool showsEmptyRing = d.DispData == state_.acq.RingBuffer.data() && RingHoldsNothing(state_);
  if (d.DispValid == 0 || showsEmptyRing) {
    services_.ui.MessageBox("无显示波形数据", "警告!不能存盘", platform::MsgButtons::OkCancel);
    return;
  }
  DescribeCurrentView(state_);
  // This save looks for the save path again, as the recorder's start does.
  Recorder().ResolveSaveDirectory();
  WriteManualRecord(ManualSaveKind::CurrentView);
}

void TFormMain::SetExpTextWindow(TFormExpText* window) {
  expTextWindow_ = window;
  if (fileInfoDialog_ != nullptr) fileInfoDialog_->SetExpTextWindow(window);
}

TFormFileInfo& TFormMain::FileInfoDialog() {
  if (fileInfoDialog_ == nullptr) {
    fileInfoDialog_ = new TFormFileInfo(state_, services_.registry, this);
    fileInfoDialog_->SetExpTextWindow(expTextWindow_);
  }
  return *fileInfoDialog_;
}

// A manual record, into the save directory unless the name the user gives
// says otherwise. The recorder asks the questions here, looks at the disk
// and writes the file off this thread, and the status text and the run log
// say what became of it when it is done.
void TFormMain::WriteManualRecord(ManualSaveKind kind) {
  TFormFileInfo& fileInfo = FileInfoDialog();
  const std::string directory = Recorder().SaveDirectoryPath();
  Recorder().SaveManualRecord(kind, platform::NowDayCount(), services_.ui,
                              [this, &fileInfo, &directory](const std::string& proposed) {
                                return fileInfo.AskFileInfo(services_.ui, proposed, directory);
                              });
}

}  // namespace quelvar
