// The program's file dialogs: where they start, and that listing a folder
// never reads a file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <string>
#include <vector>

#include "platform/OpenedFilesForTest.h"
#include "platform/qt/NameOnlyFileIcons.h"
#include "platform/qt/QtUiHost.h"

namespace {

using quelvar::platform::FileDialogRequest;
using quelvar::platform::NameOnlyFileIcons;
using quelvar::platform::OpenedFiles;
using quelvar::platform::QtUiHost;

// Runs `open`, which shows a file dialog modally; `act` is the user, given
// the dialog once it is up; the dialog is then cancelled.
void WithNextFileDialog(const std::function<void()>& open, const std::function<void(QFileDialog&)>& act) {
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    poll.stop();
    act(*dialog);
    dialog->reject();
  });
  poll.start();
  open();
}

QString StartOf(QtUiHost& ui, const FileDialogRequest& request, bool save) {
  QString folder;
  WithNextFileDialog(
      [&] {
        if (save) {
          ui.SaveFileName(request);
        } else {
          ui.OpenFileName(request);
        }
      },
      [&](QFileDialog& dialog) { folder = dialog.directory().absolutePath(); });
  return folder;
}

FileDialogRequest In(const QString& folder) {
  FileDialogRequest request;
  request.title = "选定文件";
  request.filter = "所有文件 (*.*)|*.*";
  request.initialDir = folder.toStdString();
  return request;
}

// After a dialog in the program directory (a configuration file), the text
// export opened there too: the toolkit's remembered folder, not the save
// directory.
TEST(FileDialogStart, MendedADialogNamingNoFolderOpensInTheSaveDirectoryNotWhereTheLastOneWas) {
  QTemporaryDir program;
  QTemporaryDir records;
  ASSERT_TRUE(program.isValid() && records.isValid());
  QtUiHost ui;
  ui.SetDefaultFolder([&] { return records.path().toStdString(); });
  struct Case {
    const char* what;
    QString named;
    QString opensIn;
  } cases[] = {
      {"no folder named", QString(), records.path()},
      {"a folder that is gone", program.filePath(QStringLiteral("gone")), records.path()},
      {"a folder named", program.path(), program.path()},
  };
  for (const Case& c : cases) {
    for (bool save : {false, true}) {
      ASSERT_EQ(StartOf(ui, In(program.path()), false), program.path());  // the dialog before
      EXPECT_EQ(StartOf(ui, In(c.named), save), c.opensIn) << c.what << (save ? " (save)" : " (open)");
    }
  }
}

TEST(FileDialogStart, WithoutASaveDirectoryADialogOpensInTheWorkingDirectory) {
  QTemporaryDir other;
  ASSERT_TRUE(other.isValid());
  QtUiHost ui;
  ASSERT_EQ(StartOf(ui, In(other.path()), false), other.path());
  EXPECT_EQ(StartOf(ui, In(QString()), false), QDir::currentPath());
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// As root, a dialog shown in /proc (browsed to, typed, or remembered by the
// toolkit) blocked the window for good reading /proc/kmsg to tell its type.
// Any file a read would tell something of shows that no file is opened.
TEST(FileDialogListing, MendedListingOrTypingAFolderNeverOpensAFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  WriteFile(dir.filePath(QStringLiteral("picture")), QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\0'));
  WriteFile(dir.filePath(QStringLiteral("notes.txt")), "%PDF-1.4\n");
  WriteFile(dir.filePath(QStringLiteral("F20261213074800.DAT")), QByteArray(100, 'x'));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
  OpenedFiles opened(dir.path());
  ASSERT_TRUE(opened.Watching());

  QtUiHost ui;
  QStringList types;
  std::vector<std::string> openedWhileTyping;
  bool datesWhole = true;
  bool columnsInSight = false;
  FileDialogRequest request = In(dir.path());
  request.filter = "所有文件 (*)|*";  // the name without a dot too
  WithNextFileDialog([&] { ui.OpenFileName(request); },
                     [&](QFileDialog& dialog) {
                       auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
                       ASSERT_NE(view, nullptr);
                       QAbstractItemModel* model = view->model();
                       auto listed = [&] {
                         if (model->rowCount(view->rootIndex()) != 4) return false;
                         for (int row = 0; row < 4; ++row) {
                           if (model->index(row, 2, view->rootIndex()).data().toString().isEmpty()) return false;
                         }
                         return true;
                       };
                       // The folder is read on the toolkit's own thread.
                       ASSERT_TRUE(QTest::qWaitFor(listed, 10000));
                       const QFontMetrics metrics(view->font());
                       for (int row = 0; row < 4; ++row) {
                         const QString name = model->index(row, 0, view->rootIndex()).data().toString();
                         types << name + QLatin1Char('=') + model->index(row, 2, view->rootIndex()).data().toString();
                         const QString date = model->index(row, 3, view->rootIndex()).data().toString();
                         datesWhole = datesWhole && metrics.horizontalAdvance(date) < view->header()->sectionSize(3);
                       }
                       columnsInSight = view->header()->length() <= view->viewport()->width();
                       // Typing a folder's path into the name field lists it for
                       // the completer.
                       auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                       ASSERT_NE(name, nullptr);
                       opened.Take();
                       QTest::keyClicks(name, dir.path() + QStringLiteral("/"));
                       QTest::qWait(50);
                       openedWhileTyping = opened.Take();
                     });
  types.sort();
  EXPECT_EQ(types, QStringList({QStringLiteral("F20261213074800.DAT=DAT 文件"), QStringLiteral("notes.txt=TXT 文件"),
                                QStringLiteral("picture=文件"), QStringLiteral("sub=文件夹")}));
  EXPECT_TRUE(datesWhole) << "the date column cuts its dates";
  EXPECT_TRUE(columnsInSight) << "the list needs scrolling sideways at the dialog's first size";
  EXPECT_TRUE(opened.Take().empty());
  EXPECT_TRUE(openedWhileTyping.empty()) << openedWhileTyping.front();
}

TEST(FileDialogListing, TypesComeFromNamesAndKinds) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  WriteFile(dir.filePath(QStringLiteral("config.qcg")), "x");
  WriteFile(dir.filePath(QStringLiteral("README")), "x");
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("dangling"))));
  const NameOnlyFileIcons icons;
  struct Case {
    QString path;
    QString type;
  } cases[] = {
      {dir.filePath(QStringLiteral("config.qcg")), QStringLiteral("QCG 文件")},
      {dir.filePath(QStringLiteral("README")), QStringLiteral("文件")},
      {dir.path(), QStringLiteral("文件夹")},
      {QDir::rootPath(), QStringLiteral("驱动器")},
      {dir.filePath(QStringLiteral("dangling")), QStringLiteral("快捷方式")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(icons.type(QFileInfo(c.path)), c.type) << c.path.toStdString();
    EXPECT_FALSE(icons.icon(QFileInfo(c.path)).isNull()) << c.path.toStdString();
  }
}

// The icon of a listed file is looked up once per extension: names of one
// extension in any case share it, and a name without one gets the plain
// file's icon whatever the type database would make of the whole name.
TEST(FileDialogListing, IconsFollowTheExtensionAlone) {
  const NameOnlyFileIcons icons;
  const QIcon upper = icons.icon(QFileInfo(QStringLiteral("/nowhere/F20261213074800.DAT")));
  const QIcon lower = icons.icon(QFileInfo(QStringLiteral("/elsewhere/f20261213074801.dat")));
  EXPECT_FALSE(upper.isNull());
  EXPECT_EQ(upper.cacheKey(), lower.cacheKey());
  const QIcon bare = icons.icon(QFileInfo(QStringLiteral("/nowhere/Makefile")));
  EXPECT_EQ(bare.name(), icons.icon(NameOnlyFileIcons::File).name());
}

}  // namespace
