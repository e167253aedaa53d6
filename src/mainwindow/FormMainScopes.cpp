// The main window's channel scopes, the analog/switch view, the phases'
// axes, the channel scroll bar and the universal page with its five slots.
// The scope items mirror state_.wave.Options.Scope; only the commands here
// (and the trigger page) change it.
#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "auxwin/FormPage.h"
#include "mainwindow/FormMain.h"
#include "platform/UiHost.h"
#include "setup/FormSelAlgorithm.h"
#include "view/ChannelScopes.h"
#include "view/DisplayLayout.h"
#include "view/WaveRows.h"

namespace quelvar {

namespace {

// Passes the channel scroll bar's key presses to its handler.
class ChannelBarKeys : public QObject {
 public:
  // The filter is a child of the form, so Qt deletes it together with the form.
  ChannelBarKeys(TFormMain& form) : QObject(&form), form_(form) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Every key press is passed on. The base result is returned, so the scroll bar still handles
    // the key itself.
    if (event->type() == QEvent::KeyPress) form_.VScrollBar_ChannelKeyDown(static_cast<QKeyEvent*>(event)->key());
    return QObject::eventFilter(watched, event);
  }

 private:
  TFormMain& form_;
};

}  // namespace

// Each item is joined to the handler at the same index, so the two arrays must stay in step.
void TFormMain::BuildScopeMenus() {
  QAction* const scopeItems[] = {menuScopeChannel, menuScopeLine, menuScope4,       menuScope8,
                                 menuScope16,      menuScopeAll,  menuScopeOverall, menuScopePage};
  void (TFormMain::*const scopeHandlers[])() = {&TFormMain::menuScopeChannelClick, &TFormMain::menuScopeLineClick,
                                                &TFormMain::menuScope4Click,       &TFormMain::menuScope8Click,
                                                &TFormMain::menuScope16Click,      &TFormMain::menuScopeAllClick,
                                                &TFormMain::menuScopeOverallClick, &TFormMain::menuScopePageClick};
  for (size_t i = 0; i < std::size(scopeItems); ++i) {
    // Each lambda captures its handler by value, so it stays valid after the local array is gone.
    connect(scopeItems[i], &QAction::triggered, this, [this, handler = scopeHandlers[i]] {
      // The group has moved the check mark already; it goes back to the
      // recorded scope, and the command decides.
      MirrorScopeItems();
      (this->*handler)();
    });
  }
  // Radio pairs without a group: the click's own toggle is undone first.
  const std::pair<QAction*, void (TFormMain::*)()> pairs[] = {{menuViewAnalog, &TFormMain::menuViewAnalogClick},
                                                              {menuViewSwitch, &TFormMain::menuViewSwitchClick},
                                                              {menuPhaseSingle, &TFormMain::menuPhaseSingleClick},
                                                              {menuPhaseMultiple, &TFormMain::menuPhaseMultipleClick}};
  for (const auto& [item, handler] : pairs) {
    connect(item, &QAction::triggered, this, [this, item, handler] {
      // The action has already toggled itself before triggered fires. Flipping it back leaves the
      // mark to the handler, which sets it only when the view really changes.
      item->setChecked(!item->isChecked());
      (this->*handler)();
    });
  }
  connect(menuScopeVPage, &QAction::triggered, this, [this] { menuScopeVPageClick(); });
  connect(ToolButtonVPage, &QAction::triggered, this, [this] { menuScopeVPageClick(); });
  const std::pair<QAction*, int32_t> pageSlotItems[] = {
      {menuVPage1, 0}, {menuVPage2, 1}, {menuVPage3, 2}, {menuVPage4, 3}, {menuVPage5, 4}};
  // Slots are numbered 0 to 4, following menuVPage1 to menuVPage5.
  for (const auto& [item, slot] : pageSlotItems) {
    connect(item, &QAction::triggered, this, [this, slot] { UniversalPageSlotClick(slot); });
  }

  // The waveform pop-up's twins (none for one line or analog + switch).
  QMenu* twins = PopupMenuBackGroud->addMenu(QStringLiteral("显示通道选择"));
  twins->setObjectName("PopupMenuScope");
  // The first element is a reference to the member pointer, so the assignment below stores the new
  // action in the form's own member.
  const std::tuple<QAction*&, const char*, const char*, void (TFormMain::*)()> twinItems[] = {
      {menuScope1P, "menuScope1P", "显示单通道", &TFormMain::menuScope1PClick},
      {menuScope4P, "menuScope4P", "显示四通道", &TFormMain::menuScope4PClick},
      {menuScope8P, "menuScope8P", "显示八通道", &TFormMain::menuScope8PClick},
      {menuScope16P, "menuScope16P", "显示十六通道", &TFormMain::menuScope16PClick},
      {menuScopeAllP, "menuScopeAllP", "显示全部通道", &TFormMain::menuScopeAllPClick},
      {menuScopePageP, "menuScopePageP", "按预定页显示", &TFormMain::menuScopePagePClick},
      {menuScopeVPageP, "menuScopeVPageP", "万能页显示", &TFormMain::menuScopeVPagePClick}};
  for (const auto& [item, name, caption, handler] : twinItems) {
    item = AddItem(twins, name, caption);
    connect(item, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
  }

  connect(VScrollBar_Channel, &QScrollBar::valueChanged, this, [this] { VScrollBar_ChannelChange(); });
  // The filter is created here and owned by the form through its QObject parent.
  VScrollBar_Channel->installEventFilter(new ChannelBarKeys(*this));
}

// The scope's numeric value picks the item, so this array must follow ChannelScope's order. For
// example, a value of 2 checks menuScope4 and clears the other seven.
void TFormMain::MirrorScopeItems() {
  QAction* const items[] = {menuScopeChannel, menuScopeLine, menuScope4,       menuScope8,
                            menuScope16,      menuScopeAll,  menuScopeOverall, menuScopePage};
  const auto scope = static_cast<size_t>(state_.wave.Options.Scope);
  for (size_t i = 0; i < std::size(items); ++i) items[i]->setChecked(i == scope);
}

void TFormMain::CheckScope(ChannelScope scope) {
  state_.wave.Options.Scope = scope;
  MirrorScopeItems();
}

// Choosing the current scope does nothing. Only Overall and Page ask for a refusal, which depends
// on whether the switch view is on. An accepted scope updates the scroll range, and asks for a
// repaint only while the display is valid and the wave view is shown.
void TFormMain::SelectScope(ChannelScope scope, bool refusedInSwitchView) {
  if (state_.wave.Options.Scope == scope) return;
  const std::optional<std::string> refusal =
      refusedInSwitchView ? ScopeRefusal(scope, state_.wave.Options.ViewSwitch) : std::nullopt;
  if (refusal) {
    // The item group moved the mark to the item clicked: it goes back.
    MirrorScopeItems();
    PostStatusText(*refusal);
    return;
  }
  CheckScope(scope);
  UpdateChannelScrollRange();
  if (state_.display.DispValid == 1 && menuViewWave->isChecked()) state_.wave.RepaintRequested = 1;
}

void TFormMain::menuScopeChannelClick() { SelectScope(ChannelScope::Channel, false); }
void TFormMain::menuScopeLineClick() { SelectScope(ChannelScope::Line, false); }
void TFormMain::menuScope4Click() { SelectScope(ChannelScope::Four, false); }
void TFormMain::menuScope8Click() { SelectScope(ChannelScope::Eight, false); }
void TFormMain::menuScope16Click() { SelectScope(ChannelScope::Sixteen, false); }
void TFormMain::menuScopeAllClick() { SelectScope(ChannelScope::All, false); }
void TFormMain::menuScopeOverallClick() { SelectScope(ChannelScope::Overall, true); }
void TFormMain::menuScopePageClick() { SelectScope(ChannelScope::Page, true); }

// The radio lambda has already restored the mark, so this sets it only when the option really
// changes. A repaint is asked for only in the analog view.
void TFormMain::menuPhaseSingleClick() {
  if (!state_.wave.Options.PhaseMultiple) return;
  SetViewOption(&ViewOptions::PhaseMultiple, false);
  menuPhaseSingle->setChecked(true);
  UpdateChannelScrollRange();
  if (state_.display.DispValid == 1 && menuViewAnalog->isChecked() && menuViewWave->isChecked()) {
    state_.wave.RepaintRequested = 1;
  }
}

void TFormMain::menuPhaseMultipleClick() {
  if (state_.wave.Options.PhaseMultiple) return;
  SetViewOption(&ViewOptions::PhaseMultiple, true);
  menuPhaseSingle->setChecked(false);
  UpdateChannelScrollRange();
  if (state_.display.DispValid == 1 && menuViewAnalog->isChecked() && menuViewWave->isChecked()) {
    state_.wave.RepaintRequested = 1;
  }
}

void TFormMain::menuViewAnalogClick() {
  if (!state_.wave.Options.ViewSwitch) return;
  SetViewOption(&ViewOptions::ViewSwitch, false);
  menuViewAnalog->setChecked(true);
  UpdateChannelScrollRange();
  if (state_.display.DispValid == 1 && menuViewWave->isChecked()) state_.wave.RepaintRequested = 1;
}

void TFormMain::menuViewSwitchClick() {
  // The refusal is checked before the already-on test, so it is posted even when the switch view
  // is already active.
  if (const std::optional<std::string> refusal = SwitchViewRefusal(state_.config)) {
    PostStatusText(*refusal);
    return;
  }
  if (state_.wave.Options.ViewSwitch) return;
  SetViewOption(&ViewOptions::ViewSwitch, true);
  menuViewAnalog->setChecked(false);
  UpdateChannelScrollRange();
  if (state_.display.DispValid == 1 && menuViewWave->isChecked()) state_.wave.RepaintRequested = 1;
  // Those two scopes show analog rows; the switch inputs are shown all.
  const ChannelScope scope = state_.wave.Options.Scope;
  // menuScopeAllClick selects All without the switch-view refusal, so this change cannot be
  // refused.
  if (scope == ChannelScope::Overall || scope == ChannelScope::Page) menuScopeAllClick();
}

int32_t TFormMain::LineOfChannel(int32_t channel) const { return quelvar::LineOfChannel(state_.config, channel); }

// CurrentLine is updated on every change. The first channel shown, and with it a repaint in
// ViewMode 0, changes only when the start really moves.
void TFormMain::VScrollBar_ChannelChange() {
  WaveViewState& v = state_.wave;
  if (state_.display.DispValid == 0) return;
  const ChannelScrollStart start =
      ScrolledChannelStart(state_.config, v.Options, VScrollBar_Channel->value(), VScrollBar_Channel->maximum());
  v.CurrentLine = start.CurrentLine;
  if (start.BegDispChannel == v.BegDispChannel) return;
  v.BegDispChannel = start.BegDispChannel;
  if (v.ViewMode == 0) v.RepaintRequested = 1;
}

void TFormMain::VScrollBar_ChannelKeyDown(int key) {
  // These are the ASCII codes of '0' and '9', which Qt's Key_0 to Key_9 share. For example, key
  // '3' (51) sets the bar to 3, clamped by setValue to the bar's range.
  constexpr int kDigit0 = 48, kDigit9 = 57;
  if (key < kDigit0 || key > kDigit9) return;
  {
    // Signals are blocked so that setValue does not run the change handler. The handler is then
    // called exactly once below.
    const QSignalBlocker quiet(VScrollBar_Channel);
    VScrollBar_Channel->setValue(key - kDigit0);
  }
  VScrollBar_ChannelChange();
}

// The dialog is created on first use and kept for later calls.
TFormPage* TFormMain::PageDialog() {
  if (pageDialog_ == nullptr) {
    pageDialog_ = new TFormPage(state_, services_.registry, services_.ui, this);
    // The page dialog fills its lists from the algorithm the picker names.
    pageDialog_->SetAlgorithmChooser([this]() -> std::optional<std::string> {
      TFormSelAlgorithm& picker = SelAlgorithmDialog();
      if (services_.ui.ShowModal(picker) != platform::kModalOk) return std::nullopt;
      return picker.EditAlgorithmNo->text().toStdString();
    });
  }
  return pageDialog_;
}

void TFormMain::menuScopeVPageClick() {
  // Refused as SelectUniversalPage refuses, but said: the command otherwise seems dead.
  if (const std::optional<std::string> refusal = UniversalPageRefusal(state_.display)) {
    PostStatusText(*refusal);
    return;
  }
  // The dialog edits a scratch copy. Cancelling returns before TakeUniversalPageFromScratch, so
  // the stored universal page stays as it was.
  CopyUniversalPageToScratch(state_.pages, state_.UniversalPage);
  if (services_.ui.ShowModal(*PageDialog()) != platform::kModalOk) return;
  if (menuViewSwitch->isChecked()) menuViewAnalogClick();
  TakeUniversalPageFromScratch(state_.UniversalPage, state_.pages);
  FillUniversalPage(state_.pages, state_.config, state_.wave.PageLayout);
  SelectUniversalPage();
}

int TFormMain::SelectUniversalPage() {
  // Returns 0 when refused and 1 otherwise.
  if (UniversalPageRefusal(state_.display)) return 0;
  // The switch view has no pages: its scroll range would cut the page number.
  if (menuViewSwitch->isChecked()) menuViewAnalogClick();
  CheckScope(ChannelScope::Page);
  // The range is updated before setValue, so the value is clamped to the range of the Page scope
  // and not the previous one.
  UpdateChannelScrollRange();
  {
    const QSignalBlocker quiet(VScrollBar_Channel);
    VScrollBar_Channel->setValue(state_.config.TotalPages);
  }
  VScrollBar_ChannelChange();
  if (state_.display.DispValid == 1 && menuViewWave->isChecked()) state_.wave.RepaintRequested = 1;
  return 1;
}

void TFormMain::UniversalPageSlotClick(int32_t slot) {
  // The old slot is saved before it is overwritten, so the switch below can act on both slots.
  const int32_t old = state_.pages.VPageNum;
  state_.pages.VPageNum = slot;
  QAction* const items[] = {menuVPage1, menuVPage2, menuVPage3, menuVPage4, menuVPage5};
  // Exactly the clicked slot's item is checked; slot is expected to be in 0 to 4.
  for (int32_t k = 0; k < kStoredUniversalPages; ++k) items[k]->setChecked(k == slot);
  SwitchUniversalPageSlot(old, slot);
}

void TFormMain::SwitchUniversalPageSlot(int32_t oldSlot, int32_t newSlot) {
  quelvar::SwitchUniversalPageSlot(state_.pages, oldSlot, newSlot);
  FillUniversalPage(state_.pages, state_.config, state_.wave.PageLayout);
  SelectUniversalPage();
  // A repaint is requested even when SelectUniversalPage refused the page.
  state_.wave.RepaintRequested = 1;
}

}  // namespace quelvar
