#include "acquisition/FormSetPath.h"

#include <unistd.h>

#include <QDir>
#include <QEnterEvent>
#include <QEvent>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <filesystem>
#include <system_error>

#include "platform/BoundedPathCheck.h"
#include "platform/qt/FolderReturn.h"
#include "platform/qt/NameOnlyFileIcons.h"
#include "shell/WindowPlace.h"

namespace quelvar {

TFormSetPath::TFormSetPath(AppState& state, platform::RegistryStore& registry, QWidget* parent)
    : QDialog(parent), state_(state), registry_(registry) {
  setObjectName("FormSetPath");
  setWindowTitle(QStringLiteral("指定路径"));
  auto* label3 = new QLabel(QStringLiteral("目录:"), this);
  label3->setObjectName("Label3");
  LabelPath = new QLabel(this);
  LabelPath->setObjectName("LabelPath");
  model_ = new QFileSystemModel(this);
  // Opening a folder here (/proc too) only lists it.
  icons_ = std::make_unique<platform::NameOnlyFileIcons>();
  model_->setIconProvider(icons_.get());
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  DirectoryListBox1 = new QTreeView(this);
  DirectoryListBox1->setObjectName("DirectoryListBox1");
  // Rows are held in place to the pixel while the model moves them.
  DirectoryListBox1->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Before the view's own handlers, which drop its row layout.
  connect(model_, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { HoldRowInPlace(); });
  connect(model_, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { HoldRowInPlace(); });
  connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { HoldRowInPlace(); });
  DirectoryListBox1->setModel(model_);
  for (int column = 1; column < model_->columnCount(); ++column) DirectoryListBox1->hideColumn(column);
  DirectoryListBox1->header()->hide();
  ButtonOK = new QPushButton(QStringLiteral("确定"), this);
  ButtonOK->setObjectName("ButtonOK");
  ButtonCancel = new QPushButton(QStringLiteral("取消"), this);
  ButtonCancel->setObjectName("ButtonCancel");
  ButtonProgPath = new QPushButton(QStringLiteral("运行目录"), this);
  ButtonProgPath->setObjectName("ButtonProgPath");
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(label3);
  pathRow->addWidget(LabelPath, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ButtonProgPath);
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(pathRow);
  layout->addWidget(DirectoryListBox1, 1);
  layout->addLayout(buttons);
  connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& index) { LabelPath->setText(model_->filePath(index)); });
  // Each folder read (on the first opening: every one above the selection,
  // in any order, in batches, each batch sorted later) moves the rows. After
  // the view's own handlers, each move brings the selection back into view
  // until the user scrolls, clicks or types; after that it moves nothing
  // under the pointer. Never deferred: nothing scrolls after the user's input.
  connect(model_, &QAbstractItemModel::layoutChanged, this, [this] { RowsMoved(); });
  connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { RowsMoved(); });
  connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { RowsMoved(); });
  connect(model_, &QFileSystemModel::directoryLoaded, this, [this] { RowsMoved(); });
  for (QScrollBar* bar : {DirectoryListBox1->verticalScrollBar(), DirectoryListBox1->horizontalScrollBar()}) {
    connect(bar, &QAbstractSlider::actionTriggered, this, [this] { StopFollowing(); });
    bar->installEventFilter(this);
  }
  // Return opens the folder; it must not press 确定 too. Installed first, so
  // the filter below still sees the key as the user's.
  OpenFolderOnReturn(*DirectoryListBox1, [this](const QModelIndex& index) { DirectoryListBox1->expand(index); });
  DirectoryListBox1->installEventFilter(this);
  DirectoryListBox1->viewport()->installEventFilter(this);
  DirectoryListBox1->viewport()->setMouseTracking(true);
  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ButtonProgPath, &QPushButton::clicked, this, [this] { ButtonProgPathClick(); });

  resize(360, 320);
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, "FormSetPath");
}

TFormSetPath::~TFormSetPath() {
  FormDestroy();
  // The model goes before the icons it uses.
  delete model_;
  model_ = nullptr;
}

// Watching the file system starts a thread and reads the root; a session that
// never asks for the save path should not pay for it at start.
void TFormSetPath::WatchFileSystem() {
  if (watching_) return;
  watching_ = true;
  model_->setRootPath(QDir::rootPath());
}

void TFormSetPath::showEvent(QShowEvent* event) {
  WatchFileSystem();
  QDialog::showEvent(event);
  // Once laid out at its shown size.
  QTimer::singleShot(0, this, [this] { ScrollToSelected(); });
}

bool TFormSetPath::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::Wheel ||
      type == QEvent::KeyPress) {
    StopFollowing();
  }
  if (watched != DirectoryListBox1->viewport()) return QDialog::eventFilter(watched, event);
  auto pointerAt = [this](const QPointF& position) {
    pointerInList_ = true;
    pointer_ = position.toPoint();
  };
  switch (type) {
    case QEvent::Wheel:
      pointerAt(static_cast<QWheelEvent*>(event)->position());
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      pointerAt(static_cast<QMouseEvent*>(event)->position());
      break;
    case QEvent::Enter:
      pointerAt(static_cast<QEnterEvent*>(event)->position());
      break;
    case QEvent::Leave:
      pointerInList_ = false;
      break;
    case QEvent::Resize:
      // The window manager sizes a new window after it is shown.
      if (following_) QTimer::singleShot(0, this, [this] { ScrollToSelected(); });
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

void TFormSetPath::ScrollToSelected() {
  if (!following_) return;
  const QModelIndex index = DirectoryListBox1->currentIndex();
  if (index.isValid()) DirectoryListBox1->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TFormSetPath::StopFollowing() { following_ = false; }

void TFormSetPath::HoldRowInPlace() {
  if (following_ || heldRow_.isValid() || !DirectoryListBox1->isVisible()) return;
  QModelIndex row;
  if (pointerInList_) row = DirectoryListBox1->indexAt(QPoint(1, pointer_.y()));
  // Below the last row, or the pointer elsewhere: the top row.
  if (!row.isValid()) row = DirectoryListBox1->indexAt(QPoint(1, 0));
  if (!row.isValid()) return;
  heldRow_ = row;
  heldRowTop_ = DirectoryListBox1->visualRect(row).top();
}

void TFormSetPath::RowsMoved() {
  if (following_) {
    ScrollToSelected();
    return;
  }
  if (!heldRow_.isValid()) return;
  const QModelIndex row = heldRow_;
  heldRow_ = QPersistentModelIndex();
  const int moved = DirectoryListBox1->visualRect(row).top() - heldRowTop_;
  QScrollBar* bar = DirectoryListBox1->verticalScrollBar();
  if (moved != 0) bar->setValue(bar->value() + moved);
}

bool TFormSetPath::SetDirectory(const std::string& directory) {
  WatchFileSystem();
  if (directory.empty()) return false;
  // Made absolute without a look at the disk; the look on a thread of its own.
  const QString path = QDir(QString::fromStdString(directory)).absolutePath();
  const std::string absolute = path.toStdString();
  const std::optional<bool> usable = platform::CheckPath<bool>(absolute, [absolute] {
    std::error_code ec;
    return std::filesystem::is_directory(absolute, ec) && ::access(absolute.c_str(), X_OK) == 0;
  });
  if (!usable.value_or(false)) return false;
  // The model reads the folders on its own thread; finding this one it looks
  // at the path again, which has just answered.
  const QModelIndex index = model_->index(path);
  if (!index.isValid()) return false;
  DirectoryListBox1->setCurrentIndex(index);
  DirectoryListBox1->scrollTo(index);  // opens the folders above it
  LabelPath->setText(path);
  following_ = true;
  return true;
}

SavePathAnswer TFormSetPath::LookAtChoice() const {
  SavePathAnswer answer;
  answer.chosen = LabelPath->text().toStdString();
  if (answer.chosen.empty()) return answer;
  if (answer.chosen.back() != '/') answer.chosen += '/';
  answer.look = platform::CheckPath<SavePathLook>(
      answer.chosen, [chosen = answer.chosen, available = available_] { return LookAtSavePath(chosen, available); });
  return answer;
}

void TFormSetPath::ButtonOKClick() {
  SavePathAnswer answer = LookAtChoice();
  if (!answer.chosen.empty() && !answer.look) {
    if (ui_) {
      ui_->MessageBox(SavePathNoAnswerText(answer.chosen, kept_), "指定路径", platform::MsgButtons::Ok,
                      platform::MsgIcon::Warning);
    }
    return;
  }
  answer_ = std::move(answer);
  done(platform::kModalOk);
}

std::optional<SavePathAnswer> TFormSetPath::AskSavePath(platform::UiHost& ui, const std::string& kept,
                                                        platform::AvailableBytesSource available) {
  kept_ = kept;
  available_ = std::move(available);
  answer_.reset();
  ui_ = &ui;
  const int result = ui.ShowModal(*this);
  ui_ = nullptr;
  if (result != platform::kModalOk) return std::nullopt;
  // A host that closed it with OK but not through its button: the same look.
  return answer_ ? *answer_ : LookAtChoice();
}

void TFormSetPath::ButtonProgPathClick() {
  std::string dir = state_.startup.ProgramDir;
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  SetDirectory(dir);
}

void TFormSetPath::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, "FormSetPath");
}

}  // namespace quelvar
