/*
 * Builds the switch-input dialog around one editable grid, with a summary label above it and OK
 * and Cancel below. Creation restores the window place and column widths from the settings tree,
 * and destruction saves both. The channel-group dialog calls FillFromTable before showing it, and
 * each showing resets the summary to the first row. A click rewrites the summary and a double
 * click cycles a cell's value. OK stores the grid into state_.config and stays open on a refusal;
 * only a successful store makes the page count given to FillFromTable the live TotalPages.
 */
#include "setup/FormBin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/qt/QtText.h"
#include "platform/qt/StringGrid.h"
#include "setup/SwitchChannelGrid.h"
#include "shell/WindowGeometry.h"
#include "shell/WindowPlace.h"

namespace quelvar {

namespace {

// These settings-tree prefixes must stay the same between runs, or stored places and widths are
// not found.
const char* const kGeometryPrefix = "FormBin";
const char* const kColumnWidthPrefix = "FormBin_GridColWidth";
// This is the place and size before any stored place is restored; FormCreate runs after move and
// resize and replaces them with the stored place.
constexpr int kDesignedLeft = 200, kDesignedTop = 150, kDesignedWidth = 640, kDesignedHeight = 400;
// The smallest client area the window keeps.
constexpr int kMinimumClient = 150;

// All columns are read and written, so a grid of four columns gives 0, 1, 2, 3.
std::vector<int> AllColumns() {
  std::vector<int> columns;
  for (int c = 0; c < kSwitchGridCols; ++c) columns.push_back(c);
  return columns;
}

}  // namespace

TFormBin::TFormBin(AppState& state, platform::RegistryStore& registry, platform::UiHost& ui, QWidget* parent)
    : QDialog(parent), state_(state), registry_(registry), ui_(ui) {
  setObjectName("FormBin");
  setWindowTitle(QStringLiteral("开关量设置"));
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Grid_Binary = new StringGrid(this);
  Grid_Binary->setObjectName("Grid_Binary");
  ButtonOK = new QPushButton(QStringLiteral("确定"), this);
  ButtonOK->setObjectName("ButtonOK");
  ButtonCancel = new QPushButton(QStringLiteral("取消"), this);
  ButtonCancel->setObjectName("ButtonCancel");

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(Grid_Binary, 1);
  layout->addLayout(buttons);
  // The grid stretches with the window, which keeps a usable least size.
  setMinimumSize(kMinimumClient, kMinimumClient);

  connect(Grid_Binary, &StringGrid::CellSelected, this, [this] { Grid_BinaryClick(); });
  // A heading cell never becomes the current cell: a double click there does nothing.
  connect(Grid_Binary, &StringGrid::CellDoubleClicked, this, [this](int col, int row) {
    if (!Grid_Binary->Cells().IsFixed(col, row)) Grid_BinaryDblClick();
  });
  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  Grid_Binary->SetAcceptButton(ButtonOK);
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });

  // This is the designed place; the stored one, if any, replaces it in FormCreate.
  move(kDesignedLeft, kDesignedTop);
  resize(kDesignedWidth, kDesignedHeight);
  FormCreate();
}

TFormBin::~TFormBin() { FormDestroy(); }

void TFormBin::FormCreate() {
  Grid_Binary->SetEditable(true);
  platform::CellGrid grid = NewSwitchGrid();
  // Widths are read into the new grid before SetCells hands it to the widget, so the widget starts
  // at the stored widths.
  ReadGridColumnWidths(registry_, state_.startup.AppKeyName, kColumnWidthPrefix, AllColumns(), grid);
  Grid_Binary->SetCells(std::move(grid));
  Grid_Binary->setToolTip(QStringLiteral("双击启动方式和压缩方式,改变之"));
  // The same least size as the constructor's is passed here.
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix, kMinimumClient);
}

void TFormBin::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
  // Widths are written from Grid_Binary->Cells() as they stand at destruction.
  WriteGridColumnWidths(registry_, state_.startup.AppKeyName, kColumnWidthPrefix, AllColumns(), Grid_Binary->Cells());
}

void TFormBin::showEvent(QShowEvent* event) {
  // A spontaneous show comes from the window system, as when a minimized window is restored; only
  // a show the program asks for resets the row and checks the lock.
  if (!event->spontaneous()) {
    FormShow();
    FormActivate();
  }
  QDialog::showEvent(event);
}

void TFormBin::FormShow() {
  selectedRow_ = 0;
  ShowRowSummary();
}

void TFormBin::FormActivate() {
  // While ConfigUnlocked is 0, OK is disabled and only Cancel closes the dialog, so nothing is
  // stored.
  if (state_.startup.ConfigUnlocked == 0) ButtonOK->setEnabled(false);
}

void TFormBin::FillFromTable(int32_t count, int32_t totalPages) {
  // Kept for OK alone; the live TotalPages is unchanged until a store succeeds.
  totalPages_ = totalPages;
  FillSwitchGrid(Grid_Binary->Cells(), state_.config, count);
  Grid_Binary->Refresh();
}

void TFormBin::Grid_BinaryClick() {
  // Grid row 0 is the heading, so clicking grid row 3 selects input 2, and the heading row gives
  // -1, which is clamped to 0.
  selectedRow_ = std::max(Grid_Binary->Cells().Row() - 1, 0);
  ShowRowSummary();
}

void TFormBin::Grid_BinaryDblClick() {
  platform::CellGrid& grid = Grid_Binary->Cells();
  platform::RecordCells rows(grid, platform::RecordCells::Layout::RecordPerRow);
  // CycleCell steps the current cell through its column's values from SwitchGridCycles and reports
  // whether it changed; only then are the grid and summary redrawn.
  if (platform::CycleCell(rows, grid.Col(), grid.Row(), SwitchGridCycles())) {
    Grid_Binary->Refresh();
    ShowRowSummary();
  }
}

void TFormBin::ShowRowSummary() { Label1->setText(Q(SwitchRowSummary(Grid_Binary->Cells(), selectedRow_))); }

void TFormBin::ButtonOKClick() {
  // Commits a cell still open in its editor so the typed text is in Cells() before the store.
  Grid_Binary->FinishEditing();
  const ChannelGroupRefusal refusal = StoreSwitchGrid(Grid_Binary->Cells(), totalPages_, state_.config);
  if (refusal.refused()) {
    // The dialog stays open for a correction.
    ui_.MessageBox(refusal.text, refusal.caption, refusal.buttons);
    return;
  }
  // Set only after the store passed, so a refused OK leaves the live page count as it was.
  state_.config.TotalPages = totalPages_;
  accept();
}

}  // namespace quelvar
