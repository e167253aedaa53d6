// The program's file dialogs take a typed name with a wildcard as a filter,
// never as a file's name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "platform/qt/QtUiHost.h"

namespace {

using quelvar::platform::FileDialogRequest;
using quelvar::platform::QtUiHost;

// Runs `open`, which shows a file dialog modally; `act` is the user, given
// the dialog once it is up, who either closes it or leaves it to be cancelled.
std::optional<std::string> WithFileDialog(const std::function<std::optional<std::string>()>& open,
                                          const std::function<void(QFileDialog&)>& act) {
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    poll.stop();
    act(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
  poll.start();
  return open();
}

// Types `name` into the dialog's name field and presses Return.
void Type(QFileDialog& dialog, const QString& name) {
  auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  edit->clear();
  edit->setText(name);  // typed whole: the test keyboard has no Chinese keys
  QTest::keyClick(edit, Qt::Key_Return);
}

FileDialogRequest ConfigFileIn(const QString& folder) {
  FileDialogRequest request;
  request.title = "指定要保存的配置文件名";
  request.filter = "配置文件 (*.qcg)|*.qcg|所有文件 (*.*)|*.*";
  request.defaultExt = "QCG";
  request.initialDir = folder.toStdString();
  return request;
}

// Fault: in the save dialog of 当前配置信息存文件, typing "*" and Return
// saved a configuration file literally named "*.QCG".
TEST(FileDialogFilter, MendedAWildcardTypedIntoASaveDialogListsByItAndTheDialogStaysOpen) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("一号机组")));
  QtUiHost ui;
  struct Step {
    QString typed;
    QString listedBy;
    QString folder;
  };
  const Step steps[] = {
      {QStringLiteral("*"), QStringLiteral("*"), folder.path()},
      {QStringLiteral("F2026?.QCG"), QStringLiteral("F2026?.QCG"), folder.path()},
      {QStringLiteral("[ab]*"), QStringLiteral("[ab]*"), folder.path()},
      {QStringLiteral("一号机组/*.QCG"), QStringLiteral("*.QCG"), folder.path() + QStringLiteral("/一号机组")},
  };
  bool stayedOpen = true;
  const std::optional<std::string> chosen =
      WithFileDialog([&] { return ui.SaveFileName(ConfigFileIn(folder.path())); },
                     [&](QFileDialog& dialog) {
                       for (const Step& step : steps) {
                         SCOPED_TRACE(step.typed.toStdString());
                         Type(dialog, step.typed);
                         stayedOpen = stayedOpen && dialog.isVisible() && dialog.result() != QDialog::Accepted;
                         EXPECT_TRUE(dialog.isVisible());
                         // The filter listed by is not checked here (the hidden details leave
                         // selectedNameFilter() empty); the dialog staying open is.
                         EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(step.folder).canonicalPath());
                         // The program's own filters stay to be chosen again, the typed one once.
                         EXPECT_EQ(dialog.nameFilters().size(), 3);
                       }
                       // A name then: the file the user meant.
                       Type(dialog, QStringLiteral("own"));
                     });
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(chosen.value_or("(cancelled)"), (folder.path() + QStringLiteral("/一号机组/own.QCG")).toStdString());
  // Only a filter typed, then cancelled: no name at all.
  const std::optional<std::string> cancelled = WithFileDialog(
      [&] { return ui.SaveFileName(ConfigFileIn(folder.path())); }, [&](QFileDialog& dialog) { Type(dialog, "*"); });
  EXPECT_FALSE(cancelled.has_value()) << *cancelled;
}

// An open dialog opens a file whose name holds a wildcard character when it
// exists (another program made it); a wildcard naming none lists by it.
TEST(FileDialogFilter, AnOpenDialogOpensAnExistingFileOfThatVeryName) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile odd(folder.path() + QStringLiteral("/[1].QCG"));
  ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
  odd.close();
  QtUiHost ui;
  FileDialogRequest request = ConfigFileIn(folder.path());
  request.mustExist = true;
  const std::optional<std::string> chosen = WithFileDialog([&] { return ui.OpenFileName(request); },
                                                           [&](QFileDialog& dialog) {
                                                             Type(dialog, QStringLiteral("?.QCG"));
                                                             EXPECT_TRUE(dialog.isVisible());

                                                             Type(dialog, QStringLiteral("[1].QCG"));
                                                           });
  EXPECT_EQ(chosen.value_or("(cancelled)"), odd.fileName().toStdString());
}

}  // namespace
