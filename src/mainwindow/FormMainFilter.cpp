// The main window's side of the offline filter: its command and the panel's
// hand-over.
#include <QAction>

#include "analysis/FilterPass.h"
#include "analysis/FormFilter.h"
#include "mainwindow/FormMain.h"
#include "platform/UiHost.h"

namespace quelvar {

void TFormMain::SetFilterPanel(TFormFilter* panel) {
  // A panel that is replaced stops posting status text through this window before the new one
  // takes the sink.
  if (filterPanel_ != nullptr) filterPanel_->StatusSink = nullptr;
  filterPanel_ = panel;
  if (panel != nullptr) panel->StatusSink = [this](const std::string& text) { PostStatusText(text); };
  const bool available = panel != nullptr || HasWindowMaker(LateWindow::FilterPanel);
  // Drops any earlier connection to this window, so repeated hand-overs leave at most one click
  // handler on the item.
  QObject::disconnect(menuDigiFilter, &QAction::triggered, this, nullptr);
  if (available) connect(menuDigiFilter, &QAction::triggered, this, [this] { menuDigiFilterClick(); });
  menuDigiFilter->setEnabled(available);
}

void TFormMain::menuDigiFilterClick() {
  // Neither a panel nor a way to make one: the command does nothing.
  if (filterPanel_ == nullptr && !HasWindowMaker(LateWindow::FilterPanel)) return;
  if (const std::optional<std::string> refusal = FilterCommandRefusal(state_)) {
    PostStatusText(*refusal);
    return;
  }
  // The panel is made only once the command is allowed; making it can still fail.
  if (filterPanel_ == nullptr) MakeWindow(LateWindow::FilterPanel);
  if (filterPanel_ == nullptr) return;
  services_.ui.ShowModal(*filterPanel_);
}

}  // namespace quelvar
