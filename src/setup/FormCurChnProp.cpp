/*
 * Shows and edits the properties of the channels one waveform window draws, with one grid page for
 * analog channels and one for switch channels. The constructor builds the tabs, buttons and layout
 * and fills both grids from an empty channel list. LoadChannels then records the counts and
 * channel numbers in list_, refills the grids and hides any page without channels. OK checks the
 * switch cells, stores the analog cells, and only then stores the switch cells before accepting;
 * all of these steps go through the CurrentChannelProperties helpers working on state_.config.
 * Window geometry is read from the registry on construction and written back once on destruction.
 */
#include "setup/FormCurChnProp.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/DialogNumbers.h"
#include "platform/qt/StringGrid.h"
#include "shell/WindowPlace.h"

namespace quelvar {

namespace {

// Key prefix under which RestoreWindowPlace and SaveWindowPlace keep this dialog's geometry.
constexpr const char* kGeometryPrefix = "FormCurChnProp";

// A page holding one grid, 5 pixels inside it.
QWidget* NewPage(QWidget* parent, const char* name, StringGrid*& grid, const char* gridName) {
  // The grid comes back through the reference argument, which sets the caller's member; the page
  // owns the grid and the layout through Qt parenting.
  auto* page = new QWidget(parent);
  page->setObjectName(name);
  grid = new StringGrid(page);
  grid->setObjectName(gridName);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(5, 5, 5, 5);
  layout->addWidget(grid);
  return page;
}

}  // namespace

TFormCurChnProp::TFormCurChnProp(AppState& state, platform::RegistryStore& registry, platform::UiHost& ui,
                                 QWidget* parent)
    : QDialog(parent), state_(state), registry_(registry), ui_(ui) {
  setObjectName("FormCurChnProp");
  setWindowTitle(QStringLiteral("当前显示通道属性"));
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  TabSheetAnalog = NewPage(PageControl1, "TabSheetAnalog", GridAnalog, "GridAnalog");
  TabSheetSW = NewPage(PageControl1, "TabSheetSW", GridSW, "GridSW");
  PageControl1->addTab(TabSheetAnalog, QStringLiteral("模拟通道属性"));
  PageControl1->addTab(TabSheetSW, QStringLiteral("开关量通道属性"));
  GridAnalog->setToolTip(QStringLiteral("双击\"类型\"可改变之\r工程值=系数A+系数B*电压值"));
  ButtonOK = new QPushButton(QStringLiteral("确认"), this);
  ButtonOK->setObjectName("ButtonOK");
  ButtonCancel = new QPushButton(QStringLiteral("取消"), this);
  ButtonCancel->setObjectName("ButtonCancel");

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(5);
  layout->addWidget(PageControl1, 1);
  layout->addLayout(buttons);
  resize(520, 360);

  // Only the analog grid reacts to a double click; the switch grid has no such handler.
  connect(GridAnalog, &StringGrid::CellDoubleClicked, this, [this] { GridAnalogDblClick(); });
  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  GridAnalog->SetAcceptButton(ButtonOK);
  GridSW->SetAcceptButton(ButtonOK);
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
  // Both grids start from a default CurrentChannelList, so they show what the helpers give for no
  // channels until LoadChannels fills them.
  GridAnalog->SetCells(CurrentAnalogCells({}, state_.config));
  GridSW->SetCells(CurrentSwitchCells({}, state_.config));
  // Restored after resize(520, 360), so a stored place can replace that size.
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
}

// Destruction goes through FormDestroy so the geometry is saved; destroyed_ keeps a second call
// from saving it again.
TFormCurChnProp::~TFormCurChnProp() { FormDestroy(); }

void TFormCurChnProp::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
}

void TFormCurChnProp::LoadChannels(int32_t analogCount, int32_t switchCount, const std::vector<int32_t>& channels) {
  // list_ keeps the counts and channel numbers for ButtonOKClick, which stores nothing for a kind
  // whose count is below 1.
  list_ = {analogCount, switchCount, channels};
  const int analogTab = PageControl1->indexOf(TabSheetAnalog);
  const int switchTab = PageControl1->indexOf(TabSheetSW);
  // The switch page is set current before the analog page is handled, so the analog page wins only
  // when it has channels; with switches alone the early return below leaves the switch page in
  // front.
  PageControl1->setTabVisible(switchTab, switchCount >= 1);
  if (switchCount >= 1) {
    GridSW->SetCells(CurrentSwitchCells(list_, state_.config));
    PageControl1->setCurrentIndex(switchTab);
  }
  PageControl1->setTabVisible(analogTab, analogCount >= 1);
  // With no analog channels the analog grid keeps its earlier cells, hidden.
  if (analogCount < 1) return;
  GridAnalog->SetCells(CurrentAnalogCells(list_, state_.config, &RefusedInForce(state_)));
  // With both kinds the analog page is in front.
  PageControl1->setCurrentIndex(analogTab);
}

bool TFormCurChnProp::AnalogPageShown() const {
  // Reads tab visibility, so it reflects the last LoadChannels call; before any call both tabs are
  // visible as added.
  return PageControl1->isTabVisible(PageControl1->indexOf(TabSheetAnalog));
}

bool TFormCurChnProp::SwitchPageShown() const { return PageControl1->isTabVisible(PageControl1->indexOf(TabSheetSW)); }

void TFormCurChnProp::GridAnalogDblClick() {
  platform::CellGrid& cells = GridAnalog->Cells();
  // The cell at the grid's current column and row is changed in place, with state_.config.VZero
  // passed along; Refresh then redraws the grid from the changed cells.
  CurrentAnalogDoubleClick(cells, cells.Col(), cells.Row(), state_.config.VZero);
  GridAnalog->Refresh();
}

void TFormCurChnProp::ButtonOKClick() {
  // Any cell still being edited is committed first, so the checks below see the typed text.
  GridAnalog->FinishEditing();
  GridSW->FinishEditing();
  // Every refusal shows as a warning under kNotANumberCaption, and the dialog stays open.
  const auto refuse = [this](const std::string& text) {
    ui_.MessageBox(text, kNotANumberCaption, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
  };
  // The switch grid is checked first and the analog grid stores nothing when
  // it refuses, so a refusal leaves both grids unstored.
  if (list_.SwitchCount >= 1) {
    if (const std::optional<std::string> refusal = CurrentSwitchCellsRefusal(GridSW->Cells(), list_, state_.config)) {
      refuse(*refusal);
      return;
    }
  }
  if (list_.AnalogCount >= 1) {
    if (const std::optional<std::string> refusal =
            StoreCurrentAnalogCells(GridAnalog->Cells(), list_, state_.config,
                                    state_.configInForce.TempConfigActive == 0 ? &state_.refused : nullptr)) {
      refuse(*refusal);
      return;
    }
  }
  // Reached only after both checks pass, so the switch cells are stored after the analog ones.
  if (list_.SwitchCount >= 1) StoreCurrentSwitchCells(GridSW->Cells(), list_, state_.config);
  accept();
}

}  // namespace quelvar
