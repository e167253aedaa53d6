/*
 * Shows and edits the startup algorithms in a dialog that keeps the algorithms being edited in
 * work_. OK hands them, with the switches and limits, to ApplyAlgorithmEditor for the live
 * configuration. The upper grid lists the algorithms; clicking or moving a column picks the
 * current one, whose settings fill the lower detail grid and whose type the combo box shows and
 * changes. The constructor builds and wires the widgets, then FormCreate restores the stored
 * window place and detail column widths; each non-spontaneous show refreshes the lock state and
 * the analog channel lookup, and FormDestroy stores place and widths once. OK, Summary and Save
 * first parse any pending detail edit and stop if it is refused, while Read replaces the working
 * algorithms with those of a file.
 */
#include "setup/FormAlgorithm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <span>

#include "common/DialogNumbers.h"
#include "platform/WriteFailure.h"
#include "platform/qt/QtText.h"
#include "platform/qt/StringGrid.h"
#include "setup/AlgorithmFile.h"
#include "shell/WindowGeometry.h"
#include "shell/WindowPlace.h"

namespace quelvar {

namespace {

// Registry prefix under which the dialog's window place is saved and restored.
const char* const kGeometryPrefix = "FormAlgorithm";
// Registry prefix for the saved widths of the detail grid columns named in kDetailWidthColumns.
const char* const kDetailWidthPrefix = "Grid2Width";
// Only detail columns 1 and 2 have their widths stored; column 0 keeps the default.
const std::vector<int> kDetailWidthColumns = {1, 2};
// Designed place and size, set in the constructor before FormCreate lets the stored place override
// them.
constexpr int kDesignedLeft = 200, kDesignedTop = 80, kDesignedWidth = 560, kDesignedHeight = 620;
// Smallest client width and height, used both as the dialog minimum and by RestoreWindowPlace.
constexpr int kMinimumClientSize = 150;
// Wide enough for the detail grid's longest names ("压缩记录时间:").
constexpr int kDefaultColumnWidth = 100;
// The toolkit's caption for its own messages.

std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

// Labels are parented to the dialog, so Qt deletes them with it; no member keeps them.
QLabel* Caption(const char* text, QWidget* parent) { return new QLabel(QString::fromUtf8(text), parent); }

QLineEdit* NamedEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  return edit;
}

QCheckBox* NamedCheckBox(const char* name, const char* caption, QWidget* parent) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
  box->setObjectName(name);
  return box;
}

QPushButton* NamedButton(const char* name, const char* caption, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(name);
  return button;
}

// An edit's text written only when it differs, so its exit handler is not
// disturbed for nothing.
void WriteBack(QLineEdit* edit, int32_t value) {
  const QString text = QString::number(value);
  if (edit->text() != text) edit->setText(text);
}

// The switches and limits, once: Fields reads them and Show fills them.
struct SwitchField {
  // The flag in AlgorithmOkFields that the box stands for.
  bool AlgorithmOkFields::*field;
  // The dialog member holding the box, resolved on this when used.
  QCheckBox* TFormAlgorithm::*box;
};
struct TextField {
  std::string AlgorithmOkFields::*field;
  QLineEdit* TFormAlgorithm::*edit;
};
// A row added here is enough for both Fields and Show to handle a new switch.
constexpr SwitchField kSwitchFields[] = {
    {&AlgorithmOkFields::startBin, &TFormAlgorithm::CheckBox_Binary},
    {&AlgorithmOkFields::startAnalog, &TFormAlgorithm::CheckBox_Analog},
    {&AlgorithmOkFields::preventSame, &TFormAlgorithm::CheckBox_SameAlgorithm},
};
// The trigger up count, time range and verify count travel as text; Fields passes them on
// unparsed.
constexpr TextField kTextFields[] = {
    {&AlgorithmOkFields::triggerUpNum, &TFormAlgorithm::EditTriggerUpNum},
    {&AlgorithmOkFields::triggerTimeRange, &TFormAlgorithm::EditTriggerTimeRange},
    {&AlgorithmOkFields::triggerNum, &TFormAlgorithm::EditTriggerNum},
};

}  // namespace

TFormAlgorithm::TFormAlgorithm(AppState& state, platform::RegistryStore& registry, platform::UiHost& ui,
                               QWidget* parent)
    : QDialog(parent), state_(state), registry_(registry), ui_(ui) {
  setObjectName("FormAlgorithm");
  setWindowTitle(QString::fromUtf8(kAlgorithmEditorCaption));

  Edit_Algorithm_Num = NamedEdit("Edit_Algorithm_Num", this);
  Grid_Algorithm = new StringGrid(this);
  Grid_Algorithm->setObjectName("Grid_Algorithm");
  Label_Algorithm_No = new QLabel(this);
  Label_Algorithm_No->setObjectName("Label_Algorithm_No");
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  Grid_Algorithm_Detail = new StringGrid(this);
  Grid_Algorithm_Detail->setObjectName("Grid_Algorithm_Detail");
  CheckBox_Binary = NamedCheckBox("CheckBox_Binary", "使能开关量启动", this);
  CheckBox_Analog = NamedCheckBox("CheckBox_Analog", "使能模拟量启动", this);
  CheckBox_SameAlgorithm = NamedCheckBox("CheckBox_SameAlgorithm", "禁止重复启动", this);
  EditTriggerUpNum = NamedEdit("EditTriggerUpNum", this);
  EditTriggerUpNum->setToolTip(QStringLiteral("0表示不限制触发次数上限"));
  EditTriggerTimeRange = NamedEdit("EditTriggerTimeRange", this);
  EditTriggerTimeRange->setToolTip(QStringLiteral("0表示整个录波过程"));
  EditTriggerNum = NamedEdit("EditTriggerNum", this);
  ComboBoxAnalog = new QComboBox(this);
  ComboBoxAnalog->setObjectName("ComboBoxAnalog");
  ButtonOK = NamedButton("ButtonOK", "确认", this);
  ButtonCancel = NamedButton("ButtonCancel", "取消", this);
  ButtonSummary = NamedButton("ButtonSummary", "总结", this);
  ButtonSave = NamedButton("ButtonSave", "存文件", this);
  ButtonRead = NamedButton("ButtonRead", "文件读", this);

  auto* countRow = new QHBoxLayout;
  countRow->addWidget(Caption("使用启动算法数目", this));
  countRow->addWidget(Edit_Algorithm_Num);
  countRow->addStretch(1);
  auto* typeRow = new QHBoxLayout;
  typeRow->addWidget(Label_Algorithm_No);
  typeRow->addWidget(Caption("算法类型:", this));
  typeRow->addWidget(ComboBox1, 1);
  auto* switchRow = new QHBoxLayout;
  switchRow->addWidget(CheckBox_Binary);
  switchRow->addWidget(CheckBox_Analog);
  switchRow->addWidget(CheckBox_SameAlgorithm);
  switchRow->addStretch(1);
  auto* limitRow = new QHBoxLayout;
  limitRow->addWidget(Caption("触发次数上限", this));
  limitRow->addWidget(EditTriggerUpNum);
  limitRow->addWidget(Caption("限定时间(秒)内", this));
  limitRow->addWidget(EditTriggerTimeRange);
  limitRow->addWidget(Caption("触发验证次数", this));
  limitRow->addWidget(EditTriggerNum);
  auto* lookupRow = new QHBoxLayout;
  lookupRow->addWidget(Caption("模拟通道查询", this));
  lookupRow->addWidget(ComboBoxAnalog, 1);
  // The five buttons evenly spaced across the window.
  auto* buttonRow = new QHBoxLayout;
  for (QPushButton* button : {ButtonOK, ButtonCancel, ButtonSummary, ButtonSave, ButtonRead}) {
    // No default button: Return finishes a count or a cell, never closes.
    button->setAutoDefault(false);
    button->setDefault(false);
    buttonRow->addStretch(1);
    buttonRow->addWidget(button);
  }
  buttonRow->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(countRow);
  // Stretch factors 1 and 3: the detail grid takes three times the list's share of spare height.
  layout->addWidget(Grid_Algorithm, 1);
  layout->addLayout(typeRow);
  layout->addWidget(Grid_Algorithm_Detail, 3);
  layout->addLayout(switchRow);
  layout->addLayout(limitRow);
  layout->addLayout(lookupRow);
  layout->addLayout(buttonRow);
  setMinimumSize(kMinimumClientSize, kMinimumClientSize);

  // editingFinished comes on Return or focus loss, so the count is taken then, not on each
  // keystroke.
  connect(Edit_Algorithm_Num, &QLineEdit::editingFinished, this, [this] { Edit_Algorithm_NumExit(); });
  connect(Grid_Algorithm, &StringGrid::CellSelected, this, [this](int col, int) { Grid_AlgorithmClick(col); });
  // A moved column selects the algorithm shown at its new position.
  connect(Grid_Algorithm, &StringGrid::ColumnMoved, this,
          [this](int from, int to) { Grid_AlgorithmColumnMoved(from, to); });
  // activated comes only from the user's choice, not from setCurrentIndex, so showing a record's
  // type never chooses it again.
  connect(ComboBox1, &QComboBox::activated, this, [this](int) { ComboBox1Click(); });
  connect(Grid_Algorithm_Detail, &StringGrid::CellTextEdited, this,
          [this](int col, int row, const std::string& text) { Grid_Algorithm_DetailSetEditText(col, row, text); });
  // Leaving the detail grid parses it; TakePendingDetail runs the same parse before a button acts.
  connect(Grid_Algorithm_Detail, &StringGrid::FocusLeft, this, [this] { Grid_Algorithm_DetailExit(); });
  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  Grid_Algorithm->SetAcceptButton(ButtonOK);
  Grid_Algorithm_Detail->SetAcceptButton(ButtonOK);
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
  connect(ButtonSummary, &QPushButton::clicked, this, [this] { ButtonSummaryClick(); });
  connect(ButtonSave, &QPushButton::clicked, this, [this] { ButtonSaveClick(); });
  connect(ButtonRead, &QPushButton::clicked, this, [this] { ButtonReadClick(); });

  // Designed place first; FormCreate then applies the stored place over it.
  move(kDesignedLeft, kDesignedTop);
  resize(kDesignedWidth, kDesignedHeight);
  FormCreate();
}

// FormDestroy's guard makes the saving happen once even when it has already run.
TFormAlgorithm::~TFormAlgorithm() { FormDestroy(); }

void TFormAlgorithm::FormCreate() {
  // The list only shows the algorithms: nothing reads its cells back, so
  // they take no typing (names come from files and the settings).
  Grid_Algorithm->SetEditable(false);
  Grid_Algorithm->SetColumnsMovable(true);
  Grid_Algorithm->Cells().SetDefaultColWidth(kDefaultColumnWidth);
  Grid_Algorithm_Detail->SetEditable(true);
  Grid_Algorithm_Detail->Cells().SetDefaultColWidth(kDefaultColumnWidth);
  // The stored window place is restored before the column widths are read.
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix, kMinimumClientSize);
  platform::CellGrid& detail = Grid_Algorithm_Detail->Cells();
  // Detail columns 1 and 2 start at the list grid's default width, 100, before any stored widths
  // are read over them.
  const int defaultWidth = Grid_Algorithm->Cells().DefaultColWidth();
  for (int col : kDetailWidthColumns) detail.SetColWidth(col, defaultWidth);
  ReadGridColumnWidths(registry_, state_.startup.AppKeyName, kDetailWidthPrefix, kDetailWidthColumns, detail);
  Grid_Algorithm_Detail->Refresh();
  // Combo index n is type n of AlgorithmTypeTable; ShowAlgorithmDetail and ComboBox1Click rely on
  // this when passing indexes as types.
  for (int type = 0; type < kChoosableAlgorithmTypes; ++type) {
    ComboBox1->addItem(Q(std::string(AlgorithmTypeTable[static_cast<size_t>(type)].Name)));
  }
  ComboBox1->setCurrentIndex(0);
}

void TFormAlgorithm::FormDestroy() {
  // The destructor calls this too, so a second call returns at once.
  if (destroyed_) return;
  destroyed_ = true;
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
  WriteGridColumnWidths(registry_, state_.startup.AppKeyName, kDetailWidthPrefix, kDetailWidthColumns,
                        Grid_Algorithm_Detail->Cells());
}

void TFormAlgorithm::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) FormActivate();  // not again when restored from the task bar
  QDialog::showEvent(event);
}

void TFormAlgorithm::FormActivate() {
  const LiveConfig& c = state_.config;
  // A locked configuration can be looked at, summarised and saved, not changed.
  const bool unlocked = state_.startup.ConfigUnlocked != 0;
  ButtonOK->setEnabled(unlocked);
  ButtonRead->setEnabled(unlocked);
  // Refilled on each activation so the lookup follows the current Analog_Num and channel table.
  ComboBoxAnalog->clear();
  // Held to 0..kMaxAnalogChannels so the table index stays in range; e.g. Analog_Num -1 gives an
  // empty list.
  const int32_t analogCount = std::clamp(c.Analog_Num, 0, kMaxAnalogChannels);
  for (int32_t i = 0; i < analogCount; ++i) {
    ComboBoxAnalog->addItem(Q(AnalogLookupEntry(i, c.AnalogChannelTable[static_cast<size_t>(i)])));
  }
  if (ComboBoxAnalog->currentIndex() < 0 && ComboBoxAnalog->count() > 0) ComboBoxAnalog->setCurrentIndex(0);
  // The verify count is taken from ConfirmTriggerNum on each activation, overwriting whatever the
  // edit held.
  EditTriggerNum->setText(QString::number(c.ConfirmTriggerNum));
}

AlgorithmConfig& TFormAlgorithm::Current() {
  // The clamp makes a stray CurrentAlgorithmIndex such as -1 read algorithm 0 instead of leaving
  // the table.
  const int32_t n = std::clamp(work_.CurrentAlgorithmIndex, 0, kMaxAlgorithms - 1);
  return work_.WorkAlgorithmTable[static_cast<size_t>(n)];
}

uint16_t& TFormAlgorithm::CurrentRefusedSetPoints() {
  // Same clamp as Current, so the refused flags belong to the record Current returns.
  const int32_t n = std::clamp(work_.CurrentAlgorithmIndex, 0, kMaxAlgorithms - 1);
  return work_.RefusedSetPoints[static_cast<size_t>(n)];
}

AlgorithmOkFields TFormAlgorithm::Fields() const {
  AlgorithmOkFields f;
  // Each row reads the dialog's widget through its member pointer into the matching field; Show
  // does the reverse.
  for (const SwitchField& row : kSwitchFields) f.*row.field = (this->*row.box)->isChecked();
  for (const TextField& row : kTextFields) f.*row.field = Text(this->*row.edit);
  return f;
}

void TFormAlgorithm::Show(const AlgorithmOkFields& f) {
  for (const SwitchField& row : kSwitchFields) (this->*row.box)->setChecked(f.*row.field);
  for (const TextField& row : kTextFields) (this->*row.edit)->setText(Q(f.*row.field));
}

void TFormAlgorithm::ShowAlgorithms() {
  // The count goes through the same exit handler as a typed one, which limits it and rebuilds the
  // list.
  Edit_Algorithm_Num->setText(QString::number(work_.WorkAlgorithmNum));
  Edit_Algorithm_NumExit();
  KeepCurrentInList(Grid_Algorithm->Cells(), work_);
  ShowAlgorithmDetail();
}

void TFormAlgorithm::ShowAlgorithmDetail() {
  const AlgorithmConfig& record = Current();
  Label_Algorithm_No->setText(Q(AlgorithmNumberLabel(work_.CurrentAlgorithmIndex)));
  {
    // No combo signal goes out while the record's type is only being shown.
    const QSignalBlocker quiet(ComboBox1);
    // Types beyond the choosable ones have no entry: nothing is selected.
    ComboBox1->setCurrentIndex(record.Type >= 0 && record.Type < kChoosableAlgorithmTypes ? record.Type : -1);
  }
  // The detail rows follow the record's type, and refused set points are marked from the current
  // flags.
  BuildAlgorithmDetail(record, state_.config, Grid_Algorithm_Detail->Cells(), CurrentRefusedSetPoints());
  Grid_Algorithm_Detail->Refresh();
  // A freshly built grid has no refusal shown yet.
  refusalShown_ = false;
}

void TFormAlgorithm::Edit_Algorithm_NumExit() {
  // WorkingCountFromText turns the typed text into a count, given the live Algorithm_Num as well;
  // the edit then shows the count taken.
  const int32_t count = WorkingCountFromText(Text(Edit_Algorithm_Num), state_.config.Algorithm_Num);
  WriteBack(Edit_Algorithm_Num, count);
  work_.WorkAlgorithmNum = count;
  BuildAlgorithmList(work_, Grid_Algorithm->Cells());
  Grid_Algorithm->Refresh();
  // A current algorithm beyond a lowered count would take edits nobody sees.
  const int32_t before = work_.CurrentAlgorithmIndex;
  KeepCurrentInList(Grid_Algorithm->Cells(), work_);
  // The detail is redrawn only when the current algorithm had to move.
  if (work_.CurrentAlgorithmIndex != before) ShowAlgorithmDetail();
}

void TFormAlgorithm::Grid_AlgorithmClick(int col) {
  // Columns can be moved, so the column number is mapped back to its algorithm instead of being
  // used as the index.
  work_.CurrentAlgorithmIndex = AlgorithmOfListColumn(Grid_Algorithm->Cells(), col);
  ShowAlgorithmDetail();
}

void TFormAlgorithm::Grid_AlgorithmColumnMoved(int /*from*/, int to) { Grid_AlgorithmClick(to); }

void TFormAlgorithm::ComboBox1Click() {
  // A refused choice changes nothing: list and detail stay as they were.
  if (!ChooseAlgorithmType(Current(), ComboBox1->currentText().toStdString(), ComboBox1->currentIndex())) return;
  const int col = ListColumnOfAlgorithm(Grid_Algorithm->Cells(), work_.CurrentAlgorithmIndex);
  // Row 2 of the algorithm's list column shows its type name; -1 means the algorithm has no
  // column.
  if (col >= 0) Grid_Algorithm->SetCellText(col, 2, ComboBox1->currentText().toStdString());
  // Rebuilt because the detail rows depend on the type.
  ShowAlgorithmDetail();
}

void TFormAlgorithm::Grid_Algorithm_DetailSetEditText(int col, int row, const std::string& text) {
  // Only column 1 holds values; column 2 shows remarks and is written, not read.
  if (col != 1) return;
  refusalShown_ = false;  // typed again: a refusal is worth saying again
  const std::optional<std::string> remark =
      LiveDetailRemark(Current(), state_.config, row, text, &RefusedInForce(state_));
  if (remark) Grid_Algorithm_Detail->SetCellText(2, row, *remark);
  // Typing one value can change remarks on set-point rows too, each written to column 2 of its own
  // row.
  for (const auto& [setPointRow, setPointRemark] : SetPointRemarksWhileTyping(Current(), state_.config, row, text))
    Grid_Algorithm_Detail->SetCellText(2, setPointRow, setPointRemark);
}

bool TFormAlgorithm::Grid_Algorithm_DetailExit() {
  // The parse writes into the current record and its refused set-point flags.
  const DetailParseResult result =
      ParseAlgorithmDetail(Grid_Algorithm_Detail->Cells(), state_.config, Current(), &CurrentRefusedSetPoints());
  if (!result.ok()) {
    // Leaving the grid for a button parses twice (focus, then the command):
    // one message until the cells are typed again.
    if (!refusalShown_) {
      refusalShown_ = true;
      ui_.MessageBox(*result.refusal, kNotANumberCaption, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    }
    // False stops the button that asked for the parse.
    return false;
  }
  refusalShown_ = false;
  // Taken: read again only when typed again.
  Grid_Algorithm_Detail->Cells().ClearModified();
  return true;
}

bool TFormAlgorithm::TakePendingDetail() {
  // An open cell editor is committed first, so a value still being typed takes part in the parse.
  Grid_Algorithm_Detail->FinishEditing();
  return Grid_Algorithm_DetailExit();
}

void TFormAlgorithm::ButtonOKClick() {
  if (!TakePendingDetail()) return;
  // A lent configuration's algorithms speak not of the own refusals.
  RefusedSettings* refused = state_.configInForce.TempConfigActive == 0 ? &state_.refused : nullptr;
  const AlgorithmOkOutcome outcome = ApplyAlgorithmEditor(work_, Fields(), state_.config, refused);
  // The two limit edits show the values the outcome carries instead of the typed text.
  WriteBack(EditTriggerUpNum, outcome.triggerUpNum);
  WriteBack(EditTriggerTimeRange, outcome.triggerTimeRange);
  // The dialog closes with the Accepted result only after the configuration was applied.
  accept();
}

void TFormAlgorithm::ButtonSummaryClick() {
  if (!TakePendingDetail()) return;
  // The summary goes to the clipboard and the dialog stays open.
  ui_.SetClipboardText(AlgorithmSummaryText(work_, state_.config, &RefusedInForce(state_)));
}

// Shared by Save and Read, so both file dialogs open in the same folder with the same extension
// and filter.
platform::FileDialogRequest TFormAlgorithm::FileRequest(const char* title) const {
  platform::FileDialogRequest request;
  request.title = title;
  request.initialDir = state_.startup.DialogInitialDir;
  request.defaultExt = kAlgorithmFileExt;
  request.filter = kAlgorithmFileFilter;
  return request;
}

void TFormAlgorithm::ButtonSaveClick() {
  if (!TakePendingDetail()) return;
  const std::optional<std::string> path = ui_.SaveFileName(FileRequest(kSaveAlgorithmTitle));
  if (!path) return;
  // Only the first WorkAlgorithmNum records are written, held to the table size so the span stays
  // inside it.
  const auto count = static_cast<size_t>(std::clamp(work_.WorkAlgorithmNum, 0, kMaxAlgorithms));
  std::string error;
  if (!WriteAlgorithmFile(*path, std::span<const AlgorithmConfig>(work_.WorkAlgorithmTable.data(), count), error)) {
    // The failure box names the path and the error text; its answer is not used.
    ui_.MessageBox(platform::WriteFailureBoxText(kCannotCreateFileText, *path, error), kCannotCreateFileCaption,
                   platform::MsgButtons::OkCancel);
  }
}

void TFormAlgorithm::ButtonReadClick() {
  // Read takes no pending detail edit: the grid is rebuilt from the file's records.
  const std::optional<std::string> path = ui_.OpenFileName(FileRequest(kReadAlgorithmTitle));
  if (!path) return;
  const AlgorithmFileResult file = ReadAlgorithmFile(*path);
  // A null message means the file was read.
  if (const char* message = AlgorithmFileMessage(file.Status)) {
    // An unreadable file is named: the user chose it.
    const std::string detail = file.Status == AlgorithmFileStatus::CannotOpen ? *path : file.Problem;
    // The detail, when there is one, follows the message on its own line.
    const std::string text = detail.empty() ? std::string(message) : std::string(message) + "\n" + detail;
    ui_.MessageBox(text, kAlgorithmFileErrorCaption, platform::MsgButtons::OkCancel);
    return;
  }
  // The remaining steps repeat ShowAlgorithms: count, list, current column and detail are redone
  // from the new records.
  TakeFileRecords(file.Records, work_);
  Edit_Algorithm_Num->setText(QString::number(work_.WorkAlgorithmNum));
  Edit_Algorithm_NumExit();
  KeepCurrentInList(Grid_Algorithm->Cells(), work_);
  ShowAlgorithmDetail();
}

}  // namespace quelvar
