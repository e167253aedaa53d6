// The main window's side of the signal-processing library panel: its
// command and its hand-over.
#include <QAction>

#include "analysis/FormMatLib.h"
#include "mainwindow/FormMain.h"

namespace quelvar {

// The item is enabled only when a panel is given or a maker for it is registered, and only when
// the signal library was loaded at start-up; the triggered connection is made once, however often
// a panel is handed over.
void TFormMain::SetMatLibPanel(TFormMatLib* panel) {
  matLibPanel_ = panel;
  menuMatlabLib->setEnabled((panel != nullptr || HasWindowMaker(LateWindow::MatLibPanel)) &&
                            state_.startup.LoadSignalLib == 1);
  if (!matLibCommandConnected_) {
    matLibCommandConnected_ = true;
    connect(menuMatlabLib, &QAction::triggered, this, [this] { menuMatLabLibClick(); });
  }
}

void TFormMain::menuMatLabLibClick() {
  // The click checks the start-up flag again itself, so it does nothing without the library,
  // whatever enabled the item.
  if (state_.startup.LoadSignalLib != 1) return;
  MakeWindow(LateWindow::MatLibPanel);
  // If making the window handed no panel over, the click ends here and the spectrum item stays as
  // it was.
  if (matLibPanel_ == nullptr) return;
  // The spectrum item, hidden when the menus are built, shows from the first time this panel
  // opens.
  menuViewSpectrum->setVisible(true);
  matLibPanel_->show();
  matLibPanel_->raise();
  matLibPanel_->activateWindow();
}

}  // namespace quelvar
