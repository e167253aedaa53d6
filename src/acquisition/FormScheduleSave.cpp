/*
 * Builds the schedule dialog: a count field, a mask checkbox and a transposed grid. Column 0 of
 * the grid holds the fixed row titles, and each later column holds one schedule entry. The
 * settings live in state_.config. FormCreate loads them from the registry when start-up has not
 * already done so, and FormShow refills the grid from them on each show the program asks for.
 * ButtonOKClick gathers the count, the mask and every entry column into ScheduleDialogFields and
 * passes them to ApplyScheduleDialog. colCount_ holds the number of grid columns in use, which is
 * the count plus one. SetColCount keeps the current cell inside those columns, and double clicks
 * or prompts outside them are ignored.
 */
#include "acquisition/FormScheduleSave.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <algorithm>
#include <vector>

#include "platform/CellGrid.h"
#include "platform/qt/QtText.h"
#include "platform/qt/StringGrid.h"
#include "shell/WindowPlace.h"

namespace quelvar {

namespace {

const char* const kGeometryPrefix = "FormScheduleSave";
// The designed window; the grid sits below the controls and keeps this
// margin to the right and bottom edges.
constexpr int kDesignedLeft = 200, kDesignedTop = 150, kDesignedWidth = 510, kDesignedHeight = 322;
// At the designed size the grid is 510 - 10 - 10 = 490 wide and 322 - 66 - 10 = 246 high;
// FormResize keeps these margins.
constexpr int kGridLeft = 10, kGridTop = 66, kGridMargin = 10;
// The column widths are applied to the cells in FormCreate.
constexpr int kTitleColumnWidth = 85, kScheduleColumnWidth = 40, kRowHeight = 24;

}  // namespace

TFormScheduleSave::TFormScheduleSave(AppState& state, platform::RegistryStore& registry, QWidget* parent)
    : QDialog(parent), state_(state), registry_(registry) {
  setObjectName("FormScheduleSave");
  setWindowTitle(QStringLiteral("定时记录设定面板"));
  Label1 = new QLabel(QStringLiteral("方案数(0-10)"), this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(10, 12, 90, 20);
  EditScheduleNum = new QLineEdit(this);
  EditScheduleNum->setObjectName("EditScheduleNum");
  EditScheduleNum->setGeometry(100, 10, 40, 22);
  CheckBoxMaskSchedule = new QCheckBox(QStringLiteral("屏蔽定时记录"), this);
  CheckBoxMaskSchedule->setObjectName("CheckBoxMaskSchedule");
  CheckBoxMaskSchedule->setGeometry(160, 10, 120, 22);
  ButtonOK = new QPushButton(QStringLiteral("确定"), this);
  ButtonOK->setObjectName("ButtonOK");
  ButtonOK->setGeometry(290, 8, 75, 25);
  ButtonCancel = new QPushButton(QStringLiteral("取消"), this);
  ButtonCancel->setObjectName("ButtonCancel");
  ButtonCancel->setGeometry(375, 8, 75, 25);
  LabelPrompt = new QLabel(QStringLiteral("提示："), this);
  LabelPrompt->setObjectName("LabelPrompt");
  LabelPrompt->setGeometry(10, 40, 490, 20);

  GridSchedule = new StringGrid(this);
  GridSchedule->setObjectName("GridSchedule");
  GridSchedule->setToolTip(QStringLiteral("双击类型可改变之"));
  // A double click opens a cell for typing; on a type it cycles instead.
  GridSchedule->setEditTriggers(GridSchedule->editTriggers() | QAbstractItemView::DoubleClicked);
  GridSchedule->verticalHeader()->setDefaultSectionSize(kRowHeight);
  // Matches what FormResize gives at the designed size, before any stored place is restored.
  GridSchedule->setGeometry(kGridLeft, kGridTop, kDesignedWidth - kGridLeft - kGridMargin,
                            kDesignedHeight - kGridTop - kGridMargin);
  // Transposed, without a heading row: the title column is the only fixed line.
  platform::CellGrid cells(kScheduleGridColumns, kScheduleGridRows, 1, 0);
  // Only the schedule columns are marked; column 0 is already fixed.
  for (int column = 1; column < kScheduleGridColumns; ++column) {
    // The number is a label; the type changes by double click only.
    cells.SetReadOnly(column, kScheduleRowNumber, true);
    // The other rows of each schedule column stay open for typing.
    cells.SetReadOnly(column, kScheduleRowType, true);
  }
  GridSchedule->SetCells(std::move(cells));

  // Runs when the field loses focus or Return is pressed; the grid's column count then follows the
  // number.
  connect(EditScheduleNum, &QLineEdit::editingFinished, this, [this] { EditScheduleNumExit(); });
  connect(GridSchedule, &StringGrid::CellDoubleClicked, this, [this] { GridScheduleDblClick(); });
  // A click on the current cell describes it again, as moving onto a cell does.
  connect(GridSchedule, &QAbstractItemView::clicked, this, [this] { GridScheduleClick(); });
  // Moving onto a cell goes through the same handler as a click, so the prompt follows the current
  // cell.
  connect(GridSchedule, &StringGrid::CellSelected, this, [this] { GridScheduleClick(); });
  connect(GridSchedule, &StringGrid::FocusEntered, this, [this] { GridScheduleEnter(); });
  connect(GridSchedule, &StringGrid::FocusLeft, this, [this] { GridScheduleExit(); });
  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  GridSchedule->SetAcceptButton(ButtonOK);
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });

  move(kDesignedLeft, kDesignedTop);
  resize(kDesignedWidth, kDesignedHeight);
  FormCreate();
}

TFormScheduleSave::~TFormScheduleSave() { FormDestroy(); }

void TFormScheduleSave::FormCreate() {
  // Loaded here only when start-up has not read the dialog settings.
  if (state_.startup.DialogSettingsRead == 0) LoadScheduleSettings(registry_, state_.startup.AppKeyName, state_.config);
  CheckBoxMaskSchedule->setChecked(state_.config.idMaskScheduleSave != 0);

  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
  FormResize();  // a window not yet shown gets its resize event only when shown

  platform::CellGrid& cells = GridSchedule->Cells();
  // Writes the title text of each row into column 0.
  for (int row = 0; row < kScheduleGridRows; ++row) cells.SetCell(0, row, kScheduleRowTitles[static_cast<size_t>(row)]);
  cells.SetColWidth(0, kTitleColumnWidth);
  for (int column = 1; column < kScheduleGridColumns; ++column) cells.SetColWidth(column, kScheduleColumnWidth);
  // The current cell is set before Refresh, and FillScheduleGrid runs after the titles are
  // written.
  cells.SetCurrent(1, kScheduleRowType);  // the first schedule's type, as a grid starts
  GridSchedule->Refresh();
  FillScheduleGrid();
}

void TFormScheduleSave::FillScheduleGrid() {
  const LiveConfig& c = state_.config;
  for (int k = 0; k < kScheduleEntries; ++k) {
    // Entry k fills grid column k + 1. All entries are filled, even those beyond the count, which
    // stay hidden.
    const ScheduleColumn texts = ScheduleColumnTexts(c.ScheduleTable[static_cast<size_t>(k)], k);
    for (int row = 0; row < kScheduleGridRows; ++row) SetCell(row, k + 1, texts[static_cast<size_t>(row)]);
  }
  // The count is clamped: 12 shows 10 entries plus the title column (11 columns), and a negative
  // count shows the title column only.
  SetColCount(std::clamp(c.NumScheduleSave, 0, kScheduleEntries) + 1);
  // With no entries in use, the prompt is left as it is.
  if (c.NumScheduleSave > 0) RefreshPrompt();
}

void TFormScheduleSave::FormShow() {
  FillScheduleGrid();
  EditScheduleNum->setText(QString::number(state_.config.NumScheduleSave));
  // A cancelled change of the mask must not come back at the next show.
  CheckBoxMaskSchedule->setChecked(state_.config.idMaskScheduleSave != 0);
  // Parses the text just written, so the grid's column count follows the value that is actually
  // shown.
  EditScheduleNumExit();
}

void TFormScheduleSave::EditScheduleNumExit() {
  const int32_t n = ParseScheduleCount(EditScheduleNum->text().toStdString(), state_.config.NumScheduleSave);
  // The field is rewritten with the parsed number, so the field and the grid always agree.
  EditScheduleNum->setText(QString::number(n));
  SetColCount(n + 1);
}

void TFormScheduleSave::GridScheduleDblClick() {
  const QModelIndex at = GridSchedule->currentIndex();
  // For example, with a count of 3 colCount_ is 4, so a double click in column 4 or beyond does
  // nothing.
  if (at.column() >= colCount_) return;  // a column out of use
  static const std::vector<platform::CellCycle> kCycles = {{kScheduleRowType, NextScheduleTypeName}};
  platform::RecordCells schedules(GridSchedule->Cells(), platform::RecordCells::Layout::RecordPerCol);
  // Only the type row cycles; the grid is redrawn only when CycleCell reports a change.
  if (platform::CycleCell(schedules, at.column(), at.row(), kCycles)) GridSchedule->Refresh();
}

void TFormScheduleSave::ButtonOKClick() {
  // Commits any open cell editor, so that ReadColumn sees text that is still being typed.
  GridSchedule->FinishEditing();
  ScheduleDialogFields fields;
  fields.count = EditScheduleNum->text().toStdString();
  fields.mask = CheckBoxMaskSchedule->isChecked();
  // Every entry column is read, including hidden ones beyond the count.
  for (int k = 0; k < kScheduleEntries; ++k) fields.columns[static_cast<size_t>(k)] = ReadColumn(k + 1);
  ApplyScheduleDialog(fields, state_.config);
  accept();
}

void TFormScheduleSave::FormResize() {
  GridSchedule->setGeometry(kGridLeft, kGridTop, std::max(width() - kGridLeft - kGridMargin, 0),
                            std::max(height() - kGridTop - kGridMargin, 0));
}

void TFormScheduleSave::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // Saved on every close. Only OK changes state_.config, so a cancelled dialog saves the settings
  // as they were before it opened.
  SaveScheduleSettings(registry_, state_.startup.AppKeyName, state_.config);
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
}

// This method takes the row first, while the grid's cells take the column first.
std::string TFormScheduleSave::Cell(int row, int column) const { return GridSchedule->Cells().Cell(column, row); }

void TFormScheduleSave::SetCell(int row, int column, const std::string& text) {
  GridSchedule->SetCellText(column, row, text);
}

void TFormScheduleSave::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) FormShow();  // not again when restored from the task bar
  QDialog::showEvent(event);
}

void TFormScheduleSave::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

ScheduleColumn TFormScheduleSave::ReadColumn(int column) const {
  ScheduleColumn cells;
  for (int row = 0; row < kScheduleGridRows; ++row) cells[static_cast<size_t>(row)] = Cell(row, column);
  return cells;
}

void TFormScheduleSave::SetColCount(int count) {
  colCount_ = count;
  GridSchedule->SetVisibleColCount(count);
  // The selection stays on a column in use, as a grid's does when it shrinks.
  const QSignalBlocker quiet(GridSchedule);
  const QModelIndex current = GridSchedule->currentIndex();
  // With only the title column left there is nothing to describe, so the view has no current cell.
  if (count <= 1) {
    GridSchedule->setCurrentIndex(QModelIndex());
  } else if (current.column() < 1 || current.column() >= count) {
    // For example, with the current cell at column 7 and row 0, a count that becomes 4 moves it to
    // column 3 and the type row.
    const int row = std::max(current.row(), static_cast<int>(kScheduleRowType));
    GridSchedule->setCurrentIndex(GridSchedule->model()->index(row, std::clamp(current.column(), 1, count - 1)));
  }
}

void TFormScheduleSave::RefreshPrompt() {
  // The view's current cell: it may rest on the title column, which
  // describes nothing.
  const int column = GridSchedule->currentIndex().column();
  // The title column and unused columns get no prompt.
  if (column < 1 || column >= colCount_) return;
  LabelPrompt->setText(Q(SchedulePromptText(column, ReadColumn(column))));
}

}  // namespace quelvar
