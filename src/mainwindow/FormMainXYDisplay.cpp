// The main window's side of the X-Y window: its command and its hand-over.
#include <QAction>

#include "auxwin/FormXYDisplay.h"
#include "mainwindow/FormMain.h"

namespace quelvar {

void TFormMain::SetXYDisplay(TFormXYDisplay* window) {
  xyDisplay_ = window;
  menuDispXY->setEnabled(window != nullptr || HasWindowMaker(LateWindow::XYDisplay));
}

void TFormMain::menuDispXYClick() {
  MakeWindow(LateWindow::XYDisplay);
  if (xyDisplay_ == nullptr) return;
  xyDisplay_->show();
  xyDisplay_->raise();
}

}  // namespace quelvar
