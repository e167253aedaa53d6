// The main window's Y scaling, DC/AC display and display toggles. The view
// options record is what the renderer reads; these handlers change it and
// the check marks that show it together.
#include <QAction>
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QScrollBar>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "auxwin/FormTool.h"
#include "mainwindow/FormMain.h"
#include "platform/Canvas.h"
#include "platform/UiHost.h"
#include "platform/qt/QtText.h"
#include "view/Palette.h"
#include "view/YScaling.h"

namespace quelvar {

namespace {

// A view option, its menu item and the item's twin in the waveform's pop-up.
struct ViewOptionItems {
  // The bool in ViewOptions that this entry shows; SetViewOption finds an entry by comparing this
  // pointer.
  bool ViewOptions::*option;
  QAction* item;
  // Null where the option has no pop-up twin; each loop over these entries checks it before use.
  QAction* twin;
};

// Rebuilt on each call from the window's current action pointers. SetViewOption,
// MirrorViewOptionsToMenus and FollowViewOptionItems all walk this list, so an option missing from
// it has no check mark kept in step with the record.
std::vector<ViewOptionItems> OptionItems(const TFormMain& f) {
  return {{&ViewOptions::ScaleOut, f.menuScaleOut, nullptr},
          {&ViewOptions::XScale, f.menuViewXScale, f.menuViewXScaleP},
          {&ViewOptions::ScaleAlways, f.menuViewScaleAlways, f.menuViewScaleAlwaysP},
          {&ViewOptions::NoGridLines, f.menuViewGridLine, f.menuViewGridLineP},
          {&ViewOptions::GridDotted, f.menuViewGridPoint, f.menuViewGridPointP},
          {&ViewOptions::YGrid, f.menuViewYGrid, nullptr},
          {&ViewOptions::In1Axial, f.menuViewIn1Axial, nullptr},
          {&ViewOptions::Trace, f.menuViewTrace, f.menuViewTraceP},
          {&ViewOptions::BGTrans, f.menuBGTrans, nullptr},
          {&ViewOptions::ViewV, f.menuViewV, nullptr},
          {&ViewOptions::XAxialTime, f.menuXAxialTime, nullptr},
          {&ViewOptions::AbsoluteTime, f.menuAbsoluteTime, nullptr},
          {&ViewOptions::Monitor, f.menuMonitor, nullptr},
          {&ViewOptions::TopMost, f.menuTopMost, nullptr},
          {&ViewOptions::ViewSwitch, f.menuViewSwitch, nullptr},
          {&ViewOptions::PhaseMultiple, f.menuPhaseMultiple, nullptr}};
}

// Position matters: MirrorViewOptionsToMenus checks item i when Scope equals i, so a Scope of 5
// checks menuScopeAll.
std::vector<QAction*> ScopeItems(const TFormMain& f) {
  // In the order of ChannelScope.
  return {f.menuScopeChannel, f.menuScopeLine, f.menuScope4,       f.menuScope8,
          f.menuScope16,      f.menuScopeAll,  f.menuScopeOverall, f.menuScopePage};
}

// DataShown repaints for any nonzero DispValid; DataValid repaints only when DispValid is exactly
// 1.
enum class RepaintWhen { DataShown, DataValid };

// Inverts the option through SetViewOption so its check marks follow. If data is present under the
// chosen rule, it then leaves a repaint request for the next tick.
void ToggleAndRepaint(TFormMain& f, AppState& state, bool ViewOptions::*option, RepaintWhen when) {
  f.SetViewOption(option, !(state.wave.Options.*option));
  const int16_t valid = state.display.DispValid;
  if (when == RepaintWhen::DataValid ? valid == 1 : valid != 0) state.wave.RepaintRequested = 1;
}

// Turns a colour in its stored form into a QColor through platform::Color's own decoding.
QColor StoredColor(uint32_t bgr) {
  const platform::Color c = platform::Color::FromStored(bgr);
  return QColor(c.red, c.green, c.blue);
}

}  // namespace

// Writes the record first, then sets the item and its twin for this one option only; other
// options' marks are untouched.
void TFormMain::SetViewOption(bool ViewOptions::*option, bool on) {
  state_.wave.Options.*option = on;
  for (const ViewOptionItems& o : OptionItems(*this)) {
    if (o.option != option) continue;
    o.item->setChecked(on);
    if (o.twin != nullptr) o.twin->setChecked(on);
  }
}

// Sets each listed item from the record, for when the whole record has changed at once.
void TFormMain::MirrorViewOptionsToMenus() {
  const ViewOptions& options = state_.wave.Options;
  for (const ViewOptionItems& o : OptionItems(*this)) {
    o.item->setChecked(options.*o.option);
    if (o.twin != nullptr) o.twin->setChecked(options.*o.option);
  }
  // These two items show the inverse of their options: menuViewAnalog is checked while ViewSwitch
  // is off.
  menuViewAnalog->setChecked(!options.ViewSwitch);
  menuPhaseSingle->setChecked(!options.PhaseMultiple);
  const std::vector<QAction*> scopes = ScopeItems(*this);
  for (size_t i = 0; i < scopes.size(); ++i) {
    // Exactly one scope item ends checked when Scope lies within the list, and none otherwise.
    scopes[i]->setChecked(static_cast<int>(i) == static_cast<int>(options.Scope));
  }
  ToolButtonMonitor->setChecked(options.Monitor);
}

// A toggle from the menu writes straight into the record. setChecked in SetViewOption also emits
// toggled, which only rewrites the value already stored.
void TFormMain::FollowViewOptionItems() {
  for (const ViewOptionItems& o : OptionItems(*this)) {
    connect(o.item, &QAction::toggled, this, [this, option = o.option](bool on) { state_.wave.Options.*option = on; });
  }
  // The scope items are not followed: the scope commands set the record
  // and mirror it (FormMainScopes.cpp).
}

// Y gain, offset and DC/AC.

QAction* TFormMain::YZoomPresetItem(int32_t gain) const {
  // Listed in kYZoomPresets' order, so the index from YZoomPresetIndex picks the matching item;
  // the static_assert catches a length mismatch.
  QAction* const items[] = {menuYZoom1,   menuYZoom2,   menuYZoom5,   menuYZoom10,   menuYZoom20,  menuYZoom50,
                            menuYZoom100, menuYZoom200, menuYZoom500, menuYZoom1000, menuYZoom2000};
  static_assert(std::size(items) == kYZoomPresets.size());
  const int index = YZoomPresetIndex(gain);
  // A gain that is not one of the presets gives null.
  return index < 0 ? nullptr : items[index];
}

void TFormMain::CheckYZoomPresetItem(int32_t gain) {
  // Each preset is looked up by its own value, so no item is null here. Only the item equal to
  // gain ends checked, or none if gain is no preset.
  for (int32_t preset : kYZoomPresets) YZoomPresetItem(preset)->setChecked(preset == gain);
}

void TFormMain::YZoomPresetClick(int32_t gain) {
  QAction* const item = YZoomPresetItem(gain);
  // An unknown gain or the preset already checked changes nothing, so repeating a click does not
  // rescale the offset.
  if (item == nullptr || item->isChecked()) return;
  CheckYZoomPresetItem(gain);
  const int32_t previous = state_.wave.YZoom;
  state_.wave.YZoom = gain;
  // The old gain lets UpdateYOffsetRange rescale the bar's position to the new range.
  UpdateYOffsetRange(previous);
}

void TFormMain::ToolButtonYCompressClick() {
  const int32_t gain = state_.wave.YZoom;
  // A refused step posts the reason and leaves the gain as it is; otherwise the gain moves one
  // preset down.
  if (const auto refusal = YZoomStepRefusal(state_.display.DataSourceMode, gain, false)) {
    PostStatusText(*refusal);
    return;
  }
  YZoomPresetClick(NextSmallerYZoom(gain));
}

void TFormMain::ToolButtonYExpandClick() {
  const int32_t gain = state_.wave.YZoom;
  if (const auto refusal = YZoomStepRefusal(state_.display.DataSourceMode, gain, true)) {
    PostStatusText(*refusal);
    return;
  }
  YZoomPresetClick(NextLargerYZoom(gain));
}

void TFormMain::UpdateYOffsetRange(int32_t previousYZoom) {
  WaveViewState& w = state_.wave;
  // Read before setRange, which clamps the value into the new range, so the rescaling starts from
  // the old position.
  const int position = VScrollBar_YOffset->value();
  const int32_t half = YOffsetHalfRange(w.YZoom);
  VScrollBar_YOffset->setRange(-half, half);
  VScrollBar_YOffset->setValue(RescaledYOffsetPosition(position, w.YZoom, previousYZoom));
  if (state_.display.DispValid == 1) w.RepaintRequested = 1;
}

void TFormMain::VScrollBar_YOffsetChange() {
  WaveViewState& w = state_.wave;
  // The bar's value is negated, so smaller bar values give larger offsets.
  const int32_t offset = -VScrollBar_YOffset->value();
  if (offset == w.YOffset) return;
  w.YOffset = offset;
  // The AC display removes the mean, so the offset does not show there.
  if (state_.display.DispValid != 0 && w.IDDC == 1) w.RepaintRequested = 1;
}

void TFormMain::menuDCClick() {
  // IDDC 1 means DC, 0 means AC; both items are set by hand so exactly one stays checked.
  state_.wave.IDDC = 1;
  menuDC->setChecked(true);
  menuAC->setChecked(false);
  if (state_.display.DispValid != 0) state_.wave.RepaintRequested = 1;
}

void TFormMain::menuACClick() {
  state_.wave.IDDC = 0;
  menuDC->setChecked(false);
  menuAC->setChecked(true);
  if (state_.display.DispValid != 0) state_.wave.RepaintRequested = 1;
}

// The simple toggles.

void TFormMain::menuScaleOutClick() { ToggleAndRepaint(*this, state_, &ViewOptions::ScaleOut, RepaintWhen::DataValid); }
// Only ScaleOut waits for DispValid to be exactly 1; the scale and grid toggles repaint for any
// nonzero DispValid.
void TFormMain::menuViewXScaleClick() { ToggleAndRepaint(*this, state_, &ViewOptions::XScale, RepaintWhen::DataShown); }
void TFormMain::menuViewScaleAlwaysClick() {
  ToggleAndRepaint(*this, state_, &ViewOptions::ScaleAlways, RepaintWhen::DataShown);
}
void TFormMain::menuViewGridLineClick() {
  ToggleAndRepaint(*this, state_, &ViewOptions::NoGridLines, RepaintWhen::DataShown);
}
void TFormMain::menuViewGridPointClick() {
  ToggleAndRepaint(*this, state_, &ViewOptions::GridDotted, RepaintWhen::DataShown);
}
void TFormMain::menuViewYGridClick() { ToggleAndRepaint(*this, state_, &ViewOptions::YGrid, RepaintWhen::DataShown); }
void TFormMain::menuViewIn1AxialClick() {
  ToggleAndRepaint(*this, state_, &ViewOptions::In1Axial, RepaintWhen::DataShown);
}

// Mark labels and the colour scheme.

void TFormMain::menuViewTraceClick() {
  SetViewOption(&ViewOptions::Trace, !state_.wave.Options.Trace);
  // Live means monitoring is checked while a run is in progress; the labels are hidden then, and
  // also without data.
  const bool live = menuMonitor->isChecked() && state_.RunState != kRunIdle;
  const bool shown = state_.wave.Options.Trace && !live && state_.display.DispValid != 0;
  for (QLabel* label : {Label_Mark1, Label_Mark2}) {
    label->setVisible(shown);
    if (shown) label->update();
  }
  // The labels show for any nonzero DispValid, but the marks are redrawn only when it is 1.
  if (shown && state_.display.DispValid == 1) DrawMarks();
}

void TFormMain::ApplyMarkLabelColours() {
  const int row = PaletteRow(state_.wave.WhiteBG);
  const auto& colours = state_.config.ColorPalette[static_cast<size_t>(row)];
  const bool transparent = state_.wave.Options.BGTrans;
  const std::pair<QLabel*, uint32_t> labels[] = {{Label_Mark1, colours[kSlotYellowMark]},
                                                 {Label_Mark2, colours[kSlotRedMark]}};
  for (const auto& [label, stored] : labels) {
    QPalette palette = label->palette();
    // A transparent label draws the mark colour as text over the picture. An opaque label fills
    // with the mark colour and writes in white on the white row, black on the other.
    if (transparent) {
      palette.setColor(QPalette::WindowText, StoredColor(stored));
    } else {
      palette.setColor(QPalette::Window, StoredColor(stored));
      palette.setColor(QPalette::WindowText, row == kPaletteRowWhite ? Qt::white : Qt::black);
    }
    label->setAutoFillBackground(!transparent);
    label->setPalette(palette);
  }
}

void TFormMain::menuBGTransClick() {
  SetViewOption(&ViewOptions::BGTrans, !state_.wave.Options.BGTrans);
  ApplyMarkLabelColours();
  DrawMarks();
}

void TFormMain::menuWhiteBGClick() {
  // The item's check is inverted here and read back as WhiteBG.
  menuWhiteBG->setChecked(!menuWhiteBG->isChecked());
  state_.wave.WhiteBG = menuWhiteBG->isChecked() ? 1 : 0;
  // The labels take the new row's colours; their transparency stays (the
  // handler inverts the mark back).
  SetViewOption(&ViewOptions::BGTrans, !state_.wave.Options.BGTrans);
  menuBGTransClick();
  // The oscilloscope tool's channel edits take the new row's colours as well.
  if (oscilTool_ != nullptr) oscilTool_->RecolourChannelEdits(PaletteRow(state_.wave.WhiteBG));
  if (state_.display.DispValid != 0) {
    state_.wave.RepaintRequested = 1;
  } else {
    DrawIdleScreen();
  }
}

// Graduations, stay on top.

void TFormMain::menuDispScaleClick() {
  WaveViewState& w = state_.wave;
  const std::string current = std::to_string(w.DispScale);
  // The current count is the default answer; when the box returns no answer, the current count is
  // kept before GraduationCountAnswer converts it.
  const std::optional<std::string> answer = services_.ui.InputBox("请选择图形刻度数", "新X刻度数目为：  ", current);
  w.DispScale = GraduationCountAnswer(answer.value_or(current));
  menuDispScale->setText(Q("X刻度数(=" + std::to_string(w.DispScale) + ")"));
  // Set even without data; the tick acts on it only once DispValid is 1.
  w.RepaintRequested = 1;
}

void TFormMain::menuTopMostClick() {
  SetViewOption(&ViewOptions::TopMost, !state_.wave.Options.TopMost);
  // Changing a shown window's flags hides it; it comes back at once.
  const bool shown = isVisible();
  // Set after the record, so the window flag follows the option's new value.
  setWindowFlag(Qt::WindowStaysOnTopHint, state_.wave.Options.TopMost);
  if (shown) show();
}

}  // namespace quelvar
