/*
 * Builds the torque-table editor: one grid for the three sensors' 21-point tables, OK, Cancel,
 * save and load buttons, and a status line for messages. Creation reads the tables from the
 * settings tree unless start-up already did, and destruction writes state_.torque back together
 * with the window place. Each showing redraws the grid from state_.torque and checks it. OK, save
 * and load each pass the grid's cells through CheckTorqueGrid, so only a checked grid reaches
 * state_.torque or a file. A loaded file only fills the grid; it reaches state_.torque only when
 * OK accepts it.
 */
#include "setup/FormCaliTorque.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/RegistryStore.h"
#include "platform/qt/QtText.h"
#include "platform/qt/StatusLine.h"
#include "platform/qt/StringGrid.h"
#include "shell/WindowPlace.h"

namespace quelvar {

namespace {

constexpr const char* kGeometryPrefix = "FormCaliTorque";
// This is the width before any stored place is restored; the height comes from the layout.
constexpr int kDefaultWidth = 560;

}  // namespace

TFormCaliTorque::TFormCaliTorque(AppState& state, platform::RegistryStore& registry, platform::UiHost& ui,
                                 QWidget* parent)
    : QDialog(parent), state_(state), registry_(registry), ui_(ui) {
  setObjectName("FormCaliTorque");
  setWindowTitle(QStringLiteral("扭矩传感器21点刻度信息面板"));
  Label1 = new QLabel(QStringLiteral("3个扭矩传感器 21点刻度信息"), this);
  Label1->setObjectName("Label1");
  GridCaliTorque = new StringGrid(this);
  GridCaliTorque->setObjectName("GridCaliTorque");
  auto button = [this](QPushButton*& field, const char* name, const QString& caption) {
    field = new QPushButton(caption, this);
    field->setObjectName(name);
  };
  button(ButtonOK, "ButtonOK", QStringLiteral("确定"));
  button(ButtonCancel, "ButtonCancel", QStringLiteral("取消"));
  button(ButtonSave, "ButtonSave", QStringLiteral("存入文件"));
  button(ButtonLoad, "ButtonLoad", QStringLiteral("从文件读取"));
  // SetStatus writes to the label returned here, and StatusBar1 is laid out below.
  statusLine_ = platform::AddStatusLine(this, StatusBar1);

  auto* buttons = new QHBoxLayout;
  // A stretch follows every button, the last included, which spaces the four evenly.
  for (QPushButton* b : {ButtonOK, ButtonCancel, ButtonSave, ButtonLoad}) {
    buttons->addWidget(b);
    buttons->addStretch();
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(GridCaliTorque, 1);
  layout->addLayout(buttons);
  layout->addWidget(StatusBar1);
  // Tall enough at first for the heading and all 21 points, whatever the
  // style's row height; the user may make it smaller.
  // The headings as shown give the heading's height.
  ShowTables(state_.torque);
  const int rows = GridCaliTorque->model()->rowCount();
  // The heading height is the larger of the header's preferred height and one row's height.
  const int heading = std::max(GridCaliTorque->horizontalHeader()->sizeHint().height(),
                               GridCaliTorque->verticalHeader()->defaultSectionSize());
  // As an example, a 24-pixel heading, 22 model rows of 20 pixels and a 1-pixel frame give 24 +
  // 440 + 2 = 466 pixels.
  GridCaliTorque->setMinimumHeight(heading + rows * GridCaliTorque->verticalHeader()->defaultSectionSize() +
                                   2 * GridCaliTorque->frameWidth());
  // The window takes the layout's height while that minimum holds; the minimum is then dropped so
  // the user can shrink the window.
  resize(kDefaultWidth, layout->sizeHint().height());
  GridCaliTorque->setMinimumHeight(0);

  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  GridCaliTorque->SetAcceptButton(ButtonOK);
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
  connect(ButtonSave, &QPushButton::clicked, this, [this] { ButtonSaveClick(); });
  connect(ButtonLoad, &QPushButton::clicked, this, [this] { ButtonLoadClick(); });
  FormCreate();
}

TFormCaliTorque::~TFormCaliTorque() { FormDestroy(); }

void TFormCaliTorque::FormCreate() {
  // When start-up has already read the tables into state_.torque, they are not read again and
  // loadProblems_ stays empty.
  if (state_.startup.DialogSettingsRead == 0) {
    loadProblems_ = LoadTorqueTables(registry_, state_.startup.AppKeyName, state_.torque);
  }
  // Shown when the editor first opens.
  if (!loadProblems_.empty()) SetStatus(loadProblems_.front());
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
}

void TFormCaliTorque::ShowLoadProblems(const std::vector<std::string>& problems) {
  if (!problems.empty()) SetStatus(problems.front());
}

void TFormCaliTorque::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // The batch is held across both writes below until the function returns.
  platform::RegistryBatch batch(registry_);
  // Writes state_.torque, not the grid, so edits that OK never accepted are not stored.
  SaveTorqueTables(registry_, state_.startup.AppKeyName, state_.torque);
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
}

void TFormCaliTorque::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) FormShow();
  QDialog::showEvent(event);
}

void TFormCaliTorque::FormShow() {
  // Each opening shows the tables in force, dropping edits left from a cancelled opening, then
  // reports any fault on the status line.
  ShowTables(state_.torque);
  CheckTable();
}

void TFormCaliTorque::ShowTables(const TorqueTables& tables) {
  // Every cell of TorqueGridOf's text, heading rows included, goes into a new grid that replaces
  // the widget's cells.
  const TorqueGridCells cells = TorqueGridOf(tables);
  platform::CellGrid grid(kTorqueGridColumns, kTorqueGridRows, 1, kTorqueGridHeaderRows);
  for (int row = 0; row < kTorqueGridRows; ++row) {
    for (int col = 0; col < kTorqueGridColumns; ++col) grid.SetCell(col, row, cells[row][col]);
  }
  GridCaliTorque->SetCells(std::move(grid));
}

TorqueGridCells TFormCaliTorque::GridCells() {
  // Commits an open cell editor first so the cell being typed in is included.
  GridCaliTorque->FinishEditing();
  TorqueGridCells cells;
  const platform::CellGrid& grid = GridCaliTorque->Cells();
  for (int row = 0; row < kTorqueGridRows; ++row) {
    for (int col = 0; col < kTorqueGridColumns; ++col) {
      // A cell the grid does not contain keeps its default value in the result.
      if (grid.Contains(col, row)) cells[row][col] = grid.Cell(col, row);
    }
  }
  return cells;
}

int TFormCaliTorque::CheckTable() {
  const TorqueCheck check = CheckTorqueGrid(GridCells());
  if (!check.valid) SetStatus(check.message);
  return check.valid ? 1 : 0;
}

void TFormCaliTorque::ButtonOKClick() {
  // The check both validates and parses: on success check.tables holds the numbers put into force.
  const TorqueCheck check = CheckTorqueGrid(GridCells());
  if (!check.valid) {
    SetStatus(check.message);
    return;
  }
  state_.torque = check.tables;
  accept();
}

void TFormCaliTorque::ButtonSaveClick() {
  // Checked before the file dialog, so an invalid grid never asks for a name; the parsed tables
  // are written, not the raw cell text.
  const TorqueCheck check = CheckTorqueGrid(GridCells());
  if (!check.valid) {
    SetStatus(check.message);
    return;
  }
  platform::FileDialogRequest request;
  request.title = "指定要保存的扭矩传感器21点刻度信息文件名";
  request.defaultExt = "TRQ";
  request.filter = "扭矩刻度文件 (*.trq)|*.trq|所有文件 (*.*)|*.*";
  request.fileName = "Torque21.TRQ";
  // A new file may be named; an existing one is replaced after the prompt.
  request.mustExist = false;
  const std::optional<std::string> path = ui_.SaveFileName(request);
  if (!path) return;
  // SaveTorqueFile's returned text is shown whether the save succeeded or not.
  SetStatus(SaveTorqueFile(*path, check.tables));
}

void TFormCaliTorque::ButtonLoadClick() {
  platform::FileDialogRequest request;
  request.title = "选定要读取的扭矩21点刻度文件";
  request.defaultExt = "TRQ";
  request.fileName = "Torque21.TRQ";
  request.filter = "扭矩21点刻度文件 (*.trq)|*.trq|所有文件 (*.*)|*.*";
  request.mustExist = true;
  const std::optional<std::string> path = ui_.OpenFileName(request);
  if (!path) return;
  const TorqueFileLoad load = LoadTorqueFile(*path);
  // The outcome is shown whether or not the file loaded; on failure the grid keeps what it had.
  SetStatus(load.status);
  if (!load.loaded) return;
  // Only the grid changes here; state_.torque is replaced only when OK passes the check.
  ShowTables(load.tables);
  CheckTable();
}

void TFormCaliTorque::SetStatus(const std::string& text) { statusLine_->setText(Q(text)); }

std::string TFormCaliTorque::StatusText() const { return statusLine_->text().toStdString(); }

}  // namespace quelvar
