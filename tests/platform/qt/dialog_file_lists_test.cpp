// Every file list inside a dialog the program opens, the toolkit's own
// included: its types come from names, so no folder listed, browsed or typed
// into has a file read (as root, reading /proc/kmsg blocked the window for
// good), and an all-files filter lists every file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/OpenedFilesForTest.h"
#include "platform/qt/NameOnlyFileIcons.h"
#include "platform/qt/NameOnlyFileLists.h"
#include "platform/qt/QtUiHost.h"

namespace {

using quelvar::platform::FileDialogRequest;
using quelvar::platform::FileSystemModelOf;
using quelvar::platform::FontChoice;
using quelvar::platform::MsgButtons;
using quelvar::platform::NameOnlyFileIcons;
using quelvar::platform::OpenedFiles;
using quelvar::platform::QtUiHost;

// Runs `open`, which shows a dialog modally; `act` is the user, given the
// dialog once it is the active modal window (a dialog of the same type shown
// before it, as the print dialog is before its file chooser, is not taken);
// the dialog is then cancelled.
void WithNextModal(const std::function<void()>& open, const std::function<void(QDialog&)>& act) {
  QWidget* before = QApplication::activeModalWidget();
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || dialog == before) return;
    poll.stop();
    act(*dialog);
    dialog->reject();
  });
  poll.start();
  open();
}

// Every file-system model a user reaches in `window`: its own, its views',
// and its fields' completers'.
std::vector<QFileSystemModel*> FileListsIn(QWidget& window) {
  std::vector<QFileSystemModel*> found;
  auto add = [&](QAbstractItemModel* model) {
    QFileSystemModel* files = FileSystemModelOf(model);
    if (files != nullptr && std::find(found.begin(), found.end(), files) == found.end()) found.push_back(files);
  };
  for (auto* model : window.findChildren<QFileSystemModel*>()) add(model);
  for (auto* view : window.findChildren<QAbstractItemView*>()) add(view->model());
  for (auto* field : window.findChildren<QLineEdit*>()) {
    if (field->completer() != nullptr) add(field->completer()->model());
  }
  for (auto* box : window.findChildren<QComboBox*>()) add(box->model());
  return found;
}

bool NameOnly(const QFileSystemModel* model) {
  return dynamic_cast<NameOnlyFileIcons*>(model->iconProvider()) != nullptr;
}

void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A folder whose files a read would tell something of: a PDF without an
// extension, a picture named as text, a FIFO that blocks whoever opens it.
class ProbeFolder {
 public:
  ProbeFolder() {
    EXPECT_TRUE(dir_.isValid());
    Write(Path("report"), "%PDF-1.4\n");
    Write(Path("notes.txt"), QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\0'));
    EXPECT_EQ(mkfifo(QFile::encodeName(Path("pipe")).constData(), 0600), 0);
    opened_ = std::make_unique<OpenedFiles>(dir_.path());
    EXPECT_TRUE(opened_->Watching());
  }
  QString Path() const { return dir_.path(); }
  QString Path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
  std::vector<std::string> Opened() { return opened_->Take(); }
  // The types `model` shows for the folder's files, once it has them all.
  QStringList TypesIn(QFileSystemModel& model) {
    QStringList types;
    const QModelIndex folder = model.index(Path());
    model.fetchMore(folder);
    const bool listed = QTest::qWaitFor(
        [&] {
          // The FIFO is a system entry, which file lists leave out.
          if (model.rowCount(folder) != 2) return false;
          for (int row = 0; row < 2; ++row) {
            if (model.index(row, 2, folder).data().toString().isEmpty()) return false;
          }
          return true;
        },
        10000);
    EXPECT_TRUE(listed) << "the folder was not listed";
    for (int row = 0; row < model.rowCount(folder); ++row) {
      types << model.index(row, 0, folder).data().toString() + QLatin1Char('=') +
                   model.index(row, 2, folder).data().toString();
    }
    types.sort();
    return types;
  }
  static QStringList NameOnlyTypes() { return {QStringLiteral("notes.txt=TXT 文件"), QStringLiteral("report=文件")}; }

 private:
  QTemporaryDir dir_;
  std::unique_ptr<OpenedFiles> opened_;
};

// Sets an environment variable for a scope and puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value);
  }
  ~ScopedEnv() {
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

// Every dialog the program opens through its UI host, and every file list in
// each: the file dialogs, the print set-up (its output-file completer), the
// colour, font and text-input dialogs and the message box (none).
TEST(DialogFileLists, EveryFileListOfEveryDialogNamesTypesFromNamesOnly) {
  QtUiHost ui;
  FileDialogRequest request;
  request.title = "选定文件";
  request.filter = "配置文件 (*.qcg)|*.qcg|所有文件 (*.*)|*.*";
  struct Case {
    const char* dialog;
    std::function<void()> open;
    size_t atLeast;  // file lists a user reaches in it
  } cases[] = {
      {"open file", [&] { ui.OpenFileName(request); }, 1},
      {"save file", [&] { ui.SaveFileName(request); }, 1},
      {"print set-up", [&] { ui.PrinterSetup(); }, 1},
      {"colour", [&] { ui.ChooseColor(0x0000FF); }, 0},
      {"font",
       [&] {
         ui.ChooseFont(FontChoice{"宋体", 9});
       },
       0},
      {"input", [&] { ui.InputBox("输入", "值:", "1"); }, 0},
      {"message", [&] { ui.MessageBox("文本", "标题", MsgButtons::OkCancel); }, 0},
  };
  for (const Case& c : cases) {
    std::vector<QFileSystemModel*> lists;
    std::vector<bool> nameOnly;
    WithNextModal(c.open, [&](QDialog& dialog) {
      lists = FileListsIn(dialog);
      for (QFileSystemModel* model : lists) nameOnly.push_back(NameOnly(model));
    });
    EXPECT_GE(lists.size(), c.atLeast) << c.dialog;
    for (size_t i = 0; i < nameOnly.size(); ++i) EXPECT_TRUE(nameOnly[i]) << c.dialog << ", file list " << i;
  }
}

// 系统 > 打印机设置: "/proc/" typed into the output-file field, or the "…"
// chooser browsed to /proc, blocked the window reading /proc/kmsg, and the
// program no longer ended on SIGTERM. Any folder shows it: no file in it is
// opened, typed into the field or browsed to in the chooser, and the types
// come from the names.
TEST(DialogFileLists, MendedThePrintSetUpsOutputFieldAndItsChooserNeverOpenAFile) {
  ProbeFolder home;
  ProbeFolder typed;
  ProbeFolder browsed;
  // The output field's completer lists the home folder while the dialog is
  // being built; the real one is back once it is up (before the toolkit's
  // chooser finds its settings file there).
  auto homeVariable = std::make_unique<ScopedEnv>("HOME", QFile::encodeName(home.Path()));
  QtUiHost ui;
  QStringList homeTypes;
  QStringList typedTypes;
  QStringList browsedTypes;
  bool chooserNameOnly = false;
  WithNextModal([&] { ui.PrinterSetup(); },
                [&](QDialog& dialog) {
                  homeVariable.reset();
                  ASSERT_NE(qobject_cast<QPrintDialog*>(&dialog), nullptr);
                  auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
                  auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
                  auto* browse = dialog.findChild<QToolButton*>(QStringLiteral("fileBrowser"));
                  ASSERT_TRUE(field != nullptr && printers != nullptr && browse != nullptr);
                  ASSERT_NE(field->completer(), nullptr);
                  QFileSystemModel* completing = FileSystemModelOf(field->completer()->model());
                  ASSERT_NE(completing, nullptr);
                  homeTypes = home.TypesIn(*completing);
                  // The field is open to typing with the file printer chosen.
                  printers->setCurrentIndex(printers->count() - 1);
                  ASSERT_TRUE(field->isEnabled());
                  field->clear();
                  QTest::keyClicks(field, typed.Path() + QStringLiteral("/"));
                  typedTypes = typed.TypesIn(*completing);
                  WithNextModal([&] { browse->click(); },
                                [&](QDialog& chooser) {
                                  auto* files = qobject_cast<QFileDialog*>(&chooser);
                                  ASSERT_NE(files, nullptr);
                                  const auto lists = FileListsIn(chooser);
                                  ASSERT_FALSE(lists.empty());
                                  chooserNameOnly = std::all_of(lists.begin(), lists.end(), NameOnly);
                                  files->setDirectory(browsed.Path());
                                  browsedTypes = browsed.TypesIn(*lists.front());
                                });
                });
  EXPECT_EQ(homeTypes, ProbeFolder::NameOnlyTypes());
  EXPECT_EQ(typedTypes, ProbeFolder::NameOnlyTypes());
  EXPECT_TRUE(chooserNameOnly);
  EXPECT_EQ(browsedTypes, ProbeFolder::NameOnlyTypes());
  for (ProbeFolder* folder : {&home, &typed, &browsed}) {
    const std::vector<std::string> opened = folder->Opened();
    EXPECT_TRUE(opened.empty()) << folder->Path().toStdString() << ": " << opened.front();
  }
}

// Whatever dialog opens a file list, the application makes it name-only as
// the dialog is shown, before the list has taken in anything its folder's
// reading found: a model with no owner, one behind a view and one behind a
// field's completer.
TEST(DialogFileLists, AnyDialogsFileListsAreNameOnlyOnceItIsShown) {
  ProbeFolder folder;
  // Made before the dialog, so they outlive the view and the completer.
  QFileSystemModel behindView;
  QFileSystemModel behindField;
  QDialog dialog;
  auto* owned = new QFileSystemModel(&dialog);
  auto* view = new QTreeView(&dialog);
  view->setModel(&behindView);
  auto* field = new QLineEdit(&dialog);
  field->setCompleter(new QCompleter(&behindField, field));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(view);
  layout->addWidget(field);
  for (QFileSystemModel* model : {owned, &behindView, &behindField}) {
    ASSERT_FALSE(NameOnly(model));
    model->setRootPath(folder.Path());
  }
  dialog.show();
  for (QFileSystemModel* model : {owned, &behindView, &behindField}) {
    EXPECT_TRUE(NameOnly(model));
    EXPECT_EQ(folder.TypesIn(*model), ProbeFolder::NameOnlyTypes());
  }
  const std::vector<std::string> opened = folder.Opened();
  EXPECT_TRUE(opened.empty()) << opened.front();
}

// A file list given to a window already shown, or to none, escaped the
// guard that watches windows being polished and shown: a view's model, a
// field's completer and a model alone, each set and given its folder after
// the window is up, are name-only before they take in anything their
// folder's reading found.
TEST(DialogFileLists, MendedAFileListSetAfterItsWindowIsShownIsNameOnlyToo) {
  ProbeFolder folder;
  // Made before the dialog, so they outlive the view and the completer.
  QFileSystemModel behindView;
  QFileSystemModel behindField;
  QFileSystemModel alone;
  QDialog dialog;
  auto* view = new QTreeView(&dialog);
  auto* field = new QLineEdit(&dialog);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(view);
  layout->addWidget(field);
  dialog.show();
  view->setModel(&behindView);
  field->setCompleter(new QCompleter(&behindField, field));
  for (QFileSystemModel* model : {&behindView, &behindField, &alone}) {
    ASSERT_FALSE(NameOnly(model));
    model->setRootPath(folder.Path());
  }
  for (QFileSystemModel* model : {&behindView, &behindField, &alone}) {
    EXPECT_EQ(folder.TypesIn(*model), ProbeFolder::NameOnlyTypes());
    EXPECT_TRUE(NameOnly(model));
  }
  const std::vector<std::string> opened = folder.Opened();
  EXPECT_TRUE(opened.empty()) << opened.front();
}

// "所有文件 (*.*)" left out every file without a dot in its name; the
// filters still read as the program wrote them, each once.
TEST(DialogFileLists, MendedAnAllFilesFilterListsAFileWithoutADot) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Write(dir.filePath(QStringLiteral("README")), "x");
  Write(dir.filePath(QStringLiteral("setup.qcg")), "x");
  QtUiHost ui;
  FileDialogRequest request;
  request.title = "选定文件";
  request.filter = "配置文件 (*.qcg)|*.qcg|所有文件 (*.*)|*.*";
  request.initialDir = dir.path().toStdString();
  request.filterIndex = 2;
  QStringList shown;
  QStringList listed;
  WithNextModal([&] { ui.OpenFileName(request); },
                [&](QDialog& dialog) {
                  auto* box = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
                  ASSERT_TRUE(box != nullptr && view != nullptr);
                  for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
                  ASSERT_EQ(box->currentIndex(), 1);
                  QAbstractItemModel* model = view->model();
                  auto names = [&] {
                    QStringList out;
                    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                      out << model->index(row, 0, view->rootIndex()).data().toString();
                    }
                    out.sort();
                    return out;
                  };
                  // The folder is read on the toolkit's own thread.
                  ASSERT_TRUE(QTest::qWaitFor([&] { return names().size() == 2; }, 10000))
                      << names().join(',').toStdString();
                  listed = names();
                });
  EXPECT_EQ(shown, QStringList({QStringLiteral("配置文件 (*.qcg)"), QStringLiteral("所有文件 (*.*)")}));
  EXPECT_EQ(listed, QStringList({QStringLiteral("README"), QStringLiteral("setup.qcg")}));
}

}  // namespace
