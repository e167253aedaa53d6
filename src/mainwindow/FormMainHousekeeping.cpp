// The one-second housekeeping and, on its first call, the deferred start-up:
// the steps that need a shown main window and the other windows.
#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "acquisition/RecorderController.h"
#include "auxwin/FormComposite.h"
#include "auxwin/FormSecondDisp.h"
#include "auxwin/FormXYDisplay.h"
#include "common/Version.h"
#include "mainwindow/FormAbout.h"
#include "mainwindow/FormMain.h"
#include "net/FormRemoteControl.h"
#include "platform/DayTime.h"
#include "platform/UiHost.h"
#include "platform/qt/QtPicture.h"
#include "setup/FormConfAD.h"
#include "shell/BrandingFile.h"

namespace quelvar {

void TFormMain::Timer1Timer() {
  SetStatusPanelText(0, platform::FormatDayCount(platform::NowDayCount(), "hh:nn:ss"));
  if (!deferredStartupBegun_) {
    deferredStartupBegun_ = true;
    RunDeferredStartup();
    return;
  }
  // Notification watchdog: when the driver's notifications stay away while
  // recording in interrupt mode, the driver is polled.
  if (Recorder().NotificationsOverdue()) Button_NotifyKeyUp();
  // The COM link of remote control.
  if (menuEnableRemote->isChecked() && state_.IdControlByRadio != 0 && RemoteComPort.IsOpen()) PollRemoteCom();
  // The TCP link's controller, when it stopped in the middle of a request.
  WatchRemoteControlRequest();
  if (state_.IdControlByRadio != 0 && remoteConsole_ != nullptr && remoteConsole_->RadioComPort.IsOpen()) {
    remoteConsole_->PollRadio();
  }
  // What the network held back of its run-log lines, once a minute.
  LogHeldBackNetworkLines();
}

void TFormMain::RunDeferredStartup() {
  StartupState& s = state_.startup;
  LiveConfig& c = state_.config;
  s.LayoutReady = 1;
  // The windows the stored settings open with the program are made first, so
  // the start-up below finds them; the main window was shown without them.
  MakeWindowsOpenedAtStart();

  s.OemDefLoaded = 0;
  if (const auto branding = ReadBrandingFile(s.ProgramDir + "OEM.def")) {
    s.OemLogoFile = branding->LogoFile;
    s.OemLargeText = branding->LargeText;
    s.OemSmallText = branding->SmallText;
    oemLogo_ = platform::QtPicture::Load(s.OemLogoFile);
    if (aboutBox_ != nullptr && oemLogo_) {
      aboutBox_->ShowLogo(oemLogo_->Image());
      s.OemDefLoaded = 1;
    }
  }
  LayoutMainWindow();
  ActivateRemoteControl();

  if (s.ResetConfig == 1) {
    LoadDefaultConfigFile();
    s.StartupPending = 0;
    // The shut-down that follows saves the loaded configuration.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return;
  }

  if (c.ADBit > 16) {
    services_.ui.MessageBox("当前版本录波器要求AD位数<=16\r\n但实际AD位数为" + std::to_string(c.ADBit), "提示",
                            platform::MsgButtons::Ok);
    c.SimulateAD = 1;
  }
  const auto zero = static_cast<uint16_t>(static_cast<int64_t>(c.VZero));
  if (c.ADBit < 1 || c.ADBit > 17 || zero != (1u << (c.ADBit - 1))) {
    PostStatusText("警告：ADBit与VZero不匹配!");
  }

  menuDigiFilter->setVisible(true);
  menuDigiIntegrate->setVisible(true);
  // The auxiliary windows asked for at start-up.
  if (xyDisplay_ != nullptr && xyDisplay_->menuAutoView->isChecked()) menuDispXYClick();
  if (compositePanel_ != nullptr && compositePanel_->menuAutoView->isChecked()) menuViewCompositeClick();
  // The version heads the run log; what the start logged before it (settings
  // that could not be read, torque tables put back on their default) stays
  // below it rather than being wiped unseen.
  const QString loggedAtStart = Memo1->toPlainText();
  Memo1->setPlainText(QString::fromStdString("网络录波器/示波器 " + VersionText() + "版本。"));
  if (!loggedAtStart.isEmpty()) Memo1->appendPlainText(loggedAtStart);
  // The window is up: what the start wrote goes to disk now, and a failure
  // to store it is told in the run log.
  SaveStartupWrites();
  menuRawFFT->setVisible(true);
  DrawIdleScreen();
  AppendRunLog(s.WindowWord + "运行于" + platform::FormatDayCount(s.ProgramStartTime, "yyyy-mm-dd hh:nn:ss"));
  AppendRunLog(" 这是本程序第 " + std::to_string(c.StartNum) + " 运行!");
  const SaveDirectory& saveDir = Recorder().ResolveSaveDirectory();
  AppendRunLog("\r\n 采样数据存盘路径为：" + saveDir.shown);
  // The run log told of a chosen directory that is gone; the status bar says so too.
  if (!saveDir.missing.empty()) PostStatusText(SaveDirectoryMissingStatusText(saveDir.missing));
  // A kill or a power loss leaves records written whole but not yet named,
  // and writes cut off midway: the first become records, the others go, and
  // the run log tells of each. Nothing but the program's own drafts is
  // touched. On a writer thread, ahead of any record of this run: thousands
  // of drafts on a slow share do not hold the window.
  Recorder().RecoverRecordDrafts(saveDir.path);
  if (confADDialog_ != nullptr) confADDialog_->ShowSimulateSource(c.SimulateType);
  // The network role of the last run; the viewer's takes the stored address.
  if (c.NetworkStatus == kRoleStation) {
    menuServerClick();
  } else if (c.NetworkStatus == kRoleViewer) {
    state_.AutoConnectViewer = 1;
    menuClientClick();
    state_.AutoConnectViewer = 0;
  } else {
    menuAloneClick();
  }
  // The mark value labels as stored: the command inverts the mark set here
  // and shows or hides the labels.
  SetViewOption(&ViewOptions::Trace, state_.wave.IDTrace == 0);
  menuViewTraceClick();
  // The marks' stored kinds through their handlers, which skip their prompts
  // while the start-up is pending and caption the items with what was stored.
  RestoreMarkKinds();
  UpdateChannelScrollRange();
  VScrollBar_Channel->setValue(state_.view.BegDispChannel);
  state_.wave.BegDispChannel = VScrollBar_Channel->value();
  AutoSendDeviceData();
  // The auxiliary windows the user wants at every start.
  if (secondDisp_ != nullptr && secondDisp_->menuAutoView->isChecked()) menuSecondDispClick();
  // An unattended station records from its start; the splash would hide the
  // first blocks.
  if (c.AutoStart == 1) {
    if (aboutBox_ != nullptr) aboutBox_->hide();
    menuStartQuelvarClick();
  }
  s.StartupPending = 0;
}

}  // namespace quelvar
