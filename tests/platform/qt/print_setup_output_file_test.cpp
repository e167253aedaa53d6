// The printer-setup dialog's output file: its own check on OK opened the
// file named there, and a FIFO stopped the window in that open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "platform/NotRegularFilesForTest.h"
#include "platform/qt/QtUiHost.h"

namespace quelvar::platform {
namespace {

// Runs `open`, which shows a dialog modally, gives it to `act` once it is up,
// then cancels it unless `act` closed it.
void WithNextModal(const std::function<void()>& open, const std::function<void(QDialog&)>& act) {
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    poll.stop();
    act(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
  poll.start();
  open();
}

// Clicks `button` and answers the message box it shows; its text, or empty
// when none was shown.
QString BoxShownBy(QPushButton& button, QDialog& over, QString& objectName) {
  QString text;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || box == &over) return;
    poll.stop();
    text = box->text();
    objectName = box->objectName();
    box->done(QMessageBox::Ok);
  });
  poll.start();
  button.click();
  return text;
}

TEST(PrintSetUpOutputFile, MendedANotRegularFileThereIsRefusedByNameAndTheDialogStaysOpen) {
  QTemporaryDir dir;
  const quelvar::test::NotRegularFiles files(dir.filePath("nodes").toStdString());
  QtUiHost ui;
  WithNextModal([&] { ui.PrinterSetup(); },
                [&](QDialog& dialog) {
                  auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
                  auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
                  auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
                  ASSERT_TRUE(field != nullptr && printers != nullptr && buttons != nullptr);
                  // The file output is the last of the printers.
                  printers->setCurrentIndex(printers->count() - 1);
                  ASSERT_TRUE(field->isEnabled());
                  for (const auto& c : files.Cases()) {
                    SCOPED_TRACE(c.kind);
                    field->setText(QString::fromStdString(c.path.string()));
                    QString name;
                    const QString said = BoxShownBy(*buttons->button(QDialogButtonBox::Ok), dialog, name);
                    EXPECT_EQ(name, QStringLiteral("PrintOutputFileRefusal"));
                    EXPECT_EQ(said.toStdString(),
                              "输出文件不能使用!\r\n文件：" + c.path.string() + "\r\n原因：不是普通文件");
                    EXPECT_TRUE(dialog.isVisible());
                    files.ExpectUntouched(c);
                  }
                });
  // Cancelled: the printer keeps no file of it.
  EXPECT_TRUE(ui.Printer().outputFileName().isEmpty());
}

// Without a printer an empty output field means a file of each job's own in
// the save directory; the toolkit took it for the home folder, which every
// job then refused.
TEST(PrintSetUpOutputFile, MendedWithoutAPrinterTheFieldIsEmptyAndAcceptedEmptyChoosesNoFile) {
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "a system printer changes the dialog";
  QtUiHost ui;
  ui.Printer().setOutputFileName(QStringLiteral("/nowhere/chosen.pdf"));
  bool shownEmpty = true;
  QString shownChoice;
  auto accept = [&](QDialog& dialog) {
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(field != nullptr && buttons != nullptr);
    shownChoice = field->text();
    field->clear();
    buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  };
  // A file chosen before is shown; emptied and accepted, it is given up.
  WithNextModal([&] { ui.PrinterSetup(); }, accept);
  EXPECT_EQ(shownChoice, QStringLiteral("/nowhere/chosen.pdf"));
  EXPECT_TRUE(ui.Printer().outputFileName().isEmpty());
  // The field then shows nothing but what leaving it empty means.
  WithNextModal([&] { ui.PrinterSetup(); },
                [&](QDialog& dialog) {
                  auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
                  ASSERT_NE(field, nullptr);
                  QApplication::processEvents();
                  shownEmpty = field->text().isEmpty() && !field->placeholderText().isEmpty();
                });
  EXPECT_TRUE(shownEmpty);
  EXPECT_TRUE(ui.Printer().outputFileName().isEmpty());
}

}  // namespace
}  // namespace quelvar::platform
