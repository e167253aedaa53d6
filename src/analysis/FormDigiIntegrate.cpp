/*
 * Hosts a modal dialog that shows derived-channel definitions in an editable grid and writes the
 * edits back into DerivedChannelDefs. Each RunModal call rebuilds the definitions from the
 * application state and fills the grid before exec runs. The OK click commits any open cell edit
 * and accepts only when ReadDerivedGrid reports no refusal. Grid double-clicks go to
 * DerivedGridDoubleClick and are followed by a repaint. The window place is restored at
 * construction and saved once at destruction, when the definitions are also cleared.
 */
#include "analysis/FormDigiIntegrate.h"

#include <QPushButton>
#include <algorithm>

#include "analysis/DerivedDefinitionGrid.h"
#include "analysis/DerivedSetCommand.h"
#include "common/DialogNumbers.h"
#include "platform/qt/StringGrid.h"
#include "shell/WindowPlace.h"

namespace quelvar {

TFormDigiIntegrate::TFormDigiIntegrate(AppState& state, platform::RegistryStore& registry, platform::UiHost& ui,
                                       QWidget* parent)
    : QDialog(parent), state_(state), registry_(registry), ui_(ui) {
  setObjectName("FormDigiIntegrate");
  setWindowTitle(QStringLiteral("数值积分与差分配置平台"));
  GridDIDef = new StringGrid(this);
  GridDIDef->setObjectName("GridDIDef");
  ButtonOK = new QPushButton(QStringLiteral("确认"), this);
  ButtonOK->setObjectName("ButtonOK");
  ButtonCancel = new QPushButton(QStringLiteral("取消"), this);
  ButtonCancel->setObjectName("ButtonCancel");
  // Auto-default is off on both buttons, so the dialog never presses one by itself on Enter; the
  // OK button is instead handed to the grid through SetAcceptButton.
  ButtonOK->setAutoDefault(false);
  ButtonCancel->setAutoDefault(false);
  resize(760, 420);
  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  GridDIDef->SetAcceptButton(ButtonOK);
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
  connect(GridDIDef, &StringGrid::CellDoubleClicked, this, [this](int col, int row) { GridDIDefDblClick(col, row); });
  // Runs last because it needs the grid to exist, and the place it restores overrides the size set
  // above.
  FormCreate();
}

TFormDigiIntegrate::~TFormDigiIntegrate() { FormDestroy(); }

void TFormDigiIntegrate::FormCreate() {
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, "FormDigiIntegrate");
  GridDIDef->SetEditable(true);
}

void TFormDigiIntegrate::FormDestroy() {
  // The flag keeps the save and clear to one run, whichever caller comes first.
  if (destroyed_) return;
  destroyed_ = true;
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, "FormDigiIntegrate");
  DerivedChannelDefs.clear();
}

int TFormDigiIntegrate::RunModal() {
  // Rebuilding before exec means edits from an earlier, cancelled opening never carry over.
  FormActivate();
  return exec() == QDialog::Accepted ? platform::kModalOk : platform::kModalCancel;
}

void TFormDigiIntegrate::FormActivate() {
  DerivedChannelDefs = DefaultDerivedDefs(state_);
  platform::CellGrid cells;
  FillDerivedGrid(cells, DerivedChannelDefs);
  cells.SetColWidth(0, 40);
  cells.SetColWidth(1, 56);
  cells.SetColWidth(2, 40);
  cells.SetColWidth(7, 120);
  GridDIDef->SetCells(std::move(cells));
}

void TFormDigiIntegrate::ButtonOKClick() {
  // An editor still open in a cell is committed first, or its text would be missing from Cells()
  // when the grid is read.
  GridDIDef->FinishEditing();
  if (const std::optional<std::string> refusal = ReadDerivedGrid(GridDIDef->Cells(), DerivedChannelDefs)) {
    // The dialog stays open for a correction.
    ui_.MessageBox(*refusal, kNotANumberCaption, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    return;
  }
  accept();
}

void TFormDigiIntegrate::GridDIDefDblClick(int col, int row) {
  // The handler may change cell texts, so the grid is repainted afterwards.
  DerivedGridDoubleClick(GridDIDef->Cells(), col, row);
  GridDIDef->Refresh();
}

void TFormDigiIntegrate::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TFormDigiIntegrate::FormResize() {
  const int buttonWidth = 90;
  const int buttonHeight = 28;
  // Buttons sit 7 pixels above the bottom edge; at the designed 760x420 size, buttonTop is 385, OK
  // spans x 270 to 360 and Cancel starts at 400.
  const int buttonTop = height() - 7 - buttonHeight;
  ButtonOK->setGeometry(width() / 2 - buttonWidth - 20, buttonTop, buttonWidth, buttonHeight);
  ButtonCancel->setGeometry(width() / 2 + 20, buttonTop, buttonWidth, buttonHeight);
  // With 760x420 the grid is 739 by 372; std::max keeps both sizes at least 1 when the window is
  // shrunk very small.
  GridDIDef->setGeometry(8, 8, std::max(width() - 8 - 13, 1), std::max(buttonTop - 5 - 8, 1));
}

}  // namespace quelvar
