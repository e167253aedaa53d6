#include <QAction>
#include <QMenu>

#include "auxwin/FormComposite.h"
#include "mainwindow/FormMain.h"

namespace quelvar {

void TFormMain::BuildCompositeCommands() {
  menuViewComposite = menuView->addAction(QStringLiteral("组合显示面板(&D)"));
  menuViewComposite->setObjectName("menuViewComposite");
  connect(menuViewComposite, &QAction::triggered, this, [this] { menuViewCompositeClick(); });
}

void TFormMain::menuViewCompositeClick() {
  MakeWindow(LateWindow::Composite);
  if (compositePanel_ == nullptr) return;
  compositePanel_->show();
  compositePanel_->raise();
}

void TFormMain::ShowCompositeValues(const uint16_t* block) {
  // Asked at every block: the panel may be made, shown or hidden meanwhile.
  if (compositePanel_ != nullptr && compositePanel_->isVisible()) compositePanel_->DrawCompositeValues(block);
}

}  // namespace quelvar
