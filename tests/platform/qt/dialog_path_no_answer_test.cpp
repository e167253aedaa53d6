// The dialogs' own looks at a path the user chose or typed run on a thread
// of their own, waited for a bounded time: a folder on a share that hangs
// (stood for by the test gate, which holds every look until released) is
// refused by name, the dialog stays open and nothing is written; once it
// answers, the same OK goes through.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "platform/BoundedPathCheck.h"
#include "platform/qt/NextModalForTest.h"
#include "platform/qt/QtPrintTarget.h"
#include "platform/qt/QtUiHost.h"

namespace quelvar::platform {
namespace {

constexpr const char* kNoAnswer = "无响应(网络共享或磁盘在2秒内未应答)";

using test::MessageBoxShownBy;
using test::WithNextModal;
using HungBox = test::ShownBox;

void HungType(QDialog& dialog, const QString& name) {
  auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  edit->setText(name);
  QTest::keyClick(edit, Qt::Key_Return);
}

std::string HungRefusal(const std::string& what, const QString& path) {
  return what + "\r\n文件：" + path.toStdString() + "\r\n原因：" + kNoAnswer;
}

// Mended: the file dialog's OK looked at the typed name on the window's
// thread (and the toolkit's accept after it), so a folder on a hung share
// froze the window.
TEST(DialogPathNoAnswer, MendedATypedNameThatDoesNotAnswerIsRefusedAndTheFileDialogStaysOpen) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile existing(folder.filePath(QStringLiteral("一号.QCG")));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  const struct {
    const char* what;
    bool save;
    QString typed;
    QString chosen;
  } cases[] = {
      {"save dialog, a new name", true, QStringLiteral("新.QCG"), folder.filePath(QStringLiteral("新.QCG"))},
      {"open dialog, a file there", false, QStringLiteral("一号.QCG"), existing.fileName()},
      {"a wildcard in a folder", true, QStringLiteral("sub/*.QCG"), QString()},
  };
  QtUiHost ui;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FileDialogRequest request;
    request.title = "选定文件";
    request.filter = "配置文件 (*.qcg)|*.qcg";
    request.initialDir = folder.path().toStdString();
    request.mustExist = !c.save;
    std::optional<std::string> chosen;
    WithNextModal([&] { chosen = c.save ? ui.SaveFileName(request) : ui.OpenFileName(request); },
                  [&](QDialog& dialog) {
                    std::optional<PathCheckGateForTesting> hung(std::in_place);
                    const std::optional<HungBox> box = MessageBoxShownBy([&] { HungType(dialog, c.typed); }, dialog);
                    ASSERT_TRUE(box.has_value());
                    EXPECT_EQ(box->name, QStringLiteral("FileNameNoAnswer"));
                    EXPECT_EQ(box->text.toStdString(), HungRefusal("文件名不能使用!", folder.filePath(c.typed)));
                    EXPECT_TRUE(dialog.isVisible());
                    hung->Release();
                    EXPECT_EQ(PathCheckGateForTesting::ChecksRunning(), 0);
                    if (!c.chosen.isEmpty()) HungType(dialog, c.typed);
                  });
    EXPECT_EQ(chosen.value_or("(cancelled)"), c.chosen.isEmpty() ? "(cancelled)" : c.chosen.toStdString());
  }
  EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("新.QCG"))));
}

// A folder to start in that does not answer is not started in: the toolkit
// would list it on the window's thread. Without any that answers, the home
// folder; once they answer, the folder named.
TEST(DialogPathNoAnswer, MendedAFileDialogStartsInNoFolderThatDoesNotAnswer) {
  QTemporaryDir named;
  QTemporaryDir records;
  ASSERT_TRUE(named.isValid() && records.isValid());
  QtUiHost ui;
  ui.SetDefaultFolder([&] { return records.path().toStdString(); });
  FileDialogRequest request;
  request.title = "选定文件";
  request.filter = "所有文件 (*.*)|*.*";
  request.initialDir = named.path().toStdString();
  const auto startOf = [&] {
    QString start;
    WithNextModal([&] { ui.OpenFileName(request); },
                  [&](QDialog& dialog) { start = static_cast<QFileDialog&>(dialog).directory().absolutePath(); });
    return start;
  };
  {
    PathCheckGateForTesting hung;
    EXPECT_EQ(startOf(), QDir::homePath());
    EXPECT_EQ(PathCheckGateForTesting::ChecksRunning(), 3) << "the named, the save and the working directory";
  }
  EXPECT_EQ(startOf(), named.path());
}

TEST(DialogPathNoAnswer, MendedAPrintOutputFileThatDoesNotAnswerIsRefusedAndTheDialogStaysOpen) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("输出.pdf"));
  QtUiHost ui;
  bool accepted = false;
  WithNextModal([&] { accepted = ui.PrinterSetup(); },
                [&](QDialog& dialog) {
                  auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
                  auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
                  auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
                  ASSERT_TRUE(field != nullptr && printers != nullptr && buttons != nullptr);
                  printers->setCurrentIndex(printers->count() - 1);  // the file output
                  field->setText(file);
                  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
                  std::optional<PathCheckGateForTesting> hung(std::in_place);
                  const std::optional<HungBox> box = MessageBoxShownBy([&] { ok->click(); }, dialog);
                  ASSERT_TRUE(box.has_value());
                  EXPECT_EQ(box->name, QStringLiteral("PrintOutputFileRefusal"));
                  EXPECT_EQ(box->text.toStdString(), HungRefusal("输出文件不能使用!", file));
                  EXPECT_TRUE(dialog.isVisible());
                  hung->Release();
                  ok->click();
                  EXPECT_FALSE(dialog.isVisible());
                });
  EXPECT_TRUE(accepted);
  EXPECT_EQ(ui.Printer().outputFileName(), file);
  EXPECT_FALSE(QFile::exists(file));
}

// A print job's file in a folder that does not answer is refused before the
// painter opens it on the window's thread.
TEST(DialogPathNoAnswer, MendedAPrintJobIntoAFolderThatDoesNotAnswerIsRefusedUnwritten) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string file = dir.filePath(QStringLiteral("job.pdf")).toStdString();
  QPrinter printer(QPrinter::HighResolution);
  QtPrintTarget target(printer, nullptr);
  target.ForcePdfFile(file);
  {
    PathCheckGateForTesting hung;
    EXPECT_FALSE(target.BeginDocument("n"));
    EXPECT_EQ(target.FailedFile(), file);
    EXPECT_EQ(target.FailureReason(), kNoAnswer);
  }
  EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
  ASSERT_TRUE(target.BeginDocument("n"));
  target.EndDocument();
  EXPECT_TRUE(QFile::exists(QString::fromStdString(file)));
}

}  // namespace
}  // namespace quelvar::platform
