// The windows made at their first need: their makers, and the commands they
// enable before the window exists.
#include "auxwin/FormSecondDisp.h"
#include "mainwindow/FormMain.h"

namespace quelvar {

void TFormMain::SetWindowMaker(LateWindow which, std::function<void()> make, bool atStart) {
  makeAtStart_[static_cast<size_t>(which)] = make != nullptr && atStart;
  windowMakers_[static_cast<size_t>(which)] = std::move(make);
  // The window's setter enables its command for a maker as for a window.
  switch (which) {
    case LateWindow::XYDisplay:
      SetXYDisplay(xyDisplay_);
      break;
    case LateWindow::FFTPanel:
      SetFFTPanel(fftPanel_);
      break;
    case LateWindow::MatEngPanel:
      SetMatEngPanel(matEngPanel_);
      break;
    case LateWindow::MatLibPanel:
      SetMatLibPanel(matLibPanel_);
      break;
    case LateWindow::FilterPanel:
      SetFilterPanel(filterPanel_);
      break;
    case LateWindow::DigiIntegrate:
      SetDigiIntegrateDialog(digiIntegrateDialog_);
      break;
    case LateWindow::PrintProp:
    case LateWindow::ExpText:
    case LateWindow::OscilTool:
      break;
    case LateWindow::Composite:
    case LateWindow::SecondDisp:
    case LateWindow::kCount:
      break;
  }
}

void TFormMain::MakeWindow(LateWindow which) {
  const auto& make = windowMakers_[static_cast<size_t>(which)];
  if (!make) return;
  const bool secondDispNew = which == LateWindow::SecondDisp && secondDisp_ == nullptr;
  make();  // a maker makes its window once
  // The layout rebuilds that the second window missed while it was not made:
  // it takes the one in force, and draws the data shown.
  if (secondDispNew && secondDisp_ != nullptr &&
      (state_.display.DispData != nullptr || state_.display.DispValid != 0)) {
    secondDisp_->RebuildPageLayout();
    RequestSecondDispRepaint();
  }
}

void TFormMain::MakeWindowsOpenedAtStart() {
  for (size_t i = 0; i < makeAtStart_.size(); ++i) {
    if (makeAtStart_[i]) MakeWindow(static_cast<LateWindow>(i));
  }
}

}  // namespace quelvar
