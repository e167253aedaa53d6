/*
 * A dialog for managing history data files. It browses one file tree, lists the files in the
 * current directory that match the chosen mask, and shows the manager's check report and the
 * file's user text. It also edits a block range and deletes, relabels or repairs the checked file.
 * The constructor builds and connects the widgets, then FormCreate restores the stored window
 * place and enters the save directory. Each program-made showing runs FormActivate, which restores
 * the manager's last selection and checks it again. The listing_ flag keeps list rebuilds from
 * writing into the name edit.
 */
#include "analysis/FormFault.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "platform/BoundedPathCheck.h"
#include "platform/qt/FolderReturn.h"
#include "platform/qt/QtText.h"
#include "shell/WindowPlace.h"

namespace quelvar {

namespace {

// Key prefix under which SaveWindowPlace and RestoreWindowPlace keep this window's place, below
// the application's key.
const char* const kGeometryPrefix = "FormFault";
// The client area is kept at least this large.
constexpr int kMinimumClient = 150;
constexpr int kDesignedLeft = 160, kDesignedTop = 100, kDesignedWidth = 600, kDesignedHeight = 480;
// Listed first whenever the current directory is not the root; EnterDirectory appends it and
// lexically_normal folds it away, so "/data/rec" plus ".." becomes "/data/", one level up.
const char* const kParentEntry = "..";
// The block edits' hint while no file has given them a range.
const char* const kUnknownRangeHint = "范围为0～？";

std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

// The boxes show "\n"; the program's texts and the file keep "\r\n".
QString ToBox(const std::string& text) {
  QString s = Q(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s;
}
// The first replace folds any "\r\n" already present into "\n", so the second cannot make
// "\r\r\n": "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
std::string FromBox(const QPlainTextEdit* box) {
  QString s = box->toPlainText();
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return s.toStdString();
}

// An edit rewritten only when its text differs, so its change handler does
// not run for nothing.
void WriteBack(QLineEdit* edit, int32_t value) {
  const QString text = QString::number(value);
  if (edit->text() != text) edit->setText(text);
}

// Caption and hint are UTF-8; a null hint leaves the button with no tooltip.
QPushButton* AddButton(QWidget* parent, const char* name, const char* caption, const char* hint) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(name);
  if (hint != nullptr) button->setToolTip(QString::fromUtf8(hint));
  return button;
}

}  // namespace

// The manager is built from the history file path. The widgets, layouts and connections must exist
// before FormCreate runs, because it fills the directory and file lists.
TFormFault::TFormFault(AppState& state, platform::RegistryStore& registry, platform::UiHost& ui,
                       std::string saveDirectory, QWidget* parent)
    : QDialog(parent),
      state_(state),
      registry_(registry),
      ui_(ui),
      manager_(state.HistoryFilePath, ui),
      saveDirectory_(std::move(saveDirectory)) {
  setObjectName("FormFault");
  setWindowTitle(QStringLiteral("历史数据库管理"));
  // The same minimum that RestoreWindowPlace is given, so a stored place cannot shrink the window
  // below it.
  setMinimumSize(kMinimumClient, kMinimumClient);

  DriveComboBox1 = new QComboBox(this);
  DriveComboBox1->setObjectName("DriveComboBox1");
  // One file tree here: its root is the only drive.
  DriveComboBox1->addItem(QStringLiteral("/"));
  DirectoryListBox1 = new QListWidget(this);
  DirectoryListBox1->setObjectName("DirectoryListBox1");
  Label_Dir = new QLabel(this);
  Label_Dir->setObjectName("Label_Dir");
  FileListBox1 = new QListWidget(this);
  FileListBox1->setObjectName("FileListBox1");
  FilterComboBox1 = new QComboBox(this);
  FilterComboBox1->setObjectName("FilterComboBox1");
  // Each item's data is the bare mask: Mask() reads it, and FormActivate finds a stored mask
  // selection by it.
  FilterComboBox1->addItem(QStringLiteral("历史数据文件 (F*.DAT)"), QStringLiteral("F*.DAT"));
  FilterComboBox1->addItem(QStringLiteral("所有文件 (*.*)"), QStringLiteral("*.*"));
  EditFileName = new QLineEdit(QStringLiteral("F*.DAT"), this);
  EditFileName->setObjectName("EditFileName");
  Memo1 = new QPlainTextEdit(QStringLiteral("文件内容"), this);
  Memo1->setObjectName("Memo1");
  // The report box is read-only; the user-text box below stays editable for
  // ButtonUpdateUserInfoClick.
  Memo1->setReadOnly(true);
  Memo2 = new QPlainTextEdit(QStringLiteral("标识信息"), this);
  Memo2->setObjectName("Memo2");
  CheckBoxDispAll = new QCheckBox(QStringLiteral("显示全范围"), this);
  CheckBoxDispAll->setObjectName("CheckBoxDispAll");
  CheckBoxDispAll->setChecked(true);
  EditBeginBlock = new QLineEdit(QStringLiteral("0"), this);
  EditBeginBlock->setObjectName("EditBeginBlock");
  EditEndBlock = new QLineEdit(QStringLiteral("0"), this);
  EditEndBlock->setObjectName("EditEndBlock");
  // Disabled because CheckBoxDispAll starts checked; CheckBoxDispAllClick enables them once it is
  // cleared.
  for (QLineEdit* edit : {EditBeginBlock, EditEndBlock}) {
    edit->setEnabled(false);
    edit->setToolTip(QString::fromUtf8(kUnknownRangeHint));
  }
  ButtonOK = AddButton(this, "ButtonOK", "确定", "退出,选定当前历史文件");
  ButtonOK->setDefault(true);
  ButtonCancel = AddButton(this, "ButtonCancel", "取消", "退出,未选中任何历史文件");
  ButtonDelete = AddButton(this, "ButtonDelete", "删除文件", "删除当前选定历史文件");
  ButtonUpdateUserInfo = AddButton(this, "ButtonUpdateUserInfo", "更新标识", "更新当前历史文件的标识信息");
  ButtonFixFile = AddButton(this, "ButtonFixFile", "修复文件", nullptr);
  // Stays off until a check finds the manager allowing a repair.
  ButtonFixFile->setEnabled(false);

  auto* browse = new QGridLayout;
  browse->addWidget(new QLabel(QStringLiteral("驱动器:"), this), 0, 0);
  browse->addWidget(DriveComboBox1, 1, 0);
  browse->addWidget(new QLabel(QStringLiteral("目录:"), this), 2, 0);
  browse->addWidget(Label_Dir, 3, 0);
  browse->addWidget(DirectoryListBox1, 4, 0);
  browse->addWidget(EditFileName, 0, 1);
  browse->addWidget(FileListBox1, 1, 1, 4, 1);
  browse->addWidget(FilterComboBox1, 5, 1);
  auto* range = new QHBoxLayout;
  range->addWidget(CheckBoxDispAll);
  range->addWidget(new QLabel(QStringLiteral("从块"), this));
  range->addWidget(EditBeginBlock);
  range->addWidget(new QLabel(QStringLiteral("到块"), this));
  range->addWidget(EditEndBlock);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {ButtonOK, ButtonCancel, ButtonDelete, ButtonUpdateUserInfo, ButtonFixFile}) {
    buttons->addWidget(b);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(browse);
  layout->addLayout(range);
  layout->addWidget(new QLabel(QStringLiteral("标识信息     及      文件内容(下框):"), this));
  layout->addWidget(Memo2, 1);
  layout->addWidget(Memo1, 3);
  layout->addLayout(buttons);

  connect(EditFileName, &QLineEdit::textChanged, this, [this] { EditFileNameChange(); });
  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
  connect(ButtonDelete, &QPushButton::clicked, this, [this] { ButtonDeleteClick(); });
  connect(ButtonUpdateUserInfo, &QPushButton::clicked, this, [this] { ButtonUpdateUserInfoClick(); });
  connect(ButtonFixFile, &QPushButton::clicked, this, [this] { ButtonFixFileClick(); });
  connect(CheckBoxDispAll, &QCheckBox::clicked, this, [this] { CheckBoxDispAllClick(); });
  connect(EditBeginBlock, &QLineEdit::textChanged, this, [this] { EditBeginBlockChange(); });
  connect(EditEndBlock, &QLineEdit::textChanged, this, [this] { EditEndBlockChange(); });
  // A choice by the user copies the name into the edit, whose textChanged runs the check. While
  // listing_ is set, RefreshFileList and SelectFileInList move the current item without
  // overwriting what was typed.
  connect(FileListBox1, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (!listing_ && item != nullptr) EditFileName->setText(item->text());
  });
  connect(FileListBox1, &QListWidget::itemDoubleClicked, this, [this] { FileListBox1DblClick(); });
  connect(DirectoryListBox1, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { EnterDirectory(item->text()); });
  // Return on a folder opens it; it must not press 确定 too.
  OpenFolderOnReturn(*DirectoryListBox1, [this](const QModelIndex& index) { EnterDirectory(index.data().toString()); });
  // The drive box holds only the root, so choosing it always returns to "/".
  connect(DriveComboBox1, &QComboBox::activated, this, [this] { SetCurrentDirectory("/"); });
  // Relists the current directory with the newly chosen mask; the typed name is kept and selected
  // again if it still matches.
  connect(FilterComboBox1, &QComboBox::activated, this, [this] { RefreshFileList(); });

  // The designed place, kept until a stored one replaces it (a window never
  // shown has no size of its own to save).
  move(kDesignedLeft, kDesignedTop);
  resize(kDesignedWidth, kDesignedHeight);
  FormCreate();
}

// FormDestroy is guarded by destroyed_, so the place is saved only once even if it was already
// called.
TFormFault::~TFormFault() { FormDestroy(); }

void TFormFault::FormCreate() {
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix, kMinimumClient);
  // The save directory as the recorder resolved it; the root when it has none.
  SetCurrentDirectory(saveDirectory_.empty() ? std::string("/") : saveDirectory_);
}

void TFormFault::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
}

// Only showings made by the program check the selection again; spontaneous ones from the window
// system leave the shown check in place.
void TFormFault::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) FormActivate();
  QDialog::showEvent(event);
}

void TFormFault::FormActivate() {
  ButtonFixFile->setEnabled(false);
  const std::string& selection = manager_.FaultFileSelection;
  // The stored selection may be a mask rather than a file: a known mask selects its filter, and
  // the edit keeps its text. A file name is instead selected in the list and checked.
  if (IsFileMask(selection)) {
    const int known = FilterComboBox1->findData(Q(selection));
    if (known >= 0) FilterComboBox1->setCurrentIndex(known);
    RefreshFileList();
  } else {
    RefreshFileList();
    SelectFileInList(selection);
    // The check runs even when the name is already in the edit.
    if (EditFileName->text() == Q(selection)) {
      // setText emits textChanged only on a real change, so an unchanged name needs the direct
      // call.
      EditFileNameChange();
    } else {
      EditFileName->setText(Q(selection));
    }
  }
  // Applies the box's state to the range of the check just made.
  CheckBoxDispAllClick();
}

std::string TFormFault::Mask() const { return FilterComboBox1->currentData().toString().toStdString(); }

// CheckPath runs the listing under its bound and yields nothing when the directory gives no
// answer. Once a directory is entered, such a failure is refused with a message and the old
// directory stays. Only the first call, with currentDir_ still empty, enters a silent directory.
void TFormFault::SetCurrentDirectory(const std::string& directory) {
  const std::optional<std::vector<std::string>> folders =
      platform::CheckPath<std::vector<std::string>>(directory, [directory] { return ListSubdirectories(directory); });
  if (!folders && !currentDir_.empty()) {
    SayNoAnswer(directory);
    return;
  }
  currentDir_ = directory;
  Label_Dir->setText(Q(currentDir_));
  // The folder list is filled before the file list is read, even when it comes back empty.
  FillDirectoryList(folders.value_or(std::vector<std::string>{}));
  if (folders) {
    RefreshFileList();
    return;
  }
  // The first directory, as the window is made: entered, empty, and said
  // when the window shows (its file list is read again then).
  FileListBox1->clear();
  SetReport(std::string("目录") + directory + platform::kPathNoAnswerReason);
}

// The root "/" has no relative part, so it lists no parent entry.
void TFormFault::FillDirectoryList(const std::vector<std::string>& folders) {
  DirectoryListBox1->clear();
  if (std::filesystem::path(currentDir_).has_relative_path())
    DirectoryListBox1->addItem(QString::fromUtf8(kParentEntry));
  for (const std::string& name : folders) DirectoryListBox1->addItem(Q(name));
}

void TFormFault::SayNoAnswer(const std::string& directory) {
  ui_.MessageBox(std::string("目录") + directory + platform::kPathNoAnswerReason, "历史数据库管理",
                 platform::MsgButtons::Ok, platform::MsgIcon::Warning);
}

void TFormFault::EnterDirectory(const QString& name) {
  const std::filesystem::path next = std::filesystem::path(currentDir_) / name.toStdString();
  SetCurrentDirectory(next.lexically_normal().string());
}

// The directory and mask are copied into the lambda, so the bounded listing works on their values.
// When no answer comes, a message is shown and the old list stays.
void TFormFault::RefreshFileList() {
  const std::optional<std::vector<std::string>> names = platform::CheckPath<std::vector<std::string>>(
      currentDir_, [directory = currentDir_, mask = Mask()] { return ListMatchingFiles(directory, mask); });
  if (!names) {
    SayNoAnswer(currentDir_);
    return;
  }
  listing_ = true;
  const QString current = EditFileName->text();
  FileListBox1->clear();
  for (const std::string& name : *names) FileListBox1->addItem(Q(name));
  // Reselects the entry whose text equals the edit exactly; with no match, no row is left current.
  const auto found = FileListBox1->findItems(current, Qt::MatchExactly);
  if (!found.isEmpty()) {
    FileListBox1->setCurrentItem(found.front());
  } else {
    FileListBox1->setCurrentRow(-1);
  }
  listing_ = false;
}

// A name absent from the list leaves the current item unchanged.
void TFormFault::SelectFileInList(const std::string& name) {
  listing_ = true;
  const auto found = FileListBox1->findItems(Q(name), Qt::MatchExactly);
  if (!found.isEmpty()) FileListBox1->setCurrentItem(found.front());
  listing_ = false;
}

void TFormFault::SetReport(const std::string& text) { Memo1->setPlainText(ToBox(text)); }
void TFormFault::SetUserText(const std::string& text) { Memo2->setPlainText(ToBox(text)); }
std::string TFormFault::ReportText() const { return FromBox(Memo1); }
std::string TFormFault::UserText() const { return FromBox(Memo2); }

// Checks currentDir_ plus the typed name through the manager and shows its report and user text.
// Repair is enabled only as the manager allows after this check.
void TFormFault::EditFileNameChange() {
  ButtonFixFile->setEnabled(false);
  const RecordFileReport& r = manager_.Check(currentDir_, Text(EditFileName));
  SetReport(r.report);
  SetUserText(r.userText);
  ButtonFixFile->setEnabled(manager_.RepairAllowed());
  // A valid file offers its whole range: 10 blocks give 0 to 9, with the hint naming the upper
  // bound 9. The blockers keep these writes from running the clamp handlers.
  if (r.valid) {
    const QSignalBlocker quietBegin(EditBeginBlock);
    const QSignalBlocker quietEnd(EditEndBlock);
    EditBeginBlock->setText(QStringLiteral("0"));
    EditEndBlock->setText(QString::number(r.blockCount - 1));
    const QString hint = QStringLiteral("范围为0~") + QString::number(r.blockCount - 1);
    EditBeginBlock->setToolTip(hint);
    EditEndBlock->setToolTip(hint);
  } else {
    // The range of the file shown before is no range of this one.
    const QSignalBlocker quietBegin(EditBeginBlock);
    const QSignalBlocker quietEnd(EditEndBlock);
    for (QLineEdit* edit : {EditBeginBlock, EditEndBlock}) {
      edit->setText(QStringLiteral("0"));
      edit->setToolTip(QString::fromUtf8(kUnknownRangeHint));
    }
  }
}

// When the manager refuses the confirmation, the dialog stays open. Otherwise the name is stored
// as the selection that FormActivate restores next time, and the range is clamped before
// accepting.
void TFormFault::ButtonOKClick() {
  if (!manager_.ConfirmSelection()) return;
  manager_.FaultFileSelection = Text(EditFileName);
  ClampBlockRange();
  accept();
}

void TFormFault::ClampBlockRange() {
  // The free function of the same name does the clamping against the checked file's block count;
  // it is qualified so this member does not call itself.
  const auto [begin, end] =
      quelvar::ClampBlockRange(Text(EditBeginBlock), Text(EditEndBlock), manager_.CheckedBlockCount());
  // Results are written only where they differ, with the blockers on, so the writes cannot
  // re-enter the change handlers.
  const QSignalBlocker quietBegin(EditBeginBlock);
  const QSignalBlocker quietEnd(EditEndBlock);
  WriteBack(EditBeginBlock, begin);
  WriteBack(EditEndBlock, end);
}

void TFormFault::EditBeginBlockChange() {
  // Without a valid checked file there is no block count to clamp against.
  if (manager_.CheckedFileValid()) ClampBlockRange();
}

void TFormFault::EditEndBlockChange() {
  if (manager_.CheckedFileValid()) ClampBlockRange();
}

// setChecked does not emit clicked, so this ticks the box without running CheckBoxDispAllClick.
void TFormFault::OfferWholeRange() { CheckBoxDispAll->setChecked(true); }

// With the box checked, the edits are disabled. A valid checked file is then reset to its whole
// range (0 to count-1), and the range is clamped in either state.
void TFormFault::CheckBoxDispAllClick() {
  const bool all = CheckBoxDispAll->isChecked();
  EditBeginBlock->setEnabled(!all);
  EditEndBlock->setEnabled(!all);
  if (!manager_.CheckedFileValid()) return;
  if (all) {
    const QSignalBlocker quietBegin(EditBeginBlock);
    const QSignalBlocker quietEnd(EditEndBlock);
    EditBeginBlock->setText(QStringLiteral("0"));
    EditEndBlock->setText(QString::number(manager_.CheckedBlockCount() - 1));
  }
  ClampBlockRange();
}

void TFormFault::ButtonDeleteClick() {
  // The list is read again only when the manager reports that the file was deleted.
  if (manager_.DeleteCheckedFile()) RefreshFileList();
}

// Hands the user-text box's contents, with "\r\n" line ends, to the manager for the checked file.
void TFormFault::ButtonUpdateUserInfoClick() { manager_.UpdateUserText(UserText()); }

void TFormFault::ButtonFixFileClick() {
  std::string report;
  // On success, Repair gives the repaired copy's name. On failure, a non-empty report replaces the
  // shown one, and an empty report leaves the box as it is.
  const std::optional<std::string> copy = manager_.Repair(report);
  if (!copy) {
    if (!report.empty()) SetReport(report);
    return;
  }
  RefreshFileList();
  // The copy is listed and selected before its name goes into the edit, whose change runs the
  // check.
  SelectFileInList(*copy);
  // Checks the copy at once.
  EditFileName->setText(Q(*copy));
}

}  // namespace quelvar
