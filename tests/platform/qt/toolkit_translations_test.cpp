// Qt's own dialogs speak Chinese: the toolkit's catalogue is loaded at start
// and the dialogs the program shows are ones the catalogue covers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QSpinBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>

#include "platform/qt/QtUiHost.h"
#include "platform/qt/ToolkitTranslations.h"

namespace {

using quelvar::platform::FileDialogRequest;
using quelvar::platform::MsgButtons;
using quelvar::platform::QtUiHost;

// Runs `show`, which opens a modal dialog, and returns the texts of the
// dialog's buttons and labels as they were on screen; the dialog is then
// cancelled.
QStringList TextsOfModalDialog(const std::function<void()>& show) {
  QStringList texts;
  QTimer::singleShot(0, [&texts] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
      if (b->isVisible() && !b->text().isEmpty()) texts << b->text();
    }
    for (const QLabel* l : dialog->findChildren<QLabel*>()) {
      if (l->isVisible() && !l->text().isEmpty()) texts << l->text();
    }
    dialog->reject();
  });
  show();
  return texts;
}

const QStringList kEnglishCaptions = {"OK",       "&OK",        "Cancel",      "&Cancel",       "Yes",  "&Yes",
                                      "No",       "&No",        "Open",        "&Open",         "Save", "&Save",
                                      "Look in:", "File name:", "File &name:", "Files of type:"};

TEST(ToolkitTranslations, MessageInputAndFileDialogsShowChineseCaptions) {
  // The test application is the program's own, which loads the catalogue.
  ASSERT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"))
      << "the toolkit's Chinese catalogue is missing (scripts/install-deps installs it)";
  QtUiHost ui;
  const QStringList box = TextsOfModalDialog([&] { ui.MessageBox("测试", "Quelvar", MsgButtons::YesNoCancel); });
  const QStringList input = TextsOfModalDialog([&] { ui.InputBox("输入", "名称:", "x"); });
  FileDialogRequest request;
  request.title = "打开";
  request.filter = "数据文件 (*.DAT)|*.DAT";
  const QStringList open = TextsOfModalDialog([&] { ui.OpenFileName(request); });
  const QStringList save = TextsOfModalDialog([&] { ui.SaveFileName(request); });
  for (const QStringList* texts : {&box, &input, &open, &save}) {
    ASSERT_GE(texts->size(), 2) << "no dialog was seen";
    for (const QString& text : *texts) EXPECT_FALSE(kEnglishCaptions.contains(text)) << text.toStdString();
  }
}

// Under LANG=C.UTF-8 the file dialog's columns read "13 Dec 2026 04:38" and
// "1.50 KiB", and its types "unknown", in the midst of a Chinese program.
TEST(ToolkitTranslations, MendedTheFileDialogsColumnsFollowTheProgramsLanguage) {
  // The program's own application has made the locale its own.
  ASSERT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile file(dir.filePath(QStringLiteral("data.bin")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(1536, 'x'));
  file.close();
  const QDateTime modified = QFileInfo(file).lastModified();
  QStringList row;
  QTimer::singleShot(0, [&row] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view != nullptr) {
      QAbstractItemModel* model = view->model();
      // The folder is read on the toolkit's own thread.
      if (!QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) > 0; }, 5000)) {
        dialog->reject();
        return;
      }
      for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
        row << model->index(0, column, view->rootIndex()).data().toString();
      }
    }
    dialog->reject();
  });
  FileDialogRequest request;
  request.title = "打开";
  request.initialDir = dir.path().toStdString();
  request.filter = "所有文件 (*.*)|*.*";
  QtUiHost().OpenFileName(request);
  ASSERT_EQ(row.size(), 4) << row.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(row[0], QStringLiteral("data.bin"));
  EXPECT_EQ(row[1], QStringLiteral("1.50 KB"));
  EXPECT_EQ(row[3], QLocale(QLocale::Chinese, QLocale::China).toString(modified, QLocale::ShortFormat));
  for (const char* month : {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}) {
    EXPECT_FALSE(row[3].contains(QLatin1String(month))) << row[3].toStdString();
  }
  EXPECT_FALSE(row[2].contains(QStringLiteral("unknown"))) << row[2].toStdString();
}

TEST(ToolkitTranslations, TheProgramsLocaleLeavesItsOwnNumbersAlone) {
  ASSERT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
  // Written and read with the C rules, as every dialog of the program does.
  EXPECT_EQ(QString::number(1234567.5, 'f', 1), QStringLiteral("1234567.5"));
  EXPECT_EQ(QStringLiteral("1234.5").toDouble(), 1234.5);
  EXPECT_EQ(QStringLiteral("%1").arg(12345), QStringLiteral("12345"));
  // The oscilloscope panel's spin boxes show plain numbers.
  QSpinBox box;
  box.setRange(-100000, 100000);
  box.setValue(-12345);
  EXPECT_EQ(box.text(), QStringLiteral("-12345"));
}

TEST(ToolkitTranslations, AMissingCatalogueIsQuietlyLeftOut) {
  EXPECT_FALSE(quelvar::platform::InstallToolkitTranslations(*QCoreApplication::instance(), "/nonexistent/dir"));
  EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

}  // namespace
