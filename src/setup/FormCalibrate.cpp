/*
 * Builds the channel calibration window: an editable grid with movable rows, buttons to sample the
 * lower and upper signal, commands to compute, reset and store coefficients, and a timer that runs
 * CalibrateTick while sampling. The working state lives in cal_ and state_. Each command first
 * commits any open cell editor, then calls a helper that works on the grid cells and cal_, then
 * redraws. The window runs modeless on top through ShowOnTop or modal through RunModal; modal_
 * tells Cancel which way to close. Cancel, done and destruction each stop sampling, and
 * destruction also saves the window place, column widths and row order.
 */
#include "setup/FormCalibrate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>
#include <vector>

#include "common/DialogNumbers.h"
#include "platform/RegistryStore.h"
#include "platform/qt/StringGrid.h"
#include "shell/WindowGeometry.h"
#include "shell/WindowPlace.h"

namespace quelvar {

namespace {

const char* const kGeometryPrefix = "FormCalibrate";
const char* const kColumnWidthPrefix = "GridCalibrateWidth";
const char* const kOrderValue = "CalibrateGridOrder";
constexpr int kDesignedLeft = 120, kDesignedTop = 120, kDesignedWidth = 780, kDesignedHeight = 420;
constexpr int kTimerInterval = 100;  // ms between snapshot blocks
// The smallest client area the window keeps.
constexpr int kMinimumWidth = 100, kMinimumHeight = 150;

// Columns whose widths the settings tree keeps; column 0 stays at its width.
std::vector<int> StoredWidthColumns() {
  std::vector<int> columns;
  for (int c = 1; c < kCalibrateGridCols; ++c) columns.push_back(c);
  return columns;
}

QPushButton* NewButton(const char* name, const char* caption, QWidget* parent) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  // Not auto-default, so Enter does not press whichever button has the focus.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TFormCalibrate::TFormCalibrate(AppState& state, platform::RegistryStore& registry, platform::UiHost& ui,
                               QWidget* parent)
    : QDialog(parent), state_(state), registry_(registry), ui_(ui) {
  setObjectName("FormCalibrate");
  setWindowTitle(QStringLiteral("通道校准平台"));
  Label1 = new QLabel(QStringLiteral("注: 目标值=系数A+AD电压*系数B, 温度再经非线性变换"), this);
  Label1->setObjectName("Label1");
  GridCalibrate = new StringGrid(this);
  GridCalibrate->setObjectName("GridCalibrate");
  ButtonTest1 = NewButton("ButtonTest1", "采下限信号", this);
  ButtonTest2 = NewButton("ButtonTest2", "采上限信号", this);
  ButtonCalculate = NewButton("ButtonCalculate", "算校准系数", this);
  ButtonCoeff = NewButton("ButtonCoeff", "系数=1", this);
  ButtonCalibrate = NewButton("ButtonCalibrate", "存结果", this);
  ButtonCancel = NewButton("ButtonCancel", "退出", this);
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(kTimerInterval);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {ButtonTest1, ButtonTest2, ButtonCalculate, ButtonCoeff, ButtonCalibrate, ButtonCancel}) {
    buttons->addWidget(b);
    // Stretches go between buttons but not after Cancel, which keeps Cancel at the right edge.
    if (b != ButtonCancel) buttons->addStretch(1);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addLayout(buttons);
  layout->addWidget(GridCalibrate, 1);
  setMinimumSize(kMinimumWidth, kMinimumHeight);

  connect(ButtonTest1, &QPushButton::clicked, this, [this] { ButtonTest1Click(); });
  connect(ButtonTest2, &QPushButton::clicked, this, [this] { ButtonTest2Click(); });
  connect(ButtonCalculate, &QPushButton::clicked, this, [this] { ButtonCalculateClick(); });
  connect(ButtonCoeff, &QPushButton::clicked, this, [this] { ButtonCoeffClick(); });
  connect(ButtonCalibrate, &QPushButton::clicked, this, [this] { ButtonCalibrateClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(GridCalibrate, &StringGrid::CellDoubleClicked, this, [this] { GridCalibrateDblClick(); });
  // Each drag of a row, enabled in FormCreate, is passed on to cal_'s row order.
  connect(GridCalibrate, &StringGrid::RowMoved, this, [this](int from, int to) { GridCalibrateRowMoved(from, to); });

  // This is the designed place; FormCreate restores any stored one over it.
  move(kDesignedLeft, kDesignedTop);
  resize(kDesignedWidth, kDesignedHeight);
  FormCreate();
}

TFormCalibrate::~TFormCalibrate() { FormDestroy(); }

void TFormCalibrate::FormCreate() {
  GridCalibrate->SetEditable(true);
  GridCalibrate->SetRowsMovable(true);
  platform::CellGrid grid = NewCalibrateGrid();
  ReadGridColumnWidths(registry_, state_.startup.AppKeyName, kColumnWidthPrefix, StoredWidthColumns(), grid);
  GridCalibrate->SetCells(std::move(grid));
  GridCalibrate->setToolTip(QStringLiteral("双击通道类型,改变之"));
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
}

void TFormCalibrate::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // Sampling stops before anything is saved, so the card is not left sampling when the window
  // goes.
  StopSampling();
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
  WriteGridColumnWidths(registry_, state_.startup.AppKeyName, kColumnWidthPrefix, StoredWidthColumns(),
                        GridCalibrate->Cells());
  // The row order as 100 little-endian 16-bit entries.
  std::vector<uint8_t> order(sizeof cal_.CalibrateGridOrder);
  // Each entry is stored low byte first: 0x0102 becomes bytes 0x02, 0x01.
  for (size_t i = 0; i < cal_.CalibrateGridOrder.size(); ++i) {
    const auto v = static_cast<uint16_t>(cal_.CalibrateGridOrder[i]);
    order[2 * i] = static_cast<uint8_t>(v & 0xFF);
    order[2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
  // The order is stored as a binary value under the same key path as the window's size.
  registry_.WriteBinary(FormSizeKeyPath(state_.startup.AppKeyName), kOrderValue, order);
}

void TFormCalibrate::FillForOpening() {
  // The sampling buttons are enabled only when CalibrateSamplingAllowed accepts the config and run
  // state.
  const bool sampling = CalibrateSamplingAllowed(state_.config, state_.RunState);
  ButtonTest1->setEnabled(sampling);
  ButtonTest2->setEnabled(sampling);
  // An open editor is committed first so it cannot later write its old text over the refilled
  // cell.
  GridCalibrate->FinishEditing();
  FillCalibrateGrid(GridCalibrate->Cells(), cal_, state_.config, state_.RunState == kRunIdle, &RefusedInForce(state_));
  GridCalibrate->Refresh();
}

void TFormCalibrate::ShowOnTop() {
  // Modeless: Cancel will stop sampling and hide the window instead of rejecting.
  modal_ = false;
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  show();
  raise();
}

int TFormCalibrate::RunModal() {
  // Clears the on-top flag ShowOnTop may have set; changing window flags hides a shown window, and
  // exec shows it again.
  setWindowFlag(Qt::WindowStaysOnTopHint, false);
  modal_ = true;
  const int result = exec();
  // Cleared after exec, so a later ShowOnTop and its Cancel take the modeless path.
  modal_ = false;
  return result == QDialog::Accepted ? platform::kModalOk : platform::kModalCancel;
}

void TFormCalibrate::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) FormShow();
  QDialog::showEvent(event);
}

// Any snapshot from an earlier opening is marked as not valid.
void TFormCalibrate::FormShow() { cal_.CalibrateSnapshotValid = 0; }

void TFormCalibrate::SamplingButton(int32_t signal) {
  GridCalibrate->FinishEditing();
  // PressCalibrateButton gets the committed cells and may report through ui_; the captions and
  // timer then follow the new state.
  PressCalibrateButton(cal_, signal, GridCalibrate->Cells(), state_, ui_);
  ShowSamplingState();
}

void TFormCalibrate::ShowSamplingState() {
  ButtonTest1->setText(QString::fromStdString(CalibrateButtonCaption(kCalibrateLower, cal_.CalibrateState)));
  ButtonTest2->setText(QString::fromStdString(CalibrateButtonCaption(kCalibrateUpper, cal_.CalibrateState)));
  // The timer runs only while CalibrateState is not idle; start is skipped when it is already
  // running so its interval is not restarted.
  if (cal_.CalibrateState == kCalibrateIdle) {
    Timer1->stop();
  } else if (!Timer1->isActive()) {
    Timer1->start();
  }
}

void TFormCalibrate::StopSampling() {
  StopCalibrateSampling(cal_, state_.driver.Entries);
  ShowSamplingState();
}

void TFormCalibrate::Timer1Timer() {
  // Redraws only when the tick reports that it changed cells.
  if (CalibrateTick(cal_, GridCalibrate->Cells(), state_)) GridCalibrate->Refresh();
}

void TFormCalibrate::ButtonCalculateClick() {
  GridCalibrate->FinishEditing();
  CalculateCalibration(cal_, GridCalibrate->Cells(), state_.config, state_.torque, RefusedInForce(state_), ui_);
  GridCalibrate->Refresh();
}

void TFormCalibrate::ButtonCoeffClick() {
  GridCalibrate->FinishEditing();
  ResetCalibrateCoefficients(GridCalibrate->Cells(), cal_, state_.config);
  GridCalibrate->Refresh();
}

void TFormCalibrate::ButtonCalibrateClick() {
  GridCalibrate->FinishEditing();
  const std::string refusal =
      StoreCalibrateCoefficients(GridCalibrate->Cells(), cal_, state_.config,
                                 state_.configInForce.TempConfigActive == 0 ? &state_.refused : nullptr);
  // On a refusal the warning is shown and the grid is not redrawn.
  if (!refusal.empty()) {
    ui_.MessageBox(refusal, kNotANumberCaption, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    return;
  }
  GridCalibrate->Refresh();
}

void TFormCalibrate::ButtonCancelClick() {
  if (modal_) {
    reject();
  } else {
    // hide() does not go through done(), so sampling is stopped here.
    StopSampling();
    hide();
  }
}

void TFormCalibrate::done(int result) {
  // However the window closes, the card does not go on sampling.
  StopSampling();
  QDialog::done(result);
}

void TFormCalibrate::GridCalibrateDblClick() {
  platform::CellGrid& grid = GridCalibrate->Cells();
  // Only a cell that CycleCalibrateTypeCell changes causes a redraw.
  if (CycleCalibrateTypeCell(grid, grid.Col(), grid.Row())) GridCalibrate->Refresh();
}

void TFormCalibrate::GridCalibrateRowMoved(int from, int to) {
  // The move is recorded in cal_'s row order, given the configured Analog_Num.
  MoveCalibrateRow(cal_, from, to, state_.config.Analog_Num);
}

}  // namespace quelvar
