/*
 * Edits the recorder's buffer and record settings, and its continuous saving with a backup copy.
 * Four tables pair RecorderFields members with the dialog's edits and check boxes through pointers
 * to members, so Fields reads every field and Show fills every field by walking the same rows.
 * Parsing, read-outs and refusals are handled by ComputeRecorderReadouts, ReadRecorderFields and
 * CommitRecorderSettings, which work on state_.config and state_.saving. Change handlers recompute
 * the read-outs as text changes, and each non-spontaneous showing refreshes the memory line and
 * the read-outs. The continuous-save names are loaded from the registry at creation if not yet
 * read and written back at destruction; done() resets those controls on any close except OK.
 */
#include "setup/FormFBuff.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>
#include <span>

#include "common/DialogNumbers.h"
#include "platform/DayTime.h"
#include "platform/RegistryStore.h"
#include "platform/SystemMemory.h"
#include "platform/qt/QtText.h"
#include "platform/qt/StatusLine.h"
#include "shell/WindowPlace.h"

namespace quelvar {

namespace {

// Registry prefix for this dialog's stored geometry.
const char* const kGeometryPrefix = "FormFBuff";
// Starting place and size, set in the constructor before FormCreate restores any stored geometry.
constexpr int kDesignedLeft = 260, kDesignedTop = 140, kDesignedWidth = 560, kDesignedHeight = 470;
// Descriptions and patterns in pairs, separated by '|'.
const char* const kDataFileFilter = "AD记录文件 (*.dat)|*.dat|所有文件 (*.*)|*.*";

// Text as typed, with leading and trailing spaces kept.
std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

QLineEdit* NewEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  return edit;
}

QLabel* NewLabel(QWidget* parent, const char* caption, const char* name = nullptr) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  if (name != nullptr) label->setObjectName(name);
  return label;
}

template <class Button>
Button* NewButton(QWidget* parent, const char* name, const char* caption, const char* hint = nullptr) {
  auto* button = new Button(QString::fromUtf8(caption), parent);
  button->setObjectName(name);
  if (hint != nullptr) button->setToolTip(QString::fromUtf8(hint));
  return button;
}

// The dialog's fields, once: Fields reads them and Show fills them in this
// order, each text's change handler running as it is filled; the opener's
// end-block hint and the read-outs come after all of them.
struct TextField {
  // Pointer to a RecorderFields string member and to the TFormFBuff member holding its edit;
  // f.*field and this->*edit reach them.
  std::string RecorderFields::*field;
  QLineEdit* TFormFBuff::*edit;
};
struct SwitchField {
  bool RecorderFields::*field;
  QCheckBox* TFormFBuff::*box;
};
// Because EditMaxBlock comes before EditEndBlock, filling the block count runs EditMaxBlockChange,
// whose UpdateReadouts reads the later edits while they still hold their old texts; Show
// recomputes once more at the end.
constexpr TextField kRecorderTexts[] = {
    {&RecorderFields::numChn, &TFormFBuff::EditNumChn},
    {&RecorderFields::numSamp, &TFormFBuff::EditNumSamp},
    {&RecorderFields::chnFrq, &TFormFBuff::EditChnFrq},
    {&RecorderFields::maxBlock, &TFormFBuff::EditMaxBlock},
    {&RecorderFields::faultBlock, &TFormFBuff::EditFaultBlock},
    {&RecorderFields::compressFaultBlock, &TFormFBuff::EditCompressFaultBlock},
    {&RecorderFields::fileNum, &TFormFBuff::EditFileNum},
    {&RecorderFields::startNum, &TFormFBuff::EditStartNum},
    {&RecorderFields::endBlock, &TFormFBuff::EditEndBlock},
    {&RecorderFields::dispFrq, &TFormFBuff::EditDispFrq},
    {&RecorderFields::compressRatio, &TFormFBuff::Edit_CompressRatio},
};
// These boxes are set with setChecked, which emits no clicked signal, so filling them runs no
// handler.
constexpr SwitchField kRecorderSwitches[] = {
    {&RecorderFields::autoStart, &TFormFBuff::CheckBoxAutoStart},
    {&RecorderFields::autoRestore, &TFormFBuff::CheckBoxAutoRestore},
    {&RecorderFields::autoPrint, &TFormFBuff::CheckBoxAutoPrint},
};
// Continuous saving, which a closing without OK also puts back.
constexpr TextField kSavingTexts[] = {
    {&RecorderFields::fileName, &TFormFBuff::EditFileName},
    {&RecorderFields::safeSaveFileName, &TFormFBuff::EditSafeSaveFileName},
    {&RecorderFields::safeSaveTime, &TFormFBuff::EditSafeSaveTime},
};
constexpr SwitchField kSavingSwitches[] = {
    {&RecorderFields::continuousSave, &TFormFBuff::CheckBoxContinuousSave},
    {&RecorderFields::safeSave, &TFormFBuff::CheckBoxSafeSave},
};

}  // namespace

TFormFBuff::TFormFBuff(AppState& state, platform::RegistryStore& registry, platform::UiHost& ui, QWidget* parent)
    : QDialog(parent), state_(state), registry_(registry), ui_(ui) {
  setObjectName("FormFBuff");
  setWindowTitle(QStringLiteral("录波器缓冲区设置"));
  BuildControls();

  // Edits that feed the read-outs recompute them on every change, including changes made by
  // setText in Show or CheckBoxContinuousSaveClick.
  connect(EditMaxBlock, &QLineEdit::textChanged, this, [this] { EditMaxBlockChange(); });
  connect(EditEndBlock, &QLineEdit::textChanged, this, [this] { EditEndBlockChange(); });
  connect(EditFaultBlock, &QLineEdit::textChanged, this, [this] { EditFaultBlockChange(); });
  connect(EditCompressFaultBlock, &QLineEdit::textChanged, this, [this] { EditCompressFaultBlockChange(); });
  connect(Edit_CompressRatio, &QLineEdit::textChanged, this, [this] { Edit_CompressRatioChange(); });
  // The start count is written when editing finishes (Enter or focus leaving), not on each
  // keystroke.
  connect(EditStartNum, &QLineEdit::editingFinished, this, [this] { EditStartNumExit(); });
  connect(CheckBoxContinuousSave, &QCheckBox::clicked, this, [this] { CheckBoxContinuousSaveClick(); });
  connect(ButtonOpen, &QPushButton::clicked, this, [this] { ButtonOpenClick(); });
  connect(ButtonCurTime, &QPushButton::clicked, this, [this] { ButtonCurTimeClick(); });
  connect(ButtonNewBakFile, &QPushButton::clicked, this, [this] { ButtonNewBakFileClick(); });
  connect(ButtonDefaultBAKFile, &QPushButton::clicked, this, [this] { ButtonDefaultBAKFileClick(); });
  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
  // Line edits and labels have no double-click signal, so these three widgets are watched through
  // eventFilter.
  for (QWidget* w : std::initializer_list<QWidget*>{EditFileName, EditSafeSaveFileName, LabelSafeSave}) {
    w->installEventFilter(this);
  }

  move(kDesignedLeft, kDesignedTop);
  resize(kDesignedWidth, kDesignedHeight);
  // FormCreate needs every control already built, so it runs last.
  FormCreate();
}

TFormFBuff::~TFormFBuff() { FormDestroy(); }

void TFormFBuff::BuildControls() {
  auto* grid = new QGridLayout;
  // Places a label in column col and its field in col + 1, giving two label-field pairs per row.
  const auto pair = [grid](QLabel* label, QWidget* field, int row, int col) {
    grid->addWidget(label, row, col);
    grid->addWidget(field, row, col + 1);
  };

  EditNumChn = NewEdit(this, "EditNumChn");
  // Channel count, samples per block and channel rate are shown here but cannot be edited.
  EditNumChn->setEnabled(false);
  pair(NewLabel(this, "总采样通道数"), EditNumChn, 0, 0);
  EditNumSamp = NewEdit(this, "EditNumSamp");
  EditNumSamp->setEnabled(false);
  pair(NewLabel(this, "每块每通道采样数"), EditNumSamp, 0, 2);
  EditChnFrq = NewEdit(this, "EditChnFrq");
  EditChnFrq->setEnabled(false);
  pair(NewLabel(this, "每通道采样频率(Hz)"), EditChnFrq, 1, 0);
  EditMaxBlock = NewEdit(this, "EditMaxBlock");
  pair(NewLabel(this, "内存缓冲区块数"), EditMaxBlock, 1, 2);
  EditFaultBlock = NewEdit(this, "EditFaultBlock");
  EditFaultBlock->setToolTip(QStringLiteral("手动触发故障时记录的块数"));
  pair(NewLabel(this, "故障记录块数"), EditFaultBlock, 2, 0);
  EditCompressFaultBlock = NewEdit(this, "EditCompressFaultBlock");
  pair(NewLabel(this, "压缩记录块数"), EditCompressFaultBlock, 2, 2);
  Edit_CompressRatio = NewEdit(this, "Edit_CompressRatio");
  pair(NewLabel(this, "压缩记录的压缩比例"), Edit_CompressRatio, 3, 0);
  // The compression kind is kept but not offered.
  Label_CompressType = NewLabel(this, "压缩记录方式", "Label_CompressType");
  ComboBox_CompressType = new QComboBox(this);
  ComboBox_CompressType->setObjectName("ComboBox_CompressType");
  pair(Label_CompressType, ComboBox_CompressType, 3, 2);
  Label_CompressType->hide();
  ComboBox_CompressType->hide();
  EditFileNum = NewEdit(this, "EditFileNum");
  pair(NewLabel(this, "保留的最大文件数"), EditFileNum, 4, 0);
  EditStartNum = NewEdit(this, "EditStartNum");
  pair(NewLabel(this, "启动次数统计"), EditStartNum, 4, 2);
  // The display refresh shares the end block's place; one pair shows.
  Label_EndBlock = NewLabel(this, "处理块数上限", "Label_EndBlock");
  EditEndBlock = NewEdit(this, "EditEndBlock");
  EditEndBlock->setToolTip(QStringLiteral("记录此块数时自动停止，0表示不限制"));
  pair(Label_EndBlock, EditEndBlock, 5, 0);
  LabelDispFrq = NewLabel(this, "显示刷新时间(ms)", "LabelDispFrq");
  EditDispFrq = NewEdit(this, "EditDispFrq");
  // Both pairs sit in row 5, columns 0 and 1; FormCreate hides the display pair and
  // EditMaxBlockChange swaps the two, so only one pair is visible at a time.
  pair(LabelDispFrq, EditDispFrq, 5, 0);

  CheckBoxAutoStart = NewButton<QCheckBox>(this, "CheckBoxAutoStart", "启动自动录波", "程序启动时自动开始录波");
  CheckBoxAutoPrint =
      NewButton<QCheckBox>(this, "CheckBoxAutoPrint", "故障自动打印波形", "发生故障时自动打印输出故障波形");
  CheckBoxAutoRestore = NewButton<QCheckBox>(this, "CheckBoxAutoRestore", "退出自动恢复原配置",
                                             "程序退出时自动放弃临时参数、远程参数，恢复原配置");
  // Each check box spans two columns, the width of one label-field pair.
  grid->addWidget(CheckBoxAutoStart, 6, 0, 1, 2);
  grid->addWidget(CheckBoxAutoPrint, 6, 2, 1, 2);
  grid->addWidget(CheckBoxAutoRestore, 7, 0, 1, 2);

  CheckBoxContinuousSave = NewButton<QCheckBox>(this, "CheckBoxContinuousSave", "连续记录到文件");
  EditFileName = NewEdit(this, "EditFileName");
  EditFileName->setToolTip(QStringLiteral("双击选新文件名"));
  ButtonOpen = NewButton<QPushButton>(this, "ButtonOpen", "选新文件名", "选择特定路径的文件名");
  ButtonCurTime = NewButton<QPushButton>(this, "ButtonCurTime", "以当前时间", "以当前时间为文件名");
  CheckBoxSafeSave = NewButton<QCheckBox>(this, "CheckBoxSafeSave", "定时备份时间(分)");
  EditSafeSaveTime = NewEdit(this, "EditSafeSaveTime");
  LabelSafeSave = NewLabel(this, "文件名", "LabelSafeSave");
  LabelSafeSave->setToolTip(QStringLiteral("双击自动产生备份文件名"));
  EditSafeSaveFileName = NewEdit(this, "EditSafeSaveFileName");
  EditSafeSaveFileName->setToolTip(QStringLiteral("双击选新备份文件名"));
  ButtonNewBakFile = NewButton<QPushButton>(this, "ButtonNewBakFile", "选新文件名");
  ButtonDefaultBAKFile = NewButton<QPushButton>(this, "ButtonDefaultBAKFile", "使用缺省名称");

  auto* saving = new QGridLayout;
  saving->addWidget(CheckBoxContinuousSave, 0, 0);
  saving->addWidget(EditFileName, 0, 1);
  saving->addWidget(ButtonOpen, 0, 2);
  saving->addWidget(ButtonCurTime, 0, 3);
  saving->addWidget(CheckBoxSafeSave, 1, 0);
  saving->addWidget(EditSafeSaveTime, 1, 1);
  saving->addWidget(LabelSafeSave, 2, 0);
  saving->addWidget(EditSafeSaveFileName, 2, 1);
  saving->addWidget(ButtonNewBakFile, 2, 2);
  saving->addWidget(ButtonDefaultBAKFile, 2, 3);

  // Empty until FormActivate writes the memory line.
  LabelMemory = NewLabel(this, "", "LabelMemory");

  ButtonOK = NewButton<QPushButton>(this, "ButtonOK", "确定");
  // As the default button, OK is pressed by Enter in the dialog.
  ButtonOK->setDefault(true);
  ButtonCancel = NewButton<QPushButton>(this, "ButtonCancel", "取消");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(LabelMemory, 1);
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);

  // statusLine_ is the label the read-outs write into and StatusText reads; StatusBar1 is laid out
  // last, at the bottom.
  statusLine_ = platform::AddStatusLine(this, StatusBar1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(saving);
  // The stretch keeps the buttons and status bar at the bottom when the dialog is taller than its
  // controls.
  layout->addStretch(1);
  layout->addLayout(buttons);
  layout->addWidget(StatusBar1);
}

void TFormFBuff::FormCreate() {
  // The end-block pair shows first; EditMaxBlockChange swaps it out when the block-count text
  // calls for the display pair.
  LabelDispFrq->hide();
  EditDispFrq->hide();
  // Loaded from the registry only if start-up has not already read the dialog settings; otherwise
  // state_.saving is kept as it is.
  if (state_.startup.DialogSettingsRead == 0) {
    state_.saving = LoadContinuousSaveSettings(registry_, state_.startup.AppKeyName);
  }
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
  // The combo stays hidden, but Fields still reads its index and Show still sets it.
  for (const char* name : kCompressTypeNames) ComboBox_CompressType->addItem(QString::fromUtf8(name));
  ComboBox_CompressType->setCurrentIndex(0);
  // The saving controls start from the settings in force.
  ShowContinuousSaveSettings();
}

void TFormFBuff::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // What the controls hold is what the next start offers; a backup interval
  // that is no number takes its default rather than cutting the rest short.
  ContinuousSaveSettings saving;
  saving.ContinuousSaveFile = Text(EditFileName);
  saving.SafeSaveFileName = Text(EditSafeSaveFileName);
  saving.SafeSaveTime = SafeSaveTimeFromText(Text(EditSafeSaveTime));
  saving.idSafeSave = CheckBoxSafeSave->isChecked() ? 1 : 0;
  saving.idContinuousSave = CheckBoxContinuousSave->isChecked() ? 1 : 0;
  // The batch lives until the function returns, so both the save settings and the geometry are
  // written while it exists.
  platform::RegistryBatch batch(registry_);
  SaveContinuousSaveSettings(registry_, state_.startup.AppKeyName, saving);
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
}

void TFormFBuff::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) FormActivate();  // not again when restored from the task bar
  QDialog::showEvent(event);
}

bool TFormFBuff::eventFilter(QObject* watched, QEvent* event) {
  // Only double clicks on the three watched widgets are handled here; returning true keeps the
  // widget from also processing the click, and all other events go on to QDialog.
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == EditFileName)
      EditFileNameDblClick();
    else if (watched == EditSafeSaveFileName)
      EditSafeSaveFileNameDblClick();
    else if (watched == LabelSafeSave)
      LabelSafeSaveDblClick();
    else
      return QDialog::eventFilter(watched, event);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TFormFBuff::FormActivate() {
  // Physical memory is read again at each showing, so the line shows the figures from when the
  // dialog opens.
  const platform::PhysicalMemory memory = platform::ReadPhysicalMemory();
  LabelMemory->setText(Q(MemoryLine(memory.totalKB, memory.availableKB)));
  UpdateReadouts();
  // With the configuration locked, OK is disabled, so settings can be viewed but not committed.
  if (state_.startup.ConfigUnlocked == 0) ButtonOK->setEnabled(false);
  // Runs the continuous-save handler as if the box were clicked, so the block texts and backup
  // controls match the box's current state.
  CheckBoxContinuousSaveClick();
}

RecorderFields TFormFBuff::Fields() const {
  RecorderFields f;
  // Texts come from both text tables, and switches from both switch tables below, so OK sees
  // recorder and saving fields together.
  for (const auto& rows : {std::span<const TextField>(kRecorderTexts), std::span<const TextField>(kSavingTexts)}) {
    for (const TextField& row : rows) f.*row.field = Text(this->*row.edit);
  }
  for (const auto& rows :
       {std::span<const SwitchField>(kRecorderSwitches), std::span<const SwitchField>(kSavingSwitches)}) {
    for (const SwitchField& row : rows) f.*row.field = (this->*row.box)->isChecked();
  }
  // The hidden combo's index, carried through unchanged unless Show set it.
  f.compressType = ComboBox_CompressType->currentIndex();
  return f;
}

void TFormFBuff::Show(const RecorderFields& f) {
  // Each setText that changes an edit's text fires that edit's handler, so read-outs and the
  // end-block hint are recomputed during the fill from a mix of new and old texts.
  for (const TextField& row : kRecorderTexts) (this->*row.edit)->setText(Q(f.*row.field));
  ComboBox_CompressType->setCurrentIndex(f.compressType);
  // The opener's form of the hint; typing in the field gives the other.
  const LiveConfig& c = state_.config;
  // Set after the texts so it replaces the hint EditEndBlockChange wrote when the end-block text
  // was filled; an end block that is not an integer counts as 0, so "abc" gives the hint for 0.
  Label_EndBlock->setToolTip(Q(OpenerEndBlockHint(ParseDialogInteger(f.endBlock).value_or(0), c.NumChn, c.NumSamp)));
  for (const SwitchField& row : kRecorderSwitches) (this->*row.box)->setChecked(f.*row.field);
  ShowSaving(f);
  // Final recompute, with every field filled.
  UpdateReadouts();
}

void TFormFBuff::ShowSaving(const RecorderFields& f) {
  for (const TextField& row : kSavingTexts) (this->*row.edit)->setText(Q(f.*row.field));
  for (const SwitchField& row : kSavingSwitches) (this->*row.box)->setChecked(f.*row.field);
  // CheckBoxContinuousSaveClick is connected only to clicked, which setChecked does not emit, so
  // the backup controls' enabled state is set here directly.
  SetBackupControlsEnabled(f.continuousSave);
}

void TFormFBuff::UpdateReadouts() {
  // Shown only: the ratio is stored by OK, so a cancelled dialog leaves it.
  const RecorderReadouts r = ComputeRecorderReadouts(Fields(), state_.config);
  // The fault hint, the compressed-record hint and the status line all come from one computation
  // over every field.
  EditFaultBlock->setToolTip(Q(r.faultHint));
  EditCompressFaultBlock->setToolTip(Q(r.compressHint));
  statusLine_->setText(Q(r.status));
}

void TFormFBuff::EditMaxBlockChange() {
  UpdateReadouts();
  // When SnapshotBlockField accepts the block-count text, the display-refresh pair takes the
  // end-block pair's place.
  const bool snapshot = SnapshotBlockField(Text(EditMaxBlock));
  LabelDispFrq->setVisible(snapshot);
  EditDispFrq->setVisible(snapshot);
  Label_EndBlock->setVisible(!snapshot);
  EditEndBlock->setVisible(!snapshot);
}

void TFormFBuff::EditEndBlockChange() {
  const LiveConfig& c = state_.config;
  Label_EndBlock->setToolTip(Q(EndBlockHint(Text(EditEndBlock), c.NumChn, c.NumSamp)));
  UpdateReadouts();
}

void TFormFBuff::EditStartNumExit() {
  // Stored in the live config and in the registry at once, whether or not the dialog is later
  // accepted.
  state_.config.StartNum = StartNumFromText(Text(EditStartNum));
  WriteStartNum(registry_, state_.startup.AppKeyName, state_.config.StartNum);
}

void TFormFBuff::SetBackupControlsEnabled(bool enabled) {
  // These controls follow the continuous-save state in both callers: ShowSaving passes the stored
  // flag and the check box handler passes the box state.
  for (QWidget* w : std::initializer_list<QWidget*>{CheckBoxSafeSave, EditSafeSaveTime, EditSafeSaveFileName,
                                                    LabelSafeSave, ButtonNewBakFile, ButtonDefaultBAKFile}) {
    w->setEnabled(enabled);
  }
}

void TFormFBuff::CheckBoxContinuousSaveClick() {
  if (CheckBoxContinuousSave->isChecked()) {
    // ContinuousSaveFieldsFor derives the block counts continuous saving uses from the typed
    // texts; writing them back fires the max-block and end-block handlers.
    const ContinuousSaveFieldValues v = ContinuousSaveFieldsFor(Text(EditMaxBlock), Text(EditEndBlock));
    EditMaxBlock->setText(QString::number(v.maxBlock));
    EditEndBlock->setText(QString::number(v.endBlock));
    SetBackupControlsEnabled(true);
  } else {
    // Turning continuous saving off also unchecks the backup, so a disabled backup box is not left
    // checked.
    CheckBoxSafeSave->setChecked(false);
    SetBackupControlsEnabled(false);
  }
  UpdateReadouts();
}

// RecorderFieldsOf builds a full field set, but ShowSaving takes only the saving texts and
// switches from it.
void TFormFBuff::ShowContinuousSaveSettings() { ShowSaving(RecorderFieldsOf(state_.config, state_.saving)); }

void TFormFBuff::ButtonOpenClick() {
  platform::FileDialogRequest request;
  request.title = "选定连续记录AD数据文件名";
  request.defaultExt = "DAT";
  request.filter = kDataFileFilter;
  request.initialDir = state_.startup.DialogInitialDir;
  request.mustExist = false;  // the file a continuous run writes is usually new
  // A cancelled file dialog returns no value and leaves the name as it was.
  if (const std::optional<std::string> chosen = ui_.OpenFileName(request)) EditFileName->setText(Q(*chosen));
}

void TFormFBuff::ButtonNewBakFileClick() {
  platform::FileDialogRequest request;
  request.title = "选定连续记录时备份AD数据文件名";
  request.defaultExt = "DAT";
  request.filter = kDataFileFilter;
  request.initialDir = state_.startup.DialogInitialDir;
  request.mustExist = false;  // so is its backup
  if (const std::optional<std::string> chosen = ui_.OpenFileName(request)) EditSafeSaveFileName->setText(Q(*chosen));
}

// The name comes from CurrentTimeFileName applied to today's day count.
void TFormFBuff::ButtonCurTimeClick() { EditFileName->setText(Q(CurrentTimeFileName(platform::NowDayCount()))); }

// The backup name is derived from whatever the main file-name edit holds at the moment of the
// click.
void TFormFBuff::ButtonDefaultBAKFileClick() { EditSafeSaveFileName->setText(Q(BackupFileName(Text(EditFileName)))); }

void TFormFBuff::ButtonOKClick() {
  // ReadRecorderFields checks all fields in one pass and returns either a refusal or the settings
  // to commit, together with the notices to show.
  const RecorderOk ok = ReadRecorderFields(Fields(), state_.config, state_.saving);
  if (ok.refused()) {
    // Nothing is stored; the dialog stays open for a correction.
    ui_.MessageBox(ok.refusal, ok.refusalCaption, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    return;
  }
  // The backup-interval edit is rewritten with the value about to be stored.
  EditSafeSaveTime->setText(QString::number(ok.settings.saving.SafeSaveTime));
  if (ok.continuousSaveRefused) {
    // setChecked fires no clicked signal, so the handler is run by hand to clear the backup box
    // and disable its controls.
    CheckBoxContinuousSave->setChecked(false);
    CheckBoxContinuousSaveClick();
  }
  // A single notice, worded for the refused case or the kept case.
  if (ok.continuousSaveTold) {
    ui_.MessageBox(ok.continuousSaveRefused ? kContinuousSaveRefusedText : kContinuousSaveKeptText,
                   kContinuousSaveCaption, platform::MsgButtons::Ok);
  }
  if (!ok.compressWarning.empty()) {
    ui_.MessageBox(ok.compressWarning, kCompressWarningCaption, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
  }
  // Reached only after every message, so the settings take effect just before the dialog closes as
  // accepted.
  CommitRecorderSettings(ok.settings, state_.config, state_.saving);
  accept();
}

void TFormFBuff::done(int result) {
  // Closed without OK: the continuous-save controls show what is in force
  // again, so neither a later opening nor the program's end takes them.
  if (result != QDialog::Accepted) {
    // The saving controls are refilled from state_.saving, and the read-outs below are recomputed
    // to match them.
    ShowContinuousSaveSettings();
    UpdateReadouts();
  }
  QDialog::done(result);
}

// The status line's text as the last read-out computation left it.
std::string TFormFBuff::StatusText() const { return statusLine_->text().toStdString(); }

}  // namespace quelvar
