// The printer-setup dialog's output file: its own check on OK opened the
// file named there, and a FIFO stopped the window in that open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/NotRegularFilesForTest.h"
#include "platform/qt/NextModalForTest.h"
#include "platform/qt/QtUiHost.h"
#include "platform/qt/SystemPrintersForTest.h"

namespace quelvar::platform {
namespace {

using test::WithNextModal;

// Clicks `button` and answers the message box it shows; its text, or empty
// when none was shown.
QString BoxShownBy(QPushButton& button, QDialog& over, QString& objectName) {
  const std::optional<test::ShownBox> box = test::MessageBoxShownBy([&button] { button.click(); }, over);
  if (!box) return QString();
  objectName = box->name;
  return box->text;
}

// Chooses the dialog's file output, the last of its printers, unless chosen.
void ChooseFileOutput(QDialog& dialog) {
  auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
  ASSERT_NE(printers, nullptr);
  if (printers->currentIndex() != printers->count() - 1) printers->setCurrentIndex(printers->count() - 1);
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
  const test::SystemPrintersForTest none({});
  QtUiHost ui;
  ui.Printer().setOutputFileName(QStringLiteral("/nowhere/chosen.pdf"));
  bool shownEmpty = true;
  QString shownChoice;
  auto accept = [&](QDialog& dialog) {
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(field != nullptr && buttons != nullptr);
    ChooseFileOutput(dialog);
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
                  ChooseFileOutput(dialog);
                  QApplication::processEvents();
                  shownEmpty = field->text().isEmpty() && !field->placeholderText().isEmpty();
                });
  EXPECT_TRUE(shownEmpty);
  EXPECT_TRUE(ui.Printer().outputFileName().isEmpty());
}

// OK called the toolkit's own check by the name of a private slot and
// ignored whether the call was made: without that slot OK did nothing. A
// file named in the field is accepted and kept, printer or none.
TEST(PrintSetUpOutputFile, MendedOkAcceptsAFileWithAndWithoutAPrinter) {
  for (const std::vector<std::string>& printers : {std::vector<std::string>{}, std::vector<std::string>{"办公室"}}) {
    SCOPED_TRACE(printers.empty() ? "no printer" : "a printer");
    const test::SystemPrintersForTest system(printers);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("输出.pdf"));
    QtUiHost ui;
    bool accepted = false;
    WithNextModal([&] { accepted = ui.PrinterSetup(); },
                  [&](QDialog& dialog) {
                    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
                    auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
                    ASSERT_TRUE(field != nullptr && buttons != nullptr);
                    ChooseFileOutput(dialog);
                    field->setText(file);
                    buttons->button(QDialogButtonBox::Ok)->click();
                    EXPECT_FALSE(dialog.isVisible());
                  });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(ui.Printer().outputFileName(), file);
    // The toolkit's check made no file of it.
    EXPECT_FALSE(QFile::exists(file));
  }
}

TEST(PrintSetUpOutputFile, MendedOkWithoutTheToolkitsCheckStillAccepts) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("输出.pdf"));
  QtUiHost ui;
  bool accepted = false;
  WithNextModal([&] { accepted = ui.PrinterSetup(); },
                [&](QDialog& dialog) {
                  auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
                  ASSERT_NE(field, nullptr);
                  ChooseFileOutput(dialog);
                  field->setText(file);
                  AcceptPrintSetUp(dialog, "noSuchToolkitCheck");
                });
  EXPECT_TRUE(accepted);
  EXPECT_EQ(ui.Printer().outputFileName(), file);
}

}  // namespace
}  // namespace quelvar::platform
