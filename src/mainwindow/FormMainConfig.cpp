// The main window's configuration commands: configuration files and the
// return to the machine's own configuration.
#include <QAction>
#include <QMenu>

#include "auxwin/FormSecondDisp.h"
#include "common/MessageCaptions.h"
#include "mainwindow/FormMain.h"
#include "platform/UiHost.h"

namespace quelvar {

ConfigCommandEnv TFormMain::MakeConfigCommandEnv() {
  ConfigCommandEnv env{state_, services_.ui, {}, {}, {}};
  env.saveToRegistry = [this] { SaveConfigToRegistry(); };
  env.dropShownData = [this] { DropShownData(); };
  env.postStatus = [this](const std::string& text) { PostStatusText(text); };
  return env;
}

void TFormMain::DropShownData() {
  // The data no longer fit the configuration; the next start rebuilds the buffers.
  state_.display.DispValid = 0;
  state_.display.DataSourceMode = 0;
  state_.acq.BufferLayoutValid = 0;
  // No record is on show any more: commands that work on the history data
  // must not take one of another layout for it.
  state_.display.SelectFault = 0;
  menuSelectFault->setChecked(false);
  // The caption and the display panel say what is shown now: a record
  // dropped from the view is no longer "历史".
  const LiveConfig& c = state_.config;
  if (menuMonitor->isChecked()) {
    setWindowTitle(QString::fromStdString(c.WinTitle + "--实时波形" + LiveTitleSuffix));
    SetStatusPanelText(2, "实时");
  } else {
    setWindowTitle(QString::fromStdString(c.WinTitle + "--无显示" + HistoryTitleSuffix));
    SetStatusPanelText(2, "无");
  }
  DrawIdleScreen();
  // The second window shows the same data: it drops its picture of it too.
  if (secondDisp_ != nullptr) secondDisp_->ShowNoData();
}

void TFormMain::RefreshConfigMenus() {
  menuSysParam->setTitle(QString::fromStdString(state_.configInForce.SysParamCaption));
  menuRestoreConfig->setVisible(state_.configInForce.TempConfigActive == 1);
  // The receiver keeps its own view width; the caption says so.
  menuXZoomAny->setText(QString::fromStdString("显示" + std::to_string(state_.wave.DisplayWidth) + "点"));
}

void TFormMain::menuLoadConfigClick() {
  ConfigCommandEnv env = MakeConfigCommandEnv();
  LoadConfigFromFileCommand(env);
  RefreshConfigMenus();
}

void TFormMain::menuSaveConfigClick() {
  ConfigCommandEnv env = MakeConfigCommandEnv();
  SaveConfigToFileCommand(env);
}

void TFormMain::menuRestoreConfigClick() {
  ConfigCommandEnv env = MakeConfigCommandEnv();
  RestoreConfigCommand(env);
  RefreshConfigMenus();
}

int TFormMain::ApplyConfigRecord(const ConfigRecord& record) {
  const int applied = quelvar::ApplyConfigRecord(record, state_.config);
  RefreshConfigMenus();
  return applied;
}

int TFormMain::LoadDefaultConfigFile() {
  ConfigCommandEnv env = MakeConfigCommandEnv();
  std::string problem;
  const int applied = quelvar::LoadDefaultConfigFile(env, &problem);
  RefreshConfigMenus();
  if (applied == 0) {
    // The program ends right after this (-C): a status text would never be
    // read. The settings tree was emptied at the start, so what is saved at
    // the end are the program's own defaults.
    services_.ui.MessageBox(DefaultConfigFailureText(problem), kRefusalCaption, platform::MsgButtons::Ok,
                            platform::MsgIcon::Warning);
  }
  return applied;
}

}  // namespace quelvar
