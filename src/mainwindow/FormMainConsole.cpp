// The main window's way to the remote-control console.
#include "mainwindow/FormMain.h"
#include "net/FormRemoteControl.h"

namespace quelvar {

void TFormMain::menuRemoteControlClick() {
  if (remoteConsole_ == nullptr) return;
  remoteConsole_->show();
  remoteConsole_->raise();
  remoteConsole_->activateWindow();
}

}  // namespace quelvar
