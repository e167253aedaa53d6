// The main window's side of the second waveform window: its menu command,
// the marks mapping to it, its redraw at the interface tick and its
// redraw requests.
#include <QAction>
#include <QMenu>
#include <algorithm>
#include <optional>
#include <vector>

#include "auxwin/FormPage.h"
#include "auxwin/FormSecondDisp.h"
#include "auxwin/SecondDispCommands.h"
#include "mainwindow/FormMain.h"
#include "setup/FormCurChnProp.h"
#include "view/ChannelScopes.h"

namespace quelvar {

namespace {

// The DataSourceMode value for which the second waveform window is refused.
constexpr int32_t kOscilloscopeSource = 2;

}  // namespace

void TFormMain::BuildSecondDispCommands() {
  menuSecondDisp = AddItem(menuView, "menuSecondDisp", "显示第二波形显示窗口");
  connect(menuSecondDisp, &QAction::triggered, this, [this] { menuSecondDispClick(); });
  connect(menuMapInstToSecondDisp, &QAction::triggered, this, [this] { menuMapInstToSecondDispClick(); });
}

void TFormMain::SetSecondDisp(TFormSecondDisp* window) {
  // The old window's callbacks are cleared so that it no longer calls back into this form. Passing
  // nullptr only detaches the old window.
  if (secondDisp_ != nullptr) {
    secondDisp_->onMapToMainWave = nullptr;
    secondDisp_->runPageDialog = nullptr;
    secondDisp_->runCurChnProp = nullptr;
  }
  secondDisp_ = window;
  if (window == nullptr) return;
  window->onMapToMainWave = [this](int32_t first, int32_t count) { SetXWindow(first, count); };
  window->runPageDialog = [this] { return services_.ui.ShowModal(*PageDialog()) == platform::kModalOk; };
  window->runCurChnProp = [this](const WaveViewState& v) {
    if (curChnPropDialog_ == nullptr)
      curChnPropDialog_ = new TFormCurChnProp(state_, services_.registry, services_.ui, this);
    // The count is clamped to DrawnChannels' size so that the copied range stays inside the
    // vector. For example, 5 analog plus 4 switch channels with 8 stored gives 8, and a negative
    // sum gives 0.
    const int32_t drawn =
        std::clamp(v.DrawnAnalogCount + v.DrawnSwitchCount, 0, static_cast<int32_t>(v.DrawnChannels.size()));
    curChnPropDialog_->LoadChannels(v.DrawnAnalogCount, v.DrawnSwitchCount,
                                    std::vector<int32_t>(v.DrawnChannels.begin(), v.DrawnChannels.begin() + drawn));
    return services_.ui.ShowModal(*curChnPropDialog_) == platform::kModalOk;
  };
}

void TFormMain::menuSecondDispClick() {
  if (state_.display.DataSourceMode == kOscilloscopeSource) {
    PostStatusText("提示：当前模式下第二波形窗口无法显示！");
    return;
  }
  MakeWindow(LateWindow::SecondDisp);
  // MakeWindow can leave secondDisp_ null, in which case nothing is shown.
  if (secondDisp_ == nullptr) return;
  secondDisp_->show();
  secondDisp_->raise();
}

void TFormMain::menuMapInstToSecondDispClick() {
  // Refusals are checked in this order: no waveform, then oscilloscope mode, then the window being
  // closed. Only the first one found is posted.
  if (const std::optional<std::string> refusal = NoWaveformRefusal(state_.display)) {
    PostStatusText(*refusal);
    return;
  }
  if (state_.display.DataSourceMode == kOscilloscopeSource) {
    PostStatusText("提示：当前模式下第二波形窗口无法显示！");
    return;
  }
  if (state_.SecondDispVisible == 0 || secondDisp_ == nullptr) {
    PostStatusText("提示：第二波形窗口未打开！");
    return;
  }
  const XWindow window = MarksWindow(state_.wave);
  secondDisp_->SetXWindow(window.first, window.count);
}

void TFormMain::RequestSecondDispRepaint() {
  if (secondDisp_ != nullptr) secondDisp_->RepaintRequested = 1;
}

void TFormMain::RedrawSecondDispAtTick() {
  if (secondDisp_ == nullptr) return;
  // The status tick runs on every call, while the waveform is redrawn only when
  // SecondDispRedrawDue agrees.
  secondDisp_->StatusTick();
  if (SecondDispRedrawDue(state_.display.DispValid, secondDisp_->RepaintRequested, state_.SecondDispVisible)) {
    secondDisp_->RedrawWaveform();
  }
}

}  // namespace quelvar
