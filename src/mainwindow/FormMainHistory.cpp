// The main window's history review: the chooser of the record file the
// history controller opens, and showing the history record.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include "acquisition/RecordCompletion.h"
#include "analysis/FormFault.h"
#include "analysis/HistoryController.h"
#include "analysis/HistoryOpen.h"
#include "auxwin/FormTool.h"
#include "mainwindow/FormMain.h"
#include "platform/DayTime.h"
#include "platform/UiHost.h"
#include "platform/qt/QtText.h"

namespace quelvar {

std::optional<RecordOpenChoice> TFormMain::ChooseRecordFile() {
  if (recordFileManager_) return recordFileManager_();
  // The record-file manager, shown with the whole range ticked, accepts only
  // a file it has just checked; its choice is the checked path and range.
  if (RunRecordFileManager() != platform::kModalOk) return std::nullopt;
  const TFormFault& manager = *FaultManager();
  RecordOpenChoice choice;
  choice.path = state_.HistoryFilePath;
  choice.wholeRange = manager.CheckBoxDispAll->isChecked();
  choice.begin = manager.EditBeginBlock->text().toInt();
  choice.end = manager.EditEndBlock->text().toInt();
  return choice;
}

void TFormMain::menuSelectFaultClick() {
  HistoryController history(state_, *this);
  history.OpenRecordFile();
}

void TFormMain::ShowRefusal(const std::string& text, const std::string& caption) {
  services_.ui.MessageBox(text, caption, platform::MsgButtons::OkCancel);
}

void TFormMain::ShowHistoryMode() {
  const LiveConfig& c = state_.config;
  const HistoryRecord& h = state_.history;
  menuSelectFault->setChecked(true);
  // The live display goes off first: its texts would otherwise overwrite
  // the history's.
  SetLiveDisplay(LiveDisplayEvent::RecordShown);
  PointDisplayAtHistory(state_);
  // The points found in the record shown before do not belong to this one.
  state_.foundPoints.TriggerPointCount = 0;
  RebuildDisplayLayout();
  Label_Mark1->setVisible(menuViewTrace->isChecked());
  Label_Mark2->setVisible(menuViewTrace->isChecked());
  menuViewOscilTool->setVisible(false);
  SetRecorderViewItemsVisible(true);
  if (oscilTool_ != nullptr) oscilTool_->hide();
  // The screen starts two points before the trigger row.
  HScrollBar_XPosition->setValue(HistoryScrollPoint(h, c.NumSamp, c.MaxMultiFreq));
  HScrollBar_XPositionChange();  // also when the bar stood there already
  state_.wave.RepaintRequested = 1;
  RequestSecondDispRepaint();
  state_.history.Synced = 0;
  // A new record's file has not been told about.
  changedRecordReported_ = nullptr;
}

void TFormMain::AnnounceHistory(bool completedByRun) {
  const std::string when = platform::PageStampText(state_.history.StartTime);
  SetStatusPanelText(2, "历史");
  // Records following each other must not replace a refusal before it is read.
  const std::string text = "显示历史数据:" + when;
  completedByRun ? PostNoticeText(text) : PostStatusText(text);
  setWindowTitle(Q(state_.config.WinTitle + "--历史数据:" + when + HistoryTitleSuffix));
  runRecordTitle_ = completedByRun ? windowTitle() : QString();
}

void TFormMain::AnnounceRecordNotSaved(double startTime) {
  // Only while that record is still the one on show under the caption it
  // was given: a later record, a file opened or the live display has
  // replaced it otherwise.
  if (runRecordTitle_.isEmpty() || windowTitle() != runRecordTitle_ || state_.history.StartTime != startTime) return;
  const std::string when = platform::PageStampText(startTime);
  PostNoticeText("显示未存盘记录:" + when);
  setWindowTitle(Q(state_.config.WinTitle + "--未存盘记录:" + when + HistoryTitleSuffix));
  runRecordTitle_.clear();
}

}  // namespace quelvar
